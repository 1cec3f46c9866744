// Helpers of the _sse2.cpp files only: they need the SSE2 flags. Channel
// values are worked in 16-bit lanes (8 to a register), every value from 0 to
// 255 and every product or sum of products at most 255 * 255.
#pragma once

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

namespace imgmerge {
namespace wide {

// Rows carry no alignment promise.
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The last n (1 to 15) bytes of a span, from p: in the register's low bytes,
// the rest zero, with no byte past p + n read; and stored back alike.
inline __m128i LoadFew(const uint8_t* p, int32_t n) {
    uint64_t low = 0, rest = 0;
    int32_t at = 0, k = 0;
    if (n & 8) {
        memcpy(&low, p, 8);
        at = 8;
    }
    if (n & 4) {
        uint32_t v;
        memcpy(&v, p + at, 4);
        rest = v;
        k = 4;
    }
    if (n & 2) {
        uint16_t v;
        memcpy(&v, p + at + k, 2);
        rest |= static_cast<uint64_t>(v) << (8 * k);
        k += 2;
    }
    if (n & 1) rest |= static_cast<uint64_t>(p[at + k]) << (8 * k);
    if (!(n & 8)) return _mm_set_epi64x(0, static_cast<int64_t>(rest));
    return _mm_set_epi64x(static_cast<int64_t>(rest), static_cast<int64_t>(low));
}
inline void StoreFew(uint8_t* p, __m128i v, int32_t n) {
    alignas(16) uint8_t b[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(b), v);
    const uint8_t* f = b;
    if (n & 8) {
        memcpy(p, f, 8);
        p += 8;
        f += 8;
    }
    if (n & 4) {
        memcpy(p, f, 4);
        p += 4;
        f += 4;
    }
    if (n & 2) {
        memcpy(p, f, 2);
        p += 2;
        f += 2;
    }
    if (n & 1) *p = *f;
}

inline __m128i Lanes(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline __m128i Low(__m128i bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }
inline __m128i High(__m128i bytes) { return _mm_unpackhi_epi8(bytes, _mm_setzero_si128()); }
// Two registers of lanes 0 to 255 back into 16 bytes.
inline __m128i Bytes(__m128i low, __m128i high) { return _mm_packus_epi16(low, high); }

// 255 - x for lanes 0 to 255.
inline __m128i Invert(__m128i x) { return _mm_xor_si128(x, Lanes(255)); }

// The multiply table's division: Q(x) = min(255, floor(256 x / 65025)) for x
// from 0 to 65025, as floor(x 16513 / 2^22) clamped (exact over the range; the
// tests compare every x with the table).
inline __m128i Q(__m128i x) {
    return _mm_min_epi16(_mm_srli_epi16(_mm_mulhi_epu16(x, Lanes(16513)), 6), Lanes(255));
}

// Q without its clamp: 256 for x = 65025, which the saturating pack to bytes
// turns into Q's 255. Only for values packed (or compared, as lighter and
// darker do: 256 and 255 rank alike against any byte) straight after.
inline __m128i QPacked(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, Lanes(16513)), 6); }

// Q(r w + d (255 - w)), the standard blend; iw is 255 - w.
inline __m128i Mix(__m128i r, __m128i d, __m128i w, __m128i iw) {
    return Q(_mm_add_epi16(_mm_mullo_epi16(r, w), _mm_mullo_epi16(d, iw)));
}
// The same for a result packed straight after (see QPacked).
inline __m128i MixPacked(__m128i r, __m128i d, __m128i w, __m128i iw) {
    return QPacked(_mm_add_epi16(_mm_mullo_epi16(r, w), _mm_mullo_epi16(d, iw)));
}

// floor(x / 255) for x from 0 to 65152.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, Lanes(32897)), 7); }

// Lane-wise choice: a where the mask is all ones, else b.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

}  // namespace wide
}  // namespace imgmerge
