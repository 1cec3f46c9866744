// RGB24 fill kernels of modes 18 to 31: the channel replacements and the
// arithmetic and photographic blends. The LAB24 table holds the same kernels
// for its rows 17 to 20 and 24 to 27.
#include "raster/fill/fillarith.h"

using namespace imgfill;

#define RGB24_ROW(word, Mode) IMG_FILL_ROW(IMGFillRGB24, word, Bytes3<Mode>, 3)

// 18 to 20: channel k of every pixel takes the colour's channel k.
#define RGB24_CHANNEL(name, k, Weight)                                              \
    void name(IMG_FILL_KERNEL_ARGS) {                                               \
        FillChannel<Weight, 3>(k, count, dst, context->color.value.bytes, weights); \
    }
#define RGB24_CHANNEL_ROW(word, k)                                     \
    RGB24_CHANNEL(IMGFillRGB24##word, k, WeightNone)                   \
    RGB24_CHANNEL(IMGFillRGB24##word##Row, k, WeightRow)               \
    RGB24_CHANNEL(IMGFillRGB24##word##Opacity, k, WeightOpacity)       \
    RGB24_CHANNEL(IMGFillRGB24##word##Row2, k, WeightRow2)             \
    RGB24_CHANNEL(IMGFillRGB24##word##RowOpacity, k, WeightRowOpacity) \
    RGB24_CHANNEL(IMGFillRGB24##word##Row2Opacity, k, WeightRow2Opacity)
RGB24_CHANNEL_ROW(Channel0, 0)
RGB24_CHANNEL_ROW(Channel1, 1)
RGB24_CHANNEL_ROW(Channel2, 2)

// 24 difference, 25 subtract: packed plain kernels; weighted, the colour is
// scaled by the weight first.
void IMGFillRGB24Difference(IMG_FILL_KERNEL_ARGS) {
    const uint8_t* colour = context->color.value.bytes;
    if (FillWide<Bytes3<Difference8>, WeightNone, 3>(count, dst, colour, nullptr)) return;
    PackedThenScalar<Bytes3<Difference8>>(PackedFillDifference, count, dst, colour);
}
IMG_FILL_WEIGHTED(IMGFillRGB24, Difference, Bytes3<Difference8>, 3, WeightRow2Opacity)
void IMGFillRGB24Subtract(IMG_FILL_KERNEL_ARGS) {
    const uint8_t* colour = context->color.value.bytes;
    if (FillWide<Bytes3<Subtract8>, WeightNone, 3>(count, dst, colour, nullptr)) return;
    PackedThenScalar<Bytes3<Subtract8>>(PackedFillSubtractSaturate, count, dst, colour);
}
IMG_FILL_WEIGHTED(IMGFillRGB24, Subtract, Bytes3<Subtract8>, 3, WeightRow2Opacity)

// 26 multiply inverted
RGB24_ROW(MultiplyInverted, MultiplyInverted8)

// 27 weighted: w is the pixel's share (the plain cell is the no-op)
IMG_FILL_WEIGHTED(IMGFillRGB24, Weighted, Bytes3<Weighted8>, 3, WeightRow2Opacity)

// 28 screen, 29 overlay, 30 soft light, 31 hard light
RGB24_ROW(Screen, Screen8)
RGB24_ROW(Overlay, Overlay8)
RGB24_ROW(SoftLight, SoftLight8)
RGB24_ROW(HardLight, HardLight8)
