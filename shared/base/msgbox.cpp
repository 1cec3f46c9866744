#include "shared/base/msgbox.h"
#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include <windows.h>
#include <cstring>

namespace {
// Filled by InitErrorStrings; empty until then.
char g_errorCaptionFormat[260];
char g_errorTextFlagged[260];
char g_errorText[260];
char g_errorDefaultModule[260];
}  // namespace

void InitErrorStrings() {
    HINSTANCE h = GetResourceInstance();
    const struct {
        UINT id;
        char* buffer;
    } texts[] = {{IDS_FATAL_CAPTION, g_errorCaptionFormat},
                 {IDS_FATAL_TEXT_COLOUR, g_errorTextFlagged},
                 {IDS_FATAL_TEXT, g_errorText},
                 {IDS_FATAL_DEFAULT_MODULE, g_errorDefaultModule}};
    for (const auto& t : texts) {
        if (LoadStringA(h, t.id, t.buffer, 260) <= 0) t.buffer[0] = '\0';
    }
}

int FatalErrorBox(int code, const char* sourceFile, int line, const char* moduleName, int flag) {
    char source[260];
    CodePageCopyCut(source, sizeof source, sourceFile ? sourceFile : "");
    // "." is never the trail byte of a double-byte character.
    if (char* dot = strchr(source, '.')) *dot = '\0';
    CharUpperA(source);

    char caption[260];
    CodePageCopyCut(
        caption, sizeof caption,
        FormatResourceText<IDS_FATAL_CAPTION>(
            g_errorCaptionFormat, moduleName ? moduleName : g_errorDefaultModule, code, source, line)
            .c_str());

    MessageBeep(MB_ICONHAND);
    return MessageBoxA(nullptr, flag ? g_errorTextFlagged : g_errorText, caption,
                       MB_SYSTEMMODAL | MB_ICONHAND | MB_OK);
}
