// The wide (SSE2) paths of the fill kernels. A fill is the merge of a constant
// source, so a fill kernel whose pixel mode has a wide merge section hands its
// span to that very section, a chunk at a time, with a row of the colour's
// pixel as the source: the merge kernels' bytes, which are the scalar bytes.
// Without the SSE2 bit, or for a span shorter than one block, the kernel's
// old code runs. Internal to the fill kernels.
#pragma once

#include <stdint.h>

#include "raster/merge/cmyk32arith.h"
#include "raster/merge/lab24arith.h"
#include "raster/merge/rgb24arith.h"
#include "raster/fill/fillsections.h"
#include "raster/merge/widepath.h"

namespace imgfill {

using namespace imgmerge;

// The wide section of a channel mode, as the merge kernels pair them.
template <class M>
struct ChannelSection {
    static constexpr bool kHas = false;
    static constexpr WideSection kSection = nullptr;
};
#define IMG_FILL_CHANNEL_SECTION(M, section)              \
    template <>                                           \
    struct ChannelSection<M> {                            \
        static constexpr bool kHas = true;                \
        static constexpr WideSection kSection = &section; \
    };
IMG_FILL_CHANNEL_SECTION(Copy8, WideCopy)
IMG_FILL_CHANNEL_SECTION(Add8, WideAdd)
IMG_FILL_CHANNEL_SECTION(Subtract8, WideSubtract)
IMG_FILL_CHANNEL_SECTION(Difference8, WideDifference)
IMG_FILL_CHANNEL_SECTION(Multiply8, WideMultiply)
IMG_FILL_CHANNEL_SECTION(MultiplyInverted8, WideMultiplyInverted)
IMG_FILL_CHANNEL_SECTION(Weighted8, WideWeighted)
IMG_FILL_CHANNEL_SECTION(Screen8, WideScreen)
IMG_FILL_CHANNEL_SECTION(Overlay8, WideOverlay)
IMG_FILL_CHANNEL_SECTION(SoftLight8, WideSoftLight)
IMG_FILL_CHANNEL_SECTION(HardLight8, WideHardLight)
IMG_FILL_CHANNEL_SECTION(Lighter8, WideLighter)
IMG_FILL_CHANNEL_SECTION(Darker8, WideDarker)
IMG_FILL_CHANNEL_SECTION(AddInk, WideAddInk)
IMG_FILL_CHANNEL_SECTION(MultiplyInk, WideMultiplyInk)
IMG_FILL_CHANNEL_SECTION(MultiplyInvertedInk, WideMultiplyInvertedInk)
#undef IMG_FILL_CHANNEL_SECTION

// The plain channel modes that are one saturating byte operation, and their
// constant-colour section's operation (-1: none).
template <class M>
struct BytewiseFill {
    static constexpr int kOp = -1;
};
#define IMG_FILL_BYTEWISE(M, op)       \
    template <>                        \
    struct BytewiseFill<M> {           \
        static constexpr int kOp = op; \
    };
IMG_FILL_BYTEWISE(Add8, kFillAdd)
IMG_FILL_BYTEWISE(Subtract8, kFillSubtract)
IMG_FILL_BYTEWISE(Difference8, kFillDifference)
IMG_FILL_BYTEWISE(Lighter8, kFillLighter)
IMG_FILL_BYTEWISE(Darker8, kFillDarker)
IMG_FILL_BYTEWISE(AddInk, kFillAddInk)
#undef IMG_FILL_BYTEWISE

// What a pixel mode's wide path is: none (kHas false), a channel section
// over the bytes (kPixels 0, Mode its channel mode) or a whole-pixel section
// of kPixels pixels a block. kSlow marks a section slower than the channel
// tables that long spans of one weight take.
template <class PixelMode>
struct WideFill {
    static constexpr bool kHas = false;
    static constexpr WideSection kSection = nullptr;
    static constexpr int kPixels = 0;
    static constexpr bool kSlow = false;
    typedef void Mode;
};
template <class M, int N>
struct WideFill<PerChannel8<M, N>> {
    static constexpr bool kHas = ChannelSection<M>::kHas;
    static constexpr WideSection kSection = ChannelSection<M>::kSection;
    static constexpr int kPixels = 0;
    static constexpr bool kSlow = std::is_same<M, SoftLight8>::value;
    typedef M Mode;
};
// The one-value lighter and darker move whole pixels of one byte: their
// channel forms.
template <>
struct WideFill<Lighter1> : WideFill<PerChannel8<Lighter8, 1>> {};
template <>
struct WideFill<Darker1> : WideFill<PerChannel8<Darker8, 1>> {};
#define IMG_FILL_PIXEL_SECTION(PixelMode, section, pixels) \
    template <>                                            \
    struct WideFill<PixelMode> {                           \
        static constexpr bool kHas = true;                 \
        static constexpr WideSection kSection = &section;  \
        static constexpr int kPixels = pixels;             \
        static constexpr bool kSlow = false;               \
        typedef void Mode;                                 \
    };
IMG_FILL_PIXEL_SECTION(LighterRGB, WideRGB24Lighter, 16)
IMG_FILL_PIXEL_SECTION(DarkerRGB, WideRGB24Darker, 16)
IMG_FILL_PIXEL_SECTION(ChooseLab<true>, WideLab24Lighter, 16)
IMG_FILL_PIXEL_SECTION(ChooseLab<false>, WideLab24Darker, 16)
IMG_FILL_PIXEL_SECTION(BlendLab<MultiplyLab>, WideLab24Multiply, 16)
IMG_FILL_PIXEL_SECTION(BlendLab<ScreenLab>, WideLab24Screen, 16)
IMG_FILL_PIXEL_SECTION(ChooseInk<true>, WideCMYK32Lighter, 4)
IMG_FILL_PIXEL_SECTION(ChooseInk<false>, WideCMYK32Darker, 4)
#undef IMG_FILL_PIXEL_SECTION

// Fills count pixels of N bytes by the pixel mode through its wide section:
// chunks of up to 256 pixels against a row of as many colour pixels (a whole
// number of 16-byte blocks for every N), each chunk's weights from its own
// first pixel on. Returns false, having done nothing, when the mode has no
// section, the SSE2 bit is clear or the span is shorter than one block.
template <class PixelMode, class Weight, int N>
inline bool FillWide(int32_t count, uint8_t* dst, const uint8_t* colour, const IMGBlendWeights* weights) {
    typedef WideFill<PixelMode> W;
    if constexpr (!W::kHas) {
        return false;
    } else {
        if (count <= 0 || !WideWanted(count * N) || count < W::kPixels) return false;
        constexpr bool kBytewise = W::kPixels == 0 && std::is_same<Weight, WeightNone>::value &&
                                   BytewiseFill<typename W::Mode>::kOp >= 0;
        constexpr bool kBlend = std::is_same<PixelMode, PerChannel8<Copy8, N>>::value &&
                                std::is_same<Weight, WeightOpacity>::value;
        if constexpr (kBytewise || kBlend) {
            // One colour, one byte operation (held in registers) or one weight (the
            // blend with the colour's products made once): 48 bytes a step.
            int32_t bytes = count * N, whole = bytes - bytes % 48;
            uint8_t pattern48[48];
            for (int i = 0; i < 48; ++i) pattern48[i] = colour[i % N];
            if (whole > 0) {
                if constexpr (kBytewise) {
                    WideFillBytewise(BytewiseFill<typename W::Mode>::kOp, dst, pattern48, whole);
                } else {
                    WideFillBlend(dst, pattern48, weights->opacity, whole);
                }
            }
            Walk<PixelMode, Weight>((bytes - whole) / N, dst + whole, N, pattern48, 0, weights);
            return true;
        }
        constexpr int32_t kChunk = 256;
        int32_t patternPixels = count < kChunk ? count : kChunk;
        uint8_t pattern[kChunk * N];
        for (int32_t i = 0; i < patternPixels; ++i) memcpy(pattern + i * N, colour, N);
        for (int32_t start = 0; start < count; start += kChunk) {
            int32_t n = count - start < kChunk ? count - start : kChunk;
            uint8_t* d = dst + static_cast<size_t>(start) * N;
            IMGBlendWeights rest = WeightsFrom(weights, start);
            const IMGBlendWeights* w = weights ? &rest : nullptr;
            bool done;
            if constexpr (W::kPixels == 0) {
                done = WideMerge<typename W::Mode, N, Weight>(W::kSection, n, d, pattern, w);
            } else {
                done = WidePixels<PixelMode, N, W::kPixels, Weight>(W::kSection, n, d, pattern, w);
            }
            // Only a last chunk shorter than one block is declined.
            if (!done) Walk<PixelMode, Weight>(n, d, N, pattern, 0, w);
        }
        return true;
    }
}

}  // namespace imgfill
