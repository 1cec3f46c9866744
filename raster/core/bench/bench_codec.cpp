// The tile codecs on one 64 KB tile, in MB/s of tile bytes: the predictor
// (predict and undo, which leaves the tile as it was), the bytes and values
// packers and unpackers, LZW both ways, and the disk store's swap-out and
// read-back with compression on and off, beside memcpy of a tile. Two tiles:
// "smooth" (gentle slopes with a little noise, as photographs predict) and
// "noise" (random bytes: the packers' and LZW's worst case). Then the
// store's own write and read of a working set of 512 tiles (32 MB, a tile
// to a call) beside a plain sequential write and read of a file of that size
// in the same directory, 64 KB a call: the limit of the disk. Run from a
// tree built without the sanitizers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <vector>

#include "raster/core/imgblock.h"
#include "raster/core/imgcodec.h"
#include "raster/core/imgtables.h"

namespace {

typedef std::vector<uint8_t> Bytes;
const int32_t kBlock = 65536;
const int32_t kRowBytes = 384;  // 128 RGB24 pixels

Bytes Tile(bool smooth) {
    std::mt19937 random(3);
    Bytes t(kBlock);
    for (int32_t i = 0; i < kBlock; ++i) {
        int32_t x = i % kRowBytes, y = i / kRowBytes;
        t[i] = smooth ? static_cast<uint8_t>(x / 6 + y / 3 + random() % 3) : static_cast<uint8_t>(random());
    }
    return t;
}

// The tile after prediction: what the packers see in the store.
Bytes Predicted(bool smooth, int type) {
    Bytes t = Tile(smooth);
    int predictor = IMG_PREDICT_PLANE;
    IMGPredictTile(t.data(), kRowBytes, type, kBlock, nullptr, &predictor);
    return t;
}

void Count(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

void Memcpy(benchmark::State& state) {
    Bytes a = Tile(false), b(kBlock);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), kBlock);
        benchmark::DoNotOptimize(b.data());
    }
    Count(state);
}

void PredictUnpredict(benchmark::State& state, bool smooth, int type) {
    Bytes t = Tile(smooth);
    for (auto _ : state) {
        int predictor = IMG_PREDICT_PLANE;
        benchmark::DoNotOptimize(IMGPredictTile(t.data(), kRowBytes, type, kBlock, nullptr, &predictor));
        IMGUnpredictTile(t.data(), kRowBytes, type, kBlock, nullptr, predictor);
    }
    Count(state);
}

void PackBytes(benchmark::State& state, bool smooth) {
    Bytes in = Predicted(smooth, IMG_TYPE_RGB24), out(IMGCodecBound(kBlock));
    for (auto _ : state) benchmark::DoNotOptimize(IMGPackBytes(out.data(), in.data(), kBlock));
    Count(state);
    state.counters["ratio"] = static_cast<double>(IMGPackBytes(out.data(), in.data(), kBlock)) / kBlock;
}

void UnpackBytes(benchmark::State& state, bool smooth) {
    Bytes in = Predicted(smooth, IMG_TYPE_RGB24), packed(IMGCodecBound(kBlock)), out(kBlock);
    int32_t n = IMGPackBytes(packed.data(), in.data(), kBlock);
    for (auto _ : state) benchmark::DoNotOptimize(IMGUnpackBytes(out.data(), packed.data(), kBlock, n));
    Count(state);
}

void PackWords(benchmark::State& state, bool smooth) {
    Bytes in = Predicted(smooth, IMG_TYPE_GRAY16), out(IMGCodecBound(kBlock));
    std::vector<uint16_t> values(kBlock / 2);
    memcpy(values.data(), in.data(), kBlock);
    for (auto _ : state) benchmark::DoNotOptimize(IMGPackWords(out.data(), values.data(), kBlock / 2));
    Count(state);
}

void UnpackWords(benchmark::State& state, bool smooth) {
    Bytes in = Predicted(smooth, IMG_TYPE_GRAY16), packed(IMGCodecBound(kBlock));
    std::vector<uint16_t> values(kBlock / 2), out(kBlock / 2);
    memcpy(values.data(), in.data(), kBlock);
    int32_t n = IMGPackWords(packed.data(), values.data(), kBlock / 2);
    for (auto _ : state) benchmark::DoNotOptimize(IMGUnpackWords(out.data(), packed.data(), kBlock / 2, n));
    Count(state);
}

void LzwEncode(benchmark::State& state, bool smooth) {
    std::unique_ptr<IMGLzwState> lzw(new IMGLzwState);
    Bytes in = Tile(smooth), out(IMGCodecBound(kBlock));
    for (auto _ : state) benchmark::DoNotOptimize(IMGLzwEncode(lzw.get(), out.data(), in.data(), kBlock));
    Count(state);
    state.counters["ratio"] =
        static_cast<double>(IMGLzwEncode(lzw.get(), out.data(), in.data(), kBlock)) / kBlock;
}

void LzwDecode(benchmark::State& state, bool smooth) {
    std::unique_ptr<IMGLzwState> lzw(new IMGLzwState);
    Bytes in = Tile(smooth), encoded(IMGCodecBound(kBlock)), out(kBlock);
    int32_t n = IMGLzwEncode(lzw.get(), encoded.data(), in.data(), kBlock);
    for (auto _ : state)
        benchmark::DoNotOptimize(IMGLzwDecode(lzw.get(), out.data(), kBlock, encoded.data(), n));
    Count(state);
}

// One tile swapped out again and again into its block (the file stays in
// the page cache), then read back.
void SwapOut(benchmark::State& state, bool smooth, int compress) {
    IMGDiskStore store(kBlock, compress);
    Bytes pristine = Tile(smooth), tile = pristine;
    int solid;
    IMGBlockRef* block = nullptr;
    for (auto _ : state) {
        memcpy(tile.data(), pristine.data(), kBlock);  // a swap-out leaves the tile predicted
        block = store.WriteBlock(block, tile.data(), kRowBytes, IMG_TYPE_RGB24, &solid);
        if (!block) state.SkipWithError("write failed");
    }
    Count(state);
    if (block) state.counters["bucket"] = block->bucket;
}

void ReadBack(benchmark::State& state, bool smooth, int compress) {
    IMGDiskStore store(kBlock, compress);
    Bytes tile = Tile(smooth);
    int solid;
    IMGBlockRef* block = store.WriteBlock(nullptr, tile.data(), kRowBytes, IMG_TYPE_RGB24, &solid);
    if (!block) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state)
        if (!store.ReadBlock(block, tile.data(), kRowBytes, IMG_TYPE_RGB24))
            state.SkipWithError("read failed");
    Count(state);
}

const int32_t kWorkingTiles = 512;

void CountWorkingSet(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWorkingTiles * kBlock);
}

// Tiles of one kind, each a little different from the last.
std::vector<Bytes> WorkingSet(bool smooth) {
    std::vector<Bytes> tiles(kWorkingTiles, Tile(smooth));
    for (int32_t i = 0; i < kWorkingTiles; ++i)
        for (int32_t k = 0; k < kBlock; k += 97) tiles[i][k] = static_cast<uint8_t>(tiles[i][k] + i);
    return tiles;
}

// The store writes every tile of the working set into its block (the tiles
// put back as they were outside the timing: a swap-out may leave a tile
// predicted), or reads every block back.
void StoreWorkingSet(benchmark::State& state, bool smooth, int compress, bool read) {
    IMGDiskStore store(kBlock, compress);
    std::vector<Bytes> pristine = WorkingSet(smooth), tiles = pristine;
    std::vector<IMGBlockRef*> blocks(kWorkingTiles, nullptr);
    int solid;
    for (int32_t i = 0; i < kWorkingTiles; ++i)
        blocks[i] = store.WriteBlock(nullptr, tiles[i].data(), kRowBytes, IMG_TYPE_RGB24, &solid);
    for (auto _ : state) {
        for (int32_t i = 0; i < kWorkingTiles; ++i) {
            if (read ? !store.ReadBlock(blocks[i], tiles[i].data(), kRowBytes, IMG_TYPE_RGB24)
                     : !(blocks[i] =
                             store.WriteBlock(blocks[i], tiles[i].data(), kRowBytes, IMG_TYPE_RGB24, &solid)))
                state.SkipWithError("the store failed");
        }
        state.PauseTiming();
        tiles = pristine;
        state.ResumeTiming();
    }
    CountWorkingSet(state);
}

// The same bytes through a plain file of the same directory as the swap
// files, written or read in order, 64 KB a call.
void PlainFile(benchmark::State& state, bool read) {
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/plainXXXXXX";
    int fd = mkstemp(&path[0]);
    if (fd < 0) {
        state.SkipWithError("no file");
        return;
    }
    unlink(path.c_str());
    std::vector<Bytes> tiles = WorkingSet(false);
    for (int32_t i = 0; i < kWorkingTiles; ++i)
        if (pwrite(fd, tiles[i].data(), kBlock, static_cast<off_t>(i) * kBlock) != kBlock)
            state.SkipWithError("write failed");
    for (auto _ : state) {
        for (int32_t i = 0; i < kWorkingTiles; ++i) {
            off_t at = static_cast<off_t>(i) * kBlock;
            ssize_t n =
                read ? pread(fd, tiles[i].data(), kBlock, at) : pwrite(fd, tiles[i].data(), kBlock, at);
            if (n != kBlock) state.SkipWithError("the file failed");
        }
    }
    close(fd);
    CountWorkingSet(state);
}

void Register() {
    benchmark::RegisterBenchmark("memcpy/tile", Memcpy);
    for (bool smooth : {true, false}) {
        const char* kind = smooth ? "smooth" : "noise";
        auto name = [kind](const char* what) { return std::string(what) + "/" + kind; };
        benchmark::RegisterBenchmark(name("predict+unpredict/RGB24").c_str(), PredictUnpredict, smooth,
                                     IMG_TYPE_RGB24);
        benchmark::RegisterBenchmark(name("predict+unpredict/GRAY16").c_str(), PredictUnpredict, smooth,
                                     IMG_TYPE_GRAY16);
        benchmark::RegisterBenchmark(name("pack/bytes").c_str(), PackBytes, smooth);
        benchmark::RegisterBenchmark(name("unpack/bytes").c_str(), UnpackBytes, smooth);
        benchmark::RegisterBenchmark(name("pack/words").c_str(), PackWords, smooth);
        benchmark::RegisterBenchmark(name("unpack/words").c_str(), UnpackWords, smooth);
        benchmark::RegisterBenchmark(name("lzw/encode").c_str(), LzwEncode, smooth);
        benchmark::RegisterBenchmark(name("lzw/decode").c_str(), LzwDecode, smooth);
        for (int compress : {1, 0}) {
            const char* c = compress ? "compressed" : "raw";
            benchmark::RegisterBenchmark((name("swapout") + "/" + c).c_str(), SwapOut, smooth, compress);
            benchmark::RegisterBenchmark((name("readback") + "/" + c).c_str(), ReadBack, smooth, compress);
        }
    }
    for (bool read : {false, true}) {
        const char* way = read ? "read" : "write";
        benchmark::RegisterBenchmark((std::string("file/") + way).c_str(), PlainFile, read);
        for (bool smooth : {true, false}) {
            for (int compress : {1, 0}) {
                std::string name = std::string("store/") + way + (smooth ? "/smooth" : "/noise") +
                                   (compress ? "/compressed" : "/raw");
                benchmark::RegisterBenchmark(name.c_str(), StoreWorkingSet, smooth, compress, read);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    IMGInitEngineTables();  // the processor's feature bits, as the engine has them
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
