// The shim's Win32 (see windows.h beside this file for what it covers and
// how it behaves) and its control functions (shimctl.h).
#include "shimctl.h"

#include "platform/afx/afxwin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace {

[[noreturn]] void Fault(const char* what) {
    fprintf(stderr, "shim: %s\n", what);
    abort();
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

DWORD g_lastError = 0;
UINT g_codePage = 1252;
DWORD g_ticks = 0;
UINT g_errorMode = 0;

const HMODULE kProgram = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x400000));
const HDC kScreenDc = reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x1000));

// ---- global memory ----------------------------------------------------------

struct Block {
    void* data;
    size_t size;
    bool moveable;
    int locks;
};
// Handle -> block. A fixed block's handle is its data pointer.
std::map<HGLOBAL, Block>& Blocks() {
    static std::map<HGLOBAL, Block> blocks;
    return blocks;
}
// The handles of moveable blocks and of opened registry keys are values of
// the shim's own, never given out twice in a run and never the address of a
// block (they are odd, heap blocks are not); they cost no memory, so a long
// run does not grow.
HANDLE NextHandleToken() {
    static uintptr_t last = 1;
    last += 8;
    return reinterpret_cast<HGLOBAL>(last);
}
// More than a fuzzed input can sensibly ask for; a larger request fails as
// an exhausted heap would.
const size_t kMaxBlock = 64u << 20;

Block& LiveBlock(HGLOBAL memory, const char* function) {
    auto it = Blocks().find(memory);
    if (it == Blocks().end()) {
        char text[160];
        snprintf(text, sizeof text, "%s of a handle that is not allocated (never, or no longer): %p",
                 function, memory);
        Fault(text);
    }
    return it->second;
}

// ---- files --------------------------------------------------------------------

// Paths compare in lower case with "\" for "/" and without a trailing "\".
std::string PathKey(const std::string& path) {
    std::string key;
    for (char c : path) key += c == '/' ? '\\' : Lower(c);
    while (key.size() > 1 && key.back() == '\\' && !(key.size() == 3 && key[1] == ':')) key.pop_back();
    return key;
}

std::string FolderOf(const std::string& key) {
    size_t slash = key.find_last_of('\\');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

std::map<std::string, std::string>& Files() {
    static std::map<std::string, std::string> files;
    return files;
}
std::set<std::string>& Folders() {
    static std::set<std::string> folders;
    return folders;
}

bool FolderExists(const std::string& key) {
    if (key.empty()) return false;
    if (key.size() == 2 && key[1] == ':') return true;  // a drive
    if (Folders().count(key)) return true;
    std::string prefix = key + "\\";
    auto it = Files().lower_bound(prefix);
    return it != Files().end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// ---- INI files ------------------------------------------------------------------

struct IniKey {
    std::string name;  // a comment keeps its whole line here
    bool hasValue;
    std::string value;
    bool comment;
};
struct IniSection {
    std::string name;
    std::vector<IniKey> keys;
};
// Lines before the first section belong to a section without a name, which
// no look-up finds.
struct Ini {
    std::vector<IniSection> sections;
};

Ini ParseIni(const std::string& text) {
    Ini ini;
    ini.sections.push_back(IniSection{"", {}});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        if (line[0] == ';') {
            ini.sections.back().keys.push_back(IniKey{line, false, "", true});
        } else if (line[0] == '[') {
            size_t close = line.find_last_of(']');
            std::string name = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
            ini.sections.push_back(IniSection{Trim(name), {}});
        } else {
            size_t eq = line.find('=');
            if (eq == std::string::npos)
                ini.sections.back().keys.push_back(IniKey{line, false, "", false});
            else
                ini.sections.back().keys.push_back(
                    IniKey{Trim(line.substr(0, eq)), true, Trim(line.substr(eq + 1)), false});
        }
    }
    return ini;
}

std::string WriteIni(const Ini& ini) {
    std::string text;
    for (size_t i = 0; i < ini.sections.size(); ++i) {
        const IniSection& s = ini.sections[i];
        if (i > 0) {
            if (!text.empty()) text += "\r\n";
            text += "[" + s.name + "]\r\n";
        }
        for (const IniKey& k : s.keys) text += k.hasValue ? k.name + "=" + k.value + "\r\n" : k.name + "\r\n";
    }
    return text;
}

bool ReadIni(LPCSTR file, Ini* ini) {
    if (!file) return false;
    auto it = Files().find(PathKey(file));
    if (it == Files().end()) return false;
    *ini = ParseIni(it->second);
    return true;
}

IniSection* FindSection(Ini& ini, const std::string& name) {
    for (size_t i = 1; i < ini.sections.size(); ++i)
        if (SameName(ini.sections[i].name, name)) return &ini.sections[i];
    return nullptr;
}

IniKey* FindKey(IniSection& section, const std::string& name) {
    for (IniKey& k : section.keys)
        if (!k.comment && SameName(k.name, name)) return &k;
    return nullptr;
}

// A value as a look-up gives it: one pair of enclosing quotes removed.
std::string Unquoted(const std::string& value) {
    size_t n = value.size();
    if (n > 1 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0])
        return value.substr(1, n - 2);
    return value;
}

// One string cut to the buffer: the length copied.
DWORD CopyString(const std::string& text, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Strings, each ended by a null, then one more null. A list that does not
// fit is cut and still ends in two nulls, and gives size - 2.
DWORD CopyList(const std::vector<std::string>& items, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::string all;
    for (const std::string& s : items) {
        all += s;
        all += '\0';
    }
    if (all.size() + 1 <= size) {
        memcpy(out, all.data(), all.size());
        out[all.size()] = '\0';
        return static_cast<DWORD>(all.empty() ? 0 : all.size());
    }
    memcpy(out, all.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

// ---- registry -----------------------------------------------------------------

struct RegValue {
    DWORD type;
    std::string bytes;
};
// Key path (root number, "\", subkey in lower case) -> value name in lower case -> value.
std::map<std::string, std::map<std::string, RegValue>>& Registry() {
    static std::map<std::string, std::map<std::string, RegValue>> registry;
    return registry;
}
std::map<HKEY, std::string>& OpenKeys() {
    static std::map<HKEY, std::string> keys;
    return keys;
}

bool IsRootKey(HKEY key) {
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(key);
    return v >= 0x80000000u && v <= 0x80000005u;
}

std::string KeyPath(HKEY root, const std::string& subkey) {
    char head[16];
    snprintf(head, sizeof head, "%08lx", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(root)));
    std::string path = head;
    std::string sub = PathKey(subkey);
    if (!sub.empty() && sub[0] == '\\') sub.erase(0, 1);
    if (!sub.empty()) path += "\\" + sub;
    return path;
}

// The path of an open or root key; false for a handle that is neither.
bool PathOfKey(HKEY key, std::string* path) {
    if (IsRootKey(key)) {
        *path = KeyPath(key, "");
        return true;
    }
    auto it = OpenKeys().find(key);
    if (it == OpenKeys().end()) return false;
    *path = it->second;
    return true;
}

// ---- modules, strings, environment, boxes ----------------------------------

std::map<HMODULE, std::string>& ModuleNames() {
    static std::map<HMODULE, std::string> names;
    return names;
}
std::map<UINT, std::string>& Strings() {
    static std::map<UINT, std::string> strings;
    return strings;
}
std::map<std::string, std::string>& Environment() {
    static std::map<std::string, std::string> env;
    return env;
}
std::vector<ShimBox>& Boxes() {
    static std::vector<ShimBox> boxes;
    return boxes;
}
int g_boxAnswer = IDOK;

// ---- windows, timers, messages -----------------------------------------------

struct Window {
    WNDPROC proc;
};
std::map<std::string, WNDCLASSA>& Classes() {
    static std::map<std::string, WNDCLASSA> classes;
    return classes;
}
std::map<HWND, Window>& Windows() {
    static std::map<HWND, Window> windows;
    return windows;
}
ULONG_PTR g_nextWindow = 0x20000;

struct Timer {
    HWND wnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD due;
    unsigned long long order;
};
std::vector<Timer>& Timers() {
    static std::vector<Timer> timers;
    return timers;
}
unsigned long long g_timerOrder = 0;
std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

bool IsLead(BYTE c) { return g_codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)); }

// Case of one byte in the single-byte code page: ASCII and the accented
// letters of 1252 (0xC0-0xDE but the multiplication sign, and the three
// pairs in 0x8A-0x9F); in the double-byte code page ASCII only.
char LowerByte(char c) {
    BYTE b = static_cast<BYTE>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
    if (g_codePage == 932) return c;
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
    if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 0x10);
    if (b == 0x9F) return static_cast<char>(0xFF);
    return c;
}

char UpperByte(char c) {
    BYTE b = static_cast<BYTE>(c);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
    if (g_codePage == 932) return c;
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
    if (b == 0x9A || b == 0x9C || b == 0x9E) return static_cast<char>(b - 0x10);
    if (b == 0xFF) return static_cast<char>(0x9F);
    return c;
}

}  // namespace

// ---- control functions -------------------------------------------------------

void ShimReset() {
    g_lastError = 0;
    g_codePage = 1252;
    g_ticks = 0;
    g_errorMode = 0;
    Files().clear();
    Folders().clear();
    Registry().clear();
    OpenKeys().clear();
    ModuleNames().clear();
    Strings().clear();
    Environment().clear();
    Boxes().clear();
    g_boxAnswer = IDOK;
    Classes().clear();
    Windows().clear();
    Timers().clear();
    Queue().clear();
}

void ShimSetCodePage(UINT codePage) { g_codePage = codePage == 932 ? 932 : 1252; }

void ShimSetFile(const std::string& path, const std::string& contents) { Files()[PathKey(path)] = contents; }
void ShimAddFolder(const std::string& path) { Folders().insert(PathKey(path)); }
void ShimRemoveFile(const std::string& path) { Files().erase(PathKey(path)); }
bool ShimFileExists(const std::string& path) { return Files().count(PathKey(path)) != 0; }
std::string ShimFileContents(const std::string& path) {
    auto it = Files().find(PathKey(path));
    return it == Files().end() ? std::string() : it->second;
}

void ShimSetRegistryValue(HKEY root, const std::string& subkey, const std::string& name, DWORD type,
                          const std::string& bytes) {
    Registry()[KeyPath(root, subkey)][PathKey(name)] = RegValue{type, bytes};
}
int ShimOpenRegistryKeys() { return static_cast<int>(OpenKeys().size()); }

void ShimSetEnvironment(const std::string& name, const std::string& value) {
    Environment()[PathKey(name)] = value;
}
void ShimSetString(UINT id, const std::string& text) { Strings()[id] = text; }
void ShimSetModuleFileName(HMODULE module, const std::string& path) {
    ModuleNames()[module ? module : kProgram] = path;
}

const std::vector<ShimBox>& ShimBoxes() { return Boxes(); }
void ShimSetBoxAnswer(int answer) { g_boxAnswer = answer; }

bool ShimTakeMessage(MSG* msg) {
    if (Queue().empty()) return false;
    *msg = Queue().front();
    Queue().pop_front();
    return true;
}

LRESULT ShimDispatch(const MSG& msg) {
    auto it = Windows().find(msg.hwnd);
    if (msg.message == WM_TIMER && msg.lParam) {
        reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, g_ticks);
        return 0;
    }
    if (it == Windows().end()) return 0;  // the window is gone: the message is dropped
    return it->second.proc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

int ShimTimerCount() { return static_cast<int>(Timers().size()); }

bool ShimNextTimer(MSG* msg) {
    if (Timers().empty()) return false;
    auto next = std::min_element(Timers().begin(), Timers().end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next->due > g_ticks) g_ticks = next->due;
    *msg = MSG{next->wnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc), g_ticks, {0, 0}};
    next->due = g_ticks + next->elapse;
    next->order = g_timerOrder++;
    return true;
}

int ShimWindowCount() { return static_cast<int>(Windows().size()); }
int ShimGlobalBlocks() { return static_cast<int>(Blocks().size()); }

HINSTANCE AfxGetInstanceHandle() { return kProgram; }
HINSTANCE AfxGetResourceHandle() { return kProgram; }

// ---- Win32 -------------------------------------------------------------------------

extern "C" {

DWORD WINAPI GetLastError(void) { return g_lastError; }
void WINAPI SetLastError(DWORD error) { g_lastError = error; }

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > kMaxBlock) {
        g_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    bool moveable = (flags & GMEM_MOVEABLE) != 0;
    // A moveable block of 0 bytes has no memory: it cannot be locked.
    void* data = moveable && bytes == 0 ? nullptr : malloc(bytes);
    if (data && (flags & GMEM_ZEROINIT)) memset(data, 0, bytes);
    HGLOBAL handle = data;
    if (moveable) {
        handle = NextHandleToken();
    }
    Blocks()[handle] = Block{data, bytes, moveable, 0};
    return handle;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    Block& b = LiveBlock(memory, "GlobalReAlloc");
    if (flags & GMEM_MODIFY) return memory;
    if (bytes > kMaxBlock || (!b.moveable && !(flags & GMEM_MOVEABLE) && bytes != b.size)) {
        g_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // The block always moves, so that a pointer kept across the call is seen.
    void* data = b.moveable && bytes == 0 ? nullptr : malloc(bytes);
    if (data) {
        size_t keep = std::min(bytes, b.size);
        if (keep) memcpy(data, b.data, keep);
        if ((flags & GMEM_ZEROINIT) && bytes > keep) memset(static_cast<char*>(data) + keep, 0, bytes - keep);
    }
    free(b.data);
    if (b.moveable) {
        b.data = data;
        b.size = bytes;
        return memory;
    }
    Blocks().erase(memory);
    Blocks()[data] = Block{data, bytes, false, 0};
    return data;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    if (!memory) {
        g_lastError = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    Block& b = LiveBlock(memory, "GlobalLock");
    if (b.moveable && b.data) ++b.locks;
    return b.data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    if (!memory) return FALSE;
    Block& b = LiveBlock(memory, "GlobalUnlock");
    g_lastError = 0;
    if (b.locks > 0) --b.locks;
    return b.locks > 0;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    if (!memory) return nullptr;
    Block& b = LiveBlock(memory, "GlobalFree");
    free(b.data);
    Blocks().erase(memory);
    return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    if (!memory) return 0;
    return LiveBlock(memory, "GlobalSize").size;
}

UINT WINAPI GlobalFlags(HGLOBAL memory) {
    auto it = Blocks().find(memory);
    if (it == Blocks().end()) return GMEM_INVALID_HANDLE;
    return static_cast<UINT>(it->second.locks) & GMEM_LOCKCOUNT;
}

BOOL WINAPI CloseHandle(HANDLE) { Fault("CloseHandle of a handle the shim never made"); }

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                      LPCSTR file) {
    Ini ini;
    bool have = ReadIni(file, &ini);
    if (!section) {
        std::vector<std::string> names;
        if (have)
            for (size_t i = 1; i < ini.sections.size(); ++i) names.push_back(ini.sections[i].name);
        return CopyList(names, out, size);
    }
    IniSection* s = have ? FindSection(ini, Trim(section)) : nullptr;
    if (!key) {
        std::vector<std::string> names;
        if (s)
            for (const IniKey& k : s->keys)
                if (!k.comment) names.push_back(k.name);
        return CopyList(names, out, size);
    }
    IniKey* k = s ? FindKey(*s, Trim(key)) : nullptr;
    if (k && k->hasValue) return CopyString(Unquoted(k->value), out, size);
    // The default loses its trailing blanks.
    std::string def = defaultValue ? defaultValue : "";
    while (!def.empty() && def.back() == ' ') def.pop_back();
    return CopyString(def, out, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
    char text[256];
    DWORD n = GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
    if (n == 0) return static_cast<UINT>(defaultValue);
    // A sign, then decimal digits or 0x/0o/0b and digits of that base, up to
    // the first other character; the value wraps round 32 bits. No digits: 0.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) base = 16;
    if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O')) base = 8;
    if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) base = 2;
    if (base != 10) p += 2;
    UINT value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<unsigned>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            digit = static_cast<unsigned>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            digit = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file) {
    Ini ini;
    std::vector<std::string> lines;
    IniSection* s = section && ReadIni(file, &ini) ? FindSection(ini, Trim(section)) : nullptr;
    if (s)
        for (const IniKey& k : s->keys)
            if (!k.comment) lines.push_back(k.hasValue ? k.name + "=" + k.value : k.name);
    return CopyList(lines, out, size);
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR out, DWORD size, LPCSTR file) {
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, out, size, file);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section || !file) return FALSE;
    std::string path = PathKey(file);
    if (!FolderExists(FolderOf(path))) {
        g_lastError = 3;  // the path was not found
        return FALSE;
    }
    Ini ini;
    if (!ReadIni(file, &ini)) ini.sections.push_back(IniSection{"", {}});
    std::string name = Trim(section);
    if (!key) {
        ini.sections.erase(std::remove_if(ini.sections.begin() + 1, ini.sections.end(),
                                          [&](const IniSection& s) { return SameName(s.name, name); }),
                           ini.sections.end());
    } else if (!value) {
        IniSection* s = FindSection(ini, name);
        IniKey* k = s ? FindKey(*s, Trim(key)) : nullptr;
        if (k) s->keys.erase(s->keys.begin() + (k - s->keys.data()));
    } else {
        IniSection* s = FindSection(ini, name);
        if (!s) {
            ini.sections.push_back(IniSection{name, {}});
            s = &ini.sections.back();
        }
        IniKey* k = FindKey(*s, Trim(key));
        if (k) {
            k->hasValue = true;
            k->value = value;
        } else {
            s->keys.push_back(IniKey{Trim(key), true, value, false});
        }
    }
    Files()[path] = WriteIni(ini);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR path) {
    if (path) {
        std::string key = PathKey(path);
        if (Files().count(key)) return FILE_ATTRIBUTE_ARCHIVE;
        if (FolderExists(key)) return FILE_ATTRIBUTE_DIRECTORY;
    }
    g_lastError = ERROR_FILE_NOT_FOUND;
    return INVALID_FILE_ATTRIBUTES;
}

UINT WINAPI SetErrorMode(UINT mode) {
    UINT old = g_errorMode;
    g_errorMode = mode;
    return old;
}

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD, REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    std::string base;
    if (!PathOfKey(key, &base)) return ERROR_INVALID_HANDLE;
    std::string sub = subkey ? PathKey(subkey) : std::string();
    if (!sub.empty() && sub[0] == '\\') sub.erase(0, 1);
    std::string path = sub.empty() ? base : base + "\\" + sub;
    // A key exists when it or a key below it holds a value.
    auto it = Registry().lower_bound(path);
    bool exists = it != Registry().end() &&
                  (it->first == path || it->first.compare(0, path.size() + 1, path + "\\") == 0);
    if (!exists) return ERROR_FILE_NOT_FOUND;
    HKEY h;
    do h = static_cast<HKEY>(NextHandleToken());
    while (IsRootKey(h));
    OpenKeys()[h] = path;
    *result = h;
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    std::string path;
    if (!PathOfKey(key, &path)) return ERROR_INVALID_HANDLE;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    auto k = Registry().find(path);
    if (k == Registry().end()) return ERROR_FILE_NOT_FOUND;
    auto v = k->second.find(PathKey(name ? name : ""));
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
    DWORD needed = static_cast<DWORD>(v->second.bytes.size());
    if (type) *type = v->second.type;
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    memcpy(data, v->second.bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key) {
    if (IsRootKey(key)) return ERROR_SUCCESS;
    if (!OpenKeys().erase(key)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR out, DWORD size) {
    auto it = name ? Environment().find(PathKey(name)) : Environment().end();
    if (it == Environment().end()) {
        g_lastError = 203;  // the variable is not set
        return 0;
    }
    DWORD n = static_cast<DWORD>(it->second.size());
    // Too small: the size needed with the terminator, and nothing written.
    if (!out || n + 1 > size) return n + 1;
    memcpy(out, it->second.c_str(), n + 1);
    return n;
}

BOOL WINAPI GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof *info) {
        g_lastError = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    strcpy(info->szCSDVersion, "Service Pack 3");
    return TRUE;
}

UINT WINAPI GetACP(void) { return g_codePage; }

BOOL WINAPI IsDBCSLeadByte(BYTE c) { return IsLead(c); }

LPSTR WINAPI CharNextA(LPCSTR p) {
    if (!*p) return const_cast<LPSTR>(p);
    if (IsLead(static_cast<BYTE>(*p)) && p[1]) return const_cast<LPSTR>(p + 2);
    return const_cast<LPSTR>(p + 1);
}

// The start of the character before p: found by walking from start, as a
// trail byte cannot be told from a lead byte on its own.
LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR p) {
    while (*start && start < p) {
        LPCSTR next = CharNextA(start);
        if (next >= p) break;
        start = next;
    }
    return const_cast<LPSTR>(start);
}

DWORD WINAPI CharLowerBuffA(LPSTR text, DWORD length) {
    if (!text) return 0;
    for (DWORD i = 0; i < length; ++i) {
        if (IsLead(static_cast<BYTE>(text[i])) && i + 1 < length) {
            ++i;  // a double-byte character keeps its bytes
            continue;
        }
        text[i] = LowerByte(text[i]);
    }
    return length;
}

LPSTR WINAPI CharUpperA(LPSTR text) {
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(text);
    if (HIWORD(v) == 0)
        return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(
            static_cast<BYTE>(UpperByte(static_cast<char>(v & 0xFF)))));  // one character, not a pointer
    for (char* p = text; *p; ++p) {
        if (IsLead(static_cast<BYTE>(*p)) && p[1]) {
            ++p;
            continue;
        }
        *p = UpperByte(*p);
    }
    return text;
}

LPSTR WINAPI lstrcpynA(LPSTR out, LPCSTR text, int size) {
    if (!out || !text) return nullptr;
    int i = 0;
    for (; i < size - 1 && text[i]; ++i) out[i] = text[i];
    if (size > 0) out[i] = '\0';
    return out;
}

int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(strlen(text)) : 0; }

HMODULE WINAPI GetModuleHandleA(LPCSTR name) { return name ? nullptr : kProgram; }

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) {
    auto it = ModuleNames().find(module ? module : kProgram);
    std::string path = it != ModuleNames().end()                  ? it->second
                       : (module ? module : kProgram) == kProgram ? std::string("C:\\Halvo\\program.exe")
                                                                  : std::string();
    if (path.empty()) {
        g_lastError = 126;  // no such module
        return 0;
    }
    if (!out || size == 0) return 0;
    if (path.size() < size) {
        memcpy(out, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    // Cut and terminated, and the whole size given back.
    memcpy(out, path.data(), size - 1);
    out[size - 1] = '\0';
    g_lastError = ERROR_INSUFFICIENT_BUFFER;
    return size;
}

HMODULE WINAPI LoadLibraryA(LPCSTR) {
    g_lastError = 126;
    return nullptr;
}

int WINAPI LoadStringA(HINSTANCE, UINT id, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    auto it = Strings().find(id);
    if (it == Strings().end()) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<int>(CopyString(it->second, out, static_cast<DWORD>(size)));
}

DWORD WINAPI GetTickCount(void) { return g_ticks; }
void WINAPI Sleep(DWORD milliseconds) { g_ticks += milliseconds; }

void WINAPI RaiseException(DWORD code, DWORD, DWORD, const ULONG_PTR*) {
    char text[64];
    snprintf(text, sizeof text, "RaiseException(0x%08lx)", static_cast<unsigned long>(code));
    Fault(text);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string name = PathKey(wc->lpszClassName);
    if (Classes().count(name)) {
        g_lastError = 1410;  // the class exists
        return 0;
    }
    Classes()[name] = *wc;
    return static_cast<ATOM>(0xC000 + Classes().size());
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR, DWORD, int, int, int, int, HWND, HMENU,
                            HINSTANCE, LPVOID) {
    auto it = className ? Classes().find(PathKey(className)) : Classes().end();
    if (it == Classes().end()) {
        g_lastError = 1407;  // no such class
        return nullptr;
    }
    HWND wnd = reinterpret_cast<HWND>(g_nextWindow);
    g_nextWindow += 4;
    Windows()[wnd] = Window{it->second.lpfnWndProc};
    return wnd;
}

BOOL WINAPI DestroyWindow(HWND wnd) {
    auto it = Windows().find(wnd);
    if (it == Windows().end()) {
        g_lastError = 1400;  // not a window
        return FALSE;
    }
    it->second.proc(wnd, WM_DESTROY, 0, 0);
    Windows().erase(wnd);
    Timers().erase(
        std::remove_if(Timers().begin(), Timers().end(), [wnd](const Timer& t) { return t.wnd == wnd; }),
        Timers().end());
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }

UINT_PTR WINAPI SetTimer(HWND wnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (wnd && !Windows().count(wnd)) {
        g_lastError = 1400;
        return 0;
    }
    if (!wnd && !proc) return 0;
    for (Timer& t : Timers()) {
        if (t.wnd == wnd && t.id == id) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = g_ticks + elapse;
            t.order = g_timerOrder++;
            return id ? id : 1;
        }
    }
    Timers().push_back(Timer{wnd, id, elapse, proc, g_ticks + elapse, g_timerOrder++});
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND wnd, UINT_PTR id) {
    auto it = std::find_if(Timers().begin(), Timers().end(),
                           [&](const Timer& t) { return t.wnd == wnd && t.id == id; });
    if (it == Timers().end()) return FALSE;
    Timers().erase(it);
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (wnd && !Windows().count(wnd)) {
        g_lastError = 1400;
        return FALSE;
    }
    Queue().push_back(MSG{wnd, msg, wParam, lParam, g_ticks, {0, 0}});
    return TRUE;
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    Boxes().push_back(ShimBox{text ? text : "", caption ? caption : "Error", type});
    return g_boxAnswer;
}

int WINAPI GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return 1024;
        case SM_CYSCREEN:
            return 768;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        default:
            return 0;
    }
}

BOOL WINAPI GetWindowRect(HWND, LPRECT) { return FALSE; }
BOOL WINAPI SetWindowPos(HWND, HWND, int, int, int, int, UINT) { return TRUE; }
BOOL WINAPI IsIconic(HWND) { return FALSE; }
HWND WINAPI GetParent(HWND) { return nullptr; }
HWND WINAPI GetDlgItem(HWND, int) { return nullptr; }
int WINAPI MapWindowPoints(HWND, HWND, LPPOINT, UINT) { return 0; }
HDC WINAPI GetDC(HWND) { return kScreenDc; }
int WINAPI ReleaseDC(HWND, HDC) { return 1; }

int WINAPI GetDeviceCaps(HDC, int index) {
    switch (index) {
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        default:
            return 0;
    }
}

}  // extern "C"
