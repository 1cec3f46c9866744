// The conversion plan: for every pair of pixel types, the working type in
// which their rows are merged and the row converters that take a row of
// each side into it and the result back; the row converters themselves and
// the inverting bit-run copier. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/imgkernel.h"

struct IMGImage;
struct IMGPalette;

// What a row converter is told about the rows it reads and writes: the bit
// offset (0 = most significant bit) of the first pixel of a 1-bit row and the
// palette of a paletted row. For the destination-to-working converter the
// source fields describe the destination image's row.
struct IMGRowConvertContext {
    int32_t sourceBitOffset;
    IMGPalette* sourcePalette;
    int32_t destBitOffset;
    IMGPalette* destPalette;
};

// Converts count pixels of src into dst. Rows are plain bytes in the packing
// of their pixel type; the converters have no failure result.
typedef void (*IMGRowConvertProc)(const IMGRowConvertContext* context, int32_t count, uint8_t* dst,
                                  const uint8_t* src);

// One converter field of a plan cell: a converter, null (the row is in the
// working type already) or the shared empty function NoOperation (a type the
// plan cannot read: the working row keeps what it held). Like a kernel cell,
// the empty function is found by its address and never called.
struct IMGRowConverter {
    constexpr IMGRowConverter(decltype(nullptr) = nullptr) : convert(nullptr) {}
    constexpr IMGRowConverter(IMGRowConvertProc proc) : convert(proc) {}
    constexpr IMGRowConverter(void (*empty)(...)) : any(empty) {}
    union {
        IMGRowConvertProc convert;
        void (*any)(...);
    };
};
inline bool IMGIsNoOperation(const IMGRowConverter& converter) { return converter.any == &NoOperation; }
// Runs a converter that is neither null nor the empty function; 0 otherwise.
inline int32_t IMGRunRowConverter(const IMGRowConverter& converter, const IMGRowConvertContext* context,
                                  int32_t count, uint8_t* dst, const uint8_t* src) {
    if (converter.convert == nullptr || IMGIsNoOperation(converter)) return 0;
    converter.convert(context, count, dst, src);
    return 1;
}

// One cell of the plan, for a (source type, destination type) pair.
struct IMGConvertPlan {
    IMGRowConverter sourceToWorking;
    IMGRowConverter destToWorking;
    IMGRowConverter workingToDest;
    int32_t destBits;     // 0 where no converter is needed
    int32_t workingBits;  // 0 where no converter is needed
    int32_t workingType;  // IMGPixelType
};

enum { IMG_TYPE_INDEX_COUNT = 9 };

// Row: the source's type index; column: the destination's.
extern const IMGConvertPlan IMGConvertPlanTable[IMG_TYPE_INDEX_COUNT][IMG_TYPE_INDEX_COUNT];

// The plan index of a pixel type: RGB24 0, GRAY8 and MASK8 1, CMYK32 2,
// BITMAP1 3, PALETTE 4 (any bits), LAB24 5, HEXACHROME48 6, RGB48 7, GRAY16
// 8; -1 for any other code.
int32_t IMGTypeIndexOfType(int32_t type);
// The same for an image; -1 for null.
int32_t IMGTypeIndex(const IMGImage* image);
// The cell for two types, or null when either has no index.
const IMGConvertPlan* IMGConvertPlanFor(int32_t sourceType, int32_t destType);

// Grey of an RGB24 pixel (bytes blue, green, red): (b + 6 g + 3 r) / 10.
inline uint8_t IMGGreyOfBgr(const uint8_t* bgr) {
    return static_cast<uint8_t>((bgr[0] + 6 * bgr[1] + 3 * bgr[2]) / 10);
}

// 8-bit samples widened to 16 bits (b x 257: the byte in both halves of the
// little-endian word) and 16-bit samples narrowed to their high byte.
inline void IMGWidenSamples(uint8_t* dst, const uint8_t* src, int32_t samples) {
    for (int32_t i = 0; i < samples; ++i) dst[2 * i] = dst[2 * i + 1] = src[i];
}
inline void IMGNarrowSamples(uint8_t* dst, const uint8_t* src, int32_t samples) {
    for (int32_t i = 0; i < samples; ++i) dst[i] = src[2 * i + 1];
}

// height rows of width pixels, each through a row converter that needs no
// context (steps of the strides between rows).
inline void IMGRowsThrough(IMGRowConvertProc convert, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                           int32_t srcStride, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        convert(nullptr, width, dst + static_cast<intptr_t>(y) * dstStride,
                src + static_cast<intptr_t>(y) * srcStride);
}

// The row converters. Into and out of RGB24 and GRAY8; "Bitmap" rows are 1-bit
// at the context's bit offset, "Palette" rows 8-bit indices of the context's
// palette (an index at or past the entry count takes entry 0). CMYK, LAB and
// Hexachrome rows go through the colour library's row transforms with no
// mode table (the colour-profile engine when it runs, else its formulas).
void IMGRowRGB24ToGray8(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowRGB24ToCMYK(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowRGB24ToLab(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// Bit 0 when b + 6 g + 3 r is below 1275.
void IMGRowRGB24ToBitmap(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// The built-in 236 colours by their rule, other palettes by the nearest entry.
void IMGRowRGB24ToPalette(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowGray8ToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// The greys go to RGB24 in scratch rows of the converter's own: dst needs its
// four bytes a pixel only and src and dst may not overlap.
void IMGRowGray8ToCMYK(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// Bit 1 for 128 and more.
void IMGRowGray8ToBitmap(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowCMYKToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// Converts to RGB24 in scratch rows of the converter's own, then takes the
// greys: dst needs one byte a pixel.
void IMGRowCMYKToGray8(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowBitmapToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowBitmapToGray8(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowPaletteToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowPaletteToGray8(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowLabToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// The engine's Hexachrome transform; without it (or the engine) the library
// fills the row by its formula.
void IMGRowRGB24ToHexachrome(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// b becomes b x 257; back, the high byte.
void IMGRowRGB24ToRGB48(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowRGB48ToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
// The grey x 257; back, the high byte into all three bytes.
void IMGRowRGB24ToGray16(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);
void IMGRowGray16ToRGB24(const IMGRowConvertContext*, int32_t count, uint8_t* dst, const uint8_t* src);

// Copies count bits from bit srcOffset of src to bit dstOffset of dst
// (offsets 0 to 7, most significant bit first), inverting each; destination
// bits outside the run keep their values. The runs must not overlap.
void IMGCopyBitsInverted(uint8_t* dst, int32_t dstOffset, const uint8_t* src, int32_t srcOffset,
                         int32_t count);
