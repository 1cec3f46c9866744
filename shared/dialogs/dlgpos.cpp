#include "shared/dialogs/dlgpos.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <commctrl.h>
#include <prsht.h>

#include "shared/base/codepage.h"
#include "shared/base/winutils.h"

namespace {
const char kSection[] = "DlgPosition";
const int kVirtualWidth = 640, kVirtualHeight = 480;
const int kValueChars = 128, kCaptionChars = 39;

DlgPositionEntry* g_entries = nullptr;
int g_sizeFlag = 0;

std::string IdKey(UINT id) { return std::to_string(id); }

// The stored value of the key; empty when there is none.
std::string ReadValue(const DlgPositionEntry* entry, const char* key) {
    char value[kValueChars + 1] = "";
    GetPrivateProfileStringA(kSection, key, "", value, sizeof value, entry->iniPath.c_str());
    return value;
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }
}  // namespace

int RegisterDlgPositionFile(HINSTANCE instance, const char* iniPath, int sizeFlag) {
    UnregisterDlgPositionFile(instance);
    g_entries = new DlgPositionEntry{instance, iniPath ? iniPath : "", g_entries};
    g_sizeFlag = sizeFlag ? 1 : 0;
    return 1;
}

int UnregisterDlgPositionFile(HINSTANCE instance) {
    for (DlgPositionEntry** p = &g_entries; *p; p = &(*p)->next) {
        if ((*p)->instance == instance) {
            DlgPositionEntry* gone = *p;
            *p = gone->next;
            delete gone;
            return 1;
        }
    }
    return 0;
}

const DlgPositionEntry* FindDlgPositionEntry(HINSTANCE instance) {
    for (const DlgPositionEntry* e = g_entries; e; e = e->next) {
        if (e->instance == instance) return e;
    }
    return nullptr;
}

int DlgPositionField(const char* value, int n) {
    const char* p = value;
    for (int i = 0; i < n; ++i) {
        p = strchr(p, ';');
        if (!p) return 0;
        ++p;
    }
    // A hand-edited value far outside the virtual screen counts as its edge
    // region, so that scaling it to the screen cannot overflow.
    long field = strtol(p, nullptr, 10);
    const long kLimit = 100000;
    return (int)(field < -kLimit ? -kLimit : field > kLimit ? kLimit : field);
}

int SaveDlgPosition(HINSTANCE instance, HWND window, const char* key) {
    const DlgPositionEntry* entry = FindDlgPositionEntry(instance);
    if (!entry) return 0;
    RECT r;
    GetWindowRect(window, &r);
    int w = ScreenWidth(), h = ScreenHeight();
    if (w <= 0 || h <= 0) return 0;
    int tab = -1;
    if (HWND tabs = (HWND)SendMessageA(window, PSM_GETTABCONTROL, 0, 0))
        tab = (int)SendMessageA(tabs, TCM_GETCURSEL, 0, 0);
    char value[kValueChars + 1];
    int n;
    if (g_sizeFlag)
        n = snprintf(value, sizeof value, "%d;%d;%d;%d;%d;", (int)(r.left * kVirtualWidth / w),
                     (int)(r.top * kVirtualHeight / h), tab, (int)(r.right * kVirtualWidth / w),
                     (int)(r.bottom * kVirtualHeight / h));
    else
        n = snprintf(value, sizeof value, "%d;%d;%d;", (int)(r.left * kVirtualWidth / w),
                     (int)(r.top * kVirtualHeight / h), tab);
    char caption[kCaptionChars + 1] = "";
    GetWindowTextA(window, caption, sizeof caption);
    CodePageCopyCut(value + n, (int)sizeof value - n, caption);
    return WritePrivateProfileStringA(kSection, key, value, entry->iniPath.c_str()) ? 1 : 0;
}

int SaveDlgPositionById(HINSTANCE instance, HWND window, UINT id) {
    return SaveDlgPosition(instance, window, IdKey(id).c_str());
}

int RestoreDlgPosition(HINSTANCE instance, HWND window, const char* key) {
    const DlgPositionEntry* entry = FindDlgPositionEntry(instance);
    std::string value = entry ? ReadValue(entry, key) : std::string();
    if (value.empty()) {
        CenterWindowOnOwnParent(window);
        return 0;
    }
    int w = ScreenWidth(), h = ScreenHeight();
    int left = DlgPositionField(value.c_str(), 0) * w / kVirtualWidth;
    int top = DlgPositionField(value.c_str(), 1) * h / kVirtualHeight;
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (g_sizeFlag) {
        width = DlgPositionField(value.c_str(), 3) * w / kVirtualWidth - left;
        height = DlgPositionField(value.c_str(), 4) * h / kVirtualHeight - top;
    } else {
        flags |= SWP_NOSIZE;
    }
    // A place stored on a larger screen, or edited by hand, may lie off this
    // one: the window is kept wholly on the screen (its top left corner
    // first when it is larger than the screen).
    if (left + width > w) left = w - width;
    if (top + height > h) top = h - height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    SetWindowPos(window, nullptr, left, top, width, height, flags);
    return 1;
}

int RestoreDlgPositionById(HINSTANCE instance, HWND window, UINT id) {
    return RestoreDlgPosition(instance, window, IdKey(id).c_str());
}

int GetDlgPositionTab(HINSTANCE instance, const char* key) {
    const DlgPositionEntry* entry = FindDlgPositionEntry(instance);
    if (!entry) return 0;
    std::string value = ReadValue(entry, key);
    if (value.empty()) return -1;
    return DlgPositionField(value.c_str(), 2);
}

int GetDlgPositionTabById(HINSTANCE instance, UINT id) {
    return GetDlgPositionTab(instance, IdKey(id).c_str());
}
