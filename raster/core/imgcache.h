// The tile cache: the pixel memory of every cache image. Each tile has an
// entry that may be empty, hold pixels in a block of the memory store, have
// a swapped copy in the disk store, be one colour without pixel memory
// (solid), be backed by a tile source read on first use, and be shared by
// several images (copy on write). When the memory store has no free block
// the least recently used unlocked tile goes to the disk store (or turns
// solid when it is one colour) and its block is reused. Every public
// operation runs under the cache's one critical section. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/clrcolor.h"
#include "raster/core/imgrect.h"
#include "raster/core/imgtile.h"

#include "raster/core/imgseam.h"

struct IMGBlockRef;
class IMGMemoryStore;
class IMGDiskStore;

enum {
    IMG_TILE_IN_LRU = 1 << 0,
    IMG_TILE_DIRTY = 1 << 1,   // memory differs from the disk copy
    IMG_TILE_SOURCE = 1 << 2,  // not yet read from the tile source
    IMG_TILE_SOLID = 1 << 3,   // one colour, no pixels
};

// Mode 0: put the tile whose lower-left pixel is (left, bottom) into data
// (rows of the type's row bytes), or set *solid and put the colour in the
// first 12 bytes. Mode 1 (data and solid null): a tile never asked for is
// dropped. Non-zero on success.
typedef int32_t (*IMGTileSourceProc)(void* data, int32_t left, int32_t bottom, int32_t* solid, int32_t mode,
                                     void* sourceValue);

struct IMGCacheTile {
    int32_t lockCount;  // all kinds together
    uint8_t* data;      // while locked with memory
    IMGBlockRef* memoryBlock;
    IMGBlockRef* diskBlock;
    IMGCacheTile* older;
    IMGCacheTile* newer;
    uint32_t flags;
    int32_t rowBytes;
    int32_t type;
    CLRColor color;      // of a solid tile, in the type's own terms
    int32_t shareCount;  // further images that share the entry
    IMGRect sourceRect;
    void* sourceValue;
};

class IMGTileCache {
public:
    // The cache keeps tiles in the two stores, which it does not own; the
    // memory store's block size is at least the largest tile.
    IMGTileCache(IMGMemoryStore* memory, IMGDiskStore* disk, IMGTileSourceProc source);
    IMGTileCache(const IMGTileCache&) = delete;
    IMGTileCache& operator=(const IMGTileCache&) = delete;

    // With lock 0 the caller already holds the cache's lock (Enter/Leave).
    IMGCacheTile* NewTile(int32_t rowBytes, int32_t type, int32_t lock);
    IMGCacheTile* NewSolidTile(int32_t rowBytes, int32_t type, const CLRColor* color, int32_t lock);
    IMGCacheTile* NewSourceTile(int32_t rowBytes, int32_t type, const IMGRect* rect, void* sourceValue,
                                int32_t lock);
    IMGCacheTile* ShareTile(IMGCacheTile* entry, int32_t lock);
    // 0 when the source refused the drop notice; the entry is freed anyway.
    int32_t ReleaseTile(IMGCacheTile* entry, int32_t lock);
    // The entry to use from now on (a write to a shared entry gives a new
    // private copy), or null with the entry as it was.
    IMGCacheTile* LockTile(IMGCacheTile* entry, int32_t kind);
    int32_t UnlockTile(IMGCacheTile* entry);
    void AddHeapUsage(uint32_t bytes);
    void SubHeapUsage(uint32_t bytes);

    void Enter();
    void Leave();

    // For tests and figures: the LRU list's length and the block size.
    int32_t LruCount();
    uint32_t BlockSize() const;
    const IMGMemoryStore* Memory() const { return memory_; }
    const IMGDiskStore* Disk() const { return disk_; }

private:
    IMGCacheTile* NewEntry(int32_t rowBytes, int32_t type, int32_t lock);
    int32_t LoadFromSource(IMGCacheTile* entry);
    int32_t ExpandSolid(IMGCacheTile* entry);
    int32_t GetMemory(IMGCacheTile* entry);
    int32_t Evict(IMGCacheTile* victim);
    void UnlinkTile(IMGCacheTile* entry);
    void AppendTile(IMGCacheTile* entry);
    IMGCacheTile* CopyForWrite(IMGCacheTile* shared);
    uint8_t* BlockAddress(IMGBlockRef* block) const;
    void FreeEntry(IMGCacheTile* entry);

    IMGMemoryStore* memory_;
    IMGDiskStore* disk_;
    IMGCriticalSection lock_;
    IMGCacheTile* oldest_;
    IMGCacheTile* newest_;
    IMGTileSourceProc source_;
};

// The colour record of a tile's first pixel (palette kind 5, zero sub-kind,
// tint and spare bytes); 0 for a type without rule (BITMAP1, unknown).
int32_t IMGPixelToTileColor(int32_t type, const uint8_t* pixel, CLRColor* out);

// The one cache of the process (null: every image on the heap) and the byte
// budget of which a quarter decides cache storage.
extern IMGTileCache* IMGTheTileCache;
extern uint32_t IMGCacheSizeLimit;

// What the engine's initialiser builds: the cache and its two stores, or no
// cache (limit 0: every image on the heap).
struct IMGEngineSettings {
    uint32_t cacheSizeLimit;  // bytes; images above a quarter go into the cache
    uint32_t pageBlocks;      // tile blocks of one memory page
    uint32_t pageMaximum;     // memory pages without heap images
    int32_t compress;         // the disk store predicts and packs
    IMGTileSourceProc source;
};

// The settings IMGInitialize takes for null: a 64 MB limit in pages of
// 16 blocks, compression on, no source.
IMGEngineSettings IMGDefaultEngineSettings();
// Builds the global tables and, replacing any earlier one, the tile cache
// with its memory and disk stores, and sets IMGTheTileCache and
// IMGCacheSizeLimit. No image may exist while it runs. Returns 1.
int32_t IMGInitialize(const IMGEngineSettings* settings);
// Removes the cache and its stores (no image may still use them).
void IMGShutdown();
