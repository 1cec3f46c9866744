/*
 * Sets, clears and copies runs of bits in rows packed most significant bit first, and tabulates
 * the bit patterns of a byte. Span filling masks the partial bytes at both ends and stores the
 * middle whole, while the two weighted variants share one walk that tests pixel after pixel.
 * Copying has two stages: a source run that starts inside a byte is first shifted to a byte
 * boundary in a stack buffer, then the aligned bits are merged into the destination under masks
 * that keep the neighbouring bits.
 */
#include "raster/core/imgbits.h"

#include <string.h>

namespace {

inline void Apply(uint8_t* byte, uint8_t mask, bool set) {
    *byte = static_cast<uint8_t>(set ? *byte | mask : *byte & ~mask);
}

// Walks count pixels from the first bit, acting on those `chosen` names.
template <class Chosen>
void SetWhere(uint8_t* row, int32_t firstBit, int32_t count, bool set, Chosen chosen) {
    // firstBit must be 0 to 7 here: a larger value would shift the mask to 0, which touches no
    // pixel and never reaches the step to the next byte.
    uint8_t mask = static_cast<uint8_t>(0x80 >> firstBit);
    for (int32_t i = 0; i < count; ++i) {
        if (chosen(i)) Apply(row, mask, set);
        if (mask == 1) {
            mask = 0x80;
            ++row;
        } else {
            mask = static_cast<uint8_t>(mask >> 1);
        }
    }
}

}  // namespace

void IMGSetBitSpan(uint8_t* row, int32_t firstBit, int32_t count, int32_t set) {
    if (count <= 0) return;
    row += firstBit / 8;
    int32_t f = firstBit % 8;
    bool on = set != 0;
    if (f != 0) {
        // k is the room left in the first byte. A run that ends inside it needs a mask closed on
        // both sides: firstBit 2 and count 3 give k = 6 and 0x07 << 3 = 0x38, which is bits 2 to
        // 4.
        int32_t k = 8 - f;
        uint8_t mask = count > k ? static_cast<uint8_t>(0xFF >> f)
                                 : static_cast<uint8_t>((0xFF >> (8 - count)) << (k - count));
        Apply(row, mask, on);
        ++row;
        // Reaches 0 when the run ended in the first byte, so neither the whole-byte stores nor the
        // tail below touch the row.
        count -= count < k ? count : k;
    }
    int32_t bytes = count / 8;
    uint8_t fill = on ? 0xFF : 0x00;
    int32_t i = 0;
    uint32_t word = on ? 0xFFFFFFFFu : 0u;
    // Copying the word through memcpy allows the row to start at any address, aligned or not.
    for (; i + 4 <= bytes; i += 4) memcpy(row + i, &word, 4);
    for (; i < bytes; ++i) row[i] = fill;
    int32_t m = count % 8;
    if (m != 0) Apply(row + bytes, static_cast<uint8_t>(0xFF << (8 - m)), on);
}

void IMGSetBitsWhere(uint8_t* row, int32_t firstBit, const uint8_t* weights, int32_t count, int32_t set) {
    SetWhere(row, firstBit, count, set != 0, [&](int32_t i) { return weights[i] != 0; });
}

void IMGSetBitsWhereBoth(uint8_t* row, int32_t firstBit, const uint8_t* weights1, const uint8_t* weights2,
                         int32_t count, int32_t set) {
    SetWhere(row, firstBit, count, set != 0, [&](int32_t i) { return weights1[i] != 0 && weights2[i] != 0; });
}

namespace {

constexpr IMGBitTables MakeBitTables() {
    IMGBitTables t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0, set = 8, clear = 8;
        for (int p = 7; p >= 0; --p) n += (v >> p) & 1;
        for (int i = 0; i < 8; ++i) {
            bool on = (v >> (7 - i)) & 1;
            if (on && set == 8) set = i;
            if (!on && clear == 8) clear = i;
        }
        t.count[v] = static_cast<uint8_t>(n);
        t.firstSet[v] = static_cast<uint8_t>(set);
        t.firstClear[v] = static_cast<uint8_t>(clear);
        for (int i = 0; i < 8; ++i) {
            int bit = (v >> (7 - i)) & 1, len = 0;
            while (i + len < 8 && ((v >> (7 - i - len)) & 1) == bit) ++len;
            // For v = 0xE0 this stores 3 at position 0, 2 at position 1 and 5 at position 3; a run
            // stops at the end of the byte.
            t.runFrom[i][v] = static_cast<uint8_t>(len);
        }
    }
    return t;
}

// Bits per chunk of IMGCopyBits' stack buffer.
enum { COPY_CHUNK_BYTES = 512, COPY_CHUNK_BITS = COPY_CHUNK_BYTES * 8 };

// Writes n bits of the byte-aligned run a (of (n + 7) / 8 bytes) from bit d
// (0 to 7) of dst on, keeping the destination's bits outside the run.
void MergeAligned(uint8_t* dst, int32_t d, const uint8_t* a, int32_t n) {
    // Bounds the reads from a: the last destination byte may hold nothing but bits carried over
    // from the source byte before. With d = 6 and n = 4 there is one source byte but two
    // destination bytes, masked 0x03 and 0xC0.
    int32_t sourceBytes = (n + 7) / 8;
    if (d == 0) {
        int32_t whole = n / 8;
        memcpy(dst, a, static_cast<size_t>(whole));
        int32_t tail = n % 8;
        if (tail) {
            uint8_t m = static_cast<uint8_t>(0xFF << (8 - tail));
            dst[whole] = static_cast<uint8_t>((dst[whole] & ~m) | (a[whole] & m));
        }
        return;
    }
    int32_t lastBit = d + n;  // one past the run, counted from dst's first bit
    int32_t bytes = (lastBit + 7) / 8;
    for (int32_t j = 0; j < bytes; ++j) {
        uint32_t high = j > 0 ? a[j - 1] : 0;
        uint32_t low = j < sourceBytes ? a[j] : 0;
        uint8_t v = static_cast<uint8_t>((high << (8 - d)) | (low >> d));
        uint32_t m = 0xFF;
        if (j == 0) m &= 0xFFu >> d;
        if (j == bytes - 1 && lastBit % 8) m &= 0xFFu << (8 - lastBit % 8);
        dst[j] = static_cast<uint8_t>((dst[j] & ~m) | (v & m));
    }
}

}  // namespace

// The initializer is a constant expression, so the tables are ready before any run-time
// initialization of other globals.
const IMGBitTables IMGTheBitTables = MakeBitTables();

const IMGBitTables* IMGBuildBitTables() { return &IMGTheBitTables; }

void IMGAlignBits(uint8_t* dst, const uint8_t* src, int32_t offset, int32_t count) {
    if (count <= 0) return;
    int32_t bytes = (count + 7) / 8;
    if (offset == 0) {
        memcpy(dst, src, static_cast<size_t>(bytes));
        return;
    }
    for (int32_t k = 0; k < bytes; ++k) {
        uint32_t v = static_cast<uint32_t>(src[k]) << offset;
        // The next source byte holds bits of the run only when the run
        // passes this source byte's end.
        if (offset + count > 8 * (k + 1)) v |= src[k + 1] >> (8 - offset);
        dst[k] = static_cast<uint8_t>(v);
    }
}

void IMGCopyBits(uint8_t* dst, int32_t dstOffset, const uint8_t* src, int32_t srcOffset, int32_t count) {
    if (count <= 0) return;
    dst += dstOffset / 8;
    dstOffset %= 8;
    src += srcOffset / 8;
    srcOffset %= 8;
    uint8_t buffer[COPY_CHUNK_BYTES];
    while (count > 0) {
        int32_t n = count < COPY_CHUNK_BITS ? count : COPY_CHUNK_BITS;
        const uint8_t* aligned = src;
        if (srcOffset) {
            IMGAlignBits(buffer, src, srcOffset, n);
            aligned = buffer;
        }
        // With a dstOffset of 3 a full chunk ends three bits into byte 512, and the next chunk
        // starts in that same byte; the masks let each write its own part.
        MergeAligned(dst, dstOffset, aligned, n);
        // Chunks are whole bytes, so both offsets stay as they are.
        src += COPY_CHUNK_BYTES;
        dst += COPY_CHUNK_BYTES;
        count -= n;
    }
}
