// Two threads lock, write, read and evict tiles of one tile cache whose
// memory store holds fewer blocks than the tiles in use, so that every lock
// of one thread may evict a tile of the other. Each thread checks that its
// tiles come back as it wrote them. Built natively under the address
// sanitizer and, in a tree of its own, under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string.h>

#include <thread>
#include <vector>

#include "raster/core/imgblock.h"
#include "raster/core/imgcache.h"

namespace {

enum { TILES = 4, ROUNDS = 150, ROW_BYTES = 256 };

// The bytes tile i of thread t holds after round r: non-uniform mostly, one
// colour every fifth round (so that eviction turns some tiles solid).
void Pattern(uint8_t* data, size_t bytes, int t, int i, int r) {
    uint8_t base = static_cast<uint8_t>(t * 64 + i * 16 + r);
    memset(data, base, bytes);
    if (r % 5 != 0) {
        for (size_t k = 0; k < bytes; k += 97) data[k] = static_cast<uint8_t>(base ^ k);
    }
}

struct Worker {
    int id;
    std::vector<IMGCacheTile*> tiles;
    int lastRound[TILES] = {-1, -1, -1, -1};
    int failures = 0;
    int mismatches = 0;

    void Run(IMGTileCache* cache) {
        uint32_t size = cache->BlockSize();
        std::vector<uint8_t> want(size);
        for (int r = 0; r < ROUNDS; ++r) {
            int i = r % TILES;
            IMGCacheTile* e = cache->LockTile(tiles[i], 0);
            if (!e) {
                ++failures;
                continue;
            }
            tiles[i] = e;
            Pattern(e->data, size, id, i, r);
            cache->UnlockTile(e);
            lastRound[i] = r;
            int j = (r * 7 + 3) % TILES;
            if (lastRound[j] < 0) continue;
            e = cache->LockTile(tiles[j], 1);
            if (!e) {
                ++failures;
                continue;
            }
            Pattern(want.data(), size, id, j, lastRound[j]);
            if (memcmp(e->data, want.data(), size) != 0) ++mismatches;
            cache->UnlockTile(e);
        }
    }
};

TEST(CacheThreads, TwoThreadsLockWriteAndEvictTilesOfOneCache) {
    for (int32_t compress : {0, 1}) {
        IMGMemoryStore memory(IMG_MIN_BLOCK_SIZE, 1, IMG_MIN_BLOCK_SIZE, 5);
        IMGDiskStore disk(IMG_MIN_BLOCK_SIZE, compress);
        IMGTileCache cache(&memory, &disk, nullptr);
        Worker workers[2];
        for (int t = 0; t < 2; ++t) {
            workers[t].id = t;
            for (int i = 0; i < TILES; ++i) workers[t].tiles.push_back(cache.NewTile(ROW_BYTES, 5, 1));
        }
        std::thread other([&] { workers[1].Run(&cache); });
        workers[0].Run(&cache);
        other.join();
        for (Worker& w : workers) {
            EXPECT_EQ(w.failures, 0) << "thread " << w.id << ", compress " << compress;
            EXPECT_EQ(w.mismatches, 0) << "thread " << w.id << ", compress " << compress;
            for (IMGCacheTile* e : w.tiles) cache.ReleaseTile(e, 1);
        }
        EXPECT_EQ(cache.LruCount(), 0);
    }
}

}  // namespace
