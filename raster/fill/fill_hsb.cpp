// RGB24 fill kernels of the colour modes 14 to 17: the fill colour's hue and
// saturation, hue, saturation or brightness laid onto each pixel, by the rules
// that the merge colour modes follow. The colour is taken apart once a call;
// each pixel goes through the conversion pair and back (with SSE2, a chunk
// at a time through the wide walk of hsbwide.h: the same values).
#include "raster/fill/fillarith.h"
#include "raster/merge/hsbmodes.h"
#include "raster/merge/hsbwide.h"
#include "raster/merge/mergeops.h"

using namespace imgfill;

namespace {

Hsb ComponentsOf(const CLRColor& hsb) {
    return {hsb.value.hsb.hue, hsb.value.hsb.saturation, hsb.value.hsb.brightness};
}

// The fill's side of the colour modes: the "source" handed to the pixel mode
// is the colour's components, formed before the walk.
struct ColourConversions {
    static Hsb Source(const uint8_t* s) {
        Hsb h;
        memcpy(&h, s, sizeof h);
        return h;
    }
    static int SourceBrightness(const uint8_t* s) { return Source(s).brightness; }
    static Hsb Pixel(const uint8_t* d) {
        CLRColor hsb;
        IMGRgbToHsb(&hsb, d[2], d[1], d[0]);
        return ComponentsOf(hsb);
    }
    static void Store(int h, int s, int V, uint8_t* d) {
        CLRColor hsb = {}, rgb = {};
        hsb.model = CLR_MODEL_HSB;
        hsb.value.hsb.hue = static_cast<uint16_t>(h);
        hsb.value.hsb.saturation = static_cast<uint8_t>(s);
        hsb.value.hsb.brightness = static_cast<uint8_t>(V);
        IMGHsbToRgb(&rgb, &hsb);
        memcpy(d, rgb.value.bytes, 3);
    }
};

typedef ColorModeOf<ColourConversions> ColorFill;
typedef HueModeOf<ColourConversions> HueFill;
typedef SaturationModeOf<ColourConversions> SaturationFill;
typedef BrightnessModeOf<ColourConversions> BrightnessFill;

// The colour's hue, saturation and brightness. The colour mode takes them
// by the colour library's conversion of an RGB record (CLRConvertColor gives
// the same), whose hue rounds a fixed-point sector value and can lie a degree
// from the conversion pair's (red 0, green 1, blue 24: 237, not 238); the
// other modes take the colour apart as the merge takes a source pixel.
template <class Mode, class Weight>
void FillComponents(const IMGFillKernelContext* context, int32_t count, uint8_t* dst,
                    const IMGBlendWeights* weights) {
    if (count <= 0) return;
    const uint8_t* c = context->color.value.bytes;
    Hsb components;
    if constexpr (std::is_same<Mode, ColorFill>::value) {
        components = CLRHsbFromRgb(c[2], c[1], c[0]);
    } else {
        CLRColor hsb;
        IMGRgbToHsb(&hsb, c[2], c[1], c[0]);
        components = ComponentsOf(hsb);
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(&components);
    if (WideHsb<Mode, Weight>(count, dst, HsbSourceConstant{components}, source, 0, weights)) return;
    Walk<Mode, Weight>(count, dst, 3, source, 0, weights);
}

}  // namespace

#define HSB_KERNEL(name, Mode, Weight) \
    void name(IMG_FILL_KERNEL_ARGS) { FillComponents<Mode, Weight>(context, count, dst, weights); }
#define HSB_ROW(word, Mode)                                            \
    HSB_KERNEL(IMGFillRGB24##word, Mode, WeightNone)                   \
    HSB_KERNEL(IMGFillRGB24##word##Row, Mode, WeightRow)               \
    HSB_KERNEL(IMGFillRGB24##word##Opacity, Mode, WeightOpacity)       \
    HSB_KERNEL(IMGFillRGB24##word##Row2, Mode, WeightRow2)             \
    HSB_KERNEL(IMGFillRGB24##word##RowOpacity, Mode, WeightRowOpacity) \
    HSB_KERNEL(IMGFillRGB24##word##Row2Opacity, Mode, WeightRow2Opacity)

HSB_ROW(Color, ColorFill)
HSB_ROW(Hue, HueFill)
HSB_ROW(Saturation, SaturationFill)
HSB_ROW(Brightness, BrightnessFill)
