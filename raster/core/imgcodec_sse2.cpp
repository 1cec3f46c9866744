// The wide (SSE2) measure of the tile predictor: sums of byte differences
// over a stretch of a tile, 16 bytes a step, without writing the tile. Built
// with the SSE2 flags; the codec reaches it only when IMGCpuFeatures has the
// SSE2 bit.
#include <emmintrin.h>

#include "raster/core/imgcodecwide.h"

namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The two 64-bit halves of a sum of absolute differences, added.
inline uint64_t Halves(__m128i sums) {
    return static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

}  // namespace

uint64_t IMGWideDiffCost(const uint8_t* tile, int32_t from, int32_t to, int32_t back, int wrapped) {
    __m128i sums = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    int32_t i = from;
    for (; i + 16 <= to; i += 16) {
        __m128i a = Load(tile + i), b = Load(tile + i - back);
        if (wrapped) {
            // min(d, 256 - d) of d = a - b mod 256, the magnitude of the
            // difference byte read as signed (128 stays 128).
            __m128i d = _mm_sub_epi8(a, b);
            sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_min_epu8(d, _mm_sub_epi8(zero, d)), zero));
        } else {
            sums = _mm_add_epi64(sums, _mm_sad_epu8(a, b));
        }
    }
    uint64_t cost = Halves(sums);
    for (; i < to; ++i) {
        uint8_t a = tile[i], b = tile[i - back];
        if (wrapped) {
            uint8_t d = static_cast<uint8_t>(a - b);
            cost += d < 128 ? d : 256 - d;
        } else {
            cost += a > b ? a - b : b - a;
        }
    }
    return cost;
}
