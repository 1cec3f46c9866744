// The wide (SSE2) sections of the fill kernels' own, built in fill_sse2.cpp
// with its own flags; the kernels reach them through fillwide.h. (The scalar
// headers stay out of that file: their inline code must not be built with
// the SSE2 flags.)
#pragma once

#include <stdint.h>

namespace imgfill {

// The standard blend of a constant colour into `bytes` bytes of dst (a
// multiple of 48) with one weight w: each byte becomes Q(c w + d (255 - w)),
// c the byte of the 48-byte pattern at the same place modulo 48 (16 pixels of
// 3 bytes, 12 of 4 or 48 of 1), Q the multiply table's division.
void WideFillBlend(uint8_t* dst, const uint8_t* pattern48, int weight, int32_t bytes);

// The plain modes that are one saturating byte operation, d op c: add,
// subtract (d - c), difference, the larger and the smaller byte, and add on
// light values, 255 - ((255 - d) + (255 - c)) saturated.
enum WideFillOp { kFillAdd, kFillSubtract, kFillDifference, kFillLighter, kFillDarker, kFillAddInk };

// The plain mode `op` of a constant colour over `bytes` bytes of dst (a
// multiple of 48), the colour's bytes from the 48-byte pattern as above.
void WideFillBytewise(int op, uint8_t* dst, const uint8_t* pattern48, int32_t bytes);

// Lays the pixel of 4 bytes over `bytes` bytes of dst as count = bytes / 4
// pixels: the bytes before the first 16-byte boundary one by one, then
// aligned 16-byte stores of the pattern turned to that boundary, then the
// last bytes; the same bytes as storing pixel after pixel.
void WideFillStore(uint8_t* dst, const uint8_t* pixel, int32_t bytes);

}  // namespace imgfill
