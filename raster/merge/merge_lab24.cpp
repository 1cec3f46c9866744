// LAB24 merge kernels of the four modes whose meaning depends on which
// channel is the lightness: multiply, lighter, darker and screen. Channel 0 is
// the lightness, channels 1 and 2 the chroma, centred on 128; the table's
// other rows hold the RGB24 kernels.
#include "raster/merge/mergearith.h"
#include "raster/merge/mergeops.h"
#include "raster/merge/packed.h"

using namespace imgmerge;

namespace {

// The chroma rule of multiply and screen, branch chosen by the destination:
// d < 128 gives floor(d s / 128), else 255 - floor((255 - d)(255 - s) / 128).
inline int Chroma(int d, int s) { return d < 128 ? (d * s) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7); }

// Multiply: lightness r = T[d s], chroma by the chroma rule.
struct MultiplyLab : ReadsSource {
    static void Result(Table T, const uint8_t* d, const uint8_t* s, int* r) {
        r[0] = T[d[0] * s[0]];
        r[1] = Chroma(d[1], s[1]);
        r[2] = Chroma(d[2], s[2]);
    }
};
// Screen: lightness r = 255 - T[(255 - d)(255 - s)], chroma by the chroma rule.
struct ScreenLab : ReadsSource {
    static void Result(Table T, const uint8_t* d, const uint8_t* s, int* r) {
        r[0] = 255 - T[(255 - d[0]) * (255 - s[0])];
        r[1] = Chroma(d[1], s[1]);
        r[2] = Chroma(d[2], s[2]);
    }
};
// A pixel mode that stores its result r, weighted the standard blend of r on
// all three channels.
template <class M>
struct BlendLab : ReadsSource {
    static void Plain(Table T, uint8_t* d, const uint8_t* s) {
        int r[3];
        M::Result(T, d, s, r);
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(r[c]);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        int r[3];
        M::Result(T, d, s, r);
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(Mix(T, r[c], d[c], w));
    }
};

// Lighter and darker decide by channel 0 alone and move whole pixels; on
// equal lightness the destination stays. Weighted, the blended lightness
// decides first and only a replaced pixel has its chroma blended too.
template <bool Lighter>
struct ChooseLab : ReadsSource {
    static bool Replace(int candidate, int d) { return Lighter ? candidate > d : candidate < d; }
    static void Plain(Table, uint8_t* d, const uint8_t* s) { ChoosePixel<3>(Replace(s[0], d[0]), d, s); }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        int b0 = Mix(T, s[0], d[0], w);
        if (!Replace(b0, d[0])) return;
        d[0] = static_cast<uint8_t>(b0);
        d[1] = static_cast<uint8_t>(Mix(T, s[1], d[1], w));
        d[2] = static_cast<uint8_t>(Mix(T, s[2], d[2], w));
    }
};

}  // namespace

#define LAB24(name, Mode, Weight) IMG_WALK_KERNEL(name, Mode, Weight, 3)

// 9 multiply
LAB24(IMGMergeLab24Multiply, BlendLab<MultiplyLab>, WeightNone)
LAB24(IMGMergeLab24MultiplyRow, BlendLab<MultiplyLab>, WeightRow)
LAB24(IMGMergeLab24MultiplyOpacity, BlendLab<MultiplyLab>, WeightOpacity)
LAB24(IMGMergeLab24MultiplyRow2, BlendLab<MultiplyLab>, WeightRow2)
LAB24(IMGMergeLab24MultiplyRowOpacity, BlendLab<MultiplyLab>, WeightRowOpacity)
LAB24(IMGMergeLab24MultiplyRow2Opacity, BlendLab<MultiplyLab>, WeightRow2Opacity)

// 11 lighter
void IMGMergeLab24Lighter(IMG_MERGE_KERNEL_ARGS) {
    PackedThenScalar<ChooseLab<true>, 3>(PackedLab24Lighter, count, dst, src);
}
LAB24(IMGMergeLab24LighterRow, ChooseLab<true>, WeightRow)
LAB24(IMGMergeLab24LighterOpacity, ChooseLab<true>, WeightOpacity)
LAB24(IMGMergeLab24LighterRow2, ChooseLab<true>, WeightRow2)
LAB24(IMGMergeLab24LighterRowOpacity, ChooseLab<true>, WeightRowOpacity)
LAB24(IMGMergeLab24LighterRow2Opacity, ChooseLab<true>, WeightRow2Opacity)

// 12 darker
void IMGMergeLab24Darker(IMG_MERGE_KERNEL_ARGS) {
    PackedThenScalar<ChooseLab<false>, 3>(PackedLab24Darker, count, dst, src);
}
LAB24(IMGMergeLab24DarkerRow, ChooseLab<false>, WeightRow)
LAB24(IMGMergeLab24DarkerOpacity, ChooseLab<false>, WeightOpacity)
LAB24(IMGMergeLab24DarkerRow2, ChooseLab<false>, WeightRow2)
LAB24(IMGMergeLab24DarkerRowOpacity, ChooseLab<false>, WeightRowOpacity)
LAB24(IMGMergeLab24DarkerRow2Opacity, ChooseLab<false>, WeightRow2Opacity)

// 28 screen
LAB24(IMGMergeLab24Screen, BlendLab<ScreenLab>, WeightNone)
LAB24(IMGMergeLab24ScreenRow, BlendLab<ScreenLab>, WeightRow)
LAB24(IMGMergeLab24ScreenOpacity, BlendLab<ScreenLab>, WeightOpacity)
LAB24(IMGMergeLab24ScreenRow2, BlendLab<ScreenLab>, WeightRow2)
LAB24(IMGMergeLab24ScreenRowOpacity, BlendLab<ScreenLab>, WeightRowOpacity)
LAB24(IMGMergeLab24ScreenRow2Opacity, BlendLab<ScreenLab>, WeightRow2Opacity)
