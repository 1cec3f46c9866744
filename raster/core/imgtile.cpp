#include "raster/core/imgtile.h"

#include <stdlib.h>
#include <string.h>

#include "raster/core/imgcache.h"
#include "raster/core/imgimage.h"
#include "raster/core/imgprogress.h"
#include "raster/core/imgkernel.h"

namespace {

int32_t LockForWrite(IMGTile* tile, int32_t kind) {
    if (!tile->entry) return 1;
    // A write to a shared entry moves the tile to a private copy; locks the
    // tile already holds on the shared entry could then never be undone.
    if (tile->lockCount != 0 && tile->entry->shareCount > 0) return 0;
    IMGCacheTile* entry = IMGTheTileCache->LockTile(tile->entry, kind);
    if (!entry) return 0;
    tile->entry = entry;
    tile->data = entry->data;
    --tile->lockCount;
    return 1;
}

int32_t LockForRead(IMGTile* tile, int32_t kind) {
    if (!tile->entry) return 1;
    IMGCacheTile* entry = IMGTheTileCache->LockTile(tile->entry, kind);
    if (!entry) return 0;
    tile->data = entry->data;
    tile->lockCount += tile->lockCount < 0 ? -1 : 1;
    return 1;
}

bool SameRect(const IMGRect& a, const IMGRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fills the rows of a locked tile with the colour in its type's terms: the
// mode-0 kernels over the tile's width for the multi-byte types (never more
// pixels than a row holds), whole rows of the fill byte for the byte types.
// 0 for a type without fill rule.
int32_t FillRows(IMGTile* tile, const CLRColor* color) {
    int32_t width = tile->rect.right - tile->rect.left + 1;
    int32_t rows = tile->rect.top - tile->rect.bottom + 1;
    IMGFillKernel* kernel = nullptr;
    int32_t fillByte = -1;
    switch (tile->type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            kernel = IMGFillRGB24Copy;
            break;
        case IMG_TYPE_CMYK32:
            kernel = IMGFillCMYK32Copy;
            break;
        case IMG_TYPE_RGB48:
            kernel = IMGFillRGB48Copy;
            break;
        case IMG_TYPE_GRAY16:
            kernel = IMGFillGray16Copy;
            break;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
        case IMG_TYPE_PALETTE:
            fillByte = color->value.bytes[0];
            break;
        case IMG_TYPE_BITMAP1:
            fillByte = (color->value.bytes[0] | color->value.bytes[1] | color->value.bytes[2] |
                        color->value.bytes[3])
                           ? 0xFF
                           : 0x00;
            break;
        default:
            return 0;
    }
    if (fillByte >= 0) {
        memset(tile->data, fillByte, static_cast<size_t>(tile->rowBytes) * rows);
        return 1;
    }
    IMGFillKernelContext context = {};
    context.color = *color;
    uint8_t* row = tile->data;
    for (int32_t r = 0; r < rows; ++r, row += tile->rowBytes) kernel(&context, width, row, nullptr);
    return 1;
}

IMGTile* TileAt(const IMGImage* image, int32_t column, int32_t row) { return &image->tileRows[row][column]; }

// The walks' common start: the rectangle clipped to the image and the tile
// columns and rows it meets; false when nothing is left.
bool ClipWalk(IMGImage* image, const IMGRect* rect, IMGRect* clipped, int32_t* firstColumn, int32_t* lastRow,
              int32_t* lastColumn, int32_t* firstRow) {
    if (!image || !rect || !image->tileRows || image->tileWidth <= 0 || image->tileHeight <= 0) return false;
    if (!IMGRectIntersect(clipped, rect, &image->bounds)) return false;
    *firstColumn = clipped->left / image->tileWidth;
    *lastColumn = clipped->right / image->tileWidth;
    *firstRow = clipped->bottom / image->tileHeight;
    *lastRow = clipped->top / image->tileHeight;
    return *lastColumn < image->tilesAcross && *lastRow < image->tilesDown;
}

// The lock a tile of the walk takes: a solid write lock only for a tile
// that the rectangle covers whole.
IMGLockTileProc LockFor(IMGLockTileProc lock, const IMGRect& rect, const IMGTile* tile) {
    if (lock != IMGLockTileWriteSolid) return lock;
    IMGRect part;
    IMGRectIntersect(&part, &rect, &tile->rect);
    return SameRect(part, tile->rect) ? lock : IMGLockTileWrite;
}

IMGTile* VisitTile(IMGTileIter* iter) {
    IMGTile* tile = TileAt(iter->image, iter->column, iter->row);
    IMGRectIntersect(&iter->part, &iter->rect, &tile->rect);
    if (iter->lock && !LockFor(iter->lock, iter->rect, tile)(tile)) {
        iter->failed = 1;
        iter->tile = nullptr;
        return nullptr;
    }
    iter->tile = tile;
    return tile;
}

// Unlocks the first count tiles of the loaded row; 0 when one fails.
int32_t UnlockRow(IMGTileRowIter* iter, int32_t count) {
    int32_t ok = 1;
    if (iter->lock) {
        for (int32_t i = 0; i < count; ++i) {
            if (!IMGUnlockTile(&iter->first[i])) ok = 0;
        }
    }
    return ok;
}

}  // namespace

int32_t IMGLockTileWrite(IMGTile* tile) { return LockForWrite(tile, IMG_LOCK_WRITE); }
int32_t IMGLockTileWriteSolid(IMGTile* tile) { return LockForWrite(tile, IMG_LOCK_WRITE_SOLID); }
int32_t IMGLockTileRead(IMGTile* tile) { return LockForRead(tile, IMG_LOCK_READ); }
int32_t IMGLockTileReadSolid(IMGTile* tile) { return LockForRead(tile, IMG_LOCK_READ_SOLID); }

int32_t IMGUnlockTile(IMGTile* tile) {
    if (!tile->entry) return 1;
    if (tile->lockCount == 0) return 0;
    tile->lockCount += tile->lockCount < 0 ? 1 : -1;
    if (tile->lockCount == 0) tile->data = nullptr;
    return IMGTheTileCache->UnlockTile(tile->entry);
}

int32_t IMGSetTileSolid(IMGTile* tile, const CLRColor* color) {
    if (tile->entry) {
        // A locked tile's holder still uses its entry.
        if (tile->lockCount != 0) return 0;
        IMGCacheTile* entry = IMGTheTileCache->NewSolidTile(tile->rowBytes, tile->type, color, 1);
        if (!entry) return 0;
        IMGTheTileCache->ReleaseTile(tile->entry, 1);
        tile->entry = entry;
        tile->data = nullptr;
        return 1;
    }
    if (!IMGLockTileWrite(tile)) return 0;
    int32_t filled = FillRows(tile, color);
    return IMGUnlockTile(tile) && filled;
}

const CLRColor* IMGTileSolidColor(const IMGTile* tile) {
    if (!tile->entry || !(tile->entry->flags & IMG_TILE_SOLID)) return nullptr;
    return &tile->entry->color;
}

uint8_t* IMGTilePixelAddress(const IMGImage* image, const IMGTile* tile, int32_t x, int32_t y) {
    if (!tile->data) return nullptr;
    if (x < 0 || y < 0 || x >= image->tileWidth || y >= image->tileHeight) return nullptr;
    if (tile->rect.left + x >= image->width || tile->rect.bottom + y >= image->height) return nullptr;
    return tile->data + static_cast<ptrdiff_t>(y) * tile->rowBytes +
           (static_cast<int64_t>(x) * image->bitsPerPixel) / 8;
}

int32_t IMGShareTile(IMGTile* tile, IMGTile* source) {
    IMGTileCache* cache = IMGTheTileCache;
    if (!source->entry || !cache) return 0;
    cache->Enter();
    if (tile->entry) cache->ReleaseTile(tile->entry, 0);
    tile->data = nullptr;
    tile->entry = cache->ShareTile(source->entry, 0);
    cache->Leave();
    return tile->entry != nullptr;
}

int32_t IMGCopyImage(IMGOpContext* context, IMGImage* dst, const IMGImage* src) {
    if (!dst || !src || !src->tileRows || dst->type != src->type || dst->width != src->width ||
        dst->height != src->height || dst->bitsPerPixel != src->bitsPerPixel)
        return 0;
    IMGFreeTiles(dst);
    if (src->storage != IMG_STORAGE_CACHE) {
        // A heap source makes a heap destination of the same stride, so the
        // same-size mode-0 compose onto it would be one move of every row,
        // padding included: the block itself, which also serves 1- and 4-bit
        // rows. Its one destination tile is reported as the compose reports
        // its tiles, and a cancel leaves the destination without tiles.
        if (!IMGInitTiles(dst, IMG_STORAGE_HEAP, nullptr, nullptr)) return 0;
        IMGRowProgress progress;
        IMGTile* from = src->tileRows[0];
        IMGTile* to = dst->tileRows[0];
        int32_t ok = IMGRowProgressBegin(&progress, context, 1) && IMGLockTileRead(from);
        if (ok) {
            memcpy(to->data, from->data, dst->byteSize);
            IMGUnlockTile(from);
            ok = IMGRowProgressAdvance(&progress, 1);
        }
        if (!ok) IMGFreeTiles(dst);
        return ok;
    }
    IMGTileCache* cache = IMGTheTileCache;
    dst->tilesAcross = src->tilesAcross;
    dst->tilesDown = src->tilesDown;
    dst->tileWidth = src->tileWidth;
    dst->tileHeight = src->tileHeight;
    dst->storage = IMG_STORAGE_CACHE;
    dst->tileRows = static_cast<IMGTile**>(calloc(dst->tilesDown, sizeof(IMGTile*)));
    if (!dst->tileRows) return 0;
    // The tiles are counted in the context's steps; a report answered with
    // 0 cancels the copy, which leaves the destination without tiles.
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(
            &progress, context,
            static_cast<uint32_t>(dst->tilesAcross) * static_cast<uint32_t>(dst->tilesDown))) {
        IMGFreeTiles(dst);
        return 0;
    }
    int32_t ok = 1;
    cache->Enter();
    for (int32_t r = 0; r < dst->tilesDown && ok; ++r) {
        IMGTile* row = static_cast<IMGTile*>(calloc(dst->tilesAcross, sizeof(IMGTile)));
        dst->tileRows[r] = row;
        if (!row) {
            ok = 0;
            break;
        }
        for (int32_t c = 0; c < dst->tilesAcross; ++c) {
            const IMGTile* from = TileAt(src, c, r);
            row[c].rect = from->rect;
            row[c].rowBytes = from->rowBytes;
            row[c].type = from->type;
            row[c].entry = cache->ShareTile(from->entry, 0);
            if (!row[c].entry || !IMGRowProgressAdvance(&progress, 1)) {
                ok = 0;
                break;
            }
        }
    }
    cache->Leave();
    if (!ok) IMGFreeTiles(dst);
    return ok;
}

int32_t IMGFillImage(IMGImage* image, const CLRColor* color) {
    if (!image || !color || !image->tileRows) return 0;
    CLRColor own;
    // A type without colour model (Hexachrome) has nothing to fill with.
    if (!IMGImageColor(&own, image, color)) return 1;
    int32_t ok = 1;
    for (int32_t r = 0; r < image->tilesDown; ++r) {
        for (int32_t c = 0; c < image->tilesAcross; ++c) {
            if (!IMGSetTileSolid(TileAt(image, c, r), &own)) ok = 0;
        }
    }
    return ok;
}

IMGTile* IMGTileIterBegin(IMGTileIter* iter, IMGImage* image, const IMGRect* rect, IMGLockTileProc lock) {
    memset(iter, 0, sizeof *iter);
    iter->image = image;
    iter->lock = lock;
    if (!ClipWalk(image, rect, &iter->rect, &iter->firstColumn, &iter->lastRow, &iter->lastColumn,
                  &iter->firstRow)) {
        iter->row = 0;
        iter->lastRow = -1;
        return nullptr;
    }
    iter->column = iter->firstColumn;
    iter->row = iter->firstRow;
    return VisitTile(iter);
}

IMGTile* IMGTileIterNext(IMGTileIter* iter) {
    if (!iter->tile) return nullptr;
    if (iter->lock && !IMGUnlockTile(iter->tile)) {
        iter->failed = 1;
        iter->tile = nullptr;
        return nullptr;
    }
    iter->tile = nullptr;
    if (++iter->column > iter->lastColumn) {
        iter->column = iter->firstColumn;
        ++iter->row;
    }
    if (iter->row > iter->lastRow) return nullptr;
    return VisitTile(iter);
}

int32_t IMGTileIterEnd(IMGTileIter* iter) {
    int32_t ok = !iter->failed;
    if (iter->tile && iter->lock && !IMGUnlockTile(iter->tile)) ok = 0;
    iter->tile = nullptr;
    return ok;
}

IMGTile* IMGTileRowIterBegin(IMGTileRowIter* iter, IMGImage* image, const IMGRect* rect, int32_t lockNow,
                             IMGLockTileProc lock) {
    memset(iter, 0, sizeof *iter);
    iter->image = image;
    iter->lock = lock;
    iter->started = -1;
    iter->row = -1;
    if (!ClipWalk(image, rect, &iter->rect, &iter->firstColumn, &iter->lastRow, &iter->lastColumn,
                  &iter->firstRow)) {
        iter->lastRow = -1;
        iter->firstRow = 0;
        return nullptr;
    }
    iter->count = iter->lastColumn - iter->firstColumn + 1;
    iter->part.left = iter->rect.left;
    iter->part.right = iter->rect.right;
    return lockNow ? IMGTileRowIterSeek(iter, iter->rect.bottom) : nullptr;
}

IMGTile* IMGTileRowIterSeek(IMGTileRowIter* iter, int32_t y) {
    if (!iter->image || iter->image->tileHeight <= 0 || y < 0) return nullptr;
    int32_t row = y / iter->image->tileHeight;
    if (row == iter->row) return iter->first;
    if (row < iter->firstRow || row > iter->lastRow) return nullptr;
    if (iter->row >= 0 && !UnlockRow(iter, iter->count)) iter->failed = 1;
    iter->row = row;
    if (!IMGTileRowIterLoadRow(iter)) return nullptr;
    return iter->first;
}

int32_t IMGTileRowIterLoadRow(IMGTileRowIter* iter) {
    if (iter->row < iter->firstRow || iter->row > iter->lastRow) return 0;
    iter->first = TileAt(iter->image, iter->firstColumn, iter->row);
    if (iter->lock) {
        for (int32_t i = 0; i < iter->count; ++i) {
            IMGTile* tile = &iter->first[i];
            if (!LockFor(iter->lock, iter->rect, tile)(tile)) {
                UnlockRow(iter, i);
                iter->failed = 1;
                iter->row = -1;
                iter->first = nullptr;
                return 0;
            }
        }
    }
    iter->part.top = iter->first->rect.top;
    iter->part.bottom = iter->first->rect.bottom;
    return 1;
}

int32_t IMGTileRowIterEnd(IMGTileRowIter* iter) {
    int32_t ok = !iter->failed;
    if (iter->row >= 0 && iter->first && !UnlockRow(iter, iter->count)) ok = 0;
    iter->row = -1;
    iter->first = nullptr;
    return ok;
}
