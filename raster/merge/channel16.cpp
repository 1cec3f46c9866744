// The 16-bit channel kernels: as the 8-bit ones, with values 0 to 65535 low
// byte first, 8-bit weights, the blend Q16 and products divided by P16
// instead of the multiply table (slots 3 and 4 still look their weights up).
#include "raster/merge/mergearith16.h"
#include "raster/merge/mergeops.h"

using namespace imgmerge;

// Stamps out the 16-bit channel kernels, one function for each pair of a mode and a weight slot,
// with no arithmetic of its own: the mode type says what happens to the values, the Weight type
// where the pixel's weight comes from, and IMG_CHANNEL_KERNEL joins them. Each mode has the same
// six weight forms, except weighted, which has no plain one. This macro wraps the mode in Words1
// first, so CHANNEL16(IMGChannel16AddRow, Add16, WeightRow) becomes
// IMG_CHANNEL_KERNEL(IMGChannel16AddRow, Words1<Add16>, WeightRow). The uses below carry no
// semicolon, so the expansion must be a whole definition by itself.
#define CHANNEL16(name, Mode, Weight) IMG_CHANNEL_KERNEL(name, Words1<Mode>, Weight)
// Hands the mode over bare, without Words1, for types that already have the form
// IMG_CHANNEL_KERNEL takes; only lighter and darker use it. A new mode has to go through the macro
// that fits its type, and all its weight forms through the same one. In both macros, a mode
// written with a comma between template arguments would be split into two macro arguments, so such
// a type needs an alias first.
#define CHANNEL16_PIXEL(name, Mode, Weight) IMG_CHANNEL_KERNEL(name, Mode, Weight)

// 0 copy (also row 18)
CHANNEL16(IMGChannel16Copy, Copy16, WeightNone)
CHANNEL16(IMGChannel16CopyRow, Copy16, WeightRow)
CHANNEL16(IMGChannel16CopyOpacity, Copy16, WeightOpacity)
CHANNEL16(IMGChannel16CopyRow2, Copy16, WeightRow2)
CHANNEL16(IMGChannel16CopyRowOpacity, Copy16, WeightRowOpacity)
CHANNEL16(IMGChannel16CopyRow2Opacity, Copy16, WeightRow2Opacity)

// 1 and
CHANNEL16(IMGChannel16And, And16, WeightNone)
CHANNEL16(IMGChannel16AndRow, And16, WeightRow)
CHANNEL16(IMGChannel16AndOpacity, And16, WeightOpacity)
CHANNEL16(IMGChannel16AndRow2, And16, WeightRow2)
CHANNEL16(IMGChannel16AndRowOpacity, And16, WeightRowOpacity)
CHANNEL16(IMGChannel16AndRow2Opacity, And16, WeightRow2Opacity)

// 2 or
CHANNEL16(IMGChannel16Or, Or16, WeightNone)
CHANNEL16(IMGChannel16OrRow, Or16, WeightRow)
CHANNEL16(IMGChannel16OrOpacity, Or16, WeightOpacity)
CHANNEL16(IMGChannel16OrRow2, Or16, WeightRow2)
CHANNEL16(IMGChannel16OrRowOpacity, Or16, WeightRowOpacity)
CHANNEL16(IMGChannel16OrRow2Opacity, Or16, WeightRow2Opacity)

// 3 xor
CHANNEL16(IMGChannel16Xor, Xor16, WeightNone)
CHANNEL16(IMGChannel16XorRow, Xor16, WeightRow)
CHANNEL16(IMGChannel16XorOpacity, Xor16, WeightOpacity)
CHANNEL16(IMGChannel16XorRow2, Xor16, WeightRow2)
CHANNEL16(IMGChannel16XorRowOpacity, Xor16, WeightRowOpacity)
CHANNEL16(IMGChannel16XorRow2Opacity, Xor16, WeightRow2Opacity)

// 4 and not
CHANNEL16(IMGChannel16AndNot, AndNot16, WeightNone)
CHANNEL16(IMGChannel16AndNotRow, AndNot16, WeightRow)
CHANNEL16(IMGChannel16AndNotOpacity, AndNot16, WeightOpacity)
CHANNEL16(IMGChannel16AndNotRow2, AndNot16, WeightRow2)
CHANNEL16(IMGChannel16AndNotRowOpacity, AndNot16, WeightRowOpacity)
CHANNEL16(IMGChannel16AndNotRow2Opacity, AndNot16, WeightRow2Opacity)

// 5 invert: the source is not read
CHANNEL16(IMGChannel16Invert, Invert16, WeightNone)
CHANNEL16(IMGChannel16InvertRow, Invert16, WeightRow)
CHANNEL16(IMGChannel16InvertOpacity, Invert16, WeightOpacity)
CHANNEL16(IMGChannel16InvertRow2, Invert16, WeightRow2)
CHANNEL16(IMGChannel16InvertRowOpacity, Invert16, WeightRowOpacity)
CHANNEL16(IMGChannel16InvertRow2Opacity, Invert16, WeightRow2Opacity)

// 6 copy inverted
CHANNEL16(IMGChannel16CopyInverted, CopyInverted16, WeightNone)
CHANNEL16(IMGChannel16CopyInvertedRow, CopyInverted16, WeightRow)
CHANNEL16(IMGChannel16CopyInvertedOpacity, CopyInverted16, WeightOpacity)
CHANNEL16(IMGChannel16CopyInvertedRow2, CopyInverted16, WeightRow2)
CHANNEL16(IMGChannel16CopyInvertedRowOpacity, CopyInverted16, WeightRowOpacity)
CHANNEL16(IMGChannel16CopyInvertedRow2Opacity, CopyInverted16, WeightRow2Opacity)

// 7 add
CHANNEL16(IMGChannel16Add, Add16, WeightNone)
CHANNEL16(IMGChannel16AddRow, Add16, WeightRow)
CHANNEL16(IMGChannel16AddOpacity, Add16, WeightOpacity)
CHANNEL16(IMGChannel16AddRow2, Add16, WeightRow2)
CHANNEL16(IMGChannel16AddRowOpacity, Add16, WeightRowOpacity)
CHANNEL16(IMGChannel16AddRow2Opacity, Add16, WeightRow2Opacity)

// 8 add less maximum
CHANNEL16(IMGChannel16AddLessMax, AddLessMax16, WeightNone)
CHANNEL16(IMGChannel16AddLessMaxRow, AddLessMax16, WeightRow)
CHANNEL16(IMGChannel16AddLessMaxOpacity, AddLessMax16, WeightOpacity)
CHANNEL16(IMGChannel16AddLessMaxRow2, AddLessMax16, WeightRow2)
CHANNEL16(IMGChannel16AddLessMaxRowOpacity, AddLessMax16, WeightRowOpacity)
CHANNEL16(IMGChannel16AddLessMaxRow2Opacity, AddLessMax16, WeightRow2Opacity)

// 9 multiply (also row 13)
CHANNEL16(IMGChannel16Multiply, Multiply16, WeightNone)
CHANNEL16(IMGChannel16MultiplyRow, Multiply16, WeightRow)
CHANNEL16(IMGChannel16MultiplyOpacity, Multiply16, WeightOpacity)
CHANNEL16(IMGChannel16MultiplyRow2, Multiply16, WeightRow2)
CHANNEL16(IMGChannel16MultiplyRowOpacity, Multiply16, WeightRowOpacity)
CHANNEL16(IMGChannel16MultiplyRow2Opacity, Multiply16, WeightRow2Opacity)

// 10 divide
CHANNEL16(IMGChannel16Divide, Divide16, WeightNone)
CHANNEL16(IMGChannel16DivideRow, Divide16, WeightRow)
CHANNEL16(IMGChannel16DivideOpacity, Divide16, WeightOpacity)
CHANNEL16(IMGChannel16DivideRow2, Divide16, WeightRow2)
CHANNEL16(IMGChannel16DivideRowOpacity, Divide16, WeightRowOpacity)
CHANNEL16(IMGChannel16DivideRow2Opacity, Divide16, WeightRow2Opacity)

// 11 lighter
CHANNEL16_PIXEL(IMGChannel16Lighter, Lighter16, WeightNone)
CHANNEL16_PIXEL(IMGChannel16LighterRow, Lighter16, WeightRow)
CHANNEL16_PIXEL(IMGChannel16LighterOpacity, Lighter16, WeightOpacity)
CHANNEL16_PIXEL(IMGChannel16LighterRow2, Lighter16, WeightRow2)
CHANNEL16_PIXEL(IMGChannel16LighterRowOpacity, Lighter16, WeightRowOpacity)
CHANNEL16_PIXEL(IMGChannel16LighterRow2Opacity, Lighter16, WeightRow2Opacity)

// 12 darker
CHANNEL16_PIXEL(IMGChannel16Darker, Darker16, WeightNone)
CHANNEL16_PIXEL(IMGChannel16DarkerRow, Darker16, WeightRow)
CHANNEL16_PIXEL(IMGChannel16DarkerOpacity, Darker16, WeightOpacity)
CHANNEL16_PIXEL(IMGChannel16DarkerRow2, Darker16, WeightRow2)
CHANNEL16_PIXEL(IMGChannel16DarkerRowOpacity, Darker16, WeightRowOpacity)
CHANNEL16_PIXEL(IMGChannel16DarkerRow2Opacity, Darker16, WeightRow2Opacity)

// 24 difference
CHANNEL16(IMGChannel16Difference, Difference16, WeightNone)
CHANNEL16(IMGChannel16DifferenceRow, Difference16, WeightRow)
CHANNEL16(IMGChannel16DifferenceOpacity, Difference16, WeightOpacity)
CHANNEL16(IMGChannel16DifferenceRow2, Difference16, WeightRow2)
CHANNEL16(IMGChannel16DifferenceRowOpacity, Difference16, WeightRowOpacity)
CHANNEL16(IMGChannel16DifferenceRow2Opacity, Difference16, WeightRow2Opacity)

// 25 subtract
CHANNEL16(IMGChannel16Subtract, Subtract16, WeightNone)
CHANNEL16(IMGChannel16SubtractRow, Subtract16, WeightRow)
CHANNEL16(IMGChannel16SubtractOpacity, Subtract16, WeightOpacity)
CHANNEL16(IMGChannel16SubtractRow2, Subtract16, WeightRow2)
CHANNEL16(IMGChannel16SubtractRowOpacity, Subtract16, WeightRowOpacity)
CHANNEL16(IMGChannel16SubtractRow2Opacity, Subtract16, WeightRow2Opacity)

// 26 multiply inverted
CHANNEL16(IMGChannel16MultiplyInverted, MultiplyInverted16, WeightNone)
CHANNEL16(IMGChannel16MultiplyInvertedRow, MultiplyInverted16, WeightRow)
CHANNEL16(IMGChannel16MultiplyInvertedOpacity, MultiplyInverted16, WeightOpacity)
CHANNEL16(IMGChannel16MultiplyInvertedRow2, MultiplyInverted16, WeightRow2)
CHANNEL16(IMGChannel16MultiplyInvertedRowOpacity, MultiplyInverted16, WeightRowOpacity)
CHANNEL16(IMGChannel16MultiplyInvertedRow2Opacity, MultiplyInverted16, WeightRow2Opacity)

// 27 weighted (the plain cell is the no-op)
CHANNEL16(IMGChannel16WeightedRow, Weighted16, WeightRow)
CHANNEL16(IMGChannel16WeightedOpacity, Weighted16, WeightOpacity)
CHANNEL16(IMGChannel16WeightedRow2, Weighted16, WeightRow2)
CHANNEL16(IMGChannel16WeightedRowOpacity, Weighted16, WeightRowOpacity)
CHANNEL16(IMGChannel16WeightedRow2Opacity, Weighted16, WeightRow2Opacity)

// 28 screen
CHANNEL16(IMGChannel16Screen, Screen16, WeightNone)
CHANNEL16(IMGChannel16ScreenRow, Screen16, WeightRow)
CHANNEL16(IMGChannel16ScreenOpacity, Screen16, WeightOpacity)
CHANNEL16(IMGChannel16ScreenRow2, Screen16, WeightRow2)
CHANNEL16(IMGChannel16ScreenRowOpacity, Screen16, WeightRowOpacity)
CHANNEL16(IMGChannel16ScreenRow2Opacity, Screen16, WeightRow2Opacity)
