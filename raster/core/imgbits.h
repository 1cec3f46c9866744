// Bit runs of packed 1-bit rows, most significant bit first: what the BITMAP1
// fill kernels set and clear through. A run starts at a first bit counted
// from the most significant bit of the byte the row pointer addresses; bits
// outside the run never change, and a count of 0 changes nothing.
#pragma once

#include <stdint.h>

// Sets (set not 0) or clears the count bits from firstBit on (firstBit may
// pass 7: the row moves on firstBit / 8 bytes first). Whole bytes between
// the two ends are stored four at a time where they can.
void IMGSetBitSpan(uint8_t* row, int32_t firstBit, int32_t count, int32_t set);
// Sets or clears the bit of each of the count pixels whose weight byte is not
// 0 (firstBit 0 to 7).
void IMGSetBitsWhere(uint8_t* row, int32_t firstBit, const uint8_t* weights, int32_t count, int32_t set);
// The same for the pixels whose bytes in both weight rows are not 0.
void IMGSetBitsWhereBoth(uint8_t* row, int32_t firstBit, const uint8_t* weights1, const uint8_t* weights2,
                         int32_t count, int32_t set);

// Aligns count bits that start at bit `offset` (0 to 7) of src to a byte
// boundary: destination byte k = (src[k] << offset) | (src[k + 1] >> (8 -
// offset)); the last byte reads src[k + 1] only when the run reaches it.
// Bits past the run in the last destination byte are not defined.
void IMGAlignBits(uint8_t* dst, const uint8_t* src, int32_t offset, int32_t count);
// Copies count bits from bit srcOffset of src to bit dstOffset of dst
// (offsets may pass 7); every destination bit outside the run keeps its
// value. Works through a fixed buffer on the stack in chunks, so it cannot
// fail; the two runs must not overlap.
void IMGCopyBits(uint8_t* dst, int32_t dstOffset, const uint8_t* src, int32_t srcOffset, int32_t count);

// Constant tables of the bits of a byte (most significant bit first):
// bits set, the position of the first set and of the first clear bit (8
// for none), and the length of the run of equal bits that starts at each
// position.
struct IMGBitTables {
    uint8_t count[256];
    uint8_t firstSet[256];
    uint8_t firstClear[256];
    uint8_t runFrom[8][256];
};
extern const IMGBitTables IMGTheBitTables;
// The tables, for callers that ask for them by function.
const IMGBitTables* IMGBuildBitTables();
