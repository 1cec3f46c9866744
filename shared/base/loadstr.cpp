#include "shared/base/loadstr.h"
#include "base/resfmt.h"
#include "platform/afx/afxwin.h"
#include "shared/base/codepage.h"
#include "shared/base/utils.h"
#include <cstdio>
#include <cstring>

HINSTANCE hResourceInstance = nullptr;
HINSTANCE hAppInstance = nullptr;

namespace {
char g_ring[LOADSTR_RING_SIZE];
int g_ringPos = 0;

// No drive, no directory: walked by characters, since the trail byte of a
// double-byte character may be 0x5C.
bool IsBareName(const char* name) {
    for (const char* p = name; *p; p = CodePageNext(p)) {
        if (IsPathSeparator(p) || *p == ':') return false;
    }
    return true;
}
}  // namespace

int GetPathBesideProgram(const char* fileName, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    size_t nameLen = strlen(fileName);
    // Only a bare name is placed beside the program; a caller's path stands.
    if (!IsBareName(fileName)) {
        if (nameLen >= (size_t)outSize) return 0;
        memcpy(out, fileName, nameLen + 1);
        return 1;
    }
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(hAppInstance, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 0;
    char dir[MAX_PATH_LEN];
    if (!SplitPath(module, dir, nullptr)) return 0;
    size_t dirLen = strlen(dir);
    if (dirLen + nameLen >= (size_t)outSize) return 0;
    memcpy(out, dir, dirLen);
    memcpy(out + dirLen, fileName, nameLen + 1);
    return 1;
}

HINSTANCE LoadResourceLibrary(const char* fileName) {
    if (!fileName) fileName = "";
    char path[MAX_PATH];
    HINSTANCE h = nullptr;
    if (*fileName && GetPathBesideProgram(fileName, path, sizeof path)) {
        UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        h = LoadLibraryA(path);
        SetErrorMode(oldMode);
    }
    if (!h) {
        char text[400];
        snprintf(text, sizeof text, "Unable to load resource DLL \n%s!", fileName);
        MessageBoxA(nullptr, text, "Initialization Error", MB_TASKMODAL | MB_ICONWARNING | MB_OK);
    }
    return h;
}

HINSTANCE GetProgramInstance() {
    if (hAppInstance) return hAppInstance;
    HINSTANCE h = AfxGetInstanceHandle();
    return h ? h : GetModuleHandleA(nullptr);
}

HINSTANCE GetResourceInstance() { return hResourceInstance ? hResourceInstance : AfxGetResourceHandle(); }

const char* LoadStr(UINT id) {
    char* p = g_ring + g_ringPos;
    HINSTANCE tried = GetResourceInstance();
    int n = LoadStringA(tried, id, p, LOADSTR_MAX_CHARS);
    if (n <= 0) {
        n = 0;
        p[0] = '\0';
        HINSTANCE program = GetProgramInstance();
        if (program != tried) {
            n = LoadStringA(program, id, p, LOADSTR_MAX_CHARS);
            if (n <= 0) {
                n = 0;
                p[0] = '\0';
            }
        }
    }
    g_ringPos += n + 1;
    if (g_ringPos > LOADSTR_WRAP_AFTER) g_ringPos = 0;
    return p;
}

// The text behind FormatResource: the loaded string of the resource library.
const char* resfmt_detail::LoadFormatText(unsigned id) { return LoadStr(id); }
