#include "raster/core/imgregionimage.h"

#include <stdlib.h>
#include <string.h>

#include "raster/core/imgbits.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgtables.h"
#include "raster/core/imgtile.h"

namespace {

// The runs of image row y over columns left..right of the loaded tile row.
int32_t RowRuns(IMGRegionRow* out, IMGTile* first, int32_t count, int32_t y, int32_t left, int32_t right,
                uint8_t threshold) {
    for (int32_t t = 0; t < count; ++t) {
        IMGTile* tile = first + t;
        int32_t from = left > tile->rect.left ? left : tile->rect.left;
        int32_t to = right < tile->rect.right ? right : tile->rect.right;
        if (from > to) continue;
        if (!IMGRegionRowFromTile(out, tile, y, from - tile->rect.left, to - from + 1, threshold)) return 0;
    }
    // Only in and out runs: no weights are kept, and tile memory moves.
    for (int32_t k = 0; k < out->count; ++k) {
        out->runs[k].bytes = nullptr;
        out->runs[k].tile = nullptr;
    }
    return 1;
}

// Where one mask stands in the walk: a region's rows, or an image's rows
// made into runs row by row through read-locked tiles; the offset from
// target columns and rows to its own, and its cursor in the current row.
struct Slot {
    const IMGRegion* region;
    IMGImage* image;
    IMGTileRowIter iter;
    IMGRegionRow scratch;
    int32_t width, height;
    int32_t dx, dy;
    const IMGRegionRow* row;
    int32_t run;     // index of the current run
    int32_t within;  // columns of the current run already passed
};

void Advance(Slot* s, int32_t n) {
    s->within += n;
    while (s->run < s->row->count && s->within >= s->row->runs[s->run].length) {
        s->within -= s->row->runs[s->run].length;
        ++s->run;
    }
}

// The runs of image row y, weights kept over the locked tile data.
int32_t ImageRow(Slot* s, int32_t y) {
    IMGRegionRowFree(&s->scratch);
    IMGTile* first = IMGTileRowIterSeek(&s->iter, y);
    if (!first) return 0;
    for (int32_t t = 0; t < s->iter.count; ++t) {
        IMGTile* tile = first + t;
        if (!IMGRegionRowFromTile(&s->scratch, tile, y, 0, tile->rect.right - tile->rect.left + 1, 0))
            return 0;
    }
    return 1;
}

// Brings the slot to column x of its row y (both counted in the mask).
int32_t Seek(Slot* s, int32_t y, int32_t x) {
    if (s->region) {
        s->row = &s->region->row[y];
    } else {
        if (!ImageRow(s, y)) return 0;
        s->row = &s->scratch;
    }
    s->run = 0;
    s->within = 0;
    Advance(s, x);
    return 1;
}

// Places the slot at its rectangle (moved by dx, dy): the part of the
// target it covers.
bool Place(Slot* slot, const IMGMask* mask, IMGImage* image, const IMGRect* rect, int32_t dx, int32_t dy,
           IMGRect* placed) {
    memset(slot, 0, sizeof *slot);
    if (mask) {
        // The runs of a backed region carry no weights of their own.
        if (!mask->region || mask->region->rows <= 0 || mask->region->kind != IMG_REGION_RUNS) return false;
        slot->region = mask->region;
        slot->width = mask->region->width;
        slot->height = mask->region->rows;
    } else {
        if (image->region && image->region->rows > 0 && image->region->kind == IMG_REGION_RUNS) {
            slot->region = image->region;
        } else if (image->type == IMG_TYPE_GRAY8 || image->type == IMG_TYPE_MASK8 ||
                   image->type == IMG_TYPE_BITMAP1) {
            slot->image = image;
            IMGTileRowIterBegin(&slot->iter, image, &image->bounds, 0, IMGLockTileRead);
            if (slot->iter.failed) return false;
        } else {
            return false;
        }
        slot->width = image->width;
        slot->height = image->height;
    }
    int32_t left = rect ? rect->left : 0, bottom = rect ? rect->bottom : 0;
    IMGRect own = {left + dx, bottom + dy + slot->height - 1, left + dx + slot->width - 1, bottom + dy};
    if (rect) {
        IMGRect r = *rect;
        IMGRectOffset(&r, dx, dy);
        IMGRectIntersect(&own, &own, &r);
    }
    *placed = own;
    slot->dx = -(left + dx);
    slot->dy = -(bottom + dy);
    return true;
}

// Unlocks an image slot's tiles; 0 when an unlock fails.
int32_t Release(Slot* s) {
    IMGRegionRowFree(&s->scratch);
    return s->image ? IMGTileRowIterEnd(&s->iter) : 1;
}

// The walk over the clipped rectangle with its mask slots.
int32_t Walk(IMGOpContext* context, const IMGSpanCallbacks* callbacks, const IMGRect& clipped,
             uint8_t opacity, bool anyMask, Slot* slots, int32_t slotCount) {
    int32_t result = 1;
    if (callbacks->begin && !callbacks->begin(callbacks->data, &clipped)) {
        if (callbacks->end) callbacks->end(callbacks->data);
        return 1;
    }
    int32_t width = clipped.right - clipped.left + 1;
    uint32_t height = static_cast<uint32_t>(clipped.top - clipped.bottom + 1);
    IMGRowProgress progress;
    bool perRow = anyMask || callbacks->nextRow;
    uint8_t* combined = nullptr;  // the product of the third and later weight rows
    if (!IMGRowProgressBegin(&progress, context, perRow ? height : 1)) result = 0;
    if (!anyMask && !callbacks->nextRow) {
        if (result && !callbacks->span(callbacks->data, 0, 0, width, nullptr)) result = 0;
        if (result && !IMGRowProgressAdvance(&progress, 1)) result = 0;
    }
    for (int32_t y = clipped.bottom; result && perRow && y <= clipped.top; ++y) {
        if (!anyMask) {
            IMGBlendWeights weights = {nullptr, nullptr, opacity};
            if (!callbacks->span(callbacks->data, clipped.left, y, width, &weights)) result = 0;
        } else {
            // A mask image row whose tiles cannot be locked ends the walk.
            for (int32_t s = 0; s < slotCount && result; ++s)
                if (!Seek(&slots[s], y + slots[s].dy, clipped.left + slots[s].dx)) result = 0;
            int32_t x = clipped.left;
            while (result && x <= clipped.right) {
                int32_t length = clipped.right - x + 1;
                bool out = false;
                const uint8_t* rows[4] = {nullptr, nullptr, nullptr, nullptr};
                int32_t partials = 0;
                for (int32_t s = 0; s < slotCount; ++s) {
                    const Slot& slot = slots[s];
                    if (slot.run >= slot.row->count) {
                        out = true;  // past the row's runs
                        continue;
                    }
                    const IMGRegionRun& run = slot.row->runs[slot.run];
                    int32_t left = run.length - slot.within;
                    if (left < length) length = left;
                    if (run.kind == IMG_RUN_OUT) out = true;
                    if (run.kind == IMG_RUN_PARTIAL && run.bytes)
                        rows[partials++] = run.bytes + run.position + slot.within;
                }
                if (!out && partials > 2) {
                    // The kernels take two weight rows: the second carries
                    // the product of every further one.
                    if (!combined) combined = static_cast<uint8_t*>(malloc(static_cast<size_t>(width)));
                    if (!combined) {
                        result = 0;
                        break;
                    }
                    for (int32_t i = 0; i < length; ++i) {
                        uint32_t w = rows[1][i];
                        for (int32_t p = 2; p < partials; ++p) w = IMGMultiplyTable[w * rows[p][i]];
                        combined[i] = static_cast<uint8_t>(w);
                    }
                    rows[1] = combined;
                }
                if (!out) {
                    IMGBlendWeights weights = {rows[0], rows[1], opacity};
                    if (!callbacks->span(callbacks->data, x, y, length, &weights)) result = 0;
                }
                for (int32_t s = 0; s < slotCount; ++s) Advance(&slots[s], length);
                x += length;
            }
        }
        if (result && callbacks->nextRow) callbacks->nextRow(callbacks->data);
        if (result && !IMGRowProgressAdvance(&progress, 1)) result = 0;
    }
    if (callbacks->end) callbacks->end(callbacks->data);
    free(combined);
    return result;
}

}  // namespace

CLRColor* IMGColorForImage(CLRColor* out, const IMGImage* image, const CLRColor* color) {
    return image ? IMGColorForType(out, image->type, color) : out;
}

int32_t IMGRegionRowFromTile(IMGRegionRow* row, IMGTile* tile, int32_t y, int32_t column, int32_t count,
                             uint8_t threshold) {
    if (!tile || column < 0 || count <= 0 || column + count > tile->rect.right - tile->rect.left + 1)
        return 0;
    if (y < tile->rect.bottom || y > tile->rect.top) return 0;
    if (!tile->data) {
        // Locked solid: one run of the tile's colour.
        const CLRColor* solid = IMGTileSolidColor(tile);
        if (!solid) return 0;
        uint16_t kind = tile->type == IMG_TYPE_BITMAP1 ? uint16_t{CLRGetBW(solid) ? IMG_RUN_IN : IMG_RUN_OUT}
                                                       : IMGRunKindOf(solid->value.bytes[0], threshold);
        // A partial weight would need a row of weights to lie in.
        if (kind == IMG_RUN_PARTIAL) return 0;
        const uint8_t b = kind == IMG_RUN_IN ? 255 : 0;
        if (!IMGRegionRowAppend(row, nullptr, &b, 0, count, 0)) return 0;
        row->runs[row->count - 1].bytes = nullptr;
        return 1;
    }
    const uint8_t* data = tile->data + static_cast<size_t>(y - tile->rect.bottom) * tile->rowBytes;
    return tile->type == IMG_TYPE_BITMAP1 ? IMGRegionRowFromBits(row, data, column, count)
                                          : IMGRegionRowFromBytes(row, tile, data, column, count, threshold);
}

void IMGFreeImageRegion(IMGImage* image) {
    if (!image) return;
    IMGFreeRegion(image->region);
    image->region = nullptr;
}

void IMGImageBounds(IMGRect* out, const IMGImage* image) { IMGRectOfSize(out, image->width, image->height); }

int32_t IMGRegionFromImage(IMGMask* mask, IMGImage* image, const IMGRect* rect) {
    if (!mask || !image) return 0;
    bool bits = image->type == IMG_TYPE_BITMAP1;
    bool bytes = image->type == IMG_TYPE_GRAY8 || image->type == IMG_TYPE_MASK8;
    if (!bits && !bytes) return 0;
    IMGRect r;
    if (rect)
        r = *rect;
    else
        IMGImageBounds(&r, image);
    int32_t width = r.right - r.left + 1, height = r.top - r.bottom + 1;
    if (width <= 0 || height <= 0 || width > mask->width || height > mask->height) return 0;
    if (r.left < 0 || r.bottom < 0 || r.right >= image->width || r.top >= image->height) return 0;
    if (!mask->region && !IMGCreateMaskRegion(mask)) return 0;
    IMGRegion* region = mask->region;
    if (height > region->rows || (bytes && region->threshold == 0)) return 0;
    IMGTileRowIter iter;
    if (!IMGTileRowIterBegin(&iter, image, &r, 0, IMGLockTileReadSolid) && iter.failed) return 0;
    int32_t result = 1;
    for (int32_t i = 0; i < height && result; ++i) {
        int32_t y = r.bottom + i;
        IMGTile* first = IMGTileRowIterSeek(&iter, y);
        IMGRegionRow fresh;
        IMGRegionRowInit(&fresh);
        if (!first || !RowRuns(&fresh, first, iter.count, y, r.left, r.right, region->threshold)) {
            IMGRegionRowFree(&fresh);
            result = 0;
            break;
        }
        // The row keeps its runs past the rectangle's width.
        IMGRegionRow* row = &region->row[i];
        if (row->total < width) {
            result = 0;
            IMGRegionRowFree(&fresh);
            break;
        }
        if (!IMGRegionSetRowSpan(row, 0, &fresh)) result = 0;
        IMGRegionRowFree(&fresh);
    }
    if (!IMGTileRowIterEnd(&iter)) result = 0;
    return result;
}

int32_t IMGRegionToBitmap(IMGMask* mask, const IMGRect* rect, IMGImage* image, int32_t x, int32_t y) {
    if (!mask || !mask->region || !image || image->type != IMG_TYPE_BITMAP1) return 0;
    const IMGRegion* region = mask->region;
    IMGRect r;
    if (rect)
        r = *rect;
    else
        IMGRectOfSize(&r, region->width, region->rows);
    int32_t width = r.right - r.left + 1, height = r.top - r.bottom + 1;
    if (width <= 0 || height <= 0 || r.left < 0 || r.bottom < 0 || r.right >= region->width ||
        r.top >= region->rows || x < 0 || y < 0)
        return 0;
    size_t stride = static_cast<size_t>((width + 31) / 32) * 4;
    uint8_t* buffer = static_cast<uint8_t*>(malloc(stride));
    if (!buffer) return 0;
    int32_t result = 1;
    for (int32_t i = 0; i < height && result && y + i < image->height; ++i) {
        memset(buffer, 0, stride);
        const IMGRegionRow* row = &region->row[r.bottom + i];
        int32_t at = 0;
        for (int32_t k = 0; k < row->count; ++k) {
            int32_t from = at - r.left, length = row->runs[k].length;
            at += length;
            if (row->runs[k].kind != IMG_RUN_IN) continue;
            if (from < 0) length += from, from = 0;
            if (from + length > width) length = width - from;
            if (length > 0) IMGSetBitSpan(buffer, from, length, 1);
        }
        IMGRect line = {x, y + i, x + width - 1, y + i};
        if (line.right >= image->width) line.right = image->width - 1;
        if (line.left > line.right) break;
        IMGTileIter iter;
        for (IMGTile* tile = IMGTileIterBegin(&iter, image, &line, IMGLockTileWrite); tile;
             tile = IMGTileIterNext(&iter)) {
            uint8_t* dst = tile->data + static_cast<size_t>(y + i - tile->rect.bottom) * tile->rowBytes;
            IMGCopyBits(dst, iter.part.left - tile->rect.left, buffer, iter.part.left - x,
                        iter.part.right - iter.part.left + 1);
        }
        if (!IMGTileIterEnd(&iter)) result = 0;
    }
    free(buffer);
    return result;
}

int32_t IMGWalkSpans(IMGOpContext* context, const IMGSpanCallbacks* callbacks, const IMGRect* target,
                     const IMGRect* source, const IMGMask* mask1, const IMGRect* rect1, IMGImage* image1,
                     const IMGRect* imageRect1, const IMGMask* mask2, const IMGRect* rect2, IMGImage* image2,
                     const IMGRect* imageRect2) {
    if (!callbacks || !callbacks->span || !target) return 0;
    if (!source) source = target;
    uint8_t opacity = context ? context->opacity : 255;
    IMGRect clipped = *target;
    Slot slots[4];
    int32_t slotCount = 0;
    const IMGMask* masks[4] = {mask1, nullptr, mask2, nullptr};
    IMGImage* images[4] = {nullptr, image1, nullptr, image2};
    const IMGRect* rects[4] = {rect1, imageRect1, rect2, imageRect2};
    bool anyMask = mask1 || mask2 || image1 || image2;
    int32_t result = 1;
    bool empty = false;
    if (anyMask) {
        if (target->right - target->left != source->right - source->left ||
            target->top - target->bottom != source->top - source->bottom)
            return 0;
        for (int m = 0; m < 4 && result; ++m) {
            if (!masks[m] && !images[m]) continue;
            // The second pair is placed in source space: move it into the
            // target's.
            int32_t dx = m >= 2 ? target->left - source->left : 0,
                    dy = m >= 2 ? target->bottom - source->bottom : 0;
            IMGRect placed;
            if (!Place(&slots[slotCount], masks[m], images[m], rects[m], dx, dy, &placed)) {
                Release(&slots[slotCount]);
                result = 0;
                break;
            }
            ++slotCount;
            if (!IMGRectIntersect(&clipped, &clipped, &placed)) empty = true;
        }
    }
    if (result && !empty && !IMGRectIsEmpty(&clipped))
        result = Walk(context, callbacks, clipped, opacity, anyMask, slots, slotCount);
    for (int32_t s = 0; s < slotCount; ++s)
        if (!Release(&slots[s])) result = 0;
    return result;
}
