#include "platform/twain/virtscan/vsconfig.h"
#include "platform/twain/twitem.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string part =
            Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// A finite number written out whole: "inf", "nan" and trailing text are none.
bool ToDouble(const std::string& s, double* v) {
    char* end = nullptr;
    double d = strtod(s.c_str(), &end);
    if (s.empty() || *end || !std::isfinite(d)) return false;
    *v = d;
    return true;
}

// The closed range of a key's values; whole: integers only.
struct Bounds {
    double lo, hi;
    bool whole;
    bool Holds(double v) const { return v >= lo && v <= hi && (!whole || v == std::floor(v)); }
};

const Bounds kFlag = {0, 1, true};
const Bounds kWord = {0, 65535, true};
const Bounds kMilliseconds = {0, 3600000, true};
const Bounds kCount = {-1, 1000000000, true};
const Bounds kInches = {kVsMinPositive, kVsMaxInches, false};
const Bounds kResolution = {kVsMinPositive, kVsMaxResolution, false};
const Bounds kShift = {-kVsMaxInches, kVsMaxInches, false};
const Bounds kBuffer = {1, (double)kVsMaxImageBytes, true};

// The parts of a comma list that parse; the others are passed over.
template <class T>
std::vector<T> ListOf(const std::string& s, bool (*parse)(const std::string&, T*)) {
    std::vector<T> out;
    for (const std::string& p : Split(s)) {
        T v;
        if (parse(p, &v)) out.push_back(v);
    }
    return out;
}

// The numbers of a list that lie in [lo, hi].
std::vector<double> Doubles(const std::string& s, double lo, double hi) {
    std::vector<double> out;
    for (double v : ListOf(s, ToDouble))
        if (v >= lo && v <= hi) out.push_back(v);
    return out;
}

// The whole numbers of a list that lie in [lo, hi] and pass keep.
template <class Keep>
std::vector<int> Ints(const std::string& s, int lo, int hi, Keep keep) {
    std::vector<int> out;
    for (double v : Doubles(s, lo, hi))
        if (v == std::floor(v) && keep((int)v)) out.push_back((int)v);
    return out;
}

std::vector<int> Ints(const std::string& s, int lo, int hi) {
    return Ints(s, lo, hi, [](int) { return true; });
}

// Takes a list that kept at least one entry; an empty one counts as absent
// and leaves out as it was.
template <class T>
bool TakeList(const std::vector<T>& parsed, std::vector<T>* out) {
    if (parsed.empty()) return false;
    *out = parsed;
    return true;
}

struct Ini {
    std::string path;
    std::string Get(const char* section, const char* key) const {
        char buf[1024] = "";
        GetPrivateProfileStringA(section, key, "", buf, sizeof buf, path.c_str());
        return Trim(buf);
    }
    bool Has(const char* section, const char* key) const {
        char buf[8] = "";
        return GetPrivateProfileStringA(section, key, "\x01", buf, sizeof buf, path.c_str()) != 1 ||
               buf[0] != '\x01';
    }
    // The key's number, or def when it has none in its bounds.
    double Number(const char* section, const char* key, double def, const Bounds& bounds) const {
        double v;
        return ToDouble(Get(section, key), &v) && bounds.Holds(v) ? v : def;
    }
    int Int(const char* section, const char* key, int def, const Bounds& bounds) const {
        return (int)Number(section, key, def, bounds);
    }
    bool Flag(const char* section, const char* key, bool def) const {
        return Int(section, key, def ? 1 : 0, kFlag) != 0;
    }

    bool HasSection(const char* section) const {
        char buf[16] = "";
        return GetPrivateProfileSectionA(section, buf, sizeof buf, path.c_str()) > 0;
    }
};

void ReadBed(const Ini& ini, const char* section, VsBed* bed) {
    bed->width = ini.Number(section, "Width", bed->width, kInches);
    bed->height = ini.Number(section, "Height", bed->height, kInches);
    bed->frameWidth = ini.Number(section, "FrameWidth", bed->frameWidth, kInches);
    bed->frameHeight = ini.Number(section, "FrameHeight", bed->frameHeight, kInches);
    bed->xNative = ini.Number(section, "XNative", bed->xNative, kResolution);
    bed->yNative = ini.Number(section, "YNative", bed->yNative, kResolution);
    TakeList(Ints(ini.Get(section, "PixelTypes"), TWPT_BW, TWPT_CMYK), &bed->pixelTypes);
    for (int t = TWPT_BW; t <= TWPT_CMYK; ++t) {
        std::string key = "BitDepths" + std::to_string(t);
        std::vector<int> depths;
        if (TakeList(Ints(ini.Get(section, key.c_str()), 1, 64, [t](int d) { return VsDepthFits(t, d); }),
                     &depths))
            bed->bitDepths[t] = depths;
        key = "Resolutions" + std::to_string(t);
        VsValueList list;
        if (VsParseValueList(ini.Get(section, key.c_str()), kResolution.lo, kResolution.hi, &list))
            bed->resolutionsByType[t] = list;
    }
    VsValueList list;
    if (VsParseValueList(ini.Get(section, "Resolutions"), kResolution.lo, kResolution.hi, &list))
        bed->resolutions = list;
    bed->defaultResolution = ini.Number(section, "Resolution", bed->defaultResolution, kResolution);
}

VsEvent EventOf(const std::string& s, VsEvent def) {
    if (TwSameName(s, "xferready")) return VsEvent::XferReady;
    if (TwSameName(s, "closedsreq")) return VsEvent::CloseRequest;
    if (TwSameName(s, "none")) return VsEvent::None;
    return def;
}

// A text of an identity that fills its whole field, without a terminator:
// the text, then '#'.
void SetUnterminated(TW_STR32& field, const std::string& text) {
    memset(field, '#', sizeof field);
    memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

TW_UINT16 ConditionOf(const std::string& s, TW_UINT16 def) {
    TW_UINT16 cc;
    if (TwCcFromName(s, &cc)) return cc;
    double v;
    return ToDouble(s, &v) && kWord.Holds(v) ? (TW_UINT16)v : def;
}

}  // namespace

int VsSamplesOf(int pixelType) {
    switch (pixelType) {
        case TWPT_BW:
        case TWPT_GRAY:
        case TWPT_PALETTE:
            return 1;
        case TWPT_RGB:
        case TWPT_CMY:
            return 3;
        case TWPT_CMYK:
            return 4;
        default:
            return 0;
    }
}

bool VsDepthFits(int pixelType, int depth) {
    switch (pixelType) {
        case TWPT_BW:
            return depth == 1;
        case TWPT_GRAY:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case TWPT_PALETTE:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case TWPT_RGB:
        case TWPT_CMY:
        case TWPT_CMYK: {
            int samples = VsSamplesOf(pixelType);
            return depth == 8 * samples || depth == 16 * samples;
        }
        default:
            return false;
    }
}

bool VsValueList::Contains(double v, double tol) const {
    if (con == TWON_RANGE) {
        if (v < min - tol || v > max + tol) return false;
        if (step == 0) return std::fabs(v - min) <= tol;
        double k = (v - min) / step;
        return std::fabs(k - std::floor(k + 0.5)) * step <= tol;
    }
    for (double x : values)
        if (std::fabs(x - v) <= tol) return true;
    return false;
}

double VsValueList::First() const {
    if (con == TWON_RANGE) return min;
    return values.empty() ? 0 : values[0];
}

double VsValueList::Nearest(double v) const {
    if (con == TWON_RANGE) {
        if (v <= min || step == 0) return min;
        // The last step that does not pass max: a value near it is not
        // rounded up past it.
        double last = min + std::floor((max - min) / step) * step;
        return std::min(last, min + std::floor((v - min) / step + 0.5) * step);
    }
    double best = First();
    for (double x : values)
        if (std::fabs(x - v) < std::fabs(best - v)) best = x;
    return best;
}

bool VsParseValueList(const std::string& text, double lo, double hi, VsValueList* out) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    VsValueList list;
    size_t colon = s.find(':');
    std::string kind = colon == std::string::npos ? "enum" : Trim(s.substr(0, colon));
    std::string values = colon == std::string::npos ? s : s.substr(colon + 1);
    if (TwSameName(kind, "range")) {
        // All three or none: a range cut down would be another range. A
        // step is 0 (min only) or a whole TW_FIX32 step at least.
        std::vector<double> v = ListOf(values, ToDouble);
        if (v.size() != 3 || v[0] < lo || v[1] > hi || v[0] > v[1]) return false;
        if (v[2] != 0 && (v[2] < kVsMinPositive || v[2] > hi - lo)) return false;
        list.con = TWON_RANGE;
        list.min = v[0];
        list.max = v[1];
        list.step = v[2];
    } else {
        std::vector<double> v = Doubles(values, lo, hi);
        if (v.empty()) return false;
        if (TwSameName(kind, "enum"))
            list.con = TWON_ENUMERATION;
        else if (TwSameName(kind, "array"))
            list.con = TWON_ARRAY;
        else if (TwSameName(kind, "one") && v.size() == 1)
            list.con = TWON_ONEVALUE;
        else
            return false;
        list.values = v;
    }
    *out = list;
    return true;
}

const VsValueList& VsBed::ResolutionsFor(int pixelType) const {
    auto it = resolutionsByType.find(pixelType);
    return it == resolutionsByType.end() ? resolutions : it->second;
}

std::vector<int> VsBed::BitDepthsFor(int pixelType) const {
    auto it = bitDepths.find(pixelType);
    if (it != bitDepths.end() && !it->second.empty()) return it->second;
    switch (pixelType) {
        case TWPT_BW:
            return {1};
        case TWPT_GRAY:
            return {8};
        case TWPT_RGB:
            return {24};
        case TWPT_PALETTE:
            return {8};
        case TWPT_CMY:
            return {24};
        default:
            return {32};
    }
}

double VsBed::DefaultResolutionFor(int pixelType) const {
    const VsValueList& list = ResolutionsFor(pixelType);
    if (defaultResolution > 0 && list.Contains(defaultResolution)) return defaultResolution;
    return list.First();
}

void VsLoadConfig(const std::string& iniPath, const std::string& defaultName, VsConfig* cfg) {
    Ini ini{iniPath};
    VsConfig c;
    TW_IDENTITY& id = c.identity;
    std::string name = ini.Get("Identity", "ProductName");
    std::string maker = ini.Get("Identity", "Manufacturer");
    std::string family = ini.Get("Identity", "ProductFamily");
    TwSetText(id.Manufacturer, ini.Has("Identity", "Manufacturer") ? maker.c_str() : "Halvo Test");
    TwSetText(id.ProductFamily, ini.Has("Identity", "ProductFamily") ? family.c_str() : "Virtual Scanner");
    TwSetText(id.ProductName, (ini.Has("Identity", "ProductName") ? name : defaultName).c_str());
    TwSetText(id.Version.Info, ini.Get("Identity", "Info").c_str());
    id.Version.MajorNum = (TW_UINT16)ini.Int("Identity", "VersionMajor", 1, kWord);
    id.Version.MinorNum = (TW_UINT16)ini.Int("Identity", "VersionMinor", 0, kWord);
    c.unterminatedTexts = ini.Flag("Faults", "UnterminatedTexts", false);
    if (c.unterminatedTexts) {
        SetUnterminated(id.Manufacturer, ini.Has("Identity", "Manufacturer") ? maker : "Halvo Test");
        SetUnterminated(id.ProductFamily, ini.Has("Identity", "ProductFamily") ? family : "Virtual Scanner");
        SetUnterminated(id.ProductName, ini.Has("Identity", "ProductName") ? name : defaultName);
        SetUnterminated(id.Version.Info, ini.Get("Identity", "Info"));
    }
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    id.ProtocolMajor = TWON_PROTOCOLMAJOR;
    id.ProtocolMinor = TWON_PROTOCOLMINOR;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;

    c.flatbed.pixelTypes = {TWPT_BW, TWPT_GRAY, TWPT_RGB};
    VsParseValueList("enum:75,150,300,600", kResolution.lo, kResolution.hi, &c.flatbed.resolutions);
    c.flatbed.present = ini.Flag("Device", "Flatbed", true);
    ReadBed(ini, "Flatbed", &c.flatbed);
    c.feeder = c.flatbed;
    c.feeder.present = ini.Flag("Device", "Feeder", false);
    if (ini.HasSection("Feeder")) ReadBed(ini, "Feeder", &c.feeder);
    c.feeder.pages = ini.Int("Feeder", "Pages", -1, kCount);
    c.flatbed.pages = -1;
    c.feederCap = ini.Flag("Device", "FeederCap", c.feeder.present);
    c.indicators = ini.Flag("Device", "Indicators", true);
    c.pixelFlavor = ini.Int("Device", "PixelFlavor", TWPF_CHOCOLATE, {TWPF_CHOCOLATE, TWPF_VANILLA, true});
    c.mechanisms = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
    TakeList(Ints(ini.Get("Device", "Mechanisms"), TWSX_NATIVE, TWSX_MEMORY), &c.mechanisms);
    c.units = {TWUN_INCHES, TWUN_CENTIMETERS};
    TakeList(Ints(ini.Get("Device", "Units"), TWUN_INCHES, TWUN_TWIPS), &c.units);
    c.planarChunky = {TWPC_CHUNKY};
    TakeList(Ints(ini.Get("Device", "PlanarChunky"), TWPC_CHUNKY, TWPC_PLANAR), &c.planarChunky);
    c.fileFormats = {TWFF_BMP, TWFF_TIFF};
    TakeList(Ints(ini.Get("Device", "FileFormats"), TWFF_TIFF, TWFF_BMP,
                  [](int f) { return f == TWFF_BMP || f == TWFF_TIFF; }),
             &c.fileFormats);
    c.frames = ini.Flag("Device", "Frames", true);
    c.uiControllable = ini.Flag("Device", "UIControllable", true);
    std::string user = ini.Get("Device", "UserAnswer");
    if (TwSameName(user, "cancel")) c.userAnswer = VsUserAnswer::Cancel;
    if (TwSameName(user, "wait")) c.userAnswer = VsUserAnswer::Wait;
    c.stripRows = (TW_UINT32)ini.Int("Device", "StripRows", 0, {0, 1000000000, true});
    std::string answer = ini.Get("Device", "EnableAnswer");
    if (TwSameName(answer, "checkstatus")) c.enableAnswer = VsEnableAnswer::CheckStatus;
    if (TwSameName(answer, "failure")) c.enableAnswer = VsEnableAnswer::Failure;
    c.event = EventOf(ini.Get("Device", "Event"), VsEvent::XferReady);
    c.eventDelay = ini.Int("Device", "EventDelay", 0, kMilliseconds);
    c.safetyTimeout = ini.Int("Device", "SafetyTimeout", 20000, kMilliseconds);
    c.afterTransfer = EventOf(ini.Get("Device", "AfterTransfer"), VsEvent::None);
    c.images = ini.Int("Device", "Images", 1, {1, 32767, true});
    c.preferred = (TW_UINT32)ini.Number("Device", "Preferred", 32768, kBuffer);
    c.maxBufSize = (TW_UINT32)ini.Number("Device", "MaxBufSize", 65536, kBuffer);

    std::vector<double> shift = ListOf(ini.Get("Layout", "Shift"), ToDouble);
    if (shift.size() == 2 && kShift.Holds(shift[0]) && kShift.Holds(shift[1])) {
        c.shiftX = shift[0];
        c.shiftY = shift[1];
    }
    c.fixedFrame = ini.Flag("Layout", "Fixed", false);

    c.refuseCaps = ListOf(ini.Get("Faults", "RefuseCaps"), TwCapFromName);
    c.fail = ListOf(ini.Get("Faults", "Fail"), TwParseTriplet);
    c.slow = ListOf(ini.Get("Faults", "Slow"), TwParseTriplet);
    c.slowMs = ini.Int("Faults", "SlowMs", 1000, kMilliseconds);
    c.slowPumps = ini.Flag("Faults", "SlowPumps", false);
    c.failCondition = ConditionOf(ini.Get("Faults", "FailCondition"), TWCC_BUMMER);
    c.badReturn = ListOf(ini.Get("Faults", "BadReturn"), TwParseTriplet);
    // A code the standard does not have: one of its own codes would be a
    // claim (a success without its data) rather than a bad return.
    c.badReturnCode = (TW_UINT16)ini.Int("Faults", "BadReturnCode", 9, {TWRC_ENDOFLIST + 1, 65535, true});
    c.cancelAfterStrips = ini.Int("Faults", "CancelAfterStrips", -1, kCount);
    c.failAfterStrips = ini.Int("Faults", "FailAfterStrips", -1, kCount);
    c.doneAfterStrips = ini.Int("Faults", "DoneAfterStrips", 0, {0, 1000000000, true});
    std::string malformed = ini.Get("Faults", "MalformedStrips");
    if (TwSameName(malformed, "extra-rows")) c.malformed = VsMalformed::ExtraRows;
    if (TwSameName(malformed, "overstated-rows")) c.malformed = VsMalformed::OverstatedRows;
    if (TwSameName(malformed, "past-end")) c.malformed = VsMalformed::PastEnd;
    if (TwSameName(malformed, "zero-bytes-per-row")) c.malformed = VsMalformed::ZeroBytesPerRow;
    if (TwSameName(malformed, "wide-rows")) c.malformed = VsMalformed::WideRows;
    // Sizes the image information announces in place of the frame's: any
    // TW_INT32.
    const Bounds kInt32 = {-2147483648.0, 2147483647.0, true};
    auto infoSize = [&](const char* key, bool* given, TW_INT32* value) {
        double v = 0;
        *given = ToDouble(ini.Get("Faults", key), &v) && kInt32.Holds(v);
        if (*given) *value = (TW_INT32)v;
    };
    infoSize("InfoWidth", &c.infoWidth, &c.infoWidthValue);
    infoSize("InfoLength", &c.infoLength, &c.infoLengthValue);
    c.paletteColors = ini.Int("Faults", "PaletteColors", -1, {0, 65535, true});
    c.listCurrent = ListOf(ini.Get("Faults", "ListCurrent"), TwCapFromName);
    std::string off = ini.Get("Faults", "FeederOff");
    if (TwSameName(off, "success")) c.feederOffAnswer = TWRC_SUCCESS;
    if (TwSameName(off, "failure")) c.feederOffAnswer = TWRC_FAILURE;
    std::string undefined = ini.Get("Faults", "UndefinedSize");
    c.undefinedWidth = TwSameName(undefined, "width") || TwSameName(undefined, "both");
    c.undefinedLength = TwSameName(undefined, "length") || TwSameName(undefined, "both");
    c.zeroResolution = ini.Flag("Faults", "ZeroResolution", false);
    c.zeroSizes = ini.Flag("Faults", "ZeroSizes", false);
    std::string crash = ini.Get("Faults", "Crash");
    c.crashAny = TwSameName(crash, "any");
    c.crash = c.crashAny || TwParseTriplet(crash, &c.crashAt);
    // A source that died once and was told to die only once lives on.
    c.crashOnce = ini.Flag("Faults", "CrashOnce", false);
    if (c.crashOnce && ini.Flag("Faults", "Crashed", false)) c.crash = false;
    c.iniPath = iniPath;
    c.crashCount = ini.Int("Faults", "CrashAt", 1, {1, 1000000000, true});
    if (TwSameName(ini.Get("Faults", "CrashHow"), "exit")) c.crashHow = VsCrashHow::Exit;
    c.crashExitCode = ini.Int("Faults", "CrashExitCode", 3, {0, 255, true});
    *cfg = c;
}
