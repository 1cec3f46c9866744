// The ten kernel tables: eight merge-op tables, one per pixel-type group,
// and the two channel-op tables. One record of six cells (IMGWeighting order)
// per mode; a cell is a kernel, nullptr (the type has no kernel for that mode
// and weighting: the engine works through another type or refuses) or
// NoOperation (the mode changes nothing). Cells that hold a kernel of another
// row or table keep that kernel's name.
#include "shared/base/noop.h"
#include "raster/merge/mergeops.h"

// RGB24: complete, no empty cell.
const IMGRowOps IMGMergeOpTableRGB24[] = {
    // 0 copy
    {IMGMergeRGB24Copy, IMGMergeRGB24CopyRow, IMGMergeRGB24CopyOpacity, IMGMergeRGB24CopyRow2,
     IMGMergeRGB24CopyRowOpacity, IMGMergeRGB24CopyRow2Opacity},
    // 1 and
    {IMGMergeRGB24And, IMGMergeRGB24AndRow, IMGMergeRGB24AndOpacity, IMGMergeRGB24AndRow2,
     IMGMergeRGB24AndRowOpacity, IMGMergeRGB24AndRow2Opacity},
    // 2 or
    {IMGMergeRGB24Or, IMGMergeRGB24OrRow, IMGMergeRGB24OrOpacity, IMGMergeRGB24OrRow2,
     IMGMergeRGB24OrRowOpacity, IMGMergeRGB24OrRow2Opacity},
    // 3 xor
    {IMGMergeRGB24Xor, IMGMergeRGB24XorRow, IMGMergeRGB24XorOpacity, IMGMergeRGB24XorRow2,
     IMGMergeRGB24XorRowOpacity, IMGMergeRGB24XorRow2Opacity},
    // 4 and not
    {IMGMergeRGB24AndNot, IMGMergeRGB24AndNotRow, IMGMergeRGB24AndNotOpacity, IMGMergeRGB24AndNotRow2,
     IMGMergeRGB24AndNotRowOpacity, IMGMergeRGB24AndNotRow2Opacity},
    // 5 invert
    {IMGMergeRGB24Invert, IMGMergeRGB24InvertRow, IMGMergeRGB24InvertOpacity, IMGMergeRGB24InvertRow2,
     IMGMergeRGB24InvertRowOpacity, IMGMergeRGB24InvertRow2Opacity},
    // 6 copy inverted
    {IMGMergeRGB24CopyInverted, IMGMergeRGB24CopyInvertedRow, IMGMergeRGB24CopyInvertedOpacity,
     IMGMergeRGB24CopyInvertedRow2, IMGMergeRGB24CopyInvertedRowOpacity,
     IMGMergeRGB24CopyInvertedRow2Opacity},
    // 7 add
    {IMGMergeRGB24Add, IMGMergeRGB24AddRow, IMGMergeRGB24AddOpacity, IMGMergeRGB24AddRow2,
     IMGMergeRGB24AddRowOpacity, IMGMergeRGB24AddRow2Opacity},
    // 8 add less maximum
    {IMGMergeRGB24AddLessMax, IMGMergeRGB24AddLessMaxRow, IMGMergeRGB24AddLessMaxOpacity,
     IMGMergeRGB24AddLessMaxRow2, IMGMergeRGB24AddLessMaxRowOpacity, IMGMergeRGB24AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGMergeRGB24Multiply, IMGMergeRGB24MultiplyRow, IMGMergeRGB24MultiplyOpacity, IMGMergeRGB24MultiplyRow2,
     IMGMergeRGB24MultiplyRowOpacity, IMGMergeRGB24MultiplyRow2Opacity},
    // 10 divide
    {IMGMergeRGB24Divide, IMGMergeRGB24DivideRow, IMGMergeRGB24DivideOpacity, IMGMergeRGB24DivideRow2,
     IMGMergeRGB24DivideRowOpacity, IMGMergeRGB24DivideRow2Opacity},
    // 11 lighter
    {IMGMergeRGB24Lighter, IMGMergeRGB24LighterRow, IMGMergeRGB24LighterOpacity, IMGMergeRGB24LighterRow2,
     IMGMergeRGB24LighterRowOpacity, IMGMergeRGB24LighterRow2Opacity},
    // 12 darker
    {IMGMergeRGB24Darker, IMGMergeRGB24DarkerRow, IMGMergeRGB24DarkerOpacity, IMGMergeRGB24DarkerRow2,
     IMGMergeRGB24DarkerRowOpacity, IMGMergeRGB24DarkerRow2Opacity},
    // 13 multiply lightness
    {IMGMergeRGB24MultiplyLightness, IMGMergeRGB24MultiplyLightnessRow, IMGMergeRGB24MultiplyLightnessOpacity,
     IMGMergeRGB24MultiplyLightnessRow2, IMGMergeRGB24MultiplyLightnessRowOpacity,
     IMGMergeRGB24MultiplyLightnessRow2Opacity},
    // 14 colour
    {IMGMergeRGB24Color, IMGMergeRGB24ColorRow, IMGMergeRGB24ColorOpacity, IMGMergeRGB24ColorRow2,
     IMGMergeRGB24ColorRowOpacity, IMGMergeRGB24ColorRow2Opacity},
    // 15 hue
    {IMGMergeRGB24Hue, IMGMergeRGB24HueRow, IMGMergeRGB24HueOpacity, IMGMergeRGB24HueRow2,
     IMGMergeRGB24HueRowOpacity, IMGMergeRGB24HueRow2Opacity},
    // 16 saturation
    {IMGMergeRGB24Saturation, IMGMergeRGB24SaturationRow, IMGMergeRGB24SaturationOpacity,
     IMGMergeRGB24SaturationRow2, IMGMergeRGB24SaturationRowOpacity, IMGMergeRGB24SaturationRow2Opacity},
    // 17 brightness
    {IMGMergeRGB24Brightness, IMGMergeRGB24BrightnessRow, IMGMergeRGB24BrightnessOpacity,
     IMGMergeRGB24BrightnessRow2, IMGMergeRGB24BrightnessRowOpacity, IMGMergeRGB24BrightnessRow2Opacity},
    // 18 channel 0
    {IMGMergeRGB24Channel0, IMGMergeRGB24Channel0Row, IMGMergeRGB24Channel0Opacity, IMGMergeRGB24Channel0Row2,
     IMGMergeRGB24Channel0RowOpacity, IMGMergeRGB24Channel0Row2Opacity},
    // 19 channel 1
    {IMGMergeRGB24Channel1, IMGMergeRGB24Channel1Row, IMGMergeRGB24Channel1Opacity, IMGMergeRGB24Channel1Row2,
     IMGMergeRGB24Channel1RowOpacity, IMGMergeRGB24Channel1Row2Opacity},
    // 20 channel 2
    {IMGMergeRGB24Channel2, IMGMergeRGB24Channel2Row, IMGMergeRGB24Channel2Opacity, IMGMergeRGB24Channel2Row2,
     IMGMergeRGB24Channel2RowOpacity, IMGMergeRGB24Channel2Row2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference
    {IMGMergeRGB24Difference, IMGMergeRGB24DifferenceRow, IMGMergeRGB24DifferenceOpacity,
     IMGMergeRGB24DifferenceRow2, IMGMergeRGB24DifferenceRowOpacity, IMGMergeRGB24DifferenceRow2Opacity},
    // 25 subtract
    {IMGMergeRGB24Subtract, IMGMergeRGB24SubtractRow, IMGMergeRGB24SubtractOpacity, IMGMergeRGB24SubtractRow2,
     IMGMergeRGB24SubtractRowOpacity, IMGMergeRGB24SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGMergeRGB24MultiplyInverted, IMGMergeRGB24MultiplyInvertedRow, IMGMergeRGB24MultiplyInvertedOpacity,
     IMGMergeRGB24MultiplyInvertedRow2, IMGMergeRGB24MultiplyInvertedRowOpacity,
     IMGMergeRGB24MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGMergeRGB24WeightedRow, IMGMergeRGB24WeightedOpacity, IMGMergeRGB24WeightedRow2,
     IMGMergeRGB24WeightedRowOpacity, IMGMergeRGB24WeightedRow2Opacity},
    // 28 screen
    {IMGMergeRGB24Screen, IMGMergeRGB24ScreenRow, IMGMergeRGB24ScreenOpacity, IMGMergeRGB24ScreenRow2,
     IMGMergeRGB24ScreenRowOpacity, IMGMergeRGB24ScreenRow2Opacity},
    // 29 overlay
    {IMGMergeRGB24Overlay, IMGMergeRGB24OverlayRow, IMGMergeRGB24OverlayOpacity, IMGMergeRGB24OverlayRow2,
     IMGMergeRGB24OverlayRowOpacity, IMGMergeRGB24OverlayRow2Opacity},
    // 30 soft light
    {IMGMergeRGB24SoftLight, IMGMergeRGB24SoftLightRow, IMGMergeRGB24SoftLightOpacity,
     IMGMergeRGB24SoftLightRow2, IMGMergeRGB24SoftLightRowOpacity, IMGMergeRGB24SoftLightRow2Opacity},
    // 31 hard light
    {IMGMergeRGB24HardLight, IMGMergeRGB24HardLightRow, IMGMergeRGB24HardLightOpacity,
     IMGMergeRGB24HardLightRow2, IMGMergeRGB24HardLightRowOpacity, IMGMergeRGB24HardLightRow2Opacity},
};
static_assert(sizeof(IMGMergeOpTableRGB24) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// LAB24: its own kernels where the lightness channel matters, the RGB24
// kernels elsewhere; no colour modes.
const IMGRowOps IMGMergeOpTableLab24[] = {
    // 0 copy
    {IMGMergeRGB24Copy, IMGMergeRGB24CopyRow, IMGMergeRGB24CopyOpacity, IMGMergeRGB24CopyRow2,
     IMGMergeRGB24CopyRowOpacity, IMGMergeRGB24CopyRow2Opacity},
    // 1 and
    {IMGMergeRGB24And, IMGMergeRGB24AndRow, IMGMergeRGB24AndOpacity, IMGMergeRGB24AndRow2,
     IMGMergeRGB24AndRowOpacity, IMGMergeRGB24AndRow2Opacity},
    // 2 or
    {IMGMergeRGB24Or, IMGMergeRGB24OrRow, IMGMergeRGB24OrOpacity, IMGMergeRGB24OrRow2,
     IMGMergeRGB24OrRowOpacity, IMGMergeRGB24OrRow2Opacity},
    // 3 xor
    {IMGMergeRGB24Xor, IMGMergeRGB24XorRow, IMGMergeRGB24XorOpacity, IMGMergeRGB24XorRow2,
     IMGMergeRGB24XorRowOpacity, IMGMergeRGB24XorRow2Opacity},
    // 4 and not
    {IMGMergeRGB24AndNot, IMGMergeRGB24AndNotRow, IMGMergeRGB24AndNotOpacity, IMGMergeRGB24AndNotRow2,
     IMGMergeRGB24AndNotRowOpacity, IMGMergeRGB24AndNotRow2Opacity},
    // 5 invert
    {IMGMergeRGB24Invert, IMGMergeRGB24InvertRow, IMGMergeRGB24InvertOpacity, IMGMergeRGB24InvertRow2,
     IMGMergeRGB24InvertRowOpacity, IMGMergeRGB24InvertRow2Opacity},
    // 6 copy inverted
    {IMGMergeRGB24CopyInverted, IMGMergeRGB24CopyInvertedRow, IMGMergeRGB24CopyInvertedOpacity,
     IMGMergeRGB24CopyInvertedRow2, IMGMergeRGB24CopyInvertedRowOpacity,
     IMGMergeRGB24CopyInvertedRow2Opacity},
    // 7 add
    {IMGMergeRGB24Add, IMGMergeRGB24AddRow, IMGMergeRGB24AddOpacity, IMGMergeRGB24AddRow2,
     IMGMergeRGB24AddRowOpacity, IMGMergeRGB24AddRow2Opacity},
    // 8 add less maximum
    {IMGMergeRGB24AddLessMax, IMGMergeRGB24AddLessMaxRow, IMGMergeRGB24AddLessMaxOpacity,
     IMGMergeRGB24AddLessMaxRow2, IMGMergeRGB24AddLessMaxRowOpacity, IMGMergeRGB24AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGMergeLab24Multiply, IMGMergeLab24MultiplyRow, IMGMergeLab24MultiplyOpacity, IMGMergeLab24MultiplyRow2,
     IMGMergeLab24MultiplyRowOpacity, IMGMergeLab24MultiplyRow2Opacity},
    // 10 divide
    {IMGMergeRGB24Divide, IMGMergeRGB24DivideRow, IMGMergeRGB24DivideOpacity, IMGMergeRGB24DivideRow2,
     IMGMergeRGB24DivideRowOpacity, IMGMergeRGB24DivideRow2Opacity},
    // 11 lighter
    {IMGMergeLab24Lighter, IMGMergeLab24LighterRow, IMGMergeLab24LighterOpacity, IMGMergeLab24LighterRow2,
     IMGMergeLab24LighterRowOpacity, IMGMergeLab24LighterRow2Opacity},
    // 12 darker
    {IMGMergeLab24Darker, IMGMergeLab24DarkerRow, IMGMergeLab24DarkerOpacity, IMGMergeLab24DarkerRow2,
     IMGMergeLab24DarkerRowOpacity, IMGMergeLab24DarkerRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 16 saturation
    // 17 brightness: replaces the lightness
    {IMGMergeRGB24Channel0, IMGMergeRGB24Channel0Row, IMGMergeRGB24Channel0Opacity, IMGMergeRGB24Channel0Row2,
     IMGMergeRGB24Channel0RowOpacity, IMGMergeRGB24Channel0Row2Opacity},
    // 18 channel 0
    {IMGMergeRGB24Channel0, IMGMergeRGB24Channel0Row, IMGMergeRGB24Channel0Opacity, IMGMergeRGB24Channel0Row2,
     IMGMergeRGB24Channel0RowOpacity, IMGMergeRGB24Channel0Row2Opacity},
    // 19 channel 1
    {IMGMergeRGB24Channel1, IMGMergeRGB24Channel1Row, IMGMergeRGB24Channel1Opacity, IMGMergeRGB24Channel1Row2,
     IMGMergeRGB24Channel1RowOpacity, IMGMergeRGB24Channel1Row2Opacity},
    // 20 channel 2
    {IMGMergeRGB24Channel2, IMGMergeRGB24Channel2Row, IMGMergeRGB24Channel2Opacity, IMGMergeRGB24Channel2Row2,
     IMGMergeRGB24Channel2RowOpacity, IMGMergeRGB24Channel2Row2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference
    {IMGMergeRGB24Difference, IMGMergeRGB24DifferenceRow, IMGMergeRGB24DifferenceOpacity,
     IMGMergeRGB24DifferenceRow2, IMGMergeRGB24DifferenceRowOpacity, IMGMergeRGB24DifferenceRow2Opacity},
    // 25 subtract
    {IMGMergeRGB24Subtract, IMGMergeRGB24SubtractRow, IMGMergeRGB24SubtractOpacity, IMGMergeRGB24SubtractRow2,
     IMGMergeRGB24SubtractRowOpacity, IMGMergeRGB24SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGMergeRGB24MultiplyInverted, IMGMergeRGB24MultiplyInvertedRow, IMGMergeRGB24MultiplyInvertedOpacity,
     IMGMergeRGB24MultiplyInvertedRow2, IMGMergeRGB24MultiplyInvertedRowOpacity,
     IMGMergeRGB24MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGMergeRGB24WeightedRow, IMGMergeRGB24WeightedOpacity, IMGMergeRGB24WeightedRow2,
     IMGMergeRGB24WeightedRowOpacity, IMGMergeRGB24WeightedRow2Opacity},
    // 28 screen
    {IMGMergeLab24Screen, IMGMergeLab24ScreenRow, IMGMergeLab24ScreenOpacity, IMGMergeLab24ScreenRow2,
     IMGMergeLab24ScreenRowOpacity, IMGMergeLab24ScreenRow2Opacity},
    // 29 overlay
    {IMGMergeRGB24Overlay, IMGMergeRGB24OverlayRow, IMGMergeRGB24OverlayOpacity, IMGMergeRGB24OverlayRow2,
     IMGMergeRGB24OverlayRowOpacity, IMGMergeRGB24OverlayRow2Opacity},
    // 30 soft light
    {IMGMergeRGB24SoftLight, IMGMergeRGB24SoftLightRow, IMGMergeRGB24SoftLightOpacity,
     IMGMergeRGB24SoftLightRow2, IMGMergeRGB24SoftLightRowOpacity, IMGMergeRGB24SoftLightRow2Opacity},
    // 31 hard light
    {IMGMergeRGB24HardLight, IMGMergeRGB24HardLightRow, IMGMergeRGB24HardLightOpacity,
     IMGMergeRGB24HardLightRow2, IMGMergeRGB24HardLightRowOpacity, IMGMergeRGB24HardLightRow2Opacity},
};
static_assert(sizeof(IMGMergeOpTableLab24) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// CMYK32: no colour modes.
const IMGRowOps IMGMergeOpTableCMYK32[] = {
    // 0 copy
    {IMGMergeCMYK32Copy, IMGMergeCMYK32CopyRow, IMGMergeCMYK32CopyOpacity, IMGMergeCMYK32CopyRow2,
     IMGMergeCMYK32CopyRowOpacity, IMGMergeCMYK32CopyRow2Opacity},
    // 1 and
    {IMGMergeCMYK32And, IMGMergeCMYK32AndRow, IMGMergeCMYK32AndOpacity, IMGMergeCMYK32AndRow2,
     IMGMergeCMYK32AndRowOpacity, IMGMergeCMYK32AndRow2Opacity},
    // 2 or
    {IMGMergeCMYK32Or, IMGMergeCMYK32OrRow, IMGMergeCMYK32OrOpacity, IMGMergeCMYK32OrRow2,
     IMGMergeCMYK32OrRowOpacity, IMGMergeCMYK32OrRow2Opacity},
    // 3 xor
    {IMGMergeCMYK32Xor, IMGMergeCMYK32XorRow, IMGMergeCMYK32XorOpacity, IMGMergeCMYK32XorRow2,
     IMGMergeCMYK32XorRowOpacity, IMGMergeCMYK32XorRow2Opacity},
    // 4 and not
    {IMGMergeCMYK32AndNot, IMGMergeCMYK32AndNotRow, IMGMergeCMYK32AndNotOpacity, IMGMergeCMYK32AndNotRow2,
     IMGMergeCMYK32AndNotRowOpacity, IMGMergeCMYK32AndNotRow2Opacity},
    // 5 invert
    {IMGMergeCMYK32Invert, IMGMergeCMYK32InvertRow, IMGMergeCMYK32InvertOpacity, IMGMergeCMYK32InvertRow2,
     IMGMergeCMYK32InvertRowOpacity, IMGMergeCMYK32InvertRow2Opacity},
    // 6 copy inverted
    {IMGMergeCMYK32CopyInverted, IMGMergeCMYK32CopyInvertedRow, IMGMergeCMYK32CopyInvertedOpacity,
     IMGMergeCMYK32CopyInvertedRow2, IMGMergeCMYK32CopyInvertedRowOpacity,
     IMGMergeCMYK32CopyInvertedRow2Opacity},
    // 7 add
    {IMGMergeCMYK32Add, IMGMergeCMYK32AddRow, IMGMergeCMYK32AddOpacity, IMGMergeCMYK32AddRow2,
     IMGMergeCMYK32AddRowOpacity, IMGMergeCMYK32AddRow2Opacity},
    // 8 add less maximum
    {IMGMergeCMYK32AddLessMax, IMGMergeCMYK32AddLessMaxRow, IMGMergeCMYK32AddLessMaxOpacity,
     IMGMergeCMYK32AddLessMaxRow2, IMGMergeCMYK32AddLessMaxRowOpacity, IMGMergeCMYK32AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGMergeCMYK32Multiply, IMGMergeCMYK32MultiplyRow, IMGMergeCMYK32MultiplyOpacity,
     IMGMergeCMYK32MultiplyRow2, IMGMergeCMYK32MultiplyRowOpacity, IMGMergeCMYK32MultiplyRow2Opacity},
    // 10 divide
    {IMGMergeCMYK32Divide, IMGMergeCMYK32DivideRow, IMGMergeCMYK32DivideOpacity, IMGMergeCMYK32DivideRow2,
     IMGMergeCMYK32DivideRowOpacity, IMGMergeCMYK32DivideRow2Opacity},
    // 11 lighter
    {IMGMergeCMYK32Lighter, IMGMergeCMYK32LighterRow, IMGMergeCMYK32LighterOpacity, IMGMergeCMYK32LighterRow2,
     IMGMergeCMYK32LighterRowOpacity, IMGMergeCMYK32LighterRow2Opacity},
    // 12 darker
    {IMGMergeCMYK32Darker, IMGMergeCMYK32DarkerRow, IMGMergeCMYK32DarkerOpacity, IMGMergeCMYK32DarkerRow2,
     IMGMergeCMYK32DarkerRowOpacity, IMGMergeCMYK32DarkerRow2Opacity},
    // 13 multiply lightness
    {IMGMergeCMYK32MultiplyLightness, IMGMergeCMYK32MultiplyLightnessRow,
     IMGMergeCMYK32MultiplyLightnessOpacity, IMGMergeCMYK32MultiplyLightnessRow2,
     IMGMergeCMYK32MultiplyLightnessRowOpacity, IMGMergeCMYK32MultiplyLightnessRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 17 brightness
    // 18 channel 0
    {IMGMergeCMYK32Channel0, IMGMergeCMYK32Channel0Row, IMGMergeCMYK32Channel0Opacity,
     IMGMergeCMYK32Channel0Row2, IMGMergeCMYK32Channel0RowOpacity, IMGMergeCMYK32Channel0Row2Opacity},
    // 19 channel 1
    {IMGMergeCMYK32Channel1, IMGMergeCMYK32Channel1Row, IMGMergeCMYK32Channel1Opacity,
     IMGMergeCMYK32Channel1Row2, IMGMergeCMYK32Channel1RowOpacity, IMGMergeCMYK32Channel1Row2Opacity},
    // 20 channel 2
    {IMGMergeCMYK32Channel2, IMGMergeCMYK32Channel2Row, IMGMergeCMYK32Channel2Opacity,
     IMGMergeCMYK32Channel2Row2, IMGMergeCMYK32Channel2RowOpacity, IMGMergeCMYK32Channel2Row2Opacity},
    // 21 channel 3
    {IMGMergeCMYK32Channel3, IMGMergeCMYK32Channel3Row, IMGMergeCMYK32Channel3Opacity,
     IMGMergeCMYK32Channel3Row2, IMGMergeCMYK32Channel3RowOpacity, IMGMergeCMYK32Channel3Row2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference
    {IMGMergeCMYK32Difference, IMGMergeCMYK32DifferenceRow, IMGMergeCMYK32DifferenceOpacity,
     IMGMergeCMYK32DifferenceRow2, IMGMergeCMYK32DifferenceRowOpacity, IMGMergeCMYK32DifferenceRow2Opacity},
    // 25 subtract
    {IMGMergeCMYK32Subtract, IMGMergeCMYK32SubtractRow, IMGMergeCMYK32SubtractOpacity,
     IMGMergeCMYK32SubtractRow2, IMGMergeCMYK32SubtractRowOpacity, IMGMergeCMYK32SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGMergeCMYK32MultiplyInverted, IMGMergeCMYK32MultiplyInvertedRow, IMGMergeCMYK32MultiplyInvertedOpacity,
     IMGMergeCMYK32MultiplyInvertedRow2, IMGMergeCMYK32MultiplyInvertedRowOpacity,
     IMGMergeCMYK32MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGMergeCMYK32WeightedRow, IMGMergeCMYK32WeightedOpacity, IMGMergeCMYK32WeightedRow2,
     IMGMergeCMYK32WeightedRowOpacity, IMGMergeCMYK32WeightedRow2Opacity},
    // 28 screen
    {IMGMergeCMYK32Screen, IMGMergeCMYK32ScreenRow, IMGMergeCMYK32ScreenOpacity, IMGMergeCMYK32ScreenRow2,
     IMGMergeCMYK32ScreenRowOpacity, IMGMergeCMYK32ScreenRow2Opacity},
    // 29 overlay
    {IMGMergeCMYK32Overlay, IMGMergeCMYK32OverlayRow, IMGMergeCMYK32OverlayOpacity, IMGMergeCMYK32OverlayRow2,
     IMGMergeCMYK32OverlayRowOpacity, IMGMergeCMYK32OverlayRow2Opacity},
    // 30 soft light
    {IMGMergeCMYK32SoftLight, IMGMergeCMYK32SoftLightRow, IMGMergeCMYK32SoftLightOpacity,
     IMGMergeCMYK32SoftLightRow2, IMGMergeCMYK32SoftLightRowOpacity, IMGMergeCMYK32SoftLightRow2Opacity},
    // 31 hard light
    {IMGMergeCMYK32HardLight, IMGMergeCMYK32HardLightRow, IMGMergeCMYK32HardLightOpacity,
     IMGMergeCMYK32HardLightRow2, IMGMergeCMYK32HardLightRowOpacity, IMGMergeCMYK32HardLightRow2Opacity},
};
static_assert(sizeof(IMGMergeOpTableCMYK32) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// GRAY8 and MASK8: complete, no empty cell.
const IMGRowOps IMGMergeOpTableGray8[] = {
    // 0 copy
    {IMGMergeGray8Copy, IMGMergeGray8CopyRow, IMGMergeGray8CopyOpacity, IMGMergeGray8CopyRow2,
     IMGMergeGray8CopyRowOpacity, IMGMergeGray8CopyRow2Opacity},
    // 1 and
    {IMGMergeGray8And, IMGMergeGray8AndRow, IMGMergeGray8AndOpacity, IMGMergeGray8AndRow2,
     IMGMergeGray8AndRowOpacity, IMGMergeGray8AndRow2Opacity},
    // 2 or
    {IMGMergeGray8Or, IMGMergeGray8OrRow, IMGMergeGray8OrOpacity, IMGMergeGray8OrRow2,
     IMGMergeGray8OrRowOpacity, IMGMergeGray8OrRow2Opacity},
    // 3 xor
    {IMGMergeGray8Xor, IMGMergeGray8XorRow, IMGMergeGray8XorOpacity, IMGMergeGray8XorRow2,
     IMGMergeGray8XorRowOpacity, IMGMergeGray8XorRow2Opacity},
    // 4 and not
    {IMGMergeGray8AndNot, IMGMergeGray8AndNotRow, IMGMergeGray8AndNotOpacity, IMGMergeGray8AndNotRow2,
     IMGMergeGray8AndNotRowOpacity, IMGMergeGray8AndNotRow2Opacity},
    // 5 invert
    {IMGMergeGray8Invert, IMGMergeGray8InvertRow, IMGMergeGray8InvertOpacity, IMGMergeGray8InvertRow2,
     IMGMergeGray8InvertRowOpacity, IMGMergeGray8InvertRow2Opacity},
    // 6 copy inverted
    {IMGMergeGray8CopyInverted, IMGMergeGray8CopyInvertedRow, IMGMergeGray8CopyInvertedOpacity,
     IMGMergeGray8CopyInvertedRow2, IMGMergeGray8CopyInvertedRowOpacity,
     IMGMergeGray8CopyInvertedRow2Opacity},
    // 7 add
    {IMGMergeGray8Add, IMGMergeGray8AddRow, IMGMergeGray8AddOpacity, IMGMergeGray8AddRow2,
     IMGMergeGray8AddRowOpacity, IMGMergeGray8AddRow2Opacity},
    // 8 add less maximum
    {IMGMergeGray8AddLessMax, IMGMergeGray8AddLessMaxRow, IMGMergeGray8AddLessMaxOpacity,
     IMGMergeGray8AddLessMaxRow2, IMGMergeGray8AddLessMaxRowOpacity, IMGMergeGray8AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGMergeGray8Multiply, IMGMergeGray8MultiplyRow, IMGMergeGray8MultiplyOpacity, IMGMergeGray8MultiplyRow2,
     IMGMergeGray8MultiplyRowOpacity, IMGMergeGray8MultiplyRow2Opacity},
    // 10 divide
    {IMGMergeGray8Divide, IMGMergeGray8DivideRow, IMGMergeGray8DivideOpacity, IMGMergeGray8DivideRow2,
     IMGMergeGray8DivideRowOpacity, IMGMergeGray8DivideRow2Opacity},
    // 11 lighter
    {IMGMergeGray8Lighter, IMGMergeGray8LighterRow, IMGMergeGray8LighterOpacity, IMGMergeGray8LighterRow2,
     IMGMergeGray8LighterRowOpacity, IMGMergeGray8LighterRow2Opacity},
    // 12 darker
    {IMGMergeGray8Darker, IMGMergeGray8DarkerRow, IMGMergeGray8DarkerOpacity, IMGMergeGray8DarkerRow2,
     IMGMergeGray8DarkerRowOpacity, IMGMergeGray8DarkerRow2Opacity},
    // 13 multiply lightness: the lightness of a grey is its value
    {IMGMergeGray8Multiply, IMGMergeGray8MultiplyRow, IMGMergeGray8MultiplyOpacity, IMGMergeGray8MultiplyRow2,
     IMGMergeGray8MultiplyRowOpacity, IMGMergeGray8MultiplyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 14 colour
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 15 hue
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 16 saturation
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 17 brightness
    // 18 channel 0: the only channel
    {IMGMergeGray8Copy, IMGMergeGray8CopyRow, IMGMergeGray8CopyOpacity, IMGMergeGray8CopyRow2,
     IMGMergeGray8CopyRowOpacity, IMGMergeGray8CopyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference
    {IMGMergeGray8Difference, IMGMergeGray8DifferenceRow, IMGMergeGray8DifferenceOpacity,
     IMGMergeGray8DifferenceRow2, IMGMergeGray8DifferenceRowOpacity, IMGMergeGray8DifferenceRow2Opacity},
    // 25 subtract
    {IMGMergeGray8Subtract, IMGMergeGray8SubtractRow, IMGMergeGray8SubtractOpacity, IMGMergeGray8SubtractRow2,
     IMGMergeGray8SubtractRowOpacity, IMGMergeGray8SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGMergeGray8MultiplyInverted, IMGMergeGray8MultiplyInvertedRow, IMGMergeGray8MultiplyInvertedOpacity,
     IMGMergeGray8MultiplyInvertedRow2, IMGMergeGray8MultiplyInvertedRowOpacity,
     IMGMergeGray8MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGMergeGray8WeightedRow, IMGMergeGray8WeightedOpacity, IMGMergeGray8WeightedRow2,
     IMGMergeGray8WeightedRowOpacity, IMGMergeGray8WeightedRow2Opacity},
    // 28 screen
    {IMGMergeGray8Screen, IMGMergeGray8ScreenRow, IMGMergeGray8ScreenOpacity, IMGMergeGray8ScreenRow2,
     IMGMergeGray8ScreenRowOpacity, IMGMergeGray8ScreenRow2Opacity},
    // 29 overlay
    {IMGMergeGray8Overlay, IMGMergeGray8OverlayRow, IMGMergeGray8OverlayOpacity, IMGMergeGray8OverlayRow2,
     IMGMergeGray8OverlayRowOpacity, IMGMergeGray8OverlayRow2Opacity},
    // 30 soft light
    {IMGMergeGray8SoftLight, IMGMergeGray8SoftLightRow, IMGMergeGray8SoftLightOpacity,
     IMGMergeGray8SoftLightRow2, IMGMergeGray8SoftLightRowOpacity, IMGMergeGray8SoftLightRow2Opacity},
    // 31 hard light
    {IMGMergeGray8HardLight, IMGMergeGray8HardLightRow, IMGMergeGray8HardLightOpacity,
     IMGMergeGray8HardLightRow2, IMGMergeGray8HardLightRowOpacity, IMGMergeGray8HardLightRow2Opacity},
};
static_assert(sizeof(IMGMergeOpTableGray8) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// PALETTE at 8 bits a pixel: only copies of the index bytes without weighting;
// everything else goes through another type.
const IMGRowOps IMGMergeOpTablePalette8[] = {
    {IMGMergeGray8Copy, nullptr, nullptr, nullptr, nullptr, nullptr},  // 0 copy: the index bytes
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 1 and
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 2 or
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 3 xor
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 4 and not
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 5 invert
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 6 copy inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 7 add
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 8 add less maximum
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 9 multiply
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 10 divide
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 11 lighter
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 12 darker
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},            // 17 brightness
    {IMGMergeGray8Copy, nullptr, nullptr, nullptr, nullptr, nullptr},  // 18 channel 0: the index bytes
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 24 difference
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 25 subtract
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 26 multiply inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 27 weighted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 28 screen
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 29 overlay
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 30 soft light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 31 hard light
};
static_assert(sizeof(IMGMergeOpTablePalette8) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// BITMAP1: the arithmetic modes use the bit operation that their 8-bit rule
// gives on 0 and the maximum; divide, multiply lightness and weighted go
// through GRAY8.
const IMGRowOps IMGMergeOpTableBitmap1[] = {
    // 0 copy
    {IMGMergeBitmap1Copy, IMGMergeBitmap1CopyRow, IMGMergeBitmap1CopyOpacity, IMGMergeBitmap1CopyRow2,
     IMGMergeBitmap1CopyRowOpacity, IMGMergeBitmap1CopyRow2Opacity},
    // 1 and
    {IMGMergeBitmap1And, IMGMergeBitmap1AndRow, IMGMergeBitmap1AndOpacity, IMGMergeBitmap1AndRow2,
     IMGMergeBitmap1AndRowOpacity, IMGMergeBitmap1AndRow2Opacity},
    // 2 or
    {IMGMergeBitmap1Or, IMGMergeBitmap1OrRow, IMGMergeBitmap1OrOpacity, IMGMergeBitmap1OrRow2,
     IMGMergeBitmap1OrRowOpacity, IMGMergeBitmap1OrRow2Opacity},
    // 3 xor
    {IMGMergeBitmap1Xor, IMGMergeBitmap1XorRow, IMGMergeBitmap1XorOpacity, IMGMergeBitmap1XorRow2,
     IMGMergeBitmap1XorRowOpacity, IMGMergeBitmap1XorRow2Opacity},
    // 4 and not
    {IMGMergeBitmap1AndNot, IMGMergeBitmap1AndNotRow, IMGMergeBitmap1AndNotOpacity, IMGMergeBitmap1AndNotRow2,
     IMGMergeBitmap1AndNotRowOpacity, IMGMergeBitmap1AndNotRow2Opacity},
    // 5 invert
    {IMGMergeBitmap1Invert, IMGMergeBitmap1InvertRow, IMGMergeBitmap1InvertOpacity, IMGMergeBitmap1InvertRow2,
     IMGMergeBitmap1InvertRowOpacity, IMGMergeBitmap1InvertRow2Opacity},
    // 6 copy inverted
    {IMGMergeBitmap1CopyInverted, IMGMergeBitmap1CopyInvertedRow, IMGMergeBitmap1CopyInvertedOpacity,
     IMGMergeBitmap1CopyInvertedRow2, IMGMergeBitmap1CopyInvertedRowOpacity,
     IMGMergeBitmap1CopyInvertedRow2Opacity},
    // 7 add: or on 1-bit values
    {IMGMergeBitmap1Or, IMGMergeBitmap1OrRow, IMGMergeBitmap1OrOpacity, IMGMergeBitmap1OrRow2,
     IMGMergeBitmap1OrRowOpacity, IMGMergeBitmap1OrRow2Opacity},
    // 8 add less maximum: and on 1-bit values
    {IMGMergeBitmap1And, IMGMergeBitmap1AndRow, IMGMergeBitmap1AndOpacity, IMGMergeBitmap1AndRow2,
     IMGMergeBitmap1AndRowOpacity, IMGMergeBitmap1AndRow2Opacity},
    // 9 multiply: and on 1-bit values
    {IMGMergeBitmap1And, IMGMergeBitmap1AndRow, IMGMergeBitmap1AndOpacity, IMGMergeBitmap1AndRow2,
     IMGMergeBitmap1AndRowOpacity, IMGMergeBitmap1AndRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 10 divide
    // 11 lighter: or on 1-bit values
    {IMGMergeBitmap1Or, IMGMergeBitmap1OrRow, IMGMergeBitmap1OrOpacity, IMGMergeBitmap1OrRow2,
     IMGMergeBitmap1OrRowOpacity, IMGMergeBitmap1OrRow2Opacity},
    // 12 darker: and on 1-bit values
    {IMGMergeBitmap1And, IMGMergeBitmap1AndRow, IMGMergeBitmap1AndOpacity, IMGMergeBitmap1AndRow2,
     IMGMergeBitmap1AndRowOpacity, IMGMergeBitmap1AndRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 13 multiply lightness
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 14 colour
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 15 hue
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 16 saturation
    // 17 brightness: copy on 1-bit values
    {IMGMergeBitmap1Copy, IMGMergeBitmap1CopyRow, IMGMergeBitmap1CopyOpacity, IMGMergeBitmap1CopyRow2,
     IMGMergeBitmap1CopyRowOpacity, IMGMergeBitmap1CopyRow2Opacity},
    // 18 channel 0: copy on 1-bit values
    {IMGMergeBitmap1Copy, IMGMergeBitmap1CopyRow, IMGMergeBitmap1CopyOpacity, IMGMergeBitmap1CopyRow2,
     IMGMergeBitmap1CopyRowOpacity, IMGMergeBitmap1CopyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference: xor on 1-bit values
    {IMGMergeBitmap1Xor, IMGMergeBitmap1XorRow, IMGMergeBitmap1XorOpacity, IMGMergeBitmap1XorRow2,
     IMGMergeBitmap1XorRowOpacity, IMGMergeBitmap1XorRow2Opacity},
    // 25 subtract: and not on 1-bit values
    {IMGMergeBitmap1AndNot, IMGMergeBitmap1AndNotRow, IMGMergeBitmap1AndNotOpacity, IMGMergeBitmap1AndNotRow2,
     IMGMergeBitmap1AndNotRowOpacity, IMGMergeBitmap1AndNotRow2Opacity},
    // 26 multiply inverted: and not on 1-bit values
    {IMGMergeBitmap1AndNot, IMGMergeBitmap1AndNotRow, IMGMergeBitmap1AndNotOpacity, IMGMergeBitmap1AndNotRow2,
     IMGMergeBitmap1AndNotRowOpacity, IMGMergeBitmap1AndNotRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 27 weighted
    // 28 screen: or on 1-bit values
    {IMGMergeBitmap1Or, IMGMergeBitmap1OrRow, IMGMergeBitmap1OrOpacity, IMGMergeBitmap1OrRow2,
     IMGMergeBitmap1OrRowOpacity, IMGMergeBitmap1OrRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 29 overlay
    // 30 soft light: copy on 1-bit values
    {IMGMergeBitmap1Copy, IMGMergeBitmap1CopyRow, IMGMergeBitmap1CopyOpacity, IMGMergeBitmap1CopyRow2,
     IMGMergeBitmap1CopyRowOpacity, IMGMergeBitmap1CopyRow2Opacity},
    // 31 hard light: copy on 1-bit values
    {IMGMergeBitmap1Copy, IMGMergeBitmap1CopyRow, IMGMergeBitmap1CopyOpacity, IMGMergeBitmap1CopyRow2,
     IMGMergeBitmap1CopyRowOpacity, IMGMergeBitmap1CopyRow2Opacity},
};
static_assert(sizeof(IMGMergeOpTableBitmap1) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// RGB48: copies and channel replacements only.
const IMGRowOps IMGMergeOpTableRGB48[] = {
    // 0 copy
    {IMGMergeRGB48Copy, IMGMergeRGB48CopyRow, IMGMergeRGB48CopyOpacity, IMGMergeRGB48CopyRow2,
     IMGMergeRGB48CopyRowOpacity, IMGMergeRGB48CopyRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 1 and
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 2 or
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 3 xor
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 4 and not
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 5 invert
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 6 copy inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 7 add
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 8 add less maximum
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 9 multiply
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 10 divide
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 11 lighter
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 12 darker
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 17 brightness
    // 18 channel 0
    {IMGMergeRGB48Channel0, IMGMergeRGB48Channel0Row, IMGMergeRGB48Channel0Opacity, IMGMergeRGB48Channel0Row2,
     IMGMergeRGB48Channel0RowOpacity, IMGMergeRGB48Channel0Row2Opacity},
    // 19 channel 1
    {IMGMergeRGB48Channel1, IMGMergeRGB48Channel1Row, IMGMergeRGB48Channel1Opacity, IMGMergeRGB48Channel1Row2,
     IMGMergeRGB48Channel1RowOpacity, IMGMergeRGB48Channel1Row2Opacity},
    // 20 channel 2
    {IMGMergeRGB48Channel2, IMGMergeRGB48Channel2Row, IMGMergeRGB48Channel2Opacity, IMGMergeRGB48Channel2Row2,
     IMGMergeRGB48Channel2RowOpacity, IMGMergeRGB48Channel2Row2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 24 difference
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 25 subtract
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 26 multiply inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 27 weighted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 28 screen
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 29 overlay
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 30 soft light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 31 hard light
};
static_assert(sizeof(IMGMergeOpTableRGB48) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// GRAY16: copies only.
const IMGRowOps IMGMergeOpTableGray16[] = {
    // 0 copy
    {IMGMergeGray16Copy, IMGMergeGray16CopyRow, IMGMergeGray16CopyOpacity, IMGMergeGray16CopyRow2,
     IMGMergeGray16CopyRowOpacity, IMGMergeGray16CopyRow2Opacity},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 1 and
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 2 or
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 3 xor
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 4 and not
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 5 invert
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 6 copy inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 7 add
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 8 add less maximum
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 9 multiply
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 10 divide
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 11 lighter
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 12 darker
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 13 multiply lightness
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 14 colour
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 15 hue
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 16 saturation
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},  // 17 brightness
    // 18 channel 0: the only channel
    {IMGMergeGray16Copy, IMGMergeGray16CopyRow, IMGMergeGray16CopyOpacity, IMGMergeGray16CopyRow2,
     IMGMergeGray16CopyRowOpacity, IMGMergeGray16CopyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 24 difference
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 25 subtract
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 26 multiply inverted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 27 weighted
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 28 screen
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 29 overlay
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 30 soft light
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                          // 31 hard light
};
static_assert(sizeof(IMGMergeOpTableGray16) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// 8-bit channels: complete, no empty cell.
const IMGRowOps IMGChannelOpTable8[] = {
    // 0 copy
    {IMGChannel8Copy, IMGChannel8CopyRow, IMGChannel8CopyOpacity, IMGChannel8CopyRow2,
     IMGChannel8CopyRowOpacity, IMGChannel8CopyRow2Opacity},
    // 1 and
    {IMGChannel8And, IMGChannel8AndRow, IMGChannel8AndOpacity, IMGChannel8AndRow2, IMGChannel8AndRowOpacity,
     IMGChannel8AndRow2Opacity},
    // 2 or
    {IMGChannel8Or, IMGChannel8OrRow, IMGChannel8OrOpacity, IMGChannel8OrRow2, IMGChannel8OrRowOpacity,
     IMGChannel8OrRow2Opacity},
    // 3 xor
    {IMGChannel8Xor, IMGChannel8XorRow, IMGChannel8XorOpacity, IMGChannel8XorRow2, IMGChannel8XorRowOpacity,
     IMGChannel8XorRow2Opacity},
    // 4 and not
    {IMGChannel8AndNot, IMGChannel8AndNotRow, IMGChannel8AndNotOpacity, IMGChannel8AndNotRow2,
     IMGChannel8AndNotRowOpacity, IMGChannel8AndNotRow2Opacity},
    // 5 invert
    {IMGChannel8Invert, IMGChannel8InvertRow, IMGChannel8InvertOpacity, IMGChannel8InvertRow2,
     IMGChannel8InvertRowOpacity, IMGChannel8InvertRow2Opacity},
    // 6 copy inverted
    {IMGChannel8CopyInverted, IMGChannel8CopyInvertedRow, IMGChannel8CopyInvertedOpacity,
     IMGChannel8CopyInvertedRow2, IMGChannel8CopyInvertedRowOpacity, IMGChannel8CopyInvertedRow2Opacity},
    // 7 add
    {IMGChannel8Add, IMGChannel8AddRow, IMGChannel8AddOpacity, IMGChannel8AddRow2, IMGChannel8AddRowOpacity,
     IMGChannel8AddRow2Opacity},
    // 8 add less maximum
    {IMGChannel8AddLessMax, IMGChannel8AddLessMaxRow, IMGChannel8AddLessMaxOpacity, IMGChannel8AddLessMaxRow2,
     IMGChannel8AddLessMaxRowOpacity, IMGChannel8AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGChannel8Multiply, IMGChannel8MultiplyRow, IMGChannel8MultiplyOpacity, IMGChannel8MultiplyRow2,
     IMGChannel8MultiplyRowOpacity, IMGChannel8MultiplyRow2Opacity},
    // 10 divide
    {IMGChannel8Divide, IMGChannel8DivideRow, IMGChannel8DivideOpacity, IMGChannel8DivideRow2,
     IMGChannel8DivideRowOpacity, IMGChannel8DivideRow2Opacity},
    // 11 lighter
    {IMGChannel8Lighter, IMGChannel8LighterRow, IMGChannel8LighterOpacity, IMGChannel8LighterRow2,
     IMGChannel8LighterRowOpacity, IMGChannel8LighterRow2Opacity},
    // 12 darker
    {IMGChannel8Darker, IMGChannel8DarkerRow, IMGChannel8DarkerOpacity, IMGChannel8DarkerRow2,
     IMGChannel8DarkerRowOpacity, IMGChannel8DarkerRow2Opacity},
    // 13 multiply lightness
    {IMGChannel8Multiply, IMGChannel8MultiplyRow, IMGChannel8MultiplyOpacity, IMGChannel8MultiplyRow2,
     IMGChannel8MultiplyRowOpacity, IMGChannel8MultiplyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 14 colour
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 15 hue
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 16 saturation
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 17 brightness
    // 18 channel 0
    {IMGChannel8Copy, IMGChannel8CopyRow, IMGChannel8CopyOpacity, IMGChannel8CopyRow2,
     IMGChannel8CopyRowOpacity, IMGChannel8CopyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference
    {IMGChannel8Difference, IMGChannel8DifferenceRow, IMGChannel8DifferenceOpacity, IMGChannel8DifferenceRow2,
     IMGChannel8DifferenceRowOpacity, IMGChannel8DifferenceRow2Opacity},
    // 25 subtract
    {IMGChannel8Subtract, IMGChannel8SubtractRow, IMGChannel8SubtractOpacity, IMGChannel8SubtractRow2,
     IMGChannel8SubtractRowOpacity, IMGChannel8SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGChannel8MultiplyInverted, IMGChannel8MultiplyInvertedRow, IMGChannel8MultiplyInvertedOpacity,
     IMGChannel8MultiplyInvertedRow2, IMGChannel8MultiplyInvertedRowOpacity,
     IMGChannel8MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGChannel8WeightedRow, IMGChannel8WeightedOpacity, IMGChannel8WeightedRow2,
     IMGChannel8WeightedRowOpacity, IMGChannel8WeightedRow2Opacity},
    // 28 screen
    {IMGChannel8Screen, IMGChannel8ScreenRow, IMGChannel8ScreenOpacity, IMGChannel8ScreenRow2,
     IMGChannel8ScreenRowOpacity, IMGChannel8ScreenRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 29 overlay
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 30 soft light
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 31 hard light
};
static_assert(sizeof(IMGChannelOpTable8) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");

// 16-bit channels: complete, no empty cell.
const IMGRowOps IMGChannelOpTable16[] = {
    // 0 copy
    {IMGChannel16Copy, IMGChannel16CopyRow, IMGChannel16CopyOpacity, IMGChannel16CopyRow2,
     IMGChannel16CopyRowOpacity, IMGChannel16CopyRow2Opacity},
    // 1 and
    {IMGChannel16And, IMGChannel16AndRow, IMGChannel16AndOpacity, IMGChannel16AndRow2,
     IMGChannel16AndRowOpacity, IMGChannel16AndRow2Opacity},
    // 2 or
    {IMGChannel16Or, IMGChannel16OrRow, IMGChannel16OrOpacity, IMGChannel16OrRow2, IMGChannel16OrRowOpacity,
     IMGChannel16OrRow2Opacity},
    // 3 xor
    {IMGChannel16Xor, IMGChannel16XorRow, IMGChannel16XorOpacity, IMGChannel16XorRow2,
     IMGChannel16XorRowOpacity, IMGChannel16XorRow2Opacity},
    // 4 and not
    {IMGChannel16AndNot, IMGChannel16AndNotRow, IMGChannel16AndNotOpacity, IMGChannel16AndNotRow2,
     IMGChannel16AndNotRowOpacity, IMGChannel16AndNotRow2Opacity},
    // 5 invert
    {IMGChannel16Invert, IMGChannel16InvertRow, IMGChannel16InvertOpacity, IMGChannel16InvertRow2,
     IMGChannel16InvertRowOpacity, IMGChannel16InvertRow2Opacity},
    // 6 copy inverted
    {IMGChannel16CopyInverted, IMGChannel16CopyInvertedRow, IMGChannel16CopyInvertedOpacity,
     IMGChannel16CopyInvertedRow2, IMGChannel16CopyInvertedRowOpacity, IMGChannel16CopyInvertedRow2Opacity},
    // 7 add
    {IMGChannel16Add, IMGChannel16AddRow, IMGChannel16AddOpacity, IMGChannel16AddRow2,
     IMGChannel16AddRowOpacity, IMGChannel16AddRow2Opacity},
    // 8 add less maximum
    {IMGChannel16AddLessMax, IMGChannel16AddLessMaxRow, IMGChannel16AddLessMaxOpacity,
     IMGChannel16AddLessMaxRow2, IMGChannel16AddLessMaxRowOpacity, IMGChannel16AddLessMaxRow2Opacity},
    // 9 multiply
    {IMGChannel16Multiply, IMGChannel16MultiplyRow, IMGChannel16MultiplyOpacity, IMGChannel16MultiplyRow2,
     IMGChannel16MultiplyRowOpacity, IMGChannel16MultiplyRow2Opacity},
    // 10 divide
    {IMGChannel16Divide, IMGChannel16DivideRow, IMGChannel16DivideOpacity, IMGChannel16DivideRow2,
     IMGChannel16DivideRowOpacity, IMGChannel16DivideRow2Opacity},
    // 11 lighter
    {IMGChannel16Lighter, IMGChannel16LighterRow, IMGChannel16LighterOpacity, IMGChannel16LighterRow2,
     IMGChannel16LighterRowOpacity, IMGChannel16LighterRow2Opacity},
    // 12 darker
    {IMGChannel16Darker, IMGChannel16DarkerRow, IMGChannel16DarkerOpacity, IMGChannel16DarkerRow2,
     IMGChannel16DarkerRowOpacity, IMGChannel16DarkerRow2Opacity},
    // 13 multiply lightness
    {IMGChannel16Multiply, IMGChannel16MultiplyRow, IMGChannel16MultiplyOpacity, IMGChannel16MultiplyRow2,
     IMGChannel16MultiplyRowOpacity, IMGChannel16MultiplyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 14 colour
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 15 hue
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 16 saturation
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 17 brightness
    // 18 channel 0
    {IMGChannel16Copy, IMGChannel16CopyRow, IMGChannel16CopyOpacity, IMGChannel16CopyRow2,
     IMGChannel16CopyRowOpacity, IMGChannel16CopyRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 19 channel 1
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 20 channel 2
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 21 channel 3
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 22 nothing
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 23 nothing
    // 24 difference
    {IMGChannel16Difference, IMGChannel16DifferenceRow, IMGChannel16DifferenceOpacity,
     IMGChannel16DifferenceRow2, IMGChannel16DifferenceRowOpacity, IMGChannel16DifferenceRow2Opacity},
    // 25 subtract
    {IMGChannel16Subtract, IMGChannel16SubtractRow, IMGChannel16SubtractOpacity, IMGChannel16SubtractRow2,
     IMGChannel16SubtractRowOpacity, IMGChannel16SubtractRow2Opacity},
    // 26 multiply inverted
    {IMGChannel16MultiplyInverted, IMGChannel16MultiplyInvertedRow, IMGChannel16MultiplyInvertedOpacity,
     IMGChannel16MultiplyInvertedRow2, IMGChannel16MultiplyInvertedRowOpacity,
     IMGChannel16MultiplyInvertedRow2Opacity},
    // 27 weighted
    {NoOperation, IMGChannel16WeightedRow, IMGChannel16WeightedOpacity, IMGChannel16WeightedRow2,
     IMGChannel16WeightedRowOpacity, IMGChannel16WeightedRow2Opacity},
    // 28 screen
    {IMGChannel16Screen, IMGChannel16ScreenRow, IMGChannel16ScreenOpacity, IMGChannel16ScreenRow2,
     IMGChannel16ScreenRowOpacity, IMGChannel16ScreenRow2Opacity},
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 29 overlay
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 30 soft light
    {NoOperation, NoOperation, NoOperation, NoOperation, NoOperation, NoOperation},  // 31 hard light
};
static_assert(sizeof(IMGChannelOpTable16) == IMG_MODE_COUNT * sizeof(IMGRowOps), "one record per mode");
