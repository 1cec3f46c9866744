#include "base/memhandle.h"
#include <stdlib.h>

namespace {

int g_allocsBeforeFailure = -1;

// Every allocation of this module passes here so that a test can make one fail.
bool AllocationAllowed() {
    if (g_allocsBeforeFailure < 0) return true;
    return g_allocsBeforeFailure-- != 0;
}

// A request for zero bytes is served with one: realloc(p, 0) may free the
// block and return null, which would read as a failure with the old pointer
// already gone.
size_t BlockBytes(uint32_t size) { return size ? size : 1; }

}  // namespace

void MemHandleFailAfter(int count) { g_allocsBeforeFailure = count < 0 ? -1 : count; }

MemHandle* MemHandleAlloc(uint32_t size) {
    if (!AllocationAllowed()) return nullptr;
    MemHandle* handle = static_cast<MemHandle*>(malloc(sizeof(MemHandle)));
    if (!handle) return nullptr;
    void* data = AllocationAllowed() ? calloc(1, BlockBytes(size)) : nullptr;
    if (!data) {
        free(handle);
        return nullptr;
    }
    handle->data = data;
    handle->size = size;
    return handle;
}

MemHandle* MemHandleReAlloc(MemHandle* handle, uint32_t size) {
    if (!handle || !AllocationAllowed()) return nullptr;
    void* data = realloc(handle->data, BlockBytes(size));
    if (!data) return nullptr;
    handle->data = data;
    handle->size = size;
    return handle;
}

void* MemHandleLock(MemHandle* handle) { return handle ? handle->data : nullptr; }

int MemHandleUnlock(MemHandle*) { return 1; }

int MemHandleFree(MemHandle* handle) {
    if (!handle) return 0;
    free(handle->data);
    free(handle);
    return 1;
}

int MemHandleAllocLock(MemHandle** outHandle, void** outData, uint32_t size) {
    if (!outHandle || !outData) return 0;
    *outHandle = MemHandleAlloc(size);
    *outData = MemHandleLock(*outHandle);
    return *outData != nullptr;
}

int MemHandleUnlockFree(MemHandle** handle) {
    if (!handle) return 0;
    MemHandleUnlock(*handle);
    MemHandleFree(*handle);
    *handle = nullptr;
    return 1;
}
