#include "colour/clrcontext.h"
#include "shared/sharedcfg.h"
#include "shared/utils.h"
#include <cstring>
#include <new>

// The context holds what it was opened with; palettes, inks and transform
// modes hang off it as the library grows.
struct CLRColorContext {
    char iniPath[MAX_PATH_LEN];
    char customDir[MAX_PATH_LEN];
    HWND window;
    unsigned char contextKind;
};

namespace {
int g_openContexts = 0;
}

CLRColorContext* CLROpenColorContext(const char* iniPath, HWND window, int contextKind) {
    if (!iniPath) return nullptr;
    CLRColorContext* ctx = new (std::nothrow) CLRColorContext();
    if (!ctx) return nullptr;
    lstrcpynA(ctx->iniPath, iniPath, sizeof ctx->iniPath);
    GetCustomDir(ctx->customDir, sizeof ctx->customDir);
    ctx->window = window;
    ctx->contextKind = (unsigned char)contextKind;
    ++g_openContexts;
    return ctx;
}

void CLRCloseColorContext(CLRColorContext* context) {
    if (!context) return;
    delete context;
    --g_openContexts;
}

int CLROpenContextCount() { return g_openContexts; }
