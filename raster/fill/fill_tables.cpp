// The eight fill-op tables, one per pixel-type group. One record of six
// cells (IMGWeighting order) per mode; a cell is a kernel, nullptr (the type
// has no kernel for that mode and weighting: the engine fills through another
// type or refuses) or NoOperation (the mode changes nothing). Cells that hold
// a kernel of another row or table keep that kernel's name.
#include "raster/fill/fillops.h"
#include "shared/base/noop.h"

// RGB24: complete, no empty cell.
const IMGRowOps IMGFillOpTableRGB24[] = {
    // 0 copy
    {IMGFillRGB24Copy, IMGFillRGB24CopyRow, IMGFillRGB24CopyOpacity, IMGFillRGB24CopyRow2,
     IMGFillRGB24CopyRowOpacity, IMGFillRGB24CopyRow2Opacity},
    // 1 and
    {IMGFillRGB24And, IMGFillRGB24AndRow, IMGFillRGB24AndOpacity, IMGFillRGB24AndRow2,
     IMGFillRGB24AndRowOpacity, IMGFillRGB24AndRow2Opacity},
    // 2 or
    {IMGFillRGB24Or, IMGFillRGB24OrRow, IMGFillRGB24OrOpacity, IMGFillRGB24OrRow2, IMGFillRGB24OrRowOpacity,
     IMGFillRGB24OrRow2Opacity},
    // 3 xor
    {IMGFillRGB24Xor, IMGFillRGB24XorRow, IMGFillRGB24XorOpacity, IMGFillRGB24XorRow2,
     IMGFillRGB24XorRowOpacity, IMGFillRGB24XorRow2Opacity},
    // 4 and not
    {IMGFillRGB24AndNot, IMGFillRGB24AndNotRow, IMGFillRGB24AndNotOpacity, IMGFillRGB24AndNotRow2,
     IMGFillRGB24AndNotRowOpacity, IMGFillRGB24AndNotRow2Opacity},
    // 5 invert
    {IMGFillRGB24Invert, IMGFillRGB24InvertRow, IMGFillRGB24InvertOpacity, IMGFillRGB24InvertRow2,
     IMGFillRGB24InvertRowOpacity, IMGFillRGB24InvertRow2Opacity},
    // 6 copy inverted
    {IMGFillRGB24CopyInverted, IMGFillRGB24CopyInvertedRow, IMGFillRGB24CopyInvertedOpacity,
     IMGFillRGB24CopyInvertedRow2, IMGFillRGB24CopyInvertedRowOpacity, IMGFillRGB24CopyInvertedRow2Opacity},
    // 7 add
    {IMGFillRGB24Add, IMGFillRGB24AddRow, IMGFillRGB24AddOpacity, IMGFillRGB24AddRow2,
     IMGFillRGB24AddRowOpacity, IMGFillRGB24AddRow2Opacity},
    // 8 add less maximum
    {IMGFillRGB24AddLessMax, IMGFillRGB24AddLessMaxRow, IMGFillRGB24AddLessMaxOpacity,
     IMGFillRGB24AddLessMaxRow2, IMGFillRGB24AddLessMaxRowOpacity, IMGFillRGB24AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGFillRGB24Multiply, IMGFillRGB24MultiplyRow, IMGFillRGB24MultiplyOpacity, IMGFillRGB24MultiplyRow2,
     IMGFillRGB24MultiplyRowOpacity, IMGFillRGB24MultiplyRow2Opacity},
    // 10 divide
    {IMGFillRGB24Divide, IMGFillRGB24DivideRow, IMGFillRGB24DivideOpacity, IMGFillRGB24DivideRow2,
     IMGFillRGB24DivideRowOpacity, IMGFillRGB24DivideRow2Opacity},
    // 11 lighter
    {IMGFillRGB24Lighter, IMGFillRGB24LighterRow, IMGFillRGB24LighterOpacity, IMGFillRGB24LighterRow2,
     IMGFillRGB24LighterRowOpacity, IMGFillRGB24LighterRow2Opacity},
    // 12 darker
    {IMGFillRGB24Darker, IMGFillRGB24DarkerRow, IMGFillRGB24DarkerOpacity, IMGFillRGB24DarkerRow2,
     IMGFillRGB24DarkerRowOpacity, IMGFillRGB24DarkerRow2Opacity},
    // 13 multiply lightness
    {IMGFillRGB24MultiplyLightness, IMGFillRGB24MultiplyLightnessRow, IMGFillRGB24MultiplyLightnessOpacity,
     IMGFillRGB24MultiplyLightnessRow2, IMGFillRGB24MultiplyLightnessRowOpacity,
     IMGFillRGB24MultiplyLightnessRow2Opacity},
    // 14 colour
    {IMGFillRGB24Color, IMGFillRGB24ColorRow, IMGFillRGB24ColorOpacity, IMGFillRGB24ColorRow2,
     IMGFillRGB24ColorRowOpacity, IMGFillRGB24ColorRow2Opacity},
    // 15 hue
    {IMGFillRGB24Hue, IMGFillRGB24HueRow, IMGFillRGB24HueOpacity, IMGFillRGB24HueRow2,
     IMGFillRGB24HueRowOpacity, IMGFillRGB24HueRow2Opacity},
    // 16 saturation
    {IMGFillRGB24Saturation, IMGFillRGB24SaturationRow, IMGFillRGB24SaturationOpacity,
     IMGFillRGB24SaturationRow2, IMGFillRGB24SaturationRowOpacity, IMGFillRGB24SaturationRow2Opacity},
    // 17 brightness
    {IMGFillRGB24Brightness, IMGFillRGB24BrightnessRow, IMGFillRGB24BrightnessOpacity,
     IMGFillRGB24BrightnessRow2, IMGFillRGB24BrightnessRowOpacity, IMGFillRGB24BrightnessRow2Opacity},
    // 18 channel 0
    {IMGFillRGB24Channel0, IMGFillRGB24Channel0Row, IMGFillRGB24Channel0Opacity, IMGFillRGB24Channel0Row2,
     IMGFillRGB24Channel0RowOpacity, IMGFillRGB24Channel0Row2Opacity},
    // 19 channel 1
    {IMGFillRGB24Channel1, IMGFillRGB24Channel1Row, IMGFillRGB24Channel1Opacity, IMGFillRGB24Channel1Row2,
     IMGFillRGB24Channel1RowOpacity, IMGFillRGB24Channel1Row2Opacity},
    // 20 channel 2
    {IMGFillRGB24Channel2, IMGFillRGB24Channel2Row, IMGFillRGB24Channel2Opacity, IMGFillRGB24Channel2Row2,
     IMGFillRGB24Channel2RowOpacity, IMGFillRGB24Channel2Row2Opacity},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {IMGFillRGB24Difference, IMGFillRGB24DifferenceRow, IMGFillRGB24DifferenceOpacity,
     IMGFillRGB24DifferenceRow2, IMGFillRGB24DifferenceRowOpacity, IMGFillRGB24DifferenceRow2Opacity},
    // 25 subtract
    {IMGFillRGB24Subtract, IMGFillRGB24SubtractRow, IMGFillRGB24SubtractOpacity, IMGFillRGB24SubtractRow2,
     IMGFillRGB24SubtractRowOpacity, IMGFillRGB24SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGFillRGB24MultiplyInverted, IMGFillRGB24MultiplyInvertedRow, IMGFillRGB24MultiplyInvertedOpacity,
     IMGFillRGB24MultiplyInvertedRow2, IMGFillRGB24MultiplyInvertedRowOpacity,
     IMGFillRGB24MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGFillRGB24WeightedRow, IMGFillRGB24WeightedOpacity, IMGFillRGB24WeightedRow2,
     IMGFillRGB24WeightedRowOpacity, IMGFillRGB24WeightedRow2Opacity},
    // 28 screen
    {IMGFillRGB24Screen, IMGFillRGB24ScreenRow, IMGFillRGB24ScreenOpacity, IMGFillRGB24ScreenRow2,
     IMGFillRGB24ScreenRowOpacity, IMGFillRGB24ScreenRow2Opacity},
    // 29 overlay
    {IMGFillRGB24Overlay, IMGFillRGB24OverlayRow, IMGFillRGB24OverlayOpacity, IMGFillRGB24OverlayRow2,
     IMGFillRGB24OverlayRowOpacity, IMGFillRGB24OverlayRow2Opacity},
    // 30 soft light
    {IMGFillRGB24SoftLight, IMGFillRGB24SoftLightRow, IMGFillRGB24SoftLightOpacity, IMGFillRGB24SoftLightRow2,
     IMGFillRGB24SoftLightRowOpacity, IMGFillRGB24SoftLightRow2Opacity},
    // 31 hard light
    {IMGFillRGB24HardLight, IMGFillRGB24HardLightRow, IMGFillRGB24HardLightOpacity, IMGFillRGB24HardLightRow2,
     IMGFillRGB24HardLightRowOpacity, IMGFillRGB24HardLightRow2Opacity},
};
static_assert(sizeof(IMGFillOpTableRGB24) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// LAB24: the RGB24 kernels where the three bytes are alike.
const IMGRowOps IMGFillOpTableLab24[] = {
    // 0 copy
    {IMGFillRGB24Copy, IMGFillRGB24CopyRow, IMGFillRGB24CopyOpacity, IMGFillRGB24CopyRow2,
     IMGFillRGB24CopyRowOpacity, IMGFillRGB24CopyRow2Opacity},
    // 1 and
    {IMGFillRGB24And, IMGFillRGB24AndRow, IMGFillRGB24AndOpacity, IMGFillRGB24AndRow2,
     IMGFillRGB24AndRowOpacity, IMGFillRGB24AndRow2Opacity},
    // 2 or
    {IMGFillRGB24Or, IMGFillRGB24OrRow, IMGFillRGB24OrOpacity, IMGFillRGB24OrRow2, IMGFillRGB24OrRowOpacity,
     IMGFillRGB24OrRow2Opacity},
    // 3 xor
    {IMGFillRGB24Xor, IMGFillRGB24XorRow, IMGFillRGB24XorOpacity, IMGFillRGB24XorRow2,
     IMGFillRGB24XorRowOpacity, IMGFillRGB24XorRow2Opacity},
    // 4 and not
    {IMGFillRGB24AndNot, IMGFillRGB24AndNotRow, IMGFillRGB24AndNotOpacity, IMGFillRGB24AndNotRow2,
     IMGFillRGB24AndNotRowOpacity, IMGFillRGB24AndNotRow2Opacity},
    // 5 invert
    {IMGFillRGB24Invert, IMGFillRGB24InvertRow, IMGFillRGB24InvertOpacity, IMGFillRGB24InvertRow2,
     IMGFillRGB24InvertRowOpacity, IMGFillRGB24InvertRow2Opacity},
    // 6 copy inverted
    {IMGFillRGB24CopyInverted, IMGFillRGB24CopyInvertedRow, IMGFillRGB24CopyInvertedOpacity,
     IMGFillRGB24CopyInvertedRow2, IMGFillRGB24CopyInvertedRowOpacity, IMGFillRGB24CopyInvertedRow2Opacity},
    // 7 add
    {IMGFillRGB24Add, IMGFillRGB24AddRow, IMGFillRGB24AddOpacity, IMGFillRGB24AddRow2,
     IMGFillRGB24AddRowOpacity, IMGFillRGB24AddRow2Opacity},
    // 8 add less maximum
    {IMGFillRGB24AddLessMax, IMGFillRGB24AddLessMaxRow, IMGFillRGB24AddLessMaxOpacity,
     IMGFillRGB24AddLessMaxRow2, IMGFillRGB24AddLessMaxRowOpacity, IMGFillRGB24AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGFillLab24Multiply, IMGFillLab24MultiplyRow, IMGFillLab24MultiplyOpacity, IMGFillLab24MultiplyRow2,
     IMGFillLab24MultiplyRowOpacity, IMGFillLab24MultiplyRow2Opacity},
    // 10 divide
    {IMGFillRGB24Divide, IMGFillRGB24DivideRow, IMGFillRGB24DivideOpacity, IMGFillRGB24DivideRow2,
     IMGFillRGB24DivideRowOpacity, IMGFillRGB24DivideRow2Opacity},
    // 11 lighter
    {IMGFillLab24Lighter, IMGFillLab24LighterRow, IMGFillLab24LighterOpacity, IMGFillLab24LighterRow2,
     IMGFillLab24LighterRowOpacity, IMGFillLab24LighterRow2Opacity},
    // 12 darker
    {IMGFillLab24Darker, IMGFillLab24DarkerRow, IMGFillLab24DarkerOpacity, IMGFillLab24DarkerRow2,
     IMGFillLab24DarkerRowOpacity, IMGFillLab24DarkerRow2Opacity},
    // 13 multiply lightness: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 14 colour: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 15 hue: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 16 saturation: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 17 brightness: the lightness takes the colour's
    {IMGFillRGB24Channel0, IMGFillRGB24Channel0Row, IMGFillRGB24Channel0Opacity, IMGFillRGB24Channel0Row2,
     IMGFillRGB24Channel0RowOpacity, IMGFillRGB24Channel0Row2Opacity},
    // 18 channel 0
    {IMGFillRGB24Channel0, IMGFillRGB24Channel0Row, IMGFillRGB24Channel0Opacity, IMGFillRGB24Channel0Row2,
     IMGFillRGB24Channel0RowOpacity, IMGFillRGB24Channel0Row2Opacity},
    // 19 channel 1
    {IMGFillRGB24Channel1, IMGFillRGB24Channel1Row, IMGFillRGB24Channel1Opacity, IMGFillRGB24Channel1Row2,
     IMGFillRGB24Channel1RowOpacity, IMGFillRGB24Channel1Row2Opacity},
    // 20 channel 2
    {IMGFillRGB24Channel2, IMGFillRGB24Channel2Row, IMGFillRGB24Channel2Opacity, IMGFillRGB24Channel2Row2,
     IMGFillRGB24Channel2RowOpacity, IMGFillRGB24Channel2Row2Opacity},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {IMGFillRGB24Difference, IMGFillRGB24DifferenceRow, IMGFillRGB24DifferenceOpacity,
     IMGFillRGB24DifferenceRow2, IMGFillRGB24DifferenceRowOpacity, IMGFillRGB24DifferenceRow2Opacity},
    // 25 subtract
    {IMGFillRGB24Subtract, IMGFillRGB24SubtractRow, IMGFillRGB24SubtractOpacity, IMGFillRGB24SubtractRow2,
     IMGFillRGB24SubtractRowOpacity, IMGFillRGB24SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGFillRGB24MultiplyInverted, IMGFillRGB24MultiplyInvertedRow, IMGFillRGB24MultiplyInvertedOpacity,
     IMGFillRGB24MultiplyInvertedRow2, IMGFillRGB24MultiplyInvertedRowOpacity,
     IMGFillRGB24MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGFillRGB24WeightedRow, IMGFillRGB24WeightedOpacity, IMGFillRGB24WeightedRow2,
     IMGFillRGB24WeightedRowOpacity, IMGFillRGB24WeightedRow2Opacity},
    // 28 screen
    {IMGFillLab24Screen, IMGFillLab24ScreenRow, IMGFillLab24ScreenOpacity, IMGFillLab24ScreenRow2,
     IMGFillLab24ScreenRowOpacity, IMGFillLab24ScreenRow2Opacity},
    // 29 overlay
    {IMGFillLab24Overlay, IMGFillLab24OverlayRow, IMGFillLab24OverlayOpacity, IMGFillLab24OverlayRow2,
     IMGFillLab24OverlayRowOpacity, IMGFillLab24OverlayRow2Opacity},
    // 30 soft light
    {IMGFillLab24SoftLight, IMGFillLab24SoftLightRow, IMGFillLab24SoftLightOpacity, IMGFillLab24SoftLightRow2,
     IMGFillLab24SoftLightRowOpacity, IMGFillLab24SoftLightRow2Opacity},
    // 31 hard light
    {IMGFillLab24HardLight, IMGFillLab24HardLightRow, IMGFillLab24HardLightOpacity, IMGFillLab24HardLightRow2,
     IMGFillLab24HardLightRowOpacity, IMGFillLab24HardLightRow2Opacity},
};
static_assert(sizeof(IMGFillOpTableLab24) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// CMYK32: no colour modes.
const IMGRowOps IMGFillOpTableCMYK32[] = {
    // 0 copy
    {IMGFillCMYK32Copy, IMGFillCMYK32CopyRow, IMGFillCMYK32CopyOpacity, IMGFillCMYK32CopyRow2,
     IMGFillCMYK32CopyRowOpacity, IMGFillCMYK32CopyRow2Opacity},
    // 1 and
    {IMGFillCMYK32And, IMGFillCMYK32AndRow, IMGFillCMYK32AndOpacity, IMGFillCMYK32AndRow2,
     IMGFillCMYK32AndRowOpacity, IMGFillCMYK32AndRow2Opacity},
    // 2 or
    {IMGFillCMYK32Or, IMGFillCMYK32OrRow, IMGFillCMYK32OrOpacity, IMGFillCMYK32OrRow2,
     IMGFillCMYK32OrRowOpacity, IMGFillCMYK32OrRow2Opacity},
    // 3 xor
    {IMGFillCMYK32Xor, IMGFillCMYK32XorRow, IMGFillCMYK32XorOpacity, IMGFillCMYK32XorRow2,
     IMGFillCMYK32XorRowOpacity, IMGFillCMYK32XorRow2Opacity},
    // 4 and not
    {IMGFillCMYK32AndNot, IMGFillCMYK32AndNotRow, IMGFillCMYK32AndNotOpacity, IMGFillCMYK32AndNotRow2,
     IMGFillCMYK32AndNotRowOpacity, IMGFillCMYK32AndNotRow2Opacity},
    // 5 invert
    {IMGFillCMYK32Invert, IMGFillCMYK32InvertRow, IMGFillCMYK32InvertOpacity, IMGFillCMYK32InvertRow2,
     IMGFillCMYK32InvertRowOpacity, IMGFillCMYK32InvertRow2Opacity},
    // 6 copy inverted
    {IMGFillCMYK32CopyInverted, IMGFillCMYK32CopyInvertedRow, IMGFillCMYK32CopyInvertedOpacity,
     IMGFillCMYK32CopyInvertedRow2, IMGFillCMYK32CopyInvertedRowOpacity,
     IMGFillCMYK32CopyInvertedRow2Opacity},
    // 7 add
    {IMGFillCMYK32Add, IMGFillCMYK32AddRow, IMGFillCMYK32AddOpacity, IMGFillCMYK32AddRow2,
     IMGFillCMYK32AddRowOpacity, IMGFillCMYK32AddRow2Opacity},
    // 8 add less maximum
    {IMGFillCMYK32AddLessMax, IMGFillCMYK32AddLessMaxRow, IMGFillCMYK32AddLessMaxOpacity,
     IMGFillCMYK32AddLessMaxRow2, IMGFillCMYK32AddLessMaxRowOpacity, IMGFillCMYK32AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGFillCMYK32Multiply, IMGFillCMYK32MultiplyRow, IMGFillCMYK32MultiplyOpacity, IMGFillCMYK32MultiplyRow2,
     IMGFillCMYK32MultiplyRowOpacity, IMGFillCMYK32MultiplyRow2Opacity},
    // 10 divide
    {IMGFillCMYK32Divide, IMGFillCMYK32DivideRow, IMGFillCMYK32DivideOpacity, IMGFillCMYK32DivideRow2,
     IMGFillCMYK32DivideRowOpacity, IMGFillCMYK32DivideRow2Opacity},
    // 11 lighter
    {IMGFillCMYK32Lighter, IMGFillCMYK32LighterRow, IMGFillCMYK32LighterOpacity, IMGFillCMYK32LighterRow2,
     IMGFillCMYK32LighterRowOpacity, IMGFillCMYK32LighterRow2Opacity},
    // 12 darker
    {IMGFillCMYK32Darker, IMGFillCMYK32DarkerRow, IMGFillCMYK32DarkerOpacity, IMGFillCMYK32DarkerRow2,
     IMGFillCMYK32DarkerRowOpacity, IMGFillCMYK32DarkerRow2Opacity},
    // 13 multiply lightness
    {IMGFillCMYK32MultiplyLightness, IMGFillCMYK32MultiplyLightnessRow, IMGFillCMYK32MultiplyLightnessOpacity,
     IMGFillCMYK32MultiplyLightnessRow2, IMGFillCMYK32MultiplyLightnessRowOpacity,
     IMGFillCMYK32MultiplyLightnessRow2Opacity},
    // 14 colour: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 15 hue: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 16 saturation: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 17 brightness: filled through RGB24
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 18 channel 0
    {IMGFillCMYK32Channel0, IMGFillCMYK32Channel0Row, IMGFillCMYK32Channel0Opacity, IMGFillCMYK32Channel0Row2,
     IMGFillCMYK32Channel0RowOpacity, IMGFillCMYK32Channel0Row2Opacity},
    // 19 channel 1
    {IMGFillCMYK32Channel1, IMGFillCMYK32Channel1Row, IMGFillCMYK32Channel1Opacity, IMGFillCMYK32Channel1Row2,
     IMGFillCMYK32Channel1RowOpacity, IMGFillCMYK32Channel1Row2Opacity},
    // 20 channel 2
    {IMGFillCMYK32Channel2, IMGFillCMYK32Channel2Row, IMGFillCMYK32Channel2Opacity, IMGFillCMYK32Channel2Row2,
     IMGFillCMYK32Channel2RowOpacity, IMGFillCMYK32Channel2Row2Opacity},
    // 21 channel 3
    {IMGFillCMYK32Channel3, IMGFillCMYK32Channel3Row, IMGFillCMYK32Channel3Opacity, IMGFillCMYK32Channel3Row2,
     IMGFillCMYK32Channel3RowOpacity, IMGFillCMYK32Channel3Row2Opacity},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {IMGFillCMYK32Difference, IMGFillCMYK32DifferenceRow, IMGFillCMYK32DifferenceOpacity,
     IMGFillCMYK32DifferenceRow2, IMGFillCMYK32DifferenceRowOpacity, IMGFillCMYK32DifferenceRow2Opacity},
    // 25 subtract
    {IMGFillCMYK32Subtract, IMGFillCMYK32SubtractRow, IMGFillCMYK32SubtractOpacity, IMGFillCMYK32SubtractRow2,
     IMGFillCMYK32SubtractRowOpacity, IMGFillCMYK32SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGFillCMYK32MultiplyInverted, IMGFillCMYK32MultiplyInvertedRow, IMGFillCMYK32MultiplyInvertedOpacity,
     IMGFillCMYK32MultiplyInvertedRow2, IMGFillCMYK32MultiplyInvertedRowOpacity,
     IMGFillCMYK32MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGFillCMYK32WeightedRow, IMGFillCMYK32WeightedOpacity, IMGFillCMYK32WeightedRow2,
     IMGFillCMYK32WeightedRowOpacity, IMGFillCMYK32WeightedRow2Opacity},
    // 28 screen
    {IMGFillCMYK32Screen, IMGFillCMYK32ScreenRow, IMGFillCMYK32ScreenOpacity, IMGFillCMYK32ScreenRow2,
     IMGFillCMYK32ScreenRowOpacity, IMGFillCMYK32ScreenRow2Opacity},
    // 29 overlay
    {IMGFillCMYK32Overlay, IMGFillCMYK32OverlayRow, IMGFillCMYK32OverlayOpacity, IMGFillCMYK32OverlayRow2,
     IMGFillCMYK32OverlayRowOpacity, IMGFillCMYK32OverlayRow2Opacity},
    // 30 soft light
    {IMGFillCMYK32SoftLight, IMGFillCMYK32SoftLightRow, IMGFillCMYK32SoftLightOpacity,
     IMGFillCMYK32SoftLightRow2, IMGFillCMYK32SoftLightRowOpacity, IMGFillCMYK32SoftLightRow2Opacity},
    // 31 hard light
    {IMGFillCMYK32HardLight, IMGFillCMYK32HardLightRow, IMGFillCMYK32HardLightOpacity,
     IMGFillCMYK32HardLightRow2, IMGFillCMYK32HardLightRowOpacity, IMGFillCMYK32HardLightRow2Opacity},
};
static_assert(sizeof(IMGFillOpTableCMYK32) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// GRAY8 and MASK8: complete, no empty cell.
const IMGRowOps IMGFillOpTableGray8[] = {
    // 0 copy
    {IMGFillGray8Copy, IMGFillGray8CopyRow, IMGFillGray8CopyOpacity, IMGFillGray8CopyRow2,
     IMGFillGray8CopyRowOpacity, IMGFillGray8CopyRow2Opacity},
    // 1 and
    {IMGFillGray8And, IMGFillGray8AndRow, IMGFillGray8AndOpacity, IMGFillGray8AndRow2,
     IMGFillGray8AndRowOpacity, IMGFillGray8AndRow2Opacity},
    // 2 or
    {IMGFillGray8Or, IMGFillGray8OrRow, IMGFillGray8OrOpacity, IMGFillGray8OrRow2, IMGFillGray8OrRowOpacity,
     IMGFillGray8OrRow2Opacity},
    // 3 xor
    {IMGFillGray8Xor, IMGFillGray8XorRow, IMGFillGray8XorOpacity, IMGFillGray8XorRow2,
     IMGFillGray8XorRowOpacity, IMGFillGray8XorRow2Opacity},
    // 4 and not
    {IMGFillGray8AndNot, IMGFillGray8AndNotRow, IMGFillGray8AndNotOpacity, IMGFillGray8AndNotRow2,
     IMGFillGray8AndNotRowOpacity, IMGFillGray8AndNotRow2Opacity},
    // 5 invert
    {IMGFillGray8Invert, IMGFillGray8InvertRow, IMGFillGray8InvertOpacity, IMGFillGray8InvertRow2,
     IMGFillGray8InvertRowOpacity, IMGFillGray8InvertRow2Opacity},
    // 6 copy inverted
    {IMGFillGray8CopyInverted, IMGFillGray8CopyInvertedRow, IMGFillGray8CopyInvertedOpacity,
     IMGFillGray8CopyInvertedRow2, IMGFillGray8CopyInvertedRowOpacity, IMGFillGray8CopyInvertedRow2Opacity},
    // 7 add
    {IMGFillGray8Add, IMGFillGray8AddRow, IMGFillGray8AddOpacity, IMGFillGray8AddRow2,
     IMGFillGray8AddRowOpacity, IMGFillGray8AddRow2Opacity},
    // 8 add less maximum
    {IMGFillGray8AddLessMax, IMGFillGray8AddLessMaxRow, IMGFillGray8AddLessMaxOpacity,
     IMGFillGray8AddLessMaxRow2, IMGFillGray8AddLessMaxRowOpacity, IMGFillGray8AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGFillGray8Multiply, IMGFillGray8MultiplyRow, IMGFillGray8MultiplyOpacity, IMGFillGray8MultiplyRow2,
     IMGFillGray8MultiplyRowOpacity, IMGFillGray8MultiplyRow2Opacity},
    // 10 divide
    {IMGFillGray8Divide, IMGFillGray8DivideRow, IMGFillGray8DivideOpacity, IMGFillGray8DivideRow2,
     IMGFillGray8DivideRowOpacity, IMGFillGray8DivideRow2Opacity},
    // 11 lighter
    {IMGFillGray8Lighter, IMGFillGray8LighterRow, IMGFillGray8LighterOpacity, IMGFillGray8LighterRow2,
     IMGFillGray8LighterRowOpacity, IMGFillGray8LighterRow2Opacity},
    // 12 darker
    {IMGFillGray8Darker, IMGFillGray8DarkerRow, IMGFillGray8DarkerOpacity, IMGFillGray8DarkerRow2,
     IMGFillGray8DarkerRowOpacity, IMGFillGray8DarkerRow2Opacity},
    // 13 multiply lightness: as multiply
    {IMGFillGray8Multiply, IMGFillGray8MultiplyRow, IMGFillGray8MultiplyOpacity, IMGFillGray8MultiplyRow2,
     IMGFillGray8MultiplyRowOpacity, IMGFillGray8MultiplyRow2Opacity},
    // 14 colour
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 15 hue
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 16 saturation
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 17 brightness
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 18 channel 0: as copy
    {IMGFillGray8Copy, IMGFillGray8CopyRow, IMGFillGray8CopyOpacity, IMGFillGray8CopyRow2,
     IMGFillGray8CopyRowOpacity, IMGFillGray8CopyRow2Opacity},
    // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {IMGFillGray8Difference, IMGFillGray8DifferenceRow, IMGFillGray8DifferenceOpacity,
     IMGFillGray8DifferenceRow2, IMGFillGray8DifferenceRowOpacity, IMGFillGray8DifferenceRow2Opacity},
    // 25 subtract
    {IMGFillGray8Subtract, IMGFillGray8SubtractRow, IMGFillGray8SubtractOpacity, IMGFillGray8SubtractRow2,
     IMGFillGray8SubtractRowOpacity, IMGFillGray8SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGFillGray8MultiplyInverted, IMGFillGray8MultiplyInvertedRow, IMGFillGray8MultiplyInvertedOpacity,
     IMGFillGray8MultiplyInvertedRow2, IMGFillGray8MultiplyInvertedRowOpacity,
     IMGFillGray8MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGFillGray8WeightedRow, IMGFillGray8WeightedOpacity, IMGFillGray8WeightedRow2,
     IMGFillGray8WeightedRowOpacity, IMGFillGray8WeightedRow2Opacity},
    // 28 screen
    {IMGFillGray8Screen, IMGFillGray8ScreenRow, IMGFillGray8ScreenOpacity, IMGFillGray8ScreenRow2,
     IMGFillGray8ScreenRowOpacity, IMGFillGray8ScreenRow2Opacity},
    // 29 overlay
    {IMGFillGray8Overlay, IMGFillGray8OverlayRow, IMGFillGray8OverlayOpacity, IMGFillGray8OverlayRow2,
     IMGFillGray8OverlayRowOpacity, IMGFillGray8OverlayRow2Opacity},
    // 30 soft light
    {IMGFillGray8SoftLight, IMGFillGray8SoftLightRow, IMGFillGray8SoftLightOpacity, IMGFillGray8SoftLightRow2,
     IMGFillGray8SoftLightRowOpacity, IMGFillGray8SoftLightRow2Opacity},
    // 31 hard light
    {IMGFillGray8HardLight, IMGFillGray8HardLightRow, IMGFillGray8HardLightOpacity, IMGFillGray8HardLightRow2,
     IMGFillGray8HardLightRowOpacity, IMGFillGray8HardLightRow2Opacity},
};
static_assert(sizeof(IMGFillOpTableGray8) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// PALETTE at 8 bits a pixel: copies only.
const IMGRowOps IMGFillOpTablePalette8[] = {
    // 0 copy: the plain cell stores the index
    {IMGFillGray8Copy, IMGFillPalette8CopyRow, IMGFillPalette8CopyOpacity, IMGFillPalette8CopyRow2,
     IMGFillPalette8CopyRowOpacity, IMGFillPalette8CopyRow2Opacity},
    // 1 and
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 2 or
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 3 xor
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 4 and not
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 5 invert
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 6 copy inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 7 add
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 8 add less maximum
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 9 multiply
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 10 divide
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 11 lighter
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 12 darker
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 17 brightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 18 channel 0
    {IMGFillGray8Copy, IMGFillPalette8CopyRow, IMGFillPalette8CopyOpacity, IMGFillPalette8CopyRow2,
     IMGFillPalette8CopyRowOpacity, IMGFillPalette8CopyRow2Opacity},
    // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 25 subtract
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 26 multiply inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 27 weighted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 28 screen
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 29 overlay
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 30 soft light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 31 hard light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
static_assert(sizeof(IMGFillOpTablePalette8) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// BITMAP1: each mode read on 1-bit values.
const IMGRowOps IMGFillOpTableBitmap1[] = {
    // 0 copy
    {IMGFillBitmap1Copy, IMGFillBitmap1CopyRow, IMGFillBitmap1CopyOpacity, IMGFillBitmap1CopyRow2,
     IMGFillBitmap1CopyRowOpacity, IMGFillBitmap1CopyRow2Opacity},
    // 1 and
    {IMGFillBitmap1And, IMGFillBitmap1AndRow, IMGFillBitmap1AndOpacity, IMGFillBitmap1AndRow2,
     IMGFillBitmap1AndRowOpacity, IMGFillBitmap1AndRow2Opacity},
    // 2 or
    {IMGFillBitmap1Or, IMGFillBitmap1OrRow, IMGFillBitmap1OrOpacity, IMGFillBitmap1OrRow2,
     IMGFillBitmap1OrRowOpacity, IMGFillBitmap1OrRow2Opacity},
    // 3 xor
    {IMGFillBitmap1Xor, IMGFillBitmap1XorRow, IMGFillBitmap1XorOpacity, IMGFillBitmap1XorRow2,
     IMGFillBitmap1XorRowOpacity, IMGFillBitmap1XorRow2Opacity},
    // 4 and not
    {IMGFillBitmap1AndNot, IMGFillBitmap1AndNotRow, IMGFillBitmap1AndNotOpacity, IMGFillBitmap1AndNotRow2,
     IMGFillBitmap1AndNotRowOpacity, IMGFillBitmap1AndNotRow2Opacity},
    // 5 invert
    {IMGFillBitmap1Invert, IMGFillBitmap1InvertRow, IMGFillBitmap1InvertOpacity, IMGFillBitmap1InvertRow2,
     IMGFillBitmap1InvertRowOpacity, IMGFillBitmap1InvertRow2Opacity},
    // 6 copy inverted
    {IMGFillBitmap1CopyInverted, IMGFillBitmap1CopyInvertedRow, IMGFillBitmap1CopyInvertedOpacity,
     IMGFillBitmap1CopyInvertedRow2, IMGFillBitmap1CopyInvertedRowOpacity,
     IMGFillBitmap1CopyInvertedRow2Opacity},
    // 7 add
    {IMGFillBitmap1Or, IMGFillBitmap1OrRow, IMGFillBitmap1OrOpacity, IMGFillBitmap1OrRow2,
     IMGFillBitmap1OrRowOpacity, IMGFillBitmap1OrRow2Opacity},
    // 8 add less maximum
    {IMGFillBitmap1And, IMGFillBitmap1AndRow, IMGFillBitmap1AndOpacity, IMGFillBitmap1AndRow2,
     IMGFillBitmap1AndRowOpacity, IMGFillBitmap1AndRow2Opacity},
    // 9 multiply
    {IMGFillBitmap1And, IMGFillBitmap1AndRow, IMGFillBitmap1AndOpacity, IMGFillBitmap1AndRow2,
     IMGFillBitmap1AndRowOpacity, IMGFillBitmap1AndRow2Opacity},
    // 10 divide: filled through GRAY8
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 11 lighter
    {IMGFillBitmap1Or, IMGFillBitmap1OrRow, IMGFillBitmap1OrOpacity, IMGFillBitmap1OrRow2,
     IMGFillBitmap1OrRowOpacity, IMGFillBitmap1OrRow2Opacity},
    // 12 darker
    {IMGFillBitmap1And, IMGFillBitmap1AndRow, IMGFillBitmap1AndOpacity, IMGFillBitmap1AndRow2,
     IMGFillBitmap1AndRowOpacity, IMGFillBitmap1AndRow2Opacity},
    // 13 multiply lightness: filled through GRAY8
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 14 colour
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 15 hue
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 16 saturation
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 17 brightness
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 18 channel 0
    {IMGFillBitmap1Copy, IMGFillBitmap1CopyRow, IMGFillBitmap1CopyOpacity, IMGFillBitmap1CopyRow2,
     IMGFillBitmap1CopyRowOpacity, IMGFillBitmap1CopyRow2Opacity},
    // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {IMGFillBitmap1Xor, IMGFillBitmap1XorRow, IMGFillBitmap1XorOpacity, IMGFillBitmap1XorRow2,
     IMGFillBitmap1XorRowOpacity, IMGFillBitmap1XorRow2Opacity},
    // 25 subtract
    {IMGFillBitmap1AndNot, IMGFillBitmap1AndNotRow, IMGFillBitmap1AndNotOpacity, IMGFillBitmap1AndNotRow2,
     IMGFillBitmap1AndNotRowOpacity, IMGFillBitmap1AndNotRow2Opacity},
    // 26 multiply inverted
    {IMGFillBitmap1AndNot, IMGFillBitmap1AndNotRow, IMGFillBitmap1AndNotOpacity, IMGFillBitmap1AndNotRow2,
     IMGFillBitmap1AndNotRowOpacity, IMGFillBitmap1AndNotRow2Opacity},
    // 27 weighted: filled through GRAY8
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 28 screen
    {IMGFillBitmap1Or, IMGFillBitmap1OrRow, IMGFillBitmap1OrOpacity, IMGFillBitmap1OrRow2,
     IMGFillBitmap1OrRowOpacity, IMGFillBitmap1OrRow2Opacity},
    // 29 overlay
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 30 soft light
    {IMGFillBitmap1Copy, IMGFillBitmap1CopyRow, IMGFillBitmap1CopyOpacity, IMGFillBitmap1CopyRow2,
     IMGFillBitmap1CopyRowOpacity, IMGFillBitmap1CopyRow2Opacity},
    // 31 hard light
    {IMGFillBitmap1Copy, IMGFillBitmap1CopyRow, IMGFillBitmap1CopyOpacity, IMGFillBitmap1CopyRow2,
     IMGFillBitmap1CopyRowOpacity, IMGFillBitmap1CopyRow2Opacity},
};
static_assert(sizeof(IMGFillOpTableBitmap1) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// RGB48: copies only; the channel rows change nothing.
const IMGRowOps IMGFillOpTableRGB48[] = {
    // 0 copy
    {IMGFillRGB48Copy, IMGFillRGB48CopyRow, IMGFillRGB48CopyOpacity, IMGFillRGB48CopyRow2,
     IMGFillRGB48CopyRowOpacity, IMGFillRGB48CopyRow2Opacity},
    // 1 and
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 2 or
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 3 xor
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 4 and not
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 5 invert
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 6 copy inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 7 add
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 8 add less maximum
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 9 multiply
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 10 divide
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 11 lighter
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 12 darker
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 17 brightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 18 channel 0
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 25 subtract
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 26 multiply inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 27 weighted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 28 screen
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 29 overlay
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 30 soft light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 31 hard light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
static_assert(sizeof(IMGFillOpTableRGB48) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// GRAY16: copies only; the channel rows change nothing.
const IMGRowOps IMGFillOpTableGray16[] = {
    // 0 copy
    {IMGFillGray16Copy, IMGFillGray16CopyRow, IMGFillGray16CopyOpacity, IMGFillGray16CopyRow2,
     IMGFillGray16CopyRowOpacity, IMGFillGray16CopyRow2Opacity},
    // 1 and
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 2 or
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 3 xor
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 4 and not
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 5 invert
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 6 copy inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 7 add
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 8 add less maximum
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 9 multiply
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 10 divide
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 11 lighter
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 12 darker
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 17 brightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 18 channel 0
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 23 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},
    // 24 difference
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 25 subtract
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 26 multiply inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 27 weighted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 28 screen
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 29 overlay
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 30 soft light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // 31 hard light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
static_assert(sizeof(IMGFillOpTableGray16) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");
