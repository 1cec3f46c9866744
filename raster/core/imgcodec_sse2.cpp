// The wide (SSE2) sections of the tile codecs: the measure of the tile
// predictor (sums of byte differences over a stretch of a tile, 16 bytes a
// step, without writing the tile) and the bytes packer's look at 16 values
// at once. Built with the SSE2 flags; the codec reaches them only when
// IMGCpuFeatures has the SSE2 bit.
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

namespace {

// The first `lanes` bytes all ones, the rest zero: lanes 0 to 16.
const uint8_t kLeading[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

inline __m128i Leading(int32_t lanes) { return Load(kLeading + 16 - lanes); }

}  // namespace

int32_t IMGWideQuietValues(const uint8_t* values, int32_t count, int32_t width, uint32_t* sum) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = Load(values);
    // The width index: the bit length of v, or of -v - 1 when v < 0, and
    // 1 for v = -1 (whose -v - 1 is 0).
    const __m128i m = _mm_xor_si128(v, _mm_cmpgt_epi8(zero, v));
    __m128i index = _mm_sub_epi8(zero, _mm_cmpeq_epi8(v, _mm_set1_epi8(-1)));
    static const char kBounds[7] = {0, 1, 3, 7, 15, 31, 63};
    for (char bound : kBounds) index = _mm_sub_epi8(index, _mm_cmpgt_epi8(m, _mm_set1_epi8(bound)));
    const __m128i loud = _mm_or_si128(_mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(width))),
                                      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(width - 2)), index));
    const uint32_t stops = static_cast<uint32_t>(_mm_movemask_epi8(loud)) | (1u << count);
    const int32_t quiet = __builtin_ctz(stops);
    *sum = static_cast<uint32_t>(Halves(_mm_sad_epu8(_mm_and_si128(index, Leading(quiet)), zero)));
    return quiet;
}
