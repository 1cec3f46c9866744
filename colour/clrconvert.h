// Conversions between the colour models of CLRColor: the pairwise
// converters, CLRConvertColor and its device variant, and the settings that
// steer them. Device-space pairs (RGB, CMYK, L*a*b*) go one pixel at a time
// through the row transforms of clrrows.h without a mode table: through the
// colour-profile engine while it runs, by the formulas of clrformula.h
// otherwise (and always while no mode table holds the library state, so
// the settings read at the state's reset never reach the engine).
// Platform-free.
#pragma once

#include "colour/clrcolor.h"

// The colour settings the conversions read (the colour context sets them).
struct CLRConvertSettings {
    int showSpotAsProcess;     // spot inks by their process colour
    int grayConvertsToCMYK_K;  // greys become black ink only
    int focoltoneAsSpot, toyoAsSpot, dicAsSpot;
    int compSimsSeps;  // the composite printer simulates the separations
};
CLRConvertSettings* CLRGetConvertSettings();
// Puts every convert setting back to the value a fresh process starts with
// (all off). For tests: the settings are one per process, and the state's
// reset and the context's setters change them.
void CLRResetConvertSettings();

// Converts src into targetModel; dst may be src. dst when something was
// written (model 0 for a source the target cannot be made from), null when
// nothing was written.
CLRColor* CLRConvertColor(CLRColor* dst, int targetModel, const CLRColor* src);
// The same for the device targets 1005 (composite printer RGB), 1006
// (screen), 1007 (separations CMYK), 1008 (composite printer CMYK), 1009
// (standard RGB) as well as the model codes; context may be null.
struct CLRColorContext;
CLRColor* CLRConvertColorForDevice(const CLRColorContext* context, CLRColor* dst, int target,
                                   const CLRColor* src);
// 1 for spot colours (see clrconvert.cpp).
int CLRIsSpotColor(const CLRColor* color);
// 0 for models 0, 13, 15, 16, 19, 20, 22; else 1.
int CLRIsPlainModel(int model);

// The pairwise converters: dst gets a complete record; a source of the
// wrong model gives model 0 with kind 5 and the values left alone.
CLRColor* CLRConvertCMYKToCMYK255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertCMYK255ToCMYK(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertCMY255ToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToCMY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToGRAY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToGRAY16(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToGRAY16(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY255ToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY16ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY255ToGRAY16(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY255ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY16ToGRAY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY16ToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertGRAY255ToBW(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertBWToGRAY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertBWToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertHSBToGRAY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToHSB(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToHSB(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertHSBToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertHSBToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToHLS(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToHLS(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertHLSToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertHLSToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToYIQ255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToYIQ255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertYIQ255ToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertYIQ255ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertLABToLAB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertLAB255ToLAB(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToLAB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertLAB255ToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB255ToLAB(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertLABToRGB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToLAB255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToLAB(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertLAB255ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertCMYK255ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToCMYK255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertCMY255ToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertBWToRGB48(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToCMY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertRGB48ToGRAY255(CLRColor* dst, const CLRColor* src);
CLRColor* CLRConvertLABToXYZ(CLRColor* dst, const CLRColor* src);

// Where the debug messages of the unfinished RGB48 converters go (the
// Windows layer: OutputDebugString); null drops them.
extern void (*g_clrDebugOutput)(const char* text);
