// The RGB24 colour modes 14 to 17, shared by the merge and the fill kernels:
// which of hue, saturation and brightness a pixel takes from the source (or
// the fill colour) and how the weighted cells blend it. The conversions are
// the including module's: C::Source(s) the source's components, C::Pixel(d)
// the pixel's, C::SourceBrightness(s) the source's brightness alone and
// C::Store(hue, saturation, brightness, d) the way back to the pixel's bytes.
// Each rule is written once on components (Parts, Weighted parts: hs the
// source's, hd the pixel's), which the pixel forms below and the wide walk of
// hsbwide.h share; a pixel form converts only what its rule reads, and the
// wide walk only the components (kHsb... of hsbsections.h, besides the
// brightness) that kSource and kPixel (plain) or kPixelWeighted name.
// Internal to the raster kernels.
#pragma once

#include "colour/clrhsb.h"
#include "raster/merge/hsbsections.h"
#include "raster/merge/mergearith.h"

namespace imgmerge {

// Hue 0 to 359, saturation and brightness 0 to 255.
using Hsb = CLRHsbParts;

// 14 colour: hue and saturation of the source, brightness of the destination.
// Weighted, only the saturation is blended; the hue stays the source's.
template <class C>
struct ColorModeOf : ReadsSource {
    static constexpr int kSource = kHsbHue | kHsbSaturation, kPixel = kHsbBrightness,
                         kPixelWeighted = kHsbSaturation;
    static Hsb Parts(const Hsb& hs, const Hsb& hd) { return {hs.hue, hs.saturation, hd.brightness}; }
    static Hsb WeightedParts(Table T, const Hsb& hs, const Hsb& hd, int w) {
        return {hs.hue, Mix(T, hs.saturation, hd.saturation, w), hd.brightness};
    }
    static void Plain(Table, uint8_t* d, const uint8_t* s) {
        Hsb hd = {0, 0, Max3(d)};
        Store(Parts(C::Source(s), hd), d);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        Store(WeightedParts(T, C::Source(s), C::Pixel(d), w), d);
    }
    static void Store(const Hsb& v, uint8_t* d) { C::Store(v.hue, v.saturation, v.brightness, d); }
};

// 15 hue of the source. Weighted, the hue is interpolated as a number 0..359
// (not around the circle): Q16(hue_d (255 - w) + hue_s w).
template <class C>
struct HueModeOf : ReadsSource {
    static constexpr int kSource = kHsbHue, kPixel = kHsbSaturation, kPixelWeighted = kHsbAll;
    static Hsb Parts(const Hsb& hs, const Hsb& hd) { return {hs.hue, hd.saturation, hd.brightness}; }
    static Hsb WeightedParts(Table, const Hsb& hs, const Hsb& hd, int w) {
        int hue = static_cast<int>(Q16(static_cast<uint32_t>(hd.hue * (255 - w) + hs.hue * w)));
        return {hue, hd.saturation, hd.brightness};
    }
    static void Plain(Table, uint8_t* d, const uint8_t* s) {
        ColorModeOf<C>::Store(Parts(C::Source(s), C::Pixel(d)), d);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        ColorModeOf<C>::Store(WeightedParts(T, C::Source(s), C::Pixel(d), w), d);
    }
};

// 16 saturation of the source; weighted, the saturations are blended.
template <class C>
struct SaturationModeOf : ReadsSource {
    static constexpr int kSource = kHsbSaturation, kPixel = kHsbHue, kPixelWeighted = kHsbAll;
    static Hsb Parts(const Hsb& hs, const Hsb& hd) { return {hd.hue, hs.saturation, hd.brightness}; }
    static Hsb WeightedParts(Table T, const Hsb& hs, const Hsb& hd, int w) {
        return {hd.hue, Mix(T, hs.saturation, hd.saturation, w), hd.brightness};
    }
    static void Plain(Table, uint8_t* d, const uint8_t* s) {
        ColorModeOf<C>::Store(Parts(C::Source(s), C::Pixel(d)), d);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        ColorModeOf<C>::Store(WeightedParts(T, C::Source(s), C::Pixel(d), w), d);
    }
};

// 17 brightness of the source; weighted, the brightnesses are blended.
template <class C>
struct BrightnessModeOf : ReadsSource {
    static constexpr int kSource = kHsbBrightness, kPixel = kHsbAll, kPixelWeighted = kHsbAll;
    static Hsb Parts(const Hsb& hs, const Hsb& hd) { return {hd.hue, hd.saturation, hs.brightness}; }
    static Hsb WeightedParts(Table T, const Hsb& hs, const Hsb& hd, int w) {
        return {hd.hue, hd.saturation, Mix(T, hs.brightness, hd.brightness, w)};
    }
    static void Plain(Table, uint8_t* d, const uint8_t* s) {
        Hsb hs = {0, 0, C::SourceBrightness(s)};
        ColorModeOf<C>::Store(Parts(hs, C::Pixel(d)), d);
    }
    static void Weighted(Table T, uint8_t* d, const uint8_t* s, int w) {
        Hsb hs = {0, 0, C::SourceBrightness(s)};
        ColorModeOf<C>::Store(WeightedParts(T, hs, C::Pixel(d), w), d);
    }
};

}  // namespace imgmerge
