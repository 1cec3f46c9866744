#include "colour/clrrows.h"

#include <stdlib.h>
#include <string.h>

#include "colour/clrconvert.h"
#include "colour/clrformula.h"
#include "colour/clrlut.h"
#include "colour/clrxform.h"

namespace {

const CLRModeTable* g_documents = nullptr;

// Pixel layouts of the rows, and how the engine sees them.
enum Layout { L_RGB, L_LAB, L_CMYK, L_RGB48, L_HEX, L_MASK };

int BytesPerPixel(Layout l) {
    switch (l) {
        case L_RGB:
        case L_LAB:
            return 3;
        case L_CMYK:
            return 4;
        case L_RGB48:
        case L_HEX:
            return 6;
        default:
            return 1;
    }
}

// One pointer per engine channel: RGB red, green, blue; L*a*b* and CMYK in
// their byte order; 48-bit RGB as 16-bit red, green, blue; Hexachrome
// channels 0-5 to bytes 3, 2, 0, 5, 1, 4.
SpBuffer Describe(Layout l, const uint8_t* data, int stride, int width, int rows) {
    SpBuffer b;
    memset(&b, 0, sizeof b);
    uint8_t* p = const_cast<uint8_t*>(data);
    b.sampleType = l == L_RGB48 ? SP_SAMPLE_16 : SP_SAMPLE_8;
    b.width = static_cast<uint32_t>(width);
    b.rows = static_cast<uint32_t>(rows);
    b.pixelStride = BytesPerPixel(l);
    b.rowStride = stride;
    static const int kHex[6] = {3, 2, 0, 5, 1, 4};
    switch (l) {
        case L_RGB:
            b.channels = 3, b.channel[0] = p + 2, b.channel[1] = p + 1, b.channel[2] = p;
            break;
        case L_RGB48:
            b.channels = 3, b.channel[0] = p + 4, b.channel[1] = p + 2, b.channel[2] = p;
            break;
        case L_LAB:
            b.channels = 3;
            for (int c = 0; c < 3; ++c) b.channel[c] = p + c;
            break;
        case L_CMYK:
            b.channels = 4;
            for (int c = 0; c < 4; ++c) b.channel[c] = p + c;
            break;
        case L_HEX:
            b.channels = 6;
            for (int c = 0; c < 6; ++c) b.channel[c] = p + kHex[c];
            break;
        case L_MASK:
            b.channels = 1, b.channel[0] = p;
            break;
    }
    return b;
}

int Evaluate(int type, Layout inL, const uint8_t* src, int srcStride, Layout outL, uint8_t* dst,
             int dstStride, int width, int rows) {
    const SpBuffer in = Describe(inL, src, srcStride, width, rows);
    const SpBuffer out = Describe(outL, dst, dstStride, width, rows);
    return CLREvaluateType(type, &in, &out);
}

// A per-pixel formula over rows.
template <typename F>
void PerPixel(uint8_t* dst, int dstStride, int dstBpp, const uint8_t* src, int srcStride, int srcBpp,
              int width, int rows, F f) {
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int x = 0; x < width; ++x, s += srcBpp, d += dstBpp) f(s, d);
    }
}

void NarrowRGB48(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    PerPixel(dst, dstStride, 3, src, srcStride, 6, width, rows, [](const uint8_t* s, uint8_t* d) {
        const uint8_t b = s[1], g = s[3], r = s[5];  // the high bytes
        d[0] = b, d[1] = g, d[2] = r;
    });
}

void WidenRGB(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    // From the last pixel back, so that a row may widen in place.
    for (int y = 0; y < rows; ++y) {
        const uint8_t* s = src + static_cast<ptrdiff_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int x = width - 1; x >= 0; --x)
            for (int c = 2; c >= 0; --c) {
                const uint8_t v = s[3 * x + c];
                d[6 * x + 2 * c] = v;
                d[6 * x + 2 * c + 1] = v;
            }
    }
}

void FormulaRGBToCMYK(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    PerPixel(dst, dstStride, 4, src, srcStride, 3, width, rows, CLRFormulaRGBToCMYK);
}
void FormulaCMYKToRGB(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    PerPixel(dst, dstStride, 3, src, srcStride, 4, width, rows, CLRFormulaCMYKToRGB);
}
void FormulaLABToRGB(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    PerPixel(dst, dstStride, 3, src, srcStride, 3, width, rows, CLRFormulaLABToRGB);
}
void FormulaRGBToLAB(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    PerPixel(dst, dstStride, 3, src, srcStride, 3, width, rows, CLRFormulaRGBToLAB);
}

// A temporary rectangle of width x rows pixels of bpp bytes.
struct Temp {
    uint8_t* data;
    int stride;
    Temp(int width, int rows, int bpp)
        : data(static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * bpp * (rows > 0 ? rows : 1) + 1))),
          stride(width * bpp) {}
    ~Temp() { free(data); }
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
};

int PickType(const CLRModeTable* table, int illustration, int photo) {
    const int isPhoto = table ? CLRIsPhoto(table) : CLRDefaultPhoto();
    return isPhoto ? photo : illustration;
}

// The host's answers that decide whether the engine is asked at all.
bool PrinterProfileUsable(int separations) {
    const CLRXformHost* h = CLRGetXformHost();
    if (!CLRStateExists() || !h->systemProfileRead || !h->systemProfileRead()) return false;
    return h->deviceOn && h->deviceOn(separations ? CLR_DEV_SEPARATIONS : CLR_DEV_COMPOSITE);
}
bool CompositeViaCMYK() {
    const CLRXformHost* h = CLRGetXformHost();
    return CLRStateExists() && h->compositeViaCMYK && h->compositeViaCMYK();
}

// The gamut alarm over RGB results: out-of-gamut pixels (mask of type 16 or
// 44) are tinted with the alarm colour.
void GamutAlarm(int evaluated, Layout srcL, const uint8_t* src, int srcStride, uint8_t* dst, int dstStride,
                int width, int rows) {
    const CLRXformSettings* s = CLRGetXformSettings();
    if (!s->gamutAlarm || width <= 0 || rows <= 0) return;
    Temp mask(width, rows, 1);
    if (!mask.data) return;
    memset(mask.data, 0, static_cast<size_t>(width) * rows);
    if (srcL == L_LAB) {
        Evaluate(CLR_XF_GAMUT_LAB, L_LAB, src, srcStride, L_MASK, mask.data, mask.stride, width, rows);
    } else if (srcL == L_CMYK) {
        Temp rgb(width, rows, 3);
        if (!rgb.data) return;
        const int toRgb = evaluated == 15 ? 14 : 7;
        if (Evaluate(toRgb, L_CMYK, src, srcStride, L_RGB, rgb.data, rgb.stride, width, rows))
            Evaluate(CLR_XF_GAMUT_RGB, L_RGB, rgb.data, rgb.stride, L_MASK, mask.data, mask.stride, width,
                     rows);
    } else {
        Evaluate(CLR_XF_GAMUT_RGB, srcL, src, srcStride, L_MASK, mask.data, mask.stride, width, rows);
    }
    const int ab = s->gamutAlarmRGB[0], ag = s->gamutAlarmRGB[1], ar = s->gamutAlarmRGB[2];
    const int t = s->gamutAlarmTransparency;
    const int alarmGrey = (3 * ar + 6 * ag + ab) / 10;
    for (int y = 0; y < rows; ++y) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride;
        const uint8_t* m = mask.data + static_cast<ptrdiff_t>(y) * mask.stride;
        for (int x = 0; x < width; ++x, d += 3) {
            if (!m[x]) continue;
            const int g = (alarmGrey + (3 * d[2] + 6 * d[1] + d[0]) / 10) / 2;
            const int a[3] = {ab, ag, ar};
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(((255 - t) * a[c] + t * ((g * a[c]) >> 8)) / 255);
        }
    }
}

bool BadSize(int width, int rows) { return width < 0 || rows < 0; }
int Hexachrome(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows);

}  // namespace

void CLRSetDocumentsModeTable(const CLRModeTable* table) { g_documents = table; }

void CLRCopyRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows) {
    if (rows <= 0 || rowBytes <= 0 || dst == src) return;
    // One block spans the rows only when they run forward; bottom-up rows
    // (a negative stride) go row by row.
    if (dstStride == srcStride && dstStride >= 0) {
        memmove(dst, src, static_cast<size_t>(dstStride) * (rows - 1) + rowBytes);
        return;
    }
    for (int y = 0; y < rows; ++y)
        memmove(dst + static_cast<ptrdiff_t>(y) * dstStride, src + static_cast<ptrdiff_t>(y) * srcStride,
                static_cast<size_t>(rowBytes));
}

int CLRTransformFromLAB(const CLRModeTable*, int kind, uint8_t* dst, int dstStride, const uint8_t* src,
                        int srcStride, int width, int rows) {
    if (kind == 0) return 1;
    if (BadSize(width, rows)) return 0;
    if (kind == 1) {
        if (Evaluate(CLR_XF_LAB_TO_RGB, L_LAB, src, srcStride, L_RGB, dst, dstStride, width, rows)) {
            GamutAlarm(CLR_XF_LAB_TO_RGB, L_LAB, src, srcStride, dst, dstStride, width, rows);
            return 1;
        }
        FormulaLABToRGB(dst, dstStride, src, srcStride, width, rows);
        return 1;
    }
    if (kind == 3) {
        if (!Evaluate(CLR_XF_RGB_TO_LAB, L_RGB, src, srcStride, L_LAB, dst, dstStride, width, rows)) return 0;
        if (!Evaluate(CLR_XF_STANDARD, L_LAB, dst, dstStride, L_LAB, dst, dstStride, width, rows)) return 0;
        if (!Evaluate(CLR_XF_LAB_TO_RGB, L_LAB, dst, dstStride, L_RGB, dst, dstStride, width, rows))
            FormulaLABToRGB(dst, dstStride, dst, dstStride, width, rows);
        return 1;
    }
    return 0;
}

int CLRTransformToLAB(const CLRModeTable*, int kind, uint8_t* dst, int dstStride, const uint8_t* src,
                      int srcStride, int width, int rows) {
    if (kind == 0) return 1;
    if (kind != 1 || BadSize(width, rows)) return 0;
    if (!Evaluate(CLR_XF_RGB_TO_LAB, L_RGB, src, srcStride, L_LAB, dst, dstStride, width, rows))
        FormulaRGBToLAB(dst, dstStride, src, srcStride, width, rows);
    return 1;
}

int CLRTransformToPrinter(const CLRModeTable* table, int printerKind, int sourceKind, uint8_t* dst,
                          int dstStride, const uint8_t* src, int srcStride, int width, int rows,
                          int separations) {
    if (BadSize(width, rows) || sourceKind < CLR_ROW_RGB || sourceKind > CLR_ROW_RGB48) return 0;
    if (printerKind == CLR_PRINTER_HEXACHROME)
        return sourceKind == CLR_ROW_RGB ? Hexachrome(dst, dstStride, src, srcStride, width, rows) : 0;
    if (printerKind != CLR_PRINTER_RGB && printerKind != CLR_PRINTER_CMYK) return 0;
    const Layout srcL = sourceKind == CLR_ROW_LAB ? L_LAB : sourceKind == CLR_ROW_RGB48 ? L_RGB48 : L_RGB;
    const bool composite = !separations || printerKind == CLR_PRINTER_RGB;
    if (composite && printerKind == CLR_PRINTER_RGB && CompositeViaCMYK()) {
        Temp cmyk(width, rows, 4);
        if (!cmyk.data) return 0;
        if (!CLRTransformToPrinter(table, CLR_PRINTER_CMYK, sourceKind, cmyk.data, cmyk.stride, src,
                                   srcStride, width, rows, 0))
            return 0;
        FormulaCMYKToRGB(dst, dstStride, cmyk.data, cmyk.stride, width, rows);
        return 1;
    }
    if (composite && printerKind == CLR_PRINTER_CMYK && !CompositeViaCMYK()) {
        Temp rgb(width, rows, 3);
        if (!rgb.data) return 0;
        if (!CLRTransformToPrinter(table, CLR_PRINTER_RGB, sourceKind, rgb.data, rgb.stride, src, srcStride,
                                   width, rows, 0))
            return 0;
        FormulaRGBToCMYK(dst, dstStride, rgb.data, rgb.stride, width, rows);
        return 1;
    }
    const Layout dstL = printerKind == CLR_PRINTER_CMYK ? L_CMYK : L_RGB;
    if (PrinterProfileUsable(!composite)) {
        const bool lab = sourceKind == CLR_ROW_LAB;
        const int type = composite ? (lab ? PickType(table, 28, 34) : PickType(table, 2, 9))
                                   : (lab ? PickType(table, 29, 35) : PickType(table, 3, 10));
        if ((!table || CLRGetTransformMode(table, type) != CLR_MODE_FORMULA) &&
            Evaluate(type, srcL, src, srcStride, dstL, dst, dstStride, width, rows))
            return 1;
    }
    // The formulas.
    if (dstL == L_CMYK) {
        if (srcL == L_RGB) {
            FormulaRGBToCMYK(dst, dstStride, src, srcStride, width, rows);
            return 1;
        }
        Temp rgb(width, rows, 3);
        if (!rgb.data) return 0;
        if (srcL == L_LAB)
            CLRTransformFromLAB(table, 1, rgb.data, rgb.stride, src, srcStride, width, rows);
        else
            NarrowRGB48(rgb.data, rgb.stride, src, srcStride, width, rows);
        FormulaRGBToCMYK(dst, dstStride, rgb.data, rgb.stride, width, rows);
        return 1;
    }
    if (srcL == L_RGB)
        CLRCopyRows(dst, dstStride, src, srcStride, width * 3, rows);
    else if (srcL == L_LAB)
        FormulaLABToRGB(dst, dstStride, src, srcStride, width, rows);
    else
        NarrowRGB48(dst, dstStride, src, srcStride, width, rows);
    return 1;
}

int CLRTransformFromPrinter(const CLRModeTable* table, int destKind, int sourceKind, uint8_t* dst,
                            int dstStride, const uint8_t* src, int srcStride, int width, int rows,
                            int separations) {
    if (BadSize(width, rows) || sourceKind != 1 || destKind < CLR_ROW_RGB || destKind > CLR_ROW_RGB48)
        return 0;
    if (table == CLR_DOCUMENTS_TABLE)
        table = CLRGetConvertSettings()->grayConvertsToCMYK_K ? g_documents : nullptr;
    if (PrinterProfileUsable(separations)) {
        const bool lab = destKind == CLR_ROW_LAB;
        const int type = separations ? (lab ? PickType(table, 33, 39) : PickType(table, 7, 14))
                                     : (lab ? PickType(table, 32, 38) : PickType(table, 6, 13));
        const int mode = table ? CLRGetTransformMode(table, type) : CLR_MODE_ENGINE;
        if (lab) {
            if (Evaluate(type, L_CMYK, src, srcStride, L_LAB, dst, dstStride, width, rows)) return 1;
        } else if (mode == CLR_MODE_TABLE && CLREnsureLookupTable(type) && CLRLookupTableOf(type)) {
            const uint8_t* lut = CLRLookupTableOf(type);
            if (destKind == CLR_ROW_RGB) {
                CLRApplyLookupTable4D(dst, dstStride, src, srcStride, width, rows, lut);
                GamutAlarm(type, L_CMYK, src, srcStride, dst, dstStride, width, rows);
                return 1;
            }
            Temp rgb(width, rows, 3);
            if (!rgb.data) return 0;
            CLRApplyLookupTable4D(rgb.data, rgb.stride, src, srcStride, width, rows, lut);
            GamutAlarm(type, L_CMYK, src, srcStride, rgb.data, rgb.stride, width, rows);
            WidenRGB(dst, dstStride, rgb.data, rgb.stride, width, rows);
            return 1;
        } else if (mode != CLR_MODE_FORMULA) {
            const Layout dstL = destKind == CLR_ROW_RGB48 ? L_RGB48 : L_RGB;
            if (Evaluate(type, L_CMYK, src, srcStride, dstL, dst, dstStride, width, rows)) {
                if (dstL == L_RGB) GamutAlarm(type, L_CMYK, src, srcStride, dst, dstStride, width, rows);
                return 1;
            }
        }
    }
    if (destKind == CLR_ROW_RGB) {
        FormulaCMYKToRGB(dst, dstStride, src, srcStride, width, rows);
        return 1;
    }
    Temp rgb(width, rows, 3);
    if (!rgb.data) return 0;
    FormulaCMYKToRGB(rgb.data, rgb.stride, src, srcStride, width, rows);
    if (destKind == CLR_ROW_LAB)
        return CLRTransformToLAB(table, 1, dst, dstStride, rgb.data, rgb.stride, width, rows);
    WidenRGB(dst, dstStride, rgb.data, rgb.stride, width, rows);
    return 1;
}

namespace {
int Hexachrome(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
    if (BadSize(width, rows)) return 0;
    // The engine when it runs and the Hexachrome transform loads; else, and
    // also when the engine cannot start, the rows by formula.
    if (CLREngineAvailable()) {
        SpXform hex = CLRHexachromeTransform();
        const CLRXformHost* h = CLRGetXformHost();
        if (hex && h->evaluate) {
            const SpBuffer in = Describe(L_RGB, src, srcStride, width, rows);
            const SpBuffer out = Describe(L_HEX, dst, dstStride, width, rows);
            if (h->evaluate(hex, &in, &out) == 0) return 1;
        }
    }
    PerPixel(dst, dstStride, 6, src, srcStride, 3, width, rows, [](const uint8_t* s, uint8_t* d) {
        uint8_t cmyk[4];
        CLRFormulaRGBToCMYK(s, cmyk);
        d[3] = cmyk[0], d[2] = cmyk[1], d[0] = cmyk[2], d[5] = cmyk[3];
        d[1] = 0, d[4] = 0;
    });
    return 0;
}

}  // namespace

int CLRTransformRGBToHexachrome(const CLRModeTable*, uint8_t* dst, const uint8_t* src, int width, int rows) {
    return Hexachrome(dst, CLRAlignedStride(width, 6), src, CLRAlignedStride(width, 3), width, rows);
}

int CLRTransformRGBToRGB(const CLRModeTable* table, int type, uint8_t* dst, int dstStride, const uint8_t* src,
                         int srcStride, int width, int rows) {
    if (BadSize(width, rows)) return 0;
    const int mode = table ? CLRGetTransformMode(table, type) : CLR_MODE_ENGINE;
    if (mode == CLR_MODE_TABLE && CLREnsureLookupTable(type) && CLRLookupTableOf(type)) {
        const uint8_t* lut = CLRLookupTableOf(type);
        // The table works on rows of one stride.
        if (dstStride == srcStride) {
            CLRApplyLookupTable3D(dst, src, width, rows, dstStride, lut);
        } else {
            CLRCopyRows(dst, dstStride, src, srcStride, width * 3, rows);
            CLRApplyLookupTable3D(dst, dst, width, rows, dstStride, lut);
        }
        GamutAlarm(type, L_RGB, src, srcStride, dst, dstStride, width, rows);
        return 1;
    }
    if (mode != CLR_MODE_FORMULA &&
        Evaluate(type, L_RGB, src, srcStride, L_RGB, dst, dstStride, width, rows)) {
        GamutAlarm(type, L_RGB, src, srcStride, dst, dstStride, width, rows);
        return 1;
    }
    CLRCopyRows(dst, dstStride, src, srcStride, width * 3, rows);
    return 1;
}

// The plain and explicit-stride forms.
int CLRTransformRGBToCMYKEx(const CLRModeTable* t, uint8_t* dst, int ds, const uint8_t* src, int ss, int w,
                            int r) {
    return CLRTransformToPrinter(t, CLR_PRINTER_CMYK, CLR_ROW_RGB, dst, ds, src, ss, w, r, 1);
}
int CLRTransformRGBToCMYK(const CLRModeTable* t, uint8_t* dst, const uint8_t* src, int w, int r) {
    return CLRTransformRGBToCMYKEx(t, dst, 4 * w, src, CLRAlignedStride(w, 3), w, r);
}
int CLRTransformLABToCMYKEx(const CLRModeTable* t, uint8_t* dst, int ds, const uint8_t* src, int ss, int w,
                            int r) {
    return CLRTransformToPrinter(t, CLR_PRINTER_CMYK, CLR_ROW_LAB, dst, ds, src, ss, w, r, 1);
}
int CLRTransformLABToCMYK(const CLRModeTable* t, uint8_t* dst, const uint8_t* src, int w, int r) {
    return CLRTransformLABToCMYKEx(t, dst, 4 * w, src, CLRAlignedStride(w, 3), w, r);
}
int CLRTransformCMYKToRGBEx(const CLRModeTable* t, uint8_t* dst, int ds, const uint8_t* src, int ss, int w,
                            int r) {
    return CLRTransformFromPrinter(t, CLR_ROW_RGB, 1, dst, ds, src, ss, w, r, 1);
}
int CLRTransformCMYKToRGB(const CLRModeTable* t, uint8_t* dst, const uint8_t* src, int w, int r) {
    return CLRTransformCMYKToRGBEx(t, dst, CLRAlignedStride(w, 3), src, 4 * w, w, r);
}
int CLRTransformCMYKToLABEx(const CLRModeTable* t, uint8_t* dst, int ds, const uint8_t* src, int ss, int w,
                            int r) {
    return CLRTransformFromPrinter(t, CLR_ROW_LAB, 1, dst, ds, src, ss, w, r, 1);
}
int CLRTransformCMYKToLAB(const CLRModeTable* t, uint8_t* dst, const uint8_t* src, int w, int r) {
    return CLRTransformCMYKToLABEx(t, dst, CLRAlignedStride(w, 3), src, 4 * w, w, r);
}
int CLRTransformLABToRGBEx(const CLRModeTable* t, uint8_t* dst, int ds, const uint8_t* src, int ss, int w,
                           int r) {
    return CLRTransformFromLAB(t, 1, dst, ds, src, ss, w, r);
}
int CLRTransformLABToRGB(const CLRModeTable* t, uint8_t* dst, const uint8_t* src, int w, int r) {
    return CLRTransformLABToRGBEx(t, dst, CLRAlignedStride(w, 3), src, CLRAlignedStride(w, 3), w, r);
}
int CLRTransformRGBToLABEx(const CLRModeTable* t, uint8_t* dst, int ds, const uint8_t* src, int ss, int w,
                           int r) {
    return CLRTransformToLAB(t, 1, dst, ds, src, ss, w, r);
}
int CLRTransformRGBToLAB(const CLRModeTable* t, uint8_t* dst, const uint8_t* src, int w, int r) {
    return CLRTransformRGBToLABEx(t, dst, CLRAlignedStride(w, 3), src, CLRAlignedStride(w, 3), w, r);
}
