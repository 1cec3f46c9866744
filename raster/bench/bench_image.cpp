// Images, tiles and the tile cache: tile lock and unlock, cache hits and
// misses that evict, and whole-image fill and copy at 16 megapixels on the
// heap and in the cache (where a fill makes solid tiles and a copy shares
// them), beside memset and memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "raster/core/imgcache.h"
#include "raster/core/imgimage.h"

namespace {

enum { SIDE = 4096 };  // 16 megapixels

void StartEngine(uint32_t blocks, int32_t compress) {
    // Every image of storage kind 1 goes into the cache; the heap images
    // ask for kind 2.
    IMGEngineSettings s = IMGDefaultEngineSettings();
    s.cacheSizeLimit = 4;
    s.pageBlocks = 1;
    s.pageMaximum = blocks;
    s.compress = compress;
    IMGInitialize(&s);
}

IMGImage* Image(int32_t type, int32_t w, int32_t h, int32_t storage) {
    return IMGCreateImage(type, w, h, 0, 0, storage, nullptr, nullptr);
}

void BM_TileLockUnlock(benchmark::State& state) {
    StartEngine(64, 1);
    IMGImage* image = Image(IMG_TYPE_GRAY8, 1024, 1024, IMG_STORAGE_CACHE);
    IMGTile* tile = &image->tileRows[0][1];
    IMGLockTileProc lock = state.range(0) ? IMGLockTileWrite : IMGLockTileRead;
    lock(tile);
    IMGUnlockTile(tile);
    for (auto _ : state) {
        lock(tile);
        benchmark::DoNotOptimize(tile->data);
        IMGUnlockTile(tile);
    }
    state.SetLabel(state.range(0) ? "write" : "read");
    IMGDestroyImage(image);
    IMGShutdown();
}
BENCHMARK(BM_TileLockUnlock)->Arg(0)->Arg(1);

// Miss: three tiles through a memory store of two blocks, so that every
// lock evicts the oldest tile to the disk store and reads its own back.
// Hit: the same walk with room for all.
void BM_CacheWalk(benchmark::State& state) {
    bool miss = state.range(0) != 0;
    int32_t compress = static_cast<int32_t>(state.range(1));
    StartEngine(miss ? 2 : 8, compress);
    IMGImage* image = Image(IMG_TYPE_RGB24, 144 * 3, 151, IMG_STORAGE_CACHE);
    for (int i = 0; i < 3; ++i) {
        IMGTile* t = &image->tileRows[0][i];
        IMGLockTileWrite(t);
        for (int k = 0; k < 65536; ++k) t->data[k] = static_cast<uint8_t>(k * 7 + (k >> 9) + i);
        IMGUnlockTile(t);
    }
    int i = 0;
    for (auto _ : state) {
        IMGTile* t = &image->tileRows[0][i];
        IMGLockTileWrite(t);  // a write makes the next eviction write the tile out
        benchmark::DoNotOptimize(t->data[0]);
        IMGUnlockTile(t);
        i = (i + 1) % 3;
    }
    state.SetBytesProcessed(state.iterations() * 65536);
    state.SetLabel(std::string(miss ? "miss+evict" : "hit") + (compress ? " compressed" : " raw"));
    IMGDestroyImage(image);
    IMGShutdown();
}
BENCHMARK(BM_CacheWalk)->Args({0, 1})->Args({1, 0})->Args({1, 1});

void BM_FillImage(benchmark::State& state) {
    int32_t storage = static_cast<int32_t>(state.range(0));
    StartEngine(1024, 1);
    IMGImage* image = Image(IMG_TYPE_RGB24, SIDE, SIDE, storage);
    CLRColor c = {};
    c.model = CLR_MODEL_RGB255;
    c.value.bytes[0] = 1;
    for (auto _ : state) {
        c.value.bytes[1]++;
        IMGFillImage(image, &c);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{image->byteSize});
    state.SetLabel(storage == IMG_STORAGE_HEAP ? "heap RGB24" : "cache RGB24 (solid tiles)");
    IMGDestroyImage(image);
    IMGShutdown();
}
BENCHMARK(BM_FillImage)->Arg(IMG_STORAGE_HEAP)->Arg(IMG_STORAGE_CACHE)->Unit(benchmark::kMillisecond);

void BM_CopyImage(benchmark::State& state) {
    int32_t storage = static_cast<int32_t>(state.range(0));
    StartEngine(1024, 1);
    IMGImage* src = Image(IMG_TYPE_RGB24, SIDE, SIDE, storage);
    CLRColor c = {};
    c.model = CLR_MODEL_RGB255;
    IMGFillImage(src, &c);
    IMGImage* dst = Image(IMG_TYPE_RGB24, SIDE, SIDE, storage);
    for (auto _ : state) IMGCopyImage(nullptr, dst, src);
    state.SetBytesProcessed(state.iterations() * int64_t{src->byteSize});
    state.SetLabel(storage == IMG_STORAGE_HEAP ? "heap to heap" : "cache to cache (shared tiles)");
    IMGDestroyImage(dst);
    IMGDestroyImage(src);
    IMGShutdown();
}
BENCHMARK(BM_CopyImage)->Arg(IMG_STORAGE_HEAP)->Arg(IMG_STORAGE_CACHE)->Unit(benchmark::kMillisecond);

void BM_Memset(benchmark::State& state) {
    std::vector<uint8_t> bytes(size_t{SIDE} * SIDE * 3);
    int v = 0;
    for (auto _ : state) {
        memset(bytes.data(), ++v, bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(size_t{SIDE} * SIDE * 3, 1), b(a.size());
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(a.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
