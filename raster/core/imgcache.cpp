/*
 * Keeps tiles within a bounded amount of memory by moving the least recently used ones to the disk
 * store. Locking a tile brings its pixels into a memory block, whether from the source callback, a
 * solid colour or the disk, and takes it off the LRU list; the last unlock puts it back at the
 * newest end. When no memory slot is free, the oldest listed tile is written out and its block
 * passes to the tile being locked. Shared tiles are copied on the first write lock. Initialization
 * builds the two stores and the cache over them, and shutdown takes them down in reverse.
 */
#include "raster/core/imgcache.h"

#include <stdlib.h>
#include <string.h>

#include "raster/core/imgblock.h"
#include "raster/core/imgcodec.h"
#include "raster/core/imgkernel.h"
#include "raster/core/imgtables.h"

IMGTileCache* IMGTheTileCache = nullptr;
uint32_t IMGCacheSizeLimit = 0;

namespace {

// IMG_LOCK_WRITE_SOLID counts as a write but does not expand: a solid tile stays a colour without
// pixel memory under such a lock.
bool IsWrite(int32_t kind) { return kind == IMG_LOCK_WRITE || kind == IMG_LOCK_WRITE_SOLID; }
bool Expands(int32_t kind) { return kind == IMG_LOCK_WRITE || kind == IMG_LOCK_READ; }

}  // namespace

// Holds the cache's lock for a scope when asked to.
class CacheScope {
public:
    // A lock of 0 makes the scope do nothing; the caller must then hold the lock already if other
    // threads can reach the cache.
    CacheScope(IMGTileCache* cache, int32_t lock) : cache_(lock ? cache : nullptr) {
        if (cache_) cache_->Enter();
    }
    ~CacheScope() {
        if (cache_) cache_->Leave();
    }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

private:
    IMGTileCache* cache_;
};

int32_t IMGPixelToTileColor(int32_t type, const uint8_t* pixel, CLRColor* out) {
    memset(out, 0, sizeof *out);
    out->kind = CLR_KIND_USER;
    uint8_t* bytes = CLRColorBytes(out);
    // The pixel's bytes as they stand, at their model's place in the record.
    auto take = [&](int32_t model, size_t at, size_t count) {
        out->model = static_cast<uint16_t>(model);
        memcpy(bytes + at, pixel, count);
        return 1;
    };
    // Three 16-bit components start at byte 6 of the record, the other models at byte 8. A type
    // not listed gives 0, with the record cleared and no model set.
    switch (type) {
        case IMG_TYPE_RGB24:
            return take(CLR_MODEL_RGB255, 8, 3);
        case IMG_TYPE_CMYK32:
            return take(CLR_MODEL_CMYK255, 8, 4);
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return take(CLR_MODEL_GRAY255, 8, 1);
        case IMG_TYPE_PALETTE:
            out->model = CLR_MODEL_PALETTE_INDEX;
            CLRSetWord(out, 8, pixel[0]);
            return 1;
        case IMG_TYPE_LAB24:
            return take(CLR_MODEL_LAB255, 8, 3);
        case IMG_TYPE_RGB48:
            return take(CLR_MODEL_RGB48, 6, 6);
        case IMG_TYPE_HEXACHROME48:
            return take(CLR_MODEL_HEXACHROME, 6, 6);
        case IMG_TYPE_GRAY16:
            return take(CLR_MODEL_GRAY16, 8, 2);
        default:
            return 0;
    }
}

// The stores are used but not owned: IMGShutdown deletes them after the cache.
IMGTileCache::IMGTileCache(IMGMemoryStore* memory, IMGDiskStore* disk, IMGTileSourceProc source)
    : memory_(memory), disk_(disk), oldest_(nullptr), newest_(nullptr), source_(source) {}

void IMGTileCache::Enter() { lock_.Lock(); }
void IMGTileCache::Leave() { lock_.Unlock(); }

uint32_t IMGTileCache::BlockSize() const { return memory_->BlockSize(); }

uint8_t* IMGTileCache::BlockAddress(IMGBlockRef* block) const { return memory_->BlockAddress(block); }

int32_t IMGTileCache::LruCount() {
    CacheScope scope(this, 1);
    int32_t n = 0;
    for (IMGCacheTile* t = oldest_; t; t = t->newer) ++n;
    return n;
}

void IMGTileCache::UnlinkTile(IMGCacheTile* entry) {
    // The flag, not the links, tells whether a tile is listed: the only tile in the list has two
    // null links as well.
    if (!(entry->flags & IMG_TILE_IN_LRU)) return;
    if (entry->older) {
        entry->older->newer = entry->newer;
    } else {
        oldest_ = entry->newer;
    }
    if (entry->newer) {
        entry->newer->older = entry->older;
    } else {
        newest_ = entry->older;
    }
    entry->older = entry->newer = nullptr;
    entry->flags &= ~IMG_TILE_IN_LRU;
}

void IMGTileCache::AppendTile(IMGCacheTile* entry) {
    // A tile already listed keeps its place. It moves to the newest end only by being unlinked and
    // appended again, as a lock and unlock do.
    if (entry->flags & IMG_TILE_IN_LRU) return;
    entry->older = newest_;
    entry->newer = nullptr;
    if (newest_) {
        newest_->newer = entry;
    } else {
        oldest_ = entry;
    }
    newest_ = entry;
    entry->flags |= IMG_TILE_IN_LRU;
}

IMGCacheTile* IMGTileCache::NewEntry(int32_t rowBytes, int32_t type, int32_t lock) {
    (void)lock;
    // Zeroed memory is the proper start: no blocks, no locks, not in the LRU list, and a
    // shareCount of 0, which stands for one user.
    IMGCacheTile* entry = static_cast<IMGCacheTile*>(calloc(1, sizeof(IMGCacheTile)));
    if (!entry) return nullptr;
    entry->rowBytes = rowBytes;
    entry->type = type;
    return entry;
}

IMGCacheTile* IMGTileCache::NewTile(int32_t rowBytes, int32_t type, int32_t lock) {
    return NewEntry(rowBytes, type, lock);
}

IMGCacheTile* IMGTileCache::NewSolidTile(int32_t rowBytes, int32_t type, const CLRColor* color,
                                         int32_t lock) {
    IMGCacheTile* entry = NewEntry(rowBytes, type, lock);
    if (!entry) return nullptr;
    entry->color = *color;
    entry->flags = IMG_TILE_SOLID;
    return entry;
}

// No pixels are fetched here; the source is asked at the first lock, or when a shared entry is
// copied for writing.
IMGCacheTile* IMGTileCache::NewSourceTile(int32_t rowBytes, int32_t type, const IMGRect* rect,
                                          void* sourceValue, int32_t lock) {
    IMGCacheTile* entry = NewEntry(rowBytes, type, lock);
    if (!entry) return nullptr;
    entry->sourceRect = *rect;
    entry->sourceValue = sourceValue;
    entry->flags = IMG_TILE_SOURCE;
    return entry;
}

IMGCacheTile* IMGTileCache::ShareTile(IMGCacheTile* entry, int32_t lock) {
    if (!entry) return nullptr;
    CacheScope scope(this, lock);
    // Counts the users beyond the first, so an entry shared twice takes three releases to go.
    ++entry->shareCount;
    return entry;
}

void IMGTileCache::FreeEntry(IMGCacheTile* entry) {
    if (entry->diskBlock) disk_->FreeBlock(entry->diskBlock);
    if (entry->memoryBlock) memory_->FreeBlock(entry->memoryBlock);
    // Must come before free, or the LRU list would still lead to the entry.
    UnlinkTile(entry);
    free(entry);
}

int32_t IMGTileCache::ReleaseTile(IMGCacheTile* entry, int32_t lock) {
    if (!entry) return 1;
    CacheScope scope(this, lock);
    if (entry->shareCount > 0) {
        --entry->shareCount;
        return 1;
    }
    int32_t result = 1;
    // A refused drop notice is reported, but the entry goes all the same:
    // nothing else refers to it any more.
    if ((entry->flags & IMG_TILE_SOURCE) && source_ &&
        !source_(nullptr, entry->sourceRect.left, entry->sourceRect.bottom, nullptr, 1, entry->sourceValue))
        result = 0;
    FreeEntry(entry);
    return result;
}

// Writes the victim's pixels to the disk store when the disk has no current
// copy; a uniform tile becomes solid and keeps no disk block. 0 when the
// write failed: the victim keeps its memory and its state.
int32_t IMGTileCache::Evict(IMGCacheTile* victim) {
    uint8_t* pixels = BlockAddress(victim->memoryBlock);
    // A tile that has a disk block and was not written to since needs no write; its copy on disk
    // is current.
    if (!victim->diskBlock || (victim->flags & IMG_TILE_DIRTY)) {
        int32_t solid = 0;
        IMGBlockRef* block =
            disk_->WriteBlock(victim->diskBlock, pixels, victim->rowBytes, victim->type, &solid);
        if (solid) {
            CLRColor color;
            if (!IMGPixelToTileColor(victim->type, pixels, &color)) return 0;
            // The colour replaces both copies of the pixels, so the disk block can go. The caller
            // takes the memory block.
            victim->color = color;
            victim->flags |= IMG_TILE_SOLID;
            if (victim->diskBlock) disk_->FreeBlock(victim->diskBlock);
            victim->diskBlock = nullptr;
        } else {
            if (!block) {
                // The store took the old block back: the victim has no disk
                // copy now and stays dirty, so the next try writes it whole.
                victim->diskBlock = nullptr;
                victim->flags |= IMG_TILE_DIRTY;
                return 0;
            }
            victim->diskBlock = block;
            block->owner = victim;
        }
        victim->flags &= ~IMG_TILE_DIRTY;
    }
    // From here the disk block holds the only copy, as the caller is about to take the memory
    // away. The flag is what makes GetMemory read it back later.
    if (victim->diskBlock) victim->diskBlock->flags |= IMG_BLOCK_HELD;
    return 1;
}

int32_t IMGTileCache::GetMemory(IMGCacheTile* entry) {
    if (entry->memoryBlock) {
        entry->data = BlockAddress(entry->memoryBlock);
        entry->memoryBlock->flags |= IMG_BLOCK_HELD;
        return 1;
    }
    IMGBlockRef* block = memory_->TakeSlot(0);
    if (!block) {
        // A locked tile cannot be chosen, because LockTile takes it off the list. Listed tiles
        // must have a memory block, since Evict reads their pixels from it.
        IMGCacheTile* victim = oldest_;
        if (!victim) return 0;
        UnlinkTile(victim);
        if (!Evict(victim)) {
            // Back at the oldest end, where it was: the next lock tries it again.
            victim->newer = oldest_;
            if (oldest_) {
                oldest_->older = victim;
            } else {
                newest_ = victim;
            }
            oldest_ = victim;
            victim->flags |= IMG_TILE_IN_LRU;
            return 0;
        }
        // The block passes straight to the new tile without going through the free slots. It still
        // holds the victim's bytes until they are overwritten.
        block = victim->memoryBlock;
        victim->memoryBlock = nullptr;
        victim->data = nullptr;
    }
    // A disk block without the held flag is not read: callers clear the flag when they will
    // overwrite the pixels anyway.
    if (entry->diskBlock && (entry->diskBlock->flags & IMG_BLOCK_HELD)) {
        if (!disk_->ReadBlock(entry->diskBlock, BlockAddress(block), entry->rowBytes, entry->type)) {
            memory_->FreeBlock(block);
            return 0;
        }
        // The memory is now the current copy. The disk block is kept, so a tile that is only read
        // can be evicted again without a write.
        entry->diskBlock->flags &= ~IMG_BLOCK_HELD;
    }
    entry->memoryBlock = block;
    entry->data = BlockAddress(block);
    block->flags |= IMG_BLOCK_HELD;
    return 1;
}

int32_t IMGTileCache::ExpandSolid(IMGCacheTile* entry) {
    // Keeps GetMemory from reading an old disk copy that the fill would overwrite at once.
    if (entry->diskBlock) entry->diskBlock->flags &= ~IMG_BLOCK_HELD;
    // Remembers whether the memory was there before, so that a failure gives back just what this
    // call took.
    bool had = entry->memoryBlock != nullptr;
    if (!GetMemory(entry)) return 0;
    if (IMGFillTileSolid(entry->type, entry->data, entry->rowBytes, BlockSize(), &entry->color) < 0) {
        if (!had) {
            memory_->FreeBlock(entry->memoryBlock);
            entry->memoryBlock = nullptr;
            entry->data = nullptr;
        }
        return 0;
    }
    entry->flags &= ~IMG_TILE_SOLID;
    return 1;
}

int32_t IMGTileCache::LoadFromSource(IMGCacheTile* entry) {
    // As in ExpandSolid, the pixels are about to be replaced, so nothing needs to be read from
    // disk.
    if (entry->diskBlock) entry->diskBlock->flags &= ~IMG_BLOCK_HELD;
    bool had = entry->memoryBlock != nullptr;
    if (!GetMemory(entry)) return 0;
    int32_t solid = 0;
    // The fifth argument of 0 asks for pixels; ReleaseTile passes 1 with null data to tell the
    // source that the tile is dropped.
    if (!source_ || !source_(entry->data, entry->sourceRect.left, entry->sourceRect.bottom, &solid, 0,
                             entry->sourceValue)) {
        if (!had) {
            memory_->FreeBlock(entry->memoryBlock);
            entry->memoryBlock = nullptr;
            entry->data = nullptr;
        }
        return 0;
    }
    if (solid) {
        // For a uniform tile the source leaves a colour record, not pixels, at the start of the
        // tile memory. It has to be copied out before the block is freed.
        memcpy(&entry->color, entry->data, sizeof entry->color);
        entry->flags |= IMG_TILE_SOLID;
        if (entry->diskBlock) disk_->FreeBlock(entry->diskBlock);
        memory_->FreeBlock(entry->memoryBlock);
        entry->diskBlock = entry->memoryBlock = nullptr;
        entry->data = nullptr;
        // A tile without memory must not stay in the LRU list, where Evict would look for its
        // block.
        UnlinkTile(entry);
    }
    // Once loaded, the entry has no more to do with its source: it is not asked again, and
    // ReleaseTile sends no drop notice.
    entry->sourceValue = nullptr;
    entry->flags &= ~IMG_TILE_SOURCE;
    entry->flags |= IMG_TILE_DIRTY;
    return 1;
}

IMGCacheTile* IMGTileCache::CopyForWrite(IMGCacheTile* shared) {
    if (shared->flags & IMG_TILE_SOURCE) {
        if (!LoadFromSource(shared)) return nullptr;
        // Loading gave the shared entry a memory block outside any lock. Listing it makes that
        // block available for eviction, and data is null as for other unlocked tiles.
        if (!(shared->flags & IMG_TILE_SOLID) && shared->lockCount == 0) {
            shared->data = nullptr;
            AppendTile(shared);
        }
    }
    IMGCacheTile* copy = (shared->flags & IMG_TILE_SOLID)
                             ? NewSolidTile(shared->rowBytes, shared->type, &shared->color, 0)
                             : NewEntry(shared->rowBytes, shared->type, 0);
    if (!copy) return nullptr;
    copy->sourceRect = shared->sourceRect;
    if (!(shared->flags & IMG_TILE_SOLID)) {
        if (shared->memoryBlock) {
            // GetMemory may evict the oldest tile, which could be the very one being copied. Off
            // the list it keeps its memory until the copy is made, and afterwards it returns at
            // the newest end, even on failure.
            bool inLru = (shared->flags & IMG_TILE_IN_LRU) != 0;
            UnlinkTile(shared);
            int32_t ok = GetMemory(copy);
            if (inLru) AppendTile(shared);
            if (!ok) {
                free(copy);
                return nullptr;
            }
            // Goes through the block's address, because the data pointer of an unlocked entry is
            // null.
            memcpy(copy->data, BlockAddress(shared->memoryBlock), BlockSize());
        } else if (shared->diskBlock) {
            // Reads the shared entry's disk block straight into the copy. The held flag stays set,
            // since that block is still the shared entry's only copy.
            if (!GetMemory(copy) ||
                !disk_->ReadBlock(shared->diskBlock, copy->data, shared->rowBytes, shared->type)) {
                FreeEntry(copy);
                return nullptr;
            }
        }
    }
    // The writer now has its own entry and stops counting as a user of the shared one. Failures
    // return earlier and leave the count alone.
    --shared->shareCount;
    return copy;
}

// The entry returned may differ from the one passed in: a write lock on a shared tile gives the
// caller a private copy, which it must use and unlock instead.
IMGCacheTile* IMGTileCache::LockTile(IMGCacheTile* entry, int32_t kind) {
    CacheScope scope(this, 1);
    IMGCacheTile* use = entry;
    bool copied = false;
    if (IsWrite(kind) && entry->shareCount > 0) {
        use = CopyForWrite(entry);
        if (!use) return nullptr;
        use->flags |= IMG_TILE_DIRTY;
        copied = true;
    }
    bool ok = true;
    // A tile already locked has its pixels in place, unless it is solid and was locked without
    // expanding; the new lock may then need them.
    if (use->lockCount > 0) {
        if ((use->flags & IMG_TILE_SOLID) && Expands(kind)) {
            ok = ExpandSolid(use) != 0;
            if (ok) use->memoryBlock->flags |= IMG_BLOCK_PINNED;
        }
    } else {
        if (use->flags & IMG_TILE_SOURCE) ok = LoadFromSource(use) != 0;
        if (ok) {
            // Tested after the load, because the source may have turned out to be one colour.
            if (use->flags & IMG_TILE_SOLID) {
                if (Expands(kind)) ok = ExpandSolid(use) != 0;
            } else {
                ok = GetMemory(use) != 0;
            }
        }
        if (ok) {
            // Done only after success, so a tile whose lock failed stays where it was in the LRU
            // list.
            UnlinkTile(use);
            if (use->memoryBlock) use->memoryBlock->flags |= IMG_BLOCK_PINNED;
        }
    }
    if (!ok) {
        if (copied) {
            // The shared entry keeps its users: the copy goes.
            ++entry->shareCount;
            FreeEntry(use);
        }
        return nullptr;
    }
    if (IsWrite(kind)) use->flags |= IMG_TILE_DIRTY;
    ++use->lockCount;
    return use;
}

int32_t IMGTileCache::UnlockTile(IMGCacheTile* entry) {
    CacheScope scope(this, 1);
    if (entry->lockCount <= 0) return 0;
    if (--entry->lockCount == 0) {
        // The pixels remain in the memory block, and a later lock finds them there if the tile was
        // not evicted meanwhile. Pointers taken under the lock must not be used after this.
        entry->data = nullptr;
        if (!(entry->flags & IMG_TILE_SOLID) && entry->memoryBlock) {
            AppendTile(entry);
            entry->memoryBlock->flags &= ~IMG_BLOCK_PINNED;
        }
    }
    return 1;
}

void IMGTileCache::AddHeapUsage(uint32_t bytes) {
    CacheScope scope(this, 1);
    // The store has no lock of its own, so the page limit is changed under the cache's lock.
    memory_->AddUsage(bytes);
}

void IMGTileCache::SubHeapUsage(uint32_t bytes) {
    CacheScope scope(this, 1);
    memory_->SubUsage(bytes);
}

namespace {

struct Engine {
    IMGMemoryStore* memory = nullptr;
    IMGDiskStore* disk = nullptr;
    IMGTileCache* cache = nullptr;
};
Engine engine;

}  // namespace

IMGEngineSettings IMGDefaultEngineSettings() {
    IMGEngineSettings s = {};
    s.cacheSizeLimit = 64u << 20;
    s.pageBlocks = 16;
    // 64 MB divided by pages of 16 blocks of 65536 bytes (1 MB) gives 64 pages.
    s.pageMaximum = s.cacheSizeLimit / (IMG_MIN_BLOCK_SIZE * s.pageBlocks);
    s.compress = 1;
    return s;
}

int32_t IMGInitialize(const IMGEngineSettings* settings) {
    IMGInitEngineTables();
    // Takes down an earlier engine first, so a repeated call replaces it.
    IMGShutdown();
    IMGEngineSettings s = settings ? *settings : IMGDefaultEngineSettings();
    // A limit of 0 means running without a cache: the call succeeds and IMGTheTileCache stays
    // null.
    if (s.cacheSizeLimit == 0) return 1;
    uint32_t pageBlocks = s.pageBlocks ? s.pageBlocks : 1;
    // The page unit equals the size of a page, so heap images cost one page of the budget for each
    // page's worth of bytes.
    engine.memory = new IMGMemoryStore(IMG_MIN_BLOCK_SIZE, pageBlocks, IMG_MIN_BLOCK_SIZE * pageBlocks,
                                       s.pageMaximum ? s.pageMaximum : 1);
    engine.disk = new IMGDiskStore(IMG_MIN_BLOCK_SIZE, s.compress);
    engine.cache = new IMGTileCache(engine.memory, engine.disk, s.source);
    IMGTheTileCache = engine.cache;
    IMGCacheSizeLimit = s.cacheSizeLimit;
    return 1;
}

void IMGShutdown() {
    IMGTheTileCache = nullptr;
    IMGCacheSizeLimit = 0;
    // The cache goes before the stores it points to. Deleting null does nothing, so shutting down
    // twice, or before any initialization, is harmless.
    delete engine.cache;
    delete engine.disk;
    delete engine.memory;
    engine = Engine();
}
