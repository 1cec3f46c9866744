// The packed (MMX) sections of the merge kernels, built in the _mmx.cpp files
// with their own flags. The scalar kernels are the table cells; they hand over
// to these when bit 23 of IMGCpuFeatures is set and clear nothing themselves:
// every section clears the packed-register state before it returns. Each
// gives the scalar kernel's bytes exactly.
#pragma once

#include <stdint.h>

namespace imgmerge {

// Bytewise operations over `words` 8-byte words from the start of both rows
// (dst op src); the invert-destination section never reads src.
void PackedAnd(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedOr(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedXor(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedAndNot(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedInvertDest(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedInvertSource(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedAddSaturate(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedSubtractSaturate(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedDifference(uint8_t* dst, const uint8_t* src, int32_t words);
// Adds ink bytes as light values: NOT(NOT d +sat NOT s).
void PackedAddLight(uint8_t* dst, const uint8_t* src, int32_t words);

// Channel k of the source replaces channel k of the destination; RGB24 words
// come three to a group of 8 pixels, CMYK32 words hold two pixels.
void PackedRGB24Channel0(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedRGB24Channel1(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedRGB24Channel2(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedCMYK32Channel0(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedCMYK32Channel1(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedCMYK32Channel2(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedCMYK32Channel3(uint8_t* dst, const uint8_t* src, int32_t words);

// LAB24 lighter and darker, three words per group of 8 pixels: whole source
// pixels replace destination pixels whose lightness (byte 0) is lower
// (lighter) or higher (darker) than the source's.
void PackedLab24Lighter(uint8_t* dst, const uint8_t* src, int32_t words);
void PackedLab24Darker(uint8_t* dst, const uint8_t* src, int32_t words);

// Copy blends by weight rows: each channel byte becomes Q(s w + d (255 - w))
// with the packed division Q. RGB24: groups of 8 pixels, w = row1[i], or
// Q(row1[i] row2[i]) when row2 is given. CMYK32: pairs of pixels, w = row1[i].
void PackedRGB24CopyBlend(uint8_t* dst, const uint8_t* src, const uint8_t* row1, const uint8_t* row2,
                          int32_t groups);
void PackedCMYK32CopyBlend(uint8_t* dst, const uint8_t* src, const uint8_t* row1, int32_t pairs);

}  // namespace imgmerge
