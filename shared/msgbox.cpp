#include "shared/msgbox.h"
#include "shared/loadstr.h"
#include <windows.h>
#include <cstdio>
#include <cstring>

namespace {
// Filled by InitErrorStrings; empty until then.
char g_errorCaptionFormat[260];
char g_errorTextFlagged[260];
char g_errorText[260];
char g_errorDefaultModule[260];
} // namespace

void InitErrorStrings() {
    HINSTANCE h = GetResourceInstance();
    char* buffers[4] = {g_errorCaptionFormat, g_errorTextFlagged, g_errorText, g_errorDefaultModule};
    for (UINT i = 0; i < 4; ++i) {
        if (LoadStringA(h, 20848 + i, buffers[i], 260) <= 0) buffers[i][0] = '\0';
    }
}

int FatalErrorBox(int code, const char* sourceFile, int line, const char* moduleName, int flag) {
    char source[260];
    lstrcpynA(source, sourceFile ? sourceFile : "", sizeof source);
    if (char* dot = strchr(source, '.')) *dot = '\0';
    CharUpperA(source);

    char caption[260];
    snprintf(caption, sizeof caption, g_errorCaptionFormat,
             moduleName ? moduleName : g_errorDefaultModule, code, source, line);

    MessageBeep(MB_ICONHAND);
    return MessageBoxA(nullptr, flag ? g_errorTextFlagged : g_errorText, caption,
                       MB_SYSTEMMODAL | MB_ICONHAND | MB_OK);
}
