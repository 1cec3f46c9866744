#include "shared/base/listman.h"
#include "shared/base/msgbox.h"
#include <stdint.h>
#include <string.h>
#include <vector>

namespace {

const uint32_t kMaxBlockSize = 2147483647u;
// The header and the one offset entry, which holds the total size.
const uint32_t kEmptyListSize = LISTMAN_HEADER_SIZE + 4;

// Header fields.
enum { kTotal, kCount, kOffsetTable, kKeyTable };

// The block holds no alignment promise past the header (the caller area may
// have any length), so every table word is read and written bytewise.
uint32_t Load(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
void Store(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

uint32_t Field(const uint8_t* b, int field) { return Load(b + 4 * field); }
void SetField(uint8_t* b, int field, uint32_t v) { Store(b + 4 * field, v); }

uint8_t* Entry(uint8_t* b, uint32_t index) { return b + Field(b, kOffsetTable) + 4 * index; }
uint32_t Offset(const uint8_t* b, uint32_t index) { return Load(b + Field(b, kOffsetTable) + 4 * index); }
uint32_t KeyAt(const uint8_t* b, uint32_t position) { return Load(b + Field(b, kKeyTable) + 4 * position); }

// Adds delta to the offset entries first..last - 1.
void AdjustOffsets(uint8_t* b, uint32_t first, uint32_t last, uint32_t delta) {
    // Every insertion and deletion passes over the whole table: keep it a
    // plain loop the compiler can vectorise.
    uint8_t* p = Entry(b, first);
    for (uint32_t i = first; i < last; ++i, p += 4) Store(p, Load(p) + delta);
}

// Moves the bytes [from, end) to start at to.
void Move(uint8_t* b, uint32_t to, uint32_t from, uint32_t end) { memmove(b + to, b + from, end - from); }

struct Lookup {
    uint32_t index;  // the record, or where an insertion goes
    bool found;
};

// The key table reads in ascending order from its start, so a binary search
// over it gives the same index as walking the records from record 0: an
// absent key goes in front of the first record with a smaller key.
Lookup Find(const uint8_t* b, uint32_t key) {
    uint32_t count = Field(b, kCount);
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (KeyAt(b, mid) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < count && KeyAt(b, lo) == key) return {count - 1 - lo, true};
    return {count - lo, false};
}

uint8_t* LockList(MemHandle* list, int line) {
    uint8_t* b = static_cast<uint8_t*>(MemHandleLock(list));
    if (!b) FatalErrorBox(FATAL_NO_DATA, FATAL_SOURCE, line, nullptr, 0);
    return b;
}

// Grows the block to size bytes: the block's new address, or null with the
// list as it was.
uint8_t* GrowBlock(MemHandle* list, uint64_t size, int line) {
    if (size > kMaxBlockSize) return nullptr;
    if (!MemHandleReAlloc(list, static_cast<uint32_t>(size))) {
        FatalErrorBox(FATAL_RESIZE, FATAL_SOURCE, line, nullptr, 0);
        return nullptr;
    }
    return LockList(list, line);
}

// The list is already consistent in its first size bytes; a block that
// cannot give back its tail just stays larger.
void ShrinkBlock(MemHandle* list, uint32_t size) { MemHandleReAlloc(list, size); }

void CopyIn(uint8_t* dest, const void* data, uint32_t length) {
    if (data) {
        memcpy(dest, data, length);
    } else {
        memset(dest, 0, length);
    }
}

int Insert(MemHandle* list, uint8_t* b, uint32_t index, uint32_t key, const void* data, uint32_t length) {
    uint32_t size = Field(b, kTotal), count = Field(b, kCount);
    uint32_t keyTable = Field(b, kKeyTable);
    uint32_t dataPos = Offset(b, index);
    b = GrowBlock(list, uint64_t(size) + length + 8, __LINE__);
    if (!b) return -1;

    // Each piece moves once, the highest first: the records from index on by
    // length + 8, the records before it by 8, their keys by 8, the keys of
    // the records from index on by 4, the offset entries from index on by 4.
    uint32_t entry = Field(b, kOffsetTable) + 4 * index;
    uint32_t keySlot = keyTable + 4 * (count - index);
    uint32_t dataStart = keyTable + 4 * count;
    Move(b, dataPos + length + 8, dataPos, size);
    Move(b, dataStart + 8, dataStart, dataPos);
    Move(b, keySlot + 8, keySlot, dataStart);
    Move(b, keyTable + 4, keyTable, keySlot);
    Move(b, entry + 4, entry, keyTable);

    AdjustOffsets(b, 0, index, 8);
    Store(Entry(b, index), dataPos + 8);
    AdjustOffsets(b, index + 1, count + 2, length + 8);
    SetField(b, kTotal, size + length + 8);
    SetField(b, kCount, count + 1);
    SetField(b, kKeyTable, keyTable + 4);
    Store(b + keySlot + 4, key);
    CopyIn(b + dataPos + 8, data, length);
    return 0;
}

int Delete(MemHandle* list, uint8_t* b, uint32_t index) {
    uint32_t size = Field(b, kTotal), count = Field(b, kCount);
    uint32_t keyTable = Field(b, kKeyTable);
    uint32_t dataPos = Offset(b, index);
    uint32_t length = Offset(b, index + 1) - dataPos;

    // The reverse, the lowest piece first.
    uint32_t entry = Field(b, kOffsetTable) + 4 * index;
    uint32_t keySlot = keyTable + 4 * (count - 1 - index);
    uint32_t dataStart = keyTable + 4 * count;
    Move(b, entry, entry + 4, keyTable);
    Move(b, keyTable - 4, keyTable, keySlot);
    Move(b, keySlot - 4, keySlot + 4, dataStart);
    Move(b, dataStart - 8, dataStart, dataPos);
    Move(b, dataPos - 8, dataPos + length, size);

    AdjustOffsets(b, 0, index, uint32_t(-8));
    AdjustOffsets(b, index, count, uint32_t(0) - (length + 8));
    SetField(b, kTotal, size - length - 8);
    SetField(b, kCount, count - 1);
    SetField(b, kKeyTable, keyTable - 4);
    ShrinkBlock(list, size - length - 8);
    return 0;
}

int Replace(MemHandle* list, uint8_t* b, uint32_t index, const void* data, uint32_t length) {
    uint32_t size = Field(b, kTotal), count = Field(b, kCount);
    uint32_t dataPos = Offset(b, index);
    uint32_t oldLength = Offset(b, index + 1) - dataPos;
    if (length > oldLength) {
        uint32_t grow = length - oldLength;
        b = GrowBlock(list, uint64_t(size) + grow, __LINE__);
        if (!b) return -1;
        Move(b, dataPos + length, dataPos + oldLength, size);
        AdjustOffsets(b, index + 1, count + 1, grow);
        SetField(b, kTotal, size + grow);
        if (!data) memset(b + dataPos + oldLength, 0, grow);
    } else if (length < oldLength) {
        uint32_t shrink = oldLength - length;
        Move(b, dataPos + length, dataPos + oldLength, size);
        AdjustOffsets(b, index + 1, count + 1, uint32_t(0) - shrink);
        SetField(b, kTotal, size - shrink);
        ShrinkBlock(list, size - shrink);
        b = LockList(list, __LINE__);
        if (!b) return -1;
    }
    if (data) memcpy(b + dataPos, data, length);
    return 0;
}

}  // namespace

MemHandle* ListManCreate(int callerBytes) {
    if (callerBytes < 0 || uint64_t(callerBytes) + kEmptyListSize > kMaxBlockSize) return nullptr;
    uint32_t size = uint32_t(callerBytes) + kEmptyListSize;
    MemHandle* list = MemHandleAlloc(size);
    if (!list) {
        FatalErrorBox(FATAL_NO_MEMORY, FATAL_SOURCE, __LINE__, nullptr, 0);
        return nullptr;
    }
    uint8_t* b = LockList(list, __LINE__);
    if (!b) {
        MemHandleFree(list);
        return nullptr;
    }
    SetField(b, kTotal, size);
    SetField(b, kCount, 0);
    SetField(b, kOffsetTable, LISTMAN_HEADER_SIZE + callerBytes);
    SetField(b, kKeyTable, kEmptyListSize + callerBytes);
    Store(Entry(b, 0), size);
    MemHandleUnlock(list);
    return list;
}

int ListManDestroy(MemHandle* list) { return MemHandleFree(list); }

int ListManEnum(MemHandle* list, ListManEnumProc callback, void* user) {
    const uint8_t* b = LockList(list, __LINE__);
    if (!b) return -1;
    int result = static_cast<int>(Field(b, kCount));
    // The block is looked up afresh for every record: a callback that breaks
    // the rule and changes the list must not leave this walk on a freed block.
    for (uint32_t i = 0; callback; ++i) {
        b = static_cast<const uint8_t*>(MemHandleLock(list));
        uint32_t count = b ? Field(b, kCount) : 0;
        if (i >= count) break;
        uint32_t dataPos = Offset(b, i);
        int length = static_cast<int>(Offset(b, i + 1) - dataPos);
        if (!callback(b + dataPos, KeyAt(b, count - 1 - i), length, user)) break;
    }
    MemHandleUnlock(list);
    return result;
}

int ListManExists(MemHandle* list, uint32_t key) {
    const uint8_t* b = static_cast<const uint8_t*>(MemHandleLock(list));
    int found = b && Find(b, key).found;
    MemHandleUnlock(list);
    return found;
}

int ListManGet(MemHandle* list, uint32_t key, void* dest, int maxLength) {
    const uint8_t* b = LockList(list, __LINE__);
    if (!b) return -1;
    Lookup at = Find(b, key);
    int result = 0;
    if (at.found) {
        uint32_t dataPos = Offset(b, at.index);
        uint32_t length = Offset(b, at.index + 1) - dataPos;
        uint32_t n = maxLength <= 0 ? 0 : uint32_t(maxLength) < length ? uint32_t(maxLength) : length;
        if (dest) memcpy(dest, b + dataPos, n);
        result = static_cast<int>(n);
    }
    MemHandleUnlock(list);
    return result;
}

int ListManPut(MemHandle* list, uint32_t key, const void* data, int length) {
    if (length < 0) return -1;
    uint8_t* b = LockList(list, __LINE__);
    if (!b) return -1;
    // Data taken from the list's own block would move with it.
    std::vector<uint8_t> copy;
    uintptr_t from = reinterpret_cast<uintptr_t>(data), start = reinterpret_cast<uintptr_t>(b);
    if (data && from >= start && from < start + Field(b, kTotal)) {
        copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        data = copy.data();
    }
    Lookup at = Find(b, key);
    int result = 0;
    if (at.found) {
        result = length ? Replace(list, b, at.index, data, uint32_t(length)) : Delete(list, b, at.index);
    } else if (length) {
        result = Insert(list, b, at.index, key, data, uint32_t(length));
    }
    MemHandleUnlock(list);
    return result;
}
