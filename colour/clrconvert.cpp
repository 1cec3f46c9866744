#include "colour/clrconvert.h"
#include "colour/clrformula.h"
#include "colour/clrhsb.h"
#include "colour/clrinks.h"
#include "colour/clrpalette.h"
#include "colour/clrrows.h"

#include <math.h>
#include <string.h>

void (*g_clrDebugOutput)(const char* text) = nullptr;

namespace {

CLRConvertSettings g_settings = {};

// A fresh record of the model with the converted header and zero values.
CLRColor Fresh(int model) {
    CLRColor c;
    memset(&c, 0, sizeof c);
    CLRSetConvertedHeader(&c, model);
    return c;
}

CLRColor* Put(CLRColor* dst, const CLRColor& c) {
    *dst = c;
    return dst;
}

// The answer to a source of the wrong model: model 0, kind 5, values kept.
CLRColor* Refuse(CLRColor* dst) {
    dst->model = CLR_MODEL_NONE;
    dst->kind = CLR_KIND_CONVERTED;
    return dst;
}

bool IsCmyk255(int m) { return m == CLR_MODEL_CMYK255 || m == CLR_MODEL_CMYK100; }

inline uint8_t Byte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
inline uint8_t ByteOf(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v); }

// RGB48 words: blue 6, green 8, red 10.
void Get48(const CLRColor* c, int* r, int* g, int* b) {
    *b = static_cast<int>(CLRGetWord(c, 6));
    *g = static_cast<int>(CLRGetWord(c, 8));
    *r = static_cast<int>(CLRGetWord(c, 10));
}
void Set48(CLRColor* c, unsigned r, unsigned g, unsigned b) {
    CLRSetWord(c, 6, b);
    CLRSetWord(c, 8, g);
    CLRSetWord(c, 10, r);
}

// A hue of a record: the field is declared 0-360, a negative one (read as
// signed) is taken round the circle.
int HueOf(const CLRColor* c) {
    int h = static_cast<int16_t>(c->value.hsb.hue);
    if (h < 0) h = (h % 360 + 360) % 360;
    return h;
}

int Round100(int v) { return (v * 255 + 50) / 100; }   // v x 255 / 100, nearest
int Round255(int v) { return (v * 100 + 127) / 255; }  // v x 100 / 255, nearest

// One pixel through the row transforms (no mode table: the colour-profile
// engine whenever it runs, else the formulas). The transforms fall back to
// the formulas by themselves; the formula here covers a transform that
// could not run at all (a temporary buffer it could not allocate).
// Before the first mode table and after the last one no engine is asked,
// so the settings read while the library state is reset convert by formula.
void PixelRgbToCmyk(const CLRColor* rgb, CLRColor* out) {
    uint8_t in[4] = {rgb->value.bytes[0], rgb->value.bytes[1], rgb->value.bytes[2], 0}, ink[4];
    *out = Fresh(CLR_MODEL_CMYK255);
    if (!CLRTransformRGBToCMYK(nullptr, ink, in, 1, 1)) CLRFormulaRGBToCMYK(in, ink);
    memcpy(out->value.bytes, ink, 4);
}
void PixelLabToCmyk(const CLRColor* lab255, CLRColor* out) {
    uint8_t in[4] = {lab255->value.bytes[0], lab255->value.bytes[1], lab255->value.bytes[2], 0}, ink[4];
    *out = Fresh(CLR_MODEL_CMYK255);
    if (!CLRTransformLABToCMYK(nullptr, ink, in, 1, 1)) {
        uint8_t bgr[4];
        CLRFormulaLABToRGB(in, bgr);
        CLRFormulaRGBToCMYK(bgr, ink);
    }
    memcpy(out->value.bytes, ink, 4);
}
void PixelCmykToRgb(const CLRColor* cmyk, CLRColor* out) {
    uint8_t ink[4], bgr[4] = {0, 0, 0, 0};
    memcpy(ink, cmyk->value.bytes, 4);
    *out = Fresh(CLR_MODEL_RGB255);
    if (!CLRTransformCMYKToRGB(nullptr, bgr, ink, 1, 1)) CLRFormulaCMYKToRGB(ink, bgr);
    memcpy(out->value.bytes, bgr, 3);
}
void PixelCmykToLab(const CLRColor* cmyk, CLRColor* out) {
    uint8_t ink[4], lab[4] = {0, 0, 0, 0};
    memcpy(ink, cmyk->value.bytes, 4);
    *out = Fresh(CLR_MODEL_LAB255);
    if (!CLRTransformCMYKToLAB(nullptr, lab, ink, 1, 1)) {
        uint8_t bgr[4];
        CLRFormulaCMYKToRGB(ink, bgr);
        CLRFormulaRGBToLAB(bgr, lab);
    }
    memcpy(out->value.bytes, lab, 3);
}
void PixelLabToRgb(const CLRColor* lab255, CLRColor* out) {
    uint8_t in[4] = {lab255->value.bytes[0], lab255->value.bytes[1], lab255->value.bytes[2], 0};
    uint8_t bgr[4] = {0, 0, 0, 0};
    *out = Fresh(CLR_MODEL_RGB255);
    if (!CLRTransformFromLAB(nullptr, 1, bgr, 4, in, 4, 1, 1)) CLRFormulaLABToRGB(in, bgr);
    memcpy(out->value.bytes, bgr, 3);
}
void PixelRgbToLab(const CLRColor* rgb, CLRColor* out) {
    uint8_t in[4] = {rgb->value.bytes[0], rgb->value.bytes[1], rgb->value.bytes[2], 0};
    uint8_t lab[4] = {0, 0, 0, 0};
    *out = Fresh(CLR_MODEL_LAB255);
    if (!CLRTransformToLAB(nullptr, 1, lab, 4, in, 4, 1, 1)) CLRFormulaRGBToLAB(in, lab);
    memcpy(out->value.bytes, lab, 3);
}

void Debug(const char* name) {
    if (!g_clrDebugOutput) return;
    char text[96];
    strcpy(text, name);
    strcat(text, " not implemented yet!\n");
    g_clrDebugOutput(text);
}

int HlsLevel(int x, int m1, int m2) {
    x = (x % 360 + 360) % 360;
    if (x < 60) return m1 + (m2 - m1) * x / 60;
    if (x < 180) return m2;
    if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
    return m1;
}

void HlsFromRgb(int r, int g, int b, int* hue, int* delta, int* max, int* min) {
    int hi = r > g ? r : g;
    if (b > hi) hi = b;
    int lo = r < g ? r : g;
    if (b < lo) lo = b;
    *max = hi, *min = lo, *delta = hi - lo;
    *hue = 0;
    if (hi == lo) return;
    int d = hi - lo, h;
    if (r == hi)
        h = (g - b) * 60 / d;
    else if (g == hi)
        h = (b - r) * 60 / d + 120;
    else
        h = (r - g) * 60 / d + 240;
    *hue = h < 0 ? h + 360 : h;
}

}  // namespace

CLRConvertSettings* CLRGetConvertSettings() { return &g_settings; }
void CLRResetConvertSettings() { g_settings = CLRConvertSettings{}; }

int CLRIsPlainModel(int model) {
    switch (model) {
        case 0:
        case 13:
        case 15:
        case 16:
        case 19:
        case 20:
        case 22:
            return 0;
        default:
            return 1;
    }
}

namespace {
bool FlaggedSpotKind(int k) {
    return (k == CLR_KIND_FOCTONE && g_settings.focoltoneAsSpot) ||
           (k == CLR_KIND_TOYO && g_settings.toyoAsSpot) || (k == CLR_KIND_DIC && g_settings.dicAsSpot);
}
bool FlaggedSpot(const CLRColor* c) {
    return FlaggedSpotKind(c->kind) || (c->kind == CLR_KIND_USER && FlaggedSpotKind(c->subKind));
}
}  // namespace

int CLRIsSpotColor(const CLRColor* c) {
    if (c->kind == CLR_KIND_PAN_SPOT || c->kind == CLR_KIND_USERINKS) return 1;
    if (c->kind == CLR_KIND_USER && (c->subKind == CLR_KIND_PAN_SPOT || c->model == CLR_MODEL_PANTONE))
        return 1;
    return FlaggedSpot(c) ? 1 : 0;
}

// --- pairwise converters ---

#define CLR_EXPECT(cond) \
    if (!(cond)) return Refuse(dst)

namespace {
using Converter = CLRColor* (*)(CLRColor*, const CLRColor*);

// A conversion in two steps through a colour of the middle model.
template <Converter First, Converter Then>
CLRColor* Via(CLRColor* dst, const CLRColor* src) {
    CLRColor c;
    First(&c, src);
    return Then(dst, &c);
}
}  // namespace

CLRColor* CLRConvertCMYKToCMYK255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_CMYK);
    CLRColor c = Fresh(CLR_MODEL_CMYK255);
    for (int i = 0; i < 4; ++i) c.value.bytes[i] = Byte(Round100(src->value.bytes[i]));
    return Put(dst, c);
}

CLRColor* CLRConvertCMYK255ToCMYK(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(IsCmyk255(src->model));
    CLRColor c = Fresh(CLR_MODEL_CMYK);
    for (int i = 0; i < 4; ++i) c.value.bytes[i] = static_cast<uint8_t>(Round255(src->value.bytes[i]));
    return Put(dst, c);
}

CLRColor* CLRConvertCMY255ToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_CMY255);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    c.value.bytes[2] = static_cast<uint8_t>(255 - src->value.bytes[0]);
    c.value.bytes[1] = static_cast<uint8_t>(255 - src->value.bytes[1]);
    c.value.bytes[0] = static_cast<uint8_t>(255 - src->value.bytes[2]);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToCMY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    CLRColor c = Fresh(CLR_MODEL_CMY255);
    c.value.bytes[0] = static_cast<uint8_t>(255 - src->value.bytes[2]);
    c.value.bytes[1] = static_cast<uint8_t>(255 - src->value.bytes[1]);
    c.value.bytes[2] = static_cast<uint8_t>(255 - src->value.bytes[0]);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToGRAY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    const uint8_t* v = src->value.bytes;
    CLRColor c = Fresh(CLR_MODEL_GRAY255);
    c.value.bytes[0] = static_cast<uint8_t>((299 * v[2] + 587 * v[1] + 114 * v[0]) / 1000);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToGRAY16(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    const uint8_t* v = src->value.bytes;
    CLRColor c = Fresh(CLR_MODEL_GRAY16);
    CLRSetWord(&c, 8, (4899 * v[2] + 9617 * v[1] + 1868 * v[0]) >> 6);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB48ToGRAY16(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    int r, g, b;
    Get48(src, &r, &g, &b);
    CLRColor c = Fresh(CLR_MODEL_GRAY16);
    CLRSetWord(&c, 8, static_cast<unsigned>((299 * r + 587 * g + 114 * b) / 1000));
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY255ToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY255);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    c.value.bytes[0] = c.value.bytes[1] = c.value.bytes[2] = src->value.bytes[0];
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY16ToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY16);
    unsigned g = CLRGetWord(src, 8);
    CLRColor c = Fresh(CLR_MODEL_RGB48);
    Set48(&c, g, g, g);
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY255ToGRAY16(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY255);
    CLRColor c = Fresh(CLR_MODEL_GRAY16);
    CLRSetWord(&c, 8, src->value.bytes[0] * 257u);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    const uint8_t* v = src->value.bytes;
    CLRColor c = Fresh(CLR_MODEL_RGB48);
    Set48(&c, v[2] * 257u, v[1] * 257u, v[0] * 257u);
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY255ToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY255);
    unsigned g = src->value.bytes[0] * 257u;
    CLRColor c = Fresh(CLR_MODEL_RGB48);
    Set48(&c, g, g, g);
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY16ToGRAY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY16);
    CLRColor c = Fresh(CLR_MODEL_GRAY255);
    c.value.bytes[0] = static_cast<uint8_t>(CLRGetWord(src, 8) >> 8);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB48ToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    int r, g, b;
    Get48(src, &r, &g, &b);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    c.value.bytes[0] = static_cast<uint8_t>(b >> 8);
    c.value.bytes[1] = static_cast<uint8_t>(g >> 8);
    c.value.bytes[2] = static_cast<uint8_t>(r >> 8);
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY16ToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY16);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    c.value.bytes[0] = c.value.bytes[1] = c.value.bytes[2] = static_cast<uint8_t>(CLRGetWord(src, 8) >> 8);
    return Put(dst, c);
}

CLRColor* CLRConvertGRAY255ToBW(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_GRAY255);
    CLRColor c = Fresh(CLR_MODEL_BW);
    CLRSetBW(&c, src->value.bytes[0] >> 7);
    return Put(dst, c);
}

CLRColor* CLRConvertBWToGRAY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_BW);
    CLRColor c = Fresh(CLR_MODEL_GRAY255);
    c.value.bytes[0] = CLRGetBW(src) ? 255 : 0;
    return Put(dst, c);
}

CLRColor* CLRConvertBWToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_BW);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    c.value.bytes[0] = c.value.bytes[1] = c.value.bytes[2] = CLRGetBW(src) ? 255 : 0;
    return Put(dst, c);
}

CLRColor* CLRConvertHSBToGRAY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_HSB);
    CLRColor c = Fresh(CLR_MODEL_GRAY255);
    c.value.bytes[0] = src->value.hsb.brightness;
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToHSB(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    const uint8_t* v = src->value.bytes;
    CLRHsbParts p = CLRHsbFromRgb(v[2], v[1], v[0]);
    CLRColor c = Fresh(CLR_MODEL_HSB);
    c.value.hsb.hue = static_cast<uint16_t>(p.hue);
    c.value.hsb.saturation = static_cast<uint8_t>(p.saturation);
    c.value.hsb.brightness = static_cast<uint8_t>(p.brightness);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB48ToHSB(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    int r, g, b;
    Get48(src, &r, &g, &b);
    CLRHsbParts p = CLRHsbFromRgb48(r, g, b);
    CLRColor c = Fresh(CLR_MODEL_HSB);
    c.value.hsb.hue = static_cast<uint16_t>(p.hue);
    c.value.hsb.saturation = static_cast<uint8_t>(p.saturation);
    c.value.hsb.brightness = static_cast<uint8_t>(p.brightness);
    return Put(dst, c);
}

CLRColor* CLRConvertHSBToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_HSB);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    CLRHsbToRgb(HueOf(src), src->value.hsb.saturation, src->value.hsb.brightness, c.value.bytes);
    return Put(dst, c);
}

CLRColor* CLRConvertHSBToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_HSB);
    uint16_t bgr[3];
    CLRHsbToRgbLevels<uint16_t>(HueOf(src), src->value.hsb.saturation, src->value.hsb.brightness * 257, bgr);
    CLRColor c = Fresh(CLR_MODEL_RGB48);
    Set48(&c, bgr[2], bgr[1], bgr[0]);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToHLS(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    const uint8_t* v = src->value.bytes;
    int hue, delta, max, min;
    HlsFromRgb(v[2], v[1], v[0], &hue, &delta, &max, &min);
    int L = (max + min) / 2, S = 0;
    if (delta) S = L >= 128 ? delta * 255 / (510 - max - min) : delta * 255 / (max + min);
    CLRColor c = Fresh(CLR_MODEL_HLS);
    c.value.hls.hue = static_cast<uint16_t>(hue);
    c.value.hls.lightness = static_cast<uint8_t>(L);
    c.value.hls.saturation = static_cast<uint8_t>(S);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB48ToHLS(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    int r, g, b, hue, delta, max, min;
    Get48(src, &r, &g, &b);
    HlsFromRgb(r, g, b, &hue, &delta, &max, &min);
    int L = (max + min) >> 9, S = 0;
    if (delta)
        S = static_cast<int>(max + min >= 65536 ? static_cast<int64_t>(delta) * 255 / (131070 - max - min)
                                                : static_cast<int64_t>(delta) * 255 / (max + min));
    CLRColor c = Fresh(CLR_MODEL_HLS);
    c.value.hls.hue = static_cast<uint16_t>(hue);
    c.value.hls.lightness = Byte(L);
    c.value.hls.saturation = Byte(S);
    return Put(dst, c);
}

CLRColor* CLRConvertHLSToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_HLS);
    int L = src->value.hls.lightness, S = src->value.hls.saturation, h = HueOf(src);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    uint8_t* v = c.value.bytes;
    if (S == 0) {
        v[0] = v[1] = v[2] = static_cast<uint8_t>(L);
        return Put(dst, c);
    }
    int m2 = L >= 128 ? L + S - L * S / 255 : L * (S + 255) / 255;
    int m1 = 2 * L - m2;
    v[2] = Byte(HlsLevel(h + 120, m1, m2));
    v[1] = Byte(HlsLevel(h, m1, m2));
    v[0] = Byte(HlsLevel(h - 120, m1, m2));
    return Put(dst, c);
}

CLRColor* CLRConvertHLSToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_HLS);
    int L8 = src->value.hls.lightness, S8 = src->value.hls.saturation, h = HueOf(src);
    CLRColor c = Fresh(CLR_MODEL_RGB48);
    if (S8 == 0) {
        Set48(&c, L8 * 257u, L8 * 257u, L8 * 257u);
        return Put(dst, c);
    }
    int L = L8 * 32 + (L8 >> 3), S = S8 * 32 + (S8 >> 3);
    int m2 = L > 4095 ? L + S - L * S / 8191 : L * (S + 8191) / 8191;
    int m1 = 2 * L - m2;
    auto widen = [](int r) {
        if (r < 0) r = 0;
        if (r > 8191) r = 8191;
        return static_cast<unsigned>((r << 3) | ((r >> 10) & 7));
    };
    Set48(&c, widen(HlsLevel(h + 120, m1, m2)), widen(HlsLevel(h, m1, m2)), widen(HlsLevel(h - 120, m1, m2)));
    return Put(dst, c);
}

namespace {
void YiqFrom(double R, double G, double B, uint8_t* out) {
    out[0] = ByteOf(0.299 * R + 0.587 * G + 0.114 * B + 0.5);
    out[1] = ByteOf((0.596 * R - 0.274 * G - 0.322 * B + 200) * 0.5 + 0.5);
    out[2] = ByteOf((0.211 * R - 0.523 * G + 0.312 * B + 200) * 0.5 + 0.5);
}
// Red, green, blue of a YIQ255 record, clamped to 0-255.
void YiqTo(const uint8_t* v, double* rgb) {
    double y = v[0] + 0.5, i = 2.0 * v[1] - 200 + 0.5, q = 2.0 * v[2] - 200 + 0.5;
    double r = y + 0.956 * i + 0.621 * q, g = y - 0.272 * i - 0.647 * q, b = y - 1.106 * i + 1.703 * q;
    rgb[0] = r < 0 ? 0 : r > 255 ? 255 : r;
    rgb[1] = g < 0 ? 0 : g > 255 ? 255 : g;
    rgb[2] = b < 0 ? 0 : b > 255 ? 255 : b;
}
}  // namespace

CLRColor* CLRConvertRGB255ToYIQ255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    const uint8_t* v = src->value.bytes;
    CLRColor c = Fresh(CLR_MODEL_YIQ255);
    YiqFrom(v[2], v[1], v[0], c.value.bytes);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB48ToYIQ255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    int r, g, b;
    Get48(src, &r, &g, &b);
    CLRColor c = Fresh(CLR_MODEL_YIQ255);
    YiqFrom(r / 256.0, g / 256.0, b / 256.0, c.value.bytes);
    return Put(dst, c);
}

CLRColor* CLRConvertYIQ255ToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_YIQ255);
    double rgb[3];
    YiqTo(src->value.bytes, rgb);
    CLRColor c = Fresh(CLR_MODEL_RGB255);
    c.value.bytes[2] = static_cast<uint8_t>(rgb[0]);
    c.value.bytes[1] = static_cast<uint8_t>(rgb[1]);
    c.value.bytes[0] = static_cast<uint8_t>(rgb[2]);
    return Put(dst, c);
}

CLRColor* CLRConvertYIQ255ToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_YIQ255);
    double rgb[3];
    YiqTo(src->value.bytes, rgb);
    CLRColor c = Fresh(CLR_MODEL_RGB48);
    Set48(&c, static_cast<unsigned>(rgb[0] * 256) & 0xFFFF, static_cast<unsigned>(rgb[1] * 256) & 0xFFFF,
          static_cast<unsigned>(rgb[2] * 256) & 0xFFFF);
    return Put(dst, c);
}

namespace {
// Signed a and b bytes and their offset form differ by 128 either way.
CLRColor ShiftAB(const CLRColor* src, int model) {
    CLRColor c = Fresh(model);
    c.value.bytes[0] = src->value.bytes[0];
    c.value.bytes[1] = static_cast<uint8_t>(src->value.bytes[1] + 128);
    c.value.bytes[2] = static_cast<uint8_t>(src->value.bytes[2] + 128);
    return c;
}
}  // namespace

CLRColor* CLRConvertLABToLAB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_LAB);
    return Put(dst, ShiftAB(src, CLR_MODEL_LAB255));
}

CLRColor* CLRConvertLAB255ToLAB(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_LAB255);
    return Put(dst, ShiftAB(src, CLR_MODEL_LAB));
}

CLRColor* CLRConvertRGB255ToLAB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    CLRColor c;
    PixelRgbToLab(src, &c);
    return Put(dst, c);
}

CLRColor* CLRConvertLAB255ToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_LAB255);
    CLRColor c;
    PixelLabToRgb(src, &c);
    return Put(dst, c);
}

CLRColor* CLRConvertRGB255ToLAB(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB255);
    return Via<CLRConvertRGB255ToLAB255, CLRConvertLAB255ToLAB>(dst, src);
}

CLRColor* CLRConvertLABToRGB255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_LAB);
    return Via<CLRConvertLABToLAB255, CLRConvertLAB255ToRGB255>(dst, src);
}

// The RGB48 pairs that go through the 8-bit converters.
CLRColor* CLRConvertRGB48ToLAB255(CLRColor* dst, const CLRColor* src) {
    Debug("CLRConvertRGB48ToLAB255");
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    return Via<CLRConvertRGB48ToRGB255, CLRConvertRGB255ToLAB255>(dst, src);
}

CLRColor* CLRConvertRGB48ToLAB(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    return Via<CLRConvertRGB48ToRGB255, CLRConvertRGB255ToLAB>(dst, src);
}

CLRColor* CLRConvertLAB255ToRGB48(CLRColor* dst, const CLRColor* src) {
    Debug("CLRConvertLAB255ToRGB48");
    CLR_EXPECT(src->model == CLR_MODEL_LAB255);
    return Via<CLRConvertLAB255ToRGB255, CLRConvertRGB255ToRGB48>(dst, src);
}

CLRColor* CLRConvertCMYK255ToRGB48(CLRColor* dst, const CLRColor* src) {
    Debug("CLRConvertCMYK255ToRGB48");
    CLR_EXPECT(IsCmyk255(src->model));
    CLRColor c;
    PixelCmykToRgb(src, &c);
    return CLRConvertRGB255ToRGB48(dst, &c);
}

CLRColor* CLRConvertRGB48ToCMYK255(CLRColor* dst, const CLRColor* src) {
    Debug("CLRConvertRGB48ToCMYK255");
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    CLRColor c, k;
    CLRConvertRGB48ToRGB255(&c, src);
    PixelRgbToCmyk(&c, &k);
    return Put(dst, k);
}

CLRColor* CLRConvertCMY255ToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_CMY255);
    return Via<CLRConvertCMY255ToRGB255, CLRConvertRGB255ToRGB48>(dst, src);
}

CLRColor* CLRConvertBWToRGB48(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_BW);
    return Via<CLRConvertBWToRGB255, CLRConvertRGB255ToRGB48>(dst, src);
}

CLRColor* CLRConvertRGB48ToCMY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    return Via<CLRConvertRGB48ToRGB255, CLRConvertRGB255ToCMY255>(dst, src);
}

CLRColor* CLRConvertRGB48ToGRAY255(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_RGB48);
    return Via<CLRConvertRGB48ToRGB255, CLRConvertRGB255ToGRAY255>(dst, src);
}

CLRColor* CLRConvertLABToXYZ(CLRColor* dst, const CLRColor* src) {
    CLR_EXPECT(src->model == CLR_MODEL_LAB);
    double L = src->value.bytes[0] * 100.0 / 255;
    double a = static_cast<int8_t>(src->value.bytes[1]) * 60.0 / 127;
    double b = static_cast<int8_t>(src->value.bytes[2]) * 60.0 / 127;
    double fy, Y;
    if (L > 7.9996248) {
        fy = (L + 16) / 116;
        Y = fy * fy * fy;
    } else {
        Y = L / 903.3;
        fy = 7.787 * Y + 16.0 / 116;
    }
    double fx = fy + a / 500, fz = fy - b / 200;
    double X = a > (0.2068927 - fy) * 500 ? 0.95 * fx * fx * fx : 0.95 * (fx - 16.0 / 116) / 7.787;
    double Z = b > (0.2068927 - fz) * 200 ? 1.0877 * fz * fz * fz : 1.0877 * (fz - 16.0 / 116) / 7.787;
    CLRColor c = Fresh(CLR_MODEL_XYZ);
    c.value.bytes[0] = ByteOf(X);
    c.value.bytes[1] = ByteOf(Y);
    c.value.bytes[2] = ByteOf(Z);
    return Put(dst, c);
}

// --- CLRConvertColor ---

namespace {

CLRColor* Convert(CLRColor* dst, int target, const CLRColor* src, int depth);

// Percent values toward paper by tint: RGB 255 - (255 - v) t / 100, CMYK
// v t / 100 (at most 100).
void TintPlain(CLRColor* c, int tint) {
    if (tint >= 100 || tint < 0) return;
    if (c->model == CLR_MODEL_RGB255) {
        for (int i = 0; i < 3; ++i)
            c->value.bytes[i] = static_cast<uint8_t>(255 - (255 - c->value.bytes[i]) * tint / 100);
    } else {
        for (int i = 0; i < 4; ++i) {
            int v = c->value.bytes[i] * tint / 100;
            c->value.bytes[i] = static_cast<uint8_t>(v > 100 ? 100 : v);
        }
    }
}

// Turns a spot source into its plain colour in *plain (kind 5, so that the
// plain colour never takes the spot road again). 1 done, 0 not a spot
// source, -1 nothing to write.
int SpotToPlain(int target, const CLRColor* src, CLRColor* plain) {
    switch (src->model) {
        case CLR_MODEL_PANTONE: {
            if (target == CLR_MODEL_PANTONE) return -1;
            CLRGetInkColor(target, src->value.spot.number, plain);
            TintPlain(plain, src->value.spot.tint);
            break;
        }
        case CLR_MODEL_PAN_HEX:
            if (target == CLR_MODEL_PAN_HEX) return -1;
            if (target == CLR_MODEL_HEXACHROME) {
                CLRHexToHexachrome(src->value.spot.number, src->value.spot.tint, plain);
                break;
            }
            CLRHexToRGB(src->value.spot.number, src->value.spot.tint, plain);
            break;
        case CLR_MODEL_USERINK:
            if (target == CLR_MODEL_USERINK) return -1;
            if (src->value.bytes[3] == 100) {
                *plain = Fresh(CLR_MODEL_RGB255);
                memcpy(plain->value.bytes, src->value.bytes, 3);
            } else {
                CLRTintUserInk(src, plain);
            }
            break;
        case CLR_MODEL_USERINK_REF: {
            if (target == CLR_MODEL_USERINK_REF) return -1;
            CLRColor ink;
            if (!CLRResolveUserInkRef(src, &ink)) return -1;
            // The resolved ink is a plain colour of kind 16: tint it here.
            if (!CLRTintUserInk(&ink, plain)) {
                *plain = ink;
            }
            break;
        }
        default:
            if (src->kind == CLR_KIND_USERINKS) {
                if (!CLRTintUserInk(src, plain)) return 0;
                break;
            }
            if (FlaggedSpot(src)) {
                *plain = Fresh(CLR_MODEL_CMYK);
                for (int i = 0; i < 4; ++i) {
                    int v = src->value.bytes[i] * src->tint / 100;
                    plain->value.bytes[i] = static_cast<uint8_t>(v > 100 ? 100 : v);
                }
                break;
            }
            return 0;
    }
    if (plain->kind == CLR_KIND_USERINKS || plain->kind == CLR_KIND_USER) {
        plain->kind = CLR_KIND_CONVERTED;
        plain->subKind = 0;
    }
    if (plain->model == CLR_MODEL_USERINK_REF) return -1;  // a reference resolves to plain colours only
    return 1;
}

// Any source as RGB255 (the target-5 road); false when it cannot be made.
bool AsRgb(const CLRColor* src, CLRColor* out, int depth) {
    return Convert(out, CLR_MODEL_RGB255, src, depth) != nullptr;
}

CLRColor* ToCmyk255(CLRColor* dst, int target, const CLRColor* src, int depth) {
    CLRColor c = Fresh(target == CLR_MODEL_CMYK100 ? CLR_MODEL_CMYK100 : CLR_MODEL_CMYK255);
    const uint8_t* v = src->value.bytes;
    switch (src->model) {
        case CLR_MODEL_CMYK:
            CLRConvertCMYKToCMYK255(&c, src);
            break;
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
            memcpy(c.value.bytes, v, 4);
            break;
        case CLR_MODEL_RGB255:
            if (!(v[0] == 255 && v[1] == 255 && v[2] == 255)) PixelRgbToCmyk(src, &c);
            break;
        case CLR_MODEL_LAB:
        case CLR_MODEL_LAB255: {
            CLRColor lab = *src;
            if (src->model == CLR_MODEL_LAB) CLRConvertLABToLAB255(&lab, src);
            const uint8_t* l = lab.value.bytes;
            if (!(l[0] == 255 && l[1] == 128 && l[2] == 128)) {
                PixelLabToCmyk(&lab, &c);
            }
            break;
        }
        case CLR_MODEL_REGISTRATION:
            memset(c.value.bytes, 255, 4);
            break;
        case CLR_MODEL_RGB48: {
            int r, g, b;
            Get48(src, &r, &g, &b);
            if (!(r == 65535 && g == 65535 && b == 65535)) CLRConvertRGB48ToCMYK255(&c, src);
            break;
        }
        default: {
            CLRColor rgb;
            if ((src->model == CLR_MODEL_GRAY255 || src->model == CLR_MODEL_GRAY16) &&
                g_settings.grayConvertsToCMYK_K) {
                if (!AsRgb(src, &rgb, depth)) return nullptr;
                CLRFormulaRGBToCMYK(rgb.value.bytes, c.value.bytes);
                break;
            }
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            const uint8_t* w = rgb.value.bytes;
            if (!(w[0] == 255 && w[1] == 255 && w[2] == 255)) PixelRgbToCmyk(&rgb, &c);
            break;
        }
    }
    c.model = static_cast<uint16_t>(target == CLR_MODEL_CMYK100 ? CLR_MODEL_CMYK100 : CLR_MODEL_CMYK255);
    return Put(dst, c);
}

// CMYK sources (2, 3, 17, 20) to RGB255.
void CmykToRgb(const CLRColor* src, CLRColor* rgb) {
    CLRColor k;
    ToCmyk255(&k, CLR_MODEL_CMYK255, src, 0);
    PixelCmykToRgb(&k, rgb);
}

// The RGB of a CMYK source on its way to grey: by the formula while greys
// are black ink only (so that a grey comes back as the grey it went out
// as), else through the transform.
void CmykToRgbForGray(const CLRColor* src, CLRColor* rgb) {
    if (!g_settings.grayConvertsToCMYK_K) return CmykToRgb(src, rgb);
    CLRColor k;
    ToCmyk255(&k, CLR_MODEL_CMYK255, src, 0);
    *rgb = Fresh(CLR_MODEL_RGB255);
    CLRFormulaCMYKToRGB(k.value.bytes, rgb->value.bytes);
}

CLRColor* ToRgb255(CLRColor* dst, const CLRColor* src) {
    CLRColor c;
    switch (src->model) {
        case CLR_MODEL_NONE:
            CLRInitWhiteColor(&c);
            c.value.bytes[3] = 0;
            return Put(dst, c);
        case CLR_MODEL_CMYK:
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
        case CLR_MODEL_REGISTRATION:
            CmykToRgb(src, &c);
            return Put(dst, c);
        case CLR_MODEL_CMY255:
            return CLRConvertCMY255ToRGB255(dst, src);
        case CLR_MODEL_HSB:
            return CLRConvertHSBToRGB255(dst, src);
        case CLR_MODEL_HLS:
            return CLRConvertHLSToRGB255(dst, src);
        case CLR_MODEL_BW:
            return CLRConvertBWToRGB255(dst, src);
        case CLR_MODEL_GRAY255:
            return CLRConvertGRAY255ToRGB255(dst, src);
        case CLR_MODEL_YIQ255:
            return CLRConvertYIQ255ToRGB255(dst, src);
        case CLR_MODEL_LAB:
            return CLRConvertLABToRGB255(dst, src);
        case CLR_MODEL_LAB255:
            return CLRConvertLAB255ToRGB255(dst, src);
        case CLR_MODEL_RGB48:
            return CLRConvertRGB48ToRGB255(dst, src);
        case CLR_MODEL_GRAY16:
            return CLRConvertGRAY16ToRGB255(dst, src);
        default:
            return nullptr;
    }
}

CLRColor* ToRgb48(CLRColor* dst, const CLRColor* src) {
    CLRColor c;
    switch (src->model) {
        case CLR_MODEL_NONE:
            c = Fresh(CLR_MODEL_RGB48);
            Set48(&c, 65535, 65535, 65535);
            return Put(dst, c);
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
            return CLRConvertCMYK255ToRGB48(dst, src);
        case CLR_MODEL_CMYK:
        case CLR_MODEL_REGISTRATION:
            ToCmyk255(&c, CLR_MODEL_CMYK255, src, 0);
            return CLRConvertCMYK255ToRGB48(dst, &c);
        case CLR_MODEL_CMY255:
            return CLRConvertCMY255ToRGB48(dst, src);
        case CLR_MODEL_RGB255:
            return CLRConvertRGB255ToRGB48(dst, src);
        case CLR_MODEL_HSB:
            return CLRConvertHSBToRGB48(dst, src);
        case CLR_MODEL_HLS:
            return CLRConvertHLSToRGB48(dst, src);
        case CLR_MODEL_BW:
            return CLRConvertBWToRGB48(dst, src);
        case CLR_MODEL_GRAY255:
            return CLRConvertGRAY255ToRGB48(dst, src);
        case CLR_MODEL_YIQ255:
            return CLRConvertYIQ255ToRGB48(dst, src);
        case CLR_MODEL_GRAY16:
            return CLRConvertGRAY16ToRGB48(dst, src);
        case CLR_MODEL_RGB48:
            c = *src;
            CLRSetConvertedHeader(&c, CLR_MODEL_RGB48);
            c.word = src->word;
            return Put(dst, c);
        case CLR_MODEL_LAB:
            CLRConvertLABToLAB255(&c, src);
            return CLRConvertLAB255ToRGB48(dst, &c);
        case CLR_MODEL_LAB255:
            return CLRConvertLAB255ToRGB48(dst, src);
        default:
            return nullptr;
    }
}

// GRAY255 of any source (target 9).
CLRColor* ToGray255(CLRColor* dst, const CLRColor* src, int depth) {
    CLRColor rgb;
    switch (src->model) {
        case CLR_MODEL_CMYK:
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
        case CLR_MODEL_REGISTRATION:
            CmykToRgbForGray(src, &rgb);
            return CLRConvertRGB255ToGRAY255(dst, &rgb);
        case CLR_MODEL_HSB:
            return CLRConvertHSBToGRAY255(dst, src);
        case CLR_MODEL_BW:
            return CLRConvertBWToGRAY255(dst, src);
        case CLR_MODEL_RGB48:
            return CLRConvertRGB48ToGRAY255(dst, src);
        case CLR_MODEL_GRAY16:
            return CLRConvertGRAY16ToGRAY255(dst, src);
        default:
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            return CLRConvertRGB255ToGRAY255(dst, &rgb);
    }
}

CLRColor* ToLab(CLRColor* dst, int target, const CLRColor* src, int depth) {
    CLRColor lab, rgb;
    switch (src->model) {
        case CLR_MODEL_CMYK:
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
        case CLR_MODEL_REGISTRATION: {
            CLRColor ink;
            ToCmyk255(&ink, CLR_MODEL_CMYK255, src, 0);
            PixelCmykToLab(&ink, &lab);
            break;
        }
        case CLR_MODEL_RGB255:
            PixelRgbToLab(src, &lab);
            break;
        case CLR_MODEL_RGB48:
            CLRConvertRGB48ToLAB255(&lab, src);
            break;
        case CLR_MODEL_GRAY16:
            CLRConvertGRAY16ToRGB48(&rgb, src);
            CLRConvertRGB48ToLAB255(&lab, &rgb);
            break;
        case CLR_MODEL_LAB:
            CLRConvertLABToLAB255(&lab, src);
            break;
        case CLR_MODEL_LAB255:
            lab = *src;
            break;
        default:
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            PixelRgbToLab(&rgb, &lab);
            break;
    }
    if (target == CLR_MODEL_LAB) return CLRConvertLAB255ToLAB(dst, &lab);
    CLRSetConvertedHeader(&lab, CLR_MODEL_LAB255);
    lab.value.bytes[3] = 0;
    return Put(dst, lab);
}

CLRColor* Convert(CLRColor* dst, int target, const CLRColor* src, int depth) {
    // Spot sources become their plain colour first; a plain colour is never
    // a spot source again, so this road is taken at most twice.
    if (depth < 3) {
        CLRColor plain;
        memset(&plain, 0, sizeof plain);
        int spot = SpotToPlain(target, src, &plain);
        if (spot < 0) return nullptr;
        if (spot > 0) {
            if (plain.model == target) {
                plain.kind = CLR_KIND_CONVERTED;
                plain.subKind = 0;
                return Put(dst, plain);
            }
            return Convert(dst, target, &plain, depth + 1);
        }
    }
    if (src->model == target) {
        CLRColor c = *src;
        c.kind = CLR_KIND_CONVERTED;
        c.subKind = 0;
        return Put(dst, c);
    }
    CLRColor rgb, tmp;
    switch (target) {
        case CLR_MODEL_PANTONE:
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            return CLRFindNearestSpotInk(dst, &rgb);
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
            return ToCmyk255(dst, target, src, depth);
        case CLR_MODEL_CMYK:
            if (src->model == CLR_MODEL_REGISTRATION) {
                tmp = Fresh(CLR_MODEL_CMYK);
                memset(tmp.value.bytes, 100, 4);
                return Put(dst, tmp);
            }
            if (!ToCmyk255(&tmp, CLR_MODEL_CMYK255, src, depth)) return nullptr;
            return CLRConvertCMYK255ToCMYK(dst, &tmp);
        case CLR_MODEL_CMY255:
            if (src->model == CLR_MODEL_RGB48) return CLRConvertRGB48ToCMY255(dst, src);
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            return CLRConvertRGB255ToCMY255(dst, &rgb);
        case CLR_MODEL_RGB255:
            return ToRgb255(dst, src);
        case CLR_MODEL_HSB:
        case CLR_MODEL_HLS: {
            bool hsb = target == CLR_MODEL_HSB;
            if (src->model == CLR_MODEL_RGB255)
                return hsb ? CLRConvertRGB255ToHSB(dst, src) : CLRConvertRGB255ToHLS(dst, src);
            if (src->model == CLR_MODEL_RGB48 || src->model == CLR_MODEL_GRAY16) {
                if (!ToRgb48(&tmp, src)) return nullptr;
                return hsb ? CLRConvertRGB48ToHSB(dst, &tmp) : CLRConvertRGB48ToHLS(dst, &tmp);
            }
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            return hsb ? CLRConvertRGB255ToHSB(dst, &rgb) : CLRConvertRGB255ToHLS(dst, &rgb);
        }
        case CLR_MODEL_BW:
            if (!ToGray255(&tmp, src, depth)) return nullptr;
            return CLRConvertGRAY255ToBW(dst, &tmp);
        case CLR_MODEL_GRAY255:
            return ToGray255(dst, src, depth);
        case CLR_MODEL_YIQ255:
            if (src->model == CLR_MODEL_RGB48) return CLRConvertRGB48ToYIQ255(dst, src);
            if (src->model == CLR_MODEL_GRAY16) {
                CLRConvertGRAY16ToRGB48(&tmp, src);
                return CLRConvertRGB48ToYIQ255(dst, &tmp);
            }
            if (!AsRgb(src, &rgb, depth)) return nullptr;
            return CLRConvertRGB255ToYIQ255(dst, &rgb);
        case CLR_MODEL_LAB:
        case CLR_MODEL_LAB255:
            return ToLab(dst, target, src, depth);
        case CLR_MODEL_XYZ:
            if (src->model == CLR_MODEL_LAB) return CLRConvertLABToXYZ(dst, src);
            if (!ToLab(&tmp, CLR_MODEL_LAB, src, depth)) return nullptr;
            return CLRConvertLABToXYZ(dst, &tmp);
        case CLR_MODEL_REGISTRATION:
            tmp = Fresh(CLR_MODEL_REGISTRATION);
            memset(tmp.value.bytes, 100, 4);
            return Put(dst, tmp);
        case CLR_MODEL_RGB48:
            return ToRgb48(dst, src);
        case CLR_MODEL_GRAY16:
            switch (src->model) {
                case CLR_MODEL_HSB:
                case CLR_MODEL_BW:
                    ToGray255(&tmp, src, depth);
                    return CLRConvertGRAY255ToGRAY16(dst, &tmp);
                case CLR_MODEL_GRAY255:
                    return CLRConvertGRAY255ToGRAY16(dst, src);
                case CLR_MODEL_RGB48:
                    return CLRConvertRGB48ToGRAY16(dst, src);
                case CLR_MODEL_CMYK:
                case CLR_MODEL_CMYK255:
                case CLR_MODEL_CMYK100:
                case CLR_MODEL_REGISTRATION:
                    CmykToRgbForGray(src, &rgb);
                    return CLRConvertRGB255ToGRAY16(dst, &rgb);
                default:
                    if (!AsRgb(src, &rgb, depth)) return nullptr;
                    return CLRConvertRGB255ToGRAY16(dst, &rgb);
            }
        default:
            return nullptr;
    }
}

}  // namespace

CLRColor* CLRConvertColor(CLRColor* dst, int targetModel, const CLRColor* src) {
    if (!dst || !src) return nullptr;
    CLRColor in = *src;  // dst may be src
    return Convert(dst, targetModel, &in, 0);
}

CLRColor* CLRConvertColorForDevice(const CLRColorContext* context, CLRColor* dst, int target,
                                   const CLRColor* src) {
    if (!dst || !src) return nullptr;
    CLRColor in = *src;
    // A CMYK-percent source for the separations printer, and a source in the
    // target model, are copied.
    if ((target == CLR_DEVICE_SEPARATIONS && in.model == CLR_MODEL_CMYK) || in.model == target) {
        in.kind = CLR_KIND_CONVERTED;
        in.subKind = 0;
        return Put(dst, in);
    }
    // Spot colours by their process colour for the printer targets.
    if (CLRIsSpotColor(&in) || in.model == CLR_MODEL_PANTONE || in.model == CLR_MODEL_PAN_HEX ||
        in.model == CLR_MODEL_USERINK || in.model == CLR_MODEL_USERINK_REF) {
        CLRColor plain;
        memset(&plain, 0, sizeof plain);
        int spotTarget =
            target == CLR_DEVICE_SEPARATIONS || target == CLR_DEVICE_COMPOSITE ? CLR_MODEL_CMYK : target;
        int spot = SpotToPlain(spotTarget, &in, &plain);
        if (spot < 0) return nullptr;
        if (spot > 0) in = plain;
    }
    switch (target) {
        case CLR_MODEL_PANTONE:
        case CLR_MODEL_PAN_HEX:
        case CLR_MODEL_USERINK_REF:
        case CLR_DEVICE_COMPOSITE_RGB:
        case CLR_DEVICE_SCREEN:
            return Convert(dst, CLR_MODEL_RGB255, &in, 1);
        case CLR_DEVICE_SEPARATIONS:
        case CLR_DEVICE_COMPOSITE:
            if (in.model == CLR_MODEL_REGISTRATION) {
                in.kind = CLR_KIND_CONVERTED;
                return Put(dst, in);
            }
            return Convert(dst, CLR_MODEL_CMYK, &in, 1);
        case CLR_DEVICE_STANDARD_RGB:
            // The pass through the standard profile needs the engine.
            return nullptr;
        default:
            return Convert(dst, target, &in, 1);
    }
}
