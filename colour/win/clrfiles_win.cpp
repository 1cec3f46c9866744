// The Windows host's system layer: the suite configuration's directories,
// files through the multimedia file functions, the library's warning box,
// the resource library's strings, the fatal error box and the busy cursor.
#include "colour/win/clrcontext.h"
#include "colour/clrplatform.h"
#include "colour/win/clrwinhost.h"
#include "shared/dialogs/busycursor.h"
#include "shared/base/loadstr.h"
#include "shared/base/msgbox.h"
#include "shared/dialogs/sharedcfg.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

int DataDir(char* out, int size) { return GetDataDir(out, size) > 0; }
int CustomDir(char* out, int size) { return GetCustomDir(out, size) > 0; }

int FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

int ReadWhole(const char* path, std::vector<uint8_t>* out) {
    HMMIO file = mmioOpenA(const_cast<char*>(path), nullptr, MMIO_READ | MMIO_DENYWRITE);
    if (!file) return 0;
    out->clear();
    char chunk[4096];
    LONG n;
    while ((n = mmioRead(file, chunk, sizeof chunk)) > 0) out->insert(out->end(), chunk, chunk + n);
    mmioClose(file, 0);
    return n < 0 ? 0 : 1;
}

int WriteWhole(const char* path, const uint8_t* data, size_t size) {
    HMMIO file = mmioOpenA(const_cast<char*>(path), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_EXCLUSIVE);
    if (!file) return 0;
    LONG n = size ? mmioWrite(file, reinterpret_cast<const char*>(data), static_cast<LONG>(size)) : 0;
    mmioClose(file, 0);
    return n == static_cast<LONG>(size);
}

// The kinds are the box's types: 1 cannot be opened, 2 cannot be created,
// 3 any other fault (a foreign file).
void WarnFile(int kind, const char* path) { CLRWarningBox(kind, path); }

const char* String(unsigned id) { return LoadStr(id); }

void Fatal(int code, const char* module, int line) { FatalErrorBox(code, module, line, module, 1); }

int GetPalettePath(const char* iniFile, char* out, int size) {
    return GetUserPalettePath(out, size, iniFile) > 0;
}
int SetPalettePath(const char* iniFile, const char* path) { return SetUserPalettePath(path, iniFile) != 0; }

const CLRSystem kWindows = {DataDir,         CustomDir,      FileExists,   ReadWhole,      WriteWhole,
                            WarnFile,        String,         Fatal,        GetPalettePath, SetPalettePath,
                            BeginBusyCursor, StepBusyCursor, EndBusyCursor};

}  // namespace

const CLRSystem* CLRWindowsSystem() { return &kWindows; }
