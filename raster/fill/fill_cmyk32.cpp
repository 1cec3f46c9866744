// CMYK32 fill kernels of modes 0 to 13. Bit operations and inversions work
// on the stored ink bytes; add, add less maximum, multiply and divide on light
// values 255 - x; lighter and darker compare the pixels' brightness; multiply
// by lightness takes the colour's bytes as the record's pixel.
#include "raster/core/imgpixel.h"
#include "raster/fill/fillarith.h"
#include "raster/merge/cmyk32arith.h"

using namespace imgfill;

namespace imgfill {
// The light-value sums are saturating byte arithmetic too.
IMG_FILL_PLAIN_BY_WALK(AddInk)
IMG_FILL_PLAIN_BY_WALK(AddLessMaxInk)
}  // namespace imgfill

#define CMYK32_ROW(word, Mode) IMG_FILL_ROW(IMGFillCMYK32, word, Mode, 4)

// 0 copy: the plain copy stores one word a pixel (with SSE2 aligned 16-byte
// stores); slot 5 weighs by T[T[row1 row2] opacity].
void IMGFillCMYK32Copy(IMG_FILL_KERNEL_ARGS) {
    if (count <= 0) return;
    if (WideStoreWanted(count, 4))
        WideFillStore(dst, context->color.value.bytes, 4 * count);
    else
        StoreCMYK32(count, dst, context->color.value.bytes);
}
IMG_FILL_WEIGHTED(IMGFillCMYK32, Copy, Bytes4<Copy8>, 4, WeightRow2OpacityCopy)

// 1 and, 2 or, 3 xor, 4 and not, 5 invert (the colour is not read), 6 copy
// inverted
CMYK32_ROW(And, Bytes4<And8>)
CMYK32_ROW(Or, Bytes4<Or8>)
CMYK32_ROW(Xor, Bytes4<Xor8>)
CMYK32_ROW(AndNot, Bytes4<AndNot8>)
CMYK32_ROW(Invert, Bytes4<Invert8>)
CMYK32_ROW(CopyInverted, Bytes4<CopyInverted8>)

// 7 add, 8 add less maximum, 9 multiply, 10 divide: in light values
CMYK32_ROW(Add, Bytes4<AddInk>)
CMYK32_ROW(AddLessMax, Bytes4<AddLessMaxInk>)
CMYK32_ROW(Multiply, Bytes4<MultiplyInk>)
CMYK32_ROW(Divide, Bytes4<DivideInk>)

// 11 lighter, 12 darker: whole pixels, by their brightness
CMYK32_ROW(Lighter, ChooseInk<true>)
CMYK32_ROW(Darker, ChooseInk<false>)

// 13 multiply by the colour's lightness. The colour's bytes come through the
// record's pixel conversion into a zeroed pixel: a record of a model with
// fewer bytes, or of one the conversion does not know, then leaves zeros
// where nothing was written, never bytes of the stack.
namespace {

template <class Weight>
void MultiplyLightness(const IMGFillKernelContext* context, int32_t count, uint8_t* dst,
                       const IMGBlendWeights* weights) {
    if (count <= 0) return;
    uint8_t pixel[4] = {0, 0, 0, 0};
    IMGColorToPixel(pixel, &context->color);
    FillWalk<MultiplyLightnessInk, Weight, 4>(count, dst, pixel, weights);
}

}  // namespace
#define CMYK32_LIGHTNESS(name, Weight) \
    void name(IMG_FILL_KERNEL_ARGS) { MultiplyLightness<Weight>(context, count, dst, weights); }
CMYK32_LIGHTNESS(IMGFillCMYK32MultiplyLightness, WeightNone)
CMYK32_LIGHTNESS(IMGFillCMYK32MultiplyLightnessRow, WeightRow)
CMYK32_LIGHTNESS(IMGFillCMYK32MultiplyLightnessOpacity, WeightOpacity)
CMYK32_LIGHTNESS(IMGFillCMYK32MultiplyLightnessRow2, WeightRow2)
CMYK32_LIGHTNESS(IMGFillCMYK32MultiplyLightnessRowOpacity, WeightRowOpacity)
CMYK32_LIGHTNESS(IMGFillCMYK32MultiplyLightnessRow2Opacity, WeightRow2Opacity)
