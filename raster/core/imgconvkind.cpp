// The converters by conversion kind of paletted destinations and paletted
// sources: index maps between palettes, the grey threshold of palette
// entries, and the dithered or nearest-colour roads of RGB24 and GRAY8
// tiles into palettes. Palette indices at or past a palette's entry count
// take entry 0. No Windows header.
#include <stdint.h>
#include <stdlib.h>

#include "raster/core/imgconvtile.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"

namespace {

// The addresses and positions of one tile pair's area.
struct Area {
    uint8_t* dst;
    int32_t dstStride;
    int32_t dstBitOffset;
    const uint8_t* src;
    int32_t srcStride;
    int32_t srcBitOffset;
    int32_t imageX, imageY;  // of the destination's first pixel
};

// False when either tile has no memory (not locked, or locked solid) or
// either area is not inside its tile.
bool AreaOf(IMGImage* destination, IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
            IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, int32_t height, Area* area) {
    IMGTileAreaPair p;
    if (!IMGTileAreaPairOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &p))
        return false;
    Area& a = *area;
    a.dst = p.dst.data;
    a.dstStride = p.dst.stride;
    a.dstBitOffset = p.dst.bitOffset;
    a.src = p.src.data;
    a.srcStride = p.src.stride;
    a.srcBitOffset = p.src.bitOffset;
    a.imageX = destinationTile->rect.left + x;
    a.imageY = destinationTile->rect.bottom + y;
    return true;
}

// Runs one dithering routine with a state of the kind (and error rows for
// kind 2) on the area. -1 when the state or the rows cannot be had: the
// tile is not handled.
int32_t RunDither(IMGDitherRowsProc routine, int32_t stateKind, IMGPalette* statePalette, int32_t mode,
                  bool errorRows, IMGOpContext* context, int32_t width, int32_t height, const Area& a,
                  IMGPalette* dstPalette, const IMGPalette* srcPalette) {
    IMGDitherState* state = IMGCreateDither(stateKind, statePalette, mode);
    if (!state) return -1;
    int16_t* errors = nullptr;
    if (errorRows) {
        errors = IMGAllocErrorRows(width);
        if (!errors) {
            IMGDestroyDither(state);
            return -1;
        }
    }
    int32_t result = routine(context, state, errors, width, height, a.dst, a.dstStride, dstPalette,
                             a.dstBitOffset, a.src, a.srcStride, srcPalette, a.imageX, a.imageY);
    free(errors);
    IMGDestroyDither(state);
    return result;
}

// The dithering routines of one source type into palettes.
struct PaletteRoutines {
    IMGDitherRowsProc ordered16To4, ordered16To8;  // kind 6, and kind 3 to VGA
    IMGDitherRowsProc diffuse236, ordered236;      // the built-in 236 colours
    IMGDitherRowsProc diffuseVGA;                  // the built-in VGA colours
    IMGDitherRowsProc diffuseAny, orderedAny;      // any 8-bit palette
    IMGTileConvertProc nearest;                    // kind 1, and what no routine takes
};

// RGB24 or GRAY8 into a palette by kind. Where the kind's road does not fit
// the destination, a 1- or 4-bit destination takes the nearest colour (the
// compose fallback writes nothing into such images), as does kind 6 into a
// palette of fewer than 16 entries; an 8-bit one is left to IMGCompose.
int32_t ToPalette(const PaletteRoutines& r, IMGOpContext* context, int32_t width, int32_t height,
                  IMGImage* destination, IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                  IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled) {
    *handled = 0;
    IMGPalette* palette = destination->palette;
    int32_t bits = destination->bitsPerPixel;
    int32_t kind = context ? context->conversionKind : IMG_CONVERT_ORDERED;
    int32_t paletteKind = IMGGetPaletteKind(palette);
    Area a;
    if (!AreaOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &a)) {
        *handled = 1;
        return 0;
    }
    IMGDitherRowsProc routine = nullptr;
    bool nearest = kind == IMG_CONVERT_NEAREST || bits != 8;
    if (kind == IMG_CONVERT_ORDERED16) {
        // The IRGB indices 0-15 need 16 entries; with fewer, the nearest
        // colour.
        nearest = true;
        if (IMGPaletteEntryCount(palette) >= 16 && bits == 4) routine = r.ordered16To4;
        if (IMGPaletteEntryCount(palette) >= 16 && bits == 8) routine = r.ordered16To8;
    } else if (bits == 8 && paletteKind == IMG_PALETTE_KIND_UNIFORM) {
        if (kind == IMG_CONVERT_DIFFUSE) routine = r.diffuse236;
        if (kind == IMG_CONVERT_ORDERED) routine = r.ordered236;
    } else if (bits == 4 && paletteKind == IMG_PALETTE_KIND_VGA) {
        if (kind == IMG_CONVERT_DIFFUSE) routine = r.diffuseVGA;
        if (kind == IMG_CONVERT_ORDERED) routine = r.ordered16To4;
    } else if (bits == 8) {
        if (kind == IMG_CONVERT_DIFFUSE) routine = r.diffuseAny;
        if (kind == IMG_CONVERT_ORDERED) routine = r.orderedAny;
    }
    if (routine) {
        int32_t result = RunDither(routine, kind, palette, 1, kind == IMG_CONVERT_DIFFUSE, context, width,
                                   height, a, palette, source->palette);
        if (result >= 0) {
            *handled = 1;
            return result;
        }
    }
    if (!nearest) return 1;
    *handled = 1;
    return r.nearest(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height);
}

// The index map of a paletted source into the destination palette, 256
// values: entry i's nearest destination index, entries past the count that
// of entry 0.
void BuildPaletteMap(uint8_t map[256], const IMGPalette* source, IMGPalette* destination) {
    int32_t count = IMGPaletteEntryCount(source);
    for (int32_t i = 0; i < count; ++i)
        map[i] = IMGPaletteIndexOf(destination, source->entries[i][2], source->entries[i][1],
                                   source->entries[i][0]);
    for (int32_t i = count; i < 256; ++i) map[i] = count ? map[0] : 0;
}

}  // namespace

int32_t IMGDitherTile(IMGDitherRowsProc routine, int32_t stateKind, IMGPalette* statePalette, int32_t mode,
                      int32_t errorRows, IMGOpContext* context, IMGImage* destination,
                      IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile,
                      int32_t sx, int32_t sy, int32_t width, int32_t height, IMGPalette* dstPalette,
                      const IMGPalette* srcPalette) {
    Area a;
    if (!AreaOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &a)) return 0;
    return RunDither(routine, stateKind, statePalette, mode, errorRows != 0, context, width, height, a,
                     dstPalette, srcPalette);
}

int32_t IMGConvertPaletteToBitmap(IMGOpContext* context, int32_t width, int32_t height, IMGImage* destination,
                                  IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                                  IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled) {
    *handled = 0;
    const IMGPalette* palette = source->palette;
    int32_t bits = source->bitsPerPixel;
    int32_t kind = context ? context->conversionKind : IMG_CONVERT_ORDERED;
    Area a;
    if (!AreaOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &a)) {
        *handled = 1;
        return 0;
    }
    // 1- and 4-bit sources take the grey threshold whatever the kind: the
    // compose fallback writes nothing for them.
    if (kind == IMG_CONVERT_NEAREST || bits != 8) {
        uint8_t table[256];
        int32_t count = IMGPaletteEntryCount(palette);
        for (int32_t i = 0; i < count; ++i) table[i] = IMGGreySum(palette->entries[i]) / 10 >= 128;
        for (int32_t i = count; i < 256; ++i) table[i] = count ? table[0] : 0;
        IMGMapRowsProc map = bits == 1   ? IMGMapBitsToBits
                             : bits == 4 ? IMGMapNibblesToBits
                                         : IMGMapBytesToBits;
        *handled = 1;
        return map(context, a.dst, a.dstBitOffset, a.dstStride, a.src, a.srcBitOffset, a.srcStride, width,
                   height, table);
    }
    int32_t result = -1;
    if (kind == IMG_CONVERT_DIFFUSE) {
        result = RunDither(IMGDitherPaletteToBitmap, kind, nullptr, 0, true, context, width, height, a,
                           nullptr, palette);
    } else if (kind >= IMG_CONVERT_ORDERED && kind <= IMG_CONVERT_ORDERED16) {
        result =
            RunDither(IMGOrderedPaletteToBitmap, kind == IMG_CONVERT_ORDERED ? IMG_CONVERT_ORDERED16 : kind,
                      nullptr, 0, false, context, width, height, a, nullptr, palette);
    }
    if (result < 0) return 1;
    *handled = 1;
    return result;
}

int32_t IMGConvertPaletteToPalette(IMGOpContext* context, int32_t width, int32_t height,
                                   IMGImage* destination, IMGTile* destinationTile, int32_t x, int32_t y,
                                   IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,
                                   int32_t* handled) {
    *handled = 1;
    if (context) context->conversionKind = IMG_CONVERT_NEAREST;
    Area a;
    if (!AreaOf(destination, destinationTile, x, y, source, sourceTile, sx, sy, width, height, &a)) return 0;
    int32_t from = source->bitsPerPixel, to = destination->bitsPerPixel;
    if (from == 4 && to == 4)
        return IMGMapNibblesToNibbles(context, a.dst, a.dstBitOffset, a.dstStride, a.src, a.srcBitOffset,
                                      a.srcStride, width, height, source->palette, destination->palette);
    uint8_t map[256];
    BuildPaletteMap(map, source->palette, destination->palette);
    IMGMapRowsProc convert = nullptr;
    if (from == 1) convert = to == 1 ? IMGMapBitsToBits : to == 4 ? IMGExpandBitsTo4 : IMGExpandBitsTo8;
    if (from == 4) convert = to == 1 ? IMGMapNibblesToBits : IMGMapNibblesToBytes;
    if (from == 8)
        convert = to == 1 ? IMGMapBytesToBits : to == 4 ? IMGMapBytesToNibbles : IMGMapBytesToBytes;
    if (!convert || (to != 1 && to != 4 && to != 8)) return 0;
    return convert(context, a.dst, a.dstBitOffset, a.dstStride, a.src, a.srcBitOffset, a.srcStride, width,
                   height, map);
}

int32_t IMGConvertRGBToPalette(IMGOpContext* context, int32_t width, int32_t height, IMGImage* destination,
                               IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                               IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled) {
    static const PaletteRoutines routines = {
        IMGOrdered16RGBToVGA, IMGOrdered16RGBTo8,    IMGDitherRGBTo236,      IMGOrderedRGBTo236,
        IMGDitherRGBToVGA,    IMGDitherRGBToPalette, IMGOrderedRGBToPalette, IMGConvertRGBTileToPalette};
    return ToPalette(routines, context, width, height, destination, destinationTile, x, y, source, sourceTile,
                     sx, sy, handled);
}

int32_t IMGConvertGrayToPalette(IMGOpContext* context, int32_t width, int32_t height, IMGImage* destination,
                                IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                                IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled) {
    static const PaletteRoutines routines = {
        IMGOrdered16GrayToVGA, IMGOrdered16GrayTo8,    IMGDitherGrayTo236,      IMGOrderedGrayTo236,
        IMGDitherGrayToVGA,    IMGDitherGrayToPalette, IMGOrderedGrayToPalette, IMGConvertGrayTileToPalette};
    return ToPalette(routines, context, width, height, destination, destinationTile, x, y, source, sourceTile,
                     sx, sy, handled);
}
