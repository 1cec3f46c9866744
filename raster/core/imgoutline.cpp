#include "raster/core/imgoutline.h"

namespace {

enum Rule { EDGE2, EDGE, OUTER };

template <bool Shift>
inline uint8_t Aligned(const IMGOutlineState* s, const uint8_t* row, int32_t j) {
    uint32_t v = row[j];
    if (Shift) v = ((v << s->leftShift) | (row[j + 1] >> s->rightShift)) & 0xFF;
    if (j == s->lastIndex) v &= s->inputMask;
    return static_cast<uint8_t>(v);
}

// The bytes of one row around byte j: the byte and its pixels' left and
// right neighbours, the outside bits clear.
struct Around {
    uint8_t c, left, right;
};
template <bool Shift>
inline Around Neighbours(const IMGOutlineState* s, const uint8_t* row, int32_t j, int32_t count) {
    uint8_t c = Aligned<Shift>(s, row, j);
    uint8_t previous = j > 0 ? Aligned<Shift>(s, row, j - 1) : 0;
    uint8_t next = j + 1 < count && j < s->lastIndex ? Aligned<Shift>(s, row, j + 1) : 0;
    return {c, static_cast<uint8_t>((c >> 1) | (previous << 7)),
            static_cast<uint8_t>((c << 1) | (next >> 7))};
}

template <Rule R, bool Shift>
inline uint8_t Result(const IMGOutlineState* s, int32_t j, int32_t count) {
    Around at = Neighbours<Shift>(s, s->at, j, count);
    Around up = Neighbours<Shift>(s, s->above, j, count);
    uint8_t c = at.c;
    if (R == EDGE2) return static_cast<uint8_t>((c ^ at.right) | (c ^ up.c) | (c ^ up.right));
    Around down = Neighbours<Shift>(s, s->below, j, count);
    uint8_t any = static_cast<uint8_t>(at.left | at.right | up.c | up.left | up.right | down.c | down.left |
                                       down.right);
    if (R == OUTER) return static_cast<uint8_t>(~c & any);
    uint8_t all = static_cast<uint8_t>(at.left & at.right & up.c & up.left & up.right & down.c & down.left &
                                       down.right);
    // Differs from some neighbour: set with a clear neighbour, or clear
    // with a set one.
    return static_cast<uint8_t>((c & ~all) | (~c & any));
}

inline void Put(uint8_t* d, uint8_t result, uint8_t mask, bool masked) {
    *d = masked ? static_cast<uint8_t>((result & mask) | (*d & ~mask))
                : static_cast<uint8_t>(*d | (result & mask));
}

// Whole rows: count bytes; with Ends the first and last byte take the
// state's masks.
template <Rule R, bool Masked, bool Shift, bool Ends>
void Row(IMGOutlineState* s, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        uint8_t mask = 0xFF;
        if (Ends && j == 0) mask &= s->firstMask;
        if (Ends && j == count - 1) mask &= s->lastMask;
        Put(s->dst + j, Result<R, Shift>(s, j, count), mask, Masked);
    }
    s->above += count;
    s->at += count;
    if (R != EDGE2) s->below += count;
    s->dst += count;
}

// One byte, the last of its row, under both masks (the state's last index
// is taken as 0: the pointers stand at that byte).
template <Rule R, bool Masked, bool Shift>
void OneByte(IMGOutlineState* s, int32_t) {
    int32_t last = s->lastIndex;
    s->lastIndex = 0;
    Row<R, Masked, Shift, true>(s, 1);
    s->lastIndex = last;
}

}  // namespace

// The kernels by name, each one walk of a rule.
#define IMG_OUTLINE_KERNEL(name, ...) \
    void name(IMGOutlineState* s, int32_t count) { __VA_ARGS__(s, count); }
IMG_OUTLINE_KERNEL(IMGOutlineEdge2, Row<EDGE2, false, false, false>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2Masked, Row<EDGE2, true, false, false>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2Ends, Row<EDGE2, false, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2EndsMasked, Row<EDGE2, true, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2Shifted, Row<EDGE2, false, true, false>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2ShiftedMasked, Row<EDGE2, true, true, false>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2ShiftedEnds, Row<EDGE2, false, true, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2ShiftedEndsMasked, Row<EDGE2, true, true, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2LastByte, OneByte<EDGE2, false, false>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2LastByteMasked, OneByte<EDGE2, true, false>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2ShiftedLastByte, OneByte<EDGE2, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge2ShiftedLastByteMasked, OneByte<EDGE2, true, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdge, Row<EDGE, false, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdgeMasked, Row<EDGE, true, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdgeShifted, Row<EDGE, false, true, true>)
IMG_OUTLINE_KERNEL(IMGOutlineEdgeShiftedMasked, Row<EDGE, true, true, true>)
IMG_OUTLINE_KERNEL(IMGOutlineOuter, Row<OUTER, false, false, false>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterMasked, Row<OUTER, true, false, false>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterEnds, Row<OUTER, false, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterEndsMasked, Row<OUTER, true, false, true>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterShifted, Row<OUTER, false, true, false>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterShiftedMasked, Row<OUTER, true, true, false>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterShiftedEnds, Row<OUTER, false, true, true>)
IMG_OUTLINE_KERNEL(IMGOutlineOuterShiftedEndsMasked, Row<OUTER, true, true, true>)
#undef IMG_OUTLINE_KERNEL

// Pairs of {OR, masked store}.
const IMGOutlineRowOp IMGOutlineOpTable[IMG_OUTLINE_OPS] = {
    // 0-1 two-row edge
    IMGOutlineEdge2,
    IMGOutlineEdge2Masked,
    // 2-3 with first and last byte
    IMGOutlineEdge2Ends,
    IMGOutlineEdge2EndsMasked,
    // 4-5 shifted
    IMGOutlineEdge2Shifted,
    IMGOutlineEdge2ShiftedMasked,
    // 6-7 shifted, first and last byte
    IMGOutlineEdge2ShiftedEnds,
    IMGOutlineEdge2ShiftedEndsMasked,
    // 8-9 two-row edge, the last byte
    IMGOutlineEdge2LastByte,
    IMGOutlineEdge2LastByteMasked,
    // 10-11 shifted
    IMGOutlineEdge2ShiftedLastByte,
    IMGOutlineEdge2ShiftedLastByteMasked,
    // 12-13 edge, first and last byte
    IMGOutlineEdge,
    IMGOutlineEdgeMasked,
    // 14-15 shifted
    IMGOutlineEdgeShifted,
    IMGOutlineEdgeShiftedMasked,
    // 16-17 outer outline
    IMGOutlineOuter,
    IMGOutlineOuterMasked,
    // 18-19 with first and last byte
    IMGOutlineOuterEnds,
    IMGOutlineOuterEndsMasked,
    // 20-21 shifted
    IMGOutlineOuterShifted,
    IMGOutlineOuterShiftedMasked,
    // 22-23 shifted, first and last byte
    IMGOutlineOuterShiftedEnds,
    IMGOutlineOuterShiftedEndsMasked,
};
static_assert(sizeof IMGOutlineOpTable / sizeof IMGOutlineOpTable[0] == IMG_OUTLINE_OPS, "12 pairs");
