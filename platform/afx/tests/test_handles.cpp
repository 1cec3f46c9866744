// The owners of global memory and kernel handles: each frees what it holds
// exactly once, at its end or at Reset; Release and a move hand the handle
// on, after which the old owner frees nothing; a lock lasts as long as its
// guard, and an owned locked block is unlocked when it is handed on or
// freed. A freed global handle reads as GMEM_INVALID_HANDLE until the next
// allocation takes its value again, so every check comes right after the
// step it checks.
#include <gtest/gtest.h>
#include "platform/afx/afxhandle.h"
#include <utility>

namespace {

HGLOBAL NewBlock() { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64); }

bool BlockAlive(HGLOBAL h) { return GlobalFlags(h) != GMEM_INVALID_HANDLE; }

UINT LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

bool HandleOpen(HANDLE h) {
    DWORD flags;
    return GetHandleInformation(h, &flags) != FALSE;
}

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

}  // namespace

TEST(GlobalMemory, TheOwnerFreesItsBlockOnceAndReleaseOrAMoveHandsItOn) {
    struct Case {
        const char* what;
        // What owners of the block do with it: the block handed on out of
        // them, or null when they must have freed it.
        HGLOBAL (*step)(HGLOBAL block);
    } cases[] = {
        {"the owner's end frees the block",
         [](HGLOBAL block) -> HGLOBAL {
             CGlobalMemory owner(block);
             return nullptr;
         }},
        {"Reset frees the block",
         [](HGLOBAL block) -> HGLOBAL {
             CGlobalMemory owner(block);
             owner.Reset();
             EXPECT_FALSE(owner);
             EXPECT_FALSE(BlockAlive(block)) << "at once";
             return nullptr;
         }},
        {"Release hands the block on and frees nothing",
         [](HGLOBAL block) -> HGLOBAL {
             CGlobalMemory owner(block);
             HGLOBAL out = owner.Release();
             EXPECT_FALSE(owner);
             return out;
         }},
        {"a moved-from owner frees nothing; the new owner frees the block",
         [](HGLOBAL block) -> HGLOBAL {
             CGlobalMemory target;
             {
                 CGlobalMemory source(block);
                 target = std::move(source);
                 EXPECT_FALSE(source);
                 EXPECT_EQ(target.Get(), block);
             }
             EXPECT_TRUE(BlockAlive(block)) << "the source's end left the block";
             return nullptr;
         }},
        {"a move construction takes the block",
         [](HGLOBAL block) -> HGLOBAL {
             CGlobalMemory source(block);
             CGlobalMemory target(std::move(source));
             EXPECT_FALSE(source);
             return target.Release();
         }},
        {"Reset to the block held keeps it",
         [](HGLOBAL block) -> HGLOBAL {
             CGlobalMemory owner(block);
             owner.Reset(block);
             EXPECT_TRUE(BlockAlive(block));
             return owner.Release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = NewBlock();
        ASSERT_TRUE(block);
        HGLOBAL handedOn = c.step(block);
        if (handedOn) {
            EXPECT_EQ(handedOn, block);
            EXPECT_TRUE(BlockAlive(block));
            EXPECT_EQ(GlobalFree(block), nullptr) << "a handed-on block is the taker's to free";
        } else {
            EXPECT_FALSE(BlockAlive(block));
        }
    }
}

TEST(GlobalMemory, AssigningAnotherBlockFreesTheOneHeld) {
    HGLOBAL first = NewBlock(), second = NewBlock();
    ASSERT_TRUE(first && second);
    CGlobalMemory owner(first);
    owner = CGlobalMemory(second);
    EXPECT_FALSE(BlockAlive(first));
    EXPECT_TRUE(BlockAlive(second));
    owner.Reset();
    EXPECT_FALSE(BlockAlive(second));
}

TEST(GlobalLock, TheGuardLocksForItsLifeAndTheBlockOutlivesIt) {
    HGLOBAL block = NewBlock();
    ASSERT_TRUE(block);
    {
        CGlobalLock lock(block);
        ASSERT_TRUE(lock);
        EXPECT_EQ(LockCount(block), 1u);
        EXPECT_EQ(lock.Data(), GlobalLock(block)) << "the block's own data";
        GlobalUnlock(block);
        CGlobalLock moved(std::move(lock));
        EXPECT_FALSE(lock);
        EXPECT_EQ(LockCount(block), 1u) << "a move neither locks again nor unlocks";
        moved.Unlock();
        EXPECT_EQ(LockCount(block), 0u);
        EXPECT_FALSE(moved);
    }
    EXPECT_EQ(LockCount(block), 0u) << "an ended lock unlocks nothing more";
    EXPECT_TRUE(BlockAlive(block)) << "a lock never frees";
    CGlobalLock none(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Data(), nullptr);
    GlobalFree(block);
}

TEST(LockedGlobal, AnOwnedBlockIsLockedUntilItIsHandedOnOrFreed) {
    HGLOBAL block = NewBlock();
    ASSERT_TRUE(block);
    {
        CLockedGlobal owner(CGlobalMemory{block});
        ASSERT_TRUE(owner.Data());
        EXPECT_EQ(LockCount(block), 1u);
        owner.As<BYTE>()[0] = 7;
        HGLOBAL out = owner.Release();
        EXPECT_EQ(out, block);
        EXPECT_EQ(LockCount(block), 0u) << "handed on unlocked";
        EXPECT_FALSE(owner);
        EXPECT_EQ(owner.Data(), nullptr);
    }
    ASSERT_TRUE(BlockAlive(block)) << "a released block stays";
    EXPECT_EQ(static_cast<BYTE*>(CGlobalLock(block).Data())[0], 7);

    // Moved: the lock goes with the block, once.
    CLockedGlobal target;
    {
        CLockedGlobal source(CGlobalMemory{block});
        target = std::move(source);
        EXPECT_FALSE(source);
        EXPECT_EQ(LockCount(block), 1u);
    }
    EXPECT_TRUE(BlockAlive(block)) << "the moved-from owner's end frees nothing";
    EXPECT_EQ(LockCount(block), 1u) << "and unlocks nothing";
    // Replaced: the held block is unlocked and freed.
    HGLOBAL next = NewBlock();
    ASSERT_TRUE(next);
    target = CLockedGlobal(CGlobalMemory{next});
    EXPECT_FALSE(BlockAlive(block));
    EXPECT_EQ(LockCount(next), 1u);
    target.Reset();
    EXPECT_FALSE(BlockAlive(next));
    EXPECT_FALSE(target);
}

TEST(LockedGlobal, ABlockWhoseLockFailedIsStillFreed) {
    // A discarded block cannot be locked, and is still a block to free.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 0);
    ASSERT_TRUE(block);
    {
        CLockedGlobal owner(CGlobalMemory{block});
        EXPECT_TRUE(owner);
        EXPECT_EQ(owner.Data(), nullptr);
    }
    EXPECT_FALSE(BlockAlive(block));
}

TEST(KernelHandles, TheOwnerClosesOnceAndReleaseOrAMoveHandsItOn) {
    {
        HANDLE event = NewEvent();
        ASSERT_TRUE(event);
        { CKernelHandle owner(event); }
        EXPECT_FALSE(HandleOpen(event)) << "closed at the owner's end";
    }
    {
        HANDLE event = NewEvent();
        CKernelHandle owner(event);
        owner.Reset();
        EXPECT_FALSE(owner);
        EXPECT_FALSE(HandleOpen(event)) << "closed by Reset";
    }
    {
        HANDLE event = NewEvent();
        HANDLE out;
        {
            CKernelHandle owner(event);
            out = owner.Release();
            EXPECT_FALSE(owner);
        }
        EXPECT_EQ(out, event);
        EXPECT_TRUE(HandleOpen(event)) << "a released handle stays open";
        CloseHandle(event);
    }
    {
        HANDLE event = NewEvent();
        CKernelHandle target;
        {
            CKernelHandle source(event);
            target = std::move(source);
            EXPECT_FALSE(source);
        }
        EXPECT_TRUE(HandleOpen(event)) << "the moved-from owner closes nothing";
        HANDLE other = NewEvent();
        target = CKernelHandle(other);
        EXPECT_FALSE(HandleOpen(event)) << "assigning another handle closes the one held";
        CKernelHandle last(std::move(target));
        EXPECT_FALSE(target);
        EXPECT_EQ(last.Get(), other);
    }
}

// An owner of the kind holds nothing when given its empty value.
template <class Owner>
void ExpectEmptyValue(HANDLE empty) {
    Owner none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), empty);
    Owner failed(empty);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Release(), empty);
}

TEST(KernelHandles, EachKindKnowsItsOwnEmptyValue) {
    {
        SCOPED_TRACE("a file owner: INVALID_HANDLE_VALUE is none");
        ExpectEmptyValue<CFileHandle>(INVALID_HANDLE_VALUE);
    }
    {
        SCOPED_TRACE("a kernel owner: null is none");
        ExpectEmptyValue<CKernelHandle>(nullptr);
    }
    // A file that opens is held, and closed at the owner's end.
    char dir[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(sizeof dir, dir));
    ASSERT_TRUE(GetTempFileNameA(dir, "hdl", 0, path));
    HANDLE raw;
    {
        CFileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        raw = file.Get();
        EXPECT_TRUE(HandleOpen(raw));
    }
    EXPECT_FALSE(HandleOpen(raw));
    CFileHandle missing(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    EXPECT_FALSE(missing) << "a failed CreateFile gives an empty owner";
    EXPECT_TRUE(DeleteFileA(path));
}
