// The fill kernels' own wide section: the constant colour's products with the
// weight are formed once, so each destination byte costs one multiply and the
// division. Built with the SSE2 flags.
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

}  // namespace imgfill
