#include "raster/core/imgengine.h"

// Not built yet: every converter fails.

int32_t Name(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*, int32_t, int32_t,
             int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertPaletteTileToRGB24(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*,
                                     IMGTile*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertPaletteTileToRGB48(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*,
                                     IMGTile*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertPaletteTileToGray8(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*,
                                     IMGTile*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertPaletteTileToGray16(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*,
                                      IMGTile*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGBTileToPalette(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                   int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGB48TileToPalette(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*,
                                     IMGTile*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGrayTileToPalette(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGray16TileToPalette(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*,
                                      IMGTile*, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGB24TileToRGB48(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                   int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGB48TileToRGB24(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                   int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGB24TileToGray16(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGray16TileToRGB24(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGray8TileToGray16(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGray16TileToGray8(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGB48TileToGray16(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGray16TileToRGB48(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                    int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertRGB48TileToGray8(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                   int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IMGConvertGray8TileToRGB48(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*,
                                   int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
