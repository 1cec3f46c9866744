#include "raster/core/imgconvplan.h"

#include <stddef.h>
#include <string.h>

#include "colour/clrrows.h"
#include "raster/core/imgbits.h"
#include "raster/core/imgimage.h"
#include "raster/core/imgpixel.h"

// The colour rows go through the colour library's row transforms with no
// mode table: the colour-profile engine when it runs, else the library's
// formulas. The engine's transforms do not promise to work in place, so a
// row that needs an RGB24 step first gets it in scratch rows of its own,
// a chunk of pixels at a time.
namespace {

enum { CHUNK_PIXELS = 512 };

}  // namespace

void IMGRowRGB24ToGray8(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    for (int32_t i = 0; i < count; ++i) dst[i] = IMGGreyOfBgr(src + 3 * i);
}

void IMGRowRGB24ToCMYK(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    CLRTransformRGBToCMYK(nullptr, dst, src, count, 1);
}

void IMGRowRGB24ToLab(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    CLRTransformRGBToLAB(nullptr, dst, src, count, 1);
}

void IMGRowRGB24ToBitmap(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                         const uint8_t* src) {
    IMGRgbRowToBits(dst, context->destBitOffset, src, count);
}

void IMGRowRGB24ToPalette(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                          const uint8_t* src) {
    IMGRgbRowToPalette8(dst, src, context->destPalette, count);
}

void IMGRowGray8ToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    for (int32_t i = 0; i < count; ++i) memset(dst + 3 * i, src[i], 3);
}

void IMGRowGray8ToCMYK(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    uint8_t rgb[3 * CHUNK_PIXELS];
    for (int32_t done = 0; done < count; done += CHUNK_PIXELS) {
        const int32_t n = count - done < CHUNK_PIXELS ? count - done : CHUNK_PIXELS;
        for (int32_t i = 0; i < n; ++i) memset(rgb + 3 * i, src[done + i], 3);
        CLRTransformRGBToCMYK(nullptr, dst + 4 * static_cast<ptrdiff_t>(done), rgb, n, 1);
    }
}

void IMGRowGray8ToBitmap(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                         const uint8_t* src) {
    IMGBytesToBits(dst, context->destBitOffset, src, count);
}

void IMGRowCMYKToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    CLRTransformCMYKToRGB(nullptr, dst, src, count, 1);
}

void IMGRowCMYKToGray8(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    uint8_t rgb[3 * CHUNK_PIXELS];
    for (int32_t done = 0; done < count; done += CHUNK_PIXELS) {
        const int32_t n = count - done < CHUNK_PIXELS ? count - done : CHUNK_PIXELS;
        CLRTransformCMYKToRGB(nullptr, rgb, src + 4 * static_cast<ptrdiff_t>(done), n, 1);
        for (int32_t i = 0; i < n; ++i) dst[done + i] = IMGGreyOfBgr(rgb + 3 * i);
    }
}

void IMGRowBitmapToRGB24(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                         const uint8_t* src) {
    IMGBitsToRgbRow(dst, src, context->sourceBitOffset, count);
}

void IMGRowBitmapToGray8(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                         const uint8_t* src) {
    IMGBitsToBytes(dst, src, context->sourceBitOffset, count);
}

void IMGRowPaletteToRGB24(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                          const uint8_t* src) {
    IMGPalette8ToRgb24Row(dst, src, context->sourcePalette, count);
}

void IMGRowPaletteToGray8(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                          const uint8_t* src) {
    IMGPalette8ToGrayRow(dst, src, context->sourcePalette, count);
}

void IMGRowLabToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    CLRTransformLABToRGB(nullptr, dst, src, count, 1);
}

void IMGRowRGB24ToHexachrome(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    // Without the engine's Hexachrome transform the library fills the row by
    // its formula and says so with 0; a row converter has no result to pass
    // that on.
    CLRTransformRGBToHexachrome(nullptr, dst, src, count, 1);
}

void IMGRowRGB24ToRGB48(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    IMGWidenSamples(dst, src, 3 * count);
}

void IMGRowRGB48ToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    IMGNarrowSamples(dst, src, 3 * count);
}

void IMGRowRGB24ToGray16(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t grey = IMGGreyOfBgr(src + 3 * i);
        dst[2 * i] = grey;
        dst[2 * i + 1] = grey;
    }
}

void IMGRowGray16ToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src) {
    for (int32_t i = 0; i < count; ++i) memset(dst + 3 * i, src[2 * i + 1], 3);
}

int32_t IMGTypeIndexOfType(int32_t type) {
    switch (type) {
        case IMG_TYPE_RGB24:
            return 0;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return 1;
        case IMG_TYPE_CMYK32:
            return 2;
        case IMG_TYPE_BITMAP1:
            return 3;
        case IMG_TYPE_PALETTE:
            return 4;
        case IMG_TYPE_LAB24:
            return 5;
        case IMG_TYPE_HEXACHROME48:
            return 6;
        case IMG_TYPE_RGB48:
            return 7;
        case IMG_TYPE_GRAY16:
            return 8;
        default:
            return -1;
    }
}

int32_t IMGTypeIndex(const IMGImage* image) { return image ? IMGTypeIndexOfType(image->type) : -1; }

const IMGConvertPlan* IMGConvertPlanFor(int32_t sourceType, int32_t destType) {
    int32_t s = IMGTypeIndexOfType(sourceType), d = IMGTypeIndexOfType(destType);
    if (s < 0 || d < 0) return nullptr;
    return &IMGConvertPlanTable[s][d];
}

// The cells, written out. Into RGB24 by the type read (index order); the
// destination side of a cell worked in RGB24 reads and writes the
// destination's type.
#define TO_RGB_0 nullptr
#define TO_RGB_1 IMGRowGray8ToRGB24
#define TO_RGB_2 IMGRowCMYKToRGB24
#define TO_RGB_3 IMGRowBitmapToRGB24
#define TO_RGB_4 IMGRowPaletteToRGB24
#define TO_RGB_5 IMGRowLabToRGB24
#define TO_RGB_6 NoOperation
#define TO_RGB_7 IMGRowRGB48ToRGB24
#define TO_RGB_8 IMGRowGray16ToRGB24
#define FROM_RGB_0 nullptr
#define FROM_RGB_1 IMGRowRGB24ToGray8
#define FROM_RGB_2 IMGRowRGB24ToCMYK
#define FROM_RGB_3 IMGRowRGB24ToBitmap
#define FROM_RGB_4 IMGRowRGB24ToPalette
#define FROM_RGB_5 IMGRowRGB24ToLab
#define FROM_RGB_6 IMGRowRGB24ToHexachrome
#define FROM_RGB_7 IMGRowRGB24ToRGB48
#define FROM_RGB_8 IMGRowRGB24ToGray16
#define BITS_0 24
#define BITS_1 8
#define BITS_2 32
#define BITS_3 1
#define BITS_4 8
#define BITS_5 24
#define BITS_6 48
#define BITS_7 48
#define BITS_8 16
// Worked in RGB24 on both sides.
#define RGB(s, d) \
    { TO_RGB_##s, TO_RGB_##d, FROM_RGB_##d, BITS_##d, 24, IMG_TYPE_RGB24 }
// Only the source side converted into working RGB24 (RGB24 destinations).
#define INTO_RGB(s) \
    { TO_RGB_##s, nullptr, nullptr, 24, 24, IMG_TYPE_RGB24 }
// Only the source side converted into working GRAY8 (GRAY8 destinations).
#define INTO_GRAY(conv) \
    { conv, nullptr, nullptr, 8, 8, IMG_TYPE_GRAY8 }
// BITMAP1 destinations worked in GRAY8.
#define BITMAP_GRAY(conv) \
    { conv, IMGRowBitmapToGray8, IMGRowGray8ToBitmap, 1, 8, IMG_TYPE_GRAY8 }
#define SAME(type) \
    { nullptr, nullptr, nullptr, 0, 0, type }

const IMGConvertPlan IMGConvertPlanTable[IMG_TYPE_INDEX_COUNT][IMG_TYPE_INDEX_COUNT] = {
    // Source RGB24.
    {SAME(IMG_TYPE_RGB24), INTO_GRAY(IMGRowRGB24ToGray8), RGB(0, 2), BITMAP_GRAY(IMGRowRGB24ToGray8),
     RGB(0, 4), RGB(0, 5), RGB(0, 6), RGB(0, 7), RGB(0, 8)},
    // Source GRAY8 (and MASK8).
    {INTO_RGB(1),
     SAME(IMG_TYPE_GRAY8),
     {IMGRowGray8ToCMYK, nullptr, nullptr, 32, 32, IMG_TYPE_CMYK32},
     BITMAP_GRAY(nullptr),
     RGB(1, 4),
     RGB(1, 5),
     RGB(1, 6),
     RGB(1, 7),
     RGB(1, 8)},
    // Source CMYK32.
    {INTO_RGB(2), INTO_GRAY(IMGRowCMYKToGray8), RGB(2, 2), BITMAP_GRAY(IMGRowCMYKToGray8), RGB(2, 4),
     RGB(2, 5), RGB(2, 6), RGB(2, 7), RGB(2, 8)},
    // Source BITMAP1.
    {INTO_RGB(3), INTO_GRAY(IMGRowBitmapToGray8), RGB(3, 2), BITMAP_GRAY(IMGRowBitmapToGray8), RGB(3, 4),
     RGB(3, 5), RGB(3, 6), RGB(3, 7), RGB(3, 8)},
    // Source PALETTE.
    {INTO_RGB(4), INTO_GRAY(IMGRowPaletteToGray8), RGB(4, 2), BITMAP_GRAY(IMGRowPaletteToGray8), RGB(4, 4),
     RGB(4, 5), RGB(4, 6), RGB(4, 7), RGB(4, 8)},
    // Source LAB24.
    {INTO_RGB(5), RGB(5, 1), RGB(5, 2), RGB(5, 3), RGB(5, 4), RGB(5, 5), RGB(5, 6), RGB(5, 7), RGB(5, 8)},
    // Source HEXACHROME48: nothing reads it.
    {INTO_RGB(6), RGB(6, 1), RGB(6, 2), RGB(6, 3), RGB(6, 4), RGB(6, 5), RGB(6, 6), RGB(6, 7), RGB(6, 8)},
    // Source RGB48.
    {INTO_RGB(7), RGB(7, 1), RGB(7, 2), RGB(7, 3), RGB(7, 4), RGB(7, 5), RGB(7, 6), RGB(7, 7), RGB(7, 8)},
    // Source GRAY16.
    {INTO_RGB(8), RGB(8, 1), RGB(8, 2), RGB(8, 3), RGB(8, 4), RGB(8, 5), RGB(8, 6), RGB(8, 7), RGB(8, 8)},
};

void IMGCopyBitsInverted(uint8_t* dst, int32_t dstOffset, const uint8_t* src, int32_t srcOffset,
                         int32_t count) {
    if (count <= 0) return;
    IMGCopyBits(dst, dstOffset, src, srcOffset, count);
    // Invert the run just written, byte by byte under the run's masks.
    uint8_t* p = dst + dstOffset / 8;
    int32_t bit = dstOffset % 8, left = count;
    while (left > 0) {
        int32_t take = 8 - bit < left ? 8 - bit : left;
        uint8_t mask = static_cast<uint8_t>((0xFF >> bit) & (0xFF << (8 - bit - take)));
        *p++ ^= mask;
        left -= take;
        bit = 0;
    }
}
