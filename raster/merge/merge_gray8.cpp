// GRAY8 (and MASK8) merge kernels: one byte a pixel, the larger the lighter.
// The PALETTE table borrows the plain copy to move index bytes.
#include "raster/merge/mergearith.h"
#include "raster/merge/mergeops.h"
#include "raster/merge/packed.h"

using namespace imgmerge;

#define GRAY8(name, Mode, Weight) IMG_WALK_KERNEL(name, Bytes1<Mode>, Weight, 1)
#define GRAY8_PIXEL(name, Mode, Weight) IMG_WALK_KERNEL(name, Mode, Weight, 1)
#define GRAY8_PACKED(name, Mode, packed) IMG_PACKED_KERNEL(name, Bytes1<Mode>, 1, packed)

// 0 copy (also row 18): the plain copy is a forward block copy of count bytes.
void IMGMergeGray8Copy(IMG_MERGE_KERNEL_ARGS) {
    if (count > 0) CopyForward(dst, src, static_cast<size_t>(count));
}
GRAY8(IMGMergeGray8CopyRow, Copy8, WeightRow)
GRAY8(IMGMergeGray8CopyOpacity, Copy8, WeightOpacity)
GRAY8(IMGMergeGray8CopyRow2, Copy8, WeightRow2)
GRAY8(IMGMergeGray8CopyRowOpacity, Copy8, WeightRowOpacity)
GRAY8(IMGMergeGray8CopyRow2Opacity, Copy8, WeightRow2OpacityCopy)

// 1 and
GRAY8_PACKED(IMGMergeGray8And, And8, PackedAnd)
GRAY8(IMGMergeGray8AndRow, And8, WeightRow)
GRAY8(IMGMergeGray8AndOpacity, And8, WeightOpacity)
GRAY8(IMGMergeGray8AndRow2, And8, WeightRow2)
GRAY8(IMGMergeGray8AndRowOpacity, And8, WeightRowOpacity)
GRAY8(IMGMergeGray8AndRow2Opacity, And8, WeightRow2Opacity)

// 2 or
GRAY8_PACKED(IMGMergeGray8Or, Or8, PackedOr)
GRAY8(IMGMergeGray8OrRow, Or8, WeightRow)
GRAY8(IMGMergeGray8OrOpacity, Or8, WeightOpacity)
GRAY8(IMGMergeGray8OrRow2, Or8, WeightRow2)
GRAY8(IMGMergeGray8OrRowOpacity, Or8, WeightRowOpacity)
GRAY8(IMGMergeGray8OrRow2Opacity, Or8, WeightRow2Opacity)

// 3 xor
GRAY8_PACKED(IMGMergeGray8Xor, Xor8, PackedXor)
GRAY8(IMGMergeGray8XorRow, Xor8, WeightRow)
GRAY8(IMGMergeGray8XorOpacity, Xor8, WeightOpacity)
GRAY8(IMGMergeGray8XorRow2, Xor8, WeightRow2)
GRAY8(IMGMergeGray8XorRowOpacity, Xor8, WeightRowOpacity)
GRAY8(IMGMergeGray8XorRow2Opacity, Xor8, WeightRow2Opacity)

// 4 and not
GRAY8_PACKED(IMGMergeGray8AndNot, AndNot8, PackedAndNot)
GRAY8(IMGMergeGray8AndNotRow, AndNot8, WeightRow)
GRAY8(IMGMergeGray8AndNotOpacity, AndNot8, WeightOpacity)
GRAY8(IMGMergeGray8AndNotRow2, AndNot8, WeightRow2)
GRAY8(IMGMergeGray8AndNotRowOpacity, AndNot8, WeightRowOpacity)
GRAY8(IMGMergeGray8AndNotRow2Opacity, AndNot8, WeightRow2Opacity)

// 5 invert: the source row is not read
GRAY8_PACKED(IMGMergeGray8Invert, Invert8, PackedInvertDest)
GRAY8(IMGMergeGray8InvertRow, Invert8, WeightRow)
GRAY8(IMGMergeGray8InvertOpacity, Invert8, WeightOpacity)
GRAY8(IMGMergeGray8InvertRow2, Invert8, WeightRow2)
GRAY8(IMGMergeGray8InvertRowOpacity, Invert8, WeightRowOpacity)
GRAY8(IMGMergeGray8InvertRow2Opacity, Invert8, WeightRow2Opacity)

// 6 copy inverted
void IMGMergeGray8CopyInverted(IMG_MERGE_KERNEL_ARGS) {
    CopyInvertedPlain<1>(PackedInvertSource, count, dst, src);
}
GRAY8(IMGMergeGray8CopyInvertedRow, CopyInverted8, WeightRow)
GRAY8(IMGMergeGray8CopyInvertedOpacity, CopyInverted8, WeightOpacity)
GRAY8(IMGMergeGray8CopyInvertedRow2, CopyInverted8, WeightRow2)
GRAY8(IMGMergeGray8CopyInvertedRowOpacity, CopyInverted8, WeightRowOpacity)
GRAY8(IMGMergeGray8CopyInvertedRow2Opacity, CopyInverted8, WeightRow2Opacity)

// 7 add
GRAY8_PACKED(IMGMergeGray8Add, Add8, PackedAddSaturate)
GRAY8(IMGMergeGray8AddRow, Add8, WeightRow)
GRAY8(IMGMergeGray8AddOpacity, Add8, WeightOpacity)
GRAY8(IMGMergeGray8AddRow2, Add8, WeightRow2)
GRAY8(IMGMergeGray8AddRowOpacity, Add8, WeightRowOpacity)
GRAY8(IMGMergeGray8AddRow2Opacity, Add8, WeightRow2Opacity)

// 8 add less maximum
GRAY8(IMGMergeGray8AddLessMax, AddLessMax8, WeightNone)
GRAY8(IMGMergeGray8AddLessMaxRow, AddLessMax8, WeightRow)
GRAY8(IMGMergeGray8AddLessMaxOpacity, AddLessMax8, WeightOpacity)
GRAY8(IMGMergeGray8AddLessMaxRow2, AddLessMax8, WeightRow2)
GRAY8(IMGMergeGray8AddLessMaxRowOpacity, AddLessMax8, WeightRowOpacity)
GRAY8(IMGMergeGray8AddLessMaxRow2Opacity, AddLessMax8, WeightRow2Opacity)

// 9 multiply (also row 13: a one-channel pixel's lightness is its value)
GRAY8(IMGMergeGray8Multiply, Multiply8, WeightNone)
GRAY8(IMGMergeGray8MultiplyRow, Multiply8, WeightRow)
GRAY8(IMGMergeGray8MultiplyOpacity, Multiply8, WeightOpacity)
GRAY8(IMGMergeGray8MultiplyRow2, Multiply8, WeightRow2)
GRAY8(IMGMergeGray8MultiplyRowOpacity, Multiply8, WeightRowOpacity)
GRAY8(IMGMergeGray8MultiplyRow2Opacity, Multiply8, WeightRow2Opacity)

// 10 divide
GRAY8(IMGMergeGray8Divide, Divide8, WeightNone)
GRAY8(IMGMergeGray8DivideRow, Divide8, WeightRow)
GRAY8(IMGMergeGray8DivideOpacity, Divide8, WeightOpacity)
GRAY8(IMGMergeGray8DivideRow2, Divide8, WeightRow2)
GRAY8(IMGMergeGray8DivideRowOpacity, Divide8, WeightRowOpacity)
GRAY8(IMGMergeGray8DivideRow2Opacity, Divide8, WeightRow2Opacity)

// 11 lighter
GRAY8_PIXEL(IMGMergeGray8Lighter, Lighter1, WeightNone)
GRAY8_PIXEL(IMGMergeGray8LighterRow, Lighter1, WeightRow)
GRAY8_PIXEL(IMGMergeGray8LighterOpacity, Lighter1, WeightOpacity)
GRAY8_PIXEL(IMGMergeGray8LighterRow2, Lighter1, WeightRow2)
GRAY8_PIXEL(IMGMergeGray8LighterRowOpacity, Lighter1, WeightRowOpacity)
GRAY8_PIXEL(IMGMergeGray8LighterRow2Opacity, Lighter1, WeightRow2Opacity)

// 12 darker
GRAY8_PIXEL(IMGMergeGray8Darker, Darker1, WeightNone)
GRAY8_PIXEL(IMGMergeGray8DarkerRow, Darker1, WeightRow)
GRAY8_PIXEL(IMGMergeGray8DarkerOpacity, Darker1, WeightOpacity)
GRAY8_PIXEL(IMGMergeGray8DarkerRow2, Darker1, WeightRow2)
GRAY8_PIXEL(IMGMergeGray8DarkerRowOpacity, Darker1, WeightRowOpacity)
GRAY8_PIXEL(IMGMergeGray8DarkerRow2Opacity, Darker1, WeightRow2Opacity)

// 24 difference
GRAY8_PACKED(IMGMergeGray8Difference, Difference8, PackedDifference)
GRAY8(IMGMergeGray8DifferenceRow, Difference8, WeightRow)
GRAY8(IMGMergeGray8DifferenceOpacity, Difference8, WeightOpacity)
GRAY8(IMGMergeGray8DifferenceRow2, Difference8, WeightRow2)
GRAY8(IMGMergeGray8DifferenceRowOpacity, Difference8, WeightRowOpacity)
GRAY8(IMGMergeGray8DifferenceRow2Opacity, Difference8, WeightRow2Opacity)

// 25 subtract
GRAY8_PACKED(IMGMergeGray8Subtract, Subtract8, PackedSubtractSaturate)
GRAY8(IMGMergeGray8SubtractRow, Subtract8, WeightRow)
GRAY8(IMGMergeGray8SubtractOpacity, Subtract8, WeightOpacity)
GRAY8(IMGMergeGray8SubtractRow2, Subtract8, WeightRow2)
GRAY8(IMGMergeGray8SubtractRowOpacity, Subtract8, WeightRowOpacity)
GRAY8(IMGMergeGray8SubtractRow2Opacity, Subtract8, WeightRow2Opacity)

// 26 multiply inverted
GRAY8(IMGMergeGray8MultiplyInverted, MultiplyInverted8, WeightNone)
GRAY8(IMGMergeGray8MultiplyInvertedRow, MultiplyInverted8, WeightRow)
GRAY8(IMGMergeGray8MultiplyInvertedOpacity, MultiplyInverted8, WeightOpacity)
GRAY8(IMGMergeGray8MultiplyInvertedRow2, MultiplyInverted8, WeightRow2)
GRAY8(IMGMergeGray8MultiplyInvertedRowOpacity, MultiplyInverted8, WeightRowOpacity)
GRAY8(IMGMergeGray8MultiplyInvertedRow2Opacity, MultiplyInverted8, WeightRow2Opacity)

// 27 weighted (the plain cell is the no-op)
GRAY8(IMGMergeGray8WeightedRow, Weighted8, WeightRow)
GRAY8(IMGMergeGray8WeightedOpacity, Weighted8, WeightOpacity)
GRAY8(IMGMergeGray8WeightedRow2, Weighted8, WeightRow2)
GRAY8(IMGMergeGray8WeightedRowOpacity, Weighted8, WeightRowOpacity)
GRAY8(IMGMergeGray8WeightedRow2Opacity, Weighted8, WeightRow2Opacity)

// 28 screen
GRAY8(IMGMergeGray8Screen, Screen8, WeightNone)
GRAY8(IMGMergeGray8ScreenRow, Screen8, WeightRow)
GRAY8(IMGMergeGray8ScreenOpacity, Screen8, WeightOpacity)
GRAY8(IMGMergeGray8ScreenRow2, Screen8, WeightRow2)
GRAY8(IMGMergeGray8ScreenRowOpacity, Screen8, WeightRowOpacity)
GRAY8(IMGMergeGray8ScreenRow2Opacity, Screen8, WeightRow2Opacity)

// 29 overlay
GRAY8(IMGMergeGray8Overlay, Overlay8, WeightNone)
GRAY8(IMGMergeGray8OverlayRow, Overlay8, WeightRow)
GRAY8(IMGMergeGray8OverlayOpacity, Overlay8, WeightOpacity)
GRAY8(IMGMergeGray8OverlayRow2, Overlay8, WeightRow2)
GRAY8(IMGMergeGray8OverlayRowOpacity, Overlay8, WeightRowOpacity)
GRAY8(IMGMergeGray8OverlayRow2Opacity, Overlay8, WeightRow2Opacity)

// 30 soft light
GRAY8(IMGMergeGray8SoftLight, SoftLight8, WeightNone)
GRAY8(IMGMergeGray8SoftLightRow, SoftLight8, WeightRow)
GRAY8(IMGMergeGray8SoftLightOpacity, SoftLight8, WeightOpacity)
GRAY8(IMGMergeGray8SoftLightRow2, SoftLight8, WeightRow2)
GRAY8(IMGMergeGray8SoftLightRowOpacity, SoftLight8, WeightRowOpacity)
GRAY8(IMGMergeGray8SoftLightRow2Opacity, SoftLight8, WeightRow2Opacity)

// 31 hard light
GRAY8(IMGMergeGray8HardLight, HardLight8, WeightNone)
GRAY8(IMGMergeGray8HardLightRow, HardLight8, WeightRow)
GRAY8(IMGMergeGray8HardLightOpacity, HardLight8, WeightOpacity)
GRAY8(IMGMergeGray8HardLightRow2, HardLight8, WeightRow2)
GRAY8(IMGMergeGray8HardLightRowOpacity, HardLight8, WeightRowOpacity)
GRAY8(IMGMergeGray8HardLightRow2Opacity, HardLight8, WeightRow2Opacity)
