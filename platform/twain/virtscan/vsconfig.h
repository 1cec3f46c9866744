// The virtual scanner's device configuration: an INI file beside the source
// with the source's own base name ("flatbed.ds" reads "flatbed.ini"), read
// again whenever the source is opened. Every key is optional, and the file is
// outside input: a number that is not one, or lies outside the range given
// in brackets, counts as absent (the default), and so does a list entry (a
// list left empty is absent as a whole). Flags are 0 or 1.
//
//   [Identity]  Manufacturer, ProductFamily, ProductName (default: the
//               file's base name), Info, VersionMajor, VersionMinor [0, 65535]
//   [Device]    Flatbed=1, Feeder=0 (which beds exist);
//               FeederCap (CAP_FEEDERENABLED offered; default: Feeder);
//               Indicators=1 (CAP_INDICATORS offered); PixelFlavor=0 [0, 1];
//               Mechanisms=0,1,2 (ICAP_XFERMECH values [0, 2], the first
//               current);
//               EnableAnswer=success|checkstatus|failure (MSG_ENABLEDS);
//               Event=xferready|closedsreq|none (posted after enabling);
//               EventDelay=0 (ms); SafetyTimeout=20000 (ms: with Event=none
//               the source asks to be closed after it; 0 never) [0, 3600000];
//               AfterTransfer=none|closedsreq|xferready (posted once no
//               transfer is pending); Images=1 (transfers per MSG_XFERREADY)
//               [1, 32767]; Preferred=32768, MaxBufSize=65536
//               (DAT_SETUPMEMXFER) [1, VS_MAX_IMAGE_BYTES]
//   [Flatbed], [Feeder]
//               Width=8.5, Height=11.69 (inches) [F, 1000]; XNative=600,
//               YNative=600 [F, 32767] (F: 1/65536, the smallest positive
//               TW_FIX32);
//               PixelTypes=0,1,2 (TWPT codes of the types the scanner makes,
//               TWPT_BW to TWPT_CMYK; the first current);
//               BitDepths<type>=... (per pixel type, only depths the type can
//               have, see VsDepthFits; defaults 1, 8, 24, 8, 24, 32);
//               Resolutions=enum:75,150,300,600 (also array:..., range:min,max,step
//               or one:v; the values in any order) [F, 32767], a range's step
//               0 or [F, 32767] with min not above max; Resolutions<type>=... for
//               one pixel type; Resolution=v (the default and the value at
//               opening; default: the list's first). A missing [Feeder]
//               section copies the flatbed's values.
//   [Layout]    Shift=dx,dy (inches added to every frame that is set: a
//               source whose frame origin moves) [-1000, 1000]; Fixed=1 (the
//               frame cannot be changed: MSG_SET answers TWRC_CHECKSTATUS).
//   [Faults]    RefuseCaps=CAP,... (answered TWRC_FAILURE, TWCC_BADCAP);
//               Fail=DG/DAT/MSG[/CAP],... with FailCondition=BUMMER (a name or
//               a number [0, 65535]);
//               BadReturn=DG/DAT/MSG[/CAP],... with BadReturnCode=9 (a code
//               beyond the standard's) [8, 65535];
//               CancelAfterStrips=N, FailAfterStrips=N (after N strips of a
//               memory transfer, 0: native and file transfers too; -1 never)
//               [-1, 1000000000];
//               MalformedStrips=extra-rows (strips go on past the announced
//               image length) | overstated-rows (Rows claims more rows than
//               the buffer holds);
//               Crash=DG/DAT/MSG[/CAP] with CrashAt=N (the process dies at
//               the N-th such triplet since the source was loaded)
//               [1, 1000000000].
//
// Images whose bitmap would pass VS_MAX_IMAGE_BYTES are refused by the
// native and file transfers (TWCC_LOWMEMORY); memory transfers send them in
// strips.
#pragma once
#include "platform/twain/twain.h"
#include "platform/twain/twnames.h"
#include <map>
#include <string>
#include <vector>

#include <cstdint>

// The largest bitmap a native or file transfer builds.
#ifndef VS_MAX_IMAGE_BYTES
#define VS_MAX_IMAGE_BYTES (256u << 20)
#endif
const uint64_t kVsMaxImageBytes = VS_MAX_IMAGE_BYTES;
// Bed sizes and resolutions keep images within 32-bit widths and rows:
// at most 1000 inches at 32767 dpi (the largest whole TW_FIX32).
const double kVsMinPositive = 1.0 / 65536;  // the smallest positive TW_FIX32
const double kVsMaxInches = 1000;
const double kVsMaxResolution = 32767;

// Samples per pixel of the pixel types the scanner makes (TWPT_BW to
// TWPT_CMYK); 0 for the others.
int VsSamplesOf(int pixelType);
// Whether a pixel type can have the depth: BW 1 bit; grey 1, 2, 4, 8 or 16;
// palette 1, 2, 4 or 8; RGB and CMY three and CMYK four samples of 8 or 16
// bits each.
bool VsDepthFits(int pixelType, int depth);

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
// "enum:...", "array:...", "range:min,max,step", "one:v" or a bare list,
// of values in [lo, hi]: list entries outside are passed over, a range must
// lie inside whole (min not above max, a step of 0 or from 1/65536 to
// hi - lo).
bool VsParseValueList(const std::string& text, double lo, double hi, VsValueList* out);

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
