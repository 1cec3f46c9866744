/*
 * Converts blocks of pixel rows between packed 1- and 4-bit, byte, 16-bit, 24-, 32- and 48-bit
 * layouts, by index maps, palette lookups or nearest-colour searches. The converters that take an
 * operation context fold any bit offsets they use into the row pointers, then pass a per-row
 * lambda to one shared loop that reports progress. Their result is 0 when that loop is cancelled
 * or the arguments are refused, and rows written before a cancel stay written. Packed destinations
 * mostly go through two writers that merge partly covered edge bytes. The RGB-to-palette
 * dispatcher picks the cheapest matching converter and owns the lifetime of a temporary inverse
 * lookup. The plain sample wideners and narrowers run without progress and return nothing.
 */
#include <string.h>

#include "raster/core/imgbits.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/imgpixel.h"
#include "raster/core/imgprogress.h"

// The row converters of pixel-type conversion. Each walks height rows of
// width pixels; 1- and 4-bit rows are read and written at their bit
// offsets, and the bits of a partly covered first or last byte that lie
// outside the run are written back as they were.
namespace {

// Bit 0 is the top bit of the first byte. Bit 10 is in byte 1 (10 >> 3) and is shifted down by 5
// (7 - 2).
inline bool BitAt(const uint8_t* row, int32_t bit) { return (row[bit >> 3] >> (7 - (bit & 7))) & 1; }
// Even nibbles are the high half of a byte and odd ones the low half, so nibble 3 is the low half
// of byte 1.
inline int32_t NibbleAt(const uint8_t* row, int32_t nibble) {
    uint8_t b = row[nibble >> 1];
    return nibble & 1 ? b & 15 : b >> 4;
}

// Moves a pointer to the byte of its bit offset and leaves the offset 0..7.
template <class T>
inline void Normalise(T*& row, int32_t& bitOffset) {
    // The pointer must move before the mask drops the whole-byte part of the offset: 13 advances
    // one byte and leaves 5. Both parameters are references, so the caller's own variables change,
    // and the row lambdas, which capture by reference, see the folded values.
    row += bitOffset >> 3;
    bitOffset &= 7;
}

// Writes count bits from bit `offset` (0..7) of dst, bit i being bitOf(i);
// whole bytes are assembled and stored at once.
template <class BitOf>
void WriteBits(uint8_t* dst, int32_t offset, int32_t count, BitOf bitOf) {
    // The run is split into a partial first byte, whole bytes and a partial last byte. Offset 6
    // with count 12 gives 2 bits, one whole byte and 2 bits. bitOf is called once for each i, in
    // rising order.
    int32_t i = 0;
    // An aligned run skips this step, as its first byte belongs to one of the later steps. A run
    // can also end inside this byte: offset 2 with count 3 touches bits 2 to 4 only, and then i
    // equals count, so neither later step reads or writes the next byte.
    if (offset) {
        uint8_t b = *dst;
        for (int32_t bit = offset; bit < 8 && i < count; ++bit, ++i) {
            uint8_t mask = static_cast<uint8_t>(0x80 >> bit);
            b = static_cast<uint8_t>(bitOf(i) ? b | mask : b & ~mask);
        }
        *dst++ = b;
    }
    // Each of these bytes is covered completely, so the old content is not read.
    for (; count - i >= 8; i += 8) {
        uint32_t v = 0;
        // Shifting left before each insert makes the first pixel of the eight the top bit.
        for (int32_t k = 0; k < 8; ++k) v = v << 1 | (bitOf(i + k) ? 1u : 0u);
        *dst++ = static_cast<uint8_t>(v);
    }
    // dst is byte-aligned by now, so the last 1 to 7 bits start at the top bit. The old byte is
    // loaded to keep the bits below them. The test also avoids touching a byte past the run when
    // nothing is left.
    if (i < count) {
        uint8_t b = *dst;
        for (int32_t bit = 0; i < count; ++bit, ++i) {
            uint8_t mask = static_cast<uint8_t>(0x80 >> bit);
            b = static_cast<uint8_t>(bitOf(i) ? b | mask : b & ~mask);
        }
        *dst = b;
    }
}

// Writes count 4-bit values from nibble `first` (0 high, 1 low) of dst.
template <class NibbleOf>
void WriteNibbles(uint8_t* dst, int32_t first, int32_t count, NibbleOf nibbleOf) {
    // Starting at nibble 1 with count 4 writes a low half, one whole byte and a high half. The two
    // nibbleOf calls that form a whole byte may run in either order, so nibbleOf must not depend
    // on being called in sequence.
    int32_t i = 0;
    // The count test keeps an empty run from calling nibbleOf(0) and from touching dst. Here and
    // below, the mask with 15 stops a larger value from spilling into the neighbouring pixel.
    if (first && count > 0) {
        *dst = static_cast<uint8_t>((*dst & 0xF0) | (nibbleOf(0) & 15));
        ++dst;
        i = 1;
    }
    for (; count - i >= 2; i += 2)
        *dst++ = static_cast<uint8_t>((nibbleOf(i) & 15) << 4 | (nibbleOf(i + 1) & 15));
    // An odd remainder takes the high half, and the low half, which lies outside the run, is kept.
    if (i < count) *dst = static_cast<uint8_t>((*dst & 0x0F) | (nibbleOf(i) & 15) << 4);
}

// Runs row(y) for y = 0..height-1 under the row progress of the context: a
// report before the first row and as the schedule says; 0 when one cancels.
template <class Row>
int32_t EachRow(IMGOpContext* context, int32_t width, int32_t height, Row row) {
    // An empty area counts as success and makes no progress report. It also means that row
    // functions may rely on a width of at least 1.
    if (width <= 0 || height <= 0) return 1;
    IMGRowProgress progress;
    // The total is the number of rows. A cancel here returns before any row has been written.
    if (!IMGRowProgressBegin(&progress, context, static_cast<uint32_t>(height))) return 0;
    for (int32_t y = 0; y < height; ++y) {
        row(y);
        // The check follows the write, so a cancel reported after row y leaves rows 0 to y
        // converted. Even a cancel after the last row returns 0.
        if (!IMGRowProgressAdvance(&progress, 1)) return 0;
    }
    return 1;
}

// The three channels weigh the same, and no root is taken because the results are only compared.
// The largest value is 3 * 255 * 255 = 195075, well within 32 bits.
inline int32_t SquaredDistance(const uint8_t* a, const uint8_t* b) {
    int32_t d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// The palette's nearest index of an RGB24 pixel (bytes blue, green, red):
// through its inverse lookup, or IMGPaletteIndexOf without one.
inline uint8_t NearestIndex(IMGPalette* palette, const uint8_t* bgr) {
    // The test is repeated for each pixel, so if the fallback leaves a lookup behind, later pixels
    // use it. That possible change is why the palette is not const. The bytes are passed in
    // reverse because both calls take red first.
    if (palette->inverse)
        return IMGNearestPaletteIndex(palette->inverse, bgr[2], bgr[1], bgr[0], palette->entries);
    return IMGPaletteIndexOf(palette, bgr[2], bgr[1], bgr[0]);
}

// Clears the run of every row: a palette of one entry has index 0 only.
int32_t ClearBitRows(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                     int32_t width, int32_t height) {
    Normalise(dst, dstBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        // The row index is widened before the multiplication, here and in the other converters, so
        // that with 64-bit pointers a large area does not overflow 32 bits: row 40000 at a stride
        // of 60000 is 2,400,000,000 bytes in. A negative stride walks upwards through memory.
        IMGSetBitSpan(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset, width, 0);
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Index maps
// ---------------------------------------------------------------------------

int32_t IMGMapBitsToBits(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                         const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                         int32_t height, const uint8_t* map) {
    Normalise(dst, dstBitOffset);
    Normalise(src, srcBitOffset);
    // Any nonzero map entry counts as 1, which leaves four cases: 0,0 clears the run, 1,1 sets it,
    // 0,1 copies it and 1,0 copies it inverted. The whole row can then go through one span routine
    // instead of a lookup for each pixel.
    bool zero = map[0] != 0, one = map[1] != 0;
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // With equal entries the source value makes no difference, so its pixels are never read.
        if (zero == one)
            IMGSetBitSpan(d, dstBitOffset, width, one);
        else if (one)
            IMGCopyBits(d, dstBitOffset, s, srcBitOffset, width);
        else
            IMGCopyBitsInverted(d, dstBitOffset, s, srcBitOffset, width);
    });
}

// The map has one entry for each bit value, and only the low 4 bits of an entry reach the
// destination.
int32_t IMGExpandBitsTo4(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                         const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                         int32_t height, const uint8_t* map) {
    Normalise(dst, dstBitOffset);
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // After folding, a 4-bit destination has offset 0 or 4, and the shift turns that into
        // nibble 0 (high) or 1 (low).
        WriteNibbles(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset >> 2, width,
                     [&](int32_t i) { return map[BitAt(s, srcBitOffset + i)]; });
    });
}

// The unnamed destination offset is ignored, so dst must already point at the byte of the first
// pixel. The output is eight times as large as the input, so converting in place would overwrite
// source bits before they are read.
int32_t IMGExpandBitsTo8(IMGOpContext* context, uint8_t* dst, int32_t, int32_t dstStride, const uint8_t* src,
                         int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                         const uint8_t* map) {
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        for (int32_t i = 0; i < width; ++i) d[i] = map[BitAt(s, srcBitOffset + i)];
    });
}

int32_t IMGExpandBitsTo16(IMGOpContext* context, uint8_t* dst, int32_t, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t* map) {
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // Storing the map byte twice scales 8 bits to 16 by 257: 0 stays 0, 0x80 becomes 0x8080
        // and 255 becomes 65535. Since both bytes are equal, the result does not depend on byte
        // order. Each row takes 2 * width bytes.
        for (int32_t i = 0; i < width; ++i) d[2 * i] = d[2 * i + 1] = map[BitAt(s, srcBitOffset + i)];
    });
}

// The map needs 16 entries, one for each nibble value, and any nonzero entry sets the destination
// bit.
int32_t IMGMapNibblesToBits(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                            const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                            int32_t height, const uint8_t* map) {
    Normalise(dst, dstBitOffset);
    Normalise(src, srcBitOffset);
    // A source offset of 12 has become one byte plus 4 bits by now, so first is 1 and pixel 0 is
    // the low half of the second byte.
    int32_t first = srcBitOffset >> 2;
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        WriteBits(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset, width,
                  [&](int32_t i) { return map[NibbleAt(s, first + i)] != 0; });
    });
}

// The map is indexed by the source nibble, and its full byte is stored, with no mask to 4 bits.
// The destination offset is ignored.
int32_t IMGMapNibblesToBytes(IMGOpContext* context, uint8_t* dst, int32_t, int32_t dstStride,
                             const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                             int32_t height, const uint8_t* map) {
    Normalise(src, srcBitOffset);
    int32_t first = srcBitOffset >> 2;
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        for (int32_t i = 0; i < width; ++i) d[i] = map[NibbleAt(s, first + i)];
    });
}

int32_t IMGMapNibblesToWords(IMGOpContext* context, uint8_t* dst, int32_t, int32_t dstStride,
                             const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                             int32_t height, const uint8_t* map) {
    Normalise(src, srcBitOffset);
    int32_t first = srcBitOffset >> 2;
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // The mapped byte fills both halves of the 16-bit sample, as in IMGExpandBitsTo16.
        for (int32_t i = 0; i < width; ++i) d[2 * i] = d[2 * i + 1] = map[NibbleAt(s, first + i)];
    });
}

// The source offset is ignored, since an 8-bit pixel starts on a byte. The map is indexed by the
// raw source byte, so it needs all 256 entries even when fewer values are expected.
int32_t IMGMapBytesToBits(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                          const uint8_t* src, int32_t, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t* map) {
    Normalise(dst, dstBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        WriteBits(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset, width,
                  [&](int32_t i) { return map[s[i]] != 0; });
    });
}

int32_t IMGMapBytesToNibbles(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                             const uint8_t* src, int32_t, int32_t srcStride, int32_t width, int32_t height,
                             const uint8_t* map) {
    Normalise(dst, dstBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // Three pixels at bit offset 4 fill the low half of the first byte and the whole second
        // byte. The high half of the first byte is kept.
        WriteNibbles(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset >> 2, width,
                     [&](int32_t i) { return map[s[i]]; });
    });
}

int32_t IMGMapBytesToBytes(IMGOpContext* context, uint8_t* dst, int32_t, int32_t dstStride,
                           const uint8_t* src, int32_t, int32_t srcStride, int32_t width, int32_t height,
                           const uint8_t* map) {
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // Each byte is read before the same position is written, so source and destination may be
        // the same rows with the same stride.
        for (int32_t i = 0; i < width; ++i) d[i] = map[s[i]];
    });
}

int32_t IMGMapBytesToWords(IMGOpContext* context, uint8_t* dst, int32_t, int32_t dstStride,
                           const uint8_t* src, int32_t, int32_t srcStride, int32_t width, int32_t height,
                           const uint8_t* map) {
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // Unlike the byte-to-byte case this cannot run in place: pixel 0 writes bytes 0 and 1
        // before source byte 1 has been read.
        for (int32_t i = 0; i < width; ++i) d[2 * i] = d[2 * i + 1] = map[s[i]];
    });
}

int32_t IMGMapNibblesToNibbles(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                               const uint8_t* src, int32_t srcBitOffset, int32_t srcStride, int32_t width,
                               int32_t height, const IMGPalette* sourcePalette,
                               IMGPalette* destinationPalette) {
    // A missing palette is refused with the same 0 as a cancel, so a caller cannot tell the two
    // apart by the result.
    if (!sourcePalette || !destinationPalette) return 0;
    // maps[0] gives the low nibble, maps[1] the high one.
    uint8_t maps[2][16];
    IMGBuildNibbleMaps(maps, sourcePalette, destinationPalette);
    // Source indices at or past the palette's count are given the mapping of index 0. With 10
    // entries, 10 to 15 are filled in. A count of zero or less starts the loop at 16, which leaves
    // the tables as they were built.
    for (int32_t n = sourcePalette->count > 0 ? sourcePalette->count : 16; n < 16; ++n) {
        maps[0][n] = maps[0][0];
        maps[1][n] = maps[1][0];
    }
    Normalise(dst, dstBitOffset);
    Normalise(src, srcBitOffset);
    int32_t dstFirst = dstBitOffset >> 2, srcFirst = srcBitOffset >> 2;
    // With different offsets the two nibbles of a source byte land in two different destination
    // bytes, so the byte map below cannot serve.
    if (dstFirst != srcFirst) {
        return EachRow(context, width, height, [&](int32_t y) {
            IMGMapNibbleRow(dst + static_cast<ptrdiff_t>(y) * dstStride, dstFirst,
                            src + static_cast<ptrdiff_t>(y) * srcStride, srcFirst, maps, width);
        });
    }
    // Equal offsets: the two nibbles of a whole byte go through one byte map.
    uint8_t pairs[256];
    // The maps[1] values already sit in the high half, so an OR joins the two. If 3 maps to 5 and
    // 10 maps to 1, byte 0x3A becomes 0x50 | 0x01 = 0x51.
    for (int32_t b = 0; b < 256; ++b) pairs[b] = static_cast<uint8_t>(maps[1][b >> 4] | maps[0][b & 15]);
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        int32_t left = width;
        // Both rows start on a low nibble here. It is handled alone, after which both pointers are
        // at a byte boundary and pairs can be used. The width is at least 1, so left cannot go
        // below 0.
        if (dstFirst) {
            *d = static_cast<uint8_t>((*d & 0xF0) | maps[0][*s & 15]);
            ++d, ++s, --left;
        }
        for (; left >= 2; left -= 2) *d++ = pairs[*s++];
        // The source byte is read only when a pixel remains, so nothing past the end of the row is
        // touched.
        if (left) *d = static_cast<uint8_t>((*d & 0x0F) | maps[1][*s >> 4]);
    });
}

// ---------------------------------------------------------------------------
// Bits to colours
// ---------------------------------------------------------------------------

namespace {

// Each bit of the rows as the colour of its value, n bytes a colour.
template <int32_t N>
int32_t ExpandBitsToColours(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                            int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                            const uint8_t* colours) {
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // colours holds 2 * N bytes, the colour for bit value 0 first. The bytes are copied in the
        // order given, so the caller must supply them in the destination's channel order.
        for (int32_t i = 0; i < width; ++i) memcpy(d + N * i, colours + N * BitAt(s, srcBitOffset + i), N);
    });
}

}  // namespace

// The two colours are 4 bytes each, and the fourth byte is copied like the others, so its value is
// up to the caller.
int32_t IMGExpandBitsTo32(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t colours[8]) {
    return ExpandBitsToColours<4>(context, dst, dstStride, src, srcBitOffset, srcStride, width, height,
                                  colours);
}

int32_t IMGExpandBitsTo24(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t colours[6]) {
    return ExpandBitsToColours<3>(context, dst, dstStride, src, srcBitOffset, srcStride, width, height,
                                  colours);
}

// The colours are given with 8 bits a channel, as for 24-bit output. They are widened here while
// writing, which is why the shared template, a plain byte copy, is not used.
int32_t IMGExpandBitsTo48(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                          int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                          const uint8_t colours[6]) {
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        for (int32_t i = 0; i < width; ++i) {
            const uint8_t* c = colours + 3 * BitAt(s, srcBitOffset + i);
            // Channel k of pixel i occupies bytes 6 * i + 2 * k and the one after it. A channel of
            // 0x10 is stored as 0x1010.
            for (int32_t k = 0; k < 3; ++k) d[6 * i + 2 * k] = d[6 * i + 2 * k + 1] = c[k];
        }
    });
}

// ---------------------------------------------------------------------------
// Palette indices to colours
// ---------------------------------------------------------------------------

int32_t IMGPalette8RowsToRGB24(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                               int32_t, int32_t srcStride, int32_t width, int32_t height,
                               const IMGPalette* palette) {
    // The palette is checked before the loop starts, so a refusal makes no progress report and
    // writes nothing.
    if (!palette) return 0;
    return EachRow(context, width, height, [&](int32_t y) {
        IMGPalette8ToRgb24Row(dst + static_cast<ptrdiff_t>(y) * dstStride,
                              src + static_cast<ptrdiff_t>(y) * srcStride, palette, width);
    });
}

int32_t IMGPalette8RowsToRGB48(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                               int32_t, int32_t srcStride, int32_t width, int32_t height,
                               const IMGPalette* palette) {
    if (!palette) return 0;
    return EachRow(context, width, height, [&](int32_t y) {
        IMGPalette8ToRgb48Row(dst + static_cast<ptrdiff_t>(y) * dstStride,
                              src + static_cast<ptrdiff_t>(y) * srcStride, palette, width);
    });
}

int32_t IMGPalette4RowsToRGB24(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                               int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                               const IMGPalette* palette) {
    if (!palette) return 0;
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        // The row function takes the start as a nibble number, so the folded offset of 0 or 4 is
        // passed as 0 or 1.
        IMGPalette4ToRgb24Row(dst + static_cast<ptrdiff_t>(y) * dstStride,
                              src + static_cast<ptrdiff_t>(y) * srcStride, srcBitOffset >> 2, palette, width);
    });
}

int32_t IMGPalette4RowsToRGB48(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                               int32_t srcBitOffset, int32_t srcStride, int32_t width, int32_t height,
                               const IMGPalette* palette) {
    if (!palette) return 0;
    Normalise(src, srcBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        IMGPalette4ToRgb48Row(dst + static_cast<ptrdiff_t>(y) * dstStride,
                              src + static_cast<ptrdiff_t>(y) * srcStride, srcBitOffset >> 2, palette, width);
    });
}

// ---------------------------------------------------------------------------
// Nearest colour
// ---------------------------------------------------------------------------

int32_t IMGNearestOfTwoToBits(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                              const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                              const uint8_t entry0[3], const uint8_t entry1[3]) {
    Normalise(dst, dstBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        WriteBits(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset, width, [&](int32_t i) {
            // The comparison is strict, so a tie goes to entry 0. With black as entry 0 and white
            // as entry 1, a grey of 127 is at 48387 from black and 49152 from white and gives 0,
            // while 128 gives 1. Bytes are compared position by position, so the entries must have
            // the same channel order as the pixels.
            return SquaredDistance(s + 3 * i, entry1) < SquaredDistance(s + 3 * i, entry0);
        });
    });
}

int32_t IMGRGBRowsToUniform236(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                               int32_t srcStride, int32_t width, int32_t height) {
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // The index is computed from the colour alone, with no palette to search. The source bytes
        // are blue, green, red and are passed in reverse.
        for (int32_t i = 0; i < width; ++i)
            d[i] = IMGUniformPaletteIndex(s[3 * i + 2], s[3 * i + 1], s[3 * i]);
    });
}

int32_t IMGRGBRowsToNearest8(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                             int32_t srcStride, int32_t width, int32_t height, IMGPalette* palette) {
    if (!palette) return 0;
    return EachRow(context, width, height, [&](int32_t y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        // With no inverse lookup on the palette, each pixel may cost a search by
        // IMGPaletteIndexOf. IMGRGBRowsToPalette tries to build one before calling this.
        for (int32_t i = 0; i < width; ++i) d[i] = NearestIndex(palette, s + 3 * i);
    });
}

int32_t IMGRGBRowsToNearest4(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                             const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                             IMGPalette* palette) {
    if (!palette) return 0;
    Normalise(dst, dstBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        WriteNibbles(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset >> 2, width,
                     [&](int32_t i) { return NearestIndex(palette, s + 3 * i); });
    });
}

int32_t IMGRGBRowsToVGA(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                        const uint8_t* src, int32_t srcStride, int32_t width, int32_t height) {
    // The 511 slots are for signed channel differences from -255 to 255. With the pointer at slot
    // 255, index -255 is the first slot and index 255 the last. The table is filled once, before
    // the rows, and they only read it.
    int32_t squares[511];
    const int32_t* middle = squares + 255;
    IMGBuildSquaresTable(squares + 255);
    Normalise(dst, dstBitOffset);
    return EachRow(context, width, height, [&](int32_t y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        WriteNibbles(dst + static_cast<ptrdiff_t>(y) * dstStride, dstBitOffset >> 2, width, [&](int32_t i) {
            return IMGVgaIndexSquares(middle, s[3 * i + 2], s[3 * i + 1], s[3 * i]);
        });
    });
}

int32_t IMGRGBRowsToPalette(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                            const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                            IMGPalette* palette, int32_t dstBits) {
    if (!palette) return 0;
    // The order of the tests matters for 1-bit output. An empty palette succeeds without writing,
    // one entry clears the run and more than two are refused, so entries[1] is read only when
    // there are exactly two.
    if (dstBits == 1) {
        if (palette->count <= 0) return 1;
        if (palette->count == 1) return ClearBitRows(context, dst, dstBitOffset, dstStride, width, height);
        if (palette->count > 2) return 0;
        return IMGNearestOfTwoToBits(context, dst, dstBitOffset, dstStride, src, srcStride, width, height,
                                     palette->entries[0], palette->entries[1]);
    }
    // The special kinds apply only at their own depth. A VGA palette with 8-bit output, for
    // example, goes on to the general search below.
    if (dstBits == 4 && palette->kind == IMG_PALETTE_KIND_VGA)
        return IMGRGBRowsToVGA(context, dst, dstBitOffset, dstStride, src, srcStride, width, height);
    if (dstBits == 8 && palette->kind == IMG_PALETTE_KIND_UNIFORM)
        return IMGRGBRowsToUniform236(context, dst, dstStride, src, srcStride, width, height);
    // Other depths are refused before a lookup is built, so this return has nothing to free.
    if (dstBits != 4 && dstBits != 8) return 0;
    // A palette without an inverse lookup gets one for this call only; when
    // it cannot be built, each pixel goes through IMGPaletteIndexOf, which
    // may leave one behind, so it is freed after the call either way.
    bool had = palette->inverse != nullptr;
    // The outcome of the build is not checked, because the pixel search works with or without a
    // lookup.
    if (!had) IMGBuildInverseLookup(palette, 1);
    int32_t result =
        dstBits == 4 ? IMGRGBRowsToNearest4(context, dst, dstBitOffset, dstStride, src, srcStride, width,
                                            height, palette)
                     : IMGRGBRowsToNearest8(context, dst, dstStride, src, srcStride, width, height, palette);
    // had was recorded before the build, so a lookup that the caller already owned is kept. The
    // result is held in a local so that the free also happens after a cancel.
    if (!had) IMGFreeInverseLookup(palette);
    return result;
}

int32_t IMGGrayRowsToPalette(IMGOpContext* context, uint8_t* dst, int32_t dstBitOffset, int32_t dstStride,
                             const uint8_t* src, int32_t srcStride, int32_t width, int32_t height,
                             IMGPalette* palette, int32_t dstBits) {
    if (!palette || (dstBits != 1 && dstBits != 4 && dstBits != 8)) return 0;
    if (dstBits == 1 && palette->count <= 0) return 1;
    if (dstBits == 1 && palette->count == 1)
        return ClearBitRows(context, dst, dstBitOffset, dstStride, width, height);
    uint8_t map[256];
    // Grey has only 256 possible values, so each is searched once as a colour with equal channels.
    // The rows then need just a table lookup, whatever the size of the area.
    for (int32_t g = 0; g < 256; ++g) map[g] = IMGPaletteIndexOf(palette, g, g, g);
    // From here the depth only selects the packing of the destination. The source offset is 0
    // because grey pixels are whole bytes.
    if (dstBits == 1)
        return IMGMapBytesToBits(context, dst, dstBitOffset, dstStride, src, 0, srcStride, width, height,
                                 map);
    if (dstBits == 4)
        return IMGMapBytesToNibbles(context, dst, dstBitOffset, dstStride, src, 0, srcStride, width, height,
                                    map);
    return IMGMapBytesToBytes(context, dst, 0, dstStride, src, 0, srcStride, width, height, map);
}

// ---------------------------------------------------------------------------
// Widening, narrowing and grey
// ---------------------------------------------------------------------------

void IMGWidenSamples8To16(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride,
                          int32_t samples, int32_t height) {
    // samples counts channel values in a row, not pixels, so a three-channel row passes three
    // times its width. A height of zero or less does nothing.
    for (int32_t y = 0; y < height; ++y)
        IMGWidenSamples(dst + static_cast<ptrdiff_t>(y) * dstStride,
                        src + static_cast<ptrdiff_t>(y) * srcStride, samples);
}

void IMGNarrowSamples16To8(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride,
                           int32_t samples, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        IMGNarrowSamples(dst + static_cast<ptrdiff_t>(y) * dstStride,
                         src + static_cast<ptrdiff_t>(y) * srcStride, samples);
}

void IMGWidenRGB24To48(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t width,
                       int32_t height) {
    // Widening treats all channels alike, so an RGB row is simply 3 * width samples and the
    // channel order carries over.
    IMGWidenSamples8To16(dst, dstStride, src, srcStride, 3 * width, height);
}

void IMGNarrowRGB48To24(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int32_t width,
                        int32_t height) {
    // A row of 10 pixels is narrowed as 30 samples, read from 60 bytes and written to 30.
    IMGNarrowSamples16To8(dst, dstStride, src, srcStride, 3 * width, height);
}

int32_t IMGRGB24RowsToGray16(IMGOpContext* context, uint8_t* dst, int32_t dstStride, const uint8_t* src,
                             int32_t srcStride, int32_t width, int32_t height) {
    // Unlike the wideners and narrowers above, this runs under the context's progress, so it can
    // stop part-way and return 0.
    return EachRow(context, width, height, [&](int32_t y) {
        IMGRowRGB24ToGray16(nullptr, width, dst + static_cast<ptrdiff_t>(y) * dstStride,
                            src + static_cast<ptrdiff_t>(y) * srcStride);
    });
}
