// RGB24 fill kernels of modes 0 to 13: copy, bit operations, inversions,
// add, add less maximum, multiply, divide, lighter, darker and multiply by
// lightness. The LAB24 table holds the same kernels for its rows 0 to 8 and 10.
#include "raster/fill/fillarith.h"
#include "raster/merge/rgb24arith.h"

using namespace imgfill;

#define RGB24_ROW(word, Mode) IMG_FILL_ROW(IMGFillRGB24, word, Bytes3<Mode>, 3)
#define RGB24_WEIGHTED(word, Mode) IMG_FILL_WEIGHTED(IMGFillRGB24, word, Bytes3<Mode>, 3, WeightRow2Opacity)
#define RGB24_PACKED(name, Mode, packed)                                                \
    void name(IMG_FILL_KERNEL_ARGS) {                                                   \
        PackedThenScalar<Bytes3<Mode>>(packed, count, dst, context->color.value.bytes); \
    }

// 0 copy: the plain copy stores 4 pixels as three words (which the compiler
// widens: as fast as the aligned pattern stores of the CMYK32 copy); slot 5
// weighs by T[T[row1 row2] opacity], as the copies of every 8-bit table do.
void IMGFillRGB24Copy(IMG_FILL_KERNEL_ARGS) {
    if (count > 0) StoreRGB24(count, dst, context->color.value.bytes);
}
IMG_FILL_WEIGHTED(IMGFillRGB24, Copy, Bytes3<Copy8>, 3, WeightRow2OpacityCopy)

// 1 and, 2 or, 3 xor, 4 and not
RGB24_PACKED(IMGFillRGB24And, And8, PackedFillAnd)
RGB24_WEIGHTED(And, And8)
RGB24_PACKED(IMGFillRGB24Or, Or8, PackedFillOr)
RGB24_WEIGHTED(Or, Or8)
RGB24_PACKED(IMGFillRGB24Xor, Xor8, PackedFillXor)
RGB24_WEIGHTED(Xor, Xor8)
RGB24_PACKED(IMGFillRGB24AndNot, AndNot8, PackedFillAndNot)
RGB24_WEIGHTED(AndNot, AndNot8)

// 5 invert: the colour is not read
RGB24_PACKED(IMGFillRGB24Invert, Invert8, PackedFillInvert)
RGB24_WEIGHTED(Invert, Invert8)

// 6 copy inverted: the row is not read by the plain kernel
RGB24_PACKED(IMGFillRGB24CopyInverted, CopyInverted8, PackedFillCopyInverted)
RGB24_WEIGHTED(CopyInverted, CopyInverted8)

// 7 add: with SSE2 the colour held in registers, else packed
void IMGFillRGB24Add(IMG_FILL_KERNEL_ARGS) {
    const uint8_t* colour = context->color.value.bytes;
    if (FillWide<Bytes3<Add8>, WeightNone, 3>(count, dst, colour, nullptr)) return;
    PackedThenScalar<Bytes3<Add8>>(PackedFillAddSaturate, count, dst, colour);
}
RGB24_WEIGHTED(Add, Add8)

// 8 add less maximum, 9 multiply, 10 divide
RGB24_ROW(AddLessMax, AddLessMax8)
RGB24_ROW(Multiply, Multiply8)
RGB24_ROW(Divide, Divide8)

// 11 lighter, 12 darker: whole pixels, by their largest channels
IMG_FILL_ROW(IMGFillRGB24, Lighter, LighterRGB, 3)
IMG_FILL_ROW(IMGFillRGB24, Darker, DarkerRGB, 3)

// 13 multiply by the colour's lightness
IMG_FILL_ROW(IMGFillRGB24, MultiplyLightness, MultiplyLightnessRGB, 3)
