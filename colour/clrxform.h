// Transform types, mode tables and the library state they share: each
// colour-managed conversion is one of 45 transform types, a fixed chain of
// device and standard profiles that the colour-profile engine builds on
// first use and the transform cache keeps; a mode table says per type
// whether callers get the formula, the engine or a lookup table. The first
// mode table builds the library state, the last one tears it down.
//
// Platform-free: the engine, the system colour profile and the settings file
// come through one table of functions (CLRXformHost): the library's own has
// no engine, the Windows host (win/clrwinhost.h) fills it from the engine binding
// and tests fill it from the engine core.
#pragma once

#include <stdint.h>

#include "platform/sprof/sprof.h"

enum { CLR_XFORM_TYPES = 45, CLR_XFORM_SLOTS = 46 };

// Some transform types by name (the rest are numbered in the chain table of
// clrxform.cpp).
enum CLRXformType {
    CLR_XF_SCANNER_TO_RGB = 0,
    CLR_XF_RGB_TO_MONITOR = 1,
    CLR_XF_RGB_TO_COMPOSITE = 2,  // and 9 (photo)
    CLR_XF_RGB_TO_SEPS = 3,       // and 10
    CLR_XF_COMPOSITE_TO_RGB = 6,  // and 13
    CLR_XF_SEPS_TO_RGB = 7,       // and 14
    CLR_XF_GAMUT_RGB = 16,
    CLR_XF_LAB_TO_RGB = 23,
    CLR_XF_RGB_TO_LAB = 24,
    CLR_XF_STANDARD = 25,
    CLR_XF_NONE = 26,
    CLR_XF_LAB_TO_COMPOSITE = 28,  // and 34
    CLR_XF_LAB_TO_SEPS = 29,       // and 35
    CLR_XF_COMPOSITE_TO_LAB = 32,  // and 38
    CLR_XF_SEPS_TO_LAB = 33,       // and 39
    CLR_XF_GAMUT_LAB = 44,
};

// Modes of a type in a mode table.
enum { CLR_MODE_FORMULA = 0, CLR_MODE_ENGINE = 1, CLR_MODE_TABLE = 2 };

// 49 signed 32-bit values: 0-45 the mode of each type, 46 the display
// switch, 47 the photo flag, 48 zero.
struct CLRModeTable {
    int32_t entry[49];
};
enum { CLR_MT_DISPLAY = 46, CLR_MT_PHOTO = 47 };

// The devices of the system colour profile.
enum { CLR_DEV_SCANNER = 0, CLR_DEV_MONITOR = 1, CLR_DEV_COMPOSITE = 2, CLR_DEV_SEPARATIONS = 3 };

// What the library state needs of the engine binding, the system colour
// profile and the settings file. Engine calls return 0 on success; a null
// entry counts as a failure.
struct CLRXformHost {
    // The first mode table of a fresh state: the lock, the system profile's
    // cached state marked unread.
    void (*beginState)();
    // The reset: the engine's failed flag cleared, the system profile's
    // header read, the availability flags set.
    void (*resetState)();
    // The last mode table: the engine ended and unloaded, the cached header
    // freed; then the lock deleted (always the last step).
    void (*endEngine)();
    void (*endState)();
    // 1 when the engine handle exists (started now if need be).
    int (*startEngine)();
    // 1 when the system profile was read at the last reset.
    int (*systemProfileRead)();
    // Copies the device's profile to its fixed name; 0 on success.
    int (*ensureDeviceCopy)(int device);
    // The device has a profile in use.
    int (*deviceOn)(int device);
    // The composite printer is driven through CMYK; its profile takes CMYK.
    int (*compositeViaCMYK)();
    int (*compositeProfileCMYK)();
    // The colour directory joined with name into out; 0 when it does not fit.
    int (*colorDirPath)(const char* name, char* out, int size);
    int (*loadProfile)(const char* path, SpProfile* profile);
    void (*freeProfile)(SpProfile* profile);
    int (*getLink)(SpProfile profile, int renderMode, int kind, SpXform* xform);
    int (*combine)(SpXform first, SpXform second, SpXform* chain);
    int (*createFromData)(const void* data, uint32_t size, SpXform* xform);
    void (*freeXform)(SpXform* xform);
    // Attaches the calling thread when it is not the engine's starting
    // thread for a build (1 when attached), and detaches it.
    int (*attachThread)();
    void (*detachThread)();
    // One evaluation under the library's lock, foreign threads attached.
    int (*evaluate)(SpXform xform, const SpBuffer* in, const SpBuffer* out);
    // A key of "Color.ini" section "Color Calibration".
    int (*iniInt)(const char* key, int fallback);
    void (*iniString)(const char* key, const char* fallback, char* out, int size);
};
// The host in use (the library's own, CLRDefaultXformHost, until
// CLRSetXformHost installs another); installing returns the one before (null:
// the library's own again).
const CLRXformHost* CLRGetXformHost();
const CLRXformHost* CLRSetXformHost(const CLRXformHost* host);
const CLRXformHost* CLRDefaultXformHost();
// No engine, no system profile, every setting at its default (the library's
// own).
const CLRXformHost* CLRNoEngineXformHost();

// Mode tables.
CLRModeTable* CLRCreateModeTable();
void CLRFreeModeTable(CLRModeTable* table);
int CLRModeTableCount();
// Type 23 is never 0 (1 instead); mode 2 becomes 1 for types without a
// lookup table; other modes leave the entry alone.
void CLRSetTransformMode(CLRModeTable* table, int type, int mode);
int CLRGetTransformMode(const CLRModeTable* table, int type);
void CLRSetDisplaySwitch(CLRModeTable* table, int value);
// Returns the old flag; ProfileMatchMode 1 or 2 overrides what is stored.
int CLRSetPhotoFlag(CLRModeTable* table, int photo);
int CLRIsPhoto(const CLRModeTable* table);
// CLRIsPhoto(null) as kept for calls without a table.
int CLRDefaultPhoto();

// One link of a chain.
enum { CLR_LINK_IN = 1, CLR_LINK_OUT = 2, CLR_LINK_GAMUT = 3 };
enum CLRChainProfile {
    CLR_PROF_SCANNER,   // "Scanner.cc"
    CLR_PROF_MONITOR,   // "Monitor.cc"
    CLR_PROF_PRNRGB,    // "PrnRGB.cc"
    CLR_PROF_PRNCMYK,   // "PrnCMYK.cc"
    CLR_PROF_WORKING,   // "ThMon.CC"
    CLR_PROF_LAB,       // "Lab.CC"
    CLR_PROF_STANDARD,  // "Quencand.CC"
};
struct CLRChainLink {
    int profile;     // CLRChainProfile
    int kind;        // CLR_LINK_
    int renderMode;  // resolved from the settings
};
enum { CLR_MAX_LINKS = 8 };
// The links of a type under the current settings (middle links as their
// output and input links); 0 for type 26 and unknown types.
int CLRChainOf(int type, CLRChainLink* links);
// The file name of a chain profile.
const char* CLRChainProfileName(int profile);
// The devices whose copies a type's chain reads, as bits 1 << CLR_DEV_.
unsigned CLRChainDevices(int type);

// The transform of a type: built once (a failure is not retried until the
// state is rebuilt); null when unavailable.
int CLREnsureTransform(int type);
int CLRBuildTransform(int type);
SpXform CLRCachedTransform(int type);
int CLRLoadPTTransform(SpXform* slot, const char* path);
// Evaluates a type's transform (built on first use); 1 on success. No
// library state means no engine.
int CLREvaluateType(int type, const SpBuffer* in, const SpBuffer* out);
// 1 when a library state exists (a mode table is alive).
int CLRStateExists();
// 1 when the engine can run (state alive, engine started).
int CLREngineAvailable();

// Lookup tables of a type (built from its transform on first use).
int CLRBuildLookupTable(int type);
int CLREnsureLookupTable(int type);
const uint8_t* CLRLookupTableOf(int type);

// The Hexachrome transform (loaded from a ".PT" of the colour directory) and
// its table choice (0 "CRGB2HxN.PT", 1 "CRGB2HxH.PT").
void CLRSelectHexachromeTable(int choice);
SpXform CLRHexachromeTransform();

// The settings of "Color.ini" that the transforms read, refreshed at reset.
struct CLRXformSettings {
    int scnRenderMode, monRenderMode, prnPhotoRenderMode, prnIllustRenderMode;
    int profileMatchMode;
    int gamutAlarm;            // the switch, off with every new state
    uint8_t gamutAlarmRGB[3];  // blue, green, red
    int gamutAlarmTransparency;
    int colorCorrectText;
};
CLRXformSettings* CLRGetXformSettings();
// Reads the settings of "Color.ini" (render modes, flags, gamut alarm).
void CLRReadColorSettings();
int CLRGetProfileMatchMode();
int CLRSetProfileMatchMode(int mode);
