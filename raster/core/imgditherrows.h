// The row helpers that the ordered and the diffusing dithers share: writing
// a run of 1-bit or 4-bit pixels from a per-pixel function, and the weighted
// sums of pixels and palette entries. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/imgpalette.h"

// Ten times the grey of a pixel or entry, bytes blue, green, red.
inline int32_t IMGGreySum(const uint8_t* p) { return p[0] + 6 * p[1] + 3 * p[2]; }

// The weighted sums of a palette's 256 indices; indices at or past the
// entry count take entry 0 (the row converters' rule). A null palette gives
// zeros.
inline void IMGPaletteGreySums(const IMGPalette* palette, int32_t sums[256]) {
    int32_t count = palette ? palette->count : 0;
    int32_t first = count > 0 ? IMGGreySum(palette->entries[0]) : 0;
    for (int32_t i = 0; i < 256; ++i) sums[i] = i < count ? IMGGreySum(palette->entries[i]) : first;
}

// Writes width pixels of a 1-bit row from bit bitOffset (0-7) of dst on,
// most significant bit first: bit(column) gives 0 or 1 and is called once
// per column in increasing order. The unaligned head and tail go bit by
// bit, the aligned middle eight pixels a byte; bits outside the run keep
// their values.
template <class Bit>
inline void IMGWriteBitRow(uint8_t* dst, int32_t bitOffset, int32_t width, Bit bit) {
    int32_t column = 0;
    if (bitOffset) {
        for (int32_t b = bitOffset; b < 8 && column < width; ++b, ++column) {
            uint8_t mask = static_cast<uint8_t>(0x80 >> b);
            if (bit(column))
                *dst |= mask;
            else
                *dst &= static_cast<uint8_t>(~mask);
        }
        ++dst;
    }
    for (; width - column >= 8; column += 8) {
        uint32_t v = bit(column) << 7;
        v |= bit(column + 1) << 6;
        v |= bit(column + 2) << 5;
        v |= bit(column + 3) << 4;
        v |= bit(column + 4) << 3;
        v |= bit(column + 5) << 2;
        v |= bit(column + 6) << 1;
        v |= bit(column + 7);
        *dst++ = static_cast<uint8_t>(v);
    }
    for (int32_t b = 0; column < width; ++b, ++column) {
        uint8_t mask = static_cast<uint8_t>(0x80 >> b);
        if (bit(column))
            *dst |= mask;
        else
            *dst &= static_cast<uint8_t>(~mask);
    }
}

// Writes width 4-bit indices, two a byte: the first into the high nibble
// when bitOffset is 0 and into the low nibble when it is 4; nibble(column)
// is called once per column in increasing order and gives 0-15.
template <class Nibble>
inline void IMGWriteNibbleRow(uint8_t* dst, int32_t bitOffset, int32_t width, Nibble nibble) {
    int32_t column = 0;
    if (bitOffset && width > 0) {
        *dst = static_cast<uint8_t>((*dst & 0xF0) | (nibble(0) & 15));
        ++dst;
        column = 1;
    }
    for (; width - column >= 2; column += 2) {
        uint32_t high = nibble(column) & 15;
        uint32_t low = nibble(column + 1) & 15;
        *dst++ = static_cast<uint8_t>(high << 4 | low);
    }
    if (column < width) *dst = static_cast<uint8_t>((*dst & 0x0F) | (nibble(column) & 15) << 4);
}
