// The packed LAB24 lighter and darker: the lightness bytes decide, whole
// pixels move.
#include "raster/merge/mmxutil.h"
#include "raster/merge/packed.h"

namespace imgmerge {
namespace {

// Byte 0 of each of the 8 pixels of a 24-byte group, per word.
constexpr uint64_t kLightness[3] = {ChannelMask(3, 0, 0), ChannelMask(3, 0, 1), ChannelMask(3, 0, 2)};

// Replaces the destination pixels whose lightness byte is below the source's
// (SourceLighter) or above it, compared as unsigned bytes: the top bits
// flipped, then a signed compare.
template <bool SourceLighter>
void Choose(uint8_t* dst, const uint8_t* src, int32_t words) {
    const __m64 flip = _mm_set1_pi8(static_cast<char>(0x80));
    for (int32_t i = 0; i + 3 <= words; i += 3) {
        __m64 d[3], s[3], chosen[3];
        for (int j = 0; j < 3; ++j) {
            d[j] = Load(dst + 8 * (i + j));
            s[j] = Load(src + 8 * (i + j));
            __m64 df = _mm_xor_si64(d[j], flip), sf = _mm_xor_si64(s[j], flip);
            __m64 greater = SourceLighter ? _mm_cmpgt_pi8(sf, df) : _mm_cmpgt_pi8(df, sf);
            chosen[j] = _mm_and_si64(greater, Constant(kLightness[j]));
        }
        // Spread each pixel's decision over its three bytes; a pixel that
        // starts in byte 6 or 7 of a word carries on into the next word.
        __m64 carry = _mm_setzero_si64();
        for (int j = 0; j < 3; ++j) {
            __m64 m = chosen[j];
            __m64 spread = _mm_or_si64(_mm_or_si64(m, _mm_slli_si64(m, 8)), _mm_slli_si64(m, 16));
            spread = _mm_or_si64(spread, carry);
            carry = _mm_or_si64(_mm_srli_si64(m, 48), _mm_srli_si64(m, 56));
            Store(dst + 8 * (i + j), _mm_or_si64(_mm_and_si64(spread, s[j]), _mm_andnot_si64(spread, d[j])));
        }
    }
    _mm_empty();
}

}  // namespace

void PackedLab24Lighter(uint8_t* dst, const uint8_t* src, int32_t words) { Choose<true>(dst, src, words); }
void PackedLab24Darker(uint8_t* dst, const uint8_t* src, int32_t words) { Choose<false>(dst, src, words); }

}  // namespace imgmerge
