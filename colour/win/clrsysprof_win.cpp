// The system colour profile of the Windows build, read through the
// multimedia file functions.
#include "colour/clrsysprof.h"
#include "colour/resource.h"
#include "base/bytes.h"
#include "shared/base/loadstr.h"
#include "shared/dialogs/sharedcfg.h"

#include <windows.h>
#include <mmsystem.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum { kScanner, kMonitor, kComposite, kSeparations, kDevices };

// Offsets of the fields of "comh" and "head".
enum { kViaCmykWord = 548, kFlagsAt = 552, kProfileCmykWord = 560 };
const int kNameAt[kDevices] = {3672, 136, 1196, 2416};
const char* const kKeys[kDevices] = {"sICC", "mICC", "3ICC", "4ICC"};
const char* const kCopies[kDevices] = {CLR_SCANNER_COPY, CLR_MONITOR_COPY, CLR_PRNRGB_COPY, CLR_PRNCMYK_COPY};

uint8_t* g_comh = nullptr;  // the cached chunk
int g_flags[kDevices] = {1, 1, 1, 1};
bool g_copied[kDevices] = {};
int g_viaCmyk = -1;
int g_profileCmyk = -1;
bool g_read = false;
bool g_stateKnown = false;  // a library state (or the catalogue) has read the state
bool g_quiet = false;       // a read that shows no box
bool g_boxShown = false;
bool g_separationsOk = false, g_monitorPrinterOk = false, g_monitorOk = false, g_compositeOk = false;
char g_dirPath[CLR_PATH_SIZE];
int g_failWriteAt = 0;

int DeviceIndex(int deviceClass) {
    switch (deviceClass) {
        case CLR_CLASS_SCANNER:
            return kScanner;
        case CLR_CLASS_MONITOR:
            return kMonitor;
        case CLR_CLASS_COMPOSITE:
            return kComposite;
        case CLR_CLASS_SEPARATIONS:
            return kSeparations;
        default:
            return -1;
    }
}

HMMIO Handle(CLRSysProfFile f) { return reinterpret_cast<HMMIO>(f); }

// Reads the child chunk id of the open file's RIFF chunk whole into out
// (exactly size bytes); CLR_SP_OK or CLR_SP_UNREADABLE.
int ReadChunk(HMMIO file, FOURCC id, void* out, LONG size) {
    if (mmioSeek(file, 0, SEEK_SET) != 0) return CLR_SP_UNREADABLE;
    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('s', 'p', '7', '1');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return CLR_SP_UNREADABLE;
    MMCKINFO chunk = {};
    chunk.ckid = id;
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return CLR_SP_UNREADABLE;
    if (chunk.cksize < static_cast<DWORD>(size)) return CLR_SP_UNREADABLE;
    LONG n = mmioRead(file, static_cast<HPSTR>(out), size);
    mmioAscend(file, &chunk, 0);
    return n == size ? CLR_SP_OK : CLR_SP_UNREADABLE;
}

// Opens the system profile; null when it cannot.
HMMIO OpenSystemProfile() {
    char path[CLR_PATH_SIZE];
    if (!CLRGetSystemProfilePath(path)) return nullptr;
    CLRSysProfFile file = nullptr;
    int readOnly = 0;
    if (CLROpenSystemProfile(path, &file, &readOnly) != CLR_SP_OK) return nullptr;
    return Handle(file);
}

bool HasColorDir(char* dir, int size) { return GetColorDir(dir, size) > 0 && dir[0]; }

bool SamePath(const char* a, const char* b) {
    char fa[MAX_PATH], fb[MAX_PATH];
    if (!GetFullPathNameA(a, sizeof fa, fa, nullptr) || !GetFullPathNameA(b, sizeof fb, fb, nullptr))
        return false;
    return lstrcmpiA(fa, fb) == 0;
}

// A name of "head" that stays inside the colour directory: no drive, no
// root, no ".." part, and its full path starts with the directory's.
bool InsideColorDir(const char* name, const char* dir) {
    if (!name[0] || strchr(name, ':') || name[0] == '\\' || name[0] == '/') return false;
    for (const char* p = name; *p;) {
        const char* end = p;
        while (*end && *end != '\\' && *end != '/') ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    char joined[MAX_PATH * 2], full[MAX_PATH], fullDir[MAX_PATH];
    if (strlen(dir) + strlen(name) + 1 >= sizeof joined) return false;
    strcpy(joined, dir);
    strcat(joined, name);
    DWORD n = GetFullPathNameA(joined, sizeof full, full, nullptr);
    DWORD d = GetFullPathNameA(dir, sizeof fullDir, fullDir, nullptr);
    if (!n || n >= sizeof full || !d || d >= sizeof fullDir) return false;
    return n > d && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, full, d, fullDir, d) == CSTR_EQUAL;
}

}  // namespace

int CLRGetSystemProfilePath(char* buffer) {
    if (!buffer) return 0;
    buffer[0] = 0;
    char dir[CLR_PATH_SIZE], ini[CLR_PATH_SIZE], config[CLR_PATH_SIZE], name[CLR_PATH_SIZE];
    if (!HasColorDir(dir, sizeof dir)) return 0;
    name[0] = 0;
    if (GetConfigDir(config, sizeof config) > 0 && BuildIniPath(config, "Color.ini", ini, sizeof ini))
        GetPrivateProfileStringA("Color Calibration", "SystemColorProfile", CLR_SYSTEM_PROFILE_DEFAULT, name,
                                 sizeof name, ini);
    if (!name[0]) strcpy(name, CLR_SYSTEM_PROFILE_DEFAULT);
    return BuildIniPath(dir, name, buffer, CLR_PATH_SIZE);
}

int CLROpenSystemProfile(const char* path, CLRSysProfFile* fileOut, int* readOnlyOut) {
    if (fileOut) *fileOut = nullptr;
    if (readOnlyOut) *readOnlyOut = 0;
    if (!path || !fileOut || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return CLR_SP_MISSING;
    HMMIO file = mmioOpenA(const_cast<char*>(path), nullptr, MMIO_READWRITE | MMIO_DENYNONE);
    if (!file) {
        file = mmioOpenA(const_cast<char*>(path), nullptr, MMIO_READ | MMIO_DENYNONE);
        if (!file) return CLR_SP_MISSING;
        if (readOnlyOut) *readOnlyOut = 1;
    }
    MMCKINFO first = {};
    if (mmioDescend(file, &first, nullptr, 0) != MMSYSERR_NOERROR || first.ckid != FOURCC_RIFF ||
        first.fccType != mmioFOURCC('s', 'p', '7', '1')) {
        mmioClose(file, 0);
        return CLR_SP_FOREIGN;
    }
    *fileOut = reinterpret_cast<CLRSysProfFile>(file);
    return CLR_SP_OK;
}

void CLRCloseSystemProfile(CLRSysProfFile file) {
    if (file) mmioClose(Handle(file), 0);
}

int CLRGetSystemProfileHeader(uint8_t* headerOut) {
    HMMIO file = OpenSystemProfile();
    if (!file) {
        if (g_comh) {
            if (headerOut) memcpy(headerOut, g_comh, CLR_COMH_SIZE);
            return 1;
        }
        if (!g_boxShown && !g_quiet) {
            g_boxShown = true;
            MessageBoxA(nullptr, LoadStr(IDS_CLR_SYSPROF_MISSING), LoadStr(IDS_CLR_SYSPROF_CAPTION),
                        MB_OK | MB_ICONERROR);
        }
        return 0;
    }
    uint8_t chunk[CLR_COMH_SIZE];
    int status = ReadChunk(file, mmioFOURCC('c', 'o', 'm', 'h'), chunk, sizeof chunk);
    mmioClose(file, 0);
    if (status != CLR_SP_OK) return 0;
    if (!g_comh) {
        g_comh = static_cast<uint8_t*>(malloc(CLR_COMH_SIZE));
        if (!g_comh) return 0;
    }
    memcpy(g_comh, chunk, CLR_COMH_SIZE);
    if (headerOut) memcpy(headerOut, chunk, CLR_COMH_SIZE);
    return 1;
}

int CLRGetDeviceProfileName(int deviceClass, char* buffer, int fullPath) {
    if (!buffer) return 0;
    buffer[0] = 0;
    int d = DeviceIndex(deviceClass);
    if (d < 0 || !CLRGetSystemProfileHeader(nullptr)) return 0;
    if (g_flags[d] == 1) CLRReadDeviceFlags();
    HMMIO file = OpenSystemProfile();
    if (!file) return 0;
    uint8_t head[CLR_HEAD_SIZE];
    int status = ReadChunk(file, mmioFOURCC('h', 'e', 'a', 'd'), head, sizeof head);
    mmioClose(file, 0);
    if (status != CLR_SP_OK) return 0;
    if (g_flags[d] != 2) return 1;
    // The name ends within its room: before the next field, the chunk's end
    // and the path size; one that does not is no name.
    int limit = CLR_HEAD_SIZE - kNameAt[d];
    for (int other : kNameAt)
        if (other > kNameAt[d] && other - kNameAt[d] < limit) limit = other - kNameAt[d];
    if (limit > CLR_PATH_SIZE) limit = CLR_PATH_SIZE;
    const char* name = reinterpret_cast<const char*>(head + kNameAt[d]);
    const void* end = memchr(name, 0, limit);
    char dir[CLR_PATH_SIZE];
    if (!end || !HasColorDir(dir, sizeof dir) || !InsideColorDir(name, dir)) return 1;
    if (!fullPath) {
        strcpy(buffer, name);
        return 1;
    }
    if (!BuildIniPath(dir, name, buffer, CLR_PATH_SIZE)) buffer[0] = 0;
    return 1;
}

int CLRCopyDeviceProfile(int deviceClass, const char* copyPath) {
    char source[CLR_PATH_SIZE];
    if (!copyPath || !CLRGetDeviceProfileName(deviceClass, source, 1) || !source[0]) return 0;
    // A system profile that names the copy itself has its copy already.
    if (SamePath(source, copyPath)) return GetFileAttributesA(source) != INVALID_FILE_ATTRIBUTES;
    FILE* in = fopen(source, "rb");
    if (!in) return 0;
    FILE* out = fopen(copyPath, "wb");
    if (!out) {
        fclose(in);
        return 0;
    }
    char block[1024];
    bool ok = true;
    size_t n;
    for (int written = 1; (n = fread(block, 1, sizeof block, in)) > 0; ++written)
        if (written == g_failWriteAt || fwrite(block, 1, n, out) != n) {
            ok = false;
            break;
        }
    ok = ok && !ferror(in) && feof(in);
    fclose(in);
    if (fclose(out) != 0) ok = false;
    if (!ok) DeleteFileA(copyPath);
    return ok;
}

int CLREnsureDeviceProfile(int deviceClass) {
    int d = DeviceIndex(deviceClass);
    if (d < 0) return CLR_SP_COPY_FAILED;
    if (g_copied[d]) return CLR_SP_OK;
    char copy[CLR_PATH_SIZE];
    lstrcpynA(copy, CLRColorDirPath(kCopies[d]), sizeof copy);
    if (!copy[0] || !CLRCopyDeviceProfile(deviceClass, copy)) return CLR_SP_COPY_FAILED;
    g_copied[d] = true;
    return CLR_SP_OK;
}

const char* CLRDeviceCopyName(int deviceClass) {
    int d = DeviceIndex(deviceClass);
    return d < 0 ? nullptr : kCopies[d];
}

const char* CLRDeviceKey(int deviceClass) {
    int d = DeviceIndex(deviceClass);
    return d < 0 ? nullptr : kKeys[d];
}

const char* CLRColorDirPath(const char* fileName) {
    char dir[CLR_PATH_SIZE];
    if (!fileName) fileName = "";
    if (!HasColorDir(dir, sizeof dir)) {
        lstrcpynA(g_dirPath, fileName, sizeof g_dirPath);
    } else if (!BuildIniPath(dir, fileName, g_dirPath, sizeof g_dirPath)) {
        g_dirPath[0] = 0;
    }
    return g_dirPath;
}

void CLRReadDeviceFlags() {
    for (int& f : g_flags) f = 2;
    uint8_t comh[CLR_COMH_SIZE];
    if (g_read && CLRGetSystemProfileHeader(comh))
        for (int d = 0; d < kDevices; ++d) g_flags[d] = comh[kFlagsAt + d];
}

namespace {
int ProfileOn(int d) {
    if (g_flags[d] == 1) CLRReadDeviceFlags();
    return g_flags[d] != 3;
}

int ComhWord(int at, int unreadable) {
    uint8_t comh[CLR_COMH_SIZE];
    if (!CLRGetSystemProfileHeader(comh)) return unreadable;
    return static_cast<int32_t>(halvo::ByteView(comh, sizeof comh).Le32Or(static_cast<size_t>(at), 0));
}
}  // namespace

int CLRMonitorProfileOn() { return ProfileOn(kMonitor); }
int CLRCompositeProfileOn() { return ProfileOn(kComposite); }
int CLRSeparationsProfileOn() { return ProfileOn(kSeparations); }
int CLRPrinterProfileOn(int separations) {
    return separations ? CLRSeparationsProfileOn() : CLRCompositeProfileOn();
}

int CLRCompositeViaCMYK() {
    if (g_viaCmyk == -1) g_viaCmyk = ComhWord(kViaCmykWord, 0);
    return g_viaCmyk == 1;
}

int CLRCompositeProfileCMYK() {
    if (g_profileCmyk == -1) g_profileCmyk = ComhWord(kProfileCmykWord, 1);
    return g_profileCmyk == 0;
}

void CLRResetSystemProfileFlags() {
    g_viaCmyk = g_profileCmyk = -1;
    for (int& f : g_flags) f = 1;
}

int CLRReadSystemProfileState() {
    g_read = CLRGetSystemProfileHeader(nullptr) != 0;
    g_stateKnown = true;
    return g_read;
}

int CLRSystemProfileReadOnce() {
    if (!g_stateKnown) {
        g_quiet = true;
        CLRReadSystemProfileState();
        g_quiet = false;
    }
    return g_read;
}

int CLRSystemProfileRead() { return g_read; }

void CLRSetAvailabilityFlags() {
    bool monitor = CLRMonitorProfileOn() != 0, composite = CLRCompositeProfileOn() != 0,
         separations = CLRSeparationsProfileOn() != 0;
    g_separationsOk = g_read && separations;
    g_monitorOk = g_read && monitor;
    g_compositeOk = g_read && composite;
    g_monitorPrinterOk = g_read && monitor && (composite || separations);
}

int CLRSeparationsAvailable() { return g_separationsOk; }
int CLRMonitorWithPrinterAvailable() { return g_monitorPrinterOk; }
int CLRMonitorAvailable() { return g_monitorOk; }
int CLRCompositeAvailable() { return g_compositeOk; }

void CLRFreeSystemProfileState() {
    free(g_comh);
    g_comh = nullptr;
}

void CLRFailCopyWriteForTesting(int block) { g_failWriteAt = block; }

void CLRForgetSystemProfileForTesting() {
    CLRFreeSystemProfileState();
    CLRResetSystemProfileFlags();
    for (bool& c : g_copied) c = false;
    g_read = g_boxShown = g_stateKnown = false;
    g_separationsOk = g_monitorPrinterOk = g_monitorOk = g_compositeOk = false;
}
