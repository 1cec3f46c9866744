// The image record: one pixel type and size, its pixels in a grid of tiles,
// kept either in the tile cache (large images) or in one heap block held as
// a single tile. Creation, layout, destruction, the tile geometry by type
// and the heap blocks of pixel memory. No Windows header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "raster/core/clrcolor.h"
#include "raster/core/imgkernel.h"
#include "raster/core/imgrect.h"
#include "raster/core/imgtile.h"

struct IMGPalette;
struct IMGMask;
struct IMGRegion;

enum IMGStorageKind {
    IMG_STORAGE_CACHE = 1,
    IMG_STORAGE_HEAP = 2,
};

enum {
    IMG_TYPE_PALETTE236 = 8,  // creation arguments only: type 10 with a built-in palette
    IMG_TYPE_PALETTE16 = 9,
    IMG_IMAGE_OWN_PALETTE_NOT = 1,  // flags bit 0: the palette is the caller's
    IMG_TILE_MAX_BYTES = 65536,
};

struct IMGImage {
    int32_t type;  // IMGPixelType
    int32_t width, height;
    int32_t planes;
    int32_t bitsPerPixel;
    int32_t stride;
    uint32_t byteSize;  // stride x planes x height; creation refuses what does not fit
    int32_t value1, value2;
    IMGPalette* palette;
    int32_t tilesAcross, tilesDown;
    int32_t tileWidth, tileHeight;
    IMGTile** tileRows;  // tilesDown rows of tilesAcross tiles
    void* heapBlock;     // when set, freeing a heap image frees this in place of its tile's data
    IMGRect bounds;
    IMGImage* transparency;
    IMGMask* mask;
    IMGRect clip;
    uint32_t flags;
    IMGRegion* region;
    int32_t storage;  // IMGStorageKind
};

// Tile geometry of a type: any code outside the table gets 128 x 128 tiles of
// 512 row bytes.
struct IMGTileGeometry {
    int32_t width, height, rowBytes;
};
IMGTileGeometry IMGTileGeometryOf(int32_t type);
// Bits per pixel of a type that IMGCreateImage makes, 0 for any other code.
int32_t IMGBitsPerPixelOf(int32_t type);
// True for the types whose samples are 16-bit words (RGB48, GRAY16); the
// others' samples are bytes, or bits of a byte.
inline bool IMGHasWordSamples(int32_t type) { return type == IMG_TYPE_RGB48 || type == IMG_TYPE_GRAY16; }
// ((width x bits + 7) / 8) rounded up to 4 bytes, or -1 when it passes the
// range of the record's stride.
int64_t IMGRowStride(int64_t width, int32_t bitsPerPixel);

// The image, or null: a fill colour together with a tile source, a tile
// source with storage kind 2, a storage kind other than 1 and 2, type 10 or a
// code outside the table, a byte size that does not fit 32 bits or the
// address space, and every allocation failure. Types 8 and 9 make 8- and
// 4-bit palette images with the built-in 236-colour and VGA palettes, which
// the image owns.
IMGImage* IMGCreateImage(int32_t type, int32_t width, int32_t height, int32_t value1, int32_t value2,
                         int32_t storage, const CLRColor* fill, void* source);
// Type 10 with the caller's palette (flags bit 0 set: the palette stays the
// caller's). The fill colour is a palette index colour (model 13) or any
// colour looked up in the palette.
IMGImage* IMGCreatePalettedImage(IMGPalette* palette, int32_t width, int32_t height, int32_t bitsPerPixel,
                                 int32_t planes, int32_t value1, int32_t value2, int32_t storage,
                                 const CLRColor* fill, void* source);
// 1, or 0 for null. The palette (unless it is the caller's), the
// transparency image, the mask and the region go with it.
int32_t IMGDestroyImage(IMGImage* image);
// Lays out the tile grid: in the cache when a cache exists, bit 0 of the
// storage kind is set and the byte size passes a quarter of the cache limit
// (or a tile source is given), else on the heap. The colour is in the
// image's own terms (or null).
int32_t IMGInitTiles(IMGImage* image, int32_t storage, const CLRColor* fill, void* source);
// Releases the tile grid and the pixel memory; 1.
int32_t IMGFreeTiles(IMGImage* image);
int32_t IMGCheckPaletteBits(const IMGPalette* palette, int32_t bitsPerPixel, int32_t planes);
// The mask replaces the one attached before, which is returned and not
// freed; a mask sets the clip to the part of the image it covers. Null for
// a null image.
IMGMask* IMGAttachMask(IMGImage* image, IMGMask* mask);
IMGMask* IMGGetMask(const IMGImage* image);
IMGImage* IMGGetTransparencyImage(const IMGImage* image);

// The colour in the image's own terms: model 13 with the index (1- and 4-bit
// images: the index repeated through the byte) for palette images, the
// type's model for the others; 0 for a type without model (Hexachrome).
int32_t IMGImageColor(CLRColor* out, const IMGImage* image, const CLRColor* color);

// A block of pixel memory, not zeroed; null for 0 bytes or no memory.
void* IMGMemAlloc(size_t bytes);
int32_t IMGMemFree(void* block);
