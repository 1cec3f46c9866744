/*
 * Moves colours between colour records, packed pixel bytes and rows of bits, 4-bit or 8-bit
 * palette indices, grey and RGB. Single colours pass first through the model chosen for the pixel
 * type, then through a byte copy that depends on that model. Row functions walk one pixel at a
 * time with the small bit, nibble and entry helpers, and keep no state of their own. Searches
 * towards a palette can build that palette's inverse lookup, which is why those functions take it
 * non-const.
 */
#include "raster/core/imgpixel.h"

#include <string.h>

#include "colour/clrconvert.h"
#include "raster/core/imgkernel.h"
#include "raster/core/imgpalette.h"

namespace {

// Bit 0 is the leftmost pixel, held in the high bit of its byte: bit 10 is in byte 1, shifted
// right by 5.
inline bool BitAt(const uint8_t* row, int32_t bit) { return (row[bit >> 3] >> (7 - (bit & 7))) & 1; }
// Reads and rewrites the whole byte, so neighbouring pixels survive; the destination byte must
// already hold meaningful bits wherever the row covers it only in part.
inline void PutBit(uint8_t* row, int32_t bit, bool on) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (bit & 7));
    row[bit >> 3] = static_cast<uint8_t>(on ? row[bit >> 3] | mask : row[bit >> 3] & ~mask);
}
// Even nibbles are the high half of a byte: for the byte 0x3A, nibble 0 gives 3 and nibble 1 gives
// 10.
inline int32_t NibbleAt(const uint8_t* row, int32_t nibble) {
    uint8_t b = row[nibble >> 1];
    return nibble & 1 ? b & 15 : b >> 4;
}

// Only the upper end is tested, because the callers pass a byte or a nibble, which cannot be
// negative. Entry 0 lies within the record even when the count is 0, so the result always points
// at three readable bytes.
const uint8_t* Entry(const IMGPalette* palette, int32_t index) {
    return palette->entries[index < palette->count ? index : 0];
}

// Equal halves multiply the value by 257, so 0 stays 0 and 255 becomes 65535, the full 16-bit
// range. Byte order does not matter here, as both bytes are the same.
void Put48(uint8_t* dst, const uint8_t* bgr) {
    for (int c = 0; c < 3; ++c) dst[2 * c] = dst[2 * c + 1] = bgr[c];
}

// The uniform palette is answered by arithmetic and needs no lookup; any other kind goes through
// the search, whose first call may allocate.
uint8_t IndexOf(IMGPalette* palette, int32_t red, int32_t green, int32_t blue) {
    if (palette->kind == IMG_PALETTE_KIND_UNIFORM) return IMGUniformPaletteIndex(red, green, blue);
    return IMGPaletteIndexOf(palette, red, green, blue);
}

}  // namespace

int32_t IMGColorModelOfType(int32_t type) {
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_PALETTE:
            return CLR_MODEL_RGB255;
        case IMG_TYPE_CMYK32:
            return CLR_MODEL_CMYK255;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return CLR_MODEL_GRAY255;
        case IMG_TYPE_BITMAP1:
            return CLR_MODEL_BW;
        case IMG_TYPE_LAB24:
            return CLR_MODEL_LAB255;
        case IMG_TYPE_RGB48:
            return CLR_MODEL_RGB48;
        case IMG_TYPE_GRAY16:
            return CLR_MODEL_GRAY16;
    }
    return CLR_MODEL_NONE;
}

// Since out stays untouched for a type without a model, a caller that reads it afterwards must
// have set it beforehand.
CLRColor* IMGColorForType(CLRColor* out, int32_t type, const CLRColor* color) {
    int32_t model = IMGColorModelOfType(type);
    if (model == CLR_MODEL_NONE) return out;
    if (color->model == model) {
        *out = *color;
        return out;
    }
    return CLRConvertColor(out, model, color);
}

// The model alone decides how many bytes are written, from one to four, or six for 48-bit RGB, so
// the pixel buffer must have room for that model. Convert the colour with IMGColorForType first
// when a particular pixel type is the target.
int32_t IMGColorToPixel(uint8_t* pixel, const CLRColor* color) {
    const uint8_t* v = color->value.bytes;
    switch (color->model) {
        case CLR_MODEL_CMYK255:
            memcpy(pixel, v, 4);
            return 1;
        case CLR_MODEL_RGB255:
        case CLR_MODEL_LAB255:
            memcpy(pixel, v, 3);
            return 1;
        case CLR_MODEL_BW:
            // All four value bytes are tested, so the unused ones must be zero for black.
            pixel[0] = (v[0] | v[1] | v[2] | v[3]) != 0 ? 255 : 0;
            return 1;
        case CLR_MODEL_GRAY255:
            pixel[0] = v[0];
            return 1;
        case CLR_MODEL_RGB48:
            // The record splits a 48-bit colour: its word holds the first 16-bit value and the
            // value bytes hold the other two. Shifting puts the word's low byte first whatever the
            // host's byte order.
            pixel[0] = static_cast<uint8_t>(color->word);
            pixel[1] = static_cast<uint8_t>(color->word >> 8);
            memcpy(pixel + 2, v, 4);
            return 1;
        case CLR_MODEL_GRAY16:
            memcpy(pixel, v, 2);
            return 1;
    }
    return 0;
}

// The model is read before anything is written, so the caller must set it. Black and white has no
// case here, although IMGColorToPixel writes it.
int32_t IMGPixelToColor(CLRColor* color, const uint8_t* pixel) {
    uint8_t* v = color->value.bytes;
    switch (color->model) {
        case CLR_MODEL_CMYK255:
            memcpy(v, pixel, 4);
            return 1;
        case CLR_MODEL_RGB255:
        case CLR_MODEL_LAB255:
            memcpy(v, pixel, 3);
            return 1;
        case CLR_MODEL_GRAY255:
            v[0] = pixel[0];
            return 1;
        case CLR_MODEL_RGB48:
            color->word = static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
            memcpy(v, pixel + 2, 4);
            return 1;
        case CLR_MODEL_GRAY16:
            memcpy(v, pixel, 2);
            return 1;
    }
    return 0;
}

// Doing the 16 searches once lets IMGMapNibbleRow work by table alone. Without a lookup, the first
// search goes through IMGPaletteIndexOf, which builds it, and later entries can then use it
// directly.
void IMGBuildNibbleMaps(uint8_t maps[2][16], const IMGPalette* source, IMGPalette* destination) {
    for (int32_t n = 0; n < 16; ++n) {
        uint8_t index = 0;
        if (n < source->count) {
            const uint8_t* e = source->entries[n];
            if (destination->kind == IMG_PALETTE_KIND_VGA)
                index = static_cast<uint8_t>(IMGVgaIndex(e[2], e[1], e[0]));
            else if (destination->inverse)
                index = IMGNearestPaletteIndex(destination->inverse, e[2], e[1], e[0], destination->entries);
            else
                index = IMGPaletteIndexOf(destination, e[2], e[1], e[0]);
        }
        // Only four bits are kept, so the destination's indices must lie below 16 to come through
        // unchanged.
        maps[0][n] = static_cast<uint8_t>(index & 15);
        maps[1][n] = static_cast<uint8_t>((index & 15) << 4);
    }
}

void IMGMapNibbleRow(uint8_t* dst, int32_t dstOffset, const uint8_t* src, int32_t srcOffset,
                     const uint8_t maps[2][16], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t n = NibbleAt(src, srcOffset + i), at = dstOffset + i;
        uint8_t& b = dst[at >> 1];
        // An odd position replaces the low half and an even one the high half. If index 5 maps to
        // 9, the byte 0x77 becomes 0x79 or 0x97.
        b = at & 1 ? static_cast<uint8_t>((b & 0xF0) | maps[0][n])
                   : static_cast<uint8_t>((b & 0x0F) | maps[1][n]);
    }
}

void IMGBitsToBytes(uint8_t* dst, const uint8_t* src, int32_t offset, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = BitAt(src, offset + i) ? 0xFF : 0;
}

void IMGBytesToBits(uint8_t* dst, int32_t offset, const uint8_t* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) PutBit(dst, offset + i, src[i] >= 128);
}

void IMGPaletteRowToBits(uint8_t* dst, int32_t offset, const uint8_t* src, const IMGPalette* palette,
                         int32_t count) {
    // A grey entry of 128 sums to 1280 and sets the bit, while 127 sums to 1270 and clears it. The
    // RGB limit is 5 lower: blue 132, green 127, red 127 sums to 1275, which sets the bit there
    // but not here.
    for (int32_t i = 0; i < count; ++i) PutBit(dst, offset + i, IMGGreySum(Entry(palette, src[i])) >= 1280);
}

void IMGRgbRowToBits(uint8_t* dst, int32_t offset, const uint8_t* src, int32_t count) {
    for (int32_t i = 0; i < count; ++i) PutBit(dst, offset + i, IMGGreySum(src + 3 * i) >= 1275);
}

void IMGBitsToRgbRow(uint8_t* dst, const uint8_t* src, int32_t offset, int32_t count) {
    for (int32_t i = 0; i < count; ++i) memset(dst + 3 * i, BitAt(src, offset + i) ? 0xFF : 0, 3);
}

void IMGPalette8ToRgb24Row(uint8_t* dst, const uint8_t* src, const IMGPalette* palette, int32_t count) {
    for (int32_t i = 0; i < count; ++i) memcpy(dst + 3 * i, Entry(palette, src[i]), 3);
}

void IMGPalette8ToRgb48Row(uint8_t* dst, const uint8_t* src, const IMGPalette* palette, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Put48(dst + 6 * i, Entry(palette, src[i]));
}

void IMGPalette4ToRgb24Row(uint8_t* dst, const uint8_t* src, int32_t nibbleOffset, const IMGPalette* palette,
                           int32_t count) {
    // The offset only picks the half of the first byte: with 1, pixel 0 is the low nibble of byte
    // 0 and pixel 1 the high nibble of byte 1.
    int32_t first = nibbleOffset == 1 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) memcpy(dst + 3 * i, Entry(palette, NibbleAt(src, first + i)), 3);
}

void IMGPalette4ToRgb48Row(uint8_t* dst, const uint8_t* src, int32_t nibbleOffset, const IMGPalette* palette,
                           int32_t count) {
    int32_t first = nibbleOffset == 1 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) Put48(dst + 6 * i, Entry(palette, NibbleAt(src, first + i)));
}

void IMGPalette8ToGrayRow(uint8_t* dst, const uint8_t* src, const IMGPalette* palette, int32_t count) {
    // The weights add up to 10, so the largest sum, 2550, gives 255 and fits the byte; the
    // division rounds down.
    for (int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<uint8_t>(IMGGreySum(Entry(palette, src[i])) / 10);
}

void IMGRgbRowToPalette8(uint8_t* dst, const uint8_t* src, IMGPalette* palette, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = src + 3 * i;
        // Pixels are stored blue first, while the search takes red first, hence the reversed
        // subscripts.
        dst[i] = IndexOf(palette, p[2], p[1], p[0]);
    }
}

void IMGGrayRowToPalette8(uint8_t* dst, const uint8_t* src, IMGPalette* palette, int32_t count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = IndexOf(palette, src[i], src[i], src[i]);
}

void IMGBitsToPalette8Row(uint8_t* dst, const uint8_t* src, int32_t offset, IMGPalette* palette,
                          int32_t count) {
    // Both searches run once per call, before the loop, even for a count of 0.
    uint8_t white = IMGPaletteIndexOf(palette, 255, 255, 255), black = IMGPaletteIndexOf(palette, 0, 0, 0);
    for (int32_t i = 0; i < count; ++i) dst[i] = BitAt(src, offset + i) ? white : black;
}
