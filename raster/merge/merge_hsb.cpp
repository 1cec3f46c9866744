// The conversion pair between RGB and hue, saturation and brightness, and the
// RGB24 colour modes 14 to 17 that take pixels apart with it. Integers only;
// with SSE2 the kernels take the wide walk of hsbwide.h, the same values.
#include "raster/merge/hsbmodes.h"
#include "raster/merge/hsbwide.h"
#include "raster/merge/mergeops.h"
#include "colour/clrhsb.h"

using namespace imgmerge;

namespace {

// The colour library's HSB arithmetic (colour/clrhsb.h): the kernels' hue is
// the nearest whole degree of the exact sector term, halves up.
inline Hsb ToHsb(int red, int green, int blue) { return CLRHsbFromRgbNearest(red, green, blue); }

inline Hsb PixelHsb(const uint8_t* p) { return ToHsb(p[2], p[1], p[0]); }

// Writes the pixel (blue, green, red) of hue h, saturation s, brightness V.
inline void FromHsb(int h, int s, int V, uint8_t* bgr) { CLRHsbToRgb(h, s, V, bgr); }

// The merge's side of the colour modes: the source is a pixel too.
struct PixelConversions {
    static Hsb Source(const uint8_t* s) { return PixelHsb(s); }
    static int SourceBrightness(const uint8_t* s) { return Max3(s); }
    static Hsb Pixel(const uint8_t* d) { return PixelHsb(d); }
    static void Store(int h, int s, int V, uint8_t* d) { FromHsb(h, s, V, d); }
};
typedef ColorModeOf<PixelConversions> ColorMode;
typedef HueModeOf<PixelConversions> HueMode;
typedef SaturationModeOf<PixelConversions> SaturationMode;
typedef BrightnessModeOf<PixelConversions> BrightnessMode;

void SetHeader(CLRColor* color, CLRColorModel model) {
    color->model = static_cast<uint16_t>(model);
    color->kind = CLR_KIND_CONVERTED;
    color->subKind = 0;
    color->tint = 0;
    color->extra = 0;
    color->word = 0;
}

}  // namespace

void IMGRgbToHsb(CLRColor* hsb, int red, int green, int blue) {
    Hsb v = ToHsb(red, green, blue);
    SetHeader(hsb, CLR_MODEL_HSB);
    hsb->value.hsb.hue = static_cast<uint16_t>(v.hue);
    hsb->value.hsb.saturation = static_cast<uint8_t>(v.saturation);
    hsb->value.hsb.brightness = static_cast<uint8_t>(v.brightness);
}

void IMGHsbToRgb(CLRColor* rgb, const CLRColor* hsb) {
    // Read before the header is written: the two records may be one.
    CLRHsbValue v = hsb->value.hsb;
    uint8_t bgr[3];
    FromHsb(v.hue, v.saturation, v.brightness, bgr);
    SetHeader(rgb, CLR_MODEL_RGB255);
    memcpy(rgb->value.bytes, bgr, 3);
}

#define RGB24_COLOR(name, Mode, Weight)                                                       \
    void name(IMG_MERGE_KERNEL_ARGS) {                                                        \
        if (WideHsb<Mode, Weight>(count, dst, HsbSourcePixels{src}, src, 3, weights)) return; \
        Walk<Mode, Weight>(count, dst, 3, src, 3, weights);                                   \
    }

// 14 colour
RGB24_COLOR(IMGMergeRGB24Color, ColorMode, WeightNone)
RGB24_COLOR(IMGMergeRGB24ColorRow, ColorMode, WeightRow)
RGB24_COLOR(IMGMergeRGB24ColorOpacity, ColorMode, WeightOpacity)
RGB24_COLOR(IMGMergeRGB24ColorRow2, ColorMode, WeightRow2)
RGB24_COLOR(IMGMergeRGB24ColorRowOpacity, ColorMode, WeightRowOpacity)
RGB24_COLOR(IMGMergeRGB24ColorRow2Opacity, ColorMode, WeightRow2Opacity)

// 15 hue
RGB24_COLOR(IMGMergeRGB24Hue, HueMode, WeightNone)
RGB24_COLOR(IMGMergeRGB24HueRow, HueMode, WeightRow)
RGB24_COLOR(IMGMergeRGB24HueOpacity, HueMode, WeightOpacity)
RGB24_COLOR(IMGMergeRGB24HueRow2, HueMode, WeightRow2)
RGB24_COLOR(IMGMergeRGB24HueRowOpacity, HueMode, WeightRowOpacity)
RGB24_COLOR(IMGMergeRGB24HueRow2Opacity, HueMode, WeightRow2Opacity)

// 16 saturation
RGB24_COLOR(IMGMergeRGB24Saturation, SaturationMode, WeightNone)
RGB24_COLOR(IMGMergeRGB24SaturationRow, SaturationMode, WeightRow)
RGB24_COLOR(IMGMergeRGB24SaturationOpacity, SaturationMode, WeightOpacity)
RGB24_COLOR(IMGMergeRGB24SaturationRow2, SaturationMode, WeightRow2)
RGB24_COLOR(IMGMergeRGB24SaturationRowOpacity, SaturationMode, WeightRowOpacity)
RGB24_COLOR(IMGMergeRGB24SaturationRow2Opacity, SaturationMode, WeightRow2Opacity)

// 17 brightness
RGB24_COLOR(IMGMergeRGB24Brightness, BrightnessMode, WeightNone)
RGB24_COLOR(IMGMergeRGB24BrightnessRow, BrightnessMode, WeightRow)
RGB24_COLOR(IMGMergeRGB24BrightnessOpacity, BrightnessMode, WeightOpacity)
RGB24_COLOR(IMGMergeRGB24BrightnessRow2, BrightnessMode, WeightRow2)
RGB24_COLOR(IMGMergeRGB24BrightnessRowOpacity, BrightnessMode, WeightRowOpacity)
RGB24_COLOR(IMGMergeRGB24BrightnessRow2Opacity, BrightnessMode, WeightRow2Opacity)
