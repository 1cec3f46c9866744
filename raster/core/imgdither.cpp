// Dithering states, their matrices and tables, and the ordered dithers:
// thresholds to 1 bit, the ordered cube and grey ramp of the 236 colours,
// the 16 IRGB colours, and nearest-or-other for any 8-bit palette.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgditherrows.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgprogress.h"

const uint8_t IMGBayerMatrix[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21,
};
const uint8_t IMGScreen8Matrix[64] = {
    15, 4,  8,  13, 15, 4,  8,  13, 10, 1,  2, 7,  10, 1,  2,  7,  6,  3,  0,  11, 6,  3,
    0,  11, 12, 9,  5,  14, 12, 9,  5,  14, 8, 13, 15, 4,  8,  13, 15, 4,  2,  7,  10, 1,
    2,  7,  10, 1,  0,  11, 6,  3,  0,  11, 6, 3,  5,  14, 12, 9,  5,  14, 12, 9,
};
const uint8_t IMGScreen16Matrix[256] = {
    63, 58, 50, 40, 41, 51, 59, 60, 63, 58, 50, 40, 41, 51, 59, 60, 57, 33, 27, 18, 19, 28, 34, 52, 57, 33,
    27, 18, 19, 28, 34, 52, 49, 26, 13, 11, 12, 15, 29, 44, 49, 26, 13, 11, 12, 15, 29, 44, 39, 17, 4,  3,
    2,  9,  20, 42, 39, 17, 4,  3,  2,  9,  20, 42, 38, 16, 5,  0,  1,  10, 21, 43, 38, 16, 5,  0,  1,  10,
    21, 43, 48, 25, 8,  6,  7,  14, 30, 45, 48, 25, 8,  6,  7,  14, 30, 45, 56, 32, 24, 23, 22, 31, 35, 53,
    56, 32, 24, 23, 22, 31, 35, 53, 62, 55, 47, 37, 36, 46, 54, 61, 62, 55, 47, 37, 36, 46, 54, 61, 41, 51,
    59, 60, 63, 58, 50, 40, 41, 51, 59, 60, 63, 58, 50, 40, 19, 28, 34, 52, 57, 33, 27, 18, 19, 28, 34, 52,
    57, 33, 27, 18, 12, 15, 29, 44, 49, 26, 13, 11, 12, 15, 29, 44, 49, 26, 13, 11, 2,  9,  20, 42, 39, 17,
    4,  3,  2,  9,  20, 42, 39, 17, 4,  3,  1,  10, 21, 43, 38, 16, 5,  0,  1,  10, 21, 43, 38, 16, 5,  0,
    7,  14, 30, 45, 48, 25, 8,  6,  7,  14, 30, 45, 48, 25, 8,  6,  22, 31, 35, 53, 56, 32, 24, 23, 22, 31,
    35, 53, 56, 32, 24, 23, 36, 46, 54, 61, 62, 55, 47, 37, 36, 46, 54, 61, 62, 55, 47, 37,
};
const uint8_t IMGUniformGreyIndex[256] = {
    216, 216, 216, 216, 216, 216, 216, 216, 216, 216, 216, 216, 216, 217, 217, 217, 217, 217, 217, 217,
    217, 217, 217, 217, 217, 217, 218, 218, 218, 218, 218, 218, 218, 218, 218, 218, 218, 218, 218, 219,
    219, 219, 219, 219, 219, 219, 219, 219, 219, 219, 219, 219, 220, 220, 220, 220, 220, 220, 220, 220,
    220, 220, 220, 220, 220, 221, 221, 221, 221, 221, 221, 221, 221, 221, 221, 221, 221, 221, 222, 222,
    222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 223, 223, 223, 223, 223, 223, 223, 223, 223,
    223, 223, 223, 223, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 224, 225, 225, 225,
    225, 225, 225, 225, 225, 225, 225, 225, 225, 225, 226, 226, 226, 226, 226, 226, 226, 226, 226, 226,
    226, 226, 226, 227, 227, 227, 227, 227, 227, 227, 227, 227, 227, 227, 227, 227, 228, 228, 228, 228,
    228, 228, 228, 228, 228, 228, 228, 228, 228, 229, 229, 229, 229, 229, 229, 229, 229, 229, 229, 229,
    229, 229, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 231, 231, 231, 231, 231,
    231, 231, 231, 231, 231, 231, 231, 231, 232, 232, 232, 232, 232, 232, 232, 232, 232, 232, 232, 232,
    232, 233, 233, 233, 233, 233, 233, 233, 233, 233, 233, 233, 233, 233, 234, 234, 234, 234, 234, 234,
    234, 234, 234, 234, 234, 234, 234, 235, 235, 235, 235, 235, 235, 235, 235, 235,
};
const uint8_t IMGUniformGreyThreshold[64] = {
    216, 225, 218, 228, 216, 226, 219, 228, 230, 220, 232, 223, 231, 221, 233, 223,
    219, 229, 217, 226, 220, 229, 217, 227, 234, 224, 231, 222, 234, 225, 232, 222,
    216, 226, 219, 228, 216, 225, 218, 228, 231, 221, 233, 224, 230, 221, 233, 223,
    220, 230, 218, 227, 219, 229, 217, 227, 235, 225, 232, 222, 234, 224, 231, 222,
};
const IMGDitherMatrix IMGBayerDither = {8, 63, IMGBayerMatrix};
const IMGDitherMatrix IMGScreen8Dither = {8, 16, IMGScreen8Matrix};
const IMGDitherMatrix IMGScreen16Dither = {16, 64, IMGScreen16Matrix};

namespace {

enum TableKind { NO_TABLE, CUBE_LEVELS, ORDERED_CUBE, NEAREST_OTHER };

// The matrix position of a coordinate: a non-negative modulo of a power of
// two, also for coordinates below 0.
inline int32_t Wrap(int32_t v, int32_t n) { return v & (n - 1); }

// The Bayer row of an image row y for the palette dithers, which count it
// down as the rows go up: (-y) mod 8. It follows the pixel's own image row,
// so a result never depends on where the tiles begin.
inline int32_t BayerRowDown(int32_t y) { return Wrap(-y, 8); }

int32_t SquaredDistance(const uint8_t* a, const uint8_t* b) {
    int32_t d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// The ordered threshold dither to 1 bit. value(src row, column) gives the
// compared value; scale is 2560 for weighted sums and 256 for grey bytes.
template <class Value>
int32_t OrderedToBits(IMGOpContext* context, IMGDitherState* state, int32_t width, int32_t height,
                      uint8_t* dst, int32_t dstStride, int32_t dstBitOffset, const uint8_t* src,
                      int32_t srcStride, int32_t imageX, int32_t imageY, int32_t scale, Value value) {
    const IMGDitherMatrix* matrix = IMGDitherMatrixOf(state);
    if (!matrix || width < 0 || height < 0) return 0;
    int32_t n = matrix->size;
    uint16_t* thresholds = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * n * n));
    if (!thresholds) return 0;
    int32_t step = scale / matrix->maxValue;
    for (int32_t i = 0; i < n * n; ++i) thresholds[i] = static_cast<uint16_t>(step * matrix->cells[i]);
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        const uint16_t* line = thresholds + Wrap(imageY + row, n) * n;
        int32_t first = Wrap(imageX, n), mask = n - 1;
        IMGWriteBitRow(dst, dstBitOffset, width,
                       [&](int32_t c) -> uint32_t { return line[(first + c) & mask] < value(src, c); });
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    free(thresholds);
    return ok;
}

// The IRGB index of (byte 0, byte 1, byte 2) at Bayer value t.
inline uint32_t IrgbIndex(int32_t v0, int32_t v1, int32_t v2, int32_t t) {
    int32_t q[3] = {(v0 + 2) / 4, (v1 + 2) / 4, (v2 + 2) / 4};
    int32_t m = q[0] > q[1] ? q[0] : q[1];
    if (q[2] > m) m = q[2];
    int32_t c[3], intensity;
    if (m <= 32) {
        for (int k = 0; k < 3; ++k) c[k] = 2 * q[k];
        intensity = 0;
    } else {
        for (int k = 0; k < 3; ++k) c[k] = q[k] == m ? 64 : m + q[k] <= 64 ? 2 * q[k] : q[k] + 64 - m;
        intensity = 2 * m - 64;
    }
    return (c[2] > t ? 1u : 0u) | (c[1] > t ? 2u : 0u) | (c[0] > t ? 4u : 0u) | (intensity > t ? 8u : 0u);
}

// The IRGB dither: pixel(src row, column, out channels) fills the three
// channel bytes; put(dst row, column, index) stores; nibbles packs two a
// byte from the bit offset.
template <class Pixel>
int32_t Ordered16(IMGOpContext* context, int32_t width, int32_t height, uint8_t* dst, int32_t dstStride,
                  int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, int32_t imageX, int32_t imageY,
                  bool nibbles, Pixel pixel) {
    if (width < 0 || height < 0) return 0;
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        // The matrix read transposed, its column counting down as the image
        // rows go up.
        int32_t column = BayerRowDown(imageY + row);
        auto index = [&](int32_t c) -> uint32_t {
            uint8_t v[3];
            pixel(src, c, v);
            return IrgbIndex(v[0], v[1], v[2], IMGBayerMatrix[Wrap(imageX + c, 8) * 8 + column]);
        };
        if (nibbles) {
            IMGWriteNibbleRow(dst, dstBitOffset, width, index);
        } else {
            for (int32_t c = 0; c < width; ++c) dst[c] = static_cast<uint8_t>(index(c));
        }
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

// Nearest entry or its nearest other by the Bayer threshold at the pixel's
// image position.
template <class Pixel>
int32_t OrderedToPalette(IMGOpContext* context, IMGDitherState* state, int32_t width, int32_t height,
                         uint8_t* dst, int32_t dstStride, IMGPalette* palette, const uint8_t* src,
                         int32_t srcStride, int32_t imageX, int32_t imageY, Pixel pixel) {
    if (!palette || width < 0 || height < 0) return 0;
    if (!palette->inverse && !IMGBuildInverseLookup(palette, 1)) return 0;
    int32_t bound = IMGPaletteMaxError(palette->inverse, palette->entries);
    if (bound < 0) return 0;
    uint8_t local[IMG_NEAREST_OTHER_TABLE_BYTES];
    const uint8_t* other;
    if (state && state->kind == IMG_CONVERT_ORDERED && state->dataBytes == IMG_NEAREST_OTHER_TABLE_BYTES) {
        other = static_cast<const uint8_t*>(state->data);
    } else {
        IMGBuildNearestOtherTable(local, palette);
        other = local;
    }
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        const uint8_t* bayer = IMGBayerMatrix + Wrap(imageY + row, 8) * 8;
        for (int32_t c = 0; c < width; ++c) {
            uint8_t v[3];
            pixel(src, c, v);
            uint8_t k = IMGNearestPaletteIndex(palette->inverse, v[2], v[1], v[0], palette->entries);
            int32_t d = 63 * SquaredDistance(v, palette->entries[k]);
            dst[c] = bound * bayer[Wrap(imageX + c, 8)] < d ? other[k] : k;
        }
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

inline void RgbPixel(const uint8_t* row, int32_t c, uint8_t* v) {
    const uint8_t* p = row + 3 * c;
    v[0] = p[0];
    v[1] = p[1];
    v[2] = p[2];
}

inline void GrayPixel(const uint8_t* row, int32_t c, uint8_t* v) { v[0] = v[1] = v[2] = row[c]; }

}  // namespace

IMGDitherState* IMGCreateDither(int32_t kind, IMGPalette* palette, int32_t mode) {
    if (mode != 0 && mode != 1) return nullptr;
    const IMGDitherMatrix* matrix = nullptr;
    TableKind table = NO_TABLE;
    int32_t bytes = 4;
    int32_t paletteKind = mode == 1 ? IMGGetPaletteKind(palette) : 0;
    switch (kind) {
        case IMG_CONVERT_NEAREST:
        case IMG_CONVERT_DIFFUSE:
            if (paletteKind == IMG_PALETTE_KIND_UNIFORM)
                table = CUBE_LEVELS, bytes = IMG_CUBE_LEVEL_TABLE_BYTES;
            break;
        case IMG_CONVERT_ORDERED:
            if (mode == 0) {
                matrix = &IMGBayerDither;
            } else if (paletteKind == 0) {
                return nullptr;
            } else if (paletteKind == IMG_PALETTE_KIND_UNIFORM) {
                table = ORDERED_CUBE, bytes = IMG_ORDERED_CUBE_TABLE_BYTES;
            } else {
                table = NEAREST_OTHER, bytes = IMG_NEAREST_OTHER_TABLE_BYTES;
            }
            break;
        case IMG_CONVERT_SCREEN8:
            if (mode != 0) return nullptr;
            matrix = &IMGScreen8Dither;
            break;
        case IMG_CONVERT_SCREEN16:
            if (mode != 0) return nullptr;
            matrix = &IMGScreen16Dither;
            break;
        case IMG_CONVERT_ORDERED16:
            matrix = &IMGBayerDither;
            break;
        default:
            return nullptr;
    }
    if (matrix) bytes = static_cast<int32_t>(sizeof matrix);
    IMGDitherState* state = static_cast<IMGDitherState*>(calloc(1, sizeof(IMGDitherState) + bytes));
    if (!state) return nullptr;
    state->kind = kind;
    state->data = state + 1;
    state->dataBytes = bytes;
    uint8_t* data = static_cast<uint8_t*>(state->data);
    if (matrix) memcpy(data, &matrix, sizeof matrix);
    switch (table) {
        case CUBE_LEVELS:
            IMGBuildCubeLevelTables(data, palette);
            break;
        case ORDERED_CUBE:
            IMGBuildOrderedCubeTable(data);
            break;
        case NEAREST_OTHER:
            IMGBuildNearestOtherTable(data, palette);
            break;
        case NO_TABLE:
            break;
    }
    return state;
}

int32_t IMGDestroyDither(IMGDitherState* state) {
    if (!state) return 0;
    free(state);
    return 1;
}

const IMGDitherMatrix* IMGDitherMatrixOf(const IMGDitherState* state) {
    if (!state || state->kind < IMG_CONVERT_ORDERED || state->kind > IMG_CONVERT_ORDERED16 ||
        state->dataBytes != static_cast<int32_t>(sizeof(const IMGDitherMatrix*)) || !state->data)
        return nullptr;
    const IMGDitherMatrix* matrix;
    memcpy(&matrix, state->data, sizeof matrix);
    return matrix;
}

void IMGBuildCubeLevelTables(uint8_t* tables, const IMGPalette* palette) {
    for (int32_t v = 0; v < 256; ++v) {
        int32_t level = v / 43;
        tables[v] = static_cast<uint8_t>(36 * level);
        tables[256 + v] = static_cast<uint8_t>(6 * level);
        tables[512 + v] = static_cast<uint8_t>(level);
        int32_t grey = palette ? IMGNearestGrey(palette, v) : 0;
        // A palette without a grey entry gives entry 0.
        tables[768 + v] = static_cast<uint8_t>(grey < IMG_PALETTE_MAX_ENTRIES ? grey : 0);
    }
}

int32_t IMGOrderedCubeLevel(int32_t v, int32_t bayer) {
    int32_t q = v / 51, f = v - 51 * q;
    return 63 * f > 51 * bayer && q < 5 ? q + 1 : q;
}

void IMGBuildOrderedCubeTable(uint8_t* table) {
    for (int32_t cell = 0; cell < 64; ++cell) {
        for (int32_t v = 0; v < 256; ++v)
            table[cell * 256 + v] = static_cast<uint8_t>(IMGOrderedCubeLevel(v, IMGBayerMatrix[cell]));
    }
}

void IMGBuildNearestOtherTable(uint8_t* table, const IMGPalette* palette) {
    // Every byte starts as its own index, so that an entry with no other
    // colour (one entry, or all entries equal) and the indices past the
    // count map to themselves.
    for (int32_t i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    if (!palette) return;
    const int32_t count = IMGPaletteEntryCount(palette);
    for (int32_t i = 0; i < count; ++i) {
        int32_t best = IMG_DISTANCE_ABOVE_ALL, bestIndex = -1;
        for (int32_t j = 0; j < count; ++j) {
            int32_t d = SquaredDistance(palette->entries[i], palette->entries[j]);
            if (d > 0 && d < best) best = d, bestIndex = j;
        }
        if (bestIndex >= 0) table[i] = static_cast<uint8_t>(bestIndex);
    }
}

int32_t IMGOrderedRGBToBitmap(IMGOpContext* context, IMGDitherState* state, int16_t*, int32_t width,
                              int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*,
                              int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                              int32_t imageX, int32_t imageY) {
    return OrderedToBits(context, state, width, height, dst, dstStride, dstBitOffset, src, srcStride, imageX,
                         imageY, 2560,
                         [](const uint8_t* row, int32_t c) -> int32_t { return IMGGreySum(row + 3 * c); });
}

int32_t IMGOrderedGrayToBitmap(IMGOpContext* context, IMGDitherState* state, int16_t*, int32_t width,
                               int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*,
                               int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                               int32_t imageX, int32_t imageY) {
    return OrderedToBits(context, state, width, height, dst, dstStride, dstBitOffset, src, srcStride, imageX,
                         imageY, 256, [](const uint8_t* row, int32_t c) -> int32_t { return row[c]; });
}

int32_t IMGOrderedPaletteToBitmap(IMGOpContext* context, IMGDitherState* state, int16_t*, int32_t width,
                                  int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*,
                                  int32_t dstBitOffset, const uint8_t* src, int32_t srcStride,
                                  const IMGPalette* srcPalette, int32_t imageX, int32_t imageY) {
    int32_t sums[256];
    IMGPaletteGreySums(srcPalette, sums);
    return OrderedToBits(context, state, width, height, dst, dstStride, dstBitOffset, src, srcStride, imageX,
                         imageY, 2560,
                         [&sums](const uint8_t* row, int32_t c) -> int32_t { return sums[row[c]]; });
}

int32_t IMGOrderedRGBTo236(IMGOpContext* context, IMGDitherState* state, int16_t*, int32_t width,
                           int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette*, int32_t,
                           const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t imageX,
                           int32_t imageY) {
    if (!state || state->dataBytes != IMG_ORDERED_CUBE_TABLE_BYTES || width < 0 || height < 0) return 0;
    const uint8_t* table = static_cast<const uint8_t*>(state->data);
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        const uint8_t* line = table + BayerRowDown(imageY + row) * 8 * 256;
        const uint8_t* p = src;
        for (int32_t c = 0; c < width; ++c, p += 3) {
            const uint8_t* levels = line + Wrap(imageX + c, 8) * 256;
            dst[c] = static_cast<uint8_t>(36 * levels[p[2]] + 6 * levels[p[1]] + levels[p[0]]);
        }
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

int32_t IMGOrderedGrayTo236(IMGOpContext* context, IMGDitherState*, int16_t*, int32_t width, int32_t height,
                            uint8_t* dst, int32_t dstStride, IMGPalette*, int32_t, const uint8_t* src,
                            int32_t srcStride, const IMGPalette*, int32_t imageX, int32_t imageY) {
    if (width < 0 || height < 0) return 0;
    IMGRowProgress progress;
    int32_t ok = IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height));
    for (int32_t row = 0; ok && row < height; ++row) {
        const uint8_t* thresholds = IMGUniformGreyThreshold + BayerRowDown(imageY + row) * 8;
        for (int32_t c = 0; c < width; ++c) {
            int32_t index = IMGUniformGreyIndex[src[c]];
            if (thresholds[Wrap(imageX + c, 8)] > index) ++index;
            dst[c] = static_cast<uint8_t>(index);
        }
        dst += dstStride;
        src += srcStride;
        ok = IMGRowProgressAdvance(&progress, 1);
    }
    return ok;
}

int32_t IMGOrdered16RGBToVGA(IMGOpContext* context, IMGDitherState*, int16_t*, int32_t width, int32_t height,
                             uint8_t* dst, int32_t dstStride, IMGPalette*, int32_t dstBitOffset,
                             const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t imageX,
                             int32_t imageY) {
    return Ordered16(context, width, height, dst, dstStride, dstBitOffset & 4, src, srcStride, imageX, imageY,
                     true, RgbPixel);
}

int32_t IMGOrdered16GrayToVGA(IMGOpContext* context, IMGDitherState*, int16_t*, int32_t width, int32_t height,
                              uint8_t* dst, int32_t dstStride, IMGPalette*, int32_t dstBitOffset,
                              const uint8_t* src, int32_t srcStride, const IMGPalette*, int32_t imageX,
                              int32_t imageY) {
    return Ordered16(context, width, height, dst, dstStride, dstBitOffset & 4, src, srcStride, imageX, imageY,
                     true, GrayPixel);
}

int32_t IMGOrdered16RGBTo8(IMGOpContext* context, IMGDitherState*, int16_t*, int32_t width, int32_t height,
                           uint8_t* dst, int32_t dstStride, IMGPalette*, int32_t, const uint8_t* src,
                           int32_t srcStride, const IMGPalette*, int32_t imageX, int32_t imageY) {
    return Ordered16(context, width, height, dst, dstStride, 0, src, srcStride, imageX, imageY, false,
                     RgbPixel);
}

int32_t IMGOrdered16GrayTo8(IMGOpContext* context, IMGDitherState*, int16_t*, int32_t width, int32_t height,
                            uint8_t* dst, int32_t dstStride, IMGPalette*, int32_t, const uint8_t* src,
                            int32_t srcStride, const IMGPalette*, int32_t imageX, int32_t imageY) {
    return Ordered16(context, width, height, dst, dstStride, 0, src, srcStride, imageX, imageY, false,
                     GrayPixel);
}

int32_t IMGOrderedRGBToPalette(IMGOpContext* context, IMGDitherState* state, int16_t*, int32_t width,
                               int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,
                               int32_t, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                               int32_t imageX, int32_t imageY) {
    return OrderedToPalette(context, state, width, height, dst, dstStride, dstPalette, src, srcStride, imageX,
                            imageY, RgbPixel);
}

int32_t IMGOrderedGrayToPalette(IMGOpContext* context, IMGDitherState* state, int16_t*, int32_t width,
                                int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,
                                int32_t, const uint8_t* src, int32_t srcStride, const IMGPalette*,
                                int32_t imageX, int32_t imageY) {
    return OrderedToPalette(context, state, width, height, dst, dstStride, dstPalette, src, srcStride, imageX,
                            imageY, GrayPixel);
}
