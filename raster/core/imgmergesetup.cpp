// Merge set-up: how the rows of one image are laid onto another (their own
// kernels, a channel kernel or a working type), and the row callbacks the
// span walker drives over each pair of tile pieces.
#include <stdlib.h>
#include <string.h>

#include "raster/core/imgbits.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"

namespace {

// The record serves the merge (it may also have nothing to do).
bool Usable(const IMGRowOps* ops, bool weighted) {
    return IMGCheckRowOps(ops, weighted ? 1 : 0) != IMG_OPS_UNSUPPORTED;
}

bool RegionHasPartialRuns(const IMGRegion* region) {
    if (!region || region->threshold != 0 || !region->row) return false;
    for (int32_t r = 0; r < region->rows; ++r) {
        const IMGRegionRow& row = region->row[r];
        for (int32_t i = 0; i < row.count; ++i) {
            if (row.runs[i].kind == IMG_RUN_PARTIAL) return true;
        }
    }
    return false;
}

bool MaskHasPartialRuns(const IMGMask* mask) { return mask && RegionHasPartialRuns(mask->region); }

// The step has a converter to run (the plan refuses cells whose converter
// is the empty function).
bool Has(const IMGMergeConvertSlot& slot) {
    return slot.convert.convert != nullptr && !IMGIsNoOperation(slot.convert);
}

int32_t Opacity(const IMGComposeState* s) { return IMGGetOpacity(s->mapping); }

void ChooseKernels(IMGComposeState* s) {
    int32_t slots[3];
    IMGWeightingSlots(Opacity(s), slots);
    for (int i = 0; i < 3; ++i) s->kernel.kernels[i] = s->kernel.ops->cells[slots[i]].merge;
}

// Calls the cell the weights choose: a null cell stops the walk, the shared
// empty function is skipped (it changes nothing).
bool CallKernel(IMGComposeState* s, int32_t count, uint8_t* dst, const uint8_t* src,
                const IMGBlendWeights* weights) {
    IMGMergeRowOp kernel = s->kernel.kernels[IMGWeightRowCount(weights)];
    if (!kernel) return false;
    IMGKernelCell cell(kernel);
    if (!IMGIsNoOperation(cell) && count > 0) kernel(&s->kernel, count, dst, src, weights);
    return true;
}

uint8_t* RowAt(const IMGTile* tile, const IMGRect& piece, int32_t bits) {
    return tile->data + static_cast<ptrdiff_t>(piece.bottom - tile->rect.bottom) * tile->rowBytes +
           (static_cast<int64_t>(piece.left - tile->rect.left) * bits) / 8;
}

// The bit position of the piece's first pixel in the byte RowAt gives (1-
// and 4-bit rows; 0 for whole bytes).
int32_t PieceBitOffset(const IMGTile* tile, const IMGRect& piece, int32_t bits) {
    return static_cast<int32_t>((static_cast<int64_t>(piece.left - tile->rect.left) * bits) % 8);
}

// The walk rect becomes the destination piece; the source piece moves edge
// by edge with it.
void MovePieces(IMGComposeState* s, const IMGRect* rect) {
    s->sourcePiece.left += rect->left - s->destPiece.left;
    s->sourcePiece.right += rect->right - s->destPiece.right;
    s->sourcePiece.top += rect->top - s->destPiece.top;
    s->sourcePiece.bottom += rect->bottom - s->destPiece.bottom;
    s->destPiece = *rect;
}

void FillPixels(uint8_t* dst, const uint8_t* pixel, int32_t size, int32_t count) {
    for (int32_t i = 0; i < count; ++i) memcpy(dst + static_cast<ptrdiff_t>(i) * size, pixel, size);
}

// The solid colour over one source piece row, for kernels that read a row.
bool ExpandSolidRow(IMGComposeState* s) {
    int32_t width = s->sourcePiece.right - s->sourcePiece.left + 1;
    int32_t size = width * s->solidBytes;
    if (size > s->solidRowSize) {
        uint8_t* row = static_cast<uint8_t*>(realloc(s->solidRow, size));
        if (!row) return false;
        s->solidRow = row;
        s->solidRowSize = size;
    }
    FillPixels(s->solidRow, s->solidColor, s->solidBytes, width);
    return true;
}

const uint8_t* SourceRowStart(const IMGComposeState* s) { return s->sourceRow ? s->sourceRow : s->solidRow; }

// Rows of the piece, bottom first: the addresses of the next row.
void NextRows(IMGComposeState* s, uint8_t** dst, const uint8_t** src) {
    *dst += s->destTile->rowBytes;
    if (s->sourceRow) *src += s->sourceTile->rowBytes;
}

template <typename T>
void FreeBlock(T** block) {
    free(*block);
    *block = nullptr;
}

}  // namespace

int32_t IMGPalettesEqual(const IMGPalette* a, const IMGPalette* b) {
    if (a == b) return 1;
    if (!a || !b || a->count != b->count) return 0;
    return memcmp(a->entries, b->entries, static_cast<size_t>(IMGPaletteEntryCount(a)) * 3) == 0;
}

int32_t IMGChannelPairOffsets(const IMGImage* source, const IMGImage* dest, int32_t channelPair,
                              int32_t* sourceOffset, int32_t* destOffset) {
    if (!source || !dest) return 0;
    int32_t pair = channelPair & 0xFF;
    int32_t channels[2] = {(pair >> 4) - 1, (pair & 0x0F) - 1};
    const IMGImage* images[2] = {source, dest};
    int32_t offsets[2];
    for (int i = 0; i < 2; ++i) {
        const IMGImage* image = images[i];
        // A pixel narrower than a byte has no channel; Hexachrome pixels have
        // no channel kernels.
        if (image->bitsPerPixel < 8 || image->type == IMG_TYPE_HEXACHROME48) return 0;
        offsets[i] = IMGHasWordSamples(image->type) ? channels[i] * 2 : channels[i];
        if (offsets[i] < 0 || 8 * offsets[i] >= image->bitsPerPixel) return 0;
    }
    // The channel kernel steps by the source's channel width on both rows.
    if (IMGHasWordSamples(source->type) != IMGHasWordSamples(dest->type)) return 0;
    *sourceOffset = offsets[0];
    *destOffset = offsets[1];
    return 1;
}

int32_t IMGMergeUsesWeights(const IMGComposeState* state) {
    if (state->weighted || Opacity(state) != 255) return 1;
    // Only masks that the walk applies hand weights to the kernels.
    const IMGComposeMasks* masks = state->masks;
    const IMGMask* sourceMask = masks ? masks->sourceMask : state->source ? state->source->mask : nullptr;
    const IMGMask* destMask = masks ? masks->destMask : state->dest ? state->dest->mask : nullptr;
    return MaskHasPartialRuns(sourceMask) || MaskHasPartialRuns(destMask);
}

int32_t IMGSetupMerge(IMGComposeState* s, IMGSpanCallbacks* callbacks, int32_t mode, int32_t channelPair) {
    if (!s || !callbacks || !s->source || !s->dest || mode < 0 || mode >= IMG_MODE_COUNT) return 0;
    IMGImage* src = s->source;
    IMGImage* dst = s->dest;
    s->sameImage = src == dst;
    s->kernel.sourcePalette = src->palette;
    s->kernel.destPalette = dst->palette;
    s->kernel.sourceBitOffset = s->kernel.destBitOffset = 0;
    s->kernel.sourcePixelSize = (src->bitsPerPixel + 7) / 8;
    s->kernel.destPixelSize = (dst->bitsPerPixel + 7) / 8;
    s->sourceChannelOffset = s->destChannelOffset = 0;
    s->weighted = IMGMergeUsesWeights(s);
    bool weighted = s->weighted != 0;
    s->convert = 0;

    channelPair &= 0xFF;
    const IMGRowOps* ops = nullptr;
    if (channelPair) {
        if (!IMGChannelPairOffsets(src, dst, channelPair, &s->sourceChannelOffset, &s->destChannelOffset))
            return 0;
        ops = IMGSelectChannelOps(src->type, mode);
        if (!Usable(ops, weighted)) return 0;
    } else if (!IMGSameKernelType(src->type, dst->type)) {
        s->convert = 1;
    } else if (dst->type == IMG_TYPE_PALETTE && ((s->scaling && s->resamplingKind != 1) || weighted ||
                                                 !IMGPalettesEqual(src->palette, dst->palette))) {
        s->convert = 1;
    } else {
        ops = IMGSelectMergeOps(dst->type, dst->bitsPerPixel, mode);
        if (!Usable(ops, weighted)) s->convert = 1;
    }

    if (!s->convert) {
        s->workingType = src->type == IMG_TYPE_PALETTE ? IMG_TYPE_GRAY8 : src->type;
        s->workingBits = src->bitsPerPixel;
    } else {
        // A Hexachrome row has no working form that its pixels reach.
        if (src->type == IMG_TYPE_HEXACHROME48) return 0;
        if (!IMGLookupMergePlan(dst, src, s)) return 0;
        // A result converted back without the destination converted in is
        // only sound for kernels that never read the destination.
        bool readsDest = weighted || (mode != IMG_MODE_COPY && mode != IMG_MODE_COPY_INVERTED);
        if (Has(s->slots[IMG_MERGE_WORKING_TO_DEST]) && !Has(s->slots[IMG_MERGE_DEST_TO_WORKING]) &&
            readsDest)
            return 0;
        ops = IMGSelectMergeOps(s->workingType, s->workingBits, mode);
        if (!Usable(ops, weighted)) return 0;
    }
    s->kernel.ops = ops;
    ChooseKernels(s);
    s->plainCopy = mode == IMG_MODE_COPY && !weighted && !channelPair && !s->convert;

    // Scaled merges read the source through the row fetchers of the working
    // type: nearest pixel for kind 1 (the only kind 1-bit rows have), the
    // averaging and interpolating ones (masked with the mask flag) for kind
    // 2; indices of a palette are never averaged.
    if (s->scaling) {
        if (s->workingType == IMG_TYPE_BITMAP1) s->resamplingKind = 1;
        IMGFetchers f = IMGFetchersOfType(s->workingType);
        if (s->resamplingKind == 1) {
            if (!f.nearest) return 0;
        } else if (s->resamplingKind == 2) {
            if (s->workingType == IMG_TYPE_PALETTE || (src->type == IMG_TYPE_PALETTE && !s->convert))
                return 0;
            bool masked = s->maskFlag && src->transparency;
            if (masked ? !f.reduceMasked || !f.enlargeMasked : !f.reduce || !f.enlarge) return 0;
        } else {
            return 0;
        }
    }

    callbacks->begin = IMGMergeBeginDirect;
    callbacks->nextRow = nullptr;
    callbacks->end = nullptr;
    s->keepSolid = 1;
    if (s->scaling || s->convert || src->type == IMG_TYPE_BITMAP1 || dst->type == IMG_TYPE_BITMAP1) {
        callbacks->begin = IMGMergeBeginFull;
        callbacks->nextRow = IMGMergeNextRow;
        callbacks->span = IMGMergeSpan;
        callbacks->end = IMGMergeEnd;
        s->keepSolid = 0;
    } else if (weighted) {
        callbacks->nextRow = IMGMergeNextRow;
        callbacks->span = IMGMergeSpanDirect;
        callbacks->end = IMGMergeEnd;
    } else if (mode == IMG_MODE_COPY && !channelPair) {
        callbacks->span = IMGMergeRectCopy;
    } else {
        callbacks->span = IMGMergeRectKernel;
    }
    return 1;
}

namespace {

// The resampling state of a scaled merge, made on the first walk: the
// mapping pair, the clip, the working type with the plan's converter from
// the source type and the kind; the piece is the walk's.
bool BeginResample(IMGComposeState* s, const IMGRect* rect) {
    if (!s->resample) {
        IMGResampleState* r = static_cast<IMGResampleState*>(calloc(1, sizeof(IMGResampleState)));
        if (!r) return false;
        if (s->workingType == IMG_TYPE_BITMAP1) s->resamplingKind = 1;
        r->source = s->source;
        r->sourceRect = s->sourceRect;
        r->destRect = s->destRect;
        r->destClip = s->destClip;
        r->workingType = s->workingType;
        const IMGMergeConvertSlot& toWorking = s->slots[IMG_MERGE_SOURCE_TO_WORKING];
        if (s->convert && Has(toWorking)) {
            r->sourceToWorking = toWorking.convert;
            r->sourceContext = toWorking.context;
            r->sourceContext.sourcePalette = s->source->palette;
        }
        r->kind = s->resamplingKind;
        // A source left out of a converted merge (its kernels never read it)
        // is not fetched: its pixels are not in the working type.
        const bool read =
            !s->convert || r->sourceToWorking.convert || IMGSameKernelType(s->source->type, s->workingType);
        if (!read) r->kind = 1;
        IMGImage* transparency = s->source->transparency;
        r->masked = read && r->kind == 2 && s->maskFlag && transparency ? 1 : 0;
        if (r->masked) {
            r->transparency = transparency;
            r->transparencyLeft = transparency->bounds.left;
            r->transparencyBottom = transparency->bounds.bottom;
        }
        r->pieceLeft = rect->left;
        r->pieceWidth = rect->right - rect->left + 1;
        if (!IMGResampleBegin(r)) {
            free(r);
            return false;
        }
        s->resample = r;
        s->scanRow = !read          ? nullptr
                     : r->kind == 1 ? IMGScanRowNearest
                     : r->masked    ? IMGScanRowResampleMasked
                                    : IMGScanRowResample;
    }
    s->resample->pieceLeft = rect->left;
    s->resample->pieceWidth = rect->right - rect->left + 1;
    s->resample->pieceBottom = rect->bottom;
    s->resample->pieceTop = rect->top;
    // Rows ahead of the walk only from a source that the walk does not write.
    s->resample->rowsAhead = s->source != s->dest;
    return true;
}

// Every pixel of the walk's rect is selected: no mask or transparency image
// but the destination's selection mask takes part, and that one's runs are
// all in over the rect (the walk has cut the rect to the mask's place).
bool WhollySelected(const IMGComposeState* s, const IMGRect* rect) {
    const IMGComposeMasks* m = s->masks;
    if (!m || m->destTransparency || m->sourceMask || m->sourceTransparency) return false;
    if (!m->destMask) return true;
    const IMGRegion* region = m->destMask->region;
    const IMGRect& placed = m->destMaskRect;
    if (!region || !region->row) return false;
    const int32_t from = rect->left - placed.left, to = rect->right - placed.left;
    for (int32_t y = rect->bottom; y <= rect->top; ++y) {
        const int32_t r = y - placed.bottom;
        if (r < 0 || r >= region->rows || from < 0) return false;
        const IMGRegionRow& row = region->row[r];
        int32_t at = 0;
        for (int32_t k = 0; k < row.count && at <= to; ++k) {
            const int32_t end = at + row.runs[k].length;
            if (end > from && row.runs[k].kind != IMG_RUN_IN) return false;
            at = end;
        }
        if (at <= to) return false;  // the row's runs end before the rect does
    }
    return true;
}

// A scaled plain copy of a wholly selected piece: its rows made at once
// straight into the destination tile, as the copy kernel would lay the made
// rows. 1 made, 0 failed, -1 not this road.
int32_t MakePieceStraight(IMGComposeState* s, const IMGRect* rect) {
    if (!s->plainCopy || s->dest->bitsPerPixel % 8 || s->resample->masked || !WhollySelected(s, rect))
        return -1;
    uint8_t* row = RowAt(s->destTile, *rect, s->dest->bitsPerPixel);
    return IMGResampleRows(s->resample, rect->bottom, rect->top, row, s->destTile->rowBytes);
}

int32_t BeginFull(IMGComposeState* s, const IMGRect* rect) {
    s->pieceMade = 0;
    if (s->scaling) {
        if (!s->mapping || !s->destTile->data) return 0;
        s->destPiece = *rect;
        s->sourceRow = nullptr;
        if (!BeginResample(s, rect)) return 0;
        const int32_t made = MakePieceStraight(s, rect);
        if (made == 0) return 0;
        s->pieceMade = made == 1;
    } else {
        MovePieces(s, rect);
        if (!s->sourceTile->data || !s->destTile->data) return 0;
        s->sourceRow = RowAt(s->sourceTile, s->sourcePiece, s->source->bitsPerPixel);
    }
    s->destRow = RowAt(s->destTile, s->destPiece, s->dest->bitsPerPixel);
    s->rowFetched = 0;
    if (s->convert) {
        int32_t widest = s->sourceClipWidth > s->destClipWidth ? s->sourceClipWidth : s->destClipWidth;
        int32_t pieceWidth = rect->right - rect->left + 1;
        if (widest < pieceWidth) widest = pieceWidth;
        size_t size = static_cast<size_t>(widest) * 4;
        if (s->bufferSize < static_cast<int32_t>(size)) {
            for (IMGMergeConvertSlot& slot : s->slots) FreeBlock(&slot.buffer);
        }
        // The working-to-destination step reads the destination slot's
        // buffer when the destination is converted in, else its own.
        bool need[3] = {Has(s->slots[0]), Has(s->slots[1]), Has(s->slots[2]) && !Has(s->slots[1])};
        for (int i = 0; i < 3; ++i) {
            if (!need[i] || s->slots[i].buffer) continue;
            s->slots[i].buffer = static_cast<uint8_t*>(malloc(size));
            if (!s->slots[i].buffer) return 0;
        }
        s->bufferSize = static_cast<int32_t>(size);
        s->slots[IMG_MERGE_SOURCE_TO_WORKING].context.sourcePalette = s->source->palette;
        s->slots[IMG_MERGE_DEST_TO_WORKING].context.sourcePalette = s->dest->palette;
        s->slots[IMG_MERGE_WORKING_TO_DEST].context.destPalette = s->dest->palette;
        for (IMGMergeConvertSlot& slot : s->slots)
            slot.context.sourceBitOffset = slot.context.destBitOffset = 0;
    }
    return 1;
}

int32_t BeginDirect(IMGComposeState* s, const IMGRect* rect) {
    MovePieces(s, rect);
    s->solidBytes = 0;
    if (!s->sourceTile->data) {
        const CLRColor* color = IMGTileSolidColor(s->sourceTile);
        if (!color) return 0;
        s->solidBytes = IMGTileColorPixel(s->source->type, color, s->solidColor);
        if (!s->solidBytes || s->solidBytes != s->kernel.sourcePixelSize) return 0;
        s->sourceRow = nullptr;
        if (!ExpandSolidRow(s)) return 0;
    } else {
        s->sourceRow = RowAt(s->sourceTile, s->sourcePiece, s->source->bitsPerPixel);
    }
    if (!s->destTile->data) return 0;
    s->destRow = RowAt(s->destTile, s->destPiece, s->dest->bitsPerPixel);
    return 1;
}

}  // namespace

// The walker skips a walk whose begin fails and goes on: the state keeps
// the failure for the caller.
int32_t IMGMergeBeginFull(void* data, const IMGRect* rect) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    if (BeginFull(s, rect)) return 1;
    s->failed = 1;
    return 0;
}

int32_t IMGMergeBeginDirect(void* data, const IMGRect* rect) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    if (BeginDirect(s, rect)) return 1;
    s->failed = 1;
    return 0;
}

void IMGMergeNextRow(void* data) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    s->destRow += s->destTile->rowBytes;
    if (s->sourceRow) s->sourceRow += s->sourceTile->rowBytes;
    s->rowFetched = 0;
}

namespace {

// One run of a scaled row: the source side is the resampled row at the
// run's column.
int32_t MergeRun(IMGComposeState* s, int32_t x, int32_t count, const IMGBlendWeights* weights);

}  // namespace

int32_t IMGComposeScanRow(IMGComposeState* s, int32_t y) {
    IMGResampleState* r = s->resample;
    if (!r || !s->scanRow) return 0;
    if (!r->masked) return s->scanRow(r, y);
    // The masked scan writes only 0 and 255 into the mask row, and only once
    // every row it needs was fetched: a mask row still holding the mark
    // after a 0 is a failed fetch, a row of 0s a row without weight.
    memset(r->outputMask, 1, size_t(r->pieceWidth));
    if (s->scanRow(r, y)) return 1;
    for (int32_t i = 0; i < r->pieceWidth; ++i)
        if (r->outputMask[i] != 0) return 0;
    return 1;
}

int32_t IMGMergeSpan(void* data, int32_t x, int32_t y, int32_t count, const IMGBlendWeights* weights) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    if (count <= 0 || s->pieceMade) return 1;
    if (!s->scaling) return MergeRun(s, x, count, weights);
    if (!s->rowFetched && s->scanRow) {
        if (!IMGComposeScanRow(s, y)) return 0;
        s->rowFetched = 1;
    }
    IMGResampleState* r = s->resample;
    if (!r->masked) return MergeRun(s, x, count, weights);
    // Pixels that no counted source pixel reached are not laid.
    const uint8_t* mask = r->outputMask + (x - r->pieceLeft);
    for (int32_t i = 0; i < count;) {
        if (!mask[i]) {
            ++i;
            continue;
        }
        int32_t from = i;
        while (i < count && mask[i]) ++i;
        IMGBlendWeights part = {};
        const IMGBlendWeights* w = weights;
        if (weights) {
            part = *weights;
            if (part.row1) part.row1 += from;
            if (part.row2) part.row2 += from;
            w = &part;
        }
        if (!MergeRun(s, x + from, i - from, w)) return 0;
    }
    return 1;
}

namespace {

int32_t MergeRun(IMGComposeState* s, int32_t x, int32_t count, const IMGBlendWeights* weights) {
    int32_t sbits = s->source->bitsPerPixel, dbits = s->dest->bitsPerPixel;
    // Source side: the row at the source column, converted into the working
    // type when the plan asks for it.
    const uint8_t* src;
    IMGMergeConvertSlot& toWorking = s->slots[IMG_MERGE_SOURCE_TO_WORKING];
    if (s->scaling) {
        // The resampled row is in the working type already.
        int64_t bit = static_cast<int64_t>(x - s->resample->pieceLeft) * s->workingBits;
        src = s->resample->output + bit / 8;
        s->kernel.sourceBitOffset = static_cast<int32_t>(bit % 8);
    } else {
        int64_t sourceColumn =
            static_cast<int64_t>(x) + s->sourceRect.left - s->destRect.left - s->sourcePiece.left;
        int64_t sourceBit = sourceColumn * sbits;
        sourceBit += PieceBitOffset(s->sourceTile, s->sourcePiece, sbits);
        src = s->sourceRow + sourceBit / 8;
        s->kernel.sourceBitOffset = static_cast<int32_t>(sourceBit % 8);
    }
    if (!s->scaling && Has(toWorking)) {
        toWorking.context.sourceBitOffset = s->kernel.sourceBitOffset;
        toWorking.convert.convert(&toWorking.context, count, toWorking.buffer, src);
        src = toWorking.buffer;
        s->kernel.sourceBitOffset = 0;
    }
    // Destination side.
    int64_t destBit = static_cast<int64_t>(x - s->destPiece.left) * dbits +
                      PieceBitOffset(s->destTile, s->destPiece, dbits);
    uint8_t* destAt = s->destRow + destBit / 8;
    int32_t destBitOffset = static_cast<int32_t>(destBit % 8);
    uint8_t* dst = destAt;
    s->kernel.destBitOffset = destBitOffset;
    IMGMergeConvertSlot& destIn = s->slots[IMG_MERGE_DEST_TO_WORKING];
    IMGMergeConvertSlot& back = s->slots[IMG_MERGE_WORKING_TO_DEST];
    if (Has(destIn)) {
        destIn.context.sourceBitOffset = destBitOffset;
        destIn.convert.convert(&destIn.context, count, destIn.buffer, destAt);
        dst = destIn.buffer;
        s->kernel.destBitOffset = 0;
    } else if (Has(back)) {
        dst = back.buffer;
        s->kernel.destBitOffset = 0;
    }
    dst += s->destChannelOffset;
    src += s->sourceChannelOffset;
    if (!CallKernel(s, count, dst, src, weights)) return 0;
    if (Has(back)) {
        back.context.destBitOffset = destBitOffset;
        back.convert.convert(&back.context, count, destAt, Has(destIn) ? destIn.buffer : back.buffer);
    }
    return 1;
}

}  // namespace

int32_t IMGMergeSpanDirect(void* data, int32_t x, int32_t, int32_t count, const IMGBlendWeights* weights) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    int32_t dbits = s->dest->bitsPerPixel, sbits = s->source->bitsPerPixel;
    int64_t destBit = static_cast<int64_t>(x - s->destPiece.left) * dbits +
                      PieceBitOffset(s->destTile, s->destPiece, dbits);
    int64_t sourceBit =
        (static_cast<int64_t>(x) + s->sourceRect.left - s->destRect.left - s->sourcePiece.left) * sbits;
    if (s->sourceRow) sourceBit += PieceBitOffset(s->sourceTile, s->sourcePiece, sbits);
    s->kernel.destBitOffset = static_cast<int32_t>(destBit % 8);
    s->kernel.sourceBitOffset = static_cast<int32_t>(sourceBit % 8);
    uint8_t* dst = s->destRow + destBit / 8 + s->destChannelOffset;
    const uint8_t* src = SourceRowStart(s) + sourceBit / 8 + s->sourceChannelOffset;
    return CallKernel(s, count, dst, src, weights);
}

namespace {

// Room on the stack for the rows that one kernel call over a piece gathers.
enum { PIECE_SCRATCH = 4096 };

// Moves n bytes, sizeof(T) <= n <= 2 x sizeof(T), as two moves of T that
// overlap in the middle.
template <typename T>
void MoveOverlapping(uint8_t* to, const uint8_t* from, size_t n) {
    T a, b;
    memcpy(&a, from, sizeof a);
    memcpy(&b, from + n - sizeof b, sizeof b);
    memcpy(to, &a, sizeof a);
    memcpy(to + n - sizeof b, &b, sizeof b);
}

// A move of a few bytes (a row of a narrow piece) without a call. The two
// ranges are apart.
inline void MoveFew(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 16)
        memcpy(to, from, n);
    else if (n >= 8)
        MoveOverlapping<uint64_t>(to, from, n);
    else if (n >= 4)
        MoveOverlapping<uint32_t>(to, from, n);
    else if (n >= 2)
        MoveOverlapping<uint16_t>(to, from, n);
    else if (n == 1)
        *to = *from;
}

// The kernel over `rows` rows of `width` pixels of the piece, the
// destination's from `dst` and the source's from `src` (both at their
// pixels' first byte, before the channel offsets), the source rows
// `srcStep` bytes apart (0: one row of a solid colour for all). The kernels
// are pixel by pixel, so that one call over more pixels gives every pixel
// what a call per row gives it:
// - pieces whose rows fill the row bytes of both tiles (the same distance,
//   a whole number of pixels) are one run of pixels: one call;
// - narrow pieces (the one-pixel edges of composes off the tile grid) have
//   their rows gathered into rows of their own for one call, and the
//   destination's put back; only between tiles of their own memory, as
//   within one tile a row's result may be the source of a later row;
// - else a call per row. (One call over the rows of a wider piece, what
//   lies between them kept aside and put back, measured slower than the
//   calls per row.)
bool KernelOverPiece(IMGComposeState* s, int32_t width, int32_t rows, uint8_t* dst, const uint8_t* src,
                     int32_t srcStep, const IMGBlendWeights* weights) {
    const int32_t dstStep = s->destTile->rowBytes;
    const int32_t dsize = s->kernel.destPixelSize, ssize = s->kernel.sourcePixelSize;
    const int32_t dOff = s->destChannelOffset, sOff = s->sourceChannelOffset;
    const bool bytes = s->dest->bitsPerPixel % 8 == 0 && s->source->bitsPerPixel % 8 == 0;
    const bool gather = bytes && rows > 1 && s->sourceTile->data != s->destTile->data;
    if (bytes && rows > 1 && srcStep == dstStep && dsize == ssize && dstStep == width * dsize)
        return CallKernel(s, width * rows, dst + dOff, src + sOff, weights);
    const size_t dRow = static_cast<size_t>(width) * dsize, sRow = static_cast<size_t>(width) * ssize;
    if (gather && dRow <= 64 && sRow <= 64) {
        const int32_t chunk = static_cast<int32_t>(PIECE_SCRATCH / (dRow > sRow ? dRow : sRow));
        uint8_t d[PIECE_SCRATCH], from[PIECE_SCRATCH];
        for (int32_t r = 0; r < rows; r += chunk) {
            const int32_t n = rows - r < chunk ? rows - r : chunk;
            uint8_t* dAt = dst + static_cast<ptrdiff_t>(r) * dstStep;
            const uint8_t* sAt = src + static_cast<ptrdiff_t>(r) * srcStep;
            for (int32_t i = 0; i < n; ++i) {
                MoveFew(d + i * dRow, dAt + static_cast<ptrdiff_t>(i) * dstStep, dRow);
                MoveFew(from + i * sRow, sAt + static_cast<ptrdiff_t>(i) * srcStep, sRow);
            }
            if (!CallKernel(s, width * n, d + dOff, from + sOff, weights)) return false;
            for (int32_t i = 0; i < n; ++i)
                MoveFew(dAt + static_cast<ptrdiff_t>(i) * dstStep, d + i * dRow, dRow);
        }
        return true;
    }
    for (int32_t r = 0; r < rows; ++r) {
        if (!CallKernel(s, width, dst + dOff, src + sOff, weights)) return false;
        dst += dstStep;
        src += srcStep;
    }
    return true;
}

// The kernel over the whole piece (the walk's one span call).
int32_t RectKernel(IMGComposeState* s, int32_t count, const IMGBlendWeights* weights) {
    int32_t rows = s->destPiece.top - s->destPiece.bottom + 1;
    s->kernel.destBitOffset = PieceBitOffset(s->destTile, s->destPiece, s->dest->bitsPerPixel);
    s->kernel.sourceBitOffset =
        s->sourceRow ? PieceBitOffset(s->sourceTile, s->sourcePiece, s->source->bitsPerPixel) : 0;
    int32_t srcStep = s->sourceRow ? s->sourceTile->rowBytes : 0;
    return KernelOverPiece(s, count, rows, s->destRow, SourceRowStart(s), srcStep, weights) ? 1 : 0;
}

}  // namespace

int32_t IMGMergeRectKernel(void* data, int32_t, int32_t, int32_t count, const IMGBlendWeights*) {
    return RectKernel(static_cast<IMGComposeState*>(data), count, nullptr);
}

int32_t IMGMergeRectWeighted(void* data, int32_t, int32_t, int32_t count, const IMGBlendWeights*) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    const IMGBlendWeights weights = {nullptr, nullptr, static_cast<uint8_t>(Opacity(s))};
    return RectKernel(s, count, &weights);
}

int32_t IMGMergeRectCopy(void* data, int32_t, int32_t, int32_t count, const IMGBlendWeights*) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    int32_t rows = s->destPiece.top - s->destPiece.bottom + 1;
    uint8_t* dst = s->destRow;
    int32_t rowBytes = s->destTile->rowBytes;
    if (!s->sourceRow) {
        for (int32_t r = 0; r < rows; ++r, dst += rowBytes)
            FillPixels(dst, s->solidColor, s->solidBytes, count);
        return 1;
    }
    const uint8_t* src = s->sourceRow;
    int32_t bits = s->dest->bitsPerPixel;
    if (bits % 8) {
        // 1- and 4-bit rows: bit runs from the pieces' own bit positions.
        int32_t dstBit = PieceBitOffset(s->destTile, s->destPiece, bits);
        int32_t srcBit = PieceBitOffset(s->sourceTile, s->sourcePiece, bits);
        for (int32_t r = 0; r < rows; ++r) {
            IMGCopyBits(dst, dstBit, src, srcBit, count * bits);
            NextRows(s, &dst, &src);
        }
        return 1;
    }
    if (count == s->dest->tileWidth && count == s->source->tileWidth && rowBytes == s->sourceTile->rowBytes) {
        memmove(dst, src, static_cast<size_t>(rowBytes) * rows);
        return 1;
    }
    size_t bytes = (static_cast<size_t>(count) * s->dest->bitsPerPixel) / 8;
    for (int32_t r = 0; r < rows; ++r) {
        memmove(dst, src, bytes);
        NextRows(s, &dst, &src);
    }
    return 1;
}

void IMGMergeEnd(void* data) {
    IMGComposeState* s = static_cast<IMGComposeState*>(data);
    if (s->resample) {
        IMGResampleEnd(s->resample);
        FreeBlock(&s->resample);
    }
    s->scanRow = nullptr;
    for (IMGMergeConvertSlot& slot : s->slots) FreeBlock(&slot.buffer);
    s->bufferSize = 0;
    FreeBlock(&s->solidRow);
    s->solidRowSize = 0;
}
