// Error diffusion: the error rows, the whole-rectangle diffusers and the
// per-tile ones.
#include <stdlib.h>

#include "raster/core/imgengine.h"

int16_t* IMGAllocErrorRows(int32_t width) {
    return width < 0 ? nullptr : static_cast<int16_t*>(calloc(static_cast<size_t>(width) + 4, 6));
}
int32_t IMGSerpentineRGBToPalette(IMGOpContext*, int16_t*, int32_t, int32_t, uint8_t*, int32_t, IMGPalette*,
                                  const uint8_t*, int32_t) {
    return 0;
}
int32_t IMGSerpentineGrayToPalette(IMGOpContext*, int16_t*, int32_t, int32_t, uint8_t*, int32_t, IMGPalette*,
                                   const uint8_t*, int32_t) {
    return 0;
}
int32_t IMGDiffuseRGBToBitmap(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                              int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffuseCMYKToBitmap(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                               int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffusePaletteToBitmap(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                                  int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffuseGrayToBitmap(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                               int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffuseViaGrayToBitmap(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                                  int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffuseRGBToPalette(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                               int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffusePaletteToPalette(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                                   int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffuseGrayToPalette(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                                int32_t, int32_t) {
    return 0;
}
int32_t IMGDiffuseViaRGBToPalette(IMGOpContext*, IMGImage*, int32_t, int32_t, int32_t, int32_t, IMGImage*,
                                  int32_t, int32_t) {
    return 0;
}
int32_t IMGDitherRGBToBitmap(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                             IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                             int32_t) {
    return 0;
}
int32_t IMGDitherGrayToBitmap(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                              IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                              int32_t) {
    return 0;
}
int32_t IMGDitherPaletteToBitmap(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*,
                                 int32_t, IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*,
                                 int32_t, int32_t) {
    return 0;
}
int32_t IMGDitherRGBTo236(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                          IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                          int32_t) {
    return 0;
}
int32_t IMGDitherGrayTo236(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                           IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                           int32_t) {
    return 0;
}
int32_t IMGDitherRGBToVGA(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                          IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                          int32_t) {
    return 0;
}
int32_t IMGDitherGrayToVGA(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                           IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                           int32_t) {
    return 0;
}
int32_t IMGDitherRGBToPalette(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                              IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                              int32_t) {
    return 0;
}
int32_t IMGDitherGrayToPalette(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                               IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t,
                               int32_t) {
    return 0;
}
