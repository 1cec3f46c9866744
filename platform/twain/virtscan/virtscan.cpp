// virtscan.ds: a virtual scanner data source (TWAIN protocol 1.6) configured
// by an INI file per device (see vsconfig.h). It keeps the standard's
// states 4 to 7, answers the capabilities a scanning application negotiates,
// posts its events to a window of its own, and transfers the deterministic
// test pattern of vspattern.h by the native, file and memory mechanisms.
// The faults of the configuration let tests drive an application through a
// source's failures, down to the death of the process.
#include "platform/twain/twitem.h"
#include "platform/twain/virtscan/vscaps.h"
#include "platform/twain/virtscan/vsconfig.h"
#include "platform/twain/virtscan/vspattern.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The window words of the user interface, for a windows.h that covers
// less of the window manager (the fuzz target's shim): the system's values.
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif
#ifndef WM_CLOSE
#define WM_CLOSE 0x0010
#endif
#ifndef WS_OVERLAPPED
#define WS_OVERLAPPED 0x00000000L
#endif
#ifndef WS_CAPTION
#define WS_CAPTION 0x00C00000L
#endif
#ifndef WS_SYSMENU
#define WS_SYSMENU 0x00080000L
#endif
#ifndef WS_VISIBLE
#define WS_VISIBLE 0x10000000L
#endif
#ifndef WS_CHILD
#define WS_CHILD 0x40000000L
#endif
#ifndef BS_DEFPUSHBUTTON
#define BS_DEFPUSHBUTTON 0x00000001L
#endif
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef LOWORD
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xFFFF))
#endif

namespace {

const UINT kEventMessage = WM_APP + 0x2A;  // wParam: the TWAIN message to deliver
const UINT_PTR kEventTimer = 1;
const UINT_PTR kSafetyTimer = 2;
const char kWindowClass[] = "HalvoVirtScanEvents";
const char kUiClass[] = "HalvoVirtScanUI";
// Rows sent past the announced image length by the extra-rows fault.
const TW_UINT32 kExtraRows = 12;

HINSTANCE g_module = nullptr;
VsConfig g_cfg;
bool g_loaded = false;

struct Session {
    int state = 3;  // 3: not open
    TW_UINT16 cc = TWCC_SUCCESS;
    bool feeder = false;
    int units = TWUN_INCHES;
    int pixelType = TWPT_BW;
    int bitDepth = 1;
    double xres = 0, yres = 0;
    bool indicators = true;
    int xferMech = TWSX_NATIVE;
    int planar = TWPC_CHUNKY;
    int fileFormat = TWFF_BMP;
    int xferCount = -1;
    int pagesLeft = -1;                               // sheets left in the feeder; -1: never runs out
    double left = 0, top = 0, right = 0, bottom = 0;  // inches
    int pending = 0;
    TW_UINT32 nextRow = 0;
    int strips = 0;
    TW_SETUPFILEXFER file = {};
    HWND window = nullptr;
    HWND ui = nullptr;  // the user interface while it shows
    VsEvent scheduled = VsEvent::None;
};
Session g;
int g_crashSeen = 0;  // occurrences of the crash triplet since the source was loaded

const VsBed& Bed() { return g.feeder ? g_cfg.feeder : g_cfg.flatbed; }

std::string ModulePath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

void LoadConfig() {
    std::string path = ModulePath();
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash + 1));
    VsLoadConfig(path.substr(0, dot) + ".ini", base, &g_cfg);
    g_loaded = true;
}

TW_UINT16 Fail(TW_UINT16 cc) {
    g.cc = cc;
    return TWRC_FAILURE;
}

// ---- numbers and containers ------------------------------------------------

// A value as one 32-bit container field (a one value's Item, a range's
// fields): narrow types sit in the low bits.
TW_UINT32 Field(TW_UINT16 type, double v) {
    TW_UINT32 field = 0;
    TwWriteNumber(type, v, &field);
    return field;
}

// What the source says of one capability.
struct CapInfo {
    TW_UINT16 itemType = TWTY_UINT16;
    VsValueList list;  // the container of MSG_GET and its values
    double current = 0, def = 0;
    bool settable = false;
};

HGLOBAL MakeOneValue(TW_UINT16 type, double v) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!h) return nullptr;
    TW_ONEVALUE* one = (TW_ONEVALUE*)GlobalLock(h);
    one->ItemType = type;
    one->Item = Field(type, v);
    GlobalUnlock(h);
    return h;
}

size_t IndexOf(const std::vector<double>& values, double v) {
    for (size_t i = 0; i < values.size(); ++i)
        if (std::fabs(values[i] - v) < 1e-6) return i;
    return 0;
}

HGLOBAL MakeContainer(const CapInfo& info) {
    const VsValueList& l = info.list;
    switch (l.con) {
        case TWON_RANGE: {
            HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_RANGE));
            if (!h) return nullptr;
            TW_RANGE* r = (TW_RANGE*)GlobalLock(h);
            r->ItemType = info.itemType;
            r->MinValue = Field(info.itemType, l.min);
            r->MaxValue = Field(info.itemType, l.max);
            r->StepSize = Field(info.itemType, l.step);
            r->DefaultValue = Field(info.itemType, info.def);
            r->CurrentValue = Field(info.itemType, info.current);
            GlobalUnlock(h);
            return h;
        }
        case TWON_ENUMERATION:
        case TWON_ARRAY: {
            // Both lists begin with ItemType and NumItems; an enumeration
            // has its two indices before the items.
            bool enumeration = l.con == TWON_ENUMERATION;
            size_t list = enumeration ? offsetof(TW_ENUMERATION, ItemList) : offsetof(TW_ARRAY, ItemList);
            TW_UINT32 size = TwItemSize(info.itemType);
            HGLOBAL h = GlobalAlloc(GHND, list + size * l.values.size());
            if (!h) return nullptr;
            TW_UINT8* p = (TW_UINT8*)GlobalLock(h);
            TW_ARRAY* a = (TW_ARRAY*)p;
            a->ItemType = info.itemType;
            a->NumItems = (TW_UINT32)l.values.size();
            if (enumeration) {
                TW_ENUMERATION* e = (TW_ENUMERATION*)p;
                e->CurrentIndex = (TW_UINT32)IndexOf(l.values, info.current);
                e->DefaultIndex = (TW_UINT32)IndexOf(l.values, info.def);
            }
            for (size_t i = 0; i < l.values.size(); ++i)
                TwWriteNumber(info.itemType, l.values[i], p + list + i * size);
            GlobalUnlock(h);
            return h;
        }
        default:
            return MakeOneValue(info.itemType, info.current);
    }
}

// ---- the device ------------------------------------------------------------

// Units of ICAP_UNITS in one inch.
double UnitsPerInch() {
    switch (g.units) {
        case TWUN_CENTIMETERS:
            return 2.54;
        case TWUN_PICAS:
            return 6;
        case TWUN_POINTS:
            return 72;
        case TWUN_TWIPS:
            return 1440;
        default:
            return 1;
    }
}

// How far a resolution the application sends in the current unit may lie
// from an offered one: half a TW_FIX32 step of that unit, in dots per inch.
double ResolutionTolerance() { return UnitsPerInch() * 0.5 / 65536 + 1e-6; }

// A list of dots per inch in dots per unit.
VsValueList PerUnit(VsValueList l) {
    double u = UnitsPerInch();
    for (double& v : l.values) v /= u;
    l.min /= u;
    l.max /= u;
    l.step /= u;
    return l;
}

bool Feeding() { return g.feeder && g_cfg.feeder.present; }

bool Refused(TW_UINT16 cap) {
    return std::find(g_cfg.refuseCaps.begin(), g_cfg.refuseCaps.end(), cap) != g_cfg.refuseCaps.end();
}

bool Offered(TW_UINT16 cap) {
    if (Refused(cap)) return false;
    if (cap == CAP_FEEDERENABLED || cap == CAP_FEEDERLOADED) return g_cfg.feederCap;
    if (cap == ICAP_FRAMES) return g_cfg.frames;
    if (cap == CAP_INDICATORS) return g_cfg.indicators;
    return std::find(std::begin(kVsCaps), std::end(kVsCaps), cap) != std::end(kVsCaps);
}

VsValueList Enumeration(const std::vector<int>& v) {
    VsValueList l;
    l.con = TWON_ENUMERATION;
    l.values.assign(v.begin(), v.end());
    return l;
}

VsValueList OneValue(double v) {
    VsValueList l;
    l.con = TWON_ONEVALUE;
    l.values = {v};
    return l;
}

bool Describe(TW_UINT16 cap, CapInfo* info) {
    if (!Offered(cap)) return false;
    const VsBed& bed = Bed();
    CapInfo i;
    switch (cap) {
        case CAP_XFERCOUNT:
            i.itemType = TWTY_INT16;
            i.list = OneValue(g.xferCount);
            i.current = g.xferCount;
            i.def = -1;
            i.settable = true;
            break;
        case ICAP_COMPRESSION:
        case ICAP_BITDEPTHREDUCTION:
            i.list = Enumeration({0});
            i.settable = true;
            break;
        case ICAP_PIXELTYPE:
            i.list = Enumeration(bed.pixelTypes);
            i.current = g.pixelType;
            i.def = bed.pixelTypes.empty() ? 0 : bed.pixelTypes[0];
            i.settable = true;
            break;
        case ICAP_UNITS:
            i.list = Enumeration(g_cfg.units);
            i.current = g.units;
            i.def = g_cfg.units[0];
            i.settable = true;
            break;
        case ICAP_PLANARCHUNKY:
            i.list = Enumeration(g_cfg.planarChunky);
            i.current = g.planar;
            i.def = g_cfg.planarChunky[0];
            i.settable = true;
            break;
        case ICAP_FRAMES:
            // A one value of TWTY_FRAME: the container is made apart.
            i.itemType = TWTY_FRAME;
            i.list = OneValue(0);
            i.settable = true;
            break;
        case CAP_FEEDERLOADED:
            i.itemType = TWTY_BOOL;
            i.current = i.def = g_cfg.feeder.present && g.pagesLeft != 0 ? 1 : 0;
            i.list = OneValue(i.current);
            break;
        case ICAP_XFERMECH:
            i.list = Enumeration(g_cfg.mechanisms);
            i.current = g.xferMech;
            i.def = g_cfg.mechanisms.empty() ? 0 : g_cfg.mechanisms[0];
            i.settable = true;
            break;
        case CAP_SUPPORTEDCAPS: {
            std::vector<int> caps;
            for (TW_UINT16 c : kVsCaps)
                if (Offered(c)) caps.push_back(c);
            i.list = Enumeration(caps);
            i.list.con = TWON_ARRAY;
            break;
        }
        case CAP_UICONTROLLABLE:
            i.itemType = TWTY_BOOL;
            i.current = i.def = g_cfg.uiControllable ? 1 : 0;
            i.list = OneValue(i.current);
            break;
        case CAP_FEEDERENABLED:
            i.itemType = TWTY_BOOL;
            i.current = g.feeder ? 1 : 0;
            i.def = g_cfg.flatbed.present ? 0 : 1;
            i.list = OneValue(i.current);
            i.settable = true;
            break;
        case CAP_INDICATORS:
            i.itemType = TWTY_BOOL;
            i.current = g.indicators ? 1 : 0;
            i.def = 1;
            i.list = OneValue(i.current);
            i.settable = true;
            break;
        case ICAP_BITDEPTH: {
            std::vector<int> depths = bed.BitDepthsFor(g.pixelType);
            i.list = Enumeration(depths);
            i.current = g.bitDepth;
            i.def = depths[0];
            i.settable = true;
            break;
        }
        case ICAP_PIXELFLAVOR:
            i.current = i.def = g_cfg.pixelFlavor;
            i.list = OneValue(i.current);
            i.settable = true;
            break;
        case ICAP_IMAGEFILEFORMAT:
            i.list = Enumeration(g_cfg.fileFormats);
            i.current = g.fileFormat;
            i.def = g_cfg.fileFormats[0];
            i.settable = true;
            break;
        case ICAP_PHYSICALWIDTH:
        case ICAP_PHYSICALHEIGHT:
            i.itemType = TWTY_FIX32;
            i.current = i.def =
                g_cfg.zeroSizes ? 0 : (cap == ICAP_PHYSICALWIDTH ? bed.width : bed.height) * UnitsPerInch();
            i.list = OneValue(i.current);
            break;
        case ICAP_XNATIVERESOLUTION:
        case ICAP_YNATIVERESOLUTION:
            i.itemType = TWTY_FIX32;
            i.current = i.def =
                g_cfg.zeroSizes
                    ? 0
                    : (cap == ICAP_XNATIVERESOLUTION ? bed.xNative : bed.yNative) / UnitsPerInch();
            i.list = OneValue(i.current);
            break;
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION:
            i.itemType = TWTY_FIX32;
            i.list = PerUnit(bed.ResolutionsFor(g.pixelType));
            i.current = (cap == ICAP_XRESOLUTION ? g.xres : g.yres) / UnitsPerInch();
            i.def = bed.DefaultResolutionFor(g.pixelType) / UnitsPerInch();
            i.settable = true;
            break;
        default:
            return false;
    }
    *info = i;
    return true;
}

// Brings the values that depend on the bed and the pixel type back into
// what the bed offers.
void Validate() {
    const VsBed& bed = Bed();
    if (std::find(bed.pixelTypes.begin(), bed.pixelTypes.end(), g.pixelType) == bed.pixelTypes.end())
        g.pixelType = bed.pixelTypes.empty() ? TWPT_BW : bed.pixelTypes[0];
    std::vector<int> depths = bed.BitDepthsFor(g.pixelType);
    if (std::find(depths.begin(), depths.end(), g.bitDepth) == depths.end()) g.bitDepth = depths[0];
    const VsValueList& res = bed.ResolutionsFor(g.pixelType);
    if (!res.Contains(g.xres)) g.xres = bed.DefaultResolutionFor(g.pixelType);
    if (!res.Contains(g.yres)) g.yres = bed.DefaultResolutionFor(g.pixelType);
    double w = bed.MaxFrameWidth(), h = bed.MaxFrameHeight();
    g.left = std::min(std::max(g.left, 0.0), w);
    g.top = std::min(std::max(g.top, 0.0), h);
    g.right = std::min(g.right, w);
    g.bottom = std::min(g.bottom, h);
    if (g.right <= g.left || g.bottom <= g.top) {
        g.left = g.top = 0;
        g.right = w;
        g.bottom = h;
    }
}

// The largest frame of the bed.
void WholeFrame() {
    g.left = g.top = 0;
    g.right = Bed().MaxFrameWidth();
    g.bottom = Bed().MaxFrameHeight();
}

// Sets the frame from values in the current unit (the layout's shift
// added); TWRC_CHECKSTATUS when the source took a frame of its own.
TW_UINT16 SetFrame(const TW_FRAME& f) {
    if (g_cfg.fixedFrame) {
        WholeFrame();
        return TWRC_CHECKSTATUS;
    }
    double u = UnitsPerInch();
    double left = TwFromFix32(f.Left) / u + g_cfg.shiftX;
    double top = TwFromFix32(f.Top) / u + g_cfg.shiftY;
    double right = TwFromFix32(f.Right) / u + g_cfg.shiftX;
    double bottom = TwFromFix32(f.Bottom) / u + g_cfg.shiftY;
    if (right <= left || bottom <= top) return Fail(TWCC_BADVALUE);
    const VsBed& bed = Bed();
    g.left = std::max(left, 0.0);
    g.top = std::max(top, 0.0);
    g.right = std::min(right, bed.MaxFrameWidth());
    g.bottom = std::min(bottom, bed.MaxFrameHeight());
    TW_UINT16 rc = TWRC_SUCCESS;
    if (g.left != left || g.top != top || g.right != right || g.bottom != bottom || g.right <= g.left ||
        g.bottom <= g.top)
        rc = TWRC_CHECKSTATUS;
    Validate();
    return rc;
}

// The current frame (or, for def, the largest) in the current unit.
TW_FRAME CurrentFrame(bool def) {
    double u = UnitsPerInch();
    TW_FRAME f;
    f.Left = TwToFix32(def ? 0 : g.left * u);
    f.Top = TwToFix32(def ? 0 : g.top * u);
    f.Right = TwToFix32((def ? Bed().MaxFrameWidth() : g.right) * u);
    f.Bottom = TwToFix32((def ? Bed().MaxFrameHeight() : g.bottom) * u);
    return f;
}

void ResetSession() {
    Session fresh;
    fresh.window = g.window;
    g = fresh;
    g.feeder = !g_cfg.flatbed.present && g_cfg.feeder.present;
    g.xferMech = g_cfg.mechanisms.empty() ? TWSX_NATIVE : g_cfg.mechanisms[0];
    g.pixelType = -1;
    g.bitDepth = -1;
    g.xres = g.yres = -1;
    g.units = std::find(g_cfg.units.begin(), g_cfg.units.end(), TWUN_INCHES) != g_cfg.units.end()
                  ? TWUN_INCHES
                  : g_cfg.units[0];
    g.planar = g_cfg.planarChunky[0];
    g.fileFormat = g_cfg.fileFormats[0];
    g.pagesLeft = g_cfg.feeder.pages;
    WholeFrame();
    Validate();
    strcpy(g.file.FileName, "TWAIN.TMP");
    g.file.Format = (TW_UINT16)g.fileFormat;
}

// Sets a capability to v; TWRC_CHECKSTATUS when the source took a value of
// its own instead.
TW_UINT16 Apply(TW_UINT16 cap, const CapInfo& info, double v) {
    if (!info.settable) return Fail(TWCC_BADVALUE);
    switch (cap) {
        case CAP_XFERCOUNT:
            // -1 (as many as there are) or a count a TWTY_INT16 holds.
            if (v != -1 && (v < 1 || v > 32767)) return Fail(TWCC_BADVALUE);
            g.xferCount = (int)v;
            return TWRC_SUCCESS;
        case CAP_FEEDERENABLED:
            if (v != 0) {
                if (!g_cfg.feeder.present) return Fail(TWCC_BADVALUE);
                g.feeder = true;
            } else if (!g_cfg.flatbed.present) {
                // A feeder-only scanner cannot switch its feeder off; it
                // says so as configured, or not at all.
                g.feeder = true;
                if (g_cfg.feederOffAnswer == TWRC_FAILURE) return Fail(TWCC_BADVALUE);
                return g_cfg.feederOffAnswer;
            } else {
                g.feeder = false;
            }
            Validate();
            return TWRC_SUCCESS;
        case CAP_INDICATORS:
            g.indicators = v != 0;
            return TWRC_SUCCESS;
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION: {
            // The list in dots per inch; v in dots per unit.
            const VsValueList& list = Bed().ResolutionsFor(g.pixelType);
            double dpi = v * UnitsPerInch();
            double& target = cap == ICAP_XRESOLUTION ? g.xres : g.yres;
            if (!(dpi > 0)) return Fail(TWCC_BADVALUE);
            if (list.Contains(dpi, ResolutionTolerance())) {
                target = list.Nearest(dpi);
                return TWRC_SUCCESS;
            }
            target = list.Nearest(dpi);
            return TWRC_CHECKSTATUS;
        }
        default:
            break;
    }
    if (!info.list.Contains(v)) return Fail(TWCC_BADVALUE);
    switch (cap) {
        case ICAP_PIXELTYPE:
            g.pixelType = (int)v;
            Validate();
            break;
        case ICAP_UNITS:
            g.units = (int)v;
            break;
        case ICAP_XFERMECH:
            g.xferMech = (int)v;
            break;
        case ICAP_BITDEPTH:
            g.bitDepth = (int)v;
            break;
        case ICAP_PLANARCHUNKY:
            g.planar = (int)v;
            break;
        case ICAP_IMAGEFILEFORMAT:
            g.fileFormat = (int)v;
            g.file.Format = (TW_UINT16)v;
            break;
        default:
            break;
    }
    return TWRC_SUCCESS;
}

// A frame as a one value of TWTY_FRAME.
HGLOBAL MakeFrameValue(const TW_FRAME& f) {
    HGLOBAL h = GlobalAlloc(GHND, offsetof(TW_ONEVALUE, Item) + sizeof f);
    if (!h) return nullptr;
    TW_UINT8* p = (TW_UINT8*)GlobalLock(h);
    TW_UINT16 type = TWTY_FRAME;
    memcpy(p, &type, sizeof type);
    memcpy(p + offsetof(TW_ONEVALUE, Item), &f, sizeof f);
    GlobalUnlock(h);
    return h;
}

// The item a MSG_SET sends: a one value's, or the current item of an
// enumeration (the constraint's current value). False when the container
// is malformed, shorter than it says, or its items are not of the type.
bool ReadSetItem(const TW_CAPABILITY* cap, TW_UINT16 itemType, TW_UINT8* item) {
    if (!cap->hContainer) return false;
    SIZE_T size = GlobalSize(cap->hContainer);
    const TW_UINT8* p = (const TW_UINT8*)GlobalLock(cap->hContainer);
    if (!p) return false;
    const TW_UINT8* at = size >= 2 && TwRead16(p) == itemType ? TwSetItem(cap->ConType, p, size) : nullptr;
    if (at) memcpy(item, at, TwItemSize(itemType));
    bool ok = at != nullptr;
    GlobalUnlock(cap->hContainer);
    return ok;
}

TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (!cap) return Fail(TWCC_BADVALUE);
    if (g.state < 4) return Fail(TWCC_SEQERROR);
    CapInfo info;
    if (!Describe(cap->Cap, &info)) return Fail(TWCC_BADCAP);
    switch (msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            if (info.itemType == TWTY_FRAME) {
                HGLOBAL h = MakeFrameValue(CurrentFrame(msg == MSG_GETDEFAULT));
                if (!h) return Fail(TWCC_LOWMEMORY);
                cap->ConType = TWON_ONEVALUE;
                cap->hContainer = h;
                return TWRC_SUCCESS;
            }
            CapInfo answer = info;
            bool listed = std::find(g_cfg.listCurrent.begin(), g_cfg.listCurrent.end(), cap->Cap) !=
                          g_cfg.listCurrent.end();
            if (msg == MSG_GETCURRENT && info.list.con != TWON_ARRAY && !listed)
                answer.list = OneValue(info.current);
            if (msg == MSG_GETDEFAULT) {
                answer.list = OneValue(info.def);
                answer.current = info.def;
            }
            HGLOBAL h = MakeContainer(answer);
            if (!h) return Fail(TWCC_LOWMEMORY);
            cap->ConType = answer.list.con;
            cap->hContainer = h;
            return TWRC_SUCCESS;
        }
        case MSG_SET: {
            if (g.state != 4) return Fail(TWCC_SEQERROR);
            if (!info.settable) return Fail(TWCC_BADVALUE);
            TW_UINT8 item[16] = {};
            if (!ReadSetItem(cap, info.itemType, item)) return Fail(TWCC_BADVALUE);
            if (info.itemType == TWTY_FRAME) {
                TW_FRAME f;
                memcpy(&f, item, sizeof f);
                return SetFrame(f);
            }
            double v = 0;
            if (!TwReadNumber(info.itemType, item, &v)) return Fail(TWCC_BADVALUE);
            return Apply(cap->Cap, info, v);
        }
        case MSG_RESET: {
            if (g.state != 4) return Fail(TWCC_SEQERROR);
            if (info.itemType == TWTY_FRAME) {
                WholeFrame();
                HGLOBAL h = MakeFrameValue(CurrentFrame(false));
                if (!h) return Fail(TWCC_LOWMEMORY);
                cap->ConType = TWON_ONEVALUE;
                cap->hContainer = h;
                return TWRC_SUCCESS;
            }
            if (info.settable) Apply(cap->Cap, info, info.def);
            Describe(cap->Cap, &info);
            HGLOBAL h = MakeOneValue(info.itemType, info.current);
            if (!h) return Fail(TWCC_LOWMEMORY);
            cap->ConType = TWON_ONEVALUE;
            cap->hContainer = h;
            return TWRC_SUCCESS;
        }
        default:
            return Fail(TWCC_BADPROTOCOL);
    }
}

// ---- the image ---------------------------------------------------------------

// The current image. Bed sizes and resolutions are bounded (vsconfig.h), so
// widths, lengths and rows fit 32 bits; the bitmap's size is counted in 64.
struct Geometry {
    TW_UINT32 width, length, samples, bitsPerSample, bitsPerPixel, rowBytes;
    uint64_t imageBytes;  // rowBytes x length
    bool planar;          // memory strips go plane after plane
    TW_UINT32 planeRowBytes;
    // Rows a memory transfer sends: the image's, or every plane's.
    TW_UINT32 StripRowsTotal() const { return planar ? length * samples : length; }
    TW_UINT32 StripRowBytes() const { return planar ? planeRowBytes : rowBytes; }
    // Whether a bitmap of the image may be built (at most kVsMaxImageBytes).
    bool Fits() const { return imageBytes <= kVsMaxImageBytes; }
};
static_assert(VS_MAX_IMAGE_BYTES < 0x7FFFFFFFu - 4096, "a bitmap with its header fits 32 bits");

// Pixels over a span of inches, at least one.
TW_UINT32 Pixels(double inches, double dpi) {
    double n = std::floor(inches * dpi + 0.5);
    return (TW_UINT32)std::min(std::max(n, 1.0), kVsMaxInches * kVsMaxResolution + 1);
}

Geometry Geo() {
    Geometry geo;
    geo.width = Pixels(g.right - g.left, g.xres);
    geo.length = Pixels(g.bottom - g.top, g.yres);
    // The depth is one the pixel type can have (the configuration and
    // ICAP_BITDEPTH let no other through): whole samples of equal width.
    geo.samples = (TW_UINT32)std::max(1, VsSamplesOf(g.pixelType));
    geo.bitsPerPixel = (TW_UINT32)g.bitDepth;
    geo.bitsPerSample = std::max<TW_UINT32>(1, geo.bitsPerPixel / geo.samples);
    geo.rowBytes = VsRowBytes(geo.width, geo.samples * geo.bitsPerSample);
    geo.imageBytes = (uint64_t)geo.rowBytes * geo.length;
    geo.planar = g.planar == TWPC_PLANAR && geo.samples > 1;
    geo.planeRowBytes = VsRowBytes(geo.width, geo.bitsPerSample);
    // Rows of every plane still fit 32 bits: a length of at most 32767000
    // rows times at most four planes.
    return geo;
}

void FillInfo(TW_IMAGEINFO* info) {
    Geometry geo = Geo();
    memset(info, 0, sizeof *info);
    double u = UnitsPerInch();
    info->XResolution = TwToFix32(g_cfg.zeroResolution ? 0 : g.xres / u);
    info->YResolution = TwToFix32(g_cfg.zeroResolution ? 0 : g.yres / u);
    info->ImageWidth = g_cfg.undefinedWidth ? -1
                       : g_cfg.infoWidth    ? g_cfg.infoWidthValue
                                            : (TW_INT32)geo.width;
    info->ImageLength = g_cfg.undefinedLength ? -1
                        : g_cfg.infoLength    ? g_cfg.infoLengthValue
                                              : (TW_INT32)geo.length;
    info->SamplesPerPixel = (TW_INT16)geo.samples;
    for (TW_UINT32 i = 0; i < geo.samples && i < 8; ++i) info->BitsPerSample[i] = (TW_INT16)geo.bitsPerSample;
    info->BitsPerPixel = (TW_INT16)geo.bitsPerPixel;
    info->Planar = geo.planar ? TRUE : FALSE;
    info->PixelType = (TW_INT16)g.pixelType;
    info->Compression = TWCP_NONE;
}

// Colours of the current image's table: 2 to its depth up to 8 bits (BW,
// grey and palette images), else none.
DWORD TableColours(const Geometry& geo) {
    if (geo.samples != 1 || geo.bitsPerPixel > 8) return 0;
    return 1u << geo.bitsPerPixel;
}

// Entry i of the current image's colour table (of n entries).
void TableEntry(DWORD i, DWORD n, uint8_t rgb[3]) {
    if (g.pixelType == TWPT_BW) {
        // Chocolate: 0 is black.
        uint8_t v = (uint8_t)(((i != 0) != (g_cfg.pixelFlavor == TWPF_VANILLA)) ? 255 : 0);
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    VsTableEntry(i, n, g.pixelType != TWPT_PALETTE, rgb);
}

void FillPalette(TW_PALETTE8* pal) {
    memset(pal, 0, sizeof *pal);
    bool grey = g.pixelType != TWPT_PALETTE;
    DWORD n = TableColours(Geo());
    if (n == 0) n = 256;
    // A driver may claim more colours than the structure holds.
    pal->NumColors = (TW_UINT16)(g_cfg.paletteColors >= 0 ? g_cfg.paletteColors : (int)n);
    pal->PaletteType = grey ? TWPA_GRAY : TWPA_RGB;
    for (DWORD i = 0; i < n; ++i) {
        uint8_t rgb[3];
        VsTableEntry(i, n, grey, rgb);
        pal->Colors[i] = {(TW_UINT8)i, rgb[0], rgb[1], rgb[2]};
    }
}

// Whether the current image has a bitmap form: 1, 4 or 8 bits with a
// colour table, 16-bit grey, 24- and 48-bit RGB. Rows are filled as samples
// x bits per sample, so a bitmap of another depth would take them past its
// rows.
bool HasBitmapForm(const Geometry& geo) {
    if (geo.samples * geo.bitsPerSample != geo.bitsPerPixel) return false;
    switch (geo.bitsPerPixel) {
        case 1:
        case 4:
        case 8:
            return geo.samples == 1;
        case 16:
            return g.pixelType == TWPT_GRAY;
        case 24:
        case 48:
            return g.pixelType == TWPT_RGB;
        default:
            return false;
    }
}

// A device-independent bitmap of the current image (header, colour table,
// rows bottom-up, RGB as blue, green, red); null with the condition code
// when the depth has no bitmap form here (TWCC_BADVALUE) or the bitmap
// would be too large or cannot be had (TWCC_LOWMEMORY).
HGLOBAL MakeDib(DWORD* size, TW_UINT16* cc) {
    Geometry geo = Geo();
    *cc = TWCC_BADVALUE;
    if (!HasBitmapForm(geo)) return nullptr;
    *cc = TWCC_LOWMEMORY;
    if (!geo.Fits()) return nullptr;
    DWORD colours = TableColours(geo);
    DWORD total = (DWORD)(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + geo.imageBytes);
    HGLOBAL h = GlobalAlloc(GHND, total);
    if (!h) return nullptr;
    BYTE* p = (BYTE*)GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)p;
    bih->biSize = sizeof *bih;
    bih->biWidth = (LONG)geo.width;
    bih->biHeight = (LONG)geo.length;
    bih->biPlanes = 1;
    bih->biBitCount = (WORD)geo.bitsPerPixel;
    bih->biCompression = BI_RGB;
    bih->biSizeImage = (DWORD)geo.imageBytes;
    bih->biXPelsPerMeter = (LONG)(g.xres * 39.37 + 0.5);
    bih->biYPelsPerMeter = (LONG)(g.yres * 39.37 + 0.5);
    bih->biClrUsed = colours;
    RGBQUAD* table = (RGBQUAD*)(p + sizeof *bih);
    for (DWORD i = 0; i < colours; ++i) {
        uint8_t rgb[3];
        TableEntry(i, colours, rgb);
        table[i] = {rgb[2], rgb[1], rgb[0], 0};
    }
    BYTE* rows = (BYTE*)(table + colours);
    // RGB samples are turned round into blue, green, red: bytes of 8-bit
    // samples, words of 16-bit ones.
    TW_UINT32 sampleBytes = geo.bitsPerSample / 8;
    bool swap = g.pixelType == TWPT_RGB;
    for (TW_UINT32 y = 0; y < geo.length; ++y) {
        BYTE* row = rows + (size_t)(geo.length - 1 - y) * geo.rowBytes;
        VsFillRow(row, y, geo.width, geo.samples, geo.bitsPerSample);
        if (swap)
            for (TW_UINT32 x = 0; x < geo.width; ++x)
                std::swap_ranges(row + 3 * sampleBytes * x, row + 3 * sampleBytes * x + sampleBytes,
                                 row + 3 * sampleBytes * x + 2 * sampleBytes);
    }
    GlobalUnlock(h);
    *size = total;
    return h;
}

// The current image as a TIFF file: little-endian, one uncompressed strip
// of rows top-down padded to a byte, samples in R, G, B order. Null with
// the condition code as MakeDib.
bool MakeTiff(std::string* out, TW_UINT16* cc) {
    Geometry geo = Geo();
    *cc = TWCC_BADVALUE;
    if (geo.samples * geo.bitsPerSample != geo.bitsPerPixel) return false;
    if (g.pixelType != TWPT_BW && g.pixelType != TWPT_GRAY && g.pixelType != TWPT_RGB &&
        g.pixelType != TWPT_PALETTE)
        return false;
    *cc = TWCC_LOWMEMORY;
    if (!geo.Fits()) return false;
    uint64_t tightRow = ((uint64_t)geo.width * geo.bitsPerPixel + 7) / 8;
    uint64_t stripBytes = tightRow * geo.length;
    DWORD colours = g.pixelType == TWPT_PALETTE ? TableColours(geo) : 0;
    int photometric = g.pixelType == TWPT_RGB                                         ? 2
                      : g.pixelType == TWPT_PALETTE                                   ? 3
                      : (g.pixelType == TWPT_BW && g_cfg.pixelFlavor == TWPF_VANILLA) ? 0
                                                                                      : 1;
    struct Entry {
        TW_UINT16 tag, type;
        TW_UINT32 count, value;
    };
    // Laid out as header (8), the entries, the next-IFD word, then the
    // extra data (bits per sample, resolutions, colour map), then the strip.
    std::vector<Entry> entries;
    const TW_UINT16 kShort = 3, kLong = 4, kRational = 5;
    size_t n = 12 + (colours ? 1 : 0);
    TW_UINT32 extra = (TW_UINT32)(8 + 2 + n * 12 + 4);
    TW_UINT32 bitsAt = extra, resAt = bitsAt + (geo.samples > 1 ? 2 * geo.samples : 0);
    TW_UINT32 mapAt = resAt + 16;
    TW_UINT32 stripAt = mapAt + 3 * 2 * colours;
    entries.push_back({256, kLong, 1, geo.width});
    entries.push_back({257, kLong, 1, geo.length});
    entries.push_back({258, kShort, geo.samples, geo.samples > 1 ? bitsAt : geo.bitsPerSample});
    entries.push_back({259, kShort, 1, 1});
    entries.push_back({262, kShort, 1, (TW_UINT32)photometric});
    entries.push_back({273, kLong, 1, stripAt});
    entries.push_back({277, kShort, 1, geo.samples});
    entries.push_back({278, kLong, 1, geo.length});
    entries.push_back({279, kLong, 1, (TW_UINT32)stripBytes});
    entries.push_back({282, kRational, 1, resAt});
    entries.push_back({283, kRational, 1, resAt + 8});
    entries.push_back({296, kShort, 1, 2});
    if (colours) entries.push_back({320, kShort, 3 * colours, mapAt});
    std::string& f = *out;
    auto put16 = [&f](TW_UINT32 v) { f.append({(char)(v & 0xFF), (char)(v >> 8 & 0xFF)}); };
    auto put32 = [&](TW_UINT32 v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    f.clear();
    f.reserve(stripAt + (size_t)stripBytes);
    f += "II";
    put16(42);
    put32(8);
    put16((TW_UINT32)entries.size());
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        // A short that fits the value field sits in its low bytes.
        if (e.type == kShort && e.count == 1) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    if (geo.samples > 1)
        for (TW_UINT32 i = 0; i < geo.samples; ++i) put16(geo.bitsPerSample);
    for (double dpi : {g.xres, g.yres}) {
        put32((TW_UINT32)(dpi * 100 + 0.5));
        put32(100);
    }
    for (int channel = 0; channel < 3; ++channel)
        for (DWORD i = 0; i < colours; ++i) {
            uint8_t rgb[3];
            TableEntry(i, colours, rgb);
            put16(rgb[channel] * 257u);
        }
    std::vector<uint8_t> row(geo.rowBytes);
    for (TW_UINT32 y = 0; y < geo.length; ++y) {
        VsFillRow(row.data(), y, geo.width, geo.samples, geo.bitsPerSample);
        f.append((const char*)row.data(), (size_t)tightRow);
    }
    return true;
}

TW_UINT16 TransferFault() {
    if (g_cfg.cancelAfterStrips == g.strips) return TWRC_CANCEL;
    if (g_cfg.failAfterStrips == g.strips) return Fail(TWCC_OPERATIONERROR);
    return TWRC_SUCCESS;
}

// A transfer of a mechanism: only in state 6 (memory: and 7) and only the
// negotiated one.
bool MayTransfer(int mechanism) {
    if (g.xferMech != mechanism) return false;
    return g.state == 6 || (mechanism == TWSX_MEMORY && g.state == 7);
}

TW_UINT16 NativeXfer(TW_MEMREF data) {
    if (!MayTransfer(TWSX_NATIVE)) return Fail(TWCC_SEQERROR);
    if (!data) return Fail(TWCC_BADVALUE);
    TW_UINT16 fault = TransferFault();
    if (fault != TWRC_SUCCESS) return fault;
    DWORD size = 0;
    TW_UINT16 cc = TWCC_SUCCESS;
    HGLOBAL dib = MakeDib(&size, &cc);
    if (!dib) return Fail(cc);
    *(TW_UINT32*)data = (TW_UINT32)(UINT_PTR)dib;
    return TWRC_XFERDONE;
}

bool SaveFile(const char* path, const void* a, size_t an, const void* b, size_t bn) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(a, 1, an, f) == an && (bn == 0 || fwrite(b, 1, bn, f) == bn);
    return fclose(f) == 0 && ok;
}

TW_UINT16 FileXfer() {
    if (!MayTransfer(TWSX_FILE)) return Fail(TWCC_SEQERROR);
    TW_UINT16 fault = TransferFault();
    if (fault != TWRC_SUCCESS) return fault;
    TW_UINT16 cc = TWCC_SUCCESS;
    if (g.file.Format == TWFF_TIFF) {
        std::string tiff;
        if (!MakeTiff(&tiff, &cc)) return Fail(cc);
        return SaveFile(g.file.FileName, tiff.data(), tiff.size(), nullptr, 0) ? TWRC_XFERDONE
                                                                               : Fail(TWCC_OPERATIONERROR);
    }
    if (g.file.Format != TWFF_BMP) return Fail(TWCC_BADVALUE);
    DWORD size = 0;
    HGLOBAL dib = MakeDib(&size, &cc);
    if (!dib) return Fail(cc);
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(dib);
    BITMAPFILEHEADER bfh = {};
    bfh.bfType = 0x4D42;
    bfh.bfSize = sizeof bfh + size;
    bfh.bfOffBits = sizeof bfh + bih->biSize + bih->biClrUsed * sizeof(RGBQUAD);
    bool ok = SaveFile(g.file.FileName, &bfh, sizeof bfh, bih, size);
    GlobalUnlock(dib);
    GlobalFree(dib);
    return ok ? TWRC_XFERDONE : Fail(TWCC_OPERATIONERROR);
}

TW_UINT16 MemXfer(TW_IMAGEMEMXFER* x) {
    if (!MayTransfer(TWSX_MEMORY)) return Fail(TWCC_SEQERROR);
    if (!x) return Fail(TWCC_BADVALUE);
    Geometry geo = Geo();
    TW_UINT32 rowBytes = geo.StripRowBytes();
    TW_UINT32 total = geo.StripRowsTotal() + (g_cfg.malformed == VsMalformed::ExtraRows ? kExtraRows : 0);
    if (g.nextRow >= total) return Fail(TWCC_SEQERROR);
    TW_UINT32 fit = x->Memory.Length / rowBytes;
    if (g_cfg.stripRows > 0) fit = std::min(fit, g_cfg.stripRows);
    if (fit == 0 || !x->Memory.TheMem) return Fail(TWCC_BADVALUE);
    TW_UINT16 fault = TransferFault();
    if (fault != TWRC_SUCCESS) return fault;
    BYTE* mem = (x->Memory.Flags & TWMF_HANDLE) ? (BYTE*)GlobalLock((HGLOBAL)x->Memory.TheMem)
                                                : (BYTE*)x->Memory.TheMem;
    if (!mem) return Fail(TWCC_BADVALUE);
    TW_UINT32 rows = std::min(fit, total - g.nextRow);
    for (TW_UINT32 r = 0; r < rows; ++r) {
        TW_UINT32 at = g.nextRow + r;
        BYTE* row = mem + (size_t)r * rowBytes;
        if (geo.planar)
            VsFillPlaneRow(row, at % geo.length, geo.width, std::min(at / geo.length, geo.samples - 1),
                           geo.bitsPerSample);
        else
            VsFillRow(row, at, geo.width, geo.samples, geo.bitsPerSample);
    }
    if (x->Memory.Flags & TWMF_HANDLE) GlobalUnlock((HGLOBAL)x->Memory.TheMem);
    x->Compression = TWCP_NONE;
    x->BytesPerRow = rowBytes;
    x->Columns = geo.width;
    x->Rows = rows + (g_cfg.malformed == VsMalformed::OverstatedRows ? 3 : 0);
    x->XOffset = 0;
    x->YOffset = g.nextRow;
    // The faults of a driver whose strips say more than they hold.
    if (g_cfg.malformed == VsMalformed::PastEnd) x->YOffset = g.nextRow + geo.StripRowsTotal();
    if (g_cfg.malformed == VsMalformed::ZeroBytesPerRow) x->BytesPerRow = 0;
    if (g_cfg.malformed == VsMalformed::WideRows) x->BytesPerRow = 2 * rowBytes;
    x->BytesWritten = rows * rowBytes;
    g.nextRow += rows;
    ++g.strips;
    // A driver that ends the image early: the rows left never come.
    if (g_cfg.doneAfterStrips > 0 && g.strips == g_cfg.doneAfterStrips) return TWRC_XFERDONE;
    return g.nextRow >= total ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// ---- layout ------------------------------------------------------------------

TW_UINT16 Layout(TW_UINT16 msg, TW_IMAGELAYOUT* l) {
    if (!l) return Fail(TWCC_BADVALUE);
    if (g.state < 4 || g.state > 6) return Fail(TWCC_SEQERROR);
    TW_UINT16 rc = TWRC_SUCCESS;
    if (msg == MSG_SET || msg == MSG_RESET) {
        if (g.state != 4) return Fail(TWCC_SEQERROR);
        if (msg == MSG_RESET) {
            WholeFrame();
        } else {
            rc = SetFrame(l->Frame);
            if (rc == TWRC_FAILURE) return rc;
        }
    } else if (msg != MSG_GET && msg != MSG_GETDEFAULT) {
        return Fail(TWCC_BADPROTOCOL);
    }
    memset(l, 0, sizeof *l);
    l->Frame = CurrentFrame(msg == MSG_GETDEFAULT);
    l->DocumentNumber = l->PageNumber = l->FrameNumber = 1;
    return rc;
}

// ---- events ------------------------------------------------------------------

void Post(VsEvent e) {
    if (!g.window || e == VsEvent::None) return;
    PostMessageA(g.window, kEventMessage, e == VsEvent::XferReady ? MSG_XFERREADY : MSG_CLOSEDSREQ, 0);
}

// Queues the event of the configuration: at once, after the delay, or (for
// none) a close request when the safety timeout runs out.
void Schedule(VsEvent e, int delay) {
    if (!g.window) return;
    if (e == VsEvent::None) {
        if (g_cfg.safetyTimeout > 0) SetTimer(g.window, kSafetyTimer, (UINT)g_cfg.safetyTimeout, nullptr);
        return;
    }
    g.scheduled = e;
    if (delay <= 0)
        Post(e);
    else
        SetTimer(g.window, kEventTimer, (UINT)delay, nullptr);
}

void OnTimer(UINT_PTR id) {
    KillTimer(g.window, id);
    if (id == kEventTimer) Post(g.scheduled);
    if (id == kSafetyTimer) Post(VsEvent::CloseRequest);
}

LRESULT CALLBACK EventWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wnd == g.window) {
        OnTimer(wParam);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

bool MakeWindow() {
    if (g.window) return true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = EventWndProc;
    wc.hInstance = g_module;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
    g.window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
    return g.window != nullptr;
}

// The user interface: a window of its own with the buttons Scan and
// Cancel. Its messages reach it through the application's loop; what the
// user does goes out as the source's events.
LRESULT CALLBACK UiWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (wnd == g.ui && g.state == 5) {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            Post(VsEvent::XferReady);
            return 0;
        }
        if ((msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || msg == WM_CLOSE) {
            Post(VsEvent::CloseRequest);
            return 0;
        }
    }
    // The window lives until the source is disabled.
    if (msg == WM_CLOSE) return 0;
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

bool ShowUi(HWND owner) {
    if (g.ui) return true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = UiWndProc;
    wc.hInstance = g_module;
    wc.lpszClassName = kUiClass;
    RegisterClassA(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    g.ui = CreateWindowExA(0, kUiClass, "Virtual Scanner", style, 40, 40, 260, 110, owner, nullptr, g_module,
                           nullptr);
    // An application's parent that is no window: the window stands alone.
    if (!g.ui && owner)
        g.ui = CreateWindowExA(0, kUiClass, "Virtual Scanner", style, 40, 40, 260, 110, nullptr, nullptr,
                               g_module, nullptr);
    if (!g.ui) return false;
    // Buttons where the system has them; the window's commands work without.
    CreateWindowExA(0, "BUTTON", "Scan", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 20, 90, 28, g.ui,
                    (HMENU)(UINT_PTR)IDOK, g_module, nullptr);
    CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE, 130, 20, 90, 28, g.ui,
                    (HMENU)(UINT_PTR)IDCANCEL, g_module, nullptr);
    return true;
}

void DropUi() {
    if (!g.ui) return;
    HWND ui = g.ui;
    g.ui = nullptr;
    DestroyWindow(ui);
}

void DropWindow() {
    DropUi();
    if (!g.window) return;
    KillTimer(g.window, kEventTimer);
    KillTimer(g.window, kSafetyTimer);
    DestroyWindow(g.window);
    g.window = nullptr;
}

TW_UINT16 ProcessEvent(TW_EVENT* ev) {
    if (!ev) return Fail(TWCC_BADVALUE);
    ev->TWMessage = MSG_NULL;
    const MSG* m = (const MSG*)ev->pEvent;
    if (g.state < 5 || !m || !g.window || m->hwnd != g.window) return TWRC_NOTDSEVENT;
    if (m->message == WM_TIMER) {
        OnTimer(m->wParam);
    } else if (m->message == kEventMessage) {
        if (m->wParam == MSG_XFERREADY) {
            if (g.state != 5) return TWRC_DSEVENT;
            g.pending = g.xferCount > 0 ? std::min(g.xferCount, g_cfg.images) : g_cfg.images;
            if (Feeding() && g.pagesLeft >= 0) g.pending = std::min(g.pending, g.pagesLeft);
            if (g.pending <= 0) {
                // Nothing to scan: the feeder is empty.
                ev->TWMessage = MSG_CLOSEDSREQ;
                return TWRC_DSEVENT;
            }
            g.state = 6;
            g.nextRow = 0;
            g.strips = 0;
        }
        ev->TWMessage = (TW_UINT16)m->wParam;
    }
    return TWRC_DSEVENT;
}

TW_UINT16 UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui) {
    if (!ui) return Fail(TWCC_BADVALUE);
    if (msg == MSG_ENABLEDS) {
        if (g.state != 4) return Fail(TWCC_SEQERROR);
        if (g_cfg.enableAnswer == VsEnableAnswer::Failure) return Fail(TWCC_OPERATIONERROR);
        if (!MakeWindow()) return Fail(TWCC_LOWMEMORY);
        // A source that cannot be run without its user interface shows it
        // also when asked not to.
        bool showUi = ui->ShowUI || !g_cfg.uiControllable;
        if (showUi && !ShowUi((HWND)ui->hParent)) {
            DropWindow();
            return Fail(TWCC_LOWMEMORY);
        }
        g.state = 5;
        if (!showUi)
            Schedule(g_cfg.event, g_cfg.eventDelay);
        else if (g_cfg.userAnswer == VsUserAnswer::Scan)
            Schedule(VsEvent::XferReady, g_cfg.eventDelay);
        else if (g_cfg.userAnswer == VsUserAnswer::Cancel)
            Schedule(VsEvent::CloseRequest, g_cfg.eventDelay);
        else
            Schedule(VsEvent::None, 0);
        if (g_cfg.enableAnswer == VsEnableAnswer::CheckStatus) {
            // Enabled, but not quite as asked (the standard's way to say so).
            g.cc = TWCC_BADVALUE;
            return TWRC_CHECKSTATUS;
        }
        return TWRC_SUCCESS;
    }
    if (msg == MSG_DISABLEDS) {
        // Only an enabled source with no transfer under way or pending.
        if (g.state != 5) return Fail(TWCC_SEQERROR);
        DropWindow();
        g.pending = 0;
        g.state = 4;
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 PendingXfers(TW_UINT16 msg, TW_PENDINGXFERS* p) {
    if (!p) return Fail(TWCC_BADVALUE);
    switch (msg) {
        case MSG_GET:
            if (g.state < 4) return Fail(TWCC_SEQERROR);
            break;
        case MSG_ENDXFER:
            if (g.state != 6 && g.state != 7) return Fail(TWCC_SEQERROR);
            // A sheet that went through the feeder is gone.
            if (g.state == 7 && Feeding() && g.pagesLeft > 0) --g.pagesLeft;
            if (g.pending > 0) --g.pending;
            g.state = g.pending ? 6 : 5;
            g.nextRow = 0;
            g.strips = 0;
            if (g.state == 5) Schedule(g_cfg.afterTransfer, 0);
            break;
        case MSG_RESET:
            if (g.state != 6) return Fail(TWCC_SEQERROR);
            g.pending = 0;
            g.state = 5;
            Schedule(g_cfg.afterTransfer, 0);
            break;
        default:
            return Fail(TWCC_BADPROTOCOL);
    }
    p->Count = (TW_UINT16)g.pending;
    p->EOJ = 0;
    return TWRC_SUCCESS;
}

TW_UINT16 SetupFileXfer(TW_UINT16 msg, TW_SETUPFILEXFER* f) {
    if (!f) return Fail(TWCC_BADVALUE);
    if (g.state < 4 || g.state > 6) return Fail(TWCC_SEQERROR);
    switch (msg) {
        case MSG_GET:
            *f = g.file;
            return TWRC_SUCCESS;
        case MSG_GETDEFAULT:
            memset(f, 0, sizeof *f);
            strcpy(f->FileName, "TWAIN.TMP");
            f->Format = (TW_UINT16)g_cfg.fileFormats[0];
            return TWRC_SUCCESS;
        case MSG_SET:
            // A format of ICAP_IMAGEFILEFORMAT, which it becomes.
            if (std::find(g_cfg.fileFormats.begin(), g_cfg.fileFormats.end(), f->Format) ==
                    g_cfg.fileFormats.end() ||
                !memchr(f->FileName, 0, sizeof f->FileName))
                return Fail(TWCC_BADVALUE);
            g.file = *f;
            g.fileFormat = f->Format;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 Identity(TW_UINT16 msg, pTW_IDENTITY id) {
    if (!id) return Fail(TWCC_BADVALUE);
    switch (msg) {
        case MSG_OPENDS:
            // A new opening starts a new session, also over one that a manager
            // left behind when it went away without closing.
            DropWindow();
            ResetSession();
            g.state = 4;
            [[fallthrough]];
        case MSG_GET: {
            TW_UINT32 keep = id->Id;
            *id = g_cfg.identity;
            id->Id = keep;
            return TWRC_SUCCESS;
        }
        case MSG_CLOSEDS:
            if (g.state != 4) return Fail(TWCC_SEQERROR);
            DropWindow();
            g.state = 3;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
    }
}

bool Matches(const TwTriplet& t, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 cap) {
    return t.dg == dg && t.dat == dat && t.msg == msg && (t.cap == 0 || t.cap == cap);
}

bool Listed(const std::vector<TwTriplet>& list, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 cap) {
    for (const TwTriplet& t : list)
        if (Matches(t, dg, dat, msg, cap)) return true;
    return false;
}

TW_UINT16 Dispatch(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (dg == DG_CONTROL) {
        switch (dat) {
            case DAT_IDENTITY:
                return Identity(msg, (pTW_IDENTITY)data);
            case DAT_CAPABILITY:
                return Capability(msg, (TW_CAPABILITY*)data);
            case DAT_USERINTERFACE:
                return UserInterface(msg, (TW_USERINTERFACE*)data);
            case DAT_EVENT:
                if (msg != MSG_PROCESSEVENT) return Fail(TWCC_BADPROTOCOL);
                return ProcessEvent((TW_EVENT*)data);
            case DAT_PENDINGXFERS:
                return PendingXfers(msg, (TW_PENDINGXFERS*)data);
            case DAT_SETUPMEMXFER: {
                if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
                if (!data) return Fail(TWCC_BADVALUE);
                if (g.state < 4 || g.state > 6) return Fail(TWCC_SEQERROR);
                TW_SETUPMEMXFER* s = (TW_SETUPMEMXFER*)data;
                s->MinBufSize = Geo().rowBytes;
                s->MaxBufSize = std::max(g_cfg.maxBufSize, s->MinBufSize);
                s->Preferred = std::max(g_cfg.preferred, s->MinBufSize);
                return TWRC_SUCCESS;
            }
            case DAT_SETUPFILEXFER:
                return SetupFileXfer(msg, (TW_SETUPFILEXFER*)data);
            case DAT_XFERGROUP:
                if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
                if (!data) return Fail(TWCC_BADVALUE);
                *(TW_UINT32*)data = DG_IMAGE;
                return TWRC_SUCCESS;
            default:
                return Fail(TWCC_BADPROTOCOL);
        }
    }
    if (dg == DG_IMAGE) {
        switch (dat) {
            case DAT_IMAGEINFO:
                if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
                if (!data) return Fail(TWCC_BADVALUE);
                if (g.state != 6 && g.state != 7) return Fail(TWCC_SEQERROR);
                FillInfo((TW_IMAGEINFO*)data);
                return TWRC_SUCCESS;
            case DAT_IMAGELAYOUT:
                return Layout(msg, (TW_IMAGELAYOUT*)data);
            case DAT_PALETTE8:
                if (msg != MSG_GET && msg != MSG_GETDEFAULT) return Fail(TWCC_BADPROTOCOL);
                if (!data) return Fail(TWCC_BADVALUE);
                if (g.state < 4 || g.state > 6) return Fail(TWCC_SEQERROR);
                FillPalette((TW_PALETTE8*)data);
                return TWRC_SUCCESS;
            case DAT_IMAGEMEMXFER:
                if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
                return MemXfer((TW_IMAGEMEMXFER*)data);
            case DAT_IMAGENATIVEXFER:
                if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
                return NativeXfer(data);
            case DAT_IMAGEFILEXFER:
                if (msg != MSG_GET) return Fail(TWCC_BADPROTOCOL);
                return FileXfer();
            default:
                return Fail(TWCC_BADPROTOCOL);
        }
    }
    return Fail(TWCC_BADPROTOCOL);
}

// The state a transfer call leaves: one that moved data (or was cancelled)
// is under way, state 7; one that failed or was refused changed nothing.
void AfterTransfer(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 rc) {
    if (dg != DG_IMAGE || (dat != DAT_IMAGEMEMXFER && dat != DAT_IMAGENATIVEXFER && dat != DAT_IMAGEFILEXFER))
        return;
    if (g.state < 6) return;
    if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE || rc == TWRC_CANCEL) g.state = 7;
}

// The wait of a slow triplet: the caller's thread is held, or (SlowPumps)
// runs a message loop meanwhile, messages sent to it from other threads
// and those posted to its windows handled inside the triplet.
void SlowWait() {
    const DWORD wait = (DWORD)g_cfg.slowMs;
#ifdef VS_WITHOUT_MESSAGE_LOOP
    const bool pumps = false;  // the fuzz shim's Win32 has no message loop
#else
    const bool pumps = g_cfg.slowPumps;
#endif
    if (!pumps) {
        Sleep(wait);
        return;
    }
#ifndef VS_WITHOUT_MESSAGE_LOOP
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage((int)m.wParam);
                return;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        const DWORD gone = GetTickCount() - start;
        if (gone >= wait) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait - gone, QS_ALLINPUT);
    }
#endif
}

}  // namespace

extern "C" TW_UINT16 WINAPI DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                     TW_MEMREF data) {
    // The faults of the configuration count from the first triplet on.
    bool fresh = !g_loaded;
    if (fresh) LoadConfig();
    TW_UINT16 cap = dat == DAT_CAPABILITY && data ? ((TW_CAPABILITY*)data)->Cap : 0;
    if (g_cfg.crash && (g_cfg.crashAny || Matches(g_cfg.crashAt, dg, dat, msg, cap))) {
        if (++g_crashSeen == g_cfg.crashCount) {
            if (g_cfg.crashOnce) WritePrivateProfileStringA("Faults", "Crashed", "1", g_cfg.iniPath.c_str());
            if (g_cfg.crashHow == VsCrashHow::Exit) std::_Exit(g_cfg.crashExitCode);
            RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        }
    }
    if (Listed(g_cfg.slow, dg, dat, msg, cap)) SlowWait();
    bool status = dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET;
    if (Listed(g_cfg.fail, dg, dat, msg, cap)) {
        if (status) return TWRC_FAILURE;
        return Fail(g_cfg.failCondition);
    }
    if (Listed(g_cfg.badReturn, dg, dat, msg, cap)) {
        if (!status) g.cc = TWCC_BUMMER;
        return g_cfg.badReturnCode;
    }
    if (status) {
        // The condition code stays until the next triplet: the manager and
        // the application may both ask.
        if (!data) return TWRC_FAILURE;
        ((TW_STATUS*)data)->ConditionCode = g.cc;
        ((TW_STATUS*)data)->Reserved = 0;
        return TWRC_SUCCESS;
    }
    g.cc = TWCC_SUCCESS;
    // Telling the identity and opening read the configuration again (a
    // rewritten INI counts from then on), but once only: a source loaded for
    // this very triplet has just read it.
    bool opening = dg == DG_CONTROL && dat == DAT_IDENTITY && (msg == MSG_GET || msg == MSG_OPENDS) && data;
    if (opening && !fresh) LoadConfig();
    TW_UINT16 rc = Dispatch(dg, dat, msg, data);
    AfterTransfer(dg, dat, rc);
    return rc;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}
