#include "shared/msgbox.h"
#include <windows.h>
#include <cstdio>
#include <cstring>

// Filled by InitErrorStrings; empty until then.
char g_errorCaptionFormat[260];
char g_errorTextFlagged[260];
char g_errorText[260];
char g_errorDefaultModule[260];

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
