#include "raster/core/imgregion.h"

#include <stdlib.h>
#include <string.h>

#include "raster/core/imgbits.h"
#include "raster/core/imgprogress.h"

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

// Where one mask stands in the walk: its region, the offset from target
// columns and rows to its own, and its cursor in the current row.
struct Slot {
    const IMGRegion* region;
    int32_t dx, dy;
    const IMGRegionRow* row;
    int32_t run;     // index of the current run
    int32_t within;  // columns of the current run already passed
};

// Brings the slot to column x of its row y (x counted in the mask).
void Seek(Slot* s, int32_t y, int32_t x) {
    s->row = &s->region->row[y];
    s->run = 0;
    s->within = x;
    while (s->run < s->row->count && s->within >= s->row->runs[s->run].length) {
        s->within -= s->row->runs[s->run].length;
        ++s->run;
    }
}

void Advance(Slot* s, int32_t n) {
    s->within += n;
    while (s->run < s->row->count && s->within >= s->row->runs[s->run].length) {
        s->within -= s->row->runs[s->run].length;
        ++s->run;
    }
}

// The mask's own bounds placed at its rectangle, with the offset from
// target columns to mask columns.
bool Place(const IMGMask* mask, const IMGRect* rect, int32_t dx, int32_t dy, IMGRect* placed, Slot* slot) {
    if (!mask->region || mask->region->rows <= 0) return false;
    int32_t left = rect ? rect->left : 0, bottom = rect ? rect->bottom : 0;
    int32_t width = mask->region->width, height = mask->region->rows;
    IMGRect own = {left + dx, bottom + dy + height - 1, left + dx + width - 1, bottom + dy};
    if (rect) {
        IMGRect r = *rect;
        IMGRectOffset(&r, dx, dy);
        IMGRectIntersect(&own, &own, &r);
    }
    *placed = own;
    slot->region = mask->region;
    slot->dx = -(left + dx);
    slot->dy = -(bottom + dy);
    return true;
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

int32_t IMGCreateRegion(IMGRegion** slot, int32_t width, int32_t rows, const IMGImage* backing,
                        uint8_t threshold) {
    if (!slot || backing) return 0;
    IMGFreeRegion(*slot);
    *slot = nullptr;
    if (width <= 0 || rows <= 0) return 0;
    size_t bytes = sizeof(IMGRegion) + sizeof(IMGRegionRow) * static_cast<size_t>(rows);
    IMGRegion* region = static_cast<IMGRegion*>(calloc(1, bytes));
    if (!region) return 0;
    region->kind = IMG_REGION_RUNS;
    region->rows = rows;
    region->width = width;
    region->threshold = threshold;
    region->row = reinterpret_cast<IMGRegionRow*>(region + 1);
    for (int32_t i = 0; i < rows; ++i) IMGRegionRowInit(&region->row[i]);
    if (!IMGRegionInitRows(region, 255)) {
        IMGFreeRegion(region);
        return 0;
    }
    *slot = region;
    return 1;
}

int32_t IMGCreateMaskRegion(IMGMask* mask) {
    return mask ? IMGCreateRegion(&mask->region, mask->width, mask->height, nullptr, 128) : 0;
}

int32_t IMGRegionInitRows(IMGRegion* region, uint8_t byte) {
    uint16_t kind = IMGRunKindOf(byte, 0);
    for (int32_t i = 0; i < region->rows; ++i) {
        IMGRegionRow* row = &region->row[i];
        row->count = 0;
        row->total = 0;
        if (!Push(row, kind, nullptr, nullptr, 0, region->width)) return 0;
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
    uint16_t kind = bytes ? IMGRunKindOf(bytes[position], threshold) : IMG_RUN_IN;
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

int32_t IMGWalkSpans(IMGOpContext* context, const IMGSpanCallbacks* callbacks, const IMGRect* target,
                     const IMGRect* source, const IMGMask* mask1, const IMGRect* rect1,
                     const IMGImage* image1, const IMGRect* imageRect1, const IMGMask* mask2,
                     const IMGRect* rect2, const IMGImage* image2, const IMGRect* imageRect2) {
    (void)imageRect1;
    (void)imageRect2;
    if (!callbacks || !callbacks->span || !target || image1 || image2) return 0;
    if (!source) source = target;
    uint8_t opacity = context ? context->opacity : 255;
    IMGRect clipped = *target;
    Slot slots[2];
    int32_t slotCount = 0;
    const IMGMask* masks[2] = {mask1, mask2};
    const IMGRect* rects[2] = {rect1, rect2};
    bool anyMask = mask1 || mask2;
    if (anyMask) {
        if (target->right - target->left != source->right - source->left ||
            target->top - target->bottom != source->top - source->bottom)
            return 0;
        for (int m = 0; m < 2; ++m) {
            if (!masks[m]) continue;
            // The second mask is placed in source space: move it into the
            // target's.
            int32_t dx = m ? target->left - source->left : 0, dy = m ? target->bottom - source->bottom : 0;
            IMGRect placed;
            if (!Place(masks[m], rects[m], dx, dy, &placed, &slots[slotCount])) return 0;
            ++slotCount;
            if (!IMGRectIntersect(&clipped, &clipped, &placed)) return 1;
        }
    }
    if (IMGRectIsEmpty(&clipped)) return 1;
    int32_t result = 1;
    if (callbacks->begin && !callbacks->begin(callbacks->data, &clipped)) {
        if (callbacks->end) callbacks->end(callbacks->data);
        return 1;
    }
    int32_t width = clipped.right - clipped.left + 1;
    uint32_t height = static_cast<uint32_t>(clipped.top - clipped.bottom + 1);
    IMGRowProgress progress;
    bool perRow = anyMask || callbacks->nextRow;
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
            for (int32_t s = 0; s < slotCount; ++s)
                Seek(&slots[s], y + slots[s].dy, clipped.left + slots[s].dx);
            int32_t x = clipped.left;
            while (result && x <= clipped.right) {
                int32_t length = clipped.right - x + 1;
                bool out = false;
                const uint8_t* rows[2] = {nullptr, nullptr};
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
                    if (run.kind == IMG_RUN_PARTIAL && partials < 2)
                        rows[partials++] = run.bytes ? run.bytes + run.position + slot.within : nullptr;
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
    return result;
}
