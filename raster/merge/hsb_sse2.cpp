// The wide conversion pair of the colour modes, eight pixels a step in 16-bit
// lanes. The two divisions of the way there (saturation by the largest
// channel, hue by the chroma) are single-precision quotients, floored: for
// numerators below 2^17 and divisors up to 255 a quotient that is not a whole
// number lies at least 1/255 from one, far beyond the rounding of the
// division, so the floor is exact. The way back is the scalar 16.16
// fixed-point arithmetic in pairs of 16-bit halves.
#include "raster/merge/hsbsections.h"
#include "raster/merge/sse2util.h"

#include <string.h>

namespace imgmerge {
namespace {

using namespace wide;

// Blue, green and red of eight pixels as lanes. Each pixel is read as a
// 32-bit word: the first four from their own first byte, the last four from
// the byte before (so that no read passes the block's 24 bytes).
inline void Channels(const uint8_t* p, __m128i* b, __m128i* g, __m128i* r) {
    auto word = [p](int at) {
        int32_t v;
        memcpy(&v, p + at, 4);
        return v;
    };
    __m128i first = _mm_setr_epi32(word(0), word(3), word(6), word(9));
    __m128i last = _mm_srli_epi32(_mm_setr_epi32(word(11), word(14), word(17), word(20)), 8);
    const __m128i byte = _mm_set1_epi32(255);
    *b = _mm_packs_epi32(_mm_and_si128(first, byte), _mm_and_si128(last, byte));
    *g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, 8), byte),
                         _mm_and_si128(_mm_srli_epi32(last, 8), byte));
    *r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, 16), byte),
                         _mm_and_si128(_mm_srli_epi32(last, 16), byte));
}

// Writes eight pixels of blue, green and red lanes (0 to 255) as 24 bytes:
// each pixel as a 32-bit word, front to back, the fourth byte of each
// overwritten by the next pixel; the last pixel's word starts a byte early,
// with the red byte before it.
inline void StorePixels(uint8_t* p, __m128i b, __m128i g, __m128i r) {
    const __m128i zero = _mm_setzero_si128();
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, zero), _mm_packus_epi16(g, zero));  // b g pairs
    __m128i r0 = _mm_packus_epi16(r, zero);
    __m128i rz = _mm_unpacklo_epi8(r0, zero);                                     // r 0 pairs
    __m128i low = _mm_unpacklo_epi16(bg, rz), high = _mm_unpackhi_epi16(bg, rz);  // b g r 0 words
    alignas(16) uint32_t w[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(w + 4), high);
    for (int k = 0; k < 7; ++k) memcpy(p + 3 * k, &w[k], 4);
    uint32_t last = (w[7] << 8) | (w[6] >> 16);
    memcpy(p + 20, &last, 4);
}

// The signed lanes of x widened to two registers of four 32-bit lanes.
inline __m128i WidenLow(__m128i x) { return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16); }
inline __m128i WidenHigh(__m128i x) { return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16); }

// floor(n / d) of four lanes, n >= 0 and d > 0.
inline __m128i TruncatedQuotient(__m128i n, __m128i d) {
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(d)));
}

// floor(n / d) of four lanes, d > 0.
inline __m128i FloorQuotient(__m128i n, __m128i d) {
    __m128 q = _mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(d));
    __m128i t = _mm_cvttps_epi32(q);  // towards zero: one too high below zero
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), q)));
}

// floor(n / d) of eight lanes, the numerators widened, d > 0.
inline __m128i FloorQuotient8(__m128i nLow, __m128i nHigh, __m128i d) {
    return _mm_packs_epi32(FloorQuotient(nLow, WidenLow(d)), FloorQuotient(nHigh, WidenHigh(d)));
}

// 60 x + f of four 32-bit lanes.
inline __m128i Times60Plus(__m128i x, __m128i f) {
    return _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(x, 6), _mm_slli_epi32(x, 2)), f);
}

// ((65536 - a) v + 32768) >> 16 for a below 65536 and v up to 255:
// v - floor((a v + 32767) / 65536), the product in its two 16-bit halves.
inline __m128i Scaled(__m128i a, __m128i v) {
    __m128i high = _mm_mulhi_epu16(a, v), low = _mm_mullo_epi16(a, v);
    // low above 32768 carries the rounding into the high half
    __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(low, Lanes(-32768)), _mm_setzero_si128());
    return _mm_add_epi16(_mm_sub_epi16(v, high), carry);
}

// (a b) >> 14 for a product below 2^30.
inline __m128i Product14(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(a, b), 2), _mm_srli_epi16(_mm_mullo_epi16(a, b), 14));
}

template <int Parts>
void ToHsb(const uint8_t* bgr, int32_t pixels, uint16_t* hue, uint16_t* saturation, uint16_t* brightness) {
    const __m128i zero = _mm_setzero_si128(), one = Lanes(1);
    for (int32_t i = 0; i < pixels; i += 8) {
        __m128i b, g, r;
        Channels(bgr + 3 * i, &b, &g, &r);
        __m128i hi = _mm_max_epi16(r, _mm_max_epi16(g, b)), lo = _mm_min_epi16(r, _mm_min_epi16(g, b));
        __m128i D = _mm_sub_epi16(hi, lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(brightness + i), hi);
        __m128i sat = zero, h = zero;
        if (Parts & kHsbSaturation) {
            // floor(255 D / max); D is 0 where max is, and a divisor of 1 gives 0
            __m128i num = _mm_mullo_epi16(D, Lanes(255)), den = _mm_max_epi16(hi, one);
            sat = _mm_packs_epi32(
                TruncatedQuotient(_mm_unpacklo_epi16(num, zero), _mm_unpacklo_epi16(den, zero)),
                TruncatedQuotient(_mm_unpackhi_epi16(num, zero), _mm_unpackhi_epi16(den, zero)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(saturation + i), sat);
        if (!(Parts & kHsbHue)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(hue + i), zero);
            continue;
        }
        // The sector term: red largest (tested first), then green, then blue.
        __m128i isRed = _mm_cmpeq_epi16(r, hi);
        __m128i isGreen = _mm_andnot_si128(isRed, _mm_cmpeq_epi16(g, hi));
        __m128i x = Select(isRed, _mm_sub_epi16(g, b),
                           Select(isGreen, _mm_add_epi16(_mm_add_epi16(D, D), _mm_sub_epi16(b, r)),
                                  _mm_add_epi16(_mm_slli_epi16(D, 2), _mm_sub_epi16(r, g))));
        __m128i half = _mm_srli_epi16(D, 1), divisor = _mm_max_epi16(D, one);
        h = FloorQuotient8(Times60Plus(WidenLow(x), WidenLow(half)),
                           Times60Plus(WidenHigh(x), WidenHigh(half)), divisor);
        h = _mm_add_epi16(h, _mm_and_si128(_mm_cmpgt_epi16(zero, h), Lanes(360)));
        h = _mm_andnot_si128(_mm_cmpeq_epi16(D, zero), h);  // grey: hue 0
        _mm_storeu_si128(reinterpret_cast<__m128i*>(hue + i), h);
    }
}

}  // namespace

void WideRgbToHsb(const uint8_t* bgr, int32_t pixels, int parts, uint16_t* hue, uint16_t* saturation,
                  uint16_t* brightness) {
    switch (parts) {
        case kHsbBrightness:
            ToHsb<kHsbBrightness>(bgr, pixels, hue, saturation, brightness);
            break;
        case kHsbHue:
            ToHsb<kHsbHue>(bgr, pixels, hue, saturation, brightness);
            break;
        case kHsbSaturation:
            ToHsb<kHsbSaturation>(bgr, pixels, hue, saturation, brightness);
            break;
        default:
            ToHsb<kHsbAll>(bgr, pixels, hue, saturation, brightness);
            break;
    }
}

void WideHsbToRgb(const uint16_t* hue, const uint16_t* saturation, const uint16_t* brightness, int32_t pixels,
                  uint8_t* bgr) {
    const __m128i zero = _mm_setzero_si128();
    for (int32_t i = 0; i < pixels; i += 8) {
        __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hue + i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(saturation + i));
        __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(brightness + i));
        // h / 60 and h mod 60; the sector (h / 60) mod 6
        __m128i h60 = _mm_srli_epi16(_mm_mulhi_epu16(h, Lanes(34953)), 5);
        __m128i f = _mm_sub_epi16(h, _mm_mullo_epi16(h60, Lanes(60)));
        __m128i sector = _mm_sub_epi16(h60, _mm_mullo_epi16(_mm_mulhi_epu16(h60, Lanes(10923)), Lanes(6)));
        // S = floor(s 65536 / 255) = 257 s, but 65536 at 255; F = floor(f 65536 / 60)
        __m128i full = _mm_cmpeq_epi16(s, Lanes(255));
        __m128i S = _mm_mullo_epi16(s, Lanes(257));  // 65535 at 255: its p is 65536's
        __m128i halfS = _mm_sub_epi16(_mm_srli_epi16(S, 1), full);
        __m128i F = _mm_add_epi16(_mm_mullo_epi16(f, Lanes(1092)),
                                  _mm_mulhi_epu16(_mm_slli_epi16(f, 2), Lanes(4370)));
        __m128i halfF = _mm_srli_epi16(F, 1);
        __m128i halfRest = _mm_sub_epi16(Lanes(-32768), _mm_srli_epi16(_mm_add_epi16(F, Lanes(1)), 1));
        __m128i p = Scaled(S, V);
        __m128i q = Scaled(Product14(halfF, halfS), V);
        // (65536 - F)/2 and S/2 both 32768 make 65536, whose value is 0
        __m128i whole = _mm_and_si128(full, _mm_cmpeq_epi16(F, zero));
        __m128i t = _mm_andnot_si128(whole, Scaled(Product14(halfRest, halfS), V));
        __m128i s0 = _mm_cmpeq_epi16(sector, zero), s1 = _mm_cmpeq_epi16(sector, Lanes(1));
        __m128i s2 = _mm_cmpeq_epi16(sector, Lanes(2)), s3 = _mm_cmpeq_epi16(sector, Lanes(3));
        __m128i s4 = _mm_cmpeq_epi16(sector, Lanes(4)), s5 = _mm_cmpeq_epi16(sector, Lanes(5));
        __m128i red = Select(_mm_or_si128(s0, s5), V, Select(s1, q, Select(s4, t, p)));
        __m128i green = Select(_mm_or_si128(s1, s2), V, Select(s0, t, Select(s3, q, p)));
        __m128i blue = Select(_mm_or_si128(s3, s4), V, Select(s2, t, Select(s5, q, p)));
        StorePixels(bgr + 3 * i, blue, green, red);
    }
}

}  // namespace imgmerge
