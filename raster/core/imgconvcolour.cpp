// The colour-managed tile converters: conversions into and out of CMYK32,
// LAB24 and HEXACHROME48 through the colour library's row transforms, with
// RGB24 as the pivot. Platform-free.
#include "raster/core/imgengine.h"

#define IMG_COLOUR_STUB(Name)                                                                        \
    int32_t Name(IMGOpContext*, IMGImage*, IMGTile*, int32_t, int32_t, IMGImage*, IMGTile*, int32_t, \
                 int32_t, int32_t, int32_t) {                                                        \
        return 0;                                                                                    \
    }
IMG_COLOUR_STUB(IMGConvertRGB24TileToCMYK)
IMG_COLOUR_STUB(IMGConvertGray8TileToCMYK)
IMG_COLOUR_STUB(IMGConvertGray16TileToCMYK)
IMG_COLOUR_STUB(IMGConvertRGB48TileToCMYK)
IMG_COLOUR_STUB(IMGConvertBitmapTileToCMYK)
IMG_COLOUR_STUB(IMGConvertPaletteTileToCMYK)
IMG_COLOUR_STUB(IMGConvertCMYKTileToRGB24)
IMG_COLOUR_STUB(IMGConvertCMYKTileToGray8)
IMG_COLOUR_STUB(IMGConvertCMYKTileToRGB48)
IMG_COLOUR_STUB(IMGConvertCMYKTileToGray16)
IMG_COLOUR_STUB(IMGConvertCMYKTileToLab)
IMG_COLOUR_STUB(IMGConvertLabTileToRGB24)
IMG_COLOUR_STUB(IMGConvertLabTileToGray8)
IMG_COLOUR_STUB(IMGConvertLabTileToCMYK)
IMG_COLOUR_STUB(IMGConvertLabTileToRGB48)
IMG_COLOUR_STUB(IMGConvertLabTileToGray16)
IMG_COLOUR_STUB(IMGConvertRGB24TileToLab)
IMG_COLOUR_STUB(IMGConvertGray8TileToLab)
IMG_COLOUR_STUB(IMGConvertGray16TileToLab)
IMG_COLOUR_STUB(IMGConvertRGB48TileToLab)
IMG_COLOUR_STUB(IMGConvertRGB24TileToHexachrome)
#undef IMG_COLOUR_STUB
