// Movable memory blocks: a handle owns one heap block and remembers its size.
// Code keeps the handle across anything that may resize the block and takes
// the data pointer only while it works on it. Not a system handle.
#pragma once
#include <stdint.h>

struct MemHandle {
    void* data;
    uint32_t size;  // as last requested
};

// A block of size zero bytes; null when out of memory (no message: the
// callers report it).
MemHandle* MemHandleAlloc(uint32_t size);
// Resizes the block (it may move; bytes past the old size are not cleared).
// The same handle, or null with the handle and its block unchanged.
MemHandle* MemHandleReAlloc(MemHandle* handle, uint32_t size);
// The data pointer, valid until the next resize or free of the handle; null
// for a null handle.
void* MemHandleLock(MemHandle* handle);
// Nothing to undo; keeps callers to the lock-use-unlock pattern. 1.
int MemHandleUnlock(MemHandle* handle);
// Frees the block and the handle; 0 for a null handle, else 1.
int MemHandleFree(MemHandle* handle);
// Alloc and Lock in one: 1 when a handle with data was made. Writes nothing
// when either out pointer is null; on failure both outs become null.
int MemHandleAllocLock(MemHandle** outHandle, void** outData, uint32_t size);
// Unlock and Free of the handle in *handle, which then becomes null; 0 when
// handle itself is null.
int MemHandleUnlockFree(MemHandle** handle);

// For tests of the callers' failure paths: the allocation after the next
// count ones fails once, as an exhausted heap would. A negative count turns
// the failure off.
void MemHandleFailAfter(int count);
