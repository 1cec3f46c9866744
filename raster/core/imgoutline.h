// Row kernels that draw outlines of packed 1-bit rows (most significant bit
// first, 1 set): from two or three neighbouring source rows they find the
// pixels on an edge of the set area and OR the result into a destination
// row or store it under the state's masks. They stand in IMGOutlineOpTable
// for an outline operation that picks one; nothing looks the table up yet.
// No Windows header.
#pragma once

#include <stdint.h>

// The kernels' state; they advance the row and destination pointers by the
// bytes they do.
struct IMGOutlineState {
    const uint8_t* above;  // the row above the pixels' row
    const uint8_t* at;     // the pixels' row
    const uint8_t* below;  // the row below (three-row kernels only)
    uint8_t* dst;
    // Aligned source byte j = (row[j] << leftShift) | (row[j + 1] >> rightShift)
    // for the shifting kernels (leftShift 1 to 7, rightShift 8 - leftShift;
    // they read one byte past the last); the plain ones take row[j].
    int32_t leftShift, rightShift;
    uint8_t firstMask;  // destination bits of the first byte inside the row
    uint8_t lastMask;   // destination bits of the last byte inside the row
    uint8_t inputMask;  // source bits of the last byte inside the row
    int32_t lastIndex;  // index of the last byte (count - 1)
};

// A kernel over count destination bytes (the one-byte kernels do one).
typedef void (*IMGOutlineRowOp)(IMGOutlineState* state, int32_t count);

enum {
    IMG_OUTLINE_PAIRS = 12,
    IMG_OUTLINE_OPS = 2 * IMG_OUTLINE_PAIRS,
};

// Pairs of {OR into the destination, masked store}, in this order:
//  0- 7 two-row edge, whole rows: plain, plain with first and last byte,
//       shifted, shifted with first and last byte;
//  8-11 two-row edge, one last byte: plain, shifted;
// 12-15 three-row edge: plain, shifted (first and last byte);
// 16-23 three-row outer outline: as 0-7.
// Two-row edge: a pixel of the `at` row that differs from its right-hand
// neighbour, from the pixel above or from that pixel's right-hand
// neighbour. Edge: a pixel that differs from any of its eight neighbours.
// Outer outline: a clear pixel with a set neighbour. Pixels outside the row
// (before the first byte, after the last, and bits the input mask clears)
// count as clear. The OR form ORs the result into the destination bytes
// (under the masks in the kinds with first and last byte); the masked form
// stores result AND mask OR destination AND NOT mask. Kinds without first
// and last byte write whole bytes.
extern const IMGOutlineRowOp IMGOutlineOpTable[IMG_OUTLINE_OPS];

// The kernels of the table, in its order. "Masked" is the masked store (the
// others OR), "Shifted" aligns the rows by the state's shifts, "Ends" takes
// the first- and last-byte masks, "LastByte" does the one last byte of a row.
extern "C" {
void IMGOutlineEdge2(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2Masked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2Ends(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2EndsMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2Shifted(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2ShiftedMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2ShiftedEnds(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2ShiftedEndsMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2LastByte(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2LastByteMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2ShiftedLastByte(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge2ShiftedLastByteMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdge(IMGOutlineState* state, int32_t count);
void IMGOutlineEdgeMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineEdgeShifted(IMGOutlineState* state, int32_t count);
void IMGOutlineEdgeShiftedMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineOuter(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterEnds(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterEndsMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterShifted(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterShiftedMasked(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterShiftedEnds(IMGOutlineState* state, int32_t count);
void IMGOutlineOuterShiftedEndsMasked(IMGOutlineState* state, int32_t count);
}
