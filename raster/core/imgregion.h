// Selections of images: a mask (width, height, region) whose region keeps,
// per row, the runs of pixels that are out, in or partly in (with weight
// bytes), and the span walker that cuts a rectangle's rows into the spans
// where every mask allows painting. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/imgcontext.h"
#include "raster/core/imgkernel.h"

struct IMGTile;
struct IMGImage;

enum IMGRunKind { IMG_RUN_OUT = 0, IMG_RUN_IN = 1, IMG_RUN_PARTIAL = 2 };
enum IMGRegionKind { IMG_REGION_RUNS = 0, IMG_REGION_BACKED = 1 };
enum { IMG_REGION_ROW_GROWTH = 20 };

// A run of one kind. The weights of a partial run are the bytes it was cut
// from: at `position` of the tile's data (tile runs) or of `bytes` (runs cut
// from a row in memory). Lengths and counts are 32-bit, so rows of any
// width fit.
struct IMGRegionRun {
    uint16_t kind;
    int32_t length;
    IMGTile* tile;
    int32_t position;
    const uint8_t* bytes;
};

struct IMGRegionRow {
    IMGRegionRun* runs;
    int32_t total;  // sum of the run lengths
    int32_t count;
    int32_t capacity;  // grows by 20 runs at a time
};

// One allocation: the record and its rows, one per image row from y = 0 up.
struct IMGRegion {
    int32_t kind;
    int32_t rows;
    int32_t width;
    uint8_t threshold;
    IMGRegionRow* row;
};

struct IMGMask {
    int32_t width, height;
    IMGRegion* region;
};

// The run kind of a weight byte: with a threshold, in at or above it; with
// threshold 0, out for 0, in for 255, partial between.
inline uint16_t IMGRunKindOf(uint8_t b, uint8_t threshold) {
    if (threshold) return b >= threshold ? IMG_RUN_IN : IMG_RUN_OUT;
    return b == 0 ? IMG_RUN_OUT : b == 255 ? IMG_RUN_IN : IMG_RUN_PARTIAL;
}

// A mask without region, or null; destroy frees its region (1, null
// allowed).
IMGMask* IMGCreateMask(int32_t width, int32_t height);
int32_t IMGDestroyMask(IMGMask* mask);
// Frees a region already in the slot, then makes one of the size whose every
// row is a single run of the kind of byte 255 (in). With a backing image (an
// 8-bit image in tiles at least the region's size) the region is of kind 1
// with threshold 0: each row has one in run per tile column of the image,
// naming the tile and the byte position of the row in it, where the weights
// lie while the tile is locked. 1/0.
int32_t IMGCreateRegion(IMGRegion** slot, int32_t width, int32_t rows, const IMGImage* backing,
                        uint8_t threshold);
// The mask's region at its size with threshold 128.
int32_t IMGCreateMaskRegion(IMGMask* mask);
void IMGFreeRegion(IMGRegion* region);
void IMGFreeMaskRegion(IMGMask* mask);
// Makes every row one run of the region's width of the byte's kind, or,
// with a backing image, one run of that kind per tile column of the image
// (the last cut to the region's width). 1/0.
int32_t IMGRegionInitRows(IMGRegion* region, uint8_t byte, const IMGImage* backing = nullptr);

// 1 when x lies in an in run of the row (partial runs count as out; x past
// the runs gives 0).
int32_t IMGRegionPointIn(const IMGRegion* region, int32_t row, int32_t x);
// The run holding x, with the columns left in it from x on; null for x < 0
// or x at or past the row's total.
IMGRegionRun* IMGRegionRunAt(IMGRegionRow* row, int32_t x, int32_t* left);

void IMGRegionRowInit(IMGRegionRow* row);
void IMGRegionRowFree(IMGRegionRow* row);
// Room for at least `count` runs, growing by 20 at a time. 1/0.
int32_t IMGRegionRowGrow(IMGRegionRow* row, int32_t count);
// Appends a run whose kind is that of bytes[position] (a null bytes and
// tile give an in run), merging it into the last run when that has the same
// kind and, for partial runs, the weights continue it. 1/0.
int32_t IMGRegionRowAppend(IMGRegionRow* row, IMGTile* tile, const uint8_t* bytes, int32_t position,
                           int32_t length, uint8_t threshold);
// Appends the maximal runs of an 8-bit row (count bytes from position).
int32_t IMGRegionRowFromBytes(IMGRegionRow* row, IMGTile* tile, const uint8_t* bytes, int32_t position,
                              int32_t count, uint8_t threshold);
// Appends the runs of count bits from bit offset of a 1-bit row (set bits
// in).
int32_t IMGRegionRowFromBits(IMGRegionRow* row, const uint8_t* bits, int32_t offset, int32_t count);
// Cuts the run holding x so that a run starts at x; the index of that run
// (the count when x is the total). -1 when memory fails or x is outside.
int32_t IMGRegionRowSplit(IMGRegionRow* row, int32_t x);
// Replaces runs first..last - 1 with the runs of `with` (which it empties).
int32_t IMGRegionRowSplice(IMGRegionRow* row, int32_t first, int32_t last, IMGRegionRow* with);
// Replaces the span x..x + with->total - 1 of the row with the given runs.
int32_t IMGRegionSetRowSpan(IMGRegionRow* row, int32_t x, IMGRegionRow* with);
