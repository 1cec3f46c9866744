#include "shared/dialogs/sharedcfg.h"
#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/base/utils.h"
#include "shared/base/winutils.h"
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kDefaultProductKey[] = "Lorantix\\8.0";
const char kProductKeyVariable[] = "HALVO_PRODUCT_KEY";
const char kRegistryRoot[] = "SOFTWARE\\Halvo\\";
const char kValueName[] = "ConfigDir";
// The longest product key whose registry key still fits a path buffer (the
// subkey that the messages name).
const size_t kMaxProductKey = MAX_PATH_LEN - 1 - (sizeof kRegistryRoot - 1);

struct DirCache {
    char text[MAX_PATH_LEN];
    int length;
};

struct SharedConfig {
    int loaded;
    char configDir[MAX_PATH_LEN];
    char registrySubkey[MAX_PATH_LEN];
    char appIni[MAX_PATH_LEN];
    char printerIni[MAX_PATH_LEN];
    char fontIni[MAX_PATH_LEN];
    DirCache customDir, dataDir, colorDir, programsDir;
    int look3d;
    int look3dComputed;
    char productKey[MAX_PATH_LEN];
};

// Nothing loaded; every directory key still to be read.
const SharedConfig kNotLoaded = {0, "", "", "", "", "", {"", -1}, {"", -1}, {"", -1}, {"", -1}, 0, 0, ""};
SharedConfig g_cfg = kNotLoaded;

void ShowConfigMessage(const char* text) {
    MessageBoxA(nullptr, text, "Halvo", MB_TASKMODAL | MB_ICONWARNING | MB_OK);
}

// The INI file is there: an attribute query, which does not open it.
bool FileExists(const char* path) {
    DWORD attr = GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowIniMissing() {
    char caption[30] = "";
    char format[255] = "";
    LoadStringA(GetResourceInstance(), IDS_CFG_CAPTION, caption, sizeof caption);
    LoadStringA(GetResourceInstance(), IDS_CFG_INI_MISSING, format, sizeof format);
    char text[256];
    CodePageCopyCut(
        text, sizeof text,
        FormatResourceText<IDS_CFG_INI_MISSING>(format, g_cfg.appIni, g_cfg.registrySubkey, kValueName)
            .c_str());
    MessageBoxA(nullptr, text, caption, MB_TASKMODAL | MB_ICONWARNING | MB_OK);
}

}  // namespace

int SetProductKey(const char* productKey) {
    if (!productKey) productKey = "";
    if (strlen(productKey) > kMaxProductKey) return 0;
    strcpy(g_cfg.productKey, productKey);
    return 1;
}

const char* GetProductKey() {
    if (g_cfg.productKey[0]) return g_cfg.productKey;
    static char env[kMaxProductKey + 1];
    DWORD n = GetEnvironmentVariableA(kProductKeyVariable, env, sizeof env);
    // Too long for the buffer, n is the size it would need: a cut key would
    // name another product's configuration, so it is refused.
    if (n > kMaxProductKey) return nullptr;
    if (n > 0) return env;
    return kDefaultProductKey;
}

int QueryRegistryConfigDir(char* dir, int dirSize, char* subkey, int subkeySize) {
    if (dirSize > 0) dir[0] = '\0';
    const char* productKey = GetProductKey();
    if (!productKey) {
        // No key was tried.
        if (subkeySize > 0) subkey[0] = '\0';
        return 0;
    }
    char key[MAX_PATH_LEN];
    snprintf(key, sizeof key, "%s%s", kRegistryRoot, productKey);
    CodePageCopyCut(subkey, subkeySize, key);

    HKEY h;
    // One byte beyond the value's 260, for the terminator that a value of
    // another type may lack.
    BYTE value[MAX_PATH_LEN + 1];
    DWORD size = MAX_PATH_LEN;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &h);
    if (rc == ERROR_SUCCESS) {
        rc = RegQueryValueExA(h, kValueName, nullptr, nullptr, value, &size);
        RegCloseKey(h);
    }
    if (rc != ERROR_SUCCESS) return 0;
    // Any type is accepted; the value counts as text up to its terminator.
    if (size > MAX_PATH_LEN) size = MAX_PATH_LEN;
    value[size] = '\0';
    CodePageCopyCut(dir, dirSize, reinterpret_cast<char*>(value));
    return 1;
}

int BuildIniPath(const char* dir, const char* fileName, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    std::vector<char> path(strlen(dir) + strlen(fileName) + 2);
    strcpy(path.data(), dir);
    AddTrailingBackslash(path.data());
    strcat(path.data(), fileName);
    if (strlen(path.data()) > (size_t)outSize - 1) return 0;
    strcpy(out, path.data());
    return 1;
}

int LoadSharedConfig(int showMessages) {
    if (g_cfg.loaded) return 1;
    if (!QueryRegistryConfigDir(g_cfg.configDir, sizeof g_cfg.configDir, g_cfg.registrySubkey,
                                sizeof g_cfg.registrySubkey)) {
        if (showMessages) {
            char text[256];
            if (!GetProductKey()) {
                snprintf(text, sizeof text,
                         "The environment variable %s holds a product key longer than %d characters. "
                         "The suite's configuration cannot be looked up.",
                         kProductKeyVariable, static_cast<int>(kMaxProductKey));
            } else {
                snprintf(text, sizeof text,
                         "Key: \"HKEY_LOCAL_MACHINE\\%s\"  Value: \"%s\"  not found in the Registry.",
                         g_cfg.registrySubkey, kValueName);
            }
            ShowConfigMessage(text);
        }
        return 0;
    }
    // The directory needs room for its backslash and the file names after it;
    // a path that does not fit fails the load instead of naming another file.
    auto iniMissing = [showMessages] {
        if (showMessages) ShowIniMissing();
        g_cfg.configDir[0] = '\0';
        return 0;
    };
    bool fits = strlen(g_cfg.configDir) < MAX_PATH_LEN - 1;
    if (fits) AddTrailingBackslash(g_cfg.configDir);
    if (!fits || !BuildIniPath(g_cfg.configDir, "halvoapp.ini", g_cfg.appIni, sizeof g_cfg.appIni)) {
        snprintf(g_cfg.appIni, sizeof g_cfg.appIni, "%.*s", MAX_PATH_LEN - 1, g_cfg.configDir);
        return iniMissing();
    }
    if (!FileExists(g_cfg.appIni)) return iniMissing();
    // Read only once loaded, so a failure here leaves nothing half set.
    if (!BuildIniPath(g_cfg.configDir, "halvoprn.ini", g_cfg.printerIni, sizeof g_cfg.printerIni) ||
        !BuildIniPath(g_cfg.configDir, "halvofnt.ini", g_cfg.fontIni, sizeof g_cfg.fontIni))
        return iniMissing();
    g_cfg.loaded = 1;
    return 1;
}

int InitSharedConfig() { return LoadSharedConfig(1); }

int GetConfigDir(char* out, int outSize) {
    if (!g_cfg.loaded) LoadSharedConfig(1);
    return CodePageCopyCut(out, outSize, g_cfg.configDir);
}

const char* GetAppIniPath() { return g_cfg.appIni; }
const char* GetPrinterIniPath() { return g_cfg.loaded ? g_cfg.printerIni : ""; }
const char* GetFontIniPath() { return g_cfg.loaded ? g_cfg.fontIni : ""; }

int GetConfigDirKey(char* out, int outSize, char* cache, int* cacheLength, int cacheSize,
                    const char* keyName) {
    if (!g_cfg.loaded) LoadSharedConfig(1);
    if (*cacheLength == -1) {
        int n = GetIniPath("Config", keyName, g_cfg.configDir, cache, cacheSize, g_cfg.appIni);
        if (n != 0 && !EndsInPathSeparator(cache, n)) {
            // An added backslash must fit too, else the value counts as too long.
            n = n + 1 < cacheSize ? AddTrailingBackslashN(cache, n) : 0;
        }
        if (n == 0) cache[0] = '\0';
        *cacheLength = n;
    }
    return CodePageCopyCut(out, outSize, cache);
}

int GetCustomDir(char* out, int outSize) {
    return GetConfigDirKey(out, outSize, g_cfg.customDir.text, &g_cfg.customDir.length, MAX_PATH_LEN,
                           "CustomDir");
}

int GetDataDir(char* out, int outSize) {
    return GetConfigDirKey(out, outSize, g_cfg.dataDir.text, &g_cfg.dataDir.length, MAX_PATH_LEN, "DataDir");
}

int GetColorDir(char* out, int outSize) {
    return GetConfigDirKey(out, outSize, g_cfg.colorDir.text, &g_cfg.colorDir.length, MAX_PATH_LEN,
                           "ColorDir");
}

int GetProgramsDir(char* out, int outSize) {
    return GetConfigDirKey(out, outSize, g_cfg.programsDir.text, &g_cfg.programsDir.length, MAX_PATH_LEN,
                           "ProgramsDir");
}

int GetUserPalettePath(char* out, int outSize, const char* iniFile) {
    if (!g_cfg.loaded) LoadSharedConfig(1);
    // Without a custom directory (nothing loaded, or a CustomDir that does not
    // fit) there is no default: a bare "quelmark.cpl" would name a file of
    // the current directory. A default too long for a path is refused by
    // GetIniPath like a value that is.
    char custom[MAX_PATH_LEN];
    char defaultPath[MAX_PATH_LEN + 16] = "";
    if (GetCustomDir(custom, sizeof custom) > 0)
        snprintf(defaultPath, sizeof defaultPath, "%squelmark.cpl", custom);
    char path[MAX_PATH_LEN];
    int n = GetIniPath("Configuration", "UserPalette", defaultPath, path, sizeof path, iniFile);
    if (n <= 0 || n >= outSize) return 0;  // out stays as the caller had it
    memcpy(out, path, static_cast<size_t>(n) + 1);
    return n;
}

int SetUserPalettePath(const char* palettePath, const char* iniFile) {
    if (!g_cfg.loaded) LoadSharedConfig(1);
    return WriteIniPath("Configuration", "UserPalette", palettePath, iniFile);
}

int Is3DLookEnabled() {
    if (g_cfg.look3dComputed) return g_cfg.look3d;
    if (!g_cfg.loaded) LoadSharedConfig(0);
    int flag = 1;
    if (g_cfg.loaded) flag = GetPrivateProfileIntA("Debug", "3DLook", 1, g_cfg.appIni) != 0;
    if (GetDisplayColorCount() < 16) flag = 0;
    g_cfg.look3d = flag;
    g_cfg.look3dComputed = 1;
    return flag;
}

void ResetSharedConfigForTesting() {
    char productKey[MAX_PATH_LEN];
    strcpy(productKey, g_cfg.productKey);
    g_cfg = kNotLoaded;
    strcpy(g_cfg.productKey, productKey);
}
