// The wide sections of the channel modes: 16 bytes a step, worked as two
// registers of eight 16-bit lanes. Each mode gives its result r from d and s
// as the scalar mode does, and its weighted form follows one of the mode
// kinds below.
#include "raster/merge/sse2util.h"
#include "raster/merge/widesections.h"

namespace imgmerge {
namespace {

using namespace wide;

// How a weight enters: the standard blend of the result with d (Blend); the
// source scaled first, r(d, Q(s w)) (Scaled); the source blended with d first,
// r(d, Q(s w + d (255 - w))) (Candidate); or d's own share, Q(d w + s (255 -
// w)) (Share).
enum Kind { kBlend, kScaled, kCandidate, kShare };

template <Kind K, bool Ink = false>
struct Mode {
    static constexpr Kind kKind = K;
    static constexpr bool kInk = Ink;  // d, s and the result as light values 255 - x
    static constexpr bool kBytewise = false;
};
// A mode whose plain result is one saturating byte operation, Plain(d, s) on
// 16 bytes at once.
template <Kind K, bool Ink = false>
struct BytewiseMode : Mode<K, Ink> {
    static constexpr bool kBytewise = true;
};

struct Copy : Mode<kBlend> {
    static __m128i Result(__m128i, __m128i s) { return s; }
};
struct Add : BytewiseMode<kScaled> {
    static __m128i Plain(__m128i d, __m128i s) { return _mm_adds_epu8(d, s); }
    static __m128i Result(__m128i d, __m128i s) { return _mm_min_epi16(_mm_add_epi16(d, s), Lanes(255)); }
};
struct Subtract : BytewiseMode<kScaled> {
    static __m128i Plain(__m128i d, __m128i s) { return _mm_subs_epu8(d, s); }
    static __m128i Result(__m128i d, __m128i s) { return _mm_subs_epu16(d, s); }
};
struct Difference : BytewiseMode<kScaled> {
    static __m128i Plain(__m128i d, __m128i s) {
        return _mm_or_si128(_mm_subs_epu8(d, s), _mm_subs_epu8(s, d));
    }
    static __m128i Result(__m128i d, __m128i s) {
        return _mm_or_si128(_mm_subs_epu16(d, s), _mm_subs_epu16(s, d));
    }
};
struct Multiply : Mode<kBlend> {
    static __m128i Result(__m128i d, __m128i s) { return Q(_mm_mullo_epi16(d, s)); }
};
struct MultiplyInverted : Mode<kBlend> {
    static __m128i Result(__m128i d, __m128i s) { return Q(_mm_mullo_epi16(d, Invert(s))); }
};
struct Weighted : Mode<kShare> {
    static __m128i Result(__m128i d, __m128i) { return d; }
};
struct Screen : Mode<kBlend> {
    static __m128i Result(__m128i d, __m128i s) { return Invert(Q(_mm_mullo_epi16(Invert(d), Invert(s)))); }
};
// d < 128: Q(2 d s); else the same on the complements, complemented. The mask
// m (255 from 128 on) complements by an exclusive or.
struct Overlay : Mode<kBlend> {
    static __m128i Result(__m128i d, __m128i s) {
        __m128i m = _mm_and_si128(_mm_cmpgt_epi16(d, Lanes(127)), Lanes(255));
        __m128i p = _mm_slli_epi16(_mm_mullo_epi16(_mm_xor_si128(d, m), _mm_xor_si128(s, m)), 1);
        return _mm_xor_si128(Q(p), m);
    }
};
struct HardLight : Mode<kBlend> {
    static __m128i Result(__m128i d, __m128i s) { return Overlay::Result(s, d); }
};
// The curve value c (low: floor((d d + 127) / 255); high: the rounded square
// root of 255 d) mixed with d by the share a of the source's half.
struct SoftLight : Mode<kBlend> {
    static __m128i RoundedRoot(__m128i d) {
        __m128i v = _mm_mullo_epi16(d, Lanes(255));
        __m128i zero = _mm_setzero_si128();
        // The roots are never within a quarter of a half-way point: single
        // precision rounds them right.
        __m128i lo = _mm_cvtps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero))));
        __m128i hi = _mm_cvtps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero))));
        return _mm_packs_epi32(lo, hi);
    }
    static __m128i Result(__m128i d, __m128i s) {
        __m128i high = _mm_cmpgt_epi16(s, Lanes(127));
        __m128i low = Div255(_mm_add_epi16(_mm_mullo_epi16(d, d), Lanes(127)));
        __m128i c = Select(high, RoundedRoot(d), low);
        __m128i aHigh = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(s, Lanes(127)), Lanes(129)), 6);
        __m128i aLow = _mm_sub_epi16(Lanes(255), _mm_add_epi16(s, s));
        __m128i a = Select(high, aHigh, aLow);
        return Mix(c, d, a, _mm_sub_epi16(Lanes(255), a));
    }
};
struct Lighter : BytewiseMode<kCandidate> {
    static __m128i Plain(__m128i d, __m128i s) { return _mm_max_epu8(d, s); }
    static __m128i Result(__m128i d, __m128i s) { return _mm_max_epi16(d, s); }
};
struct Darker : BytewiseMode<kCandidate> {
    static __m128i Plain(__m128i d, __m128i s) { return _mm_min_epu8(d, s); }
    static __m128i Result(__m128i d, __m128i s) { return _mm_min_epi16(d, s); }
};
struct AddInk : BytewiseMode<kScaled, true> {
    static __m128i Plain(__m128i d, __m128i s) {
        __m128i ones = _mm_set1_epi8(-1);
        return _mm_xor_si128(_mm_adds_epu8(_mm_xor_si128(d, ones), _mm_xor_si128(s, ones)), ones);
    }
    static __m128i Result(__m128i d, __m128i s) { return Add::Result(d, s); }
};
struct MultiplyInk : Mode<kBlend, true> {
    static __m128i Result(__m128i d, __m128i s) { return Multiply::Result(d, s); }
};
struct MultiplyInvertedInk : Mode<kBlend, true> {
    static __m128i Result(__m128i d, __m128i s) { return MultiplyInverted::Result(d, s); }
};

// Eight lanes of the mode; w and iw (255 - w) unused when Plain.
template <class M, bool Plain>
inline __m128i Apply(__m128i d, __m128i s, __m128i w, __m128i iw) {
    if constexpr (M::kInk) {
        d = Invert(d);
        s = Invert(s);
    }
    __m128i r;
    if constexpr (Plain) {
        r = M::Result(d, s);
    } else if constexpr (M::kKind == kBlend && !M::kInk) {
        r = MixPacked(M::Result(d, s), d, w, iw);
    } else if constexpr (M::kKind == kBlend) {
        r = Mix(M::Result(d, s), d, w, iw);
    } else if constexpr (M::kKind == kScaled) {
        r = M::Result(d, Q(_mm_mullo_epi16(s, w)));
    } else if constexpr (M::kKind == kCandidate) {
        r = M::Result(d, MixPacked(s, d, w, iw));
    } else {
        static_assert(!M::kInk, "a share of light values would need the clamped blend");
        r = MixPacked(d, s, w, iw);
    }
    if constexpr (M::kInk) r = Invert(r);
    return r;
}

template <class M>
void Section(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    if (weights) {
        for (int32_t i = 0; i < bytes; i += 16) {
            __m128i d = Load(dst + i), s = Load(src + i), w = Load(weights + i);
            __m128i wl = Low(w), wh = High(w);
            Store(dst + i, Bytes(Apply<M, false>(Low(d), Low(s), wl, Invert(wl)),
                                 Apply<M, false>(High(d), High(s), wh, Invert(wh))));
        }
    } else if (weight == 255) {
        __m128i unused = _mm_setzero_si128();
        int32_t i = 0;
        if constexpr (M::kBytewise) {
            // 64 bytes a step: four independent blocks in flight
            for (; i + 64 <= bytes; i += 64) {
                __m128i d0 = Load(dst + i), d1 = Load(dst + i + 16), d2 = Load(dst + i + 32),
                        d3 = Load(dst + i + 48);
                __m128i s0 = Load(src + i), s1 = Load(src + i + 16), s2 = Load(src + i + 32),
                        s3 = Load(src + i + 48);
                Store(dst + i, M::Plain(d0, s0));
                Store(dst + i + 16, M::Plain(d1, s1));
                Store(dst + i + 32, M::Plain(d2, s2));
                Store(dst + i + 48, M::Plain(d3, s3));
            }
        }
        auto plain = [unused](__m128i d, __m128i s) {
            if constexpr (M::kBytewise) {
                return M::Plain(d, s);
            } else {
                return Bytes(Apply<M, true>(Low(d), Low(s), unused, unused),
                             Apply<M, true>(High(d), High(s), unused, unused));
            }
        };
        for (; i + 16 <= bytes; i += 16) Store(dst + i, plain(Load(dst + i), Load(src + i)));
        if (int32_t n = bytes - i) StoreFew(dst + i, plain(LoadFew(dst + i, n), LoadFew(src + i, n)), n);
    } else {
        __m128i w = Lanes(weight), iw = Lanes(255 - weight);
        auto mixed = [w, iw](__m128i d, __m128i s) {
            return Bytes(Apply<M, false>(Low(d), Low(s), w, iw), Apply<M, false>(High(d), High(s), w, iw));
        };
        int32_t i = 0;
        for (; i + 16 <= bytes; i += 16) Store(dst + i, mixed(Load(dst + i), Load(src + i)));
        if (int32_t n = bytes - i) StoreFew(dst + i, mixed(LoadFew(dst + i, n), LoadFew(src + i, n)), n);
    }
}

}  // namespace

#define IMG_WIDE_SECTION(name, M)                                                                    \
    void name(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) { \
        Section<M>(dst, src, weights, weight, bytes);                                                \
    }
IMG_WIDE_SECTION(WideCopy, Copy)
IMG_WIDE_SECTION(WideAdd, Add)
IMG_WIDE_SECTION(WideSubtract, Subtract)
IMG_WIDE_SECTION(WideDifference, Difference)
IMG_WIDE_SECTION(WideMultiply, Multiply)
IMG_WIDE_SECTION(WideMultiplyInverted, MultiplyInverted)
IMG_WIDE_SECTION(WideWeighted, Weighted)
IMG_WIDE_SECTION(WideScreen, Screen)
IMG_WIDE_SECTION(WideOverlay, Overlay)
IMG_WIDE_SECTION(WideSoftLight, SoftLight)
IMG_WIDE_SECTION(WideHardLight, HardLight)
IMG_WIDE_SECTION(WideLighter, Lighter)
IMG_WIDE_SECTION(WideDarker, Darker)
IMG_WIDE_SECTION(WideAddInk, AddInk)
IMG_WIDE_SECTION(WideMultiplyInk, MultiplyInk)
IMG_WIDE_SECTION(WideMultiplyInvertedInk, MultiplyInvertedInk)

}  // namespace imgmerge
