/*
 * Creates, describes and destroys image records and lays out the tiles that hold their pixels.
 * Both creation functions check their arguments, build a zeroed record with NewRecord and pass it
 * to LayOut, which turns the fill colour into the image's model and calls IMGInitTiles. That puts
 * the pixels either in a grid of tiles in the shared IMGTheTileCache or in one heap block
 * described by a single tile, and records the choice in image->storage. IMGFreeTiles relies on
 * that field to undo the right layout, so tiles have to be freed before the record.
 */
#include "raster/core/imgimage.h"

#include <stdlib.h>
#include <string.h>

#include "colour/clrconvert.h"
#include "raster/core/imgcache.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgregionimage.h"

namespace {

// Row stride and byte size, computed in 64 bits: a record whose byte size
// does not fit 32 bits, or a block that does not fit the address space, is
// refused rather than wrapped.
int32_t SetSizes(IMGImage* image) {
    // IMGRowStride answers -1 for a row that is too long, which must be caught before the cast to
    // unsigned below.
    int64_t stride = IMGRowStride(image->width, image->bitsPerPixel);
    if (stride < 0) return 0;
    uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(image->planes) *
                     static_cast<uint64_t>(image->height);
    if (bytes > UINT32_MAX || bytes > SIZE_MAX) return 0;
    image->stride = static_cast<int32_t>(stride);
    image->byteSize = static_cast<uint32_t>(bytes);
    return 1;
}

IMGImage* NewRecord(int32_t type, int32_t width, int32_t height, int32_t bits, int32_t planes, int32_t value1,
                    int32_t value2) {
    if (width < 1 || height < 1) return nullptr;
    // Zeroed memory matters: the palette, mask, transparency and tileRows pointers start as null,
    // which the release code takes to mean that there is nothing to free.
    IMGImage* image = static_cast<IMGImage*>(calloc(1, sizeof(IMGImage)));
    if (!image) return nullptr;
    image->type = type;
    image->width = width;
    image->height = height;
    image->planes = planes;
    image->bitsPerPixel = bits;
    image->value1 = value1;
    image->value2 = value2;
    // Edges are inclusive: a 200 by 100 image spans 0 to 199 and 0 to 99.
    image->bounds = {0, height - 1, width - 1, 0};
    if (!SetSizes(image)) {
        free(image);
        return nullptr;
    }
    return image;
}

// Rule 1 of creation: a colour and a source together are refused, a source
// needs cache storage, and the kind is 1 or 2.
bool ArgumentsAllowed(int32_t storage, const CLRColor* fill, void* source) {
    if (fill && source) return false;
    if (source) return storage == IMG_STORAGE_CACHE;
    return storage == IMG_STORAGE_CACHE || storage == IMG_STORAGE_HEAP;
}

// Takes over the record: on failure it is freed here and the caller must not touch it again. A
// palette set in the record is not freed, so it stays with whoever supplied it.
IMGImage* LayOut(IMGImage* image, int32_t storage, const CLRColor* fill, void* source) {
    CLRColor own;
    const CLRColor* color = nullptr;
    if (fill) {
        if (IMGImageColor(&own, image, fill)) color = &own;
    }
    // A fill colour for a type without model (Hexachrome) leaves the pixels
    // undefined, as a fill of such an image does.
    if (!IMGInitTiles(image, storage, color, source)) {
        free(image);
        return nullptr;
    }
    return image;
}

int32_t ModelOfType(int32_t type) { return IMGColorModelOfType(type); }

// The palette index of a colour: a model-13 colour gives its value, any
// other is looked up in the palette as RGB (the nearest entry).
int32_t PaletteIndexOf(IMGPalette* palette, const CLRColor* color) {
    CLRColor index;
    return IMGColorToPaletteIndex(&index, palette, color) & 0xFF;
}

}  // namespace

// Gives tile width, tile height and bytes per tile row. Each height is the largest that keeps a
// tile within 65536 bytes: for RGB24 a row is 144 * 3 = 432 bytes, and 151 rows make 65232 while
// 152 would make 65664.
IMGTileGeometry IMGTileGeometryOf(int32_t type) {
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            return {144, 151, 432};
        case IMG_TYPE_CMYK32:
            return {128, 128, 512};
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_PALETTE:
        case IMG_TYPE_MASK8:
            return {256, 256, 256};
        case IMG_TYPE_BITMAP1:
            return {768, 682, 96};
        case IMG_TYPE_RGB48:
        case IMG_TYPE_HEXACHROME48:
            return {104, 105, 624};
        case IMG_TYPE_GRAY16:
            return {180, 182, 360};
        default:
            return {128, 128, 512};
    }
}

// IMG_TYPE_PALETTE falls to the default and gives 0, since its depth is chosen by the caller;
// IMGCreateImage therefore refuses that type, and IMGCreatePalettedImage has to be used.
int32_t IMGBitsPerPixelOf(int32_t type) {
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            return 24;
        case IMG_TYPE_CMYK32:
            return 32;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return 8;
        case IMG_TYPE_BITMAP1:
            return 1;
        case IMG_TYPE_RGB48:
        case IMG_TYPE_HEXACHROME48:
            return 48;
        case IMG_TYPE_GRAY16:
            return 16;
        default:
            return 0;
    }
}

int64_t IMGRowStride(int64_t width, int32_t bitsPerPixel) {
    if (width < 0 || bitsPerPixel <= 0) return -1;
    // Bits are rounded up to bytes, then bytes to a multiple of 4: 10 pixels of 24 bits take 30
    // bytes and get a stride of 32.
    int64_t bytes = (width * bitsPerPixel + 7) / 8;
    int64_t stride = (bytes + 3) & ~int64_t{3};
    return stride > INT32_MAX ? -1 : stride;
}

// Turns any colour into the form the image's tiles store, and gives 0 when the type has no model
// or the conversion fails. A palette image must already have its palette set, as the index is
// looked up there.
int32_t IMGImageColor(CLRColor* out, const IMGImage* image, const CLRColor* color) {
    if (image->type == IMG_TYPE_PALETTE) {
        int32_t index = PaletteIndexOf(image->palette, color);
        // 1- and 4-bit rows carry the index in every pixel of the byte: the
        // fill byte repeats it, which is also what a solid tile stores.
        uint8_t byte = static_cast<uint8_t>(index);
        // Only the low bit counts, so index 1 becomes 0xFF and eight pixels are filled at once.
        if (image->bitsPerPixel == 1) byte = (index & 1) ? 0xFF : 0x00;
        // Multiplying by 0x11 copies the low four bits into the high four: index 5 becomes 0x55,
        // two pixels of 5.
        if (image->bitsPerPixel == 4) byte = static_cast<uint8_t>((index & 0x0F) * 0x11);
        memset(out, 0, sizeof *out);
        out->model = CLR_MODEL_PALETTE_INDEX;
        out->kind = CLR_KIND_USER;
        CLRSetWord(out, 8, byte);
        return 1;
    }
    int32_t model = ModelOfType(image->type);
    if (model == CLR_MODEL_NONE) return 0;
    if (color->model == model) {
        *out = *color;
        return 1;
    }
    // A result in some other model counts as a failure, because the tiles could not store it.
    return CLRConvertColor(out, model, color) != nullptr && out->model == model;
}

IMGImage* IMGCreateImage(int32_t type, int32_t width, int32_t height, int32_t value1, int32_t value2,
                         int32_t storage, const CLRColor* fill, void* source) {
    if (!ArgumentsAllowed(storage, fill, source)) return nullptr;
    if (type == IMG_TYPE_PALETTE236 || type == IMG_TYPE_PALETTE16) {
        // A paletted image with a built-in palette that it owns.
        bool uniform = type == IMG_TYPE_PALETTE236;
        // Until the image exists the palette belongs to this function, so the failure path below
        // has to destroy it.
        IMGPalette* palette = IMGCreatePalette(uniform ? IMG_PALETTE_KIND_UNIFORM : IMG_PALETTE_KIND_VGA, 0);
        if (!palette) return nullptr;
        IMGImage* image = IMGCreatePalettedImage(palette, width, height, uniform ? 8 : 4, 1, value1, value2,
                                                 storage, fill, source);
        if (!image) {
            IMGDestroyPalette(palette);
            return nullptr;
        }
        // IMGCreatePalettedImage marks the palette as not owned. Clearing the flag after success
        // hands it to the image, and IMGDestroyImage will then destroy it.
        image->flags &= ~uint32_t{IMG_IMAGE_OWN_PALETTE_NOT};
        return image;
    }
    int32_t bits = IMGBitsPerPixelOf(type);
    if (bits == 0) return nullptr;
    IMGImage* image = NewRecord(type, width, height, bits, 1, value1, value2);
    if (!image) return nullptr;
    return LayOut(image, storage, fill, source);
}

int32_t IMGCheckPaletteBits(const IMGPalette* palette, int32_t bitsPerPixel, int32_t planes) {
    if (!palette || planes != 1) return 0;
    // An unsupported depth gives a limit of 0, which no count of at least 1 can meet, so it is
    // refused by the same test as a palette too large for its depth.
    int32_t most = bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
    return palette->count >= 1 && palette->count <= most;
}

// The image borrows the palette: it keeps the pointer but does not destroy it, so the palette must
// outlive the image. On failure the palette is left to the caller.
IMGImage* IMGCreatePalettedImage(IMGPalette* palette, int32_t width, int32_t height, int32_t bitsPerPixel,
                                 int32_t planes, int32_t value1, int32_t value2, int32_t storage,
                                 const CLRColor* fill, void* source) {
    if (!ArgumentsAllowed(storage, fill, source)) return nullptr;
    if (!IMGCheckPaletteBits(palette, bitsPerPixel, planes)) return nullptr;
    IMGImage* image = NewRecord(IMG_TYPE_PALETTE, width, height, bitsPerPixel, planes, value1, value2);
    if (!image) return nullptr;
    // Set before LayOut, which needs the palette to turn a fill colour into an index.
    image->palette = palette;
    image->flags |= IMG_IMAGE_OWN_PALETTE_NOT;
    return LayOut(image, storage, fill, source);
}

// Also destroys the attached mask and the transparency image, the latter by calling itself until
// it meets a null pointer. Anything that should survive has to be detached first.
int32_t IMGDestroyImage(IMGImage* image) {
    if (!image) return 0;
    if (!(image->flags & IMG_IMAGE_OWN_PALETTE_NOT)) IMGDestroyPalette(image->palette);
    IMGDestroyImage(image->transparency);
    IMGDestroyMask(image->mask);
    IMGFreeImageRegion(image);
    // Must come before the record is freed, since it reads the storage kind, the tile grid and the
    // byte size from it.
    IMGFreeTiles(image);
    free(image);
    return 1;
}

// The image takes over the new mask and will destroy it with itself. The earlier mask is returned,
// not destroyed, so the caller becomes responsible for it.
IMGMask* IMGAttachMask(IMGImage* image, IMGMask* mask) {
    if (!image) return nullptr;
    IMGMask* before = image->mask;
    image->mask = mask;
    if (mask) {
        int32_t width = image->width < mask->width ? image->width : mask->width;
        int32_t height = image->height < mask->height ? image->height : mask->height;
        // The clip is the area both share: a 100 by 80 image with a 60 by 200 mask is clipped to 0
        // to 59 and 0 to 79.
        image->clip = {0, height - 1, width - 1, 0};
    }
    return before;
}

IMGMask* IMGGetMask(const IMGImage* image) { return image ? image->mask : nullptr; }
IMGImage* IMGGetTransparencyImage(const IMGImage* image) { return image ? image->transparency : nullptr; }

void* IMGMemAlloc(size_t bytes) { return bytes ? malloc(bytes) : nullptr; }

int32_t IMGMemFree(void* block) {
    free(block);
    return 1;
}

namespace {

// Releases the first rowsMade rows and works on a half-built grid, because rows and entries not
// yet made are null and skipped. The caller must be between the cache's Enter and Leave. The
// cleared tileRows makes a later IMGFreeTiles do nothing.
void FreeCacheGrid(IMGImage* image, int32_t rowsMade) {
    IMGTileCache* cache = IMGTheTileCache;
    int32_t tiles = image->tilesAcross;
    for (int32_t r = 0; r < rowsMade; ++r) {
        IMGTile* row = image->tileRows[r];
        if (!row) continue;
        for (int32_t c = 0; c < tiles; ++c) {
            if (row[c].entry) cache->ReleaseTile(row[c].entry, 0);
        }
        free(row);
    }
    free(image->tileRows);
    image->tileRows = nullptr;
}

int32_t LayOutCache(IMGImage* image, const CLRColor* fill, void* source) {
    IMGTileCache* cache = IMGTheTileCache;
    IMGTileGeometry g = IMGTileGeometryOf(image->type);
    image->tileWidth = g.width;
    image->tileHeight = g.height;
    // Rounds up so that a partial tile covers the rest: 300 pixels of RGB24 need (300 + 143) / 144
    // = 3 tiles.
    image->tilesAcross = (image->width + g.width - 1) / g.width;
    image->tilesDown = (image->height + g.height - 1) / g.height;
    image->tileRows = static_cast<IMGTile**>(calloc(image->tilesDown, sizeof(IMGTile*)));
    if (!image->tileRows) return 0;
    image->storage = IMG_STORAGE_CACHE;
    // Held while the whole grid is built, so every return from here on has to call Leave first.
    cache->Enter();
    for (int32_t r = 0; r < image->tilesDown; ++r) {
        IMGTile* row = static_cast<IMGTile*>(calloc(image->tilesAcross, sizeof(IMGTile)));
        // Stored before the null check so that the cleanup, which counts this row as made, finds
        // either a valid pointer or null.
        image->tileRows[r] = row;
        if (!row) {
            FreeCacheGrid(image, r + 1);
            cache->Leave();
            return 0;
        }
        for (int32_t c = 0; c < image->tilesAcross; ++c) {
            IMGTile* t = &row[c];
            t->rect.left = c * g.width;
            t->rect.bottom = r * g.height;
            // The last tile is cut at the image edge: at a width of 300 the third RGB24 tile runs
            // from 288 to 299. Its rowBytes still has the full tile width.
            t->rect.right =
                t->rect.left + g.width - 1 < image->width - 1 ? t->rect.left + g.width - 1 : image->width - 1;
            t->rect.top = t->rect.bottom + g.height - 1 < image->height - 1 ? t->rect.bottom + g.height - 1
                                                                            : image->height - 1;
            t->rowBytes = g.rowBytes;
            t->type = image->type;
            if (source) {
                t->entry = cache->NewSourceTile(g.rowBytes, image->type, &t->rect, source, 0);
            } else if (fill) {
                t->entry = cache->NewSolidTile(g.rowBytes, image->type, fill, 0);
            } else {
                t->entry = cache->NewTile(g.rowBytes, image->type, 0);
            }
            if (!t->entry) {
                // Counting the current row as made releases the entries it already has as well as
                // the rows before it.
                FreeCacheGrid(image, r + 1);
                cache->Leave();
                return 0;
            }
        }
    }
    cache->Leave();
    return 1;
}

// Lays the image out as one tile that covers all of it, with the image's stride as its row length,
// so code that walks tiles needs no special case.
int32_t LayOutHeap(IMGImage* image, const CLRColor* fill) {
    image->tileRows = static_cast<IMGTile**>(calloc(1, sizeof(IMGTile*)));
    if (!image->tileRows) return 0;
    IMGTile* tile = static_cast<IMGTile*>(calloc(1, sizeof(IMGTile)));
    uint8_t* block = static_cast<uint8_t*>(IMGMemAlloc(image->byteSize));
    // Both allocations are tested together; whichever one succeeded is freed, and freeing the null
    // one does nothing.
    if (!tile || !block) {
        free(tile);
        IMGMemFree(block);
        free(image->tileRows);
        image->tileRows = nullptr;
        return 0;
    }
    image->tileRows[0] = tile;
    tile->data = block;
    tile->rect = image->bounds;
    tile->rowBytes = image->stride;
    tile->type = image->type;
    image->tilesAcross = image->tilesDown = 1;
    image->tileWidth = image->width;
    image->tileHeight = image->height;
    image->storage = IMG_STORAGE_HEAP;
    // IMGFreeTiles subtracts the same byteSize again, so that field must not change while the
    // block exists.
    if (IMGTheTileCache) IMGTheTileCache->AddHeapUsage(image->byteSize);
    // Without a fill the pixels keep whatever the allocation held.
    if (fill) IMGSetTileSolid(tile, fill);
    return 1;
}

}  // namespace

// Chooses between cache and heap. Asking for cache storage is only a request: without a cache, or
// for a small image with no source, the pixels go to the heap, and image->storage tells which it
// became.
int32_t IMGInitTiles(IMGImage* image, int32_t storage, const CLRColor* fill, void* source) {
    if (image->width < 1 || image->height < 1) return 0;
    IMGTileCache* cache = IMGTheTileCache;
    if (!cache && source) return 0;
    // A tile source is read only through cache entries: such an image goes
    // into the cache whatever its size.
    bool inCache = cache && (storage & 1) && (source || image->byteSize > IMGCacheSizeLimit / 4);
    return inCache ? LayOutCache(image, fill, source) : LayOutHeap(image, fill);
}

int32_t IMGFreeTiles(IMGImage* image) {
    // No grid means nothing was laid out or it is already freed, so a repeated call does no harm.
    if (!image->tileRows) return 1;
    if (image->storage == IMG_STORAGE_CACHE) {
        IMGTheTileCache->Enter();
        FreeCacheGrid(image, image->tilesDown);
        IMGTheTileCache->Leave();
        return 1;
    }
    IMGTile* tile = image->tileRows[0];
    // When heapBlock is set, that block is freed in place of the tile's data pointer, never both.
    if (image->heapBlock) {
        IMGMemFree(image->heapBlock);
        image->heapBlock = nullptr;
    } else if (tile) {
        IMGMemFree(tile->data);
    }
    if (IMGTheTileCache) IMGTheTileCache->SubHeapUsage(image->byteSize);
    free(tile);
    free(image->tileRows);
    image->tileRows = nullptr;
    return 1;
}
