// The packed copy blends of the RGB24 weight-row kernels.
#include "raster/merge/mmxutil.h"
#include "raster/merge/packed.h"

namespace imgmerge {
namespace {

// Byte k of a 32-bit word, byte 0 the lowest.
inline uint32_t Byte(uint32_t word, int k) { return (word >> (8 * k)) & 0xFF; }

// One 8-byte word from its low and high 32-bit halves.
inline __m64 Word(uint32_t low, uint32_t high) {
    return _mm_unpacklo_pi32(_mm_cvtsi32_si64(static_cast<int>(low)),
                             _mm_cvtsi32_si64(static_cast<int>(high)));
}

// Four weight bytes in 16-bit lanes, read as one 32-bit word: an 8-byte read
// of a weight row went through the stack as two 32-bit halves, and the packed
// load waited for both stores.
inline __m64 Lanes(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(v)), _mm_setzero_si64());
}

}  // namespace

void PackedRGB24CopyBlend(uint8_t* dst, const uint8_t* src, const uint8_t* row1, const uint8_t* row2,
                          int32_t groups) {
    for (int32_t g = 0; g < groups; ++g) {
        // The weights of pixels 0 to 3 and 4 to 7, a byte each. They are
        // spread in general registers: spread byte by byte through memory,
        // each packed word read back waited for its byte stores.
        uint32_t low, high;
        if (row2) {
            // Q(row1 row2), the packed form of the table's T[row1 row2].
            __m64 lo = PackedQ(_mm_mullo_pi16(Lanes(row1), Lanes(row2)));
            __m64 hi = PackedQ(_mm_mullo_pi16(Lanes(row1 + 4), Lanes(row2 + 4)));
            __m64 weight = _mm_packs_pu16(lo, hi);
            low = static_cast<uint32_t>(_mm_cvtsi64_si32(weight));
            high = static_cast<uint32_t>(_mm_cvtsi64_si32(_mm_srli_si64(weight, 32)));
            row2 += 8;
        } else {
            memcpy(&low, row1, 4);
            memcpy(&high, row1 + 4, 4);
        }
        row1 += 8;
        // Each pixel's weight over its three channel bytes.
        uint32_t w0 = Byte(low, 0), w1 = Byte(low, 1), w2 = Byte(low, 2), w3 = Byte(low, 3);
        uint32_t w4 = Byte(high, 0), w5 = Byte(high, 1), w6 = Byte(high, 2), w7 = Byte(high, 3);
        const __m64 spread[3] = {
            Word(w0 * 0x010101u | w1 << 24, w1 * 0x0101u | w2 * 0x01010000u),
            Word(w2 | w3 * 0x01010100u, w4 * 0x010101u | w5 << 24),
            Word(w5 * 0x0101u | w6 * 0x01010000u, w6 | w7 * 0x01010100u),
        };
        for (int word = 0; word < 3; ++word) {
            uint8_t* d = dst + 8 * word;
            Store(d, BlendBytes(Load(d), Load(src + 8 * word), spread[word]));
        }
        dst += 24;
        src += 24;
    }
    _mm_empty();
}

}  // namespace imgmerge
