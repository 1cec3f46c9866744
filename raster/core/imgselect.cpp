// Kernel selection: the fill, merge and channel tables by pixel type, the
// weighting slots an operation uses and the check of a record against them.
#include "raster/core/imgengine.h"
#include "raster/core/imgkernel.h"

namespace {

// The table of a type group, or null for a type without tables (HEXACHROME48,
// PALETTE of 1 and 4 bits, unknown codes). The processor plays no part.
template <typename Pick>
const IMGRowOps* SelectTable(int32_t type, int32_t bits, Pick pick) {
    switch (type) {
        case IMG_TYPE_RGB24:
            return pick(0);
        case IMG_TYPE_CMYK32:
            return pick(1);
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return pick(2);
        case IMG_TYPE_BITMAP1:
            return pick(3);
        case IMG_TYPE_PALETTE:
            return bits == 8 ? pick(4) : nullptr;
        case IMG_TYPE_LAB24:
            return pick(5);
        case IMG_TYPE_RGB48:
            return pick(6);
        case IMG_TYPE_GRAY16:
            return pick(7);
        default:
            return nullptr;
    }
}

const IMGRowOps* const kFillTables[8] = {IMGFillOpTableRGB24,   IMGFillOpTableCMYK32,   IMGFillOpTableGray8,
                                         IMGFillOpTableBitmap1, IMGFillOpTablePalette8, IMGFillOpTableLab24,
                                         IMGFillOpTableRGB48,   IMGFillOpTableGray16};
const IMGRowOps* const kMergeTables[8] = {
    IMGMergeOpTableRGB24,    IMGMergeOpTableCMYK32, IMGMergeOpTableGray8, IMGMergeOpTableBitmap1,
    IMGMergeOpTablePalette8, IMGMergeOpTableLab24,  IMGMergeOpTableRGB48, IMGMergeOpTableGray16};

}  // namespace

const IMGRowOps* IMGSelectFillOps(int32_t type, int32_t bits, int32_t mode) {
    return SelectTable(type, bits, [mode](int group) { return &kFillTables[group][mode]; });
}

const IMGRowOps* IMGSelectMergeOps(int32_t type, int32_t bits, int32_t mode) {
    return SelectTable(type, bits, [mode](int group) { return &kMergeTables[group][mode]; });
}

const IMGRowOps* IMGSelectChannelOps(int32_t sourceType, int32_t mode) {
    if (mode < 0 || mode >= IMG_MODE_COUNT) return nullptr;
    return &(IMGHasWordSamples(sourceType) ? IMGChannelOpTable16 : IMGChannelOpTable8)[mode];
}

void IMGWeightingSlots(int32_t opacity, int32_t slots[3]) {
    bool plain = opacity == 255;
    slots[0] = plain ? IMG_WEIGHT_NONE : IMG_WEIGHT_OPACITY;
    slots[1] = plain ? IMG_WEIGHT_ROW : IMG_WEIGHT_ROW_OPACITY;
    slots[2] = plain ? IMG_WEIGHT_ROW2 : IMG_WEIGHT_ROW2_OPACITY;
}

int32_t IMGCheckRowOps(const IMGRowOps* ops, int32_t weighted) {
    if (!ops || !ops->cells[IMG_WEIGHT_NONE].any) return IMG_OPS_UNSUPPORTED;
    bool allNothing = true;
    for (const IMGKernelCell& cell : ops->cells) {
        if (weighted && !cell.any) return IMG_OPS_UNSUPPORTED;
        if (!IMGIsNoOperation(cell)) allNothing = false;
    }
    if (IMGIsNoOperation(ops->cells[IMG_WEIGHT_NONE]) && (!weighted || allNothing)) return IMG_OPS_NOTHING;
    return IMG_OPS_RUN;
}
