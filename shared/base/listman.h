// The keyed record list: variable-length records under unique unsigned
// 32-bit keys, kept in one movable block with no pointers in it, so that the
// whole list can be copied, grown or freed as one piece.
//
// Block layout (32-bit fields in machine order, offsets from the block's start):
//   header        total size, count, offset of the offset table, offset of the key table
//   caller area   N bytes given at creation, the owner's; never moved or read
//   offset table  count + 1 entries: where each record's data begins, then the total size
//   key table     count keys; record i's key at position count - 1 - i
//   data          the records back to back, record 0 (the largest key) first
// A record is at least 1 byte long and costs 8 bytes more in the tables.
//
// Every operation locks the handle and leaves it unlocked; pointers into the
// block are valid only inside one call. Faults go to FatalErrorBox.
#pragma once
#include <stdint.h>

#include "base/memhandle.h"

enum { LISTMAN_HEADER_SIZE = 16 };

// Called with a record's data, key and length; 0 stops the walk. The data is
// valid during the call only, and the callback must leave the list alone.
typedef int (*ListManEnumProc)(const void* data, uint32_t key, int length, void* user);

// A new empty list with callerBytes of zero bytes for the owner after the
// header; null on failure.
MemHandle* ListManCreate(int callerBytes);
// Frees the list: MemHandleFree's result.
int ListManDestroy(MemHandle* list);
// Walks the records from the largest key down. The number of records, or -1
// when the list's block cannot be had.
int ListManEnum(MemHandle* list, ListManEnumProc callback, void* user);
// 1 when a record has the key; 0 otherwise and for a null list.
int ListManExists(MemHandle* list, uint32_t key);
// Copies at most maxLength bytes of the record to dest (when given);
// min(maxLength, record length), 0 when the key is absent, -1 when the list's
// block cannot be had.
int ListManGet(MemHandle* list, uint32_t key, void* dest, int maxLength);
// length above 0 inserts or replaces the record, 0 deletes it. With null data
// the record keeps its old bytes as far as they reach; new bytes are zero.
// 0 on success, -1 on failure (the list is then unchanged).
int ListManPut(MemHandle* list, uint32_t key, const void* data, int length);
