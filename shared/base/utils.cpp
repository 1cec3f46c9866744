#include "shared/base/utils.h"

#include <string.h>

#include <memory>
#include <new>

#include "shared/base/codepage.h"
#include "shared/base/winutils.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Copies count bytes of text into out when they fit in outSize - 1; out
// empty and false when they do not (a cut path would name another file).
bool CopyWhole(char* out, int outSize, const char* text, size_t count) {
    if (outSize <= 0) return false;
    if (count > static_cast<size_t>(outSize - 1)) {
        out[0] = '\0';
        return false;
    }
    memmove(out, text, count);
    out[count] = '\0';
    return true;
}

// Where the file name starts: after the drive and the last separator.
const char* FileNamePart(const char* path) {
    const char* p = HasDriveLetter(path) ? path + 2 : path;
    const char* name = p;
    for (; *p; p = CodePageNext(p)) {
        if (IsPathSeparator(p)) name = p + 1;
    }
    return name;
}

}  // namespace

void TrimLeadingBlanks(char* text) {
    size_t skip = 0;
    while (IsBlank(text[skip])) ++skip;
    if (skip) memmove(text, text + skip, strlen(text + skip) + 1);
}

void TrimTrailingBlanks(char* text) {
    // A blank is never the trail byte of a double-byte character, so the bytes
    // can be scanned from the end.
    size_t n = strlen(text);
    while (n > 0 && IsBlank(text[n - 1])) --n;
    text[n] = '\0';
}

int IsPathSeparator(const char* c) { return *c == '\\' || *c == '/' ? 1 : 0; }

int HasDriveLetter(const char* path) {
    char c = path[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':' ? 1 : 0;
}

int EndsInPathSeparator(const char* path, int length) {
    return length > 0 && IsPathSeparator(CodePagePrev(path, path + length)) ? 1 : 0;
}

int AddTrailingBackslashN(char* path, int length) {
    if (EndsInPathSeparator(path, length)) return length;
    path[length] = '\\';
    path[length + 1] = '\0';
    return length + 1;
}

int AddTrailingBackslash(char* path) {
    int length = static_cast<int>(strlen(path));
    return AddTrailingBackslashN(path, length) == length ? 1 : 0;
}

int HasDriveAndFileName(const char* path) { return HasDriveLetter(path) && *FileNamePart(path) ? 1 : 0; }

int SplitPath(const char* path, char* dir, char* name) {
    const char* namePart = FileNamePart(path);
    bool fits = true;
    if (dir) fits = CopyWhole(dir, MAX_PATH_LEN, path, static_cast<size_t>(namePart - path));
    if (name) fits = CopyWhole(name, MAX_PATH_LEN, namePart, strlen(namePart)) && fits;
    if (!fits) {
        if (dir) dir[0] = '\0';
        if (name) name[0] = '\0';
    }
    return fits ? 1 : 0;
}

int CombinePath(char* out, const char* dir, const char* filePath) {
    // One more than a path buffer, so that the added backslash always fits
    // and a directory that leaves no room for it is seen.
    char withSlash[MAX_PATH_LEN + 1];
    if (!CopyWhole(withSlash, MAX_PATH_LEN, dir, strlen(dir))) {
        out[0] = '\0';
        return 0;
    }
    AddTrailingBackslash(withSlash);

    const char* name = FileNamePart(filePath);
    size_t dirLength = static_cast<size_t>(FileNamePart(withSlash) - withSlash);
    size_t nameLength = strlen(name);
    if (dirLength + nameLength > MAX_PATH_LEN - 1) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, withSlash, dirLength);
    memcpy(out + dirLength, name, nameLength + 1);
    return 1;
}

#ifdef _WIN32

namespace {
// Lists of the profile functions grow their buffer up to this size.
const unsigned long kLargestProfileList = 16ul << 20;
}  // namespace

bool ReadProfileList(unsigned long firstSize,
                     const std::function<unsigned long(char* buffer, unsigned long size)>& get,
                     const std::function<void(const char* text)>& each) {
    for (unsigned long size = firstSize;; size *= 2) {
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
        if (!buffer) return false;
        const unsigned long n = get(buffer.get(), size);
        buffer[size - 1] = '\0';
        // A list that did not fit comes back as size - 2 characters.
        const bool cut = n + 2 >= size;
        if (cut && size < kLargestProfileList) continue;
        const char* const end = buffer.get() + (n < size ? n : size - 1);
        for (const char* p = buffer.get(); p < end && *p; p += strlen(p) + 1) {
            // The last text of a list that is still cut may be cut too.
            if (cut && p + strlen(p) >= end) break;
            each(p);
        }
        return true;
    }
}

int GetIniPath(const char* section, const char* key, const char* defaultValue, char* out, int outSize,
               const char* iniFile) {
    // Room for more than a path, so that a value (or default) too long for
    // one is seen instead of being read cut.
    char value[MAX_PATH_LEN + 2];
    DWORD n = GetPrivateProfileStringA(section, key, defaultValue, value, sizeof value, iniFile);
    if (n > MAX_PATH_LEN - 1) return 0;
    char iniDir[MAX_PATH_LEN];
    if (!SplitPath(iniFile, iniDir, nullptr)) return 0;
    char resolved[MAX_PATH_LEN];
    if (ResolveAbsolutePath(iniDir, value, resolved) == ABSOLUTE_TOO_LONG) return 0;

    int length = static_cast<int>(strlen(resolved));
    if (length >= outSize) return 0;  // out stays as the caller had it
    memcpy(out, resolved, static_cast<size_t>(length) + 1);
    return length;
}

int WriteIniPath(const char* section, const char* key, const char* path, const char* iniFile) {
    char iniDir[MAX_PATH_LEN];
    if (!SplitPath(iniFile, iniDir, nullptr)) return 0;
    char relative[MAX_PATH_LEN];
    // When no relative form exists the caller's own text is written, so a path
    // is never cut on its way to the file.
    const char* value = MakeRelativePath(iniDir, path, relative, 1) ? relative : path;
    return WritePrivateProfileStringA(section, key, value, iniFile) ? 1 : 0;
}

int HasNewShell() {
    static int cached = -1;
    if (cached >= 0) return cached;

    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    // Without a version the new shell is assumed, and the next call asks again.
    if (!GetVersionExA(&info)) return 1;

    switch (info.dwPlatformId) {
        case VER_PLATFORM_WIN32_WINDOWS:
            cached = 1;
            break;
        case VER_PLATFORM_WIN32_NT:
            cached = info.dwMajorVersion > 3 || (info.dwMajorVersion == 3 && info.dwMinorVersion > 51);
            break;
        default:
            cached = 0;
            break;
    }
    return cached;
}

#endif
