// The packed copy blend of IMGMergeCMYK32CopyRow: one word, two pixels, a step.
#include "raster/merge/mmxutil.h"
#include "raster/merge/packed.h"

namespace imgmerge {

void PackedCMYK32CopyBlend(uint8_t* dst, const uint8_t* src, const uint8_t* row1, int32_t pairs) {
    const __m64 zero = _mm_setzero_si64();
    for (int32_t i = 0; i < pairs; ++i) {
        __m64 d = Load(dst), s = Load(src);
        __m64 lo = BlendLanes(_mm_unpacklo_pi8(d, zero), _mm_unpacklo_pi8(s, zero), _mm_set1_pi16(row1[0]));
        __m64 hi = BlendLanes(_mm_unpackhi_pi8(d, zero), _mm_unpackhi_pi8(s, zero), _mm_set1_pi16(row1[1]));
        Store(dst, _mm_packs_pu16(lo, hi));
        dst += 8;
        src += 8;
        row1 += 2;
    }
    _mm_empty();
}

}  // namespace imgmerge
