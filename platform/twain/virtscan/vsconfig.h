// The virtual scanner's device configuration: an INI file beside the source
// with the source's own base name ("flatbed.ds" reads "flatbed.ini"), read
// again whenever the source is opened. Its keys, their ranges and defaults,
// the behaviour they choose and the rule of the test pattern are written
// down in README.md beside this file. Every key is optional, and the file is
// outside input: a number that is not one, or lies outside its range, counts
// as absent (the default), and so does a list entry (a list left empty is
// absent as a whole).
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
    // tol: how far a value may lie from an offered one and count as it.
    bool Contains(double v, double tol = 1e-6) const;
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
    double frameWidth = 0, frameHeight = 0;  // the largest frame; 0: the physical size
    int pages = -1;                          // sheets in the feeder; -1: never runs out
    double xNative = 600, yNative = 600;
    std::vector<int> pixelTypes;
    std::map<int, std::vector<int>> bitDepths;
    VsValueList resolutions;
    std::map<int, VsValueList> resolutionsByType;
    double defaultResolution = 0;  // 0: the list's first
    const VsValueList& ResolutionsFor(int pixelType) const;
    std::vector<int> BitDepthsFor(int pixelType) const;
    double DefaultResolutionFor(int pixelType) const;
    double MaxFrameWidth() const { return frameWidth > 0 ? frameWidth : width; }
    double MaxFrameHeight() const { return frameHeight > 0 ? frameHeight : height; }
};

enum class VsEvent { None, XferReady, CloseRequest };
enum class VsEnableAnswer { Success, CheckStatus, Failure };
enum class VsMalformed { None, ExtraRows, OverstatedRows, PastEnd, ZeroBytesPerRow, WideRows };
enum class VsUserAnswer { Scan, Cancel, Wait };
enum class VsCrashHow { Violation, Exit };

struct VsConfig {
    TW_IDENTITY identity = {};
    VsBed flatbed, feeder;
    bool feederCap = false;
    bool indicators = true;
    int pixelFlavor = TWPF_CHOCOLATE;
    std::vector<int> mechanisms;
    std::vector<int> units;         // ICAP_UNITS values, TWUN_INCHES to TWUN_TWIPS
    std::vector<int> planarChunky;  // ICAP_PLANARCHUNKY values, the first current
    std::vector<int> fileFormats;   // ICAP_IMAGEFILEFORMAT values (TWFF_BMP, TWFF_TIFF)
    bool frames = true;             // ICAP_FRAMES offered
    bool uiControllable = true;
    VsUserAnswer userAnswer = VsUserAnswer::Scan;
    TW_UINT32 stripRows = 0;  // 0: as many as the buffer holds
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
    // Triplets the source handles only after a wait (a slow driver).
    std::vector<TwTriplet> slow;
    int slowMs = 0;
    // The wait of a slow triplet runs a message loop of the caller's thread
    // (a driver that shows a window or pumps while it works).
    bool slowPumps = false;
    TW_UINT16 failCondition = TWCC_BUMMER;
    std::vector<TwTriplet> badReturn;
    TW_UINT16 badReturnCode = 9;
    int cancelAfterStrips = -1, failAfterStrips = -1;
    // The strip of this number (from 1) ends the memory transfer with
    // TWRC_XFERDONE although rows of the image are left; 0 never.
    int doneAfterStrips = 0;
    VsMalformed malformed = VsMalformed::None;
    std::vector<TW_UINT16> listCurrent;
    TW_UINT16 feederOffAnswer = TWRC_CHECKSTATUS;
    bool undefinedWidth = false, undefinedLength = false;
    bool infoWidth = false, infoLength = false;  // the image information's own sizes
    TW_INT32 infoWidthValue = 0, infoLengthValue = 0;
    int paletteColors = -1;  // NumColors of DAT_PALETTE8; -1: the image's
    bool zeroResolution = false;
    bool zeroSizes = false;  // physical sizes and native resolutions answered as 0
    bool unterminatedTexts = false;
    bool crash = false;
    bool crashAny = false;  // Crash=any: every triplet counts
    TwTriplet crashAt;
    bool crashOnce = false;  // the source marks its INI and dies only once
    std::string iniPath;
    int crashCount = 1;
    VsCrashHow crashHow = VsCrashHow::Violation;
    int crashExitCode = 3;
};

// Reads the configuration; defaultName is the ProductName when none is given.
void VsLoadConfig(const std::string& iniPath, const std::string& defaultName, VsConfig* cfg);
