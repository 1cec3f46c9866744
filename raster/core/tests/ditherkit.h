// What the dithering and the error-diffusion tests share: raw destination
// rows with a run at a bit offset and the check that the run holds what the
// model says while every field outside it keeps its bytes, source rows of
// an area, and random palettes.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
#include <random>
#include <vector>

#include "raster/core/tests/ditherref.h"
#include "raster/core/tests/imageharness.h"

namespace ditherkit {

// The area's rows at a stride over random bytes, the first pixel at a bit
// offset.
struct Target {
    int width, height, bits, firstBit, stride;
    std::vector<uint8_t> bytes, before;
    Target(int w, int h, int bitsPerPixel, int first, uint32_t seed)
        : width(w), height(h), bits(bitsPerPixel), firstBit(first) {
        stride = (first + w * bitsPerPixel + 7) / 8 + 3;
        std::mt19937 random(seed);
        bytes.resize(static_cast<size_t>(stride) * h);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        before = bytes;
    }
    uint8_t* Data() { return bytes.data(); }
    static int Field(const std::vector<uint8_t>& v, int stride, int row, int bit, int bits) {
        int byte = row * stride + bit / 8;
        if (bits == 8) return v[byte];
        int shift = 8 - bits - bit % 8;
        return (v[byte] >> shift) & ((1 << bits) - 1);
    }
    // Every pixel of the run as expected(row, x) gives it, every field
    // outside the run as it was.
    template <class Expected>
    ::testing::AssertionResult Holds(Expected expected) const {
        int fields = stride * 8 / bits;
        for (int row = 0; row < height; ++row)
            for (int f = 0; f < fields; ++f) {
                int bit = f * bits, x = (bit - firstBit) / bits;
                bool inside = bit >= firstBit && x < width;
                int got = Field(bytes, stride, row, bit, bits);
                int want = inside ? expected(row, x) : Field(before, stride, row, bit, bits);
                if (got != want)
                    return ::testing::AssertionFailure()
                           << (inside ? "pixel " : "outside field at bit ") << (inside ? x : bit)
                           << " of row " << row << ": " << got << ", expected " << want;
            }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Holds(const ditherref::Plane& want) const {
        return Holds([&](int row, int x) { return want[row][x]; });
    }
};

// Source rows of an area: RGB24, GRAY8 (byte 0) or 8-bit indices (byte 0),
// with padding bytes after each row.
inline std::vector<uint8_t> SourceBytes(const ditherref::Area& area, int bytesPerPixel, int* stride) {
    int w = static_cast<int>(area[0].size());
    *stride = w * bytesPerPixel + 5;
    std::vector<uint8_t> out(static_cast<size_t>(*stride) * area.size(), 0xA5);
    for (size_t y = 0; y < area.size(); ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                out[y * *stride + x * bytesPerPixel + c] = static_cast<uint8_t>(area[y][x][c]);
    return out;
}

using imgtest::PalettePtr;
using imgtest::RandomPalette;

}  // namespace ditherkit
