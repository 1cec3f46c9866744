// The pixel-type conversion driver: the class tables, IMGConvertImage (the
// plain compose road, the whole-rectangle diffusion road and the tile walk),
// IMGConvertTile with its pair table and two-step roads. No Windows header.
#include <stdint.h>
#include <stdlib.h>

#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgprogress.h"

namespace {

enum {
    CLASS_RGB24 = 0,
    CLASS_CMYK32 = 1,
    CLASS_GRAY8 = 2,
    CLASS_BITMAP1 = 3,
    CLASS_PALETTE8 = 4,
    CLASS_LAB24 = 5,
    CLASS_PALETTE14 = 6,
    CLASS_RGB48 = 7,
    CLASS_HEXACHROME48 = 8,
    CLASS_GRAY16 = 9,
};

// Flags of every compose of the driver: mode 0, the destination's selection
// mask and transparency image ignored.
const uint32_t kComposeFlags = IMG_COMPOSE_IGNORE_DEST_MASK | IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY;

int32_t ClassOf(const IMGImage* image) { return IMGTypeClass(image->type, image->bitsPerPixel); }

}  // namespace

int32_t IMGTypeClass(int32_t type, int32_t bitsPerPixel) {
    switch (type) {
        case IMG_TYPE_RGB24:
            return CLASS_RGB24;
        case IMG_TYPE_CMYK32:
            return CLASS_CMYK32;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return CLASS_GRAY8;
        case IMG_TYPE_BITMAP1:
            return CLASS_BITMAP1;
        case IMG_TYPE_PALETTE:
            if (bitsPerPixel == 8) return CLASS_PALETTE8;
            return bitsPerPixel == 1 || bitsPerPixel == 4 ? CLASS_PALETTE14 : -1;
        case IMG_TYPE_LAB24:
            return CLASS_LAB24;
        case IMG_TYPE_RGB48:
            return CLASS_RGB48;
        case IMG_TYPE_HEXACHROME48:
            return CLASS_HEXACHROME48;
        case IMG_TYPE_GRAY16:
            return CLASS_GRAY16;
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

#define TO_BITMAP_AND_PALETTE(bitmap, palette) \
    {nullptr, nullptr, nullptr, bitmap, palette, nullptr, nullptr, nullptr, nullptr, nullptr}
const IMGConvertRectProc IMGConvertSpecialTable[IMG_TYPE_CLASSES][IMG_TYPE_CLASSES] = {
    TO_BITMAP_AND_PALETTE(IMGDiffuseRGBToBitmap, IMGDiffuseRGBToPalette),          // RGB24
    TO_BITMAP_AND_PALETTE(IMGDiffuseCMYKToBitmap, IMGDiffuseViaRGBToPalette),      // CMYK32
    TO_BITMAP_AND_PALETTE(IMGDiffuseGrayToBitmap, IMGDiffuseGrayToPalette),        // GRAY8
    {},                                                                            // BITMAP1
    TO_BITMAP_AND_PALETTE(IMGDiffusePaletteToBitmap, IMGDiffusePaletteToPalette),  // PALETTE 8-bit
    TO_BITMAP_AND_PALETTE(IMGDiffuseViaGrayToBitmap, IMGDiffuseViaRGBToPalette),   // LAB24
    {},                                                                            // PALETTE 1/4-bit
    TO_BITMAP_AND_PALETTE(IMGDiffuseViaGrayToBitmap, IMGDiffuseViaRGBToPalette),   // RGB48
    {},                                                                            // HEXACHROME48
    TO_BITMAP_AND_PALETTE(IMGDiffuseViaGrayToBitmap, IMGDiffuseViaRGBToPalette),   // GRAY16
};
#undef TO_BITMAP_AND_PALETTE

namespace {

#define REFUSE {IMG_ROAD_REFUSE, nullptr, nullptr, nullptr, nullptr}
#define COMPOSE {IMG_ROAD_COMPOSE, nullptr, nullptr, nullptr, nullptr}
#define TILE(proc) {IMG_ROAD_TILE, proc, nullptr, nullptr, nullptr}
#define KIND(proc) {IMG_ROAD_KIND, nullptr, proc, nullptr, nullptr}
#define BITMAP_BY_KIND(diffuse, ordered) {IMG_ROAD_BITMAP_BY_KIND, nullptr, nullptr, diffuse, ordered}
#define VIA_GRAY(first) {IMG_ROAD_VIA_GRAY, first, nullptr, nullptr, nullptr}
#define VIA_RGB(first) {IMG_ROAD_VIA_RGB, first, nullptr, nullptr, nullptr}
#define VIA_RGB_IMAGE {IMG_ROAD_VIA_RGB_IMAGE, nullptr, nullptr, nullptr, nullptr}

// Row: source class; column: destination class. A VIA_RGB cell with no
// first converter fills the temporary image by the table's own road.
const IMGConvertPair kPairs[IMG_TYPE_CLASSES][IMG_TYPE_CLASSES] = {
    // RGB24
    {COMPOSE, TILE(IMGConvertRGB24TileToCMYK), COMPOSE,
     BITMAP_BY_KIND(IMGDitherRGBToBitmap, IMGOrderedRGBToBitmap), KIND(IMGConvertRGBToPalette),
     TILE(IMGConvertRGB24TileToLab), KIND(IMGConvertRGBToPalette), TILE(IMGConvertRGB24TileToRGB48),
     TILE(IMGConvertRGB24TileToHexachrome), TILE(IMGConvertRGB24TileToGray16)},
    // CMYK32
    {TILE(IMGConvertCMYKTileToRGB24), COMPOSE, TILE(IMGConvertCMYKTileToGray8),
     VIA_GRAY(IMGConvertCMYKTileToGray8), VIA_RGB(IMGConvertCMYKTileToRGB24), TILE(IMGConvertCMYKTileToLab),
     VIA_RGB(IMGConvertCMYKTileToRGB24), TILE(IMGConvertCMYKTileToRGB48), VIA_RGB(IMGConvertCMYKTileToRGB24),
     TILE(IMGConvertCMYKTileToGray16)},
    // GRAY8
    {COMPOSE, TILE(IMGConvertGray8TileToCMYK), COMPOSE,
     BITMAP_BY_KIND(IMGDitherGrayToBitmap, IMGOrderedGrayToBitmap), KIND(IMGConvertGrayToPalette),
     TILE(IMGConvertGray8TileToLab), KIND(IMGConvertGrayToPalette), TILE(IMGConvertGray8TileToRGB48),
     VIA_RGB(nullptr), TILE(IMGConvertGray8TileToGray16)},
    // BITMAP1
    {COMPOSE, TILE(IMGConvertBitmapTileToCMYK), COMPOSE, COMPOSE, VIA_RGB_IMAGE, COMPOSE, VIA_RGB_IMAGE,
     COMPOSE, VIA_RGB(nullptr), COMPOSE},
    // PALETTE 8-bit
    {TILE(IMGConvertPaletteTileToRGB24), TILE(IMGConvertPaletteTileToCMYK), TILE(IMGConvertPaletteTileToGray8),
     KIND(IMGConvertPaletteToBitmap), KIND(IMGConvertPaletteToPalette), COMPOSE, KIND(IMGConvertPaletteToPalette),
     TILE(IMGConvertPaletteTileToRGB48), VIA_RGB(IMGConvertPaletteTileToRGB24),
     TILE(IMGConvertPaletteTileToGray16)},
    // LAB24
    {TILE(IMGConvertLabTileToRGB24), TILE(IMGConvertLabTileToCMYK), TILE(IMGConvertLabTileToGray8),
     VIA_GRAY(IMGConvertLabTileToGray8), VIA_RGB(IMGConvertLabTileToRGB24), COMPOSE,
     VIA_RGB(IMGConvertLabTileToRGB24), TILE(IMGConvertLabTileToRGB48), VIA_RGB(IMGConvertLabTileToRGB24),
     TILE(IMGConvertLabTileToGray16)},
    // PALETTE 1/4-bit
    {TILE(IMGConvertPaletteTileToRGB24), TILE(IMGConvertPaletteTileToCMYK), TILE(IMGConvertPaletteTileToGray8),
     KIND(IMGConvertPaletteToBitmap), KIND(IMGConvertPaletteToPalette), VIA_RGB(IMGConvertPaletteTileToRGB24),
     KIND(IMGConvertPaletteToPalette), TILE(IMGConvertPaletteTileToRGB48),
     VIA_RGB(IMGConvertPaletteTileToRGB24), TILE(IMGConvertPaletteTileToGray16)},
    // RGB48
    {TILE(IMGConvertRGB48TileToRGB24), TILE(IMGConvertRGB48TileToCMYK), TILE(IMGConvertRGB48TileToGray8), COMPOSE,
     TILE(IMGConvertRGB48TileToPalette), TILE(IMGConvertRGB48TileToLab), TILE(IMGConvertRGB48TileToPalette),
     COMPOSE, VIA_RGB(IMGConvertRGB48TileToRGB24), TILE(IMGConvertRGB48TileToGray16)},
    // HEXACHROME48: nothing reads its pixels.
    {REFUSE, REFUSE, REFUSE, REFUSE, REFUSE, REFUSE, REFUSE, REFUSE, COMPOSE, REFUSE},
    // GRAY16
    {TILE(IMGConvertGray16TileToRGB24), TILE(IMGConvertGray16TileToCMYK), TILE(IMGConvertGray16TileToGray8),
     COMPOSE, TILE(IMGConvertGray16TileToPalette), TILE(IMGConvertGray16TileToLab),
     TILE(IMGConvertGray16TileToPalette), TILE(IMGConvertGray16TileToRGB48), VIA_RGB(IMGConvertGray16TileToRGB24),
     COMPOSE},
};
// clang-format on

#undef REFUSE
#undef COMPOSE
#undef TILE
#undef KIND
#undef BITMAP_BY_KIND
#undef VIA_GRAY
#undef VIA_RGB
#undef VIA_RGB_IMAGE

// A temporary image of one heap block and its tile, locked for writing.
struct TempImage {
    IMGImage* image = nullptr;
    IMGTile* tile = nullptr;
    ~TempImage() {
        if (tile) IMGUnlockTile(tile);
        IMGDestroyImage(image);
    }
    bool Make(int32_t type, int32_t width, int32_t height) {
        image = IMGCreateImage(type, width, height, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr);
        if (!image || !image->tileRows || !image->tileRows[0]) return false;
        if (!IMGLockTileWrite(image->tileRows[0])) return false;
        tile = image->tileRows[0];
        return true;
    }
};

// The tile's area composed in image coordinates.
int32_t ComposeArea(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,
                    int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width,
                    int32_t height) {
    return IMGCompose(context, destination, destinationTile->rect.left + x, destinationTile->rect.bottom + y,
                      width, height, nullptr, source, sourceTile->rect.left + sx,
                      sourceTile->rect.bottom + sy, width, height, nullptr, kComposeFlags);
}

// RGB24 or GRAY8 tiles to 1 bit by the conversion kind: the kind's
// dithering routine on the tile, or -1 when the kind has none (or its
// state or error rows cannot be had) and the tile goes to IMGCompose; 0
// for a tile without memory.
int32_t DitherToBitmap(const IMGConvertPair& pair, IMGOpContext* context, IMGImage* destination,
                       IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile,
                       int32_t sx, int32_t sy, int32_t width, int32_t height) {
    if (!destinationTile->data || !sourceTile->data) return 0;
    int32_t kind = context ? context->conversionKind : IMG_CONVERT_ORDERED;
    if (kind < IMG_CONVERT_DIFFUSE || kind > IMG_CONVERT_ORDERED16) return -1;
    return IMGDitherTile(kind == IMG_CONVERT_DIFFUSE ? pair.diffuse : pair.ordered,
                         kind == IMG_CONVERT_ORDERED ? IMG_CONVERT_ORDERED16 : kind, nullptr, 0,
                         kind == IMG_CONVERT_DIFFUSE, context, destination, destinationTile, x, y, source,
                         sourceTile, sx, sy, width, height, nullptr, source->palette);
}

// Two steps through a temporary image of the area's size and the given
// type: the first converter (or the pair table's road) fills it, then
// IMGConvertTile goes on from it into the destination tile. The first step
// takes firstSpan of spanEnd of a nested progress range, the second the rest.
int32_t ViaTemporary(int32_t type, IMGTileConvertProc first, uint32_t firstSpan, uint32_t spanEnd,
                     IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,
                     int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width,
                     int32_t height) {
    TempImage temp;
    if (!temp.Make(type, width, height)) return 0;
    IMGProgressNode node;
    IMGProgressPush(&node, context, firstSpan, spanEnd);
    int32_t ok =
        first
            ? first(context, temp.image, temp.tile, 0, 0, source, sourceTile, sx, sy, width, height)
            : IMGConvertTile(context, temp.image, temp.tile, 0, 0, source, sourceTile, sx, sy, width, height);
    if (ok) {
        IMGProgressFinish(&node);
        ok = IMGConvertTile(context, destination, destinationTile, x, y, temp.image, temp.tile, 0, 0, width,
                            height);
    }
    IMGProgressPop(&node, context);
    return ok;
}

// BITMAP1 to a palette: the area converted by IMGConvertImage into a
// temporary RGB24 image and from it into the destination, half the progress
// each.
int32_t ViaRGBImage(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,
                    int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width,
                    int32_t height) {
    TempImage temp;
    if (!temp.Make(IMG_TYPE_RGB24, width, height)) return 0;
    IMGUnlockTile(temp.tile);
    temp.tile = nullptr;
    IMGProgressNode node;
    IMGProgressPush(&node, context, 1, 2);
    int32_t ok = IMGConvertImage(context, temp.image, 0, 0, source, sourceTile->rect.left + sx,
                                 sourceTile->rect.bottom + sy, width, height);
    if (ok) {
        IMGProgressFinish(&node);
        ok = IMGConvertImage(context, destination, destinationTile->rect.left + x,
                             destinationTile->rect.bottom + y, temp.image, 0, 0, width, height);
    }
    IMGProgressPop(&node, context);
    return ok;
}

// The area lies inside the tile.
bool InsideTile(const IMGImage* image, const IMGTile* tile, int32_t x, int32_t y, int32_t width,
                int32_t height) {
    if (!tile || x < 0 || y < 0) return false;
    return static_cast<int64_t>(tile->rect.left) + x + width <= static_cast<int64_t>(tile->rect.right) + 1 &&
           static_cast<int64_t>(tile->rect.bottom) + y + height <= static_cast<int64_t>(tile->rect.top) + 1 &&
           tile->rect.right < image->width && tile->rect.top < image->height;
}

// The number of grid tiles that meet the rectangle (clipped to the image).
uint32_t TilesMeeting(const IMGImage* image, const IMGRect& rect) {
    if (image->tileWidth <= 0 || image->tileHeight <= 0) return 1;
    uint32_t across = static_cast<uint32_t>(rect.right / image->tileWidth - rect.left / image->tileWidth + 1);
    uint32_t down = static_cast<uint32_t>(rect.top / image->tileHeight - rect.bottom / image->tileHeight + 1);
    return across * down;
}

// The tile walk of IMGConvertImage: every destination tile that meets the
// rectangle (x, y, width, height), locked for writing, against every source
// tile meeting its part moved by (sx - x, sy - y), locked for reading; one
// progress step per destination tile and, nested, per source tile.
int32_t WalkTiles(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y, IMGImage* source,
                  int32_t sx, int32_t sy, int32_t width, int32_t height) {
    IMGRect rect = {x, y + height - 1, x + width - 1, y};
    int32_t dx = sx - x, dy = sy - y;
    IMGProgressNode outer;
    IMGProgressPush(&outer, context, 1, TilesMeeting(destination, rect));
    IMGTileIter destIter;
    int32_t ok = 1;
    for (IMGTile* dt = IMGTileIterBegin(&destIter, destination, &rect, IMGLockTileWrite); dt && ok;
         dt = IMGTileIterNext(&destIter)) {
        IMGRect sourceArea = destIter.part;
        IMGRectOffset(&sourceArea, dx, dy);
        IMGProgressNode inner;
        IMGProgressPush(&inner, context, 1, TilesMeeting(source, sourceArea));
        IMGTileIter sourceIter;
        for (IMGTile* st = IMGTileIterBegin(&sourceIter, source, &sourceArea, IMGLockTileRead); st && ok;
             st = IMGTileIterNext(&sourceIter)) {
            const IMGRect& sp = sourceIter.part;
            int32_t px = sp.left - dx, py = sp.bottom - dy;
            ok = IMGConvertTile(context, destination, dt, px - dt->rect.left, py - dt->rect.bottom, source,
                                st, sp.left - st->rect.left, sp.bottom - st->rect.bottom,
                                sp.right - sp.left + 1, sp.top - sp.bottom + 1);
            if (ok) IMGProgressStep(&inner, 1);
        }
        if (!IMGTileIterEnd(&sourceIter)) ok = 0;
        IMGProgressPop(&inner, context);
        if (ok) IMGProgressStep(&outer, 1);
    }
    if (!IMGTileIterEnd(&destIter)) ok = 0;
    IMGProgressPop(&outer, context);
    return ok;
}

// The rectangle clipped to the destination's full rectangle and then to its
// bounds, the source corner moving with the destination corner; the source
// area must then lie inside the source, whose tiles the converters read
// directly. Kind 2 runs the pair's whole-rectangle converter, every other
// kind (and a pair without one) the tile walk. 0 for an empty clip.
int32_t ConvertClipped(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y, IMGImage* source,
                       int32_t sx, int32_t sy, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    int64_t right = static_cast<int64_t>(x) + width - 1, top = static_cast<int64_t>(y) + height - 1;
    if (right > INT32_MAX || top > INT32_MAX) return 0;
    IMGRect rect = {x, static_cast<int32_t>(top), static_cast<int32_t>(right), y};
    IMGRect full, clipped;
    IMGRectOfSize(&full, destination->width, destination->height);
    if (!IMGRectIntersect(&clipped, &rect, &full) ||
        !IMGRectIntersect(&clipped, &clipped, &destination->bounds))
        return 0;
    int64_t csx = static_cast<int64_t>(sx) + (clipped.left - x);
    int64_t csy = static_cast<int64_t>(sy) + (clipped.bottom - y);
    int32_t cw = clipped.right - clipped.left + 1, ch = clipped.top - clipped.bottom + 1;
    if (csx < 0 || csy < 0 || csx > INT32_MAX || csy > INT32_MAX) return 0;
    sx = static_cast<int32_t>(csx);
    sy = static_cast<int32_t>(csy);
    if (!IMGCheckConvertRect(destination, clipped.left, clipped.bottom, source, sx, sy, cw, ch)) return 0;
    IMGOpContext* own = nullptr;
    if (!context) {
        own = IMGCreateOpContext();
        if (!own) return 0;
        context = own;
    }
    int32_t result;
    IMGConvertRectProc special = IMGConvertSpecialTable[ClassOf(source)][ClassOf(destination)];
    if (context->conversionKind == IMG_CONVERT_DIFFUSE && special) {
        result = special(context, destination, clipped.left, clipped.bottom, cw, ch, source, sx, sy);
    } else {
        result = WalkTiles(context, destination, clipped.left, clipped.bottom, source, sx, sy, cw, ch);
    }
    IMGDestroyOpContext(own);
    return result;
}

}  // namespace

const IMGConvertPair* IMGConvertPairOf(int32_t sourceClass, int32_t destinationClass) {
    if (sourceClass < 0 || sourceClass >= IMG_TYPE_CLASSES || destinationClass < 0 ||
        destinationClass >= IMG_TYPE_CLASSES)
        return nullptr;
    return &kPairs[sourceClass][destinationClass];
}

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

int32_t IMGConvertTile(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,
                       int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,
                       int32_t width, int32_t height) {
    if (!destination || !source || !destinationTile || !sourceTile) return 0;
    if (!InsideTile(destination, destinationTile, x, y, width, height) ||
        !InsideTile(source, sourceTile, sx, sy, width, height))
        return 0;
    if (!IMGCheckConvertRect(destination, destinationTile->rect.left + x, destinationTile->rect.bottom + y,
                             source, sourceTile->rect.left + sx, sourceTile->rect.bottom + sy, width, height))
        return 0;
    if (width == 0 || height == 0) return 1;
    const IMGConvertPair* pair = IMGConvertPairOf(ClassOf(source), ClassOf(destination));
    if (!pair) return 0;
    switch (pair->road) {
        case IMG_ROAD_TILE:
            return pair->tile(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, width,
                              height);
        case IMG_ROAD_KIND: {
            int32_t handled = 0;
            int32_t result = pair->kind(context, width, height, destination, destinationTile, x, y, source,
                                        sourceTile, sx, sy, &handled);
            if (handled) return result;
            break;
        }
        case IMG_ROAD_BITMAP_BY_KIND: {
            int32_t result = DitherToBitmap(*pair, context, destination, destinationTile, x, y, source,
                                            sourceTile, sx, sy, width, height);
            if (result >= 0) return result;
            break;
        }
        case IMG_ROAD_VIA_GRAY:
            return ViaTemporary(IMG_TYPE_GRAY8, pair->tile, 3, 5, context, destination, destinationTile, x, y,
                                source, sourceTile, sx, sy, width, height);
        case IMG_ROAD_VIA_RGB:
            return ViaTemporary(IMG_TYPE_RGB24, pair->tile, 1, 2, context, destination, destinationTile, x, y,
                                source, sourceTile, sx, sy, width, height);
        case IMG_ROAD_VIA_RGB_IMAGE:
            return ViaRGBImage(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, width,
                               height);
        case IMG_ROAD_COMPOSE:
            break;
        default:
            return 0;
    }
    return ComposeArea(context, destination, destinationTile, x, y, source, sourceTile, sx, sy, width,
                       height);
}

int32_t IMGConvertImage(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y, IMGImage* source,
                        int32_t sx, int32_t sy, int32_t width, int32_t height) {
    if (!destination || !source) return 0;
    int32_t sourceClass = ClassOf(source), destinationClass = ClassOf(destination);
    if (sourceClass < 0 || destinationClass < 0) return 0;
    // The caller's opacity and conversion kind come back as they were on
    // every exit; the palette-to-palette converter sets the kind to 1.
    int32_t oldOpacity = 255, oldKind = 0;
    if (context) {
        oldOpacity = IMGSetOpacity(context, 255);
        oldKind = context->conversionKind;
    }
    int32_t result;
    if (IMGConvertDirectTable[sourceClass][destinationClass]) {
        result = IMGCompose(context, destination, x, y, width, height, nullptr, source, sx, sy, width, height,
                            nullptr, kComposeFlags);
    } else {
        result = ConvertClipped(context, destination, x, y, source, sx, sy, width, height);
    }
    if (context) {
        IMGSetOpacity(context, oldOpacity);
        context->conversionKind = oldKind;
    }
    return result;
}
