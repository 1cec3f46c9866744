// The 8-bit channel kernels: one channel byte of every source pixel onto one
// channel byte of every destination pixel. The rows point at the chosen
// channels; the two pixel sizes of the context step them. Every channel is a
// plain number 0 to 255, whatever its image's type; only the chosen bytes are
// read and written.
#include "raster/merge/mergearith.h"
#include "raster/merge/mergeops.h"

using namespace imgmerge;

#define CHANNEL8(name, Mode, Weight) IMG_CHANNEL_KERNEL(name, Bytes1<Mode>, Weight)
#define CHANNEL8_PIXEL(name, Mode, Weight) IMG_CHANNEL_KERNEL(name, Mode, Weight)

// 0 copy (also row 18)
CHANNEL8(IMGChannel8Copy, Copy8, WeightNone)
CHANNEL8(IMGChannel8CopyRow, Copy8, WeightRow)
CHANNEL8(IMGChannel8CopyOpacity, Copy8, WeightOpacity)
CHANNEL8(IMGChannel8CopyRow2, Copy8, WeightRow2)
CHANNEL8(IMGChannel8CopyRowOpacity, Copy8, WeightRowOpacity)
CHANNEL8(IMGChannel8CopyRow2Opacity, Copy8, WeightRow2OpacityCopy)

// 1 and
CHANNEL8(IMGChannel8And, And8, WeightNone)
CHANNEL8(IMGChannel8AndRow, And8, WeightRow)
CHANNEL8(IMGChannel8AndOpacity, And8, WeightOpacity)
CHANNEL8(IMGChannel8AndRow2, And8, WeightRow2)
CHANNEL8(IMGChannel8AndRowOpacity, And8, WeightRowOpacity)
CHANNEL8(IMGChannel8AndRow2Opacity, And8, WeightRow2Opacity)

// 2 or
CHANNEL8(IMGChannel8Or, Or8, WeightNone)
CHANNEL8(IMGChannel8OrRow, Or8, WeightRow)
CHANNEL8(IMGChannel8OrOpacity, Or8, WeightOpacity)
CHANNEL8(IMGChannel8OrRow2, Or8, WeightRow2)
CHANNEL8(IMGChannel8OrRowOpacity, Or8, WeightRowOpacity)
CHANNEL8(IMGChannel8OrRow2Opacity, Or8, WeightRow2Opacity)

// 3 xor
CHANNEL8(IMGChannel8Xor, Xor8, WeightNone)
CHANNEL8(IMGChannel8XorRow, Xor8, WeightRow)
CHANNEL8(IMGChannel8XorOpacity, Xor8, WeightOpacity)
CHANNEL8(IMGChannel8XorRow2, Xor8, WeightRow2)
CHANNEL8(IMGChannel8XorRowOpacity, Xor8, WeightRowOpacity)
CHANNEL8(IMGChannel8XorRow2Opacity, Xor8, WeightRow2Opacity)

// 4 and not
CHANNEL8(IMGChannel8AndNot, AndNot8, WeightNone)
CHANNEL8(IMGChannel8AndNotRow, AndNot8, WeightRow)
CHANNEL8(IMGChannel8AndNotOpacity, AndNot8, WeightOpacity)
CHANNEL8(IMGChannel8AndNotRow2, AndNot8, WeightRow2)
CHANNEL8(IMGChannel8AndNotRowOpacity, AndNot8, WeightRowOpacity)
CHANNEL8(IMGChannel8AndNotRow2Opacity, AndNot8, WeightRow2Opacity)

// 5 invert: the source is not read
CHANNEL8(IMGChannel8Invert, Invert8, WeightNone)
CHANNEL8(IMGChannel8InvertRow, Invert8, WeightRow)
CHANNEL8(IMGChannel8InvertOpacity, Invert8, WeightOpacity)
CHANNEL8(IMGChannel8InvertRow2, Invert8, WeightRow2)
CHANNEL8(IMGChannel8InvertRowOpacity, Invert8, WeightRowOpacity)
CHANNEL8(IMGChannel8InvertRow2Opacity, Invert8, WeightRow2Opacity)

// 6 copy inverted
CHANNEL8(IMGChannel8CopyInverted, CopyInverted8, WeightNone)
CHANNEL8(IMGChannel8CopyInvertedRow, CopyInverted8, WeightRow)
CHANNEL8(IMGChannel8CopyInvertedOpacity, CopyInverted8, WeightOpacity)
CHANNEL8(IMGChannel8CopyInvertedRow2, CopyInverted8, WeightRow2)
CHANNEL8(IMGChannel8CopyInvertedRowOpacity, CopyInverted8, WeightRowOpacity)
CHANNEL8(IMGChannel8CopyInvertedRow2Opacity, CopyInverted8, WeightRow2Opacity)

// 7 add
CHANNEL8(IMGChannel8Add, Add8, WeightNone)
CHANNEL8(IMGChannel8AddRow, Add8, WeightRow)
CHANNEL8(IMGChannel8AddOpacity, Add8, WeightOpacity)
CHANNEL8(IMGChannel8AddRow2, Add8, WeightRow2)
CHANNEL8(IMGChannel8AddRowOpacity, Add8, WeightRowOpacity)
CHANNEL8(IMGChannel8AddRow2Opacity, Add8, WeightRow2Opacity)

// 8 add less maximum
CHANNEL8(IMGChannel8AddLessMax, AddLessMax8, WeightNone)
CHANNEL8(IMGChannel8AddLessMaxRow, AddLessMax8, WeightRow)
CHANNEL8(IMGChannel8AddLessMaxOpacity, AddLessMax8, WeightOpacity)
CHANNEL8(IMGChannel8AddLessMaxRow2, AddLessMax8, WeightRow2)
CHANNEL8(IMGChannel8AddLessMaxRowOpacity, AddLessMax8, WeightRowOpacity)
CHANNEL8(IMGChannel8AddLessMaxRow2Opacity, AddLessMax8, WeightRow2Opacity)

// 9 multiply (also row 13)
CHANNEL8(IMGChannel8Multiply, Multiply8, WeightNone)
CHANNEL8(IMGChannel8MultiplyRow, Multiply8, WeightRow)
CHANNEL8(IMGChannel8MultiplyOpacity, Multiply8, WeightOpacity)
CHANNEL8(IMGChannel8MultiplyRow2, Multiply8, WeightRow2)
CHANNEL8(IMGChannel8MultiplyRowOpacity, Multiply8, WeightRowOpacity)
CHANNEL8(IMGChannel8MultiplyRow2Opacity, Multiply8, WeightRow2Opacity)

// 10 divide
CHANNEL8(IMGChannel8Divide, Divide8, WeightNone)
CHANNEL8(IMGChannel8DivideRow, Divide8, WeightRow)
CHANNEL8(IMGChannel8DivideOpacity, Divide8, WeightOpacity)
CHANNEL8(IMGChannel8DivideRow2, Divide8, WeightRow2)
CHANNEL8(IMGChannel8DivideRowOpacity, Divide8, WeightRowOpacity)
CHANNEL8(IMGChannel8DivideRow2Opacity, Divide8, WeightRow2Opacity)

// 11 lighter
CHANNEL8_PIXEL(IMGChannel8Lighter, Lighter1, WeightNone)
CHANNEL8_PIXEL(IMGChannel8LighterRow, Lighter1, WeightRow)
CHANNEL8_PIXEL(IMGChannel8LighterOpacity, Lighter1, WeightOpacity)
CHANNEL8_PIXEL(IMGChannel8LighterRow2, Lighter1, WeightRow2)
CHANNEL8_PIXEL(IMGChannel8LighterRowOpacity, Lighter1, WeightRowOpacity)
CHANNEL8_PIXEL(IMGChannel8LighterRow2Opacity, Lighter1, WeightRow2Opacity)

// 12 darker
CHANNEL8_PIXEL(IMGChannel8Darker, Darker1, WeightNone)
CHANNEL8_PIXEL(IMGChannel8DarkerRow, Darker1, WeightRow)
CHANNEL8_PIXEL(IMGChannel8DarkerOpacity, Darker1, WeightOpacity)
CHANNEL8_PIXEL(IMGChannel8DarkerRow2, Darker1, WeightRow2)
CHANNEL8_PIXEL(IMGChannel8DarkerRowOpacity, Darker1, WeightRowOpacity)
CHANNEL8_PIXEL(IMGChannel8DarkerRow2Opacity, Darker1, WeightRow2Opacity)

// 24 difference
CHANNEL8(IMGChannel8Difference, Difference8, WeightNone)
CHANNEL8(IMGChannel8DifferenceRow, Difference8, WeightRow)
CHANNEL8(IMGChannel8DifferenceOpacity, Difference8, WeightOpacity)
CHANNEL8(IMGChannel8DifferenceRow2, Difference8, WeightRow2)
CHANNEL8(IMGChannel8DifferenceRowOpacity, Difference8, WeightRowOpacity)
CHANNEL8(IMGChannel8DifferenceRow2Opacity, Difference8, WeightRow2Opacity)

// 25 subtract
CHANNEL8(IMGChannel8Subtract, Subtract8, WeightNone)
CHANNEL8(IMGChannel8SubtractRow, Subtract8, WeightRow)
CHANNEL8(IMGChannel8SubtractOpacity, Subtract8, WeightOpacity)
CHANNEL8(IMGChannel8SubtractRow2, Subtract8, WeightRow2)
CHANNEL8(IMGChannel8SubtractRowOpacity, Subtract8, WeightRowOpacity)
CHANNEL8(IMGChannel8SubtractRow2Opacity, Subtract8, WeightRow2Opacity)

// 26 multiply inverted
CHANNEL8(IMGChannel8MultiplyInverted, MultiplyInverted8, WeightNone)
CHANNEL8(IMGChannel8MultiplyInvertedRow, MultiplyInverted8, WeightRow)
CHANNEL8(IMGChannel8MultiplyInvertedOpacity, MultiplyInverted8, WeightOpacity)
CHANNEL8(IMGChannel8MultiplyInvertedRow2, MultiplyInverted8, WeightRow2)
CHANNEL8(IMGChannel8MultiplyInvertedRowOpacity, MultiplyInverted8, WeightRowOpacity)
CHANNEL8(IMGChannel8MultiplyInvertedRow2Opacity, MultiplyInverted8, WeightRow2Opacity)

// 27 weighted (the plain cell is the no-op)
CHANNEL8(IMGChannel8WeightedRow, Weighted8, WeightRow)
CHANNEL8(IMGChannel8WeightedOpacity, Weighted8, WeightOpacity)
CHANNEL8(IMGChannel8WeightedRow2, Weighted8, WeightRow2)
CHANNEL8(IMGChannel8WeightedRowOpacity, Weighted8, WeightRowOpacity)
CHANNEL8(IMGChannel8WeightedRow2Opacity, Weighted8, WeightRow2Opacity)

// 28 screen
CHANNEL8(IMGChannel8Screen, Screen8, WeightNone)
CHANNEL8(IMGChannel8ScreenRow, Screen8, WeightRow)
CHANNEL8(IMGChannel8ScreenOpacity, Screen8, WeightOpacity)
CHANNEL8(IMGChannel8ScreenRow2, Screen8, WeightRow2)
CHANNEL8(IMGChannel8ScreenRowOpacity, Screen8, WeightRowOpacity)
CHANNEL8(IMGChannel8ScreenRow2Opacity, Screen8, WeightRow2Opacity)
