// The raster engine's merge and channel kernels: the eight merge-op tables
// (one row of six cells per merge mode), the two channel-op tables, the
// kernels they hold and the conversion pair between RGB and hue, saturation
// and brightness. No Windows header.
//
// Every cell follows IMGMergeRowOp: (context, count, dst, src, weights). The
// kernels trust their caller: an empty cell is never called, a plain kernel
// may get a null weights pointer, kernels of modes that ignore the source may
// get a null source, and a count of 0 changes nothing. The global tables of
// raster/core/imgtables.h must be built before the first call.
//
// Rows are plain arrays of count pixels, so a plain kernel may take several
// rows of a tile that lie back to back in one call, but only when a row's
// byte length is a whole number of pixels: otherwise every later row's
// pixels straddle the padding, channels shift and the last bytes are left.
#pragma once

#include "raster/core/clrcolor.h"
#include "raster/core/imgkernel.h"

// A merge-op or channel-op table: 32 kernel records indexed by IMGMergeMode.
typedef IMGRowOps IMGMergeOpTable[IMG_MODE_COUNT];
typedef IMGRowOps IMGChannelOpTable[IMG_MODE_COUNT];

// The tables themselves are declared by the core's raster/core/imgkernel.h.

// Fills hsb with the hue (0 to 359), saturation and brightness (0 to 255) of
// an RGB colour, model CLR_MODEL_HSB, palette kind 5 and a zero header.
void IMGRgbToHsb(CLRColor* hsb, int red, int green, int blue);
// Fills rgb's header (model CLR_MODEL_RGB255, palette kind 5) and its bytes
// blue, green, red from an HSB record; the fourth value byte stays as it was.
void IMGHsbToRgb(CLRColor* rgb, const CLRColor* hsb);

// The kernels, named type, mode and weighting; a cell of another row or table
// that holds one keeps its name.
typedef void IMGMergeKernel(const IMGMergeContext* context, int32_t count, uint8_t* dst, const uint8_t* src,
                            const IMGBlendWeights* weights);

// RGB24 (whole-pixel copies, bit operations, arithmetic, colour modes, channels, blends)
IMGMergeKernel IMGMergeRGB24Copy, IMGMergeRGB24CopyRow, IMGMergeRGB24CopyOpacity, IMGMergeRGB24CopyRow2,
    IMGMergeRGB24CopyRowOpacity, IMGMergeRGB24CopyRow2Opacity;
IMGMergeKernel IMGMergeRGB24And, IMGMergeRGB24AndRow, IMGMergeRGB24AndOpacity, IMGMergeRGB24AndRow2,
    IMGMergeRGB24AndRowOpacity, IMGMergeRGB24AndRow2Opacity;
IMGMergeKernel IMGMergeRGB24Or, IMGMergeRGB24OrRow, IMGMergeRGB24OrOpacity, IMGMergeRGB24OrRow2,
    IMGMergeRGB24OrRowOpacity, IMGMergeRGB24OrRow2Opacity;
IMGMergeKernel IMGMergeRGB24Xor, IMGMergeRGB24XorRow, IMGMergeRGB24XorOpacity, IMGMergeRGB24XorRow2,
    IMGMergeRGB24XorRowOpacity, IMGMergeRGB24XorRow2Opacity;
IMGMergeKernel IMGMergeRGB24AndNot, IMGMergeRGB24AndNotRow, IMGMergeRGB24AndNotOpacity,
    IMGMergeRGB24AndNotRow2, IMGMergeRGB24AndNotRowOpacity, IMGMergeRGB24AndNotRow2Opacity;
IMGMergeKernel IMGMergeRGB24Invert, IMGMergeRGB24InvertRow, IMGMergeRGB24InvertOpacity,
    IMGMergeRGB24InvertRow2, IMGMergeRGB24InvertRowOpacity, IMGMergeRGB24InvertRow2Opacity;
IMGMergeKernel IMGMergeRGB24CopyInverted, IMGMergeRGB24CopyInvertedRow, IMGMergeRGB24CopyInvertedOpacity,
    IMGMergeRGB24CopyInvertedRow2, IMGMergeRGB24CopyInvertedRowOpacity, IMGMergeRGB24CopyInvertedRow2Opacity;
IMGMergeKernel IMGMergeRGB24Add, IMGMergeRGB24AddRow, IMGMergeRGB24AddOpacity, IMGMergeRGB24AddRow2,
    IMGMergeRGB24AddRowOpacity, IMGMergeRGB24AddRow2Opacity;
IMGMergeKernel IMGMergeRGB24AddLessMax, IMGMergeRGB24AddLessMaxRow, IMGMergeRGB24AddLessMaxOpacity,
    IMGMergeRGB24AddLessMaxRow2, IMGMergeRGB24AddLessMaxRowOpacity, IMGMergeRGB24AddLessMaxRow2Opacity;
IMGMergeKernel IMGMergeRGB24Multiply, IMGMergeRGB24MultiplyRow, IMGMergeRGB24MultiplyOpacity,
    IMGMergeRGB24MultiplyRow2, IMGMergeRGB24MultiplyRowOpacity, IMGMergeRGB24MultiplyRow2Opacity;
IMGMergeKernel IMGMergeRGB24Divide, IMGMergeRGB24DivideRow, IMGMergeRGB24DivideOpacity,
    IMGMergeRGB24DivideRow2, IMGMergeRGB24DivideRowOpacity, IMGMergeRGB24DivideRow2Opacity;
IMGMergeKernel IMGMergeRGB24Lighter, IMGMergeRGB24LighterRow, IMGMergeRGB24LighterOpacity,
    IMGMergeRGB24LighterRow2, IMGMergeRGB24LighterRowOpacity, IMGMergeRGB24LighterRow2Opacity;
IMGMergeKernel IMGMergeRGB24Darker, IMGMergeRGB24DarkerRow, IMGMergeRGB24DarkerOpacity,
    IMGMergeRGB24DarkerRow2, IMGMergeRGB24DarkerRowOpacity, IMGMergeRGB24DarkerRow2Opacity;
IMGMergeKernel IMGMergeRGB24MultiplyLightness, IMGMergeRGB24MultiplyLightnessRow,
    IMGMergeRGB24MultiplyLightnessOpacity, IMGMergeRGB24MultiplyLightnessRow2,
    IMGMergeRGB24MultiplyLightnessRowOpacity, IMGMergeRGB24MultiplyLightnessRow2Opacity;
IMGMergeKernel IMGMergeRGB24Color, IMGMergeRGB24ColorRow, IMGMergeRGB24ColorOpacity, IMGMergeRGB24ColorRow2,
    IMGMergeRGB24ColorRowOpacity, IMGMergeRGB24ColorRow2Opacity;
IMGMergeKernel IMGMergeRGB24Hue, IMGMergeRGB24HueRow, IMGMergeRGB24HueOpacity, IMGMergeRGB24HueRow2,
    IMGMergeRGB24HueRowOpacity, IMGMergeRGB24HueRow2Opacity;
IMGMergeKernel IMGMergeRGB24Saturation, IMGMergeRGB24SaturationRow, IMGMergeRGB24SaturationOpacity,
    IMGMergeRGB24SaturationRow2, IMGMergeRGB24SaturationRowOpacity, IMGMergeRGB24SaturationRow2Opacity;
IMGMergeKernel IMGMergeRGB24Brightness, IMGMergeRGB24BrightnessRow, IMGMergeRGB24BrightnessOpacity,
    IMGMergeRGB24BrightnessRow2, IMGMergeRGB24BrightnessRowOpacity, IMGMergeRGB24BrightnessRow2Opacity;
IMGMergeKernel IMGMergeRGB24Channel0, IMGMergeRGB24Channel0Row, IMGMergeRGB24Channel0Opacity,
    IMGMergeRGB24Channel0Row2, IMGMergeRGB24Channel0RowOpacity, IMGMergeRGB24Channel0Row2Opacity;
IMGMergeKernel IMGMergeRGB24Channel1, IMGMergeRGB24Channel1Row, IMGMergeRGB24Channel1Opacity,
    IMGMergeRGB24Channel1Row2, IMGMergeRGB24Channel1RowOpacity, IMGMergeRGB24Channel1Row2Opacity;
IMGMergeKernel IMGMergeRGB24Channel2, IMGMergeRGB24Channel2Row, IMGMergeRGB24Channel2Opacity,
    IMGMergeRGB24Channel2Row2, IMGMergeRGB24Channel2RowOpacity, IMGMergeRGB24Channel2Row2Opacity;
IMGMergeKernel IMGMergeRGB24Difference, IMGMergeRGB24DifferenceRow, IMGMergeRGB24DifferenceOpacity,
    IMGMergeRGB24DifferenceRow2, IMGMergeRGB24DifferenceRowOpacity, IMGMergeRGB24DifferenceRow2Opacity;
IMGMergeKernel IMGMergeRGB24Subtract, IMGMergeRGB24SubtractRow, IMGMergeRGB24SubtractOpacity,
    IMGMergeRGB24SubtractRow2, IMGMergeRGB24SubtractRowOpacity, IMGMergeRGB24SubtractRow2Opacity;
IMGMergeKernel IMGMergeRGB24MultiplyInverted, IMGMergeRGB24MultiplyInvertedRow,
    IMGMergeRGB24MultiplyInvertedOpacity, IMGMergeRGB24MultiplyInvertedRow2,
    IMGMergeRGB24MultiplyInvertedRowOpacity, IMGMergeRGB24MultiplyInvertedRow2Opacity;
IMGMergeKernel IMGMergeRGB24WeightedRow, IMGMergeRGB24WeightedOpacity, IMGMergeRGB24WeightedRow2,
    IMGMergeRGB24WeightedRowOpacity, IMGMergeRGB24WeightedRow2Opacity;
IMGMergeKernel IMGMergeRGB24Screen, IMGMergeRGB24ScreenRow, IMGMergeRGB24ScreenOpacity,
    IMGMergeRGB24ScreenRow2, IMGMergeRGB24ScreenRowOpacity, IMGMergeRGB24ScreenRow2Opacity;
IMGMergeKernel IMGMergeRGB24Overlay, IMGMergeRGB24OverlayRow, IMGMergeRGB24OverlayOpacity,
    IMGMergeRGB24OverlayRow2, IMGMergeRGB24OverlayRowOpacity, IMGMergeRGB24OverlayRow2Opacity;
IMGMergeKernel IMGMergeRGB24SoftLight, IMGMergeRGB24SoftLightRow, IMGMergeRGB24SoftLightOpacity,
    IMGMergeRGB24SoftLightRow2, IMGMergeRGB24SoftLightRowOpacity, IMGMergeRGB24SoftLightRow2Opacity;
IMGMergeKernel IMGMergeRGB24HardLight, IMGMergeRGB24HardLightRow, IMGMergeRGB24HardLightOpacity,
    IMGMergeRGB24HardLightRow2, IMGMergeRGB24HardLightRowOpacity, IMGMergeRGB24HardLightRow2Opacity;

// LAB24's own (the other rows hold the RGB24 kernels)
IMGMergeKernel IMGMergeLab24Multiply, IMGMergeLab24MultiplyRow, IMGMergeLab24MultiplyOpacity,
    IMGMergeLab24MultiplyRow2, IMGMergeLab24MultiplyRowOpacity, IMGMergeLab24MultiplyRow2Opacity;
IMGMergeKernel IMGMergeLab24Lighter, IMGMergeLab24LighterRow, IMGMergeLab24LighterOpacity,
    IMGMergeLab24LighterRow2, IMGMergeLab24LighterRowOpacity, IMGMergeLab24LighterRow2Opacity;
IMGMergeKernel IMGMergeLab24Darker, IMGMergeLab24DarkerRow, IMGMergeLab24DarkerOpacity,
    IMGMergeLab24DarkerRow2, IMGMergeLab24DarkerRowOpacity, IMGMergeLab24DarkerRow2Opacity;
IMGMergeKernel IMGMergeLab24Screen, IMGMergeLab24ScreenRow, IMGMergeLab24ScreenOpacity,
    IMGMergeLab24ScreenRow2, IMGMergeLab24ScreenRowOpacity, IMGMergeLab24ScreenRow2Opacity;

// CMYK32
IMGMergeKernel IMGMergeCMYK32Copy, IMGMergeCMYK32CopyRow, IMGMergeCMYK32CopyOpacity, IMGMergeCMYK32CopyRow2,
    IMGMergeCMYK32CopyRowOpacity, IMGMergeCMYK32CopyRow2Opacity;
IMGMergeKernel IMGMergeCMYK32And, IMGMergeCMYK32AndRow, IMGMergeCMYK32AndOpacity, IMGMergeCMYK32AndRow2,
    IMGMergeCMYK32AndRowOpacity, IMGMergeCMYK32AndRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Or, IMGMergeCMYK32OrRow, IMGMergeCMYK32OrOpacity, IMGMergeCMYK32OrRow2,
    IMGMergeCMYK32OrRowOpacity, IMGMergeCMYK32OrRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Xor, IMGMergeCMYK32XorRow, IMGMergeCMYK32XorOpacity, IMGMergeCMYK32XorRow2,
    IMGMergeCMYK32XorRowOpacity, IMGMergeCMYK32XorRow2Opacity;
IMGMergeKernel IMGMergeCMYK32AndNot, IMGMergeCMYK32AndNotRow, IMGMergeCMYK32AndNotOpacity,
    IMGMergeCMYK32AndNotRow2, IMGMergeCMYK32AndNotRowOpacity, IMGMergeCMYK32AndNotRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Invert, IMGMergeCMYK32InvertRow, IMGMergeCMYK32InvertOpacity,
    IMGMergeCMYK32InvertRow2, IMGMergeCMYK32InvertRowOpacity, IMGMergeCMYK32InvertRow2Opacity;
IMGMergeKernel IMGMergeCMYK32CopyInverted, IMGMergeCMYK32CopyInvertedRow, IMGMergeCMYK32CopyInvertedOpacity,
    IMGMergeCMYK32CopyInvertedRow2, IMGMergeCMYK32CopyInvertedRowOpacity,
    IMGMergeCMYK32CopyInvertedRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Add, IMGMergeCMYK32AddRow, IMGMergeCMYK32AddOpacity, IMGMergeCMYK32AddRow2,
    IMGMergeCMYK32AddRowOpacity, IMGMergeCMYK32AddRow2Opacity;
IMGMergeKernel IMGMergeCMYK32AddLessMax, IMGMergeCMYK32AddLessMaxRow, IMGMergeCMYK32AddLessMaxOpacity,
    IMGMergeCMYK32AddLessMaxRow2, IMGMergeCMYK32AddLessMaxRowOpacity, IMGMergeCMYK32AddLessMaxRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Multiply, IMGMergeCMYK32MultiplyRow, IMGMergeCMYK32MultiplyOpacity,
    IMGMergeCMYK32MultiplyRow2, IMGMergeCMYK32MultiplyRowOpacity, IMGMergeCMYK32MultiplyRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Divide, IMGMergeCMYK32DivideRow, IMGMergeCMYK32DivideOpacity,
    IMGMergeCMYK32DivideRow2, IMGMergeCMYK32DivideRowOpacity, IMGMergeCMYK32DivideRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Lighter, IMGMergeCMYK32LighterRow, IMGMergeCMYK32LighterOpacity,
    IMGMergeCMYK32LighterRow2, IMGMergeCMYK32LighterRowOpacity, IMGMergeCMYK32LighterRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Darker, IMGMergeCMYK32DarkerRow, IMGMergeCMYK32DarkerOpacity,
    IMGMergeCMYK32DarkerRow2, IMGMergeCMYK32DarkerRowOpacity, IMGMergeCMYK32DarkerRow2Opacity;
IMGMergeKernel IMGMergeCMYK32MultiplyLightness, IMGMergeCMYK32MultiplyLightnessRow,
    IMGMergeCMYK32MultiplyLightnessOpacity, IMGMergeCMYK32MultiplyLightnessRow2,
    IMGMergeCMYK32MultiplyLightnessRowOpacity, IMGMergeCMYK32MultiplyLightnessRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Channel0, IMGMergeCMYK32Channel0Row, IMGMergeCMYK32Channel0Opacity,
    IMGMergeCMYK32Channel0Row2, IMGMergeCMYK32Channel0RowOpacity, IMGMergeCMYK32Channel0Row2Opacity;
IMGMergeKernel IMGMergeCMYK32Channel1, IMGMergeCMYK32Channel1Row, IMGMergeCMYK32Channel1Opacity,
    IMGMergeCMYK32Channel1Row2, IMGMergeCMYK32Channel1RowOpacity, IMGMergeCMYK32Channel1Row2Opacity;
IMGMergeKernel IMGMergeCMYK32Channel2, IMGMergeCMYK32Channel2Row, IMGMergeCMYK32Channel2Opacity,
    IMGMergeCMYK32Channel2Row2, IMGMergeCMYK32Channel2RowOpacity, IMGMergeCMYK32Channel2Row2Opacity;
IMGMergeKernel IMGMergeCMYK32Channel3, IMGMergeCMYK32Channel3Row, IMGMergeCMYK32Channel3Opacity,
    IMGMergeCMYK32Channel3Row2, IMGMergeCMYK32Channel3RowOpacity, IMGMergeCMYK32Channel3Row2Opacity;
IMGMergeKernel IMGMergeCMYK32Difference, IMGMergeCMYK32DifferenceRow, IMGMergeCMYK32DifferenceOpacity,
    IMGMergeCMYK32DifferenceRow2, IMGMergeCMYK32DifferenceRowOpacity, IMGMergeCMYK32DifferenceRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Subtract, IMGMergeCMYK32SubtractRow, IMGMergeCMYK32SubtractOpacity,
    IMGMergeCMYK32SubtractRow2, IMGMergeCMYK32SubtractRowOpacity, IMGMergeCMYK32SubtractRow2Opacity;
IMGMergeKernel IMGMergeCMYK32MultiplyInverted, IMGMergeCMYK32MultiplyInvertedRow,
    IMGMergeCMYK32MultiplyInvertedOpacity, IMGMergeCMYK32MultiplyInvertedRow2,
    IMGMergeCMYK32MultiplyInvertedRowOpacity, IMGMergeCMYK32MultiplyInvertedRow2Opacity;
IMGMergeKernel IMGMergeCMYK32WeightedRow, IMGMergeCMYK32WeightedOpacity, IMGMergeCMYK32WeightedRow2,
    IMGMergeCMYK32WeightedRowOpacity, IMGMergeCMYK32WeightedRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Screen, IMGMergeCMYK32ScreenRow, IMGMergeCMYK32ScreenOpacity,
    IMGMergeCMYK32ScreenRow2, IMGMergeCMYK32ScreenRowOpacity, IMGMergeCMYK32ScreenRow2Opacity;
IMGMergeKernel IMGMergeCMYK32Overlay, IMGMergeCMYK32OverlayRow, IMGMergeCMYK32OverlayOpacity,
    IMGMergeCMYK32OverlayRow2, IMGMergeCMYK32OverlayRowOpacity, IMGMergeCMYK32OverlayRow2Opacity;
IMGMergeKernel IMGMergeCMYK32SoftLight, IMGMergeCMYK32SoftLightRow, IMGMergeCMYK32SoftLightOpacity,
    IMGMergeCMYK32SoftLightRow2, IMGMergeCMYK32SoftLightRowOpacity, IMGMergeCMYK32SoftLightRow2Opacity;
IMGMergeKernel IMGMergeCMYK32HardLight, IMGMergeCMYK32HardLightRow, IMGMergeCMYK32HardLightOpacity,
    IMGMergeCMYK32HardLightRow2, IMGMergeCMYK32HardLightRowOpacity, IMGMergeCMYK32HardLightRow2Opacity;

// GRAY8 and MASK8 (the PALETTE table holds IMGMergeGray8Copy only)
IMGMergeKernel IMGMergeGray8Copy, IMGMergeGray8CopyRow, IMGMergeGray8CopyOpacity, IMGMergeGray8CopyRow2,
    IMGMergeGray8CopyRowOpacity, IMGMergeGray8CopyRow2Opacity;
IMGMergeKernel IMGMergeGray8And, IMGMergeGray8AndRow, IMGMergeGray8AndOpacity, IMGMergeGray8AndRow2,
    IMGMergeGray8AndRowOpacity, IMGMergeGray8AndRow2Opacity;
IMGMergeKernel IMGMergeGray8Or, IMGMergeGray8OrRow, IMGMergeGray8OrOpacity, IMGMergeGray8OrRow2,
    IMGMergeGray8OrRowOpacity, IMGMergeGray8OrRow2Opacity;
IMGMergeKernel IMGMergeGray8Xor, IMGMergeGray8XorRow, IMGMergeGray8XorOpacity, IMGMergeGray8XorRow2,
    IMGMergeGray8XorRowOpacity, IMGMergeGray8XorRow2Opacity;
IMGMergeKernel IMGMergeGray8AndNot, IMGMergeGray8AndNotRow, IMGMergeGray8AndNotOpacity,
    IMGMergeGray8AndNotRow2, IMGMergeGray8AndNotRowOpacity, IMGMergeGray8AndNotRow2Opacity;
IMGMergeKernel IMGMergeGray8Invert, IMGMergeGray8InvertRow, IMGMergeGray8InvertOpacity,
    IMGMergeGray8InvertRow2, IMGMergeGray8InvertRowOpacity, IMGMergeGray8InvertRow2Opacity;
IMGMergeKernel IMGMergeGray8CopyInverted, IMGMergeGray8CopyInvertedRow, IMGMergeGray8CopyInvertedOpacity,
    IMGMergeGray8CopyInvertedRow2, IMGMergeGray8CopyInvertedRowOpacity, IMGMergeGray8CopyInvertedRow2Opacity;
IMGMergeKernel IMGMergeGray8Add, IMGMergeGray8AddRow, IMGMergeGray8AddOpacity, IMGMergeGray8AddRow2,
    IMGMergeGray8AddRowOpacity, IMGMergeGray8AddRow2Opacity;
IMGMergeKernel IMGMergeGray8AddLessMax, IMGMergeGray8AddLessMaxRow, IMGMergeGray8AddLessMaxOpacity,
    IMGMergeGray8AddLessMaxRow2, IMGMergeGray8AddLessMaxRowOpacity, IMGMergeGray8AddLessMaxRow2Opacity;
IMGMergeKernel IMGMergeGray8Multiply, IMGMergeGray8MultiplyRow, IMGMergeGray8MultiplyOpacity,
    IMGMergeGray8MultiplyRow2, IMGMergeGray8MultiplyRowOpacity, IMGMergeGray8MultiplyRow2Opacity;
IMGMergeKernel IMGMergeGray8Divide, IMGMergeGray8DivideRow, IMGMergeGray8DivideOpacity,
    IMGMergeGray8DivideRow2, IMGMergeGray8DivideRowOpacity, IMGMergeGray8DivideRow2Opacity;
IMGMergeKernel IMGMergeGray8Lighter, IMGMergeGray8LighterRow, IMGMergeGray8LighterOpacity,
    IMGMergeGray8LighterRow2, IMGMergeGray8LighterRowOpacity, IMGMergeGray8LighterRow2Opacity;
IMGMergeKernel IMGMergeGray8Darker, IMGMergeGray8DarkerRow, IMGMergeGray8DarkerOpacity,
    IMGMergeGray8DarkerRow2, IMGMergeGray8DarkerRowOpacity, IMGMergeGray8DarkerRow2Opacity;
IMGMergeKernel IMGMergeGray8Difference, IMGMergeGray8DifferenceRow, IMGMergeGray8DifferenceOpacity,
    IMGMergeGray8DifferenceRow2, IMGMergeGray8DifferenceRowOpacity, IMGMergeGray8DifferenceRow2Opacity;
IMGMergeKernel IMGMergeGray8Subtract, IMGMergeGray8SubtractRow, IMGMergeGray8SubtractOpacity,
    IMGMergeGray8SubtractRow2, IMGMergeGray8SubtractRowOpacity, IMGMergeGray8SubtractRow2Opacity;
IMGMergeKernel IMGMergeGray8MultiplyInverted, IMGMergeGray8MultiplyInvertedRow,
    IMGMergeGray8MultiplyInvertedOpacity, IMGMergeGray8MultiplyInvertedRow2,
    IMGMergeGray8MultiplyInvertedRowOpacity, IMGMergeGray8MultiplyInvertedRow2Opacity;
IMGMergeKernel IMGMergeGray8WeightedRow, IMGMergeGray8WeightedOpacity, IMGMergeGray8WeightedRow2,
    IMGMergeGray8WeightedRowOpacity, IMGMergeGray8WeightedRow2Opacity;
IMGMergeKernel IMGMergeGray8Screen, IMGMergeGray8ScreenRow, IMGMergeGray8ScreenOpacity,
    IMGMergeGray8ScreenRow2, IMGMergeGray8ScreenRowOpacity, IMGMergeGray8ScreenRow2Opacity;
IMGMergeKernel IMGMergeGray8Overlay, IMGMergeGray8OverlayRow, IMGMergeGray8OverlayOpacity,
    IMGMergeGray8OverlayRow2, IMGMergeGray8OverlayRowOpacity, IMGMergeGray8OverlayRow2Opacity;
IMGMergeKernel IMGMergeGray8SoftLight, IMGMergeGray8SoftLightRow, IMGMergeGray8SoftLightOpacity,
    IMGMergeGray8SoftLightRow2, IMGMergeGray8SoftLightRowOpacity, IMGMergeGray8SoftLightRow2Opacity;
IMGMergeKernel IMGMergeGray8HardLight, IMGMergeGray8HardLightRow, IMGMergeGray8HardLightOpacity,
    IMGMergeGray8HardLightRow2, IMGMergeGray8HardLightRowOpacity, IMGMergeGray8HardLightRow2Opacity;

// BITMAP1
IMGMergeKernel IMGMergeBitmap1Copy, IMGMergeBitmap1CopyRow, IMGMergeBitmap1CopyOpacity,
    IMGMergeBitmap1CopyRow2, IMGMergeBitmap1CopyRowOpacity, IMGMergeBitmap1CopyRow2Opacity;
IMGMergeKernel IMGMergeBitmap1And, IMGMergeBitmap1AndRow, IMGMergeBitmap1AndOpacity, IMGMergeBitmap1AndRow2,
    IMGMergeBitmap1AndRowOpacity, IMGMergeBitmap1AndRow2Opacity;
IMGMergeKernel IMGMergeBitmap1Or, IMGMergeBitmap1OrRow, IMGMergeBitmap1OrOpacity, IMGMergeBitmap1OrRow2,
    IMGMergeBitmap1OrRowOpacity, IMGMergeBitmap1OrRow2Opacity;
IMGMergeKernel IMGMergeBitmap1Xor, IMGMergeBitmap1XorRow, IMGMergeBitmap1XorOpacity, IMGMergeBitmap1XorRow2,
    IMGMergeBitmap1XorRowOpacity, IMGMergeBitmap1XorRow2Opacity;
IMGMergeKernel IMGMergeBitmap1AndNot, IMGMergeBitmap1AndNotRow, IMGMergeBitmap1AndNotOpacity,
    IMGMergeBitmap1AndNotRow2, IMGMergeBitmap1AndNotRowOpacity, IMGMergeBitmap1AndNotRow2Opacity;
IMGMergeKernel IMGMergeBitmap1Invert, IMGMergeBitmap1InvertRow, IMGMergeBitmap1InvertOpacity,
    IMGMergeBitmap1InvertRow2, IMGMergeBitmap1InvertRowOpacity, IMGMergeBitmap1InvertRow2Opacity;
IMGMergeKernel IMGMergeBitmap1CopyInverted, IMGMergeBitmap1CopyInvertedRow,
    IMGMergeBitmap1CopyInvertedOpacity, IMGMergeBitmap1CopyInvertedRow2,
    IMGMergeBitmap1CopyInvertedRowOpacity, IMGMergeBitmap1CopyInvertedRow2Opacity;

// RGB48
IMGMergeKernel IMGMergeRGB48Copy, IMGMergeRGB48CopyRow, IMGMergeRGB48CopyOpacity, IMGMergeRGB48CopyRow2,
    IMGMergeRGB48CopyRowOpacity, IMGMergeRGB48CopyRow2Opacity;
IMGMergeKernel IMGMergeRGB48Channel0, IMGMergeRGB48Channel0Row, IMGMergeRGB48Channel0Opacity,
    IMGMergeRGB48Channel0Row2, IMGMergeRGB48Channel0RowOpacity, IMGMergeRGB48Channel0Row2Opacity;
IMGMergeKernel IMGMergeRGB48Channel1, IMGMergeRGB48Channel1Row, IMGMergeRGB48Channel1Opacity,
    IMGMergeRGB48Channel1Row2, IMGMergeRGB48Channel1RowOpacity, IMGMergeRGB48Channel1Row2Opacity;
IMGMergeKernel IMGMergeRGB48Channel2, IMGMergeRGB48Channel2Row, IMGMergeRGB48Channel2Opacity,
    IMGMergeRGB48Channel2Row2, IMGMergeRGB48Channel2RowOpacity, IMGMergeRGB48Channel2Row2Opacity;

// GRAY16
IMGMergeKernel IMGMergeGray16Copy, IMGMergeGray16CopyRow, IMGMergeGray16CopyOpacity, IMGMergeGray16CopyRow2,
    IMGMergeGray16CopyRowOpacity, IMGMergeGray16CopyRow2Opacity;

// 8-bit channels
IMGMergeKernel IMGChannel8Copy, IMGChannel8CopyRow, IMGChannel8CopyOpacity, IMGChannel8CopyRow2,
    IMGChannel8CopyRowOpacity, IMGChannel8CopyRow2Opacity;
IMGMergeKernel IMGChannel8And, IMGChannel8AndRow, IMGChannel8AndOpacity, IMGChannel8AndRow2,
    IMGChannel8AndRowOpacity, IMGChannel8AndRow2Opacity;
IMGMergeKernel IMGChannel8Or, IMGChannel8OrRow, IMGChannel8OrOpacity, IMGChannel8OrRow2,
    IMGChannel8OrRowOpacity, IMGChannel8OrRow2Opacity;
IMGMergeKernel IMGChannel8Xor, IMGChannel8XorRow, IMGChannel8XorOpacity, IMGChannel8XorRow2,
    IMGChannel8XorRowOpacity, IMGChannel8XorRow2Opacity;
IMGMergeKernel IMGChannel8AndNot, IMGChannel8AndNotRow, IMGChannel8AndNotOpacity, IMGChannel8AndNotRow2,
    IMGChannel8AndNotRowOpacity, IMGChannel8AndNotRow2Opacity;
IMGMergeKernel IMGChannel8Invert, IMGChannel8InvertRow, IMGChannel8InvertOpacity, IMGChannel8InvertRow2,
    IMGChannel8InvertRowOpacity, IMGChannel8InvertRow2Opacity;
IMGMergeKernel IMGChannel8CopyInverted, IMGChannel8CopyInvertedRow, IMGChannel8CopyInvertedOpacity,
    IMGChannel8CopyInvertedRow2, IMGChannel8CopyInvertedRowOpacity, IMGChannel8CopyInvertedRow2Opacity;
IMGMergeKernel IMGChannel8Add, IMGChannel8AddRow, IMGChannel8AddOpacity, IMGChannel8AddRow2,
    IMGChannel8AddRowOpacity, IMGChannel8AddRow2Opacity;
IMGMergeKernel IMGChannel8AddLessMax, IMGChannel8AddLessMaxRow, IMGChannel8AddLessMaxOpacity,
    IMGChannel8AddLessMaxRow2, IMGChannel8AddLessMaxRowOpacity, IMGChannel8AddLessMaxRow2Opacity;
IMGMergeKernel IMGChannel8Multiply, IMGChannel8MultiplyRow, IMGChannel8MultiplyOpacity,
    IMGChannel8MultiplyRow2, IMGChannel8MultiplyRowOpacity, IMGChannel8MultiplyRow2Opacity;
IMGMergeKernel IMGChannel8Divide, IMGChannel8DivideRow, IMGChannel8DivideOpacity, IMGChannel8DivideRow2,
    IMGChannel8DivideRowOpacity, IMGChannel8DivideRow2Opacity;
IMGMergeKernel IMGChannel8Lighter, IMGChannel8LighterRow, IMGChannel8LighterOpacity, IMGChannel8LighterRow2,
    IMGChannel8LighterRowOpacity, IMGChannel8LighterRow2Opacity;
IMGMergeKernel IMGChannel8Darker, IMGChannel8DarkerRow, IMGChannel8DarkerOpacity, IMGChannel8DarkerRow2,
    IMGChannel8DarkerRowOpacity, IMGChannel8DarkerRow2Opacity;
IMGMergeKernel IMGChannel8Difference, IMGChannel8DifferenceRow, IMGChannel8DifferenceOpacity,
    IMGChannel8DifferenceRow2, IMGChannel8DifferenceRowOpacity, IMGChannel8DifferenceRow2Opacity;
IMGMergeKernel IMGChannel8Subtract, IMGChannel8SubtractRow, IMGChannel8SubtractOpacity,
    IMGChannel8SubtractRow2, IMGChannel8SubtractRowOpacity, IMGChannel8SubtractRow2Opacity;
IMGMergeKernel IMGChannel8MultiplyInverted, IMGChannel8MultiplyInvertedRow,
    IMGChannel8MultiplyInvertedOpacity, IMGChannel8MultiplyInvertedRow2,
    IMGChannel8MultiplyInvertedRowOpacity, IMGChannel8MultiplyInvertedRow2Opacity;
IMGMergeKernel IMGChannel8WeightedRow, IMGChannel8WeightedOpacity, IMGChannel8WeightedRow2,
    IMGChannel8WeightedRowOpacity, IMGChannel8WeightedRow2Opacity;
IMGMergeKernel IMGChannel8Screen, IMGChannel8ScreenRow, IMGChannel8ScreenOpacity, IMGChannel8ScreenRow2,
    IMGChannel8ScreenRowOpacity, IMGChannel8ScreenRow2Opacity;

// 16-bit channels
IMGMergeKernel IMGChannel16Copy, IMGChannel16CopyRow, IMGChannel16CopyOpacity, IMGChannel16CopyRow2,
    IMGChannel16CopyRowOpacity, IMGChannel16CopyRow2Opacity;
IMGMergeKernel IMGChannel16And, IMGChannel16AndRow, IMGChannel16AndOpacity, IMGChannel16AndRow2,
    IMGChannel16AndRowOpacity, IMGChannel16AndRow2Opacity;
IMGMergeKernel IMGChannel16Or, IMGChannel16OrRow, IMGChannel16OrOpacity, IMGChannel16OrRow2,
    IMGChannel16OrRowOpacity, IMGChannel16OrRow2Opacity;
IMGMergeKernel IMGChannel16Xor, IMGChannel16XorRow, IMGChannel16XorOpacity, IMGChannel16XorRow2,
    IMGChannel16XorRowOpacity, IMGChannel16XorRow2Opacity;
IMGMergeKernel IMGChannel16AndNot, IMGChannel16AndNotRow, IMGChannel16AndNotOpacity, IMGChannel16AndNotRow2,
    IMGChannel16AndNotRowOpacity, IMGChannel16AndNotRow2Opacity;
IMGMergeKernel IMGChannel16Invert, IMGChannel16InvertRow, IMGChannel16InvertOpacity, IMGChannel16InvertRow2,
    IMGChannel16InvertRowOpacity, IMGChannel16InvertRow2Opacity;
IMGMergeKernel IMGChannel16CopyInverted, IMGChannel16CopyInvertedRow, IMGChannel16CopyInvertedOpacity,
    IMGChannel16CopyInvertedRow2, IMGChannel16CopyInvertedRowOpacity, IMGChannel16CopyInvertedRow2Opacity;
IMGMergeKernel IMGChannel16Add, IMGChannel16AddRow, IMGChannel16AddOpacity, IMGChannel16AddRow2,
    IMGChannel16AddRowOpacity, IMGChannel16AddRow2Opacity;
IMGMergeKernel IMGChannel16AddLessMax, IMGChannel16AddLessMaxRow, IMGChannel16AddLessMaxOpacity,
    IMGChannel16AddLessMaxRow2, IMGChannel16AddLessMaxRowOpacity, IMGChannel16AddLessMaxRow2Opacity;
IMGMergeKernel IMGChannel16Multiply, IMGChannel16MultiplyRow, IMGChannel16MultiplyOpacity,
    IMGChannel16MultiplyRow2, IMGChannel16MultiplyRowOpacity, IMGChannel16MultiplyRow2Opacity;
IMGMergeKernel IMGChannel16Divide, IMGChannel16DivideRow, IMGChannel16DivideOpacity, IMGChannel16DivideRow2,
    IMGChannel16DivideRowOpacity, IMGChannel16DivideRow2Opacity;
IMGMergeKernel IMGChannel16Lighter, IMGChannel16LighterRow, IMGChannel16LighterOpacity,
    IMGChannel16LighterRow2, IMGChannel16LighterRowOpacity, IMGChannel16LighterRow2Opacity;
IMGMergeKernel IMGChannel16Darker, IMGChannel16DarkerRow, IMGChannel16DarkerOpacity, IMGChannel16DarkerRow2,
    IMGChannel16DarkerRowOpacity, IMGChannel16DarkerRow2Opacity;
IMGMergeKernel IMGChannel16Difference, IMGChannel16DifferenceRow, IMGChannel16DifferenceOpacity,
    IMGChannel16DifferenceRow2, IMGChannel16DifferenceRowOpacity, IMGChannel16DifferenceRow2Opacity;
IMGMergeKernel IMGChannel16Subtract, IMGChannel16SubtractRow, IMGChannel16SubtractOpacity,
    IMGChannel16SubtractRow2, IMGChannel16SubtractRowOpacity, IMGChannel16SubtractRow2Opacity;
IMGMergeKernel IMGChannel16MultiplyInverted, IMGChannel16MultiplyInvertedRow,
    IMGChannel16MultiplyInvertedOpacity, IMGChannel16MultiplyInvertedRow2,
    IMGChannel16MultiplyInvertedRowOpacity, IMGChannel16MultiplyInvertedRow2Opacity;
IMGMergeKernel IMGChannel16WeightedRow, IMGChannel16WeightedOpacity, IMGChannel16WeightedRow2,
    IMGChannel16WeightedRowOpacity, IMGChannel16WeightedRow2Opacity;
IMGMergeKernel IMGChannel16Screen, IMGChannel16ScreenRow, IMGChannel16ScreenOpacity, IMGChannel16ScreenRow2,
    IMGChannel16ScreenRowOpacity, IMGChannel16ScreenRow2Opacity;
