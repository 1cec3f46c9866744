// The virtual scanner's device configuration: an INI file beside the source
// with the source's own base name ("flatbed.ds" reads "flatbed.ini"), read
// again whenever the source is opened. Every key is optional.
//
//   [Identity]  Manufacturer, ProductFamily, ProductName (default: the
//               file's base name), Info, VersionMajor, VersionMinor
//   [Device]    Flatbed=1, Feeder=0 (which beds exist);
//               FeederCap (CAP_FEEDERENABLED offered; default: Feeder);
//               Indicators=1 (CAP_INDICATORS offered); PixelFlavor=0;
//               Mechanisms=0,1,2 (ICAP_XFERMECH values, the first current);
//               EnableAnswer=success|checkstatus|failure (MSG_ENABLEDS);
//               Event=xferready|closedsreq|none (posted after enabling);
//               EventDelay=0 (ms); SafetyTimeout=20000 (ms: with Event=none
//               the source asks to be closed after it; 0 never);
//               AfterTransfer=none|closedsreq|xferready (posted once no
//               transfer is pending); Images=1 (transfers per MSG_XFERREADY);
//               Preferred=32768, MaxBufSize=65536 (DAT_SETUPMEMXFER)
//   [Flatbed], [Feeder]
//               Width=8.5, Height=11.69 (inches); XNative=600, YNative=600;
//               PixelTypes=0,1,2 (TWPT codes, the first current);
//               BitDepths<type>=... (per pixel type; defaults 1, 8, 24, 8, 24, 32);
//               Resolutions=enum:75,150,300,600 (also array:..., range:min,max,step
//               or one:v; the values in any order); Resolutions<type>=... for
//               one pixel type; Resolution=v (the default and the value at
//               opening; default: the list's first). A missing [Feeder]
//               section copies the flatbed's values.
//   [Layout]    Shift=dx,dy (inches added to every frame that is set: a
//               source whose frame origin moves); Fixed=1 (the frame cannot
//               be changed: MSG_SET answers TWRC_CHECKSTATUS).
//   [Faults]    RefuseCaps=CAP,... (answered TWRC_FAILURE, TWCC_BADCAP);
//               Fail=DG/DAT/MSG[/CAP],... with FailCondition=BUMMER;
//               BadReturn=DG/DAT/MSG[/CAP],... with BadReturnCode=9;
//               CancelAfterStrips=N, FailAfterStrips=N (after N strips of a
//               memory transfer, 0: native and file transfers too);
//               MalformedStrips=extra-rows (strips go on past the announced
//               image length) | overstated-rows (Rows claims more rows than
//               the buffer holds);
//               Crash=DG/DAT/MSG[/CAP] with CrashAt=N (the process dies at
//               the N-th such triplet since the source was loaded).
#pragma once
#include "platform/twain/twain.h"
#include "platform/twain/twnames.h"
#include <map>
#include <string>
#include <vector>

// The values a capability offers, in the container the source answers with.
struct VsValueList {
    TW_UINT16 con = TWON_ENUMERATION;   // ENUMERATION, ARRAY, RANGE or ONEVALUE
    std::vector<double> values;         // all but RANGE, in the given order
    double min = 0, max = 0, step = 0;  // RANGE
    bool Contains(double v) const;
    double First() const;
    // The offered value closest to v.
    double Nearest(double v) const;
};
// "enum:...", "array:...", "range:min,max,step", "one:v" or a bare list.
bool VsParseValueList(const std::string& text, VsValueList* out);

struct VsBed {
    bool present = false;
    double width = 8.5, height = 11.69;
    double xNative = 600, yNative = 600;
    std::vector<int> pixelTypes;
    std::map<int, std::vector<int>> bitDepths;
    VsValueList resolutions;
    std::map<int, VsValueList> resolutionsByType;
    double defaultResolution = 0;  // 0: the list's first
    const VsValueList& ResolutionsFor(int pixelType) const;
    std::vector<int> BitDepthsFor(int pixelType) const;
    double DefaultResolutionFor(int pixelType) const;
};

enum class VsEvent { None, XferReady, CloseRequest };
enum class VsEnableAnswer { Success, CheckStatus, Failure };
enum class VsMalformed { None, ExtraRows, OverstatedRows };

struct VsConfig {
    TW_IDENTITY identity = {};
    VsBed flatbed, feeder;
    bool feederCap = false;
    bool indicators = true;
    int pixelFlavor = TWPF_CHOCOLATE;
    std::vector<int> mechanisms;
    VsEnableAnswer enableAnswer = VsEnableAnswer::Success;
    VsEvent event = VsEvent::XferReady;
    int eventDelay = 0;
    int safetyTimeout = 20000;
    VsEvent afterTransfer = VsEvent::None;
    int images = 1;
    TW_UINT32 preferred = 32768, maxBufSize = 65536;
    double shiftX = 0, shiftY = 0;
    bool fixedFrame = false;

    std::vector<TW_UINT16> refuseCaps;
    std::vector<TwTriplet> fail;
    TW_UINT16 failCondition = TWCC_BUMMER;
    std::vector<TwTriplet> badReturn;
    TW_UINT16 badReturnCode = 9;
    int cancelAfterStrips = -1, failAfterStrips = -1;
    VsMalformed malformed = VsMalformed::None;
    bool crash = false;
    TwTriplet crashAt;
    int crashCount = 1;
};

// Reads the configuration; defaultName is the ProductName when none is given.
void VsLoadConfig(const std::string& iniPath, const std::string& defaultName, VsConfig* cfg);
