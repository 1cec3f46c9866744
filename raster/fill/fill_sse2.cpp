// The fill kernels' own wide section: the constant colour's products with the
// weight are formed once, so each destination byte costs one multiply and the
// division. Built with the SSE2 flags.
#include <string.h>

#include "raster/fill/fillsections.h"
#include "raster/merge/sse2util.h"

namespace imgfill {

using namespace imgmerge::wide;

void WideFillBlend(uint8_t* dst, const uint8_t* pattern48, int weight, int32_t bytes) {
    __m128i iw = Lanes(255 - weight), w = Lanes(weight);
    __m128i cw[6];
    for (int k = 0; k < 3; ++k) {
        __m128i c = Load(pattern48 + 16 * k);
        cw[2 * k] = _mm_mullo_epi16(Low(c), w);
        cw[2 * k + 1] = _mm_mullo_epi16(High(c), w);
    }
    for (int32_t at = 0; at < bytes; at += 48) {
        for (int k = 0; k < 3; ++k) {
            uint8_t* p = dst + at + 16 * k;
            __m128i d = Load(p);
            __m128i lo = QPacked(_mm_add_epi16(cw[2 * k], _mm_mullo_epi16(Low(d), iw)));
            __m128i hi = QPacked(_mm_add_epi16(cw[2 * k + 1], _mm_mullo_epi16(High(d), iw)));
            Store(p, Bytes(lo, hi));
        }
    }
}

namespace {

template <int Op>
inline __m128i Apply(__m128i d, __m128i c) {
    if (Op == kFillAdd) return _mm_adds_epu8(d, c);
    if (Op == kFillSubtract) return _mm_subs_epu8(d, c);
    if (Op == kFillDifference) return _mm_or_si128(_mm_subs_epu8(d, c), _mm_subs_epu8(c, d));
    if (Op == kFillLighter) return _mm_max_epu8(d, c);
    if (Op == kFillDarker) return _mm_min_epu8(d, c);
    // add on light values, c given inverted
    const __m128i ones = _mm_set1_epi8(-1);
    return _mm_xor_si128(_mm_adds_epu8(_mm_xor_si128(d, ones), c), ones);
}

// The colour's three registers stay in registers; 48 bytes a step.
template <int Op>
void Bytewise(uint8_t* dst, const uint8_t* pattern48, int32_t bytes) {
    __m128i c0 = Load(pattern48), c1 = Load(pattern48 + 16), c2 = Load(pattern48 + 32);
    if (Op == kFillAddInk) {
        const __m128i ones = _mm_set1_epi8(-1);
        c0 = _mm_xor_si128(c0, ones);
        c1 = _mm_xor_si128(c1, ones);
        c2 = _mm_xor_si128(c2, ones);
    }
    for (int32_t at = 0; at < bytes; at += 48) {
        uint8_t* p = dst + at;
        __m128i d0 = Load(p), d1 = Load(p + 16), d2 = Load(p + 32);
        Store(p, Apply<Op>(d0, c0));
        Store(p + 16, Apply<Op>(d1, c1));
        Store(p + 32, Apply<Op>(d2, c2));
    }
}

}  // namespace

void WideFillBytewise(int op, uint8_t* dst, const uint8_t* pattern48, int32_t bytes) {
    switch (op) {
        case kFillAdd:
            Bytewise<kFillAdd>(dst, pattern48, bytes);
            break;
        case kFillSubtract:
            Bytewise<kFillSubtract>(dst, pattern48, bytes);
            break;
        case kFillDifference:
            Bytewise<kFillDifference>(dst, pattern48, bytes);
            break;
        case kFillLighter:
            Bytewise<kFillLighter>(dst, pattern48, bytes);
            break;
        case kFillDarker:
            Bytewise<kFillDarker>(dst, pattern48, bytes);
            break;
        default:
            Bytewise<kFillAddInk>(dst, pattern48, bytes);
            break;
    }
}

namespace {
inline void Put(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
}  // namespace

void WideFillStore(uint8_t* dst, const uint8_t* pixel, int32_t bytes) {
    // Byte i of the span is pixel[i mod 4]; the pattern from the head's end
    // on is the same bytes turned by the head.
    int32_t head = static_cast<int32_t>((16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15);
    if (head > bytes) head = bytes;
    int k = 0;
    for (int32_t i = 0; i < head; ++i) {
        dst[i] = pixel[k];
        if (++k == 4) k = 0;
    }
    // One register: the pixel's word turned by the head's bytes.
    uint8_t turned[16];
    uint32_t word;
    memcpy(&word, pixel, 4);
    if (k) word = (word >> (8 * k)) | (word << (32 - 8 * k));
    const __m128i pattern = _mm_set1_epi32(static_cast<int>(word));
    Store(turned, pattern);
    uint8_t* p = dst + head;
    int32_t left = bytes - head;
    // 192 bytes a step, twelve stores written out (a loop of fewer per step
    // stores at half the rate).
    uint8_t* end = p + (left - left % 192);
    left %= 192;
    for (; p < end; p += 192) {
        Put(p, pattern);
        Put(p + 16, pattern);
        Put(p + 32, pattern);
        Put(p + 48, pattern);
        Put(p + 64, pattern);
        Put(p + 80, pattern);
        Put(p + 96, pattern);
        Put(p + 112, pattern);
        Put(p + 128, pattern);
        Put(p + 144, pattern);
        Put(p + 160, pattern);
        Put(p + 176, pattern);
    }
    // Fewer than 192 bytes are left: the register, then its bytes.
    int32_t at = 0;
    for (; left - at >= 16; at += 16) Put(p + at, pattern);
    for (int32_t i = 0; at < left; ++at, ++i) p[at] = turned[i];
}

}  // namespace imgfill
