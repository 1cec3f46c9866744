// The wide whole-pixel sections: lighter and darker of RGB24, LAB24 and
// CMYK32, and the LAB24 multiply and screen, whose bytes depend on their
// channel. A 3-byte pixel row is taken 48 bytes (16 pixels) a step, in three
// registers; byte q of the step is channel q mod 3 of its pixel.
#include "raster/merge/sse2util.h"
#include "raster/merge/widesections.h"

namespace imgmerge {
namespace {

using namespace wide;

// The bytes of register `word` (of three) that hold channel `channel`.
inline __m128i ChannelBytes(int word, int channel) {
    alignas(16) uint8_t bytes[16];
    for (int b = 0; b < 16; ++b) bytes[b] = (16 * word + b) % 3 == channel ? 0xFF : 0;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

struct Channels3 {
    __m128i first[3], second[3];  // channel 0, channel 1 of each register
    Channels3() {
        for (int k = 0; k < 3; ++k) {
            first[k] = ChannelBytes(k, 0);
            second[k] = ChannelBytes(k, 1);
        }
    }
};

// Byte q of a step of three registers taken from byte q + K (Ahead) or q - K
// (Behind), zeros from outside the step.
template <int K>
inline __m128i Ahead(__m128i x, __m128i next) {
    return _mm_or_si128(_mm_srli_si128(x, K), _mm_slli_si128(next, 16 - K));
}
template <int K>
inline __m128i Behind(__m128i previous, __m128i x) {
    return _mm_or_si128(_mm_slli_si128(x, K), _mm_srli_si128(previous, 16 - K));
}

// Each byte receives the channel-0 byte of its pixel.
inline void SpreadFirst(const Channels3& ch, const __m128i x[3], __m128i out[3]) {
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 3; ++k) {
        __m128i previous = k ? x[k - 1] : zero;
        __m128i b1 = Behind<1>(previous, x[k]), b2 = Behind<2>(previous, x[k]);
        out[k] = Select(ch.first[k], x[k], Select(ch.second[k], b1, b2));
    }
}

// Each byte receives the largest channel of its pixel.
inline void SpreadLargest(const Channels3& ch, const __m128i x[3], __m128i out[3]) {
    const __m128i zero = _mm_setzero_si128();
    __m128i largest[3];
    for (int k = 0; k < 3; ++k) {
        __m128i next = k < 2 ? x[k + 1] : zero;
        largest[k] = _mm_max_epu8(x[k], _mm_max_epu8(Ahead<1>(x[k], next), Ahead<2>(x[k], next)));
    }
    SpreadFirst(ch, largest, out);
}

// The candidate bytes: the source, or its blend with the destination.
struct Candidate {
    const uint8_t* weights;
    int weight;
    __m128i w, iw;
    Candidate(const uint8_t* byteWeights, int wholeWeight)
        : weights(byteWeights), weight(wholeWeight), w(Lanes(wholeWeight)), iw(Lanes(255 - wholeWeight)) {}
    bool Plain() const { return !weights && weight == 255; }
    __m128i Blend(__m128i d, __m128i s, __m128i r, int32_t at) const {
        if (Plain()) return r;
        __m128i wl = w, iwl = iw, wh = w, iwh = iw;
        if (weights) {
            __m128i wb = Load(weights + at);
            wl = Low(wb);
            wh = High(wb);
            iwl = Invert(wl);
            iwh = Invert(wh);
        }
        return Bytes(MixPacked(Low(r), Low(d), wl, iwl), MixPacked(High(r), High(d), wh, iwh));
    }
};

// Lighter (Lighter) or darker of 3-byte pixels. RGB24 compares the largest
// channels: lighter replaces where the destination's is below the
// candidate's, darker where it is not. LAB24 compares the lightness bytes,
// strictly both ways.
template <bool Lab, bool Lighter>
void Choose3(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    const Channels3 ch;
    const Candidate candidate(weights, weight);
    for (int32_t i = 0; i < bytes; i += 48) {
        __m128i d[3], b[3], kd[3], kb[3];
        for (int k = 0; k < 3; ++k) {
            d[k] = Load(dst + i + 16 * k);
            b[k] = candidate.Blend(d[k], Load(src + i + 16 * k), Load(src + i + 16 * k), i + 16 * k);
        }
        if (Lab) {
            SpreadFirst(ch, d, kd);
            SpreadFirst(ch, b, kb);
        } else {
            SpreadLargest(ch, d, kd);
            SpreadLargest(ch, b, kb);
        }
        for (int k = 0; k < 3; ++k) {
            // keepsD: the destination's key is at least the candidate's.
            __m128i atLeast = _mm_cmpeq_epi8(_mm_max_epu8(kd[k], kb[k]), kd[k]);
            __m128i replace;
            if (Lab) {
                __m128i equal = _mm_cmpeq_epi8(kd[k], kb[k]);
                // lighter: candidate above (not at least); darker: candidate below (at least, not equal)
                replace =
                    Lighter ? _mm_andnot_si128(atLeast, _mm_set1_epi8(-1)) : _mm_andnot_si128(equal, atLeast);
            } else {
                replace = Lighter ? _mm_andnot_si128(atLeast, _mm_set1_epi8(-1)) : atLeast;
            }
            Store(dst + i + 16 * k, Select(replace, b[k], d[k]));
        }
    }
}

// The LAB24 chroma rule in lanes: d < 128 gives floor(d s / 128), else the
// same on the complements, complemented.
inline __m128i Chroma(__m128i d, __m128i s) {
    __m128i m = _mm_and_si128(_mm_cmpgt_epi16(d, Lanes(127)), Lanes(255));
    return _mm_xor_si128(_mm_srli_epi16(_mm_mullo_epi16(_mm_xor_si128(d, m), _mm_xor_si128(s, m)), 7), m);
}

template <bool Screen>
inline __m128i Lightness(__m128i d, __m128i s) {
    if (Screen) return Invert(Q(_mm_mullo_epi16(Invert(d), Invert(s))));
    return Q(_mm_mullo_epi16(d, s));
}

template <bool Screen>
void BlendLab(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    const Channels3 ch;
    const Candidate candidate(weights, weight);
    for (int32_t i = 0; i < bytes; i += 48) {
        for (int k = 0; k < 3; ++k) {
            uint8_t* p = dst + i + 16 * k;
            __m128i d = Load(p), s = Load(src + i + 16 * k);
            __m128i first = ch.first[k];
            __m128i firstLow = _mm_unpacklo_epi8(first, first), firstHigh = _mm_unpackhi_epi8(first, first);
            __m128i lo = Select(firstLow, Lightness<Screen>(Low(d), Low(s)), Chroma(Low(d), Low(s)));
            __m128i hi = Select(firstHigh, Lightness<Screen>(High(d), High(s)), Chroma(High(d), High(s)));
            Store(p, candidate.Blend(d, s, Bytes(lo, hi), i + 16 * k));
        }
    }
}

// CMYK32 lighter and darker, four pixels a register: brightness is
// 255 - min(255, min(c, m, y) + k), so the pixel with the larger
// t = min(c, m, y) +sat k is the darker. Lighter replaces where the
// destination's t is above the candidate's, darker where it is not.
inline __m128i InkSum(__m128i x) {
    __m128i least = _mm_min_epu8(x, _mm_min_epu8(_mm_srli_epi32(x, 8), _mm_srli_epi32(x, 16)));
    return _mm_and_si128(_mm_adds_epu8(least, _mm_srli_epi32(x, 24)), _mm_set1_epi32(255));
}

template <bool Lighter>
void ChooseInk(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    const Candidate candidate(weights, weight);
    for (int32_t i = 0; i < bytes; i += 16) {
        __m128i d = Load(dst + i), s = Load(src + i);
        __m128i b = candidate.Blend(d, s, s, i);
        __m128i darkerD = _mm_cmpgt_epi32(InkSum(d), InkSum(b));
        __m128i replace = Lighter ? darkerD : _mm_andnot_si128(darkerD, _mm_set1_epi8(-1));
        Store(dst + i, Select(replace, b, d));
    }
}

}  // namespace

void WideRGB24Lighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    Choose3<false, true>(dst, src, weights, weight, bytes);
}
void WideRGB24Darker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    Choose3<false, false>(dst, src, weights, weight, bytes);
}
void WideLab24Lighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    Choose3<true, true>(dst, src, weights, weight, bytes);
}
void WideLab24Darker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    Choose3<true, false>(dst, src, weights, weight, bytes);
}
void WideLab24Multiply(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    BlendLab<false>(dst, src, weights, weight, bytes);
}
void WideLab24Screen(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    BlendLab<true>(dst, src, weights, weight, bytes);
}
void WideCMYK32Lighter(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    ChooseInk<true>(dst, src, weights, weight, bytes);
}
void WideCMYK32Darker(uint8_t* dst, const uint8_t* src, const uint8_t* weights, int weight, int32_t bytes) {
    ChooseInk<false>(dst, src, weights, weight, bytes);
}

}  // namespace imgmerge
