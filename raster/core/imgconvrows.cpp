#include "raster/core/imgengine.h"

// Not built yet: every converter fails.

int32_t IMGMapBitsToBits(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                         int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGExpandBitsTo4(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                         int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGExpandBitsTo8(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                         int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapNibblesToBits(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                            int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapNibblesToBytes(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                             int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapBytesToBits(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                          int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapBytesToNibbles(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                             int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapBytesToBytes(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                           int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGExpandBitsTo16(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                          int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapNibblesToWords(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                             int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGMapBytesToWords(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                           int32_t, int32_t, const uint8_t*) {
    return 0;
}
int32_t IMGPalette8RowsToRGB24(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                               int32_t, const IMGPalette*) {
    return 0;
}
int32_t IMGPalette8RowsToRGB48(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                               int32_t, const IMGPalette*) {
    return 0;
}
int32_t IMGPalette4RowsToRGB24(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                               int32_t, const IMGPalette*) {
    return 0;
}
int32_t IMGPalette4RowsToRGB48(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                               int32_t, const IMGPalette*) {
    return 0;
}
int32_t IMGMapNibblesToNibbles(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                               int32_t, int32_t, const IMGPalette*, IMGPalette*) {
    return 0;
}
int32_t IMGExpandBitsTo32(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                          int32_t, const uint8_t[8]) {
    return 0;
}
int32_t IMGExpandBitsTo24(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                          int32_t, const uint8_t[6]) {
    return 0;
}
int32_t IMGExpandBitsTo48(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                          int32_t, const uint8_t[6]) {
    return 0;
}
int32_t IMGNearestOfTwoToBits(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                              int32_t, const uint8_t[3], const uint8_t[3]) {
    return 0;
}
int32_t IMGRGBRowsToUniform236(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGRGBRowsToNearest8(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t,
                             IMGPalette*) {
    return 0;
}
int32_t IMGRGBRowsToNearest4(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                             int32_t, IMGPalette*) {
    return 0;
}
int32_t IMGRGBRowsToVGA(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                        int32_t) {
    return 0;
}
int32_t IMGRGBRowsToPalette(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                            int32_t, IMGPalette*, int32_t) {
    return 0;
}
int32_t IMGGrayRowsToPalette(IMGOpContext*, uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t,
                             int32_t, IMGPalette*, int32_t) {
    return 0;
}
void IMGWidenSamples8To16(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) {}
void IMGNarrowSamples16To8(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) {}
void IMGWidenRGB24To48(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) {}
void IMGNarrowRGB48To24(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) {}
int32_t IMGRGB24RowsToGray16(IMGOpContext*, uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t) {
    return 0;
}
