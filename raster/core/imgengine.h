// The raster engine's internal functions. The engine's operations call each
// other in cycles (compositing uses the conversion plan and the pixel
// mapping, the conversion driver falls back to compositing), so they are
// declared here together, one section per concern; each section is kept in
// one piece. No Windows header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "raster/core/clrcolor.h"
#include "raster/core/imgcontext.h"
#include "raster/core/imgconvplan.h"
#include "raster/core/imgfilldesc.h"
#include "raster/core/imgimage.h"
#include "raster/core/imgkernel.h"
#include "raster/core/imgrect.h"
#include "raster/core/imgregion.h"
#include "raster/core/imgregionimage.h"
#include "raster/core/imgtile.h"

// ---------------------------------------------------------------------------
// Conversion plan and row converters
// ---------------------------------------------------------------------------

// The plan, its cells, the converters and the type index are in
// raster/core/imgconvplan.h, included above.

// ---------------------------------------------------------------------------
// Kernel tables, merge modes and weighting selection
// ---------------------------------------------------------------------------

// The mode's record in the fill or merge table of the type (bits matter for
// PALETTE only: 8 bits has tables, 1 and 4 none), or null. The mode is not
// checked: callers refuse 32 and above first.
const IMGRowOps* IMGSelectFillOps(int32_t type, int32_t bits, int32_t mode);
const IMGRowOps* IMGSelectMergeOps(int32_t type, int32_t bits, int32_t mode);

// The record at the mode's row of the 8-bit or 16-bit channel table (the
// 16-bit table for a source of RGB48 or GRAY16), or null for a mode of 32
// and above.
const IMGRowOps* IMGSelectChannelOps(int32_t sourceType, int32_t mode);

// GRAY8 and MASK8 hold the same pixels: one type to kernels, plans and
// copies.
inline bool IMGSameKernelType(int32_t a, int32_t b) {
    auto gray = [](int32_t t) { return t == IMG_TYPE_MASK8 ? IMG_TYPE_GRAY8 : t; };
    return gray(a) == gray(b);
}

// The first of the three slots (no weight row, one, two) an operation uses:
// slots 0, 1, 3 when opacity is 255, else 2, 4, 5.
void IMGWeightingSlots(int32_t opacity, int32_t slots[3]);

// The slot of the three (0, 1, 2) a run with these weights takes: no weights
// or row1 null the first, row2 null the second, else the third.
inline int32_t IMGWeightRowCount(const IMGBlendWeights* weights) {
    if (!weights || !weights->row1) return 0;
    return weights->row2 ? 2 : 1;
}

// How a record serves an operation with or without weights.
enum IMGOpsUsability {
    IMG_OPS_UNSUPPORTED = 0,  // slot 0 null, or a weighted slot null with weights in use
    IMG_OPS_RUN = 1,          // kernels to call
    IMG_OPS_NOTHING = 2,      // nothing to do: no pixel changes
};
int32_t IMGCheckRowOps(const IMGRowOps* ops, int32_t weighted);

// ---------------------------------------------------------------------------
// Fill descriptor
// ---------------------------------------------------------------------------

// The record and its create, set and destroy are in
// raster/core/imgfilldesc.h (the core: every operation context makes one),
// included above.

// The operation context's two optional attachments: records holding an
// image (the first in its eighth 32-bit field, the second, whose image has
// a selection mask, in its third).
struct IMGOpImageRecord {
    int32_t fields[7];
    IMGImage* image;
};
struct IMGOpMaskRecord {
    int32_t fields[2];
    IMGImage* image;
};
// Destroy the record's image and free the record: the destroy result, 0 for
// null. The mask record's image loses its selection mask first; 1 only when
// both the mask and the image went.
int32_t IMGReleaseOpImageRecord(IMGOpImageRecord* record);
int32_t IMGReleaseOpMaskRecord(IMGOpMaskRecord* record);
// Releases both attachments of the context and leaves them null: the
// context's releaseAttachments for whoever attaches a record.
void IMGReleaseOpAttachments(IMGOpContext* context);

// ---------------------------------------------------------------------------
// Fill set-up, area fill and single-pixel paint
// ---------------------------------------------------------------------------

enum IMGFillFlags {
    IMG_FILL_MODE_MASK = 0xffff,
    IMG_FILL_USE_REGION = 1 << 16,
    IMG_FILL_USE_WEIGHTS = 1 << 17,
    IMG_FILL_IGNORE_MASK = 1 << 18,
    IMG_FILL_IGNORE_TRANSPARENCY = 1 << 19,
};

// The state of one fill. The kernel part is what the fill kernels get.
struct IMGFillContext {
    IMGImage* image;  // set by the set-up only when there is something to do
    uint8_t* row;     // current row (span mode) or first pixel of the piece
    IMGFillKernelContext kernel;
    IMGTile* tile;
    IMGRect piece;
    int32_t wholePiece;  // one span call fills every row of the piece
    int32_t weighted;    // weight rows may come (masks, weight or transparency image) or opacity below 255
    int32_t slots[3];    // the record's slots of kernel.kernels: no weight row, one, two
    int32_t convert;     // the kernels work in a working type
    IMGRowConverter destToWorking;
    IMGRowConvertContext destToWorkingContext;
    uint8_t* scratch;  // one row of the working type
    IMGRowConverter workingToDest;
    IMGRowConvertContext workingToDestContext;
    int32_t scratchSize;
    int32_t workingBits;
    int32_t destBits;
    int32_t workingType;
};

// Chooses the kernels of the image's type for the mode in flags (or those of
// a working type with converters into it and back) and converts the colour
// into the kernels' terms. 1 when the fill can run or has nothing to do
// (then *nothingToDo is 1 and context->image stays null), 0 when refused.
int32_t IMGSetupFill(IMGFillContext* context, IMGImage* image, const CLRColor* color, int32_t flags,
                     int32_t* nothingToDo);
// Copies the plan's diagonal cell of the image's type into the context; 0
// when the type has no plan.
int32_t IMGLookupFillPlan(IMGImage* image, IMGFillContext* context);
// The span callbacks of a fill (user data: the fill context).
int32_t IMGFillBeginTile(void* context, const IMGRect* rect);
void IMGFillNextRow(void* context);
int32_t IMGFillSpan(void* context, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights);
int32_t IMGFillRectRows(void* context, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights);

// Lays the colour onto the rectangle of the image in the mode of flags,
// through the image's selection mask and transparency image, the region and
// weight image when flags ask for them, at the context's opacity. 1 for done
// or nothing to do (a refused set-up counts as done), 0 for failure.
int32_t IMGFillRect(IMGOpContext* opContext, IMGImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, const IMGMask* region, const IMGRect* regionRect, IMGImage* weightImage,
                    const IMGRect* weightRect, const CLRColor* color, int32_t flags);
// Paints one pixel the same way at the given opacity: 1 painted or left by
// its mask or weight, 0 refused or failed.
int32_t IMGPutPixel(IMGImage* image, int32_t x, int32_t y, const CLRColor* color, int32_t opacity,
                    int32_t flags);

// Three 8-bit channels to one byte holding the same 16-colour index in both
// nibbles.
uint8_t IMGVgaIndexPair(uint8_t c0, uint8_t c1, uint8_t c2);
// The grey (0-255) of an index (0-235) of the built-in 236-colour palette.
uint8_t IMGGreyOfUniformIndex(int32_t index);

// ---------------------------------------------------------------------------
// Merge set-up and merge row callbacks
// ---------------------------------------------------------------------------

struct IMGComposeState;
struct IMGResampleState;
struct IMGComposeMasks;

// Produces the source side of destination row y in the resampling state's
// output row (scaled merges); 0 stops the walk.
typedef int32_t (*IMGScanRowProc)(IMGResampleState* state, int32_t y);

// One conversion step of a converted merge: the row converter of the plan
// (null when the step is not needed), the row buffer it writes (4 bytes per
// pixel of the wider clip) and its context.
struct IMGMergeConvertSlot {
    IMGRowConverter convert;
    uint8_t* buffer;
    IMGRowConvertContext context;
};

enum IMGMergeSlot {
    IMG_MERGE_SOURCE_TO_WORKING = 0,
    IMG_MERGE_DEST_TO_WORKING = 1,
    IMG_MERGE_WORKING_TO_DEST = 2,
};

// The state of one image-onto-image merge, allocated zeroed by the
// compositing entry; every field not set stays 0.
struct IMGComposeState {
    IMGImage* source;
    IMGImage* dest;  // may be the source itself
    IMGTile* sourceTile;
    IMGTile* destTile;
    uint8_t* sourceRow;  // null for a solid source tile and when scaling
    uint8_t* destRow;
    IMGMergeContext kernel;
    IMGRect sourcePiece, destPiece;  // kept aligned with each other
    IMGTileIter sourceIter, destIter;
    // Conversion through a working type.
    int32_t convert;
    IMGMergeConvertSlot slots[3];  // IMGMergeSlot order
    int32_t bufferSize;
    int32_t workingBits;
    int32_t planDestBits;
    int32_t workingType;
    // Scaling: the scan row of the kind over the resampling state, which the
    // first begin of a scaled walk makes (IMGMergeEnd frees it).
    IMGScanRowProc scanRow;
    int32_t scaling;
    int32_t resamplingKind;  // 1 nearest, 2 averaging
    int32_t maskFlag;        // resample through the source's transparency image
    int32_t sourceClipWidth, destClipWidth;
    int32_t rowFetched;
    IMGResampleState* resample;
    // The mapping pair, the area written and their sizes.
    IMGRect sourceRect, destRect;
    IMGRect sourceClip, destClip;
    int32_t sourceWidth, sourceHeight, destWidth, destHeight;
    IMGOpContext* mapping;  // owned by the state; its opacity is the merge's
    int32_t weighted;       // a transparency image takes part or the opacity is below 255
    // The masks that take part (the compose's flags chose them); null: the
    // selection masks of both images.
    const IMGComposeMasks* masks;
    int32_t sourceChannelOffset, destChannelOffset;
    uint8_t solidColor[8];  // a solid source tile's colour as pixel bytes
    int32_t solidBytes;
    uint8_t* solidRow;  // the solid colour repeated over a source piece row, for kernels
    int32_t solidRowSize;
    int32_t keepSolid;  // source tiles may be locked keeping solid tiles solid
    // A scaled plain copy (mode 0 between one kernel type, no weights, no
    // channel pair): a piece that every pixel of is selected takes its rows
    // straight from the resampling (pieceMade), not through the copy kernel.
    int32_t plainCopy;
    int32_t pieceMade;
    int32_t sameImage;
    // Set when a begin callback failed (memory, or a solid colour without
    // pixel bytes): the span walker skips such a walk and reports success.
    int32_t failed;
};

// The byte offsets of a channel pair (the top byte of the compose flags:
// source channel + 1 in the high nibble, destination channel + 1 in the low
// one) in the two images; 0 when the pair cannot be used: a nibble of 0, a
// channel past its image's pixel, an image of fewer than 8 bits per pixel,
// a Hexachrome image, or channels of different widths (16-bit channels of
// RGB48 and GRAY16 against 8-bit ones).
int32_t IMGChannelPairOffsets(const IMGImage* source, const IMGImage* dest, int32_t channelPair,
                              int32_t* sourceOffset, int32_t* destOffset);
// 1 when the merge must use weighted kernels: the state's weights flag, an
// opacity below 255 in the state's context, or a selection mask taking part
// (those of the state's mask set, else of either image) whose region holds
// partly-in runs (their weights reach the kernels as weight rows).
int32_t IMGMergeUsesWeights(const IMGComposeState* state);
// Decides how rows are merged (own kernels, a channel kernel, or a working
// type) and fills the callbacks (not their user data). The state holds both
// images, the scaling flag, the resampling kind and the weights flag. mode
// is 0 to 31, channelPair 0 or the top byte of the compose flags. 1 when the
// merge can run, 0 when it cannot.
int32_t IMGSetupMerge(IMGComposeState* state, IMGSpanCallbacks* callbacks, int32_t mode, int32_t channelPair);
// 0 when either type has no plan index or the cell names a converter the
// plan does not have (a row it cannot read, as of Hexachrome images), else
// the three conversion slots, the bits and the working type from the plan
// cell with their palettes; 1.
int32_t IMGLookupMergePlan(IMGImage* dest, IMGImage* source, IMGComposeState* state);
// 1 when a and b are one palette or have the same entry count and entries.
int32_t IMGPalettesEqual(const IMGPalette* a, const IMGPalette* b);

// The span callbacks (user data: the state). Begin and span return 1 to go
// on and 0 to stop the walk with failure.
int32_t IMGMergeBeginFull(void* state, const IMGRect* rect);
int32_t IMGMergeBeginDirect(void* state, const IMGRect* rect);
void IMGMergeNextRow(void* state);
int32_t IMGMergeSpan(void* state, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights);
int32_t IMGMergeSpanDirect(void* state, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights);
int32_t IMGMergeRectKernel(void* state, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights);
// The piece at the merge's opacity, all rows at once: for a weighted merge
// that no mask or transparency image takes part in (the weights are the
// opacity alone), without a next-row callback.
int32_t IMGMergeRectWeighted(void* state, int32_t x, int32_t y, int32_t count,
                             const IMGBlendWeights* weights);
int32_t IMGMergeRectCopy(void* state, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights);
void IMGMergeEnd(void* state);
// The source side of destination row y of a scaled merge in the resampling
// state's output row (state->resample, made by the scaled begin). Masked
// resampling marks the pixels that got weight in its output mask; a row
// without any is done (a mask of 0s), not a failure. 1, or 0 when a fetch
// fails or the row lies outside the clip.
int32_t IMGComposeScanRow(IMGComposeState* state, int32_t y);

// ---------------------------------------------------------------------------
// Row fetchers and resampling
// ---------------------------------------------------------------------------

// Source and destination widths: a source pixel spans DW units and a
// destination pixel SW, so both rows are SW x DW units wide. The source is a
// row in memory whose first pixel is column x (image null), or the image's
// row y from column x on, read tile by tile (each locked for reading, solid
// tiles kept solid and read as their colour's pixel). Each fetcher returns
// 1, or 0 when a tile cannot be locked or the walk passes the image's width.
// Sums and interpolation products are 64-bit.

// Nearest pixel: from column x with error e, each source pixel is emitted
// while e >= SW (e -= SW), then e += DW; count outputs. 1-bit rows at their
// bit offsets.
typedef int32_t (*IMGFetchNearestProc)(uint8_t* dst, int32_t dstBitOffset, const uint8_t* src,
                                       int32_t srcBitOffset, int32_t dw, int32_t sw, int32_t count,
                                       IMGImage* image, int32_t x, int32_t y, int32_t error);
// Averaging: each output is the sum of the source pixels over its SW units
// divided by SW, truncated; the first source pixel gives carry units (1 to
// DW). The ramp (IMGBuildRamp for DW) weighs whole pixels of 8-bit samples.
typedef int32_t (*IMGFetchReduceProc)(const uint32_t* ramp, uint8_t* dst, int32_t dw, const uint8_t* src,
                                      int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y,
                                      int32_t carry);
// Interpolation, centred: output i (from the destination rect's left) sits
// at (2i + 1) x SW - DW in units of 1/(2 x DW) source pixel from srcLeft;
// offset is that position of the first output, x the first column read
// (srcLeft + offset / (2 x DW), srcLeft for a negative offset). Before the
// first pixel and from the last one on the edge pixel is repeated. DW = SW
// copies count pixels from x.
typedef int32_t (*IMGFetchEnlargeProc)(uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw,
                                       int32_t count, IMGImage* image, int32_t srcLeft, int32_t x, int32_t y,
                                       int64_t offset);
// The masked forms count a source pixel only where the transparency image's
// pixel at (column - transLeft, y - transBottom) is not 0 (points outside it
// do not count) and write a mask byte per output: 255, or 0 with the output
// pixel left as it was when nothing counted. Masked averaging divides by the
// units counted; masked interpolation takes the one counted neighbour
// unchanged.
typedef int32_t (*IMGFetchReduceMaskedProc)(const uint32_t* ramp, uint8_t* dst, int32_t dw,
                                            const uint8_t* src, int32_t sw, int32_t count, IMGImage* image,
                                            int32_t x, int32_t y, uint8_t* maskOut, IMGImage* transparency,
                                            int32_t transLeft, int32_t transBottom, int32_t carry);
typedef int32_t (*IMGFetchEnlargeMaskedProc)(uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw,
                                             int32_t count, IMGImage* image, int32_t srcLeft, int32_t x,
                                             int32_t y, uint8_t* maskOut, IMGImage* transparency,
                                             int32_t transLeft, int32_t transBottom, int64_t offset);

#define IMG_FETCH_DECLARE(Name)                                                                            \
    int32_t IMGFetchNearest##Name(uint8_t* dst, int32_t dstBitOffset, const uint8_t* src,                  \
                                  int32_t srcBitOffset, int32_t dw, int32_t sw, int32_t count,             \
                                  IMGImage* image, int32_t x, int32_t y, int32_t error);                   \
    int32_t IMGFetchReduce##Name(const uint32_t* ramp, uint8_t* dst, int32_t dw, const uint8_t* src,       \
                                 int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y,         \
                                 int32_t carry);                                                           \
    int32_t IMGFetchEnlarge##Name(uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw, int32_t count, \
                                  IMGImage* image, int32_t srcLeft, int32_t x, int32_t y, int64_t offset); \
    int32_t IMGFetchReduceMasked##Name(const uint32_t* ramp, uint8_t* dst, int32_t dw, const uint8_t* src, \
                                       int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y,   \
                                       uint8_t* maskOut, IMGImage* transparency, int32_t transLeft,        \
                                       int32_t transBottom, int32_t carry);                                \
    int32_t IMGFetchEnlargeMasked##Name(uint8_t* dst, int32_t dw, const uint8_t* src, int32_t sw,          \
                                        int32_t count, IMGImage* image, int32_t srcLeft, int32_t x,        \
                                        int32_t y, uint8_t* maskOut, IMGImage* transparency,               \
                                        int32_t transLeft, int32_t transBottom, int64_t offset);
IMG_FETCH_DECLARE(RGB24)
IMG_FETCH_DECLARE(CMYK32)
IMG_FETCH_DECLARE(Gray8)
IMG_FETCH_DECLARE(Hexachrome48)
IMG_FETCH_DECLARE(RGB48)
IMG_FETCH_DECLARE(Gray16)
#undef IMG_FETCH_DECLARE
// BITMAP1 has the nearest fetcher only.
int32_t IMGFetchNearestBitmap1(uint8_t* dst, int32_t dstBitOffset, const uint8_t* src, int32_t srcBitOffset,
                               int32_t dw, int32_t sw, int32_t count, IMGImage* image, int32_t x, int32_t y,
                               int32_t error);

// The fetchers of a working type (LAB24 takes the RGB24 members, MASK8 and
// 8-bit PALETTE the GRAY8 ones); null where the type has none.
struct IMGFetchers {
    IMGFetchNearestProc nearest;
    IMGFetchReduceProc reduce;
    IMGFetchEnlargeProc enlarge;
    IMGFetchReduceMaskedProc reduceMasked;
    IMGFetchEnlargeMaskedProc enlargeMasked;
};
IMGFetchers IMGFetchersOfType(int32_t workingType);

// Entry v = v x step for v = 0..255.
void IMGBuildRamp(uint32_t* ramp, int32_t step);
// The tile holding pixel (x, y), or null for a null image, a negative
// coordinate or a point beyond the tile grid.
IMGTile* IMGTileAt(const IMGImage* image, int32_t x, int32_t y);
// Many rows at once, each source tile locked once for all the rows it
// serves (solid tiles kept solid), of a source in the working type
// (pixelBytes a pixel): destination row n (at out + n x stride) takes the
// pixels of source row sourceRows[n] at columns[0..count - 1]; both lists
// ascend and lie inside the image. 0 when a tile cannot be locked or a
// position lies outside.
int32_t IMGFetchNearestRows(IMGImage* image, int32_t pixelBytes, const int32_t* columns, int32_t count,
                            const int32_t* sourceRows, int32_t rows, uint8_t* out, ptrdiff_t stride);
// Pixels 0, 2, 4 ... of from (count of them, pixelBytes each) into dst.
void IMGKeepEveryOtherPixel(uint8_t* dst, const uint8_t* from, int32_t count, int32_t pixelBytes);
// Halving on both axes, 8-bit samples: destination row n (at out + n x
// stride) takes, for output i, the floored mean of the floored means of
// the pixel pairs at columns x0 + 2i, x0 + 2i + 1 of source rows
// lowRows[n] and lowRows[n] + 1 (ascending, inside the image); each tile
// locked once for the rows it serves. scratch holds 8 x count pixels. -1
// when a pair would lie across two tiles, 0 when a tile cannot be locked.
int32_t IMGFetchHalvedRows(IMGImage* image, int32_t pixelBytes, int32_t x0, int32_t count,
                           const int32_t* lowRows, int32_t rows, uint8_t* out, ptrdiff_t stride,
                           uint8_t* scratch);
// The pixels of columns x0..x1 of source rows y0..y1 (inside the image),
// row y0 at out, row y0 + n at out + n x stride; each tile locked once.
int32_t IMGFetchBlock(IMGImage* image, int32_t pixelBytes, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                      uint8_t* out, ptrdiff_t stride);

// The source side of a scaled merge: what produces, for each destination
// row, one row of the working type from the source rows that feed it. The
// caller sets the fields up to `pieceWidth` (the piece fields per walk) and
// calls IMGResampleBegin, which makes the buffers; IMGResampleEnd frees them.
// Source and destination rects have positive sizes (SW x SH onto DW x DH).
struct IMGResampleState {
    IMGImage* source;
    IMGRect sourceRect, destRect;
    IMGRect destClip;  // the destination area written; its rows bound y
    int32_t workingType;
    IMGRowConverter sourceToWorking;  // null: the source is in the working type
    IMGRowConvertContext sourceContext;
    int32_t kind;    // 1 nearest pixel, 2 averaging and interpolation
    int32_t masked;  // resample through the source's transparency image
    IMGImage* transparency;
    int32_t transparencyLeft, transparencyBottom;
    int32_t pieceLeft, pieceWidth;  // the destination piece being walked

    // Made by IMGResampleBegin.
    IMGFetchers fetchers;
    int32_t pixelBytes;   // of the working type
    int32_t samples;      // per pixel
    int32_t sampleBytes;  // 1, or 2 for RGB48 and GRAY16
    uint8_t* output;      // one row of the working type, destination clip width
    uint8_t* outputMask;  // masked: 255 where the output pixel has weight
    uint8_t* conversion;  // the source row converted into the working type
    int32_t conversionPixels;
    uint32_t ramp[256];
    uint64_t* sums;    // samples x width, then width weight sums
    uint8_t* rows[2];  // fetched source rows by row number
    uint8_t* maskRows[2];
    int32_t rowNumbers[2];
    int32_t nextSlot;
    int32_t nearestRow;               // the source row in output, -1 for none
    int32_t cachedLeft, cachedWidth;  // the piece the kept rows were fetched for

    // Set by walks that know them: the piece's rows, and whether its rows
    // may be made before the walk asks for them (the source is not the
    // image written), many rows a tile lock.
    int32_t pieceBottom, pieceTop;
    int32_t rowsAhead;
    struct IMGResampleAhead* ahead;  // made on first use, freed by IMGResampleEnd
};

// Checks the state and makes its buffers; 0 (nothing left allocated) for
// empty rects, a working type without the kind's fetchers, a source type
// that the converter cannot read, or no memory.
int32_t IMGResampleBegin(IMGResampleState* state);
void IMGResampleEnd(IMGResampleState* state);
// The source side of destination row y in state->output, for the piece:
// nearest pixel, averaging/interpolation, and the same through the source's
// transparency (state->outputMask tells which pixels have weight). 1, or 0
// for a row outside the clip, a failed fetch, or (masked) no weight at all.
int32_t IMGScanRowNearest(IMGResampleState* state, int32_t y);
int32_t IMGScanRowResample(IMGResampleState* state, int32_t y);
int32_t IMGScanRowResampleMasked(IMGResampleState* state, int32_t y);
// Rows y0..y1 of the piece made at once (row y0 at out, the next at out +
// stride), unmasked, from a source in the working type: 1, 0 for a failed
// fetch, -1 when the state is not one for this road (the rows are then
// made one by one by the scan rows).
int32_t IMGResampleRows(IMGResampleState* state, int32_t y0, int32_t y1, uint8_t* out, ptrdiff_t stride);
// 0 makes the scan rows and the scaled copy take their rows one at a time,
// a tile lock a row (the reference of the tests); 1 by default.
extern int32_t IMGScaledRowsAhead;
// Source row y from column max(x0, 0) to min(x1, width - 1), converted into
// state->conversion from its first pixel on. Solid tiles are expanded to one
// pixel of the source type and put through the same converter, so a solid
// tile gives the pixels that its expanded form would. 0 for an empty span,
// no converter, a tile that cannot be locked, or a solid colour that has no
// pixel in the source type.
int32_t IMGFetchConvertedRow(IMGResampleState* state, int32_t y, int32_t x0, int32_t x1);

// ---------------------------------------------------------------------------
// Compositing
// ---------------------------------------------------------------------------

enum IMGComposeFlags {
    IMG_COMPOSE_MODE_MASK = 0xffff,                  // merge mode; 32 and above do nothing
    IMG_COMPOSE_SOURCE_MASK = 1 << 16,               // use the source's selection mask
    IMG_COMPOSE_SOURCE_TRANSPARENCY = 1 << 17,       // the source's transparency image weighs
    IMG_COMPOSE_IGNORE_DEST_MASK = 1 << 18,          // the destination's selection mask counts for nothing
    IMG_COMPOSE_IGNORE_DEST_TRANSPARENCY = 1 << 19,  // and its transparency image too
    IMG_COMPOSE_RESAMPLE_THROUGH_TRANSPARENCY = 1 << 20,  // averaging reads source rows through it
    IMG_COMPOSE_PAIR_SHIFT = 24,                          // channel pair in the top byte
};

// Lays the source rectangle onto the destination rectangle in the flags'
// mode at the context's opacity, through the masks and transparency images
// that take part, scaled when the two differ in size. source null: the
// destination itself at the destination's area. The two rects replace the
// areas' rects only when both are given; the area written always comes from
// dx, dy, dw, dh. 1 for done or nothing to do, 0 for failure.
int32_t IMGCompose(IMGOpContext* context, IMGImage* destination, int32_t dx, int32_t dy, int32_t dw,
                   int32_t dh, const IMGRect* destinationRect, IMGImage* source, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, const IMGRect* sourceRect, uint32_t flags);

// The state of one compose, zeroed, with its own operation context holding
// the mapping from the source rect onto the destination rect. clip comes in
// as the area to write and goes out cut by the destination rect, the
// destination's bounds and the mask rects that maskFlags (the compose flags'
// bits 16 to 19) bring in; the state keeps it as destClip and its mapping
// back into the source as sourceClip. Null with *nothingToDo 1 when nothing
// is left to write, null with *nothingToDo 0 when memory fails.
IMGComposeState* IMGCreateComposeState(IMGImage* destination, IMGRect* clip, const IMGRect* destinationRect,
                                       IMGImage* source, const IMGRect* sourceRect, uint32_t maskFlags,
                                       int32_t* nothingToDo);
// Ends the merge (IMGMergeEnd frees the buffers of the set-up and of
// resampling), destroys the state's context and frees the state; null is
// allowed.
void IMGFreeComposeState(IMGComposeState* state);

// The masks and transparency images that take part in a compose, each with
// the rect that places it (null pointers for those that do not).
struct IMGComposeMasks {
    IMGMask* destMask;
    IMGRect destMaskRect;
    IMGImage* destTransparency;
    IMGRect destTransparencyRect;
    IMGMask* sourceMask;
    IMGRect sourceMaskRect;
    IMGImage* sourceTransparency;
    IMGRect sourceTransparencyRect;
};
// The masks of the two images that the flags bring in.
void IMGComposeMasksOf(const IMGComposeState* state, uint32_t flags, IMGComposeMasks* masks);
inline int32_t IMGComposeAnyMask(const IMGComposeMasks* m) {
    return m->destMask || m->destTransparency || m->sourceMask || m->sourceTransparency;
}

// The number of the image's tiles that a rect inside the image meets: the
// step count of a walk's progress range.
uint32_t IMGComposeTileCount(const IMGImage* image, const IMGRect* rect);
// How the walks lock source tiles: for writing when the source is the
// destination, keeping solid tiles solid when the callbacks read their
// colour, else for reading with solid tiles expanded.
inline IMGLockTileProc IMGComposeSourceLock(const IMGComposeState* state) {
    return state->sameImage ? IMGLockTileWrite : state->keepSolid ? IMGLockTileReadSolid : IMGLockTileRead;
}

// The walks over the destination tiles of the state's clip, each under a
// nested progress range of one step per destination tile. 1 when every
// span walk succeeded, 0 at the first failure (a lock, a share, a span walk,
// a begin callback that set state->failed, a cancelled report).
// General: destination tiles locked for writing, the source tiles meeting
// each piece locked as the callbacks need.
int32_t IMGComposeGeneralWalk(IMGOpContext* context, IMGComposeState* state,
                              const IMGSpanCallbacks* callbacks, const IMGComposeMasks* masks);
// Tile pairs in step without locks: whole destination tiles share the
// source's cache entry (shareTiles), or become solid tiles of the colour
// that solidMode (1, 3, 5, 6, 7 or 25; 0 for none) gives on two solid
// tiles; every other pair is locked and span-walked.
int32_t IMGComposeTilePairWalk(IMGOpContext* context, IMGComposeState* state,
                               const IMGSpanCallbacks* callbacks, const IMGComposeMasks* masks,
                               int32_t shareTiles, int32_t solidMode);
// Scaled: the source mask stretched onto the clip, the source transparency
// image stretched into a temporary MASK8 image, then every destination tile
// of the clip span-walked with the destination's masks and these two.
int32_t IMGComposeScaledWalk(IMGOpContext* context, IMGComposeState* state, const IMGSpanCallbacks* callbacks,
                             const IMGComposeMasks* masks);

// The same-size short cuts without kernels (the types, palettes, masks and
// opacity already checked by the caller). Mode-0 copy between two images:
// whole-image copy or tile shares where the cache and the tile grid allow,
// else block moves from the source tiles.
int32_t IMGComposeDirectCopy(IMGOpContext* context, IMGComposeState* state);
// Bitwise inversion of the destination area in place (modes 5, and 6 on
// one image): solid tiles keep solid with the inverted colour.
int32_t IMGComposeInvertInPlace(IMGOpContext* context, IMGComposeState* state);
// The bytes of one pixel of a solid tile's colour (a record in the type's
// terms), as expanding the tile writes them; the count, or 0 for BITMAP1 and
// unknown types. IMGPixelToTileColor (imgcache.h) is the reverse.
int32_t IMGTileColorPixel(int32_t type, const CLRColor* color, uint8_t* pixel);

// ---------------------------------------------------------------------------
// Scaled copy
// ---------------------------------------------------------------------------

// Mode-0 scaled copy between two different images of one type and palette,
// without masks, at full opacity: every destination row of the clip is one
// scan-row fetch and one block move. state null: one is made (and freed)
// here, maskFlag stored in it. 1 for done or nothing to do, 0 for failure
// (BITMAP1 and HEXACHROME48 destinations among them).
int32_t IMGScaledCopy(IMGOpContext* context, IMGComposeState* state, IMGImage* destination, IMGRect* clip,
                      const IMGRect* destinationRect, IMGImage* source, const IMGRect* sourceRect,
                      int32_t maskFlag);

// The mask's region carried onto another size: the part of the source mask
// over sourceClip, stretched as sourceRect onto targetRect (nearest pixel),
// becomes the region of out over targetClip. out takes the target clip's
// size (its row i is targetClip.bottom + i). Made through two temporary
// 1-bit images of the clips' sizes and a compose between them. 1/0.
int32_t IMGTransformMaskRegion(IMGMask* out, const IMGRect* targetRect, const IMGRect* targetClip,
                               IMGMask* sourceMask, const IMGRect* sourceRect, const IMGRect* sourceClip);

// ---------------------------------------------------------------------------
// Get pixel and mapped get and put pixel
// ---------------------------------------------------------------------------

// IMGGetPixel, its readers and IMGGetPixelMapped: raster/core/imggetpixel.h.
// Maps the point through the context (a failed mapping gives 0), converts
// the colour into the image's terms and paints it with IMGPutPixel at the
// context's merge mode and opacity. A null context, image or colour gives 0.
int32_t IMGPutPixelMapped(IMGOpContext* context, IMGImage* image, const CLRColor* color, int32_t x,
                          int32_t y);

// ---------------------------------------------------------------------------
// Pixel-type conversion driver and class tables
// ---------------------------------------------------------------------------

// The operation context's conversion kind: how colours that the destination
// cannot hold are approximated. A fresh context holds IMG_CONVERT_ORDERED.
enum IMGConversionKind {
    IMG_CONVERT_NEAREST = 1,
    IMG_CONVERT_DIFFUSE = 2,
    IMG_CONVERT_ORDERED = 3,
    IMG_CONVERT_SCREEN8 = 4,
    IMG_CONVERT_SCREEN16 = 5,
    IMG_CONVERT_ORDERED16 = 6,
};

// The class (0-9) that indexes the conversion tables: RGB24 0, CMYK32 1,
// GRAY8 and MASK8 2, BITMAP1 3, 8-bit PALETTE 4, LAB24 5, 1- and 4-bit
// PALETTE 6, RGB48 7, HEXACHROME48 8, GRAY16 9; -1 for any other type.
enum { IMG_TYPE_CLASSES = 10 };
int32_t IMGTypeClass(int32_t type, int32_t bitsPerPixel);

// Whole rectangles in image coordinates: (context, destination, x, y,
// width, height, source, source x, source y). 1, or 0 on failure or cancel.
typedef int32_t (*IMGConvertRectProc)(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y,
                                      int32_t width, int32_t height, IMGImage* source, int32_t sx,
                                      int32_t sy);
// One tile pair, both locked by the caller (destination for writing, source
// for reading); x, y and sx, sy are relative to each tile's left and bottom
// edges. The images give the palettes and types. 1, or 0 on failure or
// cancel.
typedef int32_t (*IMGTileConvertProc)(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile,
                                      int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx,
                                      int32_t sy, int32_t width, int32_t height);

// 1 where the pair (row source class, column destination class) is a plain
// compose; the kind-2 whole-rectangle converters (null where none).
extern const int32_t IMGConvertDirectTable[IMG_TYPE_CLASSES][IMG_TYPE_CLASSES];
extern const IMGConvertRectProc IMGConvertSpecialTable[IMG_TYPE_CLASSES][IMG_TYPE_CLASSES];

// Copies the source rectangle (same size) into the destination converting
// every pixel; the context (or null) gives the conversion kind and progress
// and gets back its opacity and kind as they were. 1 or 0.
int32_t IMGConvertImage(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y, IMGImage* source,
                        int32_t sx, int32_t sy, int32_t width, int32_t height);
// One tile pair (coordinates relative to the tiles): the pair's converter,
// a two-step road through a temporary image, or IMGCompose. 1 or 0.
int32_t IMGConvertTile(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,
                       int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,
                       int32_t width, int32_t height);
// 1 when every value is 0 or more and both areas lie inside their images
// (64-bit sums).
int32_t IMGCheckConvertRect(const IMGImage* destination, int32_t x, int32_t y, const IMGImage* source,
                            int32_t sx, int32_t sy, int32_t width, int32_t height);

// The converters by kind of paletted destinations and sources. Each sets
// *handled when it takes the tile; an unhandled tile goes to IMGCompose.
typedef int32_t (*IMGKindConvertProc)(IMGOpContext* context, int32_t width, int32_t height,
                                      IMGImage* destination, IMGTile* destinationTile, int32_t x, int32_t y,
                                      IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,
                                      int32_t* handled);
int32_t IMGConvertPaletteToBitmap(IMGOpContext* context, int32_t width, int32_t height, IMGImage* destination,
                                  IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                                  IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled);
int32_t IMGConvertPaletteToPalette(IMGOpContext* context, int32_t width, int32_t height,
                                   IMGImage* destination, IMGTile* destinationTile, int32_t x, int32_t y,
                                   IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy,
                                   int32_t* handled);
int32_t IMGConvertRGBToPalette(IMGOpContext* context, int32_t width, int32_t height, IMGImage* destination,
                               IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                               IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled);
int32_t IMGConvertGrayToPalette(IMGOpContext* context, int32_t width, int32_t height, IMGImage* destination,
                                IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source,
                                IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t* handled);

// The roads of IMGConvertTile's pair table, by (source class, destination
// class). Pairs that no converter serves are refused (0) rather than handed
// to IMGCompose, which would write nothing and report success: sources of
// HEXACHROME48 into another type. Every destination of HEXACHROME48 but
// RGB24 and itself, and 1- and 4-bit palette sources into LAB24, go through
// a temporary RGB24 image, so that the engine's Hexachrome transform and
// the palette expansion are the ones that run.
struct IMGDitherState;
enum IMGConvertRoad {
    IMG_ROAD_REFUSE = 0,          // nothing converts the pair: 0
    IMG_ROAD_COMPOSE = 1,         // IMGCompose on the tile's area
    IMG_ROAD_TILE = 2,            // the tile converter
    IMG_ROAD_KIND = 3,            // a converter by kind; unhandled tiles compose
    IMG_ROAD_BITMAP_BY_KIND = 4,  // RGB24 or GRAY8 to 1 bit: the kind's dithering routine, else compose
    IMG_ROAD_VIA_GRAY = 5,        // the tile converter into a temporary GRAY8 image, then on from it
    IMG_ROAD_VIA_RGB = 6,        // the same through a temporary RGB24 image (null converter: the pair's road)
    IMG_ROAD_VIA_RGB_IMAGE = 7,  // IMGConvertImage into a temporary RGB24 image and from it
};
struct IMGConvertPair {
    int32_t road;             // IMGConvertRoad
    IMGTileConvertProc tile;  // ROAD_TILE; the first step of VIA_GRAY and VIA_RGB (null: by the table)
    IMGKindConvertProc kind;  // ROAD_KIND
    // ROAD_BITMAP_BY_KIND: the dithering routines (IMGDitherRowsProc) of
    // kind 2 and of kinds 3 to 6.
    int32_t (*diffuse)(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                       IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t, int32_t);
    int32_t (*ordered)(IMGOpContext*, IMGDitherState*, int16_t*, int32_t, int32_t, uint8_t*, int32_t,
                       IMGPalette*, int32_t, const uint8_t*, int32_t, const IMGPalette*, int32_t, int32_t);
};
// The pair table's cell, or null for a class outside 0-9.
const IMGConvertPair* IMGConvertPairOf(int32_t sourceClass, int32_t destinationClass);

// ---------------------------------------------------------------------------
// Direct tile and row converters
// ---------------------------------------------------------------------------

// Row converters walk height rows of width pixels, stepping both addresses
// by their strides; bit offsets (x x bits per pixel, modulo 8) place the
// first pixel of 1- and 4-bit rows, whose bits outside the run keep their
// values. Those with a context report one progress step a row
// (IMGRowProgress) and return 0 when it cancels.
typedef int32_t (*IMGMapRowsProc)(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset,
                                  int32_t dstStride, const uint8_t* src, int32_t srcBitOffset,
                                  int32_t srcStride, int32_t width, int32_t height, const uint8_t* map);
#define IMG_MAP_ROWS_DECLARE(Name)                                                                           \
    int32_t Name(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,               \
                 const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height, \
                 const uint8_t* map);
// Index maps of 2 (1-bit sources), 16 (4-bit) or 256 (8-bit) values; the
// Bits forms write 1 where the map entry is not 0. IMGMapBitsToBits: both 1
// sets the run, both 0 clears it, (0, 1) copies and (1, 0) inverts.
IMG_MAP_ROWS_DECLARE(IMGMapBitsToBits)
IMG_MAP_ROWS_DECLARE(IMGExpandBitsTo4)
IMG_MAP_ROWS_DECLARE(IMGExpandBitsTo8)
IMG_MAP_ROWS_DECLARE(IMGMapNibblesToBits)
IMG_MAP_ROWS_DECLARE(IMGMapNibblesToBytes)
IMG_MAP_ROWS_DECLARE(IMGMapBytesToBits)
IMG_MAP_ROWS_DECLARE(IMGMapBytesToNibbles)
IMG_MAP_ROWS_DECLARE(IMGMapBytesToBytes)
// The Words forms write each mapped byte into both bytes of a 16-bit value
// (dstBitOffset is not read).
IMG_MAP_ROWS_DECLARE(IMGExpandBitsTo16)
IMG_MAP_ROWS_DECLARE(IMGMapNibblesToWords)
IMG_MAP_ROWS_DECLARE(IMGMapBytesToWords)
#undef IMG_MAP_ROWS_DECLARE
// 4 bits to 4 bits: the map of the source palette's entries into the
// destination palette (its nearest VGA index, inverse lookup or
// IMGPaletteIndexOf) is built here; source indices at or past the source
// palette's count map as its entry 0.
int32_t IMGMapNibblesToNibbles(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                               const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                               int32_t height, const IMGPalette* sourcePalette,
                               IMGPalette* destinationPalette);
// 1 bit to 4 bytes: colours[0..3] for 0 bits, colours[4..7] for 1 bits.
int32_t IMGExpandBitsTo32(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t colours[8]);
// 1 bit to RGB24 or RGB48: colours[0..2] (bytes blue, green, red) for 0
// bits, colours[3..5] for 1 bits; 48 bits write each byte twice (b x 257).
int32_t IMGExpandBitsTo24(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t colours[6]);
int32_t IMGExpandBitsTo48(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t colours[6]);
// RGB24 to 1 bit: 1 where the pixel's squared distance to entry1 is strictly
// below that to entry0 (a tie gives 0).
int32_t IMGNearestOfTwoToBits(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                              const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                              const uint8_t entry0[3], const uint8_t entry1[3]);
// Palette indices (8 bits, or 4 bits from the nibble of srcBitOffset 0 or 4)
// to the entries' colours; an index at or past the count takes entry 0.
typedef int32_t (*IMGPaletteRowsProc)(IMGOpContext* context, uint8_t* dst, int32_t dstStride,
                                      const uint8_t* src, int32_t srcBitOffset, int32_t srcStride,
                                      int32_t width, int32_t height, const IMGPalette* palette);
#define IMG_PALETTE_ROWS_DECLARE(Name)                                                       \
    int32_t Name(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src, \
                 int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,     \
                 const IMGPalette* palette);
IMG_PALETTE_ROWS_DECLARE(IMGPalette8RowsToRGB24)
IMG_PALETTE_ROWS_DECLARE(IMGPalette8RowsToRGB48)
IMG_PALETTE_ROWS_DECLARE(IMGPalette4RowsToRGB24)
IMG_PALETTE_ROWS_DECLARE(IMGPalette4RowsToRGB48)
#undef IMG_PALETTE_ROWS_DECLARE
// RGB24 to indices of the built-in 236 colours (IMGUniformPaletteIndex).
int32_t IMGRGBRowsToUniform236(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                               int32_t srcStride, int32_t width, int32_t height);
// RGB24 to the palette's nearest 8-bit or 4-bit indices through its inverse
// lookup (without one, IMGPaletteIndexOf for each pixel).
int32_t IMGRGBRowsToNearest8(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                             int32_t srcStride, int32_t width, int32_t height, IMGPalette* palette);
int32_t IMGRGBRowsToNearest4(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                             const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                             IMGPalette* palette);
// RGB24 to the nearest of the 16 VGA colours, 4-bit indices.
int32_t IMGRGBRowsToVGA(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                        const uint8_t* src, int32_t srcStride, int32_t width, int32_t height);
// Nearest colour of RGB24 and GRAY8 rows into rows of dstBits (1, 4 or 8)
// of the palette. 1 bit: no entries writes nothing, one entry clears the
// run; RGB24 with more than two entries fails (0). An RGB24 search that
// builds the palette's inverse lookup frees it again.
int32_t IMGRGBRowsToPalette(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                            const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                            IMGPalette* palette, int32_t dstBits);
int32_t IMGGrayRowsToPalette(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                             const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                             IMGPalette* palette, int32_t dstBits);
// Samples widened (b x 257) and narrowed (the high byte), no progress:
// `samples` 8-bit or 16-bit values a row.
void IMGWidenSamples8To16(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride,
                          int32_t samples, int32_t height);
void IMGNarrowSamples16To8(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride,
                           int32_t samples, int32_t height);
void IMGWidenRGB24To48(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t width,
                       int32_t height);
void IMGNarrowRGB48To24(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t width,
                        int32_t height);
// RGB24 to GRAY16: the grey (b + 6g + 3r) / 10, widened.
int32_t IMGRGB24RowsToGray16(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                             int32_t srcStride, int32_t width, int32_t height);

// The tile converters of the pair table that need neither the colour
// library nor dithering (IMGTileConvertProc). Those over a row converter
// with progress report one step a row; the others count the tile as one
// step, (0, 1) before and (1, 1) after.
#define IMG_TILE_CONVERT_DECLARE(Name)                                                                    \
    int32_t Name(IMGOpContext* context, IMGImage* destination, IMGTile* destinationTile, int32_t x,       \
                 int32_t y, IMGImage* source, IMGTile* sourceTile, int32_t sx, int32_t sy, int32_t width, \
                 int32_t height);
IMG_TILE_CONVERT_DECLARE(IMGConvertPaletteTileToRGB24)
IMG_TILE_CONVERT_DECLARE(IMGConvertPaletteTileToRGB48)
IMG_TILE_CONVERT_DECLARE(IMGConvertPaletteTileToGray8)
IMG_TILE_CONVERT_DECLARE(IMGConvertPaletteTileToGray16)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGBTileToPalette)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB48TileToPalette)
IMG_TILE_CONVERT_DECLARE(IMGConvertGrayTileToPalette)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray16TileToPalette)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB24TileToRGB48)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB48TileToRGB24)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB24TileToGray16)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray16TileToRGB24)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray8TileToGray16)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray16TileToGray8)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB48TileToGray16)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray16TileToRGB48)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB48TileToGray8)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray8TileToRGB48)

// ---------------------------------------------------------------------------
// Colour-managed tile converters
// ---------------------------------------------------------------------------

// Through the colour library's row transforms with no mode table, RGB24 as
// the pivot (IMGTileConvertProc).
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB24TileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray8TileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray16TileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB48TileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertBitmapTileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertPaletteTileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertCMYKTileToRGB24)
IMG_TILE_CONVERT_DECLARE(IMGConvertCMYKTileToGray8)
IMG_TILE_CONVERT_DECLARE(IMGConvertCMYKTileToRGB48)
IMG_TILE_CONVERT_DECLARE(IMGConvertCMYKTileToGray16)
IMG_TILE_CONVERT_DECLARE(IMGConvertCMYKTileToLab)
IMG_TILE_CONVERT_DECLARE(IMGConvertLabTileToRGB24)
IMG_TILE_CONVERT_DECLARE(IMGConvertLabTileToGray8)
IMG_TILE_CONVERT_DECLARE(IMGConvertLabTileToCMYK)
IMG_TILE_CONVERT_DECLARE(IMGConvertLabTileToRGB48)
IMG_TILE_CONVERT_DECLARE(IMGConvertLabTileToGray16)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB24TileToLab)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray8TileToLab)
IMG_TILE_CONVERT_DECLARE(IMGConvertGray16TileToLab)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB48TileToLab)
IMG_TILE_CONVERT_DECLARE(IMGConvertRGB24TileToHexachrome)
#undef IMG_TILE_CONVERT_DECLARE

// ---------------------------------------------------------------------------
// Dithering states and ordered dithering
// ---------------------------------------------------------------------------

struct IMGDitherMatrix {
    int32_t size;          // n, a power of two
    int32_t maxValue;      // m
    const uint8_t* cells;  // n x n, row by row
};
extern const uint8_t IMGBayerMatrix[64];
extern const uint8_t IMGScreen8Matrix[64];
extern const uint8_t IMGScreen16Matrix[256];

struct IMGDitherState {
    int32_t kind;
    void* data;  // a matrix descriptor or the kind's tables
    int32_t dataBytes;
};
// The state of a dithered tile for the kind: mode 0 without palette (1-bit
// destinations), mode 1 with the destination palette. Null for a kind and
// mode it does not serve and when memory fails.
IMGDitherState* IMGCreateDither(int32_t kind, IMGPalette* palette, int32_t mode);
// 1, or 0 for null.
int32_t IMGDestroyDither(IMGDitherState* state);
// The descriptors that a state of kinds 3 to 6 points to.
extern const IMGDitherMatrix IMGBayerDither;
extern const IMGDitherMatrix IMGScreen8Dither;
extern const IMGDitherMatrix IMGScreen16Dither;
// The matrix descriptor a state points to, or null when it holds tables.
const IMGDitherMatrix* IMGDitherMatrixOf(const IMGDitherState* state);

// Sizes of a state's tables.
enum {
    IMG_CUBE_LEVEL_TABLE_BYTES = 1024,
    IMG_ORDERED_CUBE_TABLE_BYTES = 16384,
    IMG_NEAREST_OTHER_TABLE_BYTES = 256,
};
// The error-diffusion tables of the 236 colours: for v = 0..255, byte v =
// 36 (v / 43), byte 256 + v = 6 (v / 43), byte 512 + v = v / 43, byte 768 +
// v = the palette's nearest grey index of v.
void IMGBuildCubeLevelTables(uint8_t* tables, const IMGPalette* palette);
// The 6-level ordered value of v at the Bayer cell value b (0-63): q = v /
// 51, plus 1 when 63 (v - 51 q) > 51 b and q < 5.
int32_t IMGOrderedCubeLevel(int32_t v, int32_t bayer);
// Byte (r x 8 + c) x 256 + v = IMGOrderedCubeLevel(v, Bayer[r][c]).
void IMGBuildOrderedCubeTable(uint8_t* table);
// Entry i (below the count) = the first entry nearest to entry i among the
// entries of another colour; every other byte, and an entry with no other
// colour, holds its own index.
void IMGBuildNearestOtherTable(uint8_t* table, const IMGPalette* palette);
// The grey ramp of the 236 colours: index 216 + v / 13 of grey v, and the
// ordered thresholds 216 + 19 Bayer[r][c] / 63 (8 x 8, row by row).
extern const uint8_t IMGUniformGreyIndex[256];
extern const uint8_t IMGUniformGreyThreshold[64];

// Every per-tile dithering routine, ordered and diffusing: height rows of
// width pixels; imageX, imageY are the image coordinates of the area's
// first pixel. 1, or 0 on failure or cancel.
typedef int32_t (*IMGDitherRowsProc)(IMGOpContext* context, IMGDitherState* state, int16_t* errorRows,
                                     int32_t width, int32_t height, uint8_t* dst, int32_t dstStride,
                                     IMGPalette* dstPalette, int32_t dstBitOffset, const uint8_t* src,
                                     int32_t srcStride, const IMGPalette* srcPalette, int32_t imageX,
                                     int32_t imageY);
// Runs one dithering routine on a tile pair's area with a state of the kind
// (made with the palette and mode) and, when asked, error rows: the
// routine's result, 0 when a tile has no memory or the area is not inside
// it, -1 when the state or the rows cannot be had (the tile is then not
// handled and goes to IMGCompose).
int32_t IMGDitherTile(IMGDitherRowsProc routine, int32_t stateKind, IMGPalette* statePalette, int32_t mode,
                      int32_t errorRows, IMGOpContext* context, IMGImage* destination,
                      IMGTile* destinationTile, int32_t x, int32_t y, IMGImage* source, IMGTile* sourceTile,
                      int32_t sx, int32_t sy, int32_t width, int32_t height, IMGPalette* dstPalette,
                      const IMGPalette* srcPalette);
#define IMG_DITHER_ROWS_DECLARE(Name)                                                                       \
    int32_t Name(IMGOpContext* context, IMGDitherState* state, int16_t* errorRows, int32_t width,           \
                 int32_t height, uint8_t* dst, int32_t dstStride, IMGPalette* dstPalette,                   \
                 int32_t dstBitOffset, const uint8_t* src, int32_t srcStride, const IMGPalette* srcPalette, \
                 int32_t imageX, int32_t imageY);
IMG_DITHER_ROWS_DECLARE(IMGOrderedRGBToBitmap)
IMG_DITHER_ROWS_DECLARE(IMGOrderedGrayToBitmap)
IMG_DITHER_ROWS_DECLARE(IMGOrderedPaletteToBitmap)
IMG_DITHER_ROWS_DECLARE(IMGOrderedRGBTo236)
IMG_DITHER_ROWS_DECLARE(IMGOrderedGrayTo236)
IMG_DITHER_ROWS_DECLARE(IMGOrdered16RGBToVGA)
IMG_DITHER_ROWS_DECLARE(IMGOrdered16GrayToVGA)
IMG_DITHER_ROWS_DECLARE(IMGOrdered16RGBTo8)
IMG_DITHER_ROWS_DECLARE(IMGOrdered16GrayTo8)
IMG_DITHER_ROWS_DECLARE(IMGOrderedRGBToPalette)
IMG_DITHER_ROWS_DECLARE(IMGOrderedGrayToPalette)

// ---------------------------------------------------------------------------
// Error diffusion
// ---------------------------------------------------------------------------

// One zeroed block of (width + 4) x 6 bytes of signed 16-bit error values,
// or null; freed with free().
int16_t* IMGAllocErrorRows(int32_t width);

// Whole rectangles, errors flowing across tile edges (IMGConvertRectProc).
#define IMG_CONVERT_RECT_DECLARE(Name)                                                              \
    int32_t Name(IMGOpContext* context, IMGImage* destination, int32_t x, int32_t y, int32_t width, \
                 int32_t height, IMGImage* source, int32_t sx, int32_t sy);
IMG_CONVERT_RECT_DECLARE(IMGDiffuseRGBToBitmap)
IMG_CONVERT_RECT_DECLARE(IMGDiffuseCMYKToBitmap)
IMG_CONVERT_RECT_DECLARE(IMGDiffusePaletteToBitmap)
IMG_CONVERT_RECT_DECLARE(IMGDiffuseGrayToBitmap)
IMG_CONVERT_RECT_DECLARE(IMGDiffuseViaGrayToBitmap)
IMG_CONVERT_RECT_DECLARE(IMGDiffuseRGBToPalette)
IMG_CONVERT_RECT_DECLARE(IMGDiffusePaletteToPalette)
IMG_CONVERT_RECT_DECLARE(IMGDiffuseGrayToPalette)
IMG_CONVERT_RECT_DECLARE(IMGDiffuseViaRGBToPalette)
#undef IMG_CONVERT_RECT_DECLARE

// Serpentine diffusion of one area to an 8-bit palette whose inverse
// lookup exists: rows counted from the area's bottom row, even rows left to
// right, odd rows right to left. errorRows from IMGAllocErrorRows (width).
// 1, or 0 on cancel.
int32_t IMGSerpentineRGBToPalette(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height,
                                  uint8_t* dst, int32_t dstStride, IMGPalette* palette, const uint8_t* src,
                                  int32_t srcStride);
int32_t IMGSerpentineGrayToPalette(IMGOpContext* context, int16_t* errorRows, int32_t width, int32_t height,
                                   uint8_t* dst, int32_t dstStride, IMGPalette* palette, const uint8_t* src,
                                   int32_t srcStride);

// Per-tile diffusion, errors starting afresh in every tile.
IMG_DITHER_ROWS_DECLARE(IMGDitherRGBToBitmap)
IMG_DITHER_ROWS_DECLARE(IMGDitherGrayToBitmap)
IMG_DITHER_ROWS_DECLARE(IMGDitherPaletteToBitmap)
IMG_DITHER_ROWS_DECLARE(IMGDitherRGBTo236)
IMG_DITHER_ROWS_DECLARE(IMGDitherGrayTo236)
IMG_DITHER_ROWS_DECLARE(IMGDitherRGBToVGA)
IMG_DITHER_ROWS_DECLARE(IMGDitherGrayToVGA)
IMG_DITHER_ROWS_DECLARE(IMGDitherRGBToPalette)
IMG_DITHER_ROWS_DECLARE(IMGDitherGrayToPalette)
#undef IMG_DITHER_ROWS_DECLARE
