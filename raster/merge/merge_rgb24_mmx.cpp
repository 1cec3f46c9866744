// The packed copy blends of the RGB24 weight-row kernels.
#include "raster/merge/mmxutil.h"
#include "raster/merge/packed.h"

namespace imgmerge {

void PackedRGB24CopyBlend(uint8_t* dst, const uint8_t* src, const uint8_t* row1, const uint8_t* row2,
                          int32_t groups) {
    const __m64 zero = _mm_setzero_si64();
    for (int32_t g = 0; g < groups; ++g) {
        uint8_t weight[8];
        if (row2) {
            // Q(row1 row2), the packed form of the table's T[row1 row2].
            __m64 a = Load(row1), b = Load(row2);
            __m64 lo = PackedQ(_mm_mullo_pi16(_mm_unpacklo_pi8(a, zero), _mm_unpacklo_pi8(b, zero)));
            __m64 hi = PackedQ(_mm_mullo_pi16(_mm_unpackhi_pi8(a, zero), _mm_unpackhi_pi8(b, zero)));
            Store(weight, _mm_packs_pu16(lo, hi));
            row2 += 8;
        } else {
            memcpy(weight, row1, 8);
        }
        row1 += 8;
        // Each pixel's weight over its three channel bytes.
        uint8_t spread[24];
        for (int j = 0; j < 24; ++j) spread[j] = weight[j / 3];
        for (int word = 0; word < 3; ++word) {
            uint8_t* d = dst + 8 * word;
            Store(d, BlendBytes(Load(d), Load(src + 8 * word), Load(spread + 8 * word)));
        }
        dst += 24;
        src += 24;
    }
    _mm_empty();
}

}  // namespace imgmerge
