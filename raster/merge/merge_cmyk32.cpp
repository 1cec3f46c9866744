// CMYK32 merge kernels of modes 0 to 13. Bit operations and inversions work
// on the stored ink bytes; add, add less maximum, multiply and divide on light
// values 255 - x; lighter and darker compare the pixels' brightness.
#include "raster/merge/cmyk32arith.h"
#include "raster/merge/mergeops.h"
#include "raster/merge/packed.h"

using namespace imgmerge;

namespace {

// Add in light values: 255 - min(255, (255 - d) + (255 - s)); weighted, the
// source's light is scaled first: 255 - min(255, (255 - d) + T[(255 - s) w]).
struct AddInk : ReadsSource {
    static int Sum(int lightD, int lightS) { return lightD + lightS > 255 ? 0 : 255 - (lightD + lightS); }
    static int Plain(Table, int d, int s) { return Sum(255 - d, 255 - s); }
    static int Weighted(Table T, int d, int s, int w) { return Sum(255 - d, T[(255 - s) * w]); }
};
// Add less maximum in light values: 255 - max(0, (255 - d) + (255 - s) - 255);
// weighted 255 - max(0, (255 - d) - T[s w]).
struct AddLessMaxInk : ReadsSource {
    static int Plain(Table, int d, int s) {
        int light = (255 - d) + (255 - s) - 255;
        return light > 0 ? 255 - light : 255;
    }
    static int Weighted(Table T, int d, int s, int w) {
        int light = (255 - d) - T[s * w];
        return light > 0 ? 255 - light : 255;
    }
};
// Multiply in light values: 255 - q with q = T[(255 - d)(255 - s)]; weighted,
// q is blended with the destination's light value.
struct MultiplyInk : ReadsSource {
    static int Plain(Table T, int d, int s) { return 255 - T[(255 - d) * (255 - s)]; }
    static int Weighted(Table T, int d, int s, int w) { return MixLight(T, T[(255 - d) * (255 - s)], d, w); }
};
// Divide in light values ld = 255 - d, ls = 255 - s, storing 255 - v: plain
// v = 255 for ls = 0, else min(255, floor(ld 255 / ls)); weighted, exactly,
// v = min(255, ld + floor(ld (255 - ls) w / (255 ls))), or for ls = 0
// v = ld + floor((255 - ld) w / 255).
struct DivideInk : ReadsSource {
    static int Plain(Table T, int d, int s) { return 255 - Divide8::Plain(T, 255 - d, 255 - s); }
    static int Weighted(Table T, int d, int s, int w) {
        return 255 - Divide8::Weighted(T, 255 - d, 255 - s, w);
    }
};

// The lightest of the light values 255 - min(255, ink + black) of cyan,
// magenta and yellow.
inline int Brightness(const uint8_t* p) {
    int ink = p[0] < p[1] ? p[0] : p[1];
    if (p[2] < ink) ink = p[2];
    int sum = ink + p[3];
    return sum > 255 ? 0 : 255 - sum;
}

// Lighter replaces the destination pixel when its brightness is below the
// source's, darker when it is at least the source's; weighted, the blended
// candidate (all four bytes, r = s) stands in for the source.
template <bool Lighter>
struct ChooseInk : ReadsSource {
    static void Plain(Table, uint8_t* d, const uint8_t* s) {
        int bd = Brightness(d), bs = Brightness(s);
        ChoosePixel<4>(Lighter ? bd < bs : bd >= bs, d, s);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        uint8_t b[4];
        for (int c = 0; c < 4; ++c) b[c] = static_cast<uint8_t>(Mix(T, s[c], d[c], w));
        Plain(T, d, b);
    }
};

// Multiply by the source's lightness L = floor((max + min) / 2) of its four
// bytes, in light values: r = 255 - T[(255 - d)(255 - L)]; weighted, r is
// blended with the stored byte by the standard blend.
struct MultiplyLightnessInk : ReadsSource {
    static int Lightness(const uint8_t* s) {
        int max = s[0], min = s[0];
        for (int c = 1; c < 4; ++c) {
            if (s[c] > max) max = s[c];
            if (s[c] < min) min = s[c];
        }
        return (max + min) / 2;
    }
    static void Plain(Table T, uint8_t* d, const uint8_t* s) {
        int light = 255 - Lightness(s);
        for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(255 - T[(255 - d[c]) * light]);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        int light = 255 - Lightness(s);
        for (int c = 0; c < 4; ++c)
            d[c] = static_cast<uint8_t>(Mix(T, 255 - T[(255 - d[c]) * light], d[c], w));
    }
};

}  // namespace

// 0 copy: the plain copy moves count 32-bit words.
void IMGMergeCMYK32Copy(IMG_MERGE_KERNEL_ARGS) {
    if (count > 0) CopyForward(dst, src, 4 * static_cast<size_t>(count));
}
// With MMX, whatever the count: one pixel through the table when the
// destination is not on 8 bytes, then pairs of pixels packed, then a last odd
// pixel through the table.
void IMGMergeCMYK32CopyRow(IMG_MERGE_KERNEL_ARGS) {
    typedef PerChannel8<Copy8, 4> Copy4;
    if ((IMGCpuFeatures & IMG_CPU_MMX) == 0) {
        Walk<Copy4, WeightRow>(count, dst, 4, src, 4, weights);
        return;
    }
    if (count <= 0) return;
    int32_t done = 0;
    if ((reinterpret_cast<uintptr_t>(dst) & 7) != 0) {
        Walk<Copy4, WeightRow>(1, dst, 4, src, 4, weights);
        done = 1;
    }
    int32_t pairs = (count - done) / 2;
    PackedCMYK32CopyBlend(dst + 4 * done, src + 4 * done, weights->row1 + done, pairs);
    done += 2 * pairs;
    IMGBlendWeights rest = {weights->row1 + done, nullptr, weights->opacity};
    Walk<Copy4, WeightRow>(count - done, dst + 4 * done, 4, src + 4 * done, 4, &rest);
}
CMYK32(IMGMergeCMYK32CopyOpacity, Copy8, WeightOpacity)
CMYK32(IMGMergeCMYK32CopyRow2, Copy8, WeightRow2)
CMYK32(IMGMergeCMYK32CopyRowOpacity, Copy8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32CopyRow2Opacity, Copy8, WeightRow2OpacityCopy)

// 1 and
CMYK32_PACKED(IMGMergeCMYK32And, And8, PackedAnd)
CMYK32(IMGMergeCMYK32AndRow, And8, WeightRow)
CMYK32(IMGMergeCMYK32AndOpacity, And8, WeightOpacity)
CMYK32(IMGMergeCMYK32AndRow2, And8, WeightRow2)
CMYK32(IMGMergeCMYK32AndRowOpacity, And8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32AndRow2Opacity, And8, WeightRow2Opacity)

// 2 or
CMYK32_PACKED(IMGMergeCMYK32Or, Or8, PackedOr)
CMYK32(IMGMergeCMYK32OrRow, Or8, WeightRow)
CMYK32(IMGMergeCMYK32OrOpacity, Or8, WeightOpacity)
CMYK32(IMGMergeCMYK32OrRow2, Or8, WeightRow2)
CMYK32(IMGMergeCMYK32OrRowOpacity, Or8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32OrRow2Opacity, Or8, WeightRow2Opacity)

// 3 xor
CMYK32_PACKED(IMGMergeCMYK32Xor, Xor8, PackedXor)
CMYK32(IMGMergeCMYK32XorRow, Xor8, WeightRow)
CMYK32(IMGMergeCMYK32XorOpacity, Xor8, WeightOpacity)
CMYK32(IMGMergeCMYK32XorRow2, Xor8, WeightRow2)
CMYK32(IMGMergeCMYK32XorRowOpacity, Xor8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32XorRow2Opacity, Xor8, WeightRow2Opacity)

// 4 and not
CMYK32_PACKED(IMGMergeCMYK32AndNot, AndNot8, PackedAndNot)
CMYK32(IMGMergeCMYK32AndNotRow, AndNot8, WeightRow)
CMYK32(IMGMergeCMYK32AndNotOpacity, AndNot8, WeightOpacity)
CMYK32(IMGMergeCMYK32AndNotRow2, AndNot8, WeightRow2)
CMYK32(IMGMergeCMYK32AndNotRowOpacity, AndNot8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32AndNotRow2Opacity, AndNot8, WeightRow2Opacity)

// 5 invert: the source is not read
CMYK32_PACKED(IMGMergeCMYK32Invert, Invert8, PackedInvertDest)
CMYK32(IMGMergeCMYK32InvertRow, Invert8, WeightRow)
CMYK32(IMGMergeCMYK32InvertOpacity, Invert8, WeightOpacity)
CMYK32(IMGMergeCMYK32InvertRow2, Invert8, WeightRow2)
CMYK32(IMGMergeCMYK32InvertRowOpacity, Invert8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32InvertRow2Opacity, Invert8, WeightRow2Opacity)

// 6 copy inverted
void IMGMergeCMYK32CopyInverted(IMG_MERGE_KERNEL_ARGS) {
    CopyInvertedPlain<4>(PackedInvertSource, count, dst, src);
}
CMYK32(IMGMergeCMYK32CopyInvertedRow, CopyInverted8, WeightRow)
CMYK32(IMGMergeCMYK32CopyInvertedOpacity, CopyInverted8, WeightOpacity)
CMYK32(IMGMergeCMYK32CopyInvertedRow2, CopyInverted8, WeightRow2)
CMYK32(IMGMergeCMYK32CopyInvertedRowOpacity, CopyInverted8, WeightRowOpacity)
CMYK32(IMGMergeCMYK32CopyInvertedRow2Opacity, CopyInverted8, WeightRow2Opacity)

// 7 add
CMYK32_PACKED(IMGMergeCMYK32Add, AddInk, PackedAddLight)
CMYK32(IMGMergeCMYK32AddRow, AddInk, WeightRow)
CMYK32(IMGMergeCMYK32AddOpacity, AddInk, WeightOpacity)
CMYK32(IMGMergeCMYK32AddRow2, AddInk, WeightRow2)
CMYK32(IMGMergeCMYK32AddRowOpacity, AddInk, WeightRowOpacity)
CMYK32(IMGMergeCMYK32AddRow2Opacity, AddInk, WeightRow2Opacity)

// 8 add less maximum
CMYK32(IMGMergeCMYK32AddLessMax, AddLessMaxInk, WeightNone)
CMYK32(IMGMergeCMYK32AddLessMaxRow, AddLessMaxInk, WeightRow)
CMYK32(IMGMergeCMYK32AddLessMaxOpacity, AddLessMaxInk, WeightOpacity)
CMYK32(IMGMergeCMYK32AddLessMaxRow2, AddLessMaxInk, WeightRow2)
CMYK32(IMGMergeCMYK32AddLessMaxRowOpacity, AddLessMaxInk, WeightRowOpacity)
CMYK32(IMGMergeCMYK32AddLessMaxRow2Opacity, AddLessMaxInk, WeightRow2Opacity)

// 9 multiply
CMYK32(IMGMergeCMYK32Multiply, MultiplyInk, WeightNone)
CMYK32(IMGMergeCMYK32MultiplyRow, MultiplyInk, WeightRow)
CMYK32(IMGMergeCMYK32MultiplyOpacity, MultiplyInk, WeightOpacity)
CMYK32(IMGMergeCMYK32MultiplyRow2, MultiplyInk, WeightRow2)
CMYK32(IMGMergeCMYK32MultiplyRowOpacity, MultiplyInk, WeightRowOpacity)
CMYK32(IMGMergeCMYK32MultiplyRow2Opacity, MultiplyInk, WeightRow2Opacity)

// 10 divide
CMYK32(IMGMergeCMYK32Divide, DivideInk, WeightNone)
CMYK32(IMGMergeCMYK32DivideRow, DivideInk, WeightRow)
CMYK32(IMGMergeCMYK32DivideOpacity, DivideInk, WeightOpacity)
CMYK32(IMGMergeCMYK32DivideRow2, DivideInk, WeightRow2)
CMYK32(IMGMergeCMYK32DivideRowOpacity, DivideInk, WeightRowOpacity)
CMYK32(IMGMergeCMYK32DivideRow2Opacity, DivideInk, WeightRow2Opacity)

// 11 lighter
CMYK32_PIXEL(IMGMergeCMYK32Lighter, ChooseInk<true>, WeightNone)
CMYK32_PIXEL(IMGMergeCMYK32LighterRow, ChooseInk<true>, WeightRow)
CMYK32_PIXEL(IMGMergeCMYK32LighterOpacity, ChooseInk<true>, WeightOpacity)
CMYK32_PIXEL(IMGMergeCMYK32LighterRow2, ChooseInk<true>, WeightRow2)
CMYK32_PIXEL(IMGMergeCMYK32LighterRowOpacity, ChooseInk<true>, WeightRowOpacity)
CMYK32_PIXEL(IMGMergeCMYK32LighterRow2Opacity, ChooseInk<true>, WeightRow2Opacity)

// 12 darker
CMYK32_PIXEL(IMGMergeCMYK32Darker, ChooseInk<false>, WeightNone)
CMYK32_PIXEL(IMGMergeCMYK32DarkerRow, ChooseInk<false>, WeightRow)
CMYK32_PIXEL(IMGMergeCMYK32DarkerOpacity, ChooseInk<false>, WeightOpacity)
CMYK32_PIXEL(IMGMergeCMYK32DarkerRow2, ChooseInk<false>, WeightRow2)
CMYK32_PIXEL(IMGMergeCMYK32DarkerRowOpacity, ChooseInk<false>, WeightRowOpacity)
CMYK32_PIXEL(IMGMergeCMYK32DarkerRow2Opacity, ChooseInk<false>, WeightRow2Opacity)

// 13 multiply lightness
CMYK32_PIXEL(IMGMergeCMYK32MultiplyLightness, MultiplyLightnessInk, WeightNone)
CMYK32_PIXEL(IMGMergeCMYK32MultiplyLightnessRow, MultiplyLightnessInk, WeightRow)
CMYK32_PIXEL(IMGMergeCMYK32MultiplyLightnessOpacity, MultiplyLightnessInk, WeightOpacity)
CMYK32_PIXEL(IMGMergeCMYK32MultiplyLightnessRow2, MultiplyLightnessInk, WeightRow2)
CMYK32_PIXEL(IMGMergeCMYK32MultiplyLightnessRowOpacity, MultiplyLightnessInk, WeightRowOpacity)
CMYK32_PIXEL(IMGMergeCMYK32MultiplyLightnessRow2Opacity, MultiplyLightnessInk, WeightRow2Opacity)
