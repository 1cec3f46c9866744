// Helpers of the _mmx.cpp files only: they need the MMX flags.
#pragma once

#include <mmintrin.h>
#include <stdint.h>
#include <string.h>

namespace imgmerge {

// Rows carry no alignment promise: words are moved through memcpy, which the
// compiler turns into plain 8-byte moves (not always: see Lanes of the RGB24
// copy blends).
inline __m64 Load(const uint8_t* p) {
    __m64 v;
    memcpy(&v, p, 8);
    return v;
}
inline void Store(uint8_t* p, __m64 v) { memcpy(p, &v, 8); }
inline __m64 Constant(uint64_t bits) {
    __m64 v;
    memcpy(&v, &bits, 8);
    return v;
}
inline __m64 AllOnes() { return _mm_set1_pi32(-1); }

// The bytes of channel k in word j of a run of pixelSize-byte pixels.
constexpr uint64_t ChannelMask(int pixelSize, int channel, int word) {
    uint64_t mask = 0;
    for (int b = 0; b < 8; ++b) {
        if ((8 * word + b) % pixelSize == channel) mask |= uint64_t{0xFF} << (8 * b);
    }
    return mask;
}

// The packed division by 255 in each 16-bit lane: Q(x) = min(255,
// floor(256 x / 65025)) for x from 0 to 65025. m = 1 where x > 32768 - 255
// (an unsigned compare made signed by flipping the top bits); x' = x - m;
// q = (x' + 1 + (x' >> 8)) >> 8; y = x + q; Q = (y + 1 + (y >> 8)) >> 8.
inline __m64 PackedQ(__m64 x) {
    const __m64 flip = _mm_set1_pi16(static_cast<short>(0x8000));
    const __m64 limit = _mm_set1_pi16(static_cast<short>((32768 - 255) ^ 0x8000));
    const __m64 one = _mm_set1_pi16(1);
    __m64 minusM = _mm_cmpgt_pi16(_mm_xor_si64(x, flip), limit);  // -1 where x > 32513
    __m64 xm = _mm_add_pi16(x, minusM);
    __m64 q = _mm_srli_pi16(_mm_adds_pu16(_mm_adds_pu16(xm, one), _mm_srli_pi16(xm, 8)), 8);
    __m64 y = _mm_adds_pu16(x, q);
    return _mm_srli_pi16(_mm_adds_pu16(_mm_adds_pu16(y, one), _mm_srli_pi16(y, 8)), 8);
}

// Q(s w + d (255 - w)) in four 16-bit lanes (all values at most 255, the sum
// at most 65025, so the low halves of the products are exact).
inline __m64 BlendLanes(__m64 d, __m64 s, __m64 w) {
    const __m64 c255 = _mm_set1_pi16(255);
    __m64 x = _mm_add_pi16(_mm_mullo_pi16(s, w), _mm_mullo_pi16(d, _mm_sub_pi16(c255, w)));
    return PackedQ(x);
}

// Blends the 8 bytes of d and s with the 8 weight bytes of w.
inline __m64 BlendBytes(__m64 d, __m64 s, __m64 w) {
    const __m64 zero = _mm_setzero_si64();
    __m64 lo = BlendLanes(_mm_unpacklo_pi8(d, zero), _mm_unpacklo_pi8(s, zero), _mm_unpacklo_pi8(w, zero));
    __m64 hi = BlendLanes(_mm_unpackhi_pi8(d, zero), _mm_unpackhi_pi8(s, zero), _mm_unpackhi_pi8(w, zero));
    return _mm_packs_pu16(lo, hi);
}

}  // namespace imgmerge
