// What the store and cache fuzz targets share: the input read as a stream
// of small numbers, tiles made from a pattern choice, the swap-file faults
// the input asks for, and the bytes a tile is compared on.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "raster/core/imgkernel.h"
#include "raster/core/imgseam.h"
#include "raster/core/tests/filefaults.h"

namespace fuzzops {

typedef std::vector<uint8_t> Bytes;

// The input as bytes to take one at a time; 0 once it is used up.
class Stream {
public:
    Stream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct TileType {
    int type;
    int32_t rowBytes;
    int pixelBytes;  // of the first pixel (a byte of eight for BITMAP1)
};

// Row widths that leave a part row at the end of a 64 KB block (RGB24,
// LAB24) and that fill it exactly.
const TileType kTileTypes[] = {
    {IMG_TYPE_RGB24, 384, 3},        {IMG_TYPE_LAB24, 300, 3},  {IMG_TYPE_CMYK32, 512, 4},
    {IMG_TYPE_GRAY8, 256, 1},        {IMG_TYPE_MASK8, 100, 1},  {IMG_TYPE_RGB48, 768, 6},
    {IMG_TYPE_GRAY16, 512, 2},       {IMG_TYPE_BITMAP1, 32, 1}, {IMG_TYPE_PALETTE, 256, 1},
    {IMG_TYPE_HEXACHROME48, 768, 6},
};
constexpr int kTileTypeCount = sizeof(kTileTypes) / sizeof(kTileTypes[0]);
constexpr uint32_t kBlock = 65536;

// A tile of one of four patterns: one colour (it may turn solid), smooth
// (packs after prediction), runs (packs without it) or noise (stays raw).
inline Bytes MakeTile(uint8_t pattern, uint8_t seed, int32_t rowBytes) {
    Bytes t(kBlock);
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < kBlock; ++i) {
        uint32_t x = i % rowBytes, y = i / rowBytes;
        switch (pattern & 3) {
            case 0:
                t[i] = seed;
                break;
            case 1:
                t[i] = static_cast<uint8_t>(x / 9 + y / 7 + seed);
                break;
            case 2:
                t[i] = static_cast<uint8_t>(((x + seed) / 64) % 2 ? 0 : 0xFF);
                break;
            default:
                state = state * 1103515245u + 12345u;
                t[i] = static_cast<uint8_t>(state >> 16);
                break;
        }
    }
    return t;
}

// The bytes a tile is compared on: its full rows (the predictor may clear
// the part row after them).
inline bool SameRows(const uint8_t* a, const uint8_t* b, int32_t rowBytes) {
    size_t used = kBlock / rowBytes * rowBytes;
    for (size_t i = 0; i < used; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Swap-file faults of a step, chosen by two bits of the input: none, every
// write, every read, or every file creation and write.
inline uint8_t FaultMask(uint8_t choice) {
    static const uint8_t masks[4] = {0, 1 << IMG_FILE_WRITE, 1 << IMG_FILE_READ,
                                     (1 << IMG_FILE_CREATE) | (1 << IMG_FILE_WRITE)};
    return masks[choice & 3];
}

// Swap-file faults: each operation of a kind whose bit is set in the mask
// fails while it is set (bit IMGFileOp), through the tests' fault hook.
// Counts what failed.
class Faults {
public:
    void Set(uint8_t mask) {
        for (int op = IMG_FILE_CREATE; op <= IMG_FILE_READ; ++op) {
            if ((mask >> op) & 1)
                faults_.FailAll(static_cast<IMGFileOp>(op));
            else
                faults_.Clear(static_cast<IMGFileOp>(op));
        }
        before_ = Total();
    }
    // How many operations failed since the last Set.
    int Failed() const { return Total() - before_; }

private:
    int Total() const {
        return faults_.Failed(IMG_FILE_CREATE) + faults_.Failed(IMG_FILE_WRITE) +
               faults_.Failed(IMG_FILE_READ);
    }
    FileFaults faults_;
    int before_ = 0;
};

}  // namespace fuzzops
