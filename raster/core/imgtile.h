// Tiles of an image's grid, the four tile locks, solid tiles, sharing and
// copying images, filling a whole image and the walks over the tiles that
// meet a rectangle. No pixel is touched except through a locked tile. No
// Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/clrcolor.h"
#include "raster/core/imgrect.h"

struct IMGCacheTile;
struct IMGImage;
struct IMGOpContext;

enum IMGLockKind {
    IMG_LOCK_WRITE = 0,        // a solid tile is expanded, a shared one copied first
    IMG_LOCK_READ = 1,         // a solid tile is expanded
    IMG_LOCK_READ_SOLID = 2,   // a solid tile stays solid, its data null
    IMG_LOCK_WRITE_SOLID = 3,  // a solid tile stays solid; a shared one is copied first
};

// One tile of an image's grid. A cache tile refers to its entry, which owns
// the memory; the one tile of a heap image has no entry and its data is the
// image's heap block at all times. Tile row r holds image row bottom + r.
struct IMGTile {
    IMGCacheTile* entry;  // null for a heap tile
    uint8_t* data;        // while locked with memory; else null (cache tiles)
    IMGRect rect;         // the image pixels the tile covers
    int32_t lockCount;    // 0 unlocked, below 0 write locks, above 0 read locks
    int32_t rowBytes;
    int32_t type;  // IMGPixelType
};

typedef int32_t (*IMGLockTileProc)(IMGTile* tile);

// Each returns 1, or 0 with the tile and its entry as they were before the
// call. A heap tile is never changed and every lock and unlock succeeds.
int32_t IMGLockTileWrite(IMGTile* tile);
int32_t IMGLockTileRead(IMGTile* tile);
int32_t IMGLockTileReadSolid(IMGTile* tile);
int32_t IMGLockTileWriteSolid(IMGTile* tile);
int32_t IMGUnlockTile(IMGTile* tile);

// Makes the tile one colour (a record in the image's own terms). A cache tile
// gets a new solid entry before its old one is released, so a failure leaves
// the old entry; a heap tile is filled row by row (a type without fill rule,
// Hexachrome, fails).
int32_t IMGSetTileSolid(IMGTile* tile, const CLRColor* color);
// The colour of a solid cache tile, or null.
const CLRColor* IMGTileSolidColor(const IMGTile* tile);
// The address of pixel (x, y) counted from the tile's left and bottom, or
// null outside the tile or the image, or when the tile is locked solid.
uint8_t* IMGTilePixelAddress(const IMGImage* image, const IMGTile* tile, int32_t x, int32_t y);
// The tile drops its own entry and shares the source tile's; 0 (the tile
// keeps its own entry) when the source has none.
int32_t IMGShareTile(IMGTile* tile, IMGTile* source);

// The destination (same type and size as the source) gets a copy of the
// source's pixels: a cache source's tiles are shared (copy on write), a heap
// source's pixels are copied into a heap destination. The destination's old
// tiles are freed first; a failed copy leaves it without tiles. With a
// progress callback in the context (or null) the copy reports its tiles in
// the context's steps (a heap copy its one tile), and a report answered with
// 0 cancels it.
int32_t IMGCopyImage(IMGOpContext* context, IMGImage* dst, const IMGImage* src);
// Fills the whole image with the colour (any model). Returns 0 when any tile
// could not be filled or unlocked.
int32_t IMGFillImage(IMGImage* image, const CLRColor* color);

// The walk over the tiles that meet a rectangle, row by row from the lowest
// tile row, each from left to right.
struct IMGTileIter {
    IMGImage* image;
    IMGRect rect;  // clipped to the image bounds
    int32_t firstColumn, lastRow, lastColumn, firstRow;
    int32_t column, row;
    IMGRect part;  // rect cut to the current tile
    IMGTile* tile;
    IMGLockTileProc lock;  // null: no locking
    int32_t failed;        // a lock or unlock failed
};

// The first tile (locked with lock when given), or null: nothing meets the
// rectangle or the lock failed. With IMGLockTileWriteSolid a tile only partly
// inside the rectangle is locked with IMGLockTileWrite.
IMGTile* IMGTileIterBegin(IMGTileIter* iter, IMGImage* image, const IMGRect* rect, IMGLockTileProc lock);
// Unlocks the current tile and gives the next, or null.
IMGTile* IMGTileIterNext(IMGTileIter* iter);
// Unlocks a tile still current; 0 when a lock or unlock of the walk failed.
// A tile whose lock failed is never unlocked.
int32_t IMGTileIterEnd(IMGTileIter* iter);

// The walk by whole tile rows.
struct IMGTileRowIter {
    IMGImage* image;
    IMGRect rect;
    int32_t firstColumn, lastRow, lastColumn, firstRow;
    int32_t started;  // -1 at the start
    int32_t row;      // the loaded tile row, -1 when none
    IMGRect part;     // left and right of rect, top and bottom of the loaded row
    IMGTile* first;   // first tile of the loaded row
    int32_t count;    // tiles of a row in the walk
    IMGLockTileProc lock;
    int32_t failed;
};

IMGTile* IMGTileRowIterBegin(IMGTileRowIter* iter, IMGImage* image, const IMGRect* rect, int32_t lockNow,
                             IMGLockTileProc lock);
// The first tile of the tile row holding image row y, or null (outside the
// walk, or a lock failed: then no row is loaded).
IMGTile* IMGTileRowIterSeek(IMGTileRowIter* iter, int32_t y);
// Locks the tiles of iter->row; 0 (none of them left locked) when one fails.
int32_t IMGTileRowIterLoadRow(IMGTileRowIter* iter);
int32_t IMGTileRowIterEnd(IMGTileRowIter* iter);
