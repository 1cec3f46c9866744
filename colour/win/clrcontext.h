// Colour contexts: what a program holds to use the colour management
// library. Each carries the user palette, the user inks and its own
// transform-mode table; the first context that opens builds the library's
// global state (three global mode tables, the settings of "Color.ini", the
// Hexachrome palette, the warning box's texts), the last one that closes
// tears it down. Contexts open and close on the program's one UI thread.
#pragma once
#include <windows.h>

struct CLRColorContext;
struct CLRModeTable;
struct CLRPaletteSet;

// Opens a context whose user palette key lives in iniPath; null on failure
// (nothing of a failed open stays behind).
CLRColorContext* CLROpenColorContext(const char* iniPath, HWND window, int contextKind);
// Closes a context; null is ignored.
void CLRCloseColorContext(CLRColorContext* context);
// Number of contexts open in the process.
int CLROpenContextCount();

// What a context holds.
CLRModeTable* CLRContextModeTable(CLRColorContext* context);
CLRPaletteSet* CLRContextPalettes(CLRColorContext* context);
int CLRContextKind(const CLRColorContext* context);
int CLRContextCMYKDisplayPercent(const CLRColorContext* context);
int CLRContextProofTable(const CLRColorContext* context);

// The global mode tables: documents (every type by formula), proofing and
// monitor; null while no context is open.
enum { CLR_TABLE_DOCUMENTS = 0, CLR_TABLE_PROOFING = 1, CLR_TABLE_MONITOR = 2 };
CLRModeTable* CLRGlobalModeTable(int which);
// Whether the global tables are built.
int CLRGlobalTablesBuilt();

// The full path of "Color.ini" in the configuration directory, built on the
// first call and kept.
const char* CLRColorIniPath();
// GetColorDir into buffer; 1 when it is not empty.
int CLRHasColorDir(char* buffer, int size);
// Writes the user palette path (slot 0's) as "UserPalette" of section
// "Configuration" into the context's INI file.
int CLRStoreUserPalettePath(CLRColorContext* context);
// The library's task-modal warning box naming a file (type 1: cannot be
// opened).
void CLRWarningBox(int type, const char* fileName);
// 1 when the screen is a palette device of at most 8 bits a pixel.
int CLRIsPaletteDisplay();
// The settings of "Color.ini" with their getters and setters; a setter
// returns the old value.
int CLRGetFocoltoneAsSpot();
int CLRSetFocoltoneAsSpot(int on);
int CLRGetToyoAsSpot();
int CLRSetToyoAsSpot(int on);
int CLRGetDICAsSpot();
int CLRSetDICAsSpot(int on);
int CLRGetCompSimsSeps();
int CLRSetCompSimsSeps(int on);
int CLRGetShowSpotAsProcess();
int CLRSetShowSpotAsProcess(int on);
int CLRGetGrayConvertsToK();
int CLRSetGrayConvertsToK(int on);
int CLRSetColorCorrectText(int on);
