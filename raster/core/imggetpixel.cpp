/*
 * Reads single pixels out of a tiled image and hands them back as colour records. IMGGetPixel
 * checks the point and then chooses by image type: RGB, Lab, CMYK and 16-bit grey go through
 * GetPixelOfModel, while the 8-bit, 1-bit and palette types read a raw value and build a grey or
 * look up a palette entry. Both ways end in ReadPixel, which locks the tile, copies the pixel into
 * a PixelRead and unlocks again, so no tile pointer outlives the read. IMGGetPixelMapped sends the
 * point through an operation context first.
 */
#include "raster/core/imggetpixel.h"

#include <string.h>

#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgtile.h"

namespace {

// One pixel of a tile locked with solid tiles kept solid: either its bytes
// (copied, up to 8) or the solid tile's colour record.
struct PixelRead {
    uint8_t bytes[8];
    int32_t bitOffset;  // 1-bit rows: position of the pixel in its byte
    bool solid;
    CLRColor solidColor;
};

bool Inside(const IMGImage* image, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < image->width && y < image->height;
}

// Locks the tile holding (x, y), copies the pixel out and unlocks it; false
// when the point is outside or the lock or unlock fails.
bool ReadPixel(IMGImage* image, int32_t x, int32_t y, PixelRead* out) {
    if (!image || !Inside(image, x, y)) return false;
    // The rectangle's edges are inclusive, so one point is named by giving its coordinates twice.
    IMGRect point = {x, y, x, y};
    IMGTileIter it;
    IMGTile* tile = IMGTileIterBegin(&it, image, &point, IMGLockTileReadSolid);
    bool ok = tile != nullptr;
    if (ok) {
        memset(out, 0, sizeof *out);
        // Only a tile without pixel data is asked for its solid colour; if it has none, the
        // address lookup below decides whether the read fails.
        const CLRColor* solid = tile->data ? nullptr : IMGTileSolidColor(tile);
        if (solid) {
            out->solid = true;
            out->solidColor = *solid;
        } else {
            uint8_t* at = IMGTilePixelAddress(image, tile, x - tile->rect.left, y - tile->rect.bottom);
            if (!at) {
                ok = false;
            } else {
                // Rounds up to whole bytes: 1 bit gives 1 and 48 bits give 6. The cap keeps the
                // copy inside the 8-byte buffer.
                int32_t bytes = (image->bitsPerPixel + 7) / 8;
                memcpy(out->bytes, at, bytes > 8 ? 8 : bytes);
                // Counted from the tile's left edge: at 1 bit per pixel, column 13 gives 13 % 8 =
                // 5.
                out->bitOffset = static_cast<int32_t>(
                    (static_cast<int64_t>(x - tile->rect.left) * image->bitsPerPixel) % 8);
            }
        }
    }
    // The iterator is ended first so that this happens even when ok is false; with the operands
    // swapped a failed read would skip the unlock.
    return IMGTileIterEnd(&it) && ok;
}

void SetHeader(CLRColor* color, int32_t model) {
    memset(color, 0, sizeof *color);
    CLRSetConvertedHeader(color, model);
}

int32_t GetPixelOfModel(CLRColor* color, IMGImage* image, int32_t x, int32_t y, int32_t model) {
    PixelRead read;
    if (!ReadPixel(image, x, y, &read)) return 0;
    if (read.solid) {
        *color = read.solidColor;
        return 1;
    }
    // IMGPixelToColor is given only the record and the bytes, so the model has to be in the header
    // before the call.
    SetHeader(color, model);
    IMGPixelToColor(color, read.bytes);
    return 1;
}

// A palette index colour turned into its entry; an index past the
// palette's entries takes entry 0.
void PaletteColor(CLRColor* color, const IMGPalette* palette, int32_t index) {
    CLRColor indexColor;
    SetHeader(&indexColor, CLR_MODEL_PALETTE_INDEX);
    CLRSetWord(&indexColor, 8, static_cast<unsigned>(index));
    IMGPaletteIndexToColor(color, palette, &indexColor);
    CLRSetConvertedHeader(color, color->model);
}

void GreyColor(CLRColor* color, uint8_t grey) {
    SetHeader(color, CLR_MODEL_RGB255);
    color->value.bytes[0] = color->value.bytes[1] = color->value.bytes[2] = grey;
}

}  // namespace

uint32_t IMGReadPixelBit(IMGImage* image, int32_t x, int32_t y) {
    PixelRead read;
    if (!ReadPixel(image, x, y, &read)) return 0;
    if (read.solid) {
        // The whole index word is returned, so a set pixel can come back as 255 rather than 1;
        // callers must test for non-zero.
        if (read.solidColor.model == CLR_MODEL_PALETTE_INDEX) return CLRGetWord(&read.solidColor, 8);
        return static_cast<uint32_t>(CLRGetBW(&read.solidColor));
    }
    // The leftmost pixel sits in the highest bit: offset 5 shifts right by 2.
    return (read.bytes[0] >> (7 - read.bitOffset)) & 1;
}

// A failed read and a pixel of value 0 give the same result.
uint8_t IMGReadPixelByte(IMGImage* image, int32_t x, int32_t y) {
    PixelRead read;
    if (!ReadPixel(image, x, y, &read)) return 0;
    return read.solid ? read.solidColor.value.bytes[0] : read.bytes[0];
}

// Neither this nor the four readers below check the image's type or a null record; IMGGetPixel
// does both before it calls them.
int32_t IMGGetPixelRGB24(CLRColor* color, IMGImage* image, int32_t x, int32_t y) {
    return GetPixelOfModel(color, image, x, y, CLR_MODEL_RGB255);
}
int32_t IMGGetPixelLab24(CLRColor* color, IMGImage* image, int32_t x, int32_t y) {
    return GetPixelOfModel(color, image, x, y, CLR_MODEL_LAB255);
}
int32_t IMGGetPixelCMYK32(CLRColor* color, IMGImage* image, int32_t x, int32_t y) {
    return GetPixelOfModel(color, image, x, y, CLR_MODEL_CMYK255);
}
int32_t IMGGetPixelRGB48(CLRColor* color, IMGImage* image, int32_t x, int32_t y) {
    return GetPixelOfModel(color, image, x, y, CLR_MODEL_RGB48);
}
int32_t IMGGetPixelGray16(CLRColor* color, IMGImage* image, int32_t x, int32_t y) {
    return GetPixelOfModel(color, image, x, y, CLR_MODEL_GRAY16);
}

int32_t IMGGetPixel(CLRColor* color, IMGImage* image, int32_t x, int32_t y) {
    if (!color || !image) return 0;
    if (!Inside(image, x, y)) {
        SetHeader(color, CLR_MODEL_RGB255);
        return 0;
    }
    switch (image->type) {
        case IMG_TYPE_RGB24:
            return IMGGetPixelRGB24(color, image, x, y);
        case IMG_TYPE_LAB24:
            return IMGGetPixelLab24(color, image, x, y);
        case IMG_TYPE_CMYK32:
            return IMGGetPixelCMYK32(color, image, x, y);
        case IMG_TYPE_RGB48:
            return IMGGetPixelRGB48(color, image, x, y);
        case IMG_TYPE_GRAY16:
            return IMGGetPixelGray16(color, image, x, y);
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            GreyColor(color, IMGReadPixelByte(image, x, y));
            return 1;
        case IMG_TYPE_BITMAP1:
            GreyColor(color, IMGReadPixelBit(image, x, y) ? 255 : 0);
            return 1;
        case IMG_TYPE_PALETTE:
            // Without a palette there is no colour to give.
            if (!image->palette) return 0;
            if (image->bitsPerPixel == 1) {
                // Reduced to 0 or 1 because a solid tile may answer 255, which would lie past a
                // two-entry palette and wrongly select entry 0.
                PaletteColor(color, image->palette, IMGReadPixelBit(image, x, y) ? 1 : 0);
                return 1;
            }
            if (image->bitsPerPixel == 8) {
                PaletteColor(color, image->palette, IMGReadPixelByte(image, x, y));
                return 1;
            }
            return 0;
    }
    return 0;
}

int32_t IMGGetPixelMapped(CLRColor* color, IMGOpContext* context, IMGImage* image, int32_t x, int32_t y) {
    if (!color) return 0;
    // Cleared before the other checks, so an early return leaves no stale colour in the record.
    color->model = CLR_MODEL_NONE;
    if (!image) return 0;
    IMGPoint point = {x, y};
    if (context) {
        if (context->xCode == IMG_MAP_NONE || context->yCode == IMG_MAP_NONE) return 0;
        if (!IMGMapPointToContext(context, &point)) return 0;
        // The mapped position is taken from the context, not from the local point, so it is read
        // straight after the mapping call.
        point = context->mapped;
    }
    return IMGGetPixel(color, image, point.x, point.y);
}
