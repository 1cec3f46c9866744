// The colour-managed tile converters: conversions into and out of CMYK32,
// LAB24 and HEXACHROME48 through the colour library's row transforms with
// no mode table (the library's default: the colour-profile engine when it
// runs, else its formulas), RGB24 the pivot. Other types are brought to
// RGB24 first, or from RGB24 afterwards, in scratch rows of the engine's
// allocator. Platform-free.
#include <stddef.h>
#include <string.h>

#include "colour/clrrows.h"
#include "raster/core/imgconvtile.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgprogress.h"

namespace {

// A colour library transform of a rectangle: (mode table, destination,
// destination stride, source, source stride, width, rows).
typedef int (*AreaTransform)(const CLRModeTable*, uint8_t*, int, const uint8_t*, int, int, int);

// A rectangle of RGB24 rows of 3 x width bytes rounded up to a multiple of 4,
// freed with the object. data is null when memory is short.
struct ScratchRGB {
    int32_t stride;
    uint8_t* data;
    ScratchRGB(int32_t width, int32_t height)
        : stride(CLRAlignedStride(width, 3)),
          data(
              static_cast<uint8_t*>(IMGMemAlloc(static_cast<size_t>(stride) * static_cast<size_t>(height)))) {
    }
    ~ScratchRGB() { IMGMemFree(data); }
    ScratchRGB(const ScratchRGB&) = delete;
    ScratchRGB& operator=(const ScratchRGB&) = delete;
};

// The frame of every converter here but the paletted one: the area of the
// tile pair (0 when a tile has no memory or the area is not inside it) as
// one progress step.
template <typename Work>
int32_t OneStep(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x, int32_t y,
                IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, int32_t height,
                Work work) {
    IMGTileAreaPair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return 0;
    return IMGConvertInOneStep(context, width, height, [&] { return work(p); });
}

// The area through one transform straight into the destination.
int32_t Straight(AreaTransform transform, const IMGTileAreaPair& p, int32_t width, int32_t height) {
    return transform(nullptr, p.dst.data, p.dst.stride, p.src.data, p.src.stride, width, height) != 0;
}

// Into the pivot first: the source rows to RGB24 in scratch by a row
// converter, then the scratch through the transform into the destination.
int32_t FromPivot(IMGRowConvertProc toRGB, AreaTransform transform, const IMGTileAreaPair& p, int32_t width,
                  int32_t height) {
    ScratchRGB scratch(width, height);
    if (!scratch.data) return 0;
    IMGRowsThrough(toRGB, scratch.data, scratch.stride, p.src.data, p.src.stride, width, height);
    return transform(nullptr, p.dst.data, p.dst.stride, scratch.data, scratch.stride, width, height) != 0;
}

// Out to the pivot first: the transform into RGB24 scratch of `rows` rows at
// a time (the whole area, or one row), each batch then through a row
// converter into the destination.
int32_t ToPivot(AreaTransform transform, IMGRowConvertProc fromRGB, int32_t rows, const IMGTileAreaPair& p,
                int32_t width, int32_t height) {
    ScratchRGB scratch(width, rows);
    if (!scratch.data) return 0;
    for (int32_t r = 0; r < height; r += rows) {
        const int32_t n = height - r < rows ? height - r : rows;
        if (!transform(nullptr, scratch.data, scratch.stride,
                       p.src.data + static_cast<ptrdiff_t>(r) * p.src.stride, p.src.stride, width, n))
            return 0;
        IMGRowsThrough(fromRGB, p.dst.data + static_cast<ptrdiff_t>(r) * p.dst.stride, p.dst.stride,
                       scratch.data, scratch.stride, width, n);
    }
    return 1;
}

}  // namespace

#define IMG_COLOUR_CONVERTER(Name)                                                                        \
    int32_t Name(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,       \
                 int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, \
                 int32_t height)
// The converter's frame around a step over the area pair p.
#define IMG_COLOUR_STEP(step)                                                                              \
    return OneStep(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, \
                   [&](const IMGTileAreaPair& p) { return step; })

// ---------------------------------------------------------------------------
// Into CMYK32
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertRGB24TileToCMYK) {
    IMG_COLOUR_STEP(Straight(CLRTransformRGBToCMYKEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertGray8TileToCMYK) {
    IMG_COLOUR_STEP(FromPivot(IMGRowGray8ToRGB24, CLRTransformRGBToCMYKEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertGray16TileToCMYK) {
    IMG_COLOUR_STEP(FromPivot(IMGRowGray16ToRGB24, CLRTransformRGBToCMYKEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertRGB48TileToCMYK) {
    IMG_COLOUR_STEP(FromPivot(IMGRowRGB48ToRGB24, CLRTransformRGBToCMYKEx, p, width, height));
}

IMG_COLOUR_CONVERTER(IMGConvertBitmapTileToCMYK) {
    return OneStep(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height,
                   [&](const IMGTileAreaPair& p) {
                       // Black and white as one row of two pixels: bit 0 takes
                       // black's inks, bit 1 white's.
                       const uint8_t blackWhite[8] = {0, 0, 0, 255, 255, 255, 0, 0};
                       uint8_t inks[8];
                       if (!CLRTransformRGBToCMYK(nullptr, inks, blackWhite, 2, 1)) return 0;
                       return IMGExpandBitsTo32(nullptr, p.dst.data, p.dst.stride, p.src.data,
                                                p.src.bitOffset, p.src.stride, width, height, inks);
                   });
}

IMG_COLOUR_CONVERTER(IMGConvertPaletteTileToCMYK) {
    IMGTileAreaPair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height,
                           &p) ||
        !source->palette)
        return 0;
    const int32_t bits = source->bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8) return 0;
    uint8_t* const dst = p.dst.data;
    const uint8_t* const src = p.src.data;
    const int32_t dstStride = p.dst.stride, srcStride = p.src.stride;
    // The entries as one row of RGB24 pixels into a table of inks; indices
    // at or past the entry count take entry 0.
    const IMGPalette* palette = source->palette;
    int32_t count = IMGPaletteEntryCount(palette);
    if (count < 1) count = 1;
    uint8_t inks[IMG_PALETTE_MAX_ENTRIES][4];
    if (!CLRTransformRGBToCMYK(nullptr, inks[0], palette->entries[0], count, 1)) return 0;
    for (int32_t i = count; i < IMG_PALETTE_MAX_ENTRIES; ++i) memcpy(inks[i], inks[0], 4);
    if (bits == 1) {
        uint8_t two[8];
        memcpy(two, inks[0], 4);
        memcpy(two + 4, inks[1], 4);
        return IMGExpandBitsTo32(context, dst, dstStride, src, p.src.bitOffset, srcStride, width, height,
                                 two);
    }
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height))) return 0;
    const int32_t firstNibble = p.src.bitOffset / 4;  // 4-bit rows: 1 for the low nibble
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstStride;
        for (int32_t i = 0; i < width; ++i, d += 4) {
            uint8_t index;
            if (bits == 8) {
                index = s[i];
            } else {
                const int32_t n = firstNibble + i;  // high nibble first
                index = static_cast<uint8_t>(n & 1 ? s[n >> 1] & 0x0F : s[n >> 1] >> 4);
            }
            memcpy(d, inks[index], 4);
        }
        if (!IMGRowProgressAdvance(&progress, 1)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Out of CMYK32
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToRGB24) {
    IMG_COLOUR_STEP(Straight(CLRTransformCMYKToRGBEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToGray8) {
    IMG_COLOUR_STEP(ToPivot(CLRTransformCMYKToRGBEx, IMGRowRGB24ToGray8, height, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToRGB48) {
    IMG_COLOUR_STEP(ToPivot(CLRTransformCMYKToRGBEx, IMGRowRGB24ToRGB48, height, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToGray16) {
    IMG_COLOUR_STEP(ToPivot(CLRTransformCMYKToRGBEx, IMGRowRGB24ToGray16, height, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertCMYKTileToLab) {
    IMG_COLOUR_STEP(Straight(CLRTransformCMYKToLABEx, p, width, height));
}

// ---------------------------------------------------------------------------
// Out of LAB24 (into RGB48 and GRAY16 row by row through one scratch row)
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertLabTileToRGB24) {
    IMG_COLOUR_STEP(Straight(CLRTransformLABToRGBEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertLabTileToGray8) {
    IMG_COLOUR_STEP(ToPivot(CLRTransformLABToRGBEx, IMGRowRGB24ToGray8, height, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertLabTileToCMYK) {
    IMG_COLOUR_STEP(Straight(CLRTransformLABToCMYKEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertLabTileToRGB48) {
    IMG_COLOUR_STEP(ToPivot(CLRTransformLABToRGBEx, IMGRowRGB24ToRGB48, 1, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertLabTileToGray16) {
    IMG_COLOUR_STEP(ToPivot(CLRTransformLABToRGBEx, IMGRowRGB24ToGray16, 1, p, width, height));
}

// ---------------------------------------------------------------------------
// Into LAB24
// ---------------------------------------------------------------------------

IMG_COLOUR_CONVERTER(IMGConvertRGB24TileToLab) {
    IMG_COLOUR_STEP(Straight(CLRTransformRGBToLABEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertGray8TileToLab) {
    IMG_COLOUR_STEP(FromPivot(IMGRowGray8ToRGB24, CLRTransformRGBToLABEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertGray16TileToLab) {
    IMG_COLOUR_STEP(FromPivot(IMGRowGray16ToRGB24, CLRTransformRGBToLABEx, p, width, height));
}
IMG_COLOUR_CONVERTER(IMGConvertRGB48TileToLab) {
    IMG_COLOUR_STEP(FromPivot(IMGRowRGB48ToRGB24, CLRTransformRGBToLABEx, p, width, height));
}

// ---------------------------------------------------------------------------
// Into HEXACHROME48
// ---------------------------------------------------------------------------

// Row by row; the first row whose transform reports 0 (no running engine or
// no Hexachrome transform, even where the library filled it by formula)
// stops the tile with 0, the rows before it kept.
IMG_COLOUR_CONVERTER(IMGConvertRGB24TileToHexachrome) {
    IMG_COLOUR_STEP([&] {
        for (int32_t r = 0; r < height; ++r) {
            if (!CLRTransformRGBToHexachrome(nullptr, p.dst.data + static_cast<ptrdiff_t>(r) * p.dst.stride,
                                             p.src.data + static_cast<ptrdiff_t>(r) * p.src.stride, width, 1))
                return 0;
        }
        return 1;
    }());
}

#undef IMG_COLOUR_STEP
#undef IMG_COLOUR_CONVERTER
