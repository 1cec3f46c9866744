// Colour records and pixels: the colour model of each pixel type, a colour
// record's pixel bytes and back, and the row functions between palette
// indices, bits, grey and RGB that the converters share. No Windows header.
#pragma once

#include <stdint.h>

#include "raster/core/clrcolor.h"

struct IMGPalette;

// The colour model of a pixel type's pixels (RGB24 and PALETTE RGB 0..255,
// CMYK32 CMYK 0..255, GRAY8 and MASK8 grey, BITMAP1 black and white, LAB24
// LAB 0..255, RGB48 and GRAY16 their 16-bit models), or CLR_MODEL_NONE for a
// type without one (Hexachrome).
int32_t IMGColorModelOfType(int32_t type);
// The colour in the type's model: copied when it is in it already, else
// converted; a type without model leaves out unchanged. Returns out.
CLRColor* IMGColorForType(CLRColor* out, int32_t type, const CLRColor* color);

// Writes the pixel bytes of the record's colour and returns 1, or returns 0
// and writes nothing for a model it does not know: CMYK 0..255 four bytes
// (c, m, y, k); RGB 0..255 and LAB 0..255 three bytes; black and white one
// byte, 255 when any value byte is set; grey one byte; 48-bit RGB three
// 16-bit values (blue, green, red), 16-bit grey one, low byte first.
int32_t IMGColorToPixel(uint8_t* pixel, const CLRColor* color);
// The reverse into a record whose model is set (CMYK, RGB and LAB 0..255,
// grey, 48-bit RGB, 16-bit grey): 1, or 0 and nothing written for another
// model.
int32_t IMGPixelToColor(CLRColor* color, const uint8_t* pixel);

// Grey sum of a colour or palette entry (bytes blue, green, red):
// blue + 6 x green + 3 x red; a tenth of it is the grey.
inline int32_t IMGGreySum(const uint8_t* bgr) { return bgr[0] + 6 * bgr[1] + 3 * bgr[2]; }

// The destination palette's index of each of the source palette's first 16
// entries (missing entries: 0), as is (maps[0]) and shifted left by 4
// (maps[1]): by the VGA rule for a VGA palette, else by its inverse lookup.
void IMGBuildNibbleMaps(uint8_t maps[2][16], const IMGPalette* source, IMGPalette* destination);
// Count 4-bit indices from nibble srcOffset (0 high, 1 low) of src to
// nibble dstOffset of dst through the maps; the other nibble of a partly
// written byte keeps its value.
void IMGMapNibbleRow(uint8_t* dst, int32_t dstOffset, const uint8_t* src, int32_t srcOffset,
                     const uint8_t maps[2][16], int32_t count);

// Bits from bit offset (0 to 7) on to bytes: 0xFF for a set bit, else 0.
void IMGBitsToBytes(uint8_t* dst, const uint8_t* src, int32_t offset, int32_t count);
// Bytes to bits from bit offset on: set for 128 or more; the destination's
// other bits keep their values.
void IMGBytesToBits(uint8_t* dst, int32_t offset, const uint8_t* src, int32_t count);
// 8-bit indices to bits: set when the entry's grey sum is 1,280 or more.
void IMGPaletteRowToBits(uint8_t* dst, int32_t offset, const uint8_t* src, const IMGPalette* palette,
                         int32_t count);
// RGB24 to bits: set when the grey sum is 1,275 or more.
void IMGRgbRowToBits(uint8_t* dst, int32_t offset, const uint8_t* src, int32_t count);
// Bits to RGB24 white or black.
void IMGBitsToRgbRow(uint8_t* dst, const uint8_t* src, int32_t offset, int32_t count);
// 8-bit and 4-bit indices to RGB24 or RGB48 entry colours (an index at or
// past the count takes entry 0; 48 bits repeat each byte in both halves).
// 4-bit indices start at the high nibble unless nibbleOffset is 1.
void IMGPalette8ToRgb24Row(uint8_t* dst, const uint8_t* src, const IMGPalette* palette, int32_t count);
void IMGPalette8ToRgb48Row(uint8_t* dst, const uint8_t* src, const IMGPalette* palette, int32_t count);
void IMGPalette4ToRgb24Row(uint8_t* dst, const uint8_t* src, int32_t nibbleOffset, const IMGPalette* palette,
                           int32_t count);
void IMGPalette4ToRgb48Row(uint8_t* dst, const uint8_t* src, int32_t nibbleOffset, const IMGPalette* palette,
                           int32_t count);
// 8-bit indices to grey bytes: the entry's grey sum / 10.
void IMGPalette8ToGrayRow(uint8_t* dst, const uint8_t* src, const IMGPalette* palette, int32_t count);
// RGB24 and grey bytes to 8-bit indices: the uniform palette by its rule,
// any other by its inverse lookup (built on first use).
void IMGRgbRowToPalette8(uint8_t* dst, const uint8_t* src, IMGPalette* palette, int32_t count);
void IMGGrayRowToPalette8(uint8_t* dst, const uint8_t* src, IMGPalette* palette, int32_t count);
// Bits to the palette's index of white (set) and black (clear).
void IMGBitsToPalette8Row(uint8_t* dst, const uint8_t* src, int32_t offset, IMGPalette* palette,
                          int32_t count);
