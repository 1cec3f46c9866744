// The wide (SSE2) walk of the RGB24 colour modes 14 to 17, shared by the merge
// and the fill kernels: chunks of pixels go through the wide conversion pair
// (hsbsections.h) into hue, saturation and brightness arrays, the mode's rule
// of hsbmodes.h joins them pixel by pixel, and the way back writes the chunk.
// The conversions give the scalar values exactly and the rule is the scalar
// one, so the bytes are the scalar kernels'. Without the SSE2 bit, or for a
// span shorter than one block of 8 pixels, the kernel's scalar walk runs.
// Internal to the raster kernels.
#pragma once

#include <stdint.h>

#include "raster/merge/hsbmodes.h"
#include "raster/merge/hsbsections.h"
#include "raster/merge/widepath.h"

namespace imgmerge {

// Components of a chunk of pixels, one array each.
struct HsbChunk {
    static constexpr int32_t kPixels = 256;  // a whole number of blocks of 8
    uint16_t hue[kPixels], saturation[kPixels], brightness[kPixels];
    Hsb At(int32_t i) const { return {hue[i], saturation[i], brightness[i]}; }
    void Set(int32_t i, const Hsb& v) {
        hue[i] = static_cast<uint16_t>(v.hue);
        saturation[i] = static_cast<uint16_t>(v.saturation);
        brightness[i] = static_cast<uint16_t>(v.brightness);
    }
};

// The source of the merge: pixels, converted a chunk at a time.
struct HsbSourcePixels {
    const uint8_t* src;
    static constexpr bool kConstant = false;
    void Convert(int32_t start, int32_t n, int parts, HsbChunk* out) const {
        WideRgbToHsb(src + 3 * start, n, parts, out->hue, out->saturation, out->brightness);
    }
};
// The source of the fill: one set of components for every pixel.
struct HsbSourceConstant {
    Hsb parts;
    static constexpr bool kConstant = true;
};

// Merges (fills) count pixels by the colour mode ModeOf<C> (its pixel form
// Mode) from `source`, in the weighting slot of Weight; the pixels after the
// last whole block by the pixel form, from tailSource (tailStep bytes a
// pixel). Returns false, having done nothing, when the wide path is not to
// be taken.
template <class Mode, class Weight, class Source>
inline bool WideHsb(int32_t count, uint8_t* dst, const Source& source, const uint8_t* tailSource,
                    int tailStep, const IMGBlendWeights* weights) {
    if (count < 8 || (IMGCpuFeatures & IMG_CPU_SSE2) == 0) return false;
    Table T = IMGMultiplyTable;
    Weight weight(weights, T);
    int32_t whole = count & ~7;
    HsbChunk hd, hs;
    if constexpr (Source::kConstant) {
        for (int32_t i = 0; i < HsbChunk::kPixels; ++i) hs.Set(i, source.parts);
    }
    for (int32_t start = 0; start < whole; start += HsbChunk::kPixels) {
        int32_t n = whole - start < HsbChunk::kPixels ? whole - start : HsbChunk::kPixels;
        uint8_t* d = dst + 3 * start;
        WideRgbToHsb(d, n, Weight::kPlain ? Mode::kPixel : Mode::kPixelWeighted, hd.hue, hd.saturation,
                     hd.brightness);
        if constexpr (!Source::kConstant) source.Convert(start, n, Mode::kSource, &hs);
        for (int32_t i = 0; i < n; ++i) {
            if constexpr (Weight::kPlain) {
                hd.Set(i, Mode::Parts(hs.At(i), hd.At(i)));
            } else {
                hd.Set(i, Mode::WeightedParts(T, hs.At(i), hd.At(i), weight(start + i)));
            }
        }
        WideHsbToRgb(hd.hue, hd.saturation, hd.brightness, n, d);
    }
    if (whole < count) {
        IMGBlendWeights rest = WeightsFrom(weights, whole);
        Walk<Mode, Weight>(count - whole, dst + 3 * whole, 3, tailSource + tailStep * whole, tailStep, &rest);
    }
    return true;
}

}  // namespace imgmerge
