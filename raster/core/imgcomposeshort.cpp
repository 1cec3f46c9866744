// The compose short cuts that avoid the kernels: the direct copy of
// same-size mode-0 composes, the in-place inversion, and the tile-pair walk
// that shares whole tiles or computes on solid colours.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgcache.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgprogress.h"

namespace {

bool IsCached(const IMGImage* image) { return image->storage == IMG_STORAGE_CACHE; }

// The tile columns and rows of the image's grid that meet a rectangle
// (clipped to the image first); false when none do.
struct TileRange {
    int32_t firstColumn, lastColumn, firstRow, lastRow;
    uint32_t Count() const {
        return static_cast<uint32_t>(lastColumn - firstColumn + 1) *
               static_cast<uint32_t>(lastRow - firstRow + 1);
    }
};

bool TilesOver(const IMGImage* image, const IMGRect& rect, TileRange* range) {
    if (!image->tileRows || image->tileWidth <= 0 || image->tileHeight <= 0) return false;
    IMGRect clipped;
    if (!IMGRectIntersect(&clipped, &rect, &image->bounds)) return false;
    range->firstColumn = clipped.left / image->tileWidth;
    range->lastColumn = clipped.right / image->tileWidth;
    range->firstRow = clipped.bottom / image->tileHeight;
    range->lastRow = clipped.top / image->tileHeight;
    return range->lastColumn < image->tilesAcross && range->lastRow < image->tilesDown;
}

IMGTile* TileAt(const IMGImage* image, int32_t column, int32_t row) { return &image->tileRows[row][column]; }

// The offset from the destination clip to the source area (the two have the
// same size in every short cut).
void SourceOffset(const IMGComposeState* s, int32_t* dx, int32_t* dy) {
    *dx = s->sourceClip.left - s->destClip.left;
    *dy = s->sourceClip.bottom - s->destClip.bottom;
}

bool WholeTile(const IMGRect& piece, const IMGTile* tile) { return IMGRectEqual(&piece, &tile->rect) != 0; }

// The source tile lines up with the whole destination tile: its first pixel
// is the one the destination tile's first pixel takes, so the rows of the two
// tiles hold the same pixels at the same bytes and the source may be shared.
bool LinesUp(const IMGTile* dest, const IMGTile* source, const IMGRect& sourcePart) {
    return dest->entry && source->entry && source->rect.left == sourcePart.left &&
           source->rect.bottom == sourcePart.bottom && dest->rowBytes == source->rowBytes &&
           dest->type == source->type;
}

uint8_t* RowStart(const IMGTile* tile, const IMGRect& piece, int32_t bits) {
    return tile->data + static_cast<ptrdiff_t>(piece.bottom - tile->rect.bottom) * tile->rowBytes +
           (static_cast<int64_t>(piece.left - tile->rect.left) * bits) / 8;
}

bool SpansTileWidth(const IMGRect& piece, const IMGTile* tile) {
    return piece.left == tile->rect.left && piece.right == tile->rect.right;
}

// Copies the piece of a source tile (locked keeping solid tiles solid) into
// the matching piece of a destination tile locked for writing.
bool CopyPiece(const IMGImage* dest, IMGTile* destTile, const IMGRect& destPart, IMGTile* sourceTile,
               const IMGRect& sourcePart) {
    int32_t bits = dest->bitsPerPixel;
    int32_t width = destPart.right - destPart.left + 1;
    int32_t rows = destPart.top - destPart.bottom + 1;
    size_t rowBytes = (static_cast<size_t>(width) * bits) / 8;
    uint8_t* to = RowStart(destTile, destPart, bits);
    if (!sourceTile->data) {
        // A solid tile: its colour over the first row, then that row into the
        // others.
        const CLRColor* color = IMGTileSolidColor(sourceTile);
        uint8_t pixel[8];
        int32_t size = color ? IMGTileColorPixel(sourceTile->type, color, pixel) : 0;
        if (size <= 0 || size * 8 != bits) return false;
        for (int32_t x = 0; x < width; ++x) memcpy(to + static_cast<size_t>(x) * size, pixel, size);
        for (int32_t r = 1; r < rows; ++r)
            memcpy(to + static_cast<ptrdiff_t>(r) * destTile->rowBytes, to, rowBytes);
        return true;
    }
    const uint8_t* from = RowStart(sourceTile, sourcePart, bits);
    // One move of all rows only when both pieces are whole rows of tiles with
    // the same row bytes: the rows then lie at the same distances in both and
    // whatever follows a row's pixels (padding, pixels past an edge) belongs
    // to that row. A move of width x rows bytes would shift every row after
    // the first where a row's bytes are not its pixels' alone.
    if (SpansTileWidth(destPart, destTile) && SpansTileWidth(sourcePart, sourceTile) &&
        destTile->rowBytes == sourceTile->rowBytes) {
        memcpy(to, from, static_cast<size_t>(destTile->rowBytes) * (rows - 1) + rowBytes);
        return true;
    }
    for (int32_t r = 0; r < rows; ++r) {
        memcpy(to, from, rowBytes);
        to += destTile->rowBytes;
        from += sourceTile->rowBytes;
    }
    return true;
}

// Fills a destination piece from the source tiles that meet it.
bool CopyFromSources(IMGComposeState* s, IMGTile* destTile, const IMGRect& piece, int32_t dx, int32_t dy) {
    IMGRect sourcePiece = piece;
    IMGRectOffset(&sourcePiece, dx, dy);
    IMGTileIter iter;
    bool ok = true;
    for (IMGTile* tile = IMGTileIterBegin(&iter, s->source, &sourcePiece, IMGLockTileReadSolid); tile && ok;
         tile = IMGTileIterNext(&iter)) {
        IMGRect destPart = iter.part;
        IMGRectOffset(&destPart, -dx, -dy);
        ok = CopyPiece(s->dest, destTile, destPart, tile, iter.part);
    }
    return IMGTileIterEnd(&iter) && ok;
}

void InvertBytes(uint8_t* p, size_t count) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        w = ~w;
        memcpy(p + i, &w, 8);
    }
    for (; i < count; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

// Inverts the bytes of a piece of a tile locked for writing.
void InvertPiece(const IMGImage* image, IMGTile* tile, const IMGRect& piece) {
    int32_t bits = image->bitsPerPixel;
    int32_t rows = piece.top - piece.bottom + 1;
    size_t rowBytes = (static_cast<size_t>(piece.right - piece.left + 1) * bits) / 8;
    uint8_t* row = RowStart(tile, piece, bits);
    if (SpansTileWidth(piece, tile)) {
        InvertBytes(row, static_cast<size_t>(tile->rowBytes) * (rows - 1) + rowBytes);
        return;
    }
    for (int32_t r = 0; r < rows; ++r, row += tile->rowBytes) InvertBytes(row, rowBytes);
}

// A solid tile's colour with its pixel bytes inverted; false for a type
// whose colour has no pixel bytes.
bool InvertedColor(int32_t type, const CLRColor* color, CLRColor* out) {
    uint8_t pixel[8];
    int32_t size = IMGTileColorPixel(type, color, pixel);
    if (size <= 0) return false;
    InvertBytes(pixel, static_cast<size_t>(size));
    return IMGPixelToTileColor(type, pixel, out) != 0;
}

// The solid arithmetic of the tile-pair walk on one-channel colours (GRAY8
// and MASK8 bytes, BITMAP1 values 0 and 1). d and s are the destination's
// and the source's values (s unused by mode 5, d by mode 6).
int32_t SolidResult(int32_t mode, bool bits, int32_t d, int32_t s) {
    if (bits) {
        switch (mode) {
            case IMG_MODE_AND:
                return d & s;
            case IMG_MODE_XOR:
                return d ^ s;
            case IMG_MODE_INVERT:
                return d ^ 1;
            case IMG_MODE_COPY_INVERTED:
                return s ^ 1;
            case IMG_MODE_ADD:
                return d | s;
            case IMG_MODE_SUBTRACT:
                return d & (s ^ 1);
        }
        return d;
    }
    switch (mode) {
        case IMG_MODE_AND:
            return d & s;
        case IMG_MODE_XOR:
            return d ^ s;
        case IMG_MODE_INVERT:
            return 255 - d;
        case IMG_MODE_COPY_INVERTED:
            return 255 - s;
        case IMG_MODE_ADD:
            return d + s > 255 ? 255 : d + s;
        case IMG_MODE_SUBTRACT:
            return d > s ? d - s : 0;
    }
    return d;
}

bool SolidModeReads(int32_t mode, bool dest) {
    if (mode == IMG_MODE_INVERT) return dest;
    if (mode == IMG_MODE_COPY_INVERTED) return !dest;
    return true;
}

// One whole destination tile computed on solid colours: true with *done set
// when both colours the mode reads are solid and the tile took the result
// (false: the tile could not be made solid).
bool SolidPair(int32_t mode, IMGTile* destTile, const IMGTile* sourceTile, bool* done) {
    *done = false;
    const CLRColor* d = IMGTileSolidColor(destTile);
    const CLRColor* s = IMGTileSolidColor(sourceTile);
    if ((SolidModeReads(mode, true) && !d) || (SolidModeReads(mode, false) && !s)) return true;
    int32_t type = destTile->type;
    bool bits = type == IMG_TYPE_BITMAP1;
    if (!bits && type != IMG_TYPE_GRAY8 && type != IMG_TYPE_MASK8) return true;
    CLRColor result = d ? *d : *s;
    int32_t dv = 0, sv = 0;
    if (bits) {
        if (d) dv = CLRGetBW(d) != 0;
        if (s) sv = CLRGetBW(s) != 0;
        CLRSetBW(&result, SolidResult(mode, true, dv, sv));
    } else {
        if (d) dv = d->value.bytes[0];
        if (s) sv = s->value.bytes[0];
        uint8_t pixel = static_cast<uint8_t>(SolidResult(mode, false, dv, sv));
        if (!IMGPixelToTileColor(type, &pixel, &result)) return true;
    }
    if (!IMGSetTileSolid(destTile, &result)) return false;
    *done = true;
    return true;
}

// The pair's span walk with both tiles locked: the source as the callbacks
// read it (for writing when the two are one image), the destination for
// writing.
bool WalkPair(IMGOpContext* context, IMGComposeState* s, const IMGSpanCallbacks* callbacks,
              const IMGComposeMasks* masks, IMGTile* destTile, const IMGRect& destPart, IMGTile* sourceTile,
              const IMGRect& sourcePart) {
    IMGLockTileProc lockSource = IMGComposeSourceLock(s);
    if (!lockSource(sourceTile)) return false;
    if (!IMGLockTileWrite(destTile)) {
        IMGUnlockTile(sourceTile);
        return false;
    }
    s->sourceTile = sourceTile;
    s->destTile = destTile;
    s->sourcePiece = sourcePart;
    s->destPiece = destPart;
    IMGComposeMasks none = {};
    const IMGComposeMasks* m = masks ? masks : &none;
    int32_t walked = IMGWalkSpans(context, callbacks, &destPart, &sourcePart, m->destMask, &m->destMaskRect,
                                  m->destTransparency, &m->destTransparencyRect, m->sourceMask,
                                  &m->sourceMaskRect, m->sourceTransparency, &m->sourceTransparencyRect);
    bool ok = walked && !s->failed;
    if (!IMGUnlockTile(destTile)) ok = false;
    if (!IMGUnlockTile(sourceTile)) ok = false;
    return ok;
}

// Reports a destination tile done that no span walk reported on, when the
// walk's own progress node is the context's current one.
bool ReportTile(IMGOpContext* context, IMGProgressNode* node) {
    if (!context || context->progress != &IMGProgressForward || context->progressData != node) return true;
    return IMGProgressForward(1, 1, node) != 0;
}

}  // namespace

int32_t IMGTileColorPixel(int32_t type, const CLRColor* color, uint8_t* pixel) {
    const uint8_t* bytes = CLRColorBytes(color);
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            memcpy(pixel, bytes + 8, 3);
            return 3;
        case IMG_TYPE_CMYK32:
            memcpy(pixel, bytes + 8, 4);
            return 4;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
        case IMG_TYPE_PALETTE:
            pixel[0] = bytes[8];
            return 1;
        case IMG_TYPE_RGB48:
        case IMG_TYPE_HEXACHROME48:
            memcpy(pixel, bytes + 6, 6);
            return 6;
        case IMG_TYPE_GRAY16:
            memcpy(pixel, bytes + 8, 2);
            return 2;
    }
    return 0;
}

int32_t IMGComposeDirectCopy(IMGOpContext* context, IMGComposeState* state) {
    if (!state || !state->source || !state->dest || state->source == state->dest) return 0;
    IMGImage* dest = state->dest;
    IMGImage* source = state->source;
    if (dest->bitsPerPixel % 8 != 0 || dest->bitsPerPixel != source->bitsPerPixel) return 0;
    int32_t dx, dy;
    SourceOffset(state, &dx, &dy);
    const IMGRect& clip = state->destClip;
    bool share = IsCached(dest) && IsCached(source) && dest->tileWidth == source->tileWidth &&
                 dest->tileHeight == source->tileHeight && dx % dest->tileWidth == 0 &&
                 dy % dest->tileHeight == 0;
    if (share && IMGRectEqual(&clip, &dest->bounds) && source->width == dest->width &&
        source->height == dest->height && dx == 0 && dy == 0)
        return IMGCopyImage(context, dest, source);
    TileRange range;
    if (!TilesOver(dest, clip, &range)) return 1;
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, range.Count())) return 0;
    for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
            IMGTile* tile = TileAt(dest, column, row);
            IMGRect piece;
            IMGRectIntersect(&piece, &clip, &tile->rect);
            bool shared = false;
            if (share && WholeTile(piece, tile)) {
                IMGTile* from = IMGTileAt(source, piece.left + dx, piece.bottom + dy);
                IMGRect sourcePart = piece;
                IMGRectOffset(&sourcePart, dx, dy);
                if (from && LinesUp(tile, from, sourcePart)) {
                    if (!IMGShareTile(tile, from)) return 0;
                    shared = true;
                }
            }
            if (!shared) {
                if (!IMGLockTileWrite(tile)) return 0;
                bool ok = CopyFromSources(state, tile, piece, dx, dy);
                if (!IMGUnlockTile(tile) || !ok) return 0;
            }
            if (!IMGRowProgressAdvance(&progress, 1)) return 0;
        }
    }
    return 1;
}

int32_t IMGComposeInvertInPlace(IMGOpContext* context, IMGComposeState* state) {
    if (!state || !state->dest) return 0;
    IMGImage* image = state->dest;
    if (image->bitsPerPixel % 8 != 0) return 0;
    const IMGRect& clip = state->destClip;
    TileRange range;
    if (!TilesOver(image, clip, &range)) return 1;
    IMGRowProgress progress;
    if (!IMGRowProgressBegin(&progress, context, range.Count())) return 0;
    for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
            IMGTile* tile = TileAt(image, column, row);
            IMGRect piece;
            IMGRectIntersect(&piece, &clip, &tile->rect);
            bool whole = WholeTile(piece, tile);
            // A whole tile may stay solid: it takes the inverted colour, and
            // an image sharing its old entry keeps the old colour.
            if (!(whole ? IMGLockTileWriteSolid : IMGLockTileWrite)(tile)) return 0;
            CLRColor inverted;
            const CLRColor* color = tile->data ? nullptr : IMGTileSolidColor(tile);
            bool solid = color && InvertedColor(tile->type, color, &inverted);
            if (tile->data) InvertPiece(image, tile, piece);
            if (!IMGUnlockTile(tile)) return 0;
            if (color && !solid) {
                // A solid colour without pixel bytes: expand the tile.
                if (!IMGLockTileWrite(tile)) return 0;
                InvertPiece(image, tile, piece);
                if (!IMGUnlockTile(tile)) return 0;
            } else if (solid && !IMGSetTileSolid(tile, &inverted)) {
                return 0;
            }
            if (!IMGRowProgressAdvance(&progress, 1)) return 0;
        }
    }
    return 1;
}

int32_t IMGComposeTilePairWalk(IMGOpContext* context, IMGComposeState* state,
                               const IMGSpanCallbacks* callbacks, const IMGComposeMasks* masks,
                               int32_t shareTiles, int32_t solidMode) {
    if (!state || !state->source || !state->dest || !callbacks) return 0;
    IMGImage* dest = state->dest;
    IMGImage* source = state->source;
    int32_t dx, dy;
    SourceOffset(state, &dx, &dy);
    const IMGRect& clip = state->destClip;
    TileRange range;
    if (!TilesOver(dest, clip, &range)) return 1;
    // On one image a tile must be read before it is written: walk away from
    // the source, bottom-up and left to right when the source lies above or
    // to the right in the same rows, else top-down and right to left.
    bool backward = source == dest && (dy < 0 || (dy == 0 && dx < 0));
    int32_t columns = range.lastColumn - range.firstColumn + 1;
    uint32_t tiles = range.Count();
    IMGProgressNode node;
    IMGProgressPush(&node, context, 1, tiles);
    bool ok = true;
    for (uint32_t i = 0; i < tiles && ok; ++i) {
        uint32_t k = backward ? tiles - 1 - i : i;
        int32_t row = range.firstRow + static_cast<int32_t>(k / columns);
        int32_t column = range.firstColumn + static_cast<int32_t>(k % columns);
        IMGTile* tile = TileAt(dest, column, row);
        IMGRect piece;
        IMGRectIntersect(&piece, &clip, &tile->rect);
        IMGRect sourcePiece = piece;
        IMGRectOffset(&sourcePiece, dx, dy);
        bool walked = false;
        IMGTileIter iter;
        for (IMGTile* from = IMGTileIterBegin(&iter, source, &sourcePiece, nullptr); from && ok;
             from = IMGTileIterNext(&iter)) {
            IMGRect destPart = iter.part;
            IMGRectOffset(&destPart, -dx, -dy);
            bool whole = WholeTile(destPart, tile);
            if (shareTiles && whole && LinesUp(tile, from, iter.part)) {
                // A tile copied onto itself is already what it should be.
                if (from != tile && !IMGShareTile(tile, from)) ok = false;
                continue;
            }
            if (solidMode && whole) {
                bool done = false;
                if (!SolidPair(solidMode, tile, from, &done)) ok = false;
                if (done || !ok) continue;
            }
            ok = WalkPair(context, state, callbacks, masks, tile, destPart, from, iter.part);
            walked = true;
        }
        IMGTileIterEnd(&iter);
        if (ok && !walked) ok = ReportTile(context, &node);
        IMGProgressStep(&node, 1);
    }
    IMGProgressPop(&node, context);
    return ok ? 1 : 0;
}
