#include "colour/win/clrcontext.h"

#include <string.h>

#include "colour/clrconvert.h"
#include "colour/clrengine.h"
#include "colour/clrinks.h"
#include "colour/clrpalette.h"
#include "colour/clrplatform.h"
#include "colour/clrrows.h"
#include "colour/clrxform.h"
#include "colour/resource.h"
#include "shared/base/loadstr.h"
#include "base/memhandle.h"
#include "base/resfmt.h"
#include "shared/dialogs/sharedcfg.h"

// The context lives in one movable block, locked for its whole life.
struct CLRColorContext {
    CLRPaletteSet palettes;  // slot 0 the user palette; the set's INI path is the context's
    char* iniPath;
    char iniText[MAX_PATH];
    char* customDir;
    char customText[MAX_PATH];
    HWND window;
    unsigned char contextKind;
    int paletteDisplay;
    int proofing[3];
    CLRModeTable* modeTable;
    MemHandle* memory;
    int proofTable;
    SpEngine engineHandle;
    int cmykDisplayPercent;
};

namespace {

int g_openContexts = 0;
bool g_tablesBuilt = false;
CLRModeTable* g_tables[3] = {};
int g_cmykDisplayPercent = 1;
char g_colorIni[MAX_PATH];
// The warning box's caption, format and three type texts.
char g_warnText[5][101];
const unsigned kWarnIds[5] = {IDS_CLR_WARN_CAPTION, IDS_CLR_WARN_FORMAT, IDS_CLR_WARN_OPEN,
                              IDS_CLR_WARN_CREATE, IDS_CLR_WARN_OTHER};

void LoadWarningTexts() {
    for (int i = 0; i < 5; ++i) lstrcpynA(g_warnText[i], CLRString(kWarnIds[i]), sizeof g_warnText[i]);
}

void FreeGlobalTables() {
    for (CLRModeTable*& t : g_tables) {
        CLRFreeModeTable(t);
        t = nullptr;
    }
    // The flag goes with the tables, so that a later first open builds them
    // again instead of using freed ones.
    g_tablesBuilt = false;
    CLRSetDocumentsModeTable(nullptr);
}

bool BuildGlobalTables() {
    if (g_tablesBuilt) return true;
    for (CLRModeTable*& t : g_tables) {
        t = CLRCreateModeTable();
        if (!t) {
            FreeGlobalTables();
            return false;
        }
    }
    static const int kProofing[] = {2,  3,  6,  7,  8,  9,  10, 13, 14, 15, 21, 22, 28, 29,
                                    32, 33, 34, 35, 38, 39, 17, 18, 19, 20, 40, 41, 42, 43};
    for (int type : kProofing) CLRSetTransformMode(g_tables[CLR_TABLE_PROOFING], type, CLR_MODE_ENGINE);
    CLRSetTransformMode(g_tables[CLR_TABLE_MONITOR], CLR_XF_RGB_TO_MONITOR, CLR_MODE_ENGINE);
    CLRSetDocumentsModeTable(g_tables[CLR_TABLE_DOCUMENTS]);
    g_tablesBuilt = true;
    return true;
}

// The first open's global state, and its undoing when that open fails or
// the last context closes.
bool BeginGlobalState() {
    LoadWarningTexts();
    if (!BuildGlobalTables()) return false;
    CLRLoadHexPalette();
    return true;
}
void EndGlobalState() {
    CLRReleaseHexPalette();
    FreeGlobalTables();
    CLRFreeBooks();
}

void FreeContext(CLRColorContext* ctx) {
    CLRFreePaletteSet(&ctx->palettes);
    CLRFreeModeTable(ctx->modeTable);
    MemHandle* memory = ctx->memory;
    MemHandleUnlockFree(&memory);
}

bool HasDriveAndName(const char* path) {
    const char* name = strrchr(path, '\\');
    name = name ? name + 1 : path;
    const bool drive = (path[0] && path[1] == ':') || (path[0] == '\\' && path[1] == '\\');
    return drive && *name;
}

// False when memory ran out for the user palette or the user inks; a file
// that cannot be read only empties its palette (the reader warned).
bool InitContext(CLRColorContext* ctx, const char* iniPath, HWND window, int kind) {
    ctx->iniPath = ctx->iniText;
    lstrcpynA(ctx->iniText, iniPath, sizeof ctx->iniText);
    lstrcpynA(ctx->palettes.iniPath, iniPath, sizeof ctx->palettes.iniPath);
    ctx->customDir = ctx->customText;
    GetCustomDir(ctx->customText, sizeof ctx->customText);
    ctx->window = window;
    ctx->contextKind = static_cast<unsigned char>(kind);
    ctx->paletteDisplay = CLRIsPaletteDisplay();
    ctx->proofTable = 2;
    // The user palette: the INI file's key, made absolute against its
    // directory; a path without a drive or a name takes its name in the
    // custom directory.
    char path[MAX_PATH] = "";
    GetUserPalettePath(path, sizeof path, ctx->iniPath);
    if (!HasDriveAndName(path)) {
        const char* name = strrchr(path, '\\');
        name = name ? name + 1 : path;
        char joined[MAX_PATH];
        if (*name && BuildIniPath(ctx->customText, name, joined, sizeof joined))
            lstrcpynA(path, joined, sizeof path);
    }
    lstrcpynA(ctx->palettes.slots[0].path, path, sizeof ctx->palettes.slots[0].path);
    if (CLRLoadPaletteResult(&ctx->palettes, CLR_KIND_USER, path) == CLR_LOAD_NO_MEMORY) return false;
    if (ctx->paletteDisplay && window) PostMessageA(window, WM_QUERYNEWPALETTE, 0, 0);
    CLRInitPaletteSlots(&ctx->palettes);
    return CLRLoadUserInks() != 0;
}

}  // namespace

CLRColorContext* CLROpenColorContext(const char* iniPath, HWND window, int contextKind) {
    if (!iniPath) return nullptr;
    const bool first = g_openContexts == 0;
    if (first && !BeginGlobalState()) return nullptr;
    MemHandle* memory = nullptr;
    void* data = nullptr;
    CLRModeTable* table = nullptr;
    if (MemHandleAllocLock(&memory, &data, sizeof(CLRColorContext))) table = CLRCreateModeTable();
    if (!table) {
        MemHandleUnlockFree(&memory);
        // A failed first open leaves nothing of what it built.
        if (first) EndGlobalState();
        return nullptr;
    }
    CLRColorContext* ctx = static_cast<CLRColorContext*>(data);
    memset(ctx, 0, sizeof *ctx);
    ctx->memory = memory;
    // A new table's photo flag is clear; CLRSetPhotoFlag would store the
    // match mode's choice instead (1 under ProfileMatchMode 2).
    ctx->modeTable = table;
    CLRSelectHexachromeTable(0);
    if (!InitContext(ctx, iniPath, window, contextKind)) {
        // The user inks were not counted, so only the context goes.
        FreeContext(ctx);
        if (first) EndGlobalState();
        return nullptr;
    }
    if (++g_openContexts == 1) {
        g_cmykDisplayPercent = static_cast<int>(
            GetPrivateProfileIntA("Color Calibration", "CMYKDisplayPercent", 1, CLRColorIniPath()));
    }
    ctx->cmykDisplayPercent = g_cmykDisplayPercent;
    ctx->engineHandle = CLREngineHandle();
    return ctx;
}

void CLRCloseColorContext(CLRColorContext* context) {
    if (!context) return;
    CLRReleaseUserInks();
    FreeContext(context);
    if (g_openContexts > 0 && --g_openContexts == 0) EndGlobalState();
}

int CLROpenContextCount() { return g_openContexts; }

CLRModeTable* CLRContextModeTable(CLRColorContext* context) { return context ? context->modeTable : nullptr; }
CLRPaletteSet* CLRContextPalettes(CLRColorContext* context) { return context ? &context->palettes : nullptr; }
int CLRContextKind(const CLRColorContext* context) { return context ? context->contextKind : 0; }
int CLRContextCMYKDisplayPercent(const CLRColorContext* context) {
    return context ? context->cmykDisplayPercent : 0;
}
int CLRContextProofTable(const CLRColorContext* context) { return context ? context->proofTable : 0; }

CLRModeTable* CLRGlobalModeTable(int which) { return which >= 0 && which < 3 ? g_tables[which] : nullptr; }
int CLRGlobalTablesBuilt() { return g_tablesBuilt ? 1 : 0; }

const char* CLRColorIniPath() {
    // Made again on every call from the loaded configuration (which a test
    // may change), into the one static buffer.
    char config[MAX_PATH];
    if (GetConfigDir(config, sizeof config) <= 0 ||
        !BuildIniPath(config, "Color.ini", g_colorIni, sizeof g_colorIni))
        g_colorIni[0] = 0;
    return g_colorIni;
}

int CLRHasColorDir(char* buffer, int size) { return GetColorDir(buffer, size) > 0 && buffer[0]; }

int CLRStoreUserPalettePath(CLRColorContext* context) {
    if (!context) return 0;
    return SetUserPalettePath(context->palettes.slots[0].path, context->iniPath) != 0;
}

void CLRWarningBox(int type, const char* fileName) {
    if (!g_warnText[0][0]) LoadWarningTexts();
    const char* what = type == 1 ? g_warnText[2] : type == 2 ? g_warnText[3] : g_warnText[4];
    const std::string text =
        FormatResourceText<IDS_CLR_WARN_FORMAT>(g_warnText[1], what, fileName ? fileName : "");
    MessageBoxA(nullptr, text.c_str(), g_warnText[0], MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

int CLRIsPaletteDisplay() {
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    const int palette = GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE;
    const int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return palette && bits <= 8;
}

namespace {
int Swap(int* field, int value) {
    const int old = *field;
    *field = value;
    return old;
}
}  // namespace

int CLRGetFocoltoneAsSpot() { return CLRGetConvertSettings()->focoltoneAsSpot; }
int CLRSetFocoltoneAsSpot(int on) { return Swap(&CLRGetConvertSettings()->focoltoneAsSpot, on); }
int CLRGetToyoAsSpot() { return CLRGetConvertSettings()->toyoAsSpot; }
int CLRSetToyoAsSpot(int on) { return Swap(&CLRGetConvertSettings()->toyoAsSpot, on); }
int CLRGetDICAsSpot() { return CLRGetConvertSettings()->dicAsSpot; }
int CLRSetDICAsSpot(int on) { return Swap(&CLRGetConvertSettings()->dicAsSpot, on); }
int CLRGetCompSimsSeps() { return CLRGetConvertSettings()->compSimsSeps; }
int CLRSetCompSimsSeps(int on) { return Swap(&CLRGetConvertSettings()->compSimsSeps, on); }
int CLRGetShowSpotAsProcess() { return CLRGetConvertSettings()->showSpotAsProcess; }
int CLRSetShowSpotAsProcess(int on) { return Swap(&CLRGetConvertSettings()->showSpotAsProcess, on); }
int CLRGetGrayConvertsToK() { return CLRGetConvertSettings()->grayConvertsToCMYK_K; }
int CLRSetGrayConvertsToK(int on) { return Swap(&CLRGetConvertSettings()->grayConvertsToCMYK_K, on); }
int CLRSetColorCorrectText(int on) { return Swap(&CLRGetXformSettings()->colorCorrectText, on); }
