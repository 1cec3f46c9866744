// Movable memory handles: zeroed blocks, resizing, unbalanced locks and the
// failures a caller must survive.
#include <gtest/gtest.h>

#include <string.h>

#include "base/memhandle.h"

namespace {

class MemHandleTest : public ::testing::Test {
protected:
    // The failure counter is shared by the whole module and outlives a test. GoogleTest runs
    // TearDown even after a failed ASSERT, so a failure still armed cannot reach the next test's
    // allocations.
    void TearDown() override { MemHandleFailAfter(-1); }
};

// True for n of 0, without reading data.
bool AllBytesAre(const void* data, size_t n, unsigned char value) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != value) return false;
    }
    return true;
}

TEST_F(MemHandleTest, AllocGivesAZeroedBlockOfTheAskedSize) {
    for (uint32_t size : {1u, 13u, 4096u, 1u << 20}) {
        MemHandle* h = MemHandleAlloc(size);
        ASSERT_TRUE(h) << size;
        EXPECT_EQ(h->size, size) << "the handle remembers the size asked for";
        void* data = MemHandleLock(h);
        ASSERT_TRUE(data);
        EXPECT_TRUE(AllBytesAre(data, size, 0)) << "a new block is all zero bytes: " << size;
        EXPECT_EQ(MemHandleFree(h), 1);
    }
}

TEST_F(MemHandleTest, ReAllocKeepsTheOldBytesAndTakesTheNewSize) {
    MemHandle* h = MemHandleAlloc(13);
    ASSERT_TRUE(h);
    memset(MemHandleLock(h), 0x5A, 13);
    // Growing this much may move the block, so the data is locked again afterwards. Only the first
    // 13 bytes are compared, because realloc leaves the added ones undefined.
    ASSERT_EQ(MemHandleReAlloc(h, 100000), h) << "the same handle comes back";
    EXPECT_EQ(h->size, 100000u);
    EXPECT_TRUE(AllBytesAre(MemHandleLock(h), 13, 0x5A))
        << "growing keeps the old bytes, wherever the block went";
    ASSERT_EQ(MemHandleReAlloc(h, 5), h);
    EXPECT_EQ(h->size, 5u);
    EXPECT_TRUE(AllBytesAre(MemHandleLock(h), 5, 0x5A)) << "shrinking keeps the bytes that still fit";
    MemHandleFree(h);
}

TEST_F(MemHandleTest, SizeZeroStillGivesAUsableBlock) {
    // realloc(p, 0) may free p and return null: the handle must not be left
    // pointing at a freed block with a failure reported.
    MemHandle* h = MemHandleAlloc(8);
    ASSERT_TRUE(h);
    memset(MemHandleLock(h), 7, 8);
    // The module asks realloc for one byte when the size is 0, while the handle still records 0.
    // That spare byte is what makes the one-byte read below valid.
    ASSERT_EQ(MemHandleReAlloc(h, 0), h) << "resizing to 0 succeeds";
    EXPECT_EQ(h->size, 0u);
    ASSERT_TRUE(MemHandleLock(h)) << "a block of size 0 still has data";
    EXPECT_EQ(*static_cast<unsigned char*>(MemHandleLock(h)), 7) << "it keeps its first byte";
    ASSERT_EQ(MemHandleReAlloc(h, 16), h) << "and can grow again";
    EXPECT_EQ(MemHandleFree(h), 1);

    MemHandle* empty = MemHandleAlloc(0);
    ASSERT_TRUE(empty) << "a block of 0 bytes can be allocated";
    EXPECT_TRUE(MemHandleLock(empty));
    EXPECT_EQ(empty->size, 0u);
    MemHandleFree(empty);
}

TEST_F(MemHandleTest, LocksNeedNotBalance) {
    MemHandle* h = MemHandleAlloc(32);
    ASSERT_TRUE(h);
    void* first = MemHandleLock(h);
    EXPECT_EQ(MemHandleLock(h), first) << "every lock gives the same data";
    EXPECT_EQ(MemHandleLock(h), first);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MemHandleUnlock(h), 1) << "unlocking more often than locking is harmless";
    ASSERT_EQ(MemHandleReAlloc(h, 64), h) << "a locked handle can still be resized";
    // The comparison is with h->data and not with first, because the resize may have moved the
    // block and left first dangling.
    EXPECT_EQ(MemHandleLock(h), h->data) << "after a resize the lock gives the block's new place";
    EXPECT_EQ(MemHandleFree(h), 1) << "a locked handle can be freed";
}

TEST_F(MemHandleTest, NullHandlesAreRefusedQuietly) {
    EXPECT_EQ(MemHandleLock(nullptr), nullptr);
    EXPECT_EQ(MemHandleReAlloc(nullptr, 10), nullptr);
    EXPECT_EQ(MemHandleFree(nullptr), 0);
    // Unlock ignores its argument and keeps no count, so it answers 1 even for null, unlike Free.
    EXPECT_EQ(MemHandleUnlock(nullptr), 1);

    MemHandle* none = nullptr;
    // The result tells whether there was a variable to clear, not whether a block was freed: the 0
    // that Free returns for null is dropped.
    EXPECT_EQ(MemHandleUnlockFree(&none), 1) << "a variable holding null is accepted";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(MemHandleUnlockFree(nullptr), 0) << "no variable at all is refused";

    MemHandle* h = MemHandleAlloc(4);
    ASSERT_TRUE(h);
    EXPECT_EQ(MemHandleUnlockFree(&h), 1);
    EXPECT_EQ(h, nullptr) << "the variable is cleared once its handle is freed";
}

TEST_F(MemHandleTest, AllocLockHandsOutBothOrNothing) {
    // The address 1 is a marker that is never dereferenced. Starting from null would not show
    // whether a refused call had cleared the variables.
    MemHandle* h = reinterpret_cast<MemHandle*>(1);
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(MemHandleAllocLock(nullptr, &data, 8), 0);
    EXPECT_EQ(MemHandleAllocLock(&h, nullptr, 8), 0);
    EXPECT_EQ(h, reinterpret_cast<MemHandle*>(1)) << "a missing out-parameter means nothing is written";
    EXPECT_EQ(data, reinterpret_cast<void*>(1));

    ASSERT_EQ(MemHandleAllocLock(&h, &data, 8), 1);
    EXPECT_EQ(data, h->data);
    EXPECT_TRUE(AllBytesAre(data, 8, 0));
    MemHandleUnlockFree(&h);

    // The record's allocation fails, so the handle is null and locking it gives null too. data
    // still holds the address freed just above, so the check below proves it is overwritten.
    MemHandleFailAfter(0);
    EXPECT_EQ(MemHandleAllocLock(&h, &data, 8), 0);
    EXPECT_EQ(h, nullptr) << "a failed allocation leaves the out handle null";
    EXPECT_EQ(data, nullptr);
}

TEST_F(MemHandleTest, AFailedAllocationLeavesNothingBehind) {
    // The first allocation is the record, the second its block; the leak
    // checker of the native build sees a record that is not given back.
    for (int failing : {0, 1}) {
        // With 0 the record itself is refused. With 1 the record passes and takes the counter to
        // 0, then the block is refused and the counter becomes -1, which turns the failure off;
        // here Alloc has to free the record it already made.
        MemHandleFailAfter(failing);
        EXPECT_EQ(MemHandleAlloc(64), nullptr) << "allocation " << failing << " failing gives null";
    }
    MemHandleFailAfter(-1);
    MemHandle* h = MemHandleAlloc(64);
    EXPECT_TRUE(h) << "a failure is injected once";
    MemHandleFree(h);
}

TEST_F(MemHandleTest, AFailedReAllocLeavesHandleAndBlockAsTheyWere) {
    MemHandle* h = MemHandleAlloc(16);
    ASSERT_TRUE(h);
    memset(MemHandleLock(h), 0x33, 16);
    void* before = h->data;
    // Armed only after the handle exists, since MemHandleAlloc would otherwise use up the failure.
    // The refusal comes before realloc is called, so the old block is not touched.
    MemHandleFailAfter(0);
    EXPECT_EQ(MemHandleReAlloc(h, 1 << 16), nullptr);
    EXPECT_EQ(h->data, before) << "the block stays where it was";
    EXPECT_EQ(h->size, 16u) << "the size stays";
    EXPECT_TRUE(AllBytesAre(h->data, 16, 0x33)) << "the bytes stay";
    // A failed resize leaves ownership with the caller, who must still free the handle.
    MemHandleFree(h);
}

}  // namespace
