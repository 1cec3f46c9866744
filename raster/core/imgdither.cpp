// Dithering states, their matrices and tables, and the ordered dithers.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"

const uint8_t IMGBayerMatrix[64] = {};
const uint8_t IMGScreen8Matrix[64] = {};
const uint8_t IMGScreen16Matrix[256] = {};
const uint8_t IMGUniformGreyIndex[256] = {};
const uint8_t IMGUniformGreyThreshold[64] = {};
const IMGDitherMatrix IMGBayerDither = {8, 63, IMGBayerMatrix};
const IMGDitherMatrix IMGScreen8Dither = {8, 16, IMGScreen8Matrix};
const IMGDitherMatrix IMGScreen16Dither = {16, 64, IMGScreen16Matrix};
IMGDitherState* IMGCreateDither(int32_t, IMGPalette*, int32_t) { return nullptr; }
int32_t IMGDestroyDither(IMGDitherState* state) {
    if (!state) return 0;
    free(state);
    return 1;
}
const IMGDitherMatrix* IMGDitherMatrixOf(const IMGDitherState*) { return nullptr; }
void IMGBuildCubeLevelTables(uint8_t*, const IMGPalette*) {}
int32_t IMGOrderedCubeLevel(int32_t, int32_t) { return 0; }
void IMGBuildOrderedCubeTable(uint8_t*) {}
void IMGBuildNearestOtherTable(uint8_t*, const IMGPalette*) {}
int32_t IMGOrderedRGBToBitmap(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                              IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                              int32_t) {
    return 0;
}
int32_t IMGOrderedGrayToBitmap(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                               IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                               int32_t) {
    return 0;
}
int32_t IMGOrderedPaletteToBitmap(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*,
                                  int32_t, IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*,
                                  int32_t, int32_t) {
    return 0;
}
int32_t IMGOrderedRGBTo236(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                           IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                           int32_t) {
    return 0;
}
int32_t IMGOrderedGrayTo236(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                            IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                            int32_t) {
    return 0;
}
int32_t IMGOrdered16RGBToVGA(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                             IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                             int32_t) {
    return 0;
}
int32_t IMGOrdered16GrayToVGA(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                              IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                              int32_t) {
    return 0;
}
int32_t IMGOrdered16RGBTo8(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                           IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                           int32_t) {
    return 0;
}
int32_t IMGOrdered16GrayTo8(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                            IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                            int32_t) {
    return 0;
}
int32_t IMGOrderedRGBToPalette(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                               IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                               int32_t) {
    return 0;
}
int32_t IMGOrderedGrayToPalette(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                                IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                                int32_t) {
    return 0;
}
