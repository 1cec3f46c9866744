#include "raster/core/imgregion.h"

#include "raster/core/imgimage.h"

#include <stdlib.h>
#include <string.h>

#include "raster/core/imgbits.h"

namespace {

bool Continues(const IMGRegionRun& last, uint16_t kind, IMGTile* tile, const uint8_t* bytes,
               int32_t position) {
    if (last.kind != kind) return false;
    if (kind != IMG_RUN_PARTIAL) return true;
    return last.tile == tile && last.bytes == bytes && last.position + last.length == position;
}

int32_t Push(IMGRegionRow* row, uint16_t kind, IMGTile* tile, const uint8_t* bytes, int32_t position,
             int32_t length) {
    if (length <= 0) return 1;
    if (row->count > 0 && Continues(row->runs[row->count - 1], kind, tile, bytes, position)) {
        row->runs[row->count - 1].length += length;
        row->total += length;
        return 1;
    }
    if (!IMGRegionRowGrow(row, row->count + 1)) return 0;
    row->runs[row->count++] = {kind, length, tile, position, bytes};
    row->total += length;
    return 1;
}

}  // namespace

IMGMask* IMGCreateMask(int32_t width, int32_t height) {
    IMGMask* mask = static_cast<IMGMask*>(calloc(1, sizeof(IMGMask)));
    if (!mask) return nullptr;
    mask->width = width;
    mask->height = height;
    return mask;
}

int32_t IMGDestroyMask(IMGMask* mask) {
    if (!mask) return 1;
    IMGFreeMaskRegion(mask);
    free(mask);
    return 1;
}

void IMGFreeRegion(IMGRegion* region) {
    if (!region) return;
    for (int32_t i = 0; i < region->rows; ++i) IMGRegionRowFree(&region->row[i]);
    free(region);
}

void IMGFreeMaskRegion(IMGMask* mask) {
    if (!mask) return;
    IMGFreeRegion(mask->region);
    mask->region = nullptr;
}

namespace {

// A backing image is an 8-bit image laid out in tiles that covers the
// region.
bool BackingFits(const IMGImage* backing, int32_t width, int32_t rows) {
    bool bytes = backing->type == IMG_TYPE_GRAY8 || backing->type == IMG_TYPE_MASK8;
    return bytes && backing->tileRows && backing->tileWidth > 0 && backing->tileHeight > 0 &&
           width <= backing->width && rows <= backing->height;
}

}  // namespace

int32_t IMGCreateRegion(IMGRegion** slot, int32_t width, int32_t rows, const IMGImage* backing,
                        uint8_t threshold) {
    if (!slot) return 0;
    IMGFreeRegion(*slot);
    *slot = nullptr;
    if (width <= 0 || rows <= 0) return 0;
    if (backing && !BackingFits(backing, width, rows)) return 0;
    size_t bytes = sizeof(IMGRegion) + sizeof(IMGRegionRow) * static_cast<size_t>(rows);
    IMGRegion* region = static_cast<IMGRegion*>(calloc(1, bytes));
    if (!region) return 0;
    region->kind = backing ? IMG_REGION_BACKED : IMG_REGION_RUNS;
    region->rows = rows;
    region->width = width;
    region->threshold = backing ? 0 : threshold;
    region->row = reinterpret_cast<IMGRegionRow*>(region + 1);
    for (int32_t i = 0; i < rows; ++i) IMGRegionRowInit(&region->row[i]);
    if (!IMGRegionInitRows(region, 255, backing)) {
        IMGFreeRegion(region);
        return 0;
    }
    *slot = region;
    return 1;
}

int32_t IMGCreateMaskRegion(IMGMask* mask) {
    return mask ? IMGCreateRegion(&mask->region, mask->width, mask->height, nullptr, 128) : 0;
}

int32_t IMGRegionInitRows(IMGRegion* region, uint8_t byte, const IMGImage* backing) {
    if (backing && !BackingFits(backing, region->width, region->rows)) return 0;
    uint16_t kind = IMGRunKindOf(byte, 0);
    for (int32_t i = 0; i < region->rows; ++i) {
        IMGRegionRow* row = &region->row[i];
        row->count = 0;
        row->total = 0;
        if (!backing) {
            if (!Push(row, kind, nullptr, nullptr, 0, region->width)) return 0;
            continue;
        }
        // One run per tile column, at this row's bytes in the tile.
        IMGTile* tiles = backing->tileRows[i / backing->tileHeight];
        int32_t position = (i % backing->tileHeight) * tiles[0].rowBytes;
        for (int32_t c = 0; c < backing->tilesAcross && row->total < region->width; ++c) {
            int32_t length = backing->tileWidth;
            if (length > region->width - row->total) length = region->width - row->total;
            // Not merged: each run names its own tile.
            if (!IMGRegionRowGrow(row, row->count + 1)) return 0;
            row->runs[row->count++] = {kind, length, &tiles[c], position, nullptr};
            row->total += length;
        }
    }
    return 1;
}

int32_t IMGRegionPointIn(const IMGRegion* region, int32_t row, int32_t x) {
    if (!region || row < 0 || row >= region->rows || x < 0) return 0;
    const IMGRegionRow* r = &region->row[row];
    for (int32_t k = 0; k < r->count; ++k) {
        if (x < r->runs[k].length) return r->runs[k].kind == IMG_RUN_IN;
        x -= r->runs[k].length;
    }
    return 0;
}

IMGRegionRun* IMGRegionRunAt(IMGRegionRow* row, int32_t x, int32_t* left) {
    if (x < 0 || x >= row->total) return nullptr;
    for (int32_t k = 0; k < row->count; ++k) {
        if (x < row->runs[k].length) {
            if (left) *left = row->runs[k].length - x;
            return &row->runs[k];
        }
        x -= row->runs[k].length;
    }
    return nullptr;
}

void IMGRegionRowInit(IMGRegionRow* row) { memset(row, 0, sizeof *row); }

void IMGRegionRowFree(IMGRegionRow* row) {
    free(row->runs);
    IMGRegionRowInit(row);
}

int32_t IMGRegionRowGrow(IMGRegionRow* row, int32_t count) {
    if (count <= row->capacity) return 1;
    int32_t capacity = row->capacity;
    while (capacity < count) capacity += IMG_REGION_ROW_GROWTH;
    void* runs = realloc(row->runs, sizeof(IMGRegionRun) * static_cast<size_t>(capacity));
    if (!runs) return 0;
    row->runs = static_cast<IMGRegionRun*>(runs);
    row->capacity = capacity;
    return 1;
}

int32_t IMGRegionRowAppend(IMGRegionRow* row, IMGTile* tile, const uint8_t* bytes, int32_t position,
                           int32_t length, uint8_t threshold) {
    uint16_t kind = bytes ? IMGRunKindOf(bytes[position], threshold) : uint16_t{IMG_RUN_IN};
    return Push(row, kind, tile, bytes, position, length);
}

int32_t IMGRegionRowFromBytes(IMGRegionRow* row, IMGTile* tile, const uint8_t* bytes, int32_t position,
                              int32_t count, uint8_t threshold) {
    int32_t i = 0;
    while (i < count) {
        uint16_t kind = IMGRunKindOf(bytes[position + i], threshold);
        int32_t j = i + 1;
        if (threshold == 0 && kind != IMG_RUN_PARTIAL) {
            // Stretches of 0 or 255 four bytes at a time.
            uint32_t all = kind == IMG_RUN_IN ? 0xFFFFFFFFu : 0u, word;
            while (j + 4 <= count) {
                memcpy(&word, bytes + position + j, 4);
                if (word != all) break;
                j += 4;
            }
        }
        while (j < count && IMGRunKindOf(bytes[position + j], threshold) == kind) ++j;
        if (!Push(row, kind, tile, bytes, position + i, j - i)) return 0;
        i = j;
    }
    return 1;
}

int32_t IMGRegionRowFromBits(IMGRegionRow* row, const uint8_t* bits, int32_t offset, int32_t count) {
    const IMGBitTables& t = IMGTheBitTables;
    bits += offset / 8;
    offset %= 8;
    int32_t i = 0;
    while (i < count) {
        int32_t p = offset + i;
        uint8_t byte = bits[p / 8];
        bool on = (byte >> (7 - p % 8)) & 1;
        int32_t len = t.runFrom[p % 8][byte];
        // Whole bytes of the same bit.
        if (p % 8 + len == 8) {
            uint8_t same = on ? 0xFF : 0x00;
            int32_t q = p / 8 + 1;
            while (len + i < count && bits[q] == same) len += 8, ++q;
            if (len + i < count) {
                uint8_t b = bits[q];
                len += on ? t.firstClear[b] : t.firstSet[b];
            }
        }
        if (len > count - i) len = count - i;
        if (!Push(row, on ? IMG_RUN_IN : IMG_RUN_OUT, nullptr, nullptr, 0, len)) return 0;
        i += len;
    }
    return 1;
}

int32_t IMGRegionRowSplit(IMGRegionRow* row, int32_t x) {
    if (x < 0 || x > row->total) return -1;
    int32_t k = 0;
    while (k < row->count && x >= row->runs[k].length) x -= row->runs[k++].length;
    if (x == 0) return k;
    if (!IMGRegionRowGrow(row, row->count + 1)) return -1;
    memmove(row->runs + k + 1, row->runs + k, sizeof(IMGRegionRun) * static_cast<size_t>(row->count - k));
    ++row->count;
    IMGRegionRun& first = row->runs[k];
    IMGRegionRun& second = row->runs[k + 1];
    second.length = first.length - x;
    second.position = first.position + x;
    first.length = x;
    return k + 1;
}

int32_t IMGRegionRowSplice(IMGRegionRow* row, int32_t first, int32_t last, IMGRegionRow* with) {
    if (first < 0 || last < first || last > row->count) return 0;
    int32_t count = row->count - (last - first) + with->count;
    if (!IMGRegionRowGrow(row, count)) return 0;
    int32_t removed = 0;
    for (int32_t k = first; k < last; ++k) removed += row->runs[k].length;
    memmove(row->runs + first + with->count, row->runs + last,
            sizeof(IMGRegionRun) * static_cast<size_t>(row->count - last));
    if (with->count)
        memcpy(row->runs + first, with->runs, sizeof(IMGRegionRun) * static_cast<size_t>(with->count));
    row->count = count;
    row->total += with->total - removed;
    IMGRegionRowFree(with);
    return 1;
}

int32_t IMGRegionSetRowSpan(IMGRegionRow* row, int32_t x, IMGRegionRow* with) {
    if (x < 0 || x + with->total > row->total) return 0;
    // Splitting at the end inserts only after the run that starts at x.
    int32_t first = IMGRegionRowSplit(row, x);
    int32_t last = first < 0 ? -1 : IMGRegionRowSplit(row, x + with->total);
    if (last < 0) return 0;
    return IMGRegionRowSplice(row, first, last, with);
}
