#include "colour/clrxform.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

#include "colour/clrcolor.h"
#include "colour/clrconvert.h"
#include "colour/clrlut.h"
#include "colour/clrplatform.h"

namespace {

// The build's own host: no engine, no system profile, every setting at its
// default. The Windows build installs the engine binding's.
int NoStart() { return 0; }
int NoDevice(int) { return 0; }
int NoCopy(int) { return -2; }
int NoDirPath(const char*, char*, int) { return 0; }
int IniDefault(const char*, int fallback) { return fallback; }
void IniStringDefault(const char*, const char* fallback, char* out, int size) {
    if (size > 0) {
        strncpy(out, fallback, static_cast<size_t>(size) - 1);
        out[size - 1] = 0;
    }
}
CLRXformHost MakeNoEngine() {
    CLRXformHost h;
    memset(&h, 0, sizeof h);
    h.startEngine = NoStart;
    h.systemProfileRead = NoStart;
    h.ensureDeviceCopy = NoCopy;
    h.deviceOn = NoDevice;
    h.compositeViaCMYK = NoStart;
    h.compositeProfileCMYK = NoStart;
    h.colorDirPath = NoDirPath;
    h.iniInt = IniDefault;
    h.iniString = IniStringDefault;
    return h;
}
const CLRXformHost kNoEngine = MakeNoEngine();

const CLRXformHost* g_host = nullptr;

// The library state, from the first mode table to the last.
struct XformState {
    int tables = 0;
    SpXform cache[CLR_XFORM_SLOTS] = {};
    bool built[CLR_XFORM_SLOTS] = {};
    bool failed[CLR_XFORM_SLOTS] = {};
    uint8_t* lut[CLR_XFORM_SLOTS] = {};
    bool lutFailed[CLR_XFORM_SLOTS] = {};
    SpXform hex = nullptr;
    bool hexTried = false;
    int hexChoice = 0;
    int defaultPhoto = 1;
};
XformState g_state;
CLRXformSettings g_settings = {1, 2, 1, 3, 0, 0, {0, 255, 0}, 128, 1};

const CLRXformHost* H() { return CLRGetXformHost(); }

void FreeXform(SpXform* x) {
    if (*x && H()->freeXform) H()->freeXform(x);
    *x = nullptr;
}

void RefreshDefaultPhoto() { g_state.defaultPhoto = CLRIsPhoto(nullptr); }

// The transforms, tables and Hexachrome transform of the state.
void FreeTransforms() {
    for (int t = 0; t < CLR_XFORM_SLOTS; ++t) {
        FreeXform(&g_state.cache[t]);
        CLRFreeLookupTable(g_state.lut[t]);
        g_state.lut[t] = nullptr;
        g_state.built[t] = g_state.failed[t] = g_state.lutFailed[t] = false;
    }
    FreeXform(&g_state.hex);
    g_state.hexTried = false;
}

void BeginState() {
    if (H()->beginState) H()->beginState();
    FreeTransforms();
    // The reset.
    if (H()->resetState) H()->resetState();
    g_state.hexChoice = 0;
    CLRReadColorSettings();
    g_settings.profileMatchMode = H()->iniInt ? H()->iniInt("ProfileMatchMode", 0) : 0;
    g_settings.gamutAlarm = 0;
    RefreshDefaultPhoto();
}

void EndState() {
    FreeTransforms();
    if (H()->endEngine) H()->endEngine();
    // The lock goes last: nothing above may evaluate without it.
    if (H()->endState) H()->endState();
}

bool HasLookupTable(int type) {
    switch (type) {
        case 0:
        case 2:
        case 3:
        case 9:
        case 10:
        case 17:
        case 18:
        case 19:
        case 20:
        case 23:
        case 24:
            return false;
        default:
            return true;
    }
}

// Render modes: S scanner, M monitor, P printer photo, I printer
// illustration, X the illustration mode for the first type of a pair and the
// photo mode for the second.
enum { RM_S, RM_M, RM_P, RM_I, RM_X, RM_ZERO };

int Resolve(int mode, int type) {
    switch (mode) {
        case RM_S:
            return g_settings.scnRenderMode;
        case RM_M:
            return g_settings.monRenderMode;
        case RM_P:
            return g_settings.prnPhotoRenderMode;
        case RM_I:
            return g_settings.prnIllustRenderMode;
        case RM_X: {
            const bool second = (type >= 9 && type <= 15) || type == 22 || (type >= 34 && type <= 39);
            return second ? g_settings.prnPhotoRenderMode : g_settings.prnIllustRenderMode;
        }
        default:
            return 0;
    }
}

struct ChainBuilder {
    int type;
    CLRChainLink* links;
    int n = 0;
    void Add(int profile, int kind, int mode) {
        if (n < CLR_MAX_LINKS) links[n++] = {profile, kind, Resolve(mode, type)};
    }
    void In(int p, int m) { Add(p, CLR_LINK_IN, m); }
    void Out(int p, int m) { Add(p, CLR_LINK_OUT, m); }
    void Mid(int p, int m) {
        Out(p, m);
        In(p, m);
    }
    // The separations printer's middle link that only CompSimsSeps adds.
    void Sims(int m) {
        if (CLRGetConvertSettings()->compSimsSeps) Mid(CLR_PROF_PRNCMYK, m);
    }
    void Gamut(int m) {
        const bool cmyk = (H()->compositeProfileCMYK && H()->compositeProfileCMYK()) ||
                          CLRGetConvertSettings()->compSimsSeps;
        Add(cmyk ? CLR_PROF_PRNCMYK : CLR_PROF_PRNRGB, CLR_LINK_GAMUT, m);
    }
};

}  // namespace

const CLRXformHost* CLRGetXformHost() { return g_host ? g_host : CLRDefaultXformHost(); }
const CLRXformHost* CLRSetXformHost(const CLRXformHost* host) {
    const CLRXformHost* before = CLRGetXformHost();
    g_host = host;
    return before;
}
const CLRXformHost* CLRNoEngineXformHost() { return &kNoEngine; }

CLRXformSettings* CLRGetXformSettings() { return &g_settings; }

void CLRReadColorSettings() {
    const CLRXformHost* h = H();
    auto get = [h](const char* key, int fallback) { return h->iniInt ? h->iniInt(key, fallback) : fallback; };
    char text[128] = "";
    if (h->iniString) h->iniString("GamutAlarmColor", "", text, sizeof text);
    CLRColor alarm;
    memset(&alarm, 0, sizeof alarm);
    CLRSetConvertedHeader(&alarm, CLR_MODEL_RGB255);
    alarm.value.bytes[1] = 255;  // green
    if (text[0]) {
        CLRColor parsed;
        memset(&parsed, 0, sizeof parsed);
        CLRParseColorString(&parsed, text);
        if (parsed.model == CLR_MODEL_RGB255)
            alarm = parsed;
        else if (parsed.model != 0 && !CLRConvertColor(&alarm, CLR_MODEL_RGB255, &parsed))
            alarm.model = 0;
        if (alarm.model != CLR_MODEL_RGB255) {
            // A string that names no colour keeps the green.
            CLRSetConvertedHeader(&alarm, CLR_MODEL_RGB255);
            alarm.value.bytes[0] = 0, alarm.value.bytes[1] = 255, alarm.value.bytes[2] = 0;
        }
    }
    memcpy(g_settings.gamutAlarmRGB, alarm.value.bytes, 3);
    g_settings.gamutAlarmTransparency = get("GamutAlarmTransparency", 128) & 255;
    g_settings.monRenderMode = get("MonRenderMode", 2);
    g_settings.scnRenderMode = get("ScnRenderMode", 1);
    g_settings.prnPhotoRenderMode = get("PrnPhotoRenderMode", 1);
    g_settings.prnIllustRenderMode = get("PrnIllustRenderMode", 3);
    g_settings.colorCorrectText = get("ColorCorrectText", 1);
    CLRConvertSettings* s = CLRGetConvertSettings();
    s->grayConvertsToCMYK_K = get("GrayConvertsToCMYK_K", 1);
    s->focoltoneAsSpot = get("FocoltoneAsSpot", 1);
    s->toyoAsSpot = get("ToyoAsSpot", 1);
    s->dicAsSpot = get("DICAsSpot", 1);
    s->compSimsSeps = get("CompSimsSeps", 0);
    s->showSpotAsProcess = get("ShowSpotAsProcess", 0);
}

int CLRGetProfileMatchMode() { return g_settings.profileMatchMode; }
int CLRSetProfileMatchMode(int mode) {
    const int old = g_settings.profileMatchMode;
    g_settings.profileMatchMode = mode;
    RefreshDefaultPhoto();
    return old;
}

CLRModeTable* CLRCreateModeTable() {
    const bool fresh = g_state.tables == 0;
    if (fresh) BeginState();
    CLRModeTable* table = static_cast<CLRModeTable*>(calloc(1, sizeof(CLRModeTable)));
    if (!table) {
        // A fresh state that no table holds is undone at once.
        if (fresh) EndState();
        return nullptr;
    }
    for (int t = 0; t < CLR_XFORM_SLOTS; ++t) CLRSetTransformMode(table, t, CLR_MODE_FORMULA);
    table->entry[CLR_MT_DISPLAY] = 0;
    table->entry[48] = 0;
    ++g_state.tables;
    return table;
}

void CLRFreeModeTable(CLRModeTable* table) {
    if (!table) return;
    if (g_state.tables > 0 && --g_state.tables == 0) EndState();
    free(table);
}

int CLRModeTableCount() { return g_state.tables; }

void CLRSetTransformMode(CLRModeTable* table, int type, int mode) {
    if (!table || type < 0 || type >= CLR_XFORM_SLOTS) return;
    if (type == CLR_XF_LAB_TO_RGB && mode == CLR_MODE_FORMULA) mode = CLR_MODE_ENGINE;
    if (mode == CLR_MODE_TABLE && !HasLookupTable(type)) mode = CLR_MODE_ENGINE;
    if (mode < CLR_MODE_FORMULA || mode > CLR_MODE_TABLE) return;
    table->entry[type] = mode;
}

int CLRGetTransformMode(const CLRModeTable* table, int type) {
    return table && type >= 0 && type < CLR_XFORM_SLOTS ? table->entry[type] : CLR_MODE_ENGINE;
}

void CLRSetDisplaySwitch(CLRModeTable* table, int value) {
    if (table) table->entry[CLR_MT_DISPLAY] = value;
}

int CLRSetPhotoFlag(CLRModeTable* table, int photo) {
    if (!table) return 0;
    const int old = table->entry[CLR_MT_PHOTO];
    const int match = g_settings.profileMatchMode;
    table->entry[CLR_MT_PHOTO] = match == 0 ? photo : match == 1 ? 0 : 1;
    RefreshDefaultPhoto();
    return old;
}

int CLRIsPhoto(const CLRModeTable* table) {
    if (g_settings.profileMatchMode == 2) return 1;
    if (g_settings.profileMatchMode == 1) return 0;
    return table ? table->entry[CLR_MT_PHOTO] : 1;
}

int CLRDefaultPhoto() { return g_state.defaultPhoto; }

int CLRChainOf(int type, CLRChainLink* links) {
    ChainBuilder c{type, links};
    enum {
        SCN = CLR_PROF_SCANNER,
        MON = CLR_PROF_MONITOR,
        RGB = CLR_PROF_PRNRGB,
        CMYK = CLR_PROF_PRNCMYK,
        WORK = CLR_PROF_WORKING,
        LAB = CLR_PROF_LAB,
        STD = CLR_PROF_STANDARD
    };
    switch (type) {
        case 0:
            c.In(SCN, RM_S), c.Out(WORK, RM_M);
            break;
        case 1:
            c.In(WORK, RM_M), c.Out(MON, RM_M);
            break;
        case 2:
        case 9:
            c.In(WORK, RM_X), c.Sims(RM_X), c.Out(RGB, RM_X);
            break;
        case 3:
        case 10:
            c.In(WORK, RM_X), c.Out(CMYK, RM_X);
            break;
        case 4:
        case 11:
            c.In(WORK, RM_M), c.Sims(RM_X), c.Mid(RGB, RM_X), c.Out(MON, RM_M);
            break;
        case 5:
        case 12:
            c.In(WORK, RM_M), c.Mid(CMYK, RM_X), c.Out(MON, RM_M);
            break;
        case 6:
        case 13:
            c.In(RGB, RM_X), c.Sims(RM_X), c.Out(WORK, RM_M);
            break;
        case 7:
        case 14:
            c.In(CMYK, RM_X), c.Out(WORK, RM_M);
            break;
        case 8:
        case 15:
            c.In(CMYK, RM_X), c.Out(MON, RM_M);
            break;
        case 16:
            c.In(WORK, RM_P), c.Gamut(RM_P);
            break;
        case 17:
        case 19:
            c.In(WORK, RM_M), c.Sims(RM_P), c.Mid(RGB, RM_P), c.Out(WORK, RM_M);
            break;
        case 18:
        case 20:
            c.In(WORK, RM_M), c.Mid(CMYK, RM_P), c.Out(WORK, RM_M);
            break;
        case 21:
        case 22:
            c.In(RGB, RM_X), c.Sims(RM_X), c.Out(MON, RM_M);
            break;
        case 23:
            c.In(LAB, RM_M), c.Out(WORK, RM_M);
            break;
        case 24:
            c.In(WORK, RM_M), c.Out(LAB, RM_M);
            break;
        case 25:
            c.In(STD, RM_P);
            break;
        case 27:
            c.In(LAB, RM_M), c.Out(MON, RM_M);
            break;
        case 28:
        case 34:
            c.In(LAB, RM_X), c.Sims(RM_X), c.Out(RGB, RM_X);
            break;
        case 29:
        case 35:
            c.In(LAB, RM_X), c.Out(CMYK, RM_X);
            break;
        case 30:
        case 36:
            c.In(LAB, RM_M), c.Sims(RM_X), c.Mid(RGB, RM_X), c.Out(MON, RM_M);
            break;
        case 31:
        case 37:
            c.In(LAB, RM_M), c.Mid(CMYK, RM_X), c.Out(MON, RM_M);
            break;
        case 32:
        case 38:
            c.In(RGB, RM_X), c.Sims(RM_X), c.Out(LAB, RM_M);
            break;
        case 33:
        case 39:
            c.In(CMYK, RM_X), c.Out(LAB, RM_M);
            break;
        case 40:
        case 41:
            c.In(LAB, RM_M), c.Sims(RM_P), c.Mid(RGB, RM_P), c.Out(LAB, RM_M);
            break;
        case 42:
        case 43:
            c.In(LAB, RM_M), c.Mid(CMYK, RM_P), c.Out(LAB, RM_M);
            break;
        case 44:
            c.In(LAB, RM_P), c.Gamut(RM_ZERO);
            break;
        default:
            return 0;  // 26 and unknown types: no transform
    }
    return c.n;
}

const char* CLRChainProfileName(int profile) {
    static const char* const kNames[] = {"Scanner.cc", "Monitor.cc", "PrnRGB.cc",  "PrnCMYK.cc",
                                         "ThMon.CC",   "Lab.CC",     "Quencand.CC"};
    return profile >= 0 && profile < 7 ? kNames[profile] : "";
}

unsigned CLRChainDevices(int type) {
    // Every device copy the chain reads, the separations printer's included
    // whenever CompSimsSeps or the gamut link brings it in.
    CLRChainLink links[CLR_MAX_LINKS];
    const int n = CLRChainOf(type, links);
    unsigned devices = 0;
    for (int i = 0; i < n; ++i)
        if (links[i].profile <= CLR_PROF_PRNCMYK) devices |= 1u << links[i].profile;
    return devices;
}

int CLRStateExists() { return g_state.tables > 0; }

int CLREngineAvailable() { return CLRStateExists() && H()->startEngine && H()->startEngine(); }

int CLRBuildTransform(int type) {
    if (!CLRStateExists() || type < 0 || type >= CLR_XFORM_SLOTS) return 0;
    const CLRXformHost* h = H();
    FreeXform(&g_state.cache[type]);
    if (!h->systemProfileRead || !h->systemProfileRead()) return 0;
    CLRChainLink links[CLR_MAX_LINKS];
    const int n = CLRChainOf(type, links);
    if (n == 0) return 0;
    const unsigned devices = CLRChainDevices(type);
    for (int d = 0; d < 4; ++d)
        if ((devices & (1u << d)) && (!h->ensureDeviceCopy || h->ensureDeviceCopy(d) != 0)) return 0;
    if (!h->startEngine || !h->startEngine() || !h->loadProfile || !h->getLink || !h->combine) return 0;
    const bool attached = h->attachThread && h->attachThread();
    SpXform chain = nullptr;
    bool ok = true;
    for (int i = 0; ok && i < n; ++i) {
        char path[CLR_MAX_PATH];
        SpProfile profile = nullptr;
        SpXform link = nullptr;
        ok = h->colorDirPath(CLRChainProfileName(links[i].profile), path, sizeof path) &&
             h->loadProfile(path, &profile) == 0;
        if (ok) {
            ok = h->getLink(profile, links[i].renderMode, links[i].kind, &link) == 0 && link;
            h->freeProfile(&profile);
        }
        if (!ok) break;
        if (!chain) {
            chain = link;
            continue;
        }
        SpXform joined = nullptr;
        ok = h->combine(chain, link, &joined) == 0 && joined;
        FreeXform(&chain);
        FreeXform(&link);
        chain = joined;
    }
    if (ok)
        g_state.cache[type] = chain;
    else
        FreeXform(&chain);
    if (attached && h->detachThread) h->detachThread();
    return ok ? 1 : 0;
}

int CLREnsureTransform(int type) {
    if (!CLRStateExists() || type < 0 || type >= CLR_XFORM_SLOTS) return 0;
    if (g_state.cache[type]) return 1;
    if (g_state.built[type]) return 0;
    g_state.built[type] = true;
    if (!CLRBuildTransform(type)) g_state.failed[type] = true;
    return g_state.cache[type] != nullptr;
}

SpXform CLRCachedTransform(int type) {
    return CLRStateExists() && type >= 0 && type < CLR_XFORM_SLOTS ? g_state.cache[type] : nullptr;
}

int CLRLoadPTTransform(SpXform* slot, const char* path) {
    const CLRXformHost* h = H();
    const CLRSystem* s = CLRGetSystem();
    std::vector<uint8_t> bytes;
    if (!slot || !path || !s->readFile || !s->readFile(path, &bytes) || bytes.empty() || !h->createFromData)
        return 0;
    SpXform x = nullptr;
    if (h->createFromData(bytes.data(), static_cast<uint32_t>(bytes.size()), &x) != 0 || !x) return 0;
    FreeXform(slot);
    *slot = x;
    return 1;
}

int CLREvaluateType(int type, const SpBuffer* in, const SpBuffer* out) {
    if (!CLREngineAvailable() || !CLREnsureTransform(type) || !H()->evaluate) return 0;
    return H()->evaluate(g_state.cache[type], in, out) == 0;
}

namespace {

bool Is3D(int type) { return type == 1 || type == 4 || type == 5 || type == 11 || type == 12; }
bool Is4D(int type) {
    if (type == 7 || type == 8 || type == 14 || type == 15) return true;
    const bool viaCmyk = H()->compositeProfileCMYK && H()->compositeProfileCMYK();
    return viaCmyk && (type == 6 || type == 13 || type == 21 || type == 22);
}

SpBuffer Interleaved(uint8_t* data, int channels, int count, bool rgb) {
    SpBuffer b;
    memset(&b, 0, sizeof b);
    b.sampleType = SP_SAMPLE_8;
    b.width = static_cast<uint32_t>(count);
    b.rows = 1;
    b.pixelStride = channels;
    b.rowStride = channels * count;
    b.channels = static_cast<uint32_t>(channels);
    for (int c = 0; c < channels; ++c) b.channel[c] = data + (rgb ? 2 - c : c);
    return b;
}

struct SampleType {
    int type;
};

int SampleThroughEngine(void* data, const uint8_t* in, int inChannels, uint8_t* out, int count) {
    const int type = static_cast<SampleType*>(data)->type;
    SpBuffer src = Interleaved(const_cast<uint8_t*>(in), inChannels, count, inChannels == 3);
    SpBuffer dst = Interleaved(out, 3, count, true);
    return H()->evaluate && H()->evaluate(g_state.cache[type], &src, &dst) == 0;
}

}  // namespace

int CLRBuildLookupTable(int type) {
    // Types outside 1-22 need no table, and neither do the composite
    // printer's own types while its profile takes RGB; the other types of
    // the range that have no table shape build nothing, and say so.
    if (type < 1 || type > 22) return 1;
    if (!Is3D(type) && !Is4D(type)) return type == 6 || type == 13 || type == 21 || type == 22;
    if (!CLRStateExists()) return 0;
    if (g_state.lut[type]) return 1;
    if (!g_state.cache[type] || g_state.lutFailed[type]) return 0;
    SampleType s{type};
    g_state.lut[type] = Is3D(type) ? CLRSampleLookupTable3D(SampleThroughEngine, &s)
                                   : CLRSampleLookupTable4D(SampleThroughEngine, &s);
    if (!g_state.lut[type]) {
        g_state.lutFailed[type] = true;
        const CLRSystem* sys = CLRGetSystem();
        if (sys->fatal) sys->fatal(1000, "lookup", __LINE__);
        return 0;
    }
    return 1;
}

int CLREnsureLookupTable(int type) {
    if (!CLREngineAvailable()) return 0;
    const CLRXformHost* h = H();
    auto on = [h](int d) { return h->deviceOn && h->deviceOn(d); };
    const bool mon = on(CLR_DEV_MONITOR), comp = on(CLR_DEV_COMPOSITE), seps = on(CLR_DEV_SEPARATIONS);
    if (!mon || !comp || !seps) {
        switch (type) {
            case 4:
            case 6:
            case 11:
            case 13:
            case 21:
            case 22:
                if (!comp || !seps || !mon) return 0;
                break;
            case 5:
            case 7:
            case 8:
            case 12:
            case 14:
            case 15:
                if (!seps || !mon) return 0;
                break;
            case 1:
                if (!mon) return 0;
                break;
        }
    }
    if (!CLREnsureTransform(type)) return 0;
    return CLRBuildLookupTable(type);
}

const uint8_t* CLRLookupTableOf(int type) {
    return CLRStateExists() && type >= 0 && type < CLR_XFORM_SLOTS ? g_state.lut[type] : nullptr;
}

void CLRSelectHexachromeTable(int choice) {
    choice = choice ? 1 : 0;
    if (choice == g_state.hexChoice) return;
    FreeXform(&g_state.hex);
    g_state.hexTried = false;
    g_state.hexChoice = choice;
}

SpXform CLRHexachromeTransform() {
    if (!CLRStateExists()) return nullptr;
    if (!g_state.hex && !g_state.hexTried) {
        g_state.hexTried = true;
        char path[CLR_MAX_PATH];
        if (H()->colorDirPath(g_state.hexChoice ? "CRGB2HxH.PT" : "CRGB2HxN.PT", path, sizeof path))
            CLRLoadPTTransform(&g_state.hex, path);
    }
    return g_state.hex;
}
