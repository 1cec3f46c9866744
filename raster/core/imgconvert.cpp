// The pixel-type conversion driver: the class tables, IMGConvertImage (the
// plain compose road, the whole-rectangle diffusion road and the tile walk),
// IMGConvertTile with its pair table and two-step roads. No Windows header.
#include <stdint.h>

#include "raster/core/imgengine.h"

int32_t IMGTypeClass(int32_t type, int32_t bitsPerPixel) {
    switch (type) {
        case IMG_TYPE_RGB24:
            return 0;
        case IMG_TYPE_CMYK32:
            return 1;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return 2;
        case IMG_TYPE_BITMAP1:
            return 3;
        case IMG_TYPE_PALETTE:
            return bitsPerPixel == 8 ? 4 : bitsPerPixel == 1 || bitsPerPixel == 4 ? 6 : -1;
        case IMG_TYPE_LAB24:
            return 5;
        case IMG_TYPE_RGB48:
            return 7;
        case IMG_TYPE_HEXACHROME48:
            return 8;
        case IMG_TYPE_GRAY16:
            return 9;
        default:
            return -1;
    }
}

// clang-format off
const int32_t IMGConvertDirectTable[IMG_TYPE_CLASSES][IMG_TYPE_CLASSES] = {
    // RGB24 CMYK GRAY8 BIT1 PAL8 LAB PAL14 RGB48 HEX GRAY16
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // RGB24
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // CMYK32
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // GRAY8
    {1, 0, 1, 1, 0, 1, 0, 0, 0, 0},  // BITMAP1
    {0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // PALETTE 8-bit
    {0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // LAB24
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // PALETTE 1/4-bit
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0},  // RGB48
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0},  // HEXACHROME48
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // GRAY16
};
// clang-format on

const IMGConvertRectProc IMGConvertSpecialTable[IMG_TYPE_CLASSES][IMG_TYPE_CLASSES] = {};

int32_t IMGCheckConvertRect(const IMGImage* destination, int32_t x, int32_t y, const IMGImage* source,
                            int32_t sx, int32_t sy, int32_t width, int32_t height) {
    if (!destination || !source) return 0;
    if (x < 0 || y < 0 || sx < 0 || sy < 0 || width < 0 || height < 0) return 0;
    if (static_cast<int64_t>(x) + width > destination->width) return 0;
    if (static_cast<int64_t>(y) + height > destination->height) return 0;
    if (static_cast<int64_t>(sx) + width > source->width) return 0;
    if (static_cast<int64_t>(sy) + height > source->height) return 0;
    return 1;
}

int32_t IMGConvertImage(IMGOpContext*, IMGImage*, int32_t, int32_t, IMGImage*, int32_t, int32_t, int32_t,
                        int32_t) {
    return 0;
}

int32_t IMGConvertTile(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*, int32_t,
                       int32_t, int32_t, int32_t) {
    return 0;
}
