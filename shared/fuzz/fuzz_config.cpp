// The suite configuration over hostile registry values and INI files: the
// product key, the "ConfigDir" value, "halvoapp.ini" with its directory
// keys, a settings file's "UserPalette" value, and the missing-file box's
// format text. Every result fits its buffer and is terminated; a function
// that gives 0 leaves its buffer as it was; a path that is given as found
// keeps its file name; a palette path written is read back; a product key
// that is set is used or refused with a message, never swapped silently for
// the default one.
//
// Input: a flags byte, then null-separated fields: product key, ConfigDir
// value, halvoapp.ini, the settings file, the palette path to store, the
// box's format text. Flags: bit 0 code page 932, bit 1 the key from the
// environment (else SetProductKey), bits 2-3 the value's type (REG_SZ with
// and without its terminator, REG_BINARY, REG_EXPAND_SZ), bit 4 no
// halvoapp.ini, bit 5 messages shown, bit 6 the format text from the input.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/base/resource.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include "shared/fuzz/pathtext.h"
#include "tools/fuzz/fuzzcheck.h"
#include "tools/fuzz/shim/shimctl.h"

namespace {

const char kSettings[] = "C:\\Users\\Halvo\\settings.ini";
const int kSizes[] = {1, 2, 16, 259, 260, 261, 600};

// A buffer of exactly size bytes on the heap, filled with a marker.
struct Buffer {
    explicit Buffer(int n) : size(n), bytes(new char[n]) { memset(bytes.get(), 0x7E, n); }
    // Untouched, or holding an empty text (the length of which is 0 too).
    bool Untouched() const {
        for (int i = 1; i < size; ++i)
            if (bytes[i] != 0x7E) return false;
        return bytes[0] == 0x7E || bytes[0] == '\0';
    }
    int size;
    std::unique_ptr<char[]> bytes;
};

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The file name of a path: after its last "\" or "/" (no double-byte
// character can end in either when the value was read whole).
std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A length result in a buffer: terminated within it, the length given.
std::string Checked(const Buffer& b, int n, const char* function) {
    if (n == 0) return std::string();
    size_t length = strnlen(b.bytes.get(), b.size);
    if (length >= static_cast<size_t>(b.size))
        FuzzFail("%s: the result is not terminated within its %d bytes", function, b.size);
    if (static_cast<int>(length) != n) FuzzFail("%s: gave %d for a text of %zu", function, n, length);
    return std::string(b.bytes.get(), length);
}

void CheckDirectories() {
    int (*const getters[])(char*, int) = {GetCustomDir, GetDataDir, GetColorDir, GetProgramsDir,
                                          GetConfigDir};
    const char* names[] = {"GetCustomDir", "GetDataDir", "GetColorDir", "GetProgramsDir", "GetConfigDir"};
    for (size_t g = 0; g < sizeof getters / sizeof getters[0]; ++g) {
        std::string whole;
        for (int size : kSizes) {
            Buffer b(size);
            int n = getters[g](b.bytes.get(), size);
            if (n < 0 || n >= size) FuzzFail("%s: %d for a buffer of %d", names[g], n, size);
            std::string text = n ? Checked(b, n, names[g]) : std::string();
            if (size == 600) whole = text;
            // A directory that fits ends in its backslash.
            if (n > 0 && size == 600 && text.back() != '\\' && text.back() != '/')
                FuzzFail("%s: \"%s\" does not end in a separator", names[g], text.c_str());
        }
        if (whole.size() >= MAX_PATH_LEN) FuzzFail("%s: %zu characters", names[g], whole.size());
    }
}

void CheckPalette(const std::string& settings, const std::string& store) {
    ShimSetFile(kSettings, settings);
    std::string raw;
    {
        char value[4096];
        GetPrivateProfileStringA("Configuration", "UserPalette", "", value, sizeof value, kSettings);
        raw = value;
    }
    std::string expectedName = raw.empty() ? "quelmark.cpl" : FileName(raw);
    for (int size : kSizes) {
        Buffer b(size);
        int n = GetUserPalettePath(b.bytes.get(), size, kSettings);
        if (n == 0) {
            if (!b.Untouched()) FuzzFail("GetUserPalettePath: gave 0 and wrote into the buffer of %d", size);
            continue;
        }
        std::string path = Checked(b, n, "GetUserPalettePath");
        // A last "." or ".." is a step the path functions resolve, not a name.
        bool dotStep = expectedName == "." || expectedName == "..";
        if (!dotStep && !EndsWith(Lower(path), Lower(expectedName)))
            FuzzFail("GetUserPalettePath: \"%s\" lost the file name \"%s\" (buffer %d)", path.c_str(),
                     expectedName.c_str(), size);
    }
    // What is stored reads back: an absolute path with a root, no dot
    // components and a short form.
    if (store.size() < 4 || store.size() >= MAX_PATH_LEN || !SetUserPalettePath(store.c_str(), kSettings))
        return;
    // A name of the file system: none of the characters it refuses.
    bool plain = store[1] == ':' && store[2] == '\\' && store.find("\\.") == std::string::npos &&
                 store.find("/.") == std::string::npos &&
                 store.find_first_of(" <>\"|?*", 0) == std::string::npos &&
                 store.find(':', 2) == std::string::npos;
    for (char c : store) plain = plain && static_cast<unsigned char>(c) >= 0x20;
    Buffer b(MAX_PATH_LEN);
    int n = GetUserPalettePath(b.bytes.get(), MAX_PATH_LEN, kSettings);
    std::string back = Checked(b, n, "GetUserPalettePath");
    if (plain && Slashed(Lower(back)) != Slashed(Lower(store)))
        FuzzFail("SetUserPalettePath: \"%s\" reads back as \"%s\"", store.c_str(), back.c_str());
}

void CheckBuildIniPath(const std::string& dir, const std::string& name) {
    for (int size : kSizes) {
        Buffer b(size);
        int ok = BuildIniPath(dir.c_str(), name.c_str(), b.bytes.get(), size);
        std::string out(b.bytes.get(), strnlen(b.bytes.get(), size));
        if (out.size() >= static_cast<size_t>(size))
            FuzzFail("BuildIniPath: not terminated in %d bytes", size);
        if (!ok) {
            if (!out.empty()) FuzzFail("BuildIniPath: failed and left \"%s\"", out.c_str());
            continue;
        }
        // The last character, not byte: a double-byte one may end in 0x5C.
        const char* end = dir.c_str() + dir.size();
        const char* last = CharPrevA(dir.c_str(), end);
        bool slash = !dir.empty() && last == end - 1 && (*last == '\\' || *last == '/');
        std::string expected = dir + (slash ? "" : "\\") + name;
        if (out != expected) FuzzFail("BuildIniPath: \"%s\", not \"%s\"", out.c_str(), expected.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t flags = data[0];
    std::vector<std::string> f;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t at = 0;
    while (f.size() < 6) {
        size_t end = rest.find('\0', at);
        f.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    f.resize(6);
    const std::string& productKey = f[0];
    const std::string& configDir = f[1];

    ShimReset();
    ResetSharedConfigForTesting();
    ShimSetCodePage(flags & 1 ? 932 : 1252);
    SetProductKey("");
    bool fromEnvironment = flags & 2;
    int taken = 1;
    if (fromEnvironment)
        ShimSetEnvironment("HALVO_PRODUCT_KEY", productKey);
    else
        taken = SetProductKey(productKey.c_str());
    // A product key has at most 244 characters.
    bool tooLong = productKey.size() > 244;
    if (!fromEnvironment && taken != (tooLong ? 0 : 1))
        FuzzFail("SetProductKey: a key of %zu characters gave %d", productKey.size(), taken);
    ShimSetString(IDS_CFG_CAPTION, "Halvo Configuration");
    ShimSetString(IDS_CFG_INI_MISSING, flags & 64 ? f[5] : "The file %s was not found (key %s, value %s).");

    const char* key = GetProductKey();
    if (!key) {
        // Only a key of the environment that is too long is refused so: the
        // load then fails, with a message that names the variable.
        if (!fromEnvironment || !tooLong)
            FuzzFail("GetProductKey: null for a key of %zu characters", productKey.size());
        if (LoadSharedConfig(flags & 32 ? 1 : 0)) FuzzFail("a refused product key loaded a configuration");
        if ((flags & 32) &&
            (ShimBoxes().size() != 1 || ShimBoxes()[0].text.find("HALVO_PRODUCT_KEY") == std::string::npos))
            FuzzFail("a refused product key was not reported once by its variable");
        if (!(flags & 32) && !ShimBoxes().empty()) FuzzFail("LoadSharedConfig(0) showed a box");
        return 0;
    }
    std::string usedKey = key;
    if (fromEnvironment && tooLong)
        FuzzFail("an environment key of %zu characters was used", productKey.size());
    if (!productKey.empty() && !tooLong && usedKey != productKey)
        FuzzFail("the product key \"%s\" was used as \"%s\"", productKey.c_str(), usedKey.c_str());

    static const DWORD kTypes[] = {REG_SZ, REG_SZ, REG_BINARY, REG_EXPAND_SZ};
    DWORD type = kTypes[(flags >> 2) & 3];
    std::string value = ((flags >> 2) & 3) == 1 ? configDir : configDir + std::string(1, '\0');
    ShimSetRegistryValue(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Halvo\\") + key, "ConfigDir", type,
                         value);
    ShimAddFolder(configDir);
    ShimAddFolder("C:\\Users\\Halvo");
    if (!(flags & 16)) {
        std::string dir = configDir;
        if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += "\\";
        ShimSetFile(dir + "halvoapp.ini", f[2]);
    }

    int loaded = LoadSharedConfig(flags & 32 ? 1 : 0);
    if (!(flags & 32) && !ShimBoxes().empty()) FuzzFail("LoadSharedConfig(0) showed a box");
    for (const ShimBox& box : ShimBoxes())
        if (box.text.size() > 255) FuzzFail("a box text of %zu characters", box.text.size());
    if (ShimOpenRegistryKeys() != 0) FuzzFail("a registry key was left open");
    if (loaded) {
        std::string app = GetAppIniPath();
        if (app.size() >= MAX_PATH_LEN || !ShimFileExists(app))
            FuzzFail("the loaded configuration names \"%s\", which is not there", app.c_str());
        CheckDirectories();
        CheckPalette(f[3], f[4]);
        Is3DLookEnabled();
    }
    CheckBuildIniPath(configDir, f[4]);
    return 0;
}
