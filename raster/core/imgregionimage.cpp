#include "raster/core/imgregionimage.h"

#include <stdlib.h>
#include <string.h>

#include "raster/core/imgbits.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgtile.h"

namespace {

// The runs of image row y over columns left..right of the loaded tile row.
int32_t RowRuns(IMGRegionRow* out, const IMGImage* image, IMGTile* first, int32_t count, int32_t y,
                int32_t left, int32_t right, uint8_t threshold) {
    for (int32_t t = 0; t < count; ++t) {
        IMGTile* tile = first + t;
        int32_t from = left > tile->rect.left ? left : tile->rect.left;
        int32_t to = right < tile->rect.right ? right : tile->rect.right;
        if (from > to) continue;
        int32_t n = to - from + 1;
        const CLRColor* solid = IMGTileSolidColor(tile);
        if (solid && !tile->data) {
            bool in =
                image->type == IMG_TYPE_BITMAP1 ? CLRGetBW(solid) != 0 : solid->value.bytes[0] >= threshold;
            const uint8_t b = in ? 255 : 0;
            if (!IMGRegionRowAppend(out, nullptr, &b, 0, n, 0)) return 0;
            continue;
        }
        const uint8_t* row = tile->data + static_cast<size_t>(y - tile->rect.bottom) * tile->rowBytes;
        int32_t column = from - tile->rect.left;
        int32_t ok = image->type == IMG_TYPE_BITMAP1
                         ? IMGRegionRowFromBits(out, row, column, n)
                         : IMGRegionRowFromBytes(out, nullptr, row, column, n, threshold);
        if (!ok) return 0;
    }
    // Only in and out runs: no weights are kept, and tile memory moves.
    for (int32_t k = 0; k < out->count; ++k) out->runs[k].bytes = nullptr;
    return 1;
}

}  // namespace

CLRColor* IMGColorForImage(CLRColor* out, const IMGImage* image, const CLRColor* color) {
    return image ? IMGColorForType(out, image->type, color) : out;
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
        if (!first || !RowRuns(&fresh, image, first, iter.count, y, r.left, r.right, region->threshold)) {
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
