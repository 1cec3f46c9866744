// The system colour profile: the RIFF file (by default "profiles.ccm" in the
// colour directory) that names the device profiles of the scanner, the
// monitor, the composite printer and the separations printer, and says how
// the printers are driven. Before a transform chain is built the named
// device profiles are copied to fixed names in the colour directory, from
// which the chains load them.
#pragma once

#include <stdint.h>

// Device classes of the profiles (the catalogue lists them by these too).
enum CLRDeviceClass {
    CLR_CLASS_MONITOR = 1,
    CLR_CLASS_COMPOSITE = 2,
    CLR_CLASS_SCANNER = 3,
    CLR_CLASS_SEPARATIONS = 9,
};

// Sizes of the two chunks read whole, and of the library's paths.
enum { CLR_COMH_SIZE = 588, CLR_HEAD_SIZE = 3800, CLR_PATH_SIZE = 260 };

// The device copies in the colour directory, and the keys of the devices.
#define CLR_SCANNER_COPY "Scanner.cc"
#define CLR_MONITOR_COPY "Monitor.cc"
#define CLR_PRNRGB_COPY "PrnRGB.cc"
#define CLR_PRNCMYK_COPY "PrnCMYK.cc"
#define CLR_SYSTEM_PROFILE_DEFAULT "profiles.ccm"

// Results of the opener and the readers.
enum {
    CLR_SP_OK = 0,
    CLR_SP_COPY_FAILED = -2,
    CLR_SP_UNREADABLE = -5,
    CLR_SP_MISSING = -13,
    CLR_SP_FOREIGN = -17
};

// An open system profile (the multimedia file handle).
typedef struct CLRSysProfFileRecord* CLRSysProfFile;

// The colour directory joined with the "SystemColorProfile" value of
// "Color.ini" (default "profiles.ccm") into buffer (CLR_PATH_SIZE); 1, or 0
// when the colour directory is not known or the path does not fit.
int CLRGetSystemProfilePath(char* buffer);
// CLR_SP_MISSING when the file does not exist; opens it for reading and
// writing, else read-only (*readOnlyOut 1); the first chunk must be "RIFF"
// of form "sp71", else CLR_SP_FOREIGN. CLR_SP_OK with *fileOut open.
int CLROpenSystemProfile(const char* path, CLRSysProfFile* fileOut, int* readOnlyOut);
void CLRCloseSystemProfile(CLRSysProfFile file);
// The "comh" chunk (CLR_COMH_SIZE bytes) into headerOut: read from the file
// on every call; once cached, a file that cannot be opened again gives the
// cached copy. The first read that cannot open the file shows the library's
// error box. 1 or 0.
int CLRGetSystemProfileHeader(uint8_t* headerOut);
// The name in "head" of the device's profile into buffer (CLR_PATH_SIZE),
// as a colour-directory path when fullPath is set; empty when the device's
// flag does not say its profile is used. Only names that stay inside the
// colour directory (no drive, no root, no "..") are given; another name
// counts as empty. 1, or 0 when the header or "head" cannot be read or the
// class is unknown.
int CLRGetDeviceProfileName(int deviceClass, char* buffer, int fullPath);
// Copies the device's profile to its copy in the colour directory
// (CLR_SCANNER_COPY and the others) once per process and device, replacing
// a copy an earlier run left; CLR_SP_OK (also when already copied) or
// CLR_SP_COPY_FAILED (no partial copy is left behind).
int CLREnsureDeviceProfile(int deviceClass);
// The copy's file name of a device class; null for an unknown class.
const char* CLRDeviceCopyName(int deviceClass);
// The device's key in the system profile ("sICC", "mICC", "3ICC", "4ICC").
const char* CLRDeviceKey(int deviceClass);
// Copies the device's profile to copyPath in blocks of 1,024 bytes; 1 when
// the source was read to its end and every block written, else 0 and no
// file at copyPath.
int CLRCopyDeviceProfile(int deviceClass, const char* copyPath);
// The colour directory with a trailing backslash followed by fileName
// (nothing for null), in one static buffer the next call overwrites; the
// file name alone when the colour directory is unknown.
const char* CLRColorDirPath(const char* fileName);

// Device flags (2 profile used, 3 no profile, 1 not read yet).
void CLRReadDeviceFlags();
int CLRMonitorProfileOn();
int CLRCompositeProfileOn();
int CLRSeparationsProfileOn();
int CLRPrinterProfileOn(int separations);
// Word 548 of "comh" is 1: the composite printer is driven through CMYK.
int CLRCompositeViaCMYK();
// Word 560 of "comh" is 0: the composite printer's profile takes CMYK.
int CLRCompositeProfileCMYK();

// The library state's part of the system profile, for the mode tables'
// first creation and last release:
// marks the two comh words unread and the device flags not read (1).
void CLRResetSystemProfileFlags();
// Reads the header once more and remembers whether that worked; 1 when it
// did. CLRSystemProfileRead gives what the last call found.
int CLRReadSystemProfileState();
int CLRSystemProfileRead();
// What the last reset found; before any reset of the process, reads the
// state once without the box (the box belongs to a library state's reset).
int CLRSystemProfileReadOnce();
// Sets the four availability flags from the device flags and whether the
// system profile was read; the getters give them.
void CLRSetAvailabilityFlags();
int CLRSeparationsAvailable();
int CLRMonitorWithPrinterAvailable();
int CLRMonitorAvailable();
int CLRCompositeAvailable();
// Frees the cached "comh" chunk.
void CLRFreeSystemProfileState();
// For tests: the copy's write of block n (from 1) fails; 0 for none.
void CLRFailCopyWriteForTesting(int block);
// For tests: forgets every cached word, flag and copy of this process.
void CLRForgetSystemProfileForTesting();
