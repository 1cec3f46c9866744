#include "shared/base/winutils.h"

#include <string.h>

#include "shared/base/codepage.h"
#include "shared/base/utils.h"

namespace {

// "c:\" and the like: the root that both path conversions start from.
bool HasDriveRoot(const char* path) { return HasDriveLetter(path) && IsPathSeparator(path + 2); }

// Paths this library writes separate their parts with "\" only; "/" in what
// it is given counts the same.
void ToBackslashes(char* text) {
    for (char* p = text; *p; p = CodePageNext(p)) {
        if (*p == '/') *p = '\\';
    }
}

// The comparable form of a path for the relative conversion: trimmed, in
// lower case and with "\" separators. False when the path does not fit a
// path buffer.
bool ComparableCopy(char* out, const char* path) {
    size_t n = strlen(path);
    if (n > MAX_PATH_LEN - 1) return false;
    memcpy(out, path, n + 1);
    TrimLeadingBlanks(out);
    TrimTrailingBlanks(out);
    CodePageLower(out, static_cast<int>(strlen(out)));
    ToBackslashes(out);
    return true;
}

// Appends text to out[0..length) when it fits in capacity - 1 characters.
bool Append(char* out, size_t* length, size_t capacity, const char* text, size_t count) {
    if (*length + count > capacity - 1) return false;
    memcpy(out + *length, text, count);
    *length += count;
    out[*length] = '\0';
    return true;
}

// A last component without its separator counts like one with it: a final
// "." is dropped and a final ".." goes up a level, as they would in a shell.
bool IsDotComponent(const char* c, int length) {
    return c[0] == '.' && (length == 1 || (length == 2 && IsPathSeparator(c + 1)));
}

bool IsDotDotComponent(const char* c, int length) {
    return c[0] == '.' && c[1] == '.' && (length == 2 || (length == 3 && IsPathSeparator(c + 2)));
}

// Resolves the "." and ".." components of text (the part of a path after its
// root) into out, which must hold as many characters as text. True only when
// at least one of them was resolved; out is then never longer than text.
bool NormalizePath(char* out, const char* text) {
    // Where each component kept so far starts in out, for ".." to take it back.
    int starts[2 * MAX_PATH_LEN];
    int kept = 0;
    size_t length = 0;
    const char* p = text;
    while (*p) {
        int n = NextPathComponent(p);
        if (p[0] != '.') {
            starts[kept++] = static_cast<int>(length);
            memcpy(out + length, p, static_cast<size_t>(n));
            length += static_cast<size_t>(n);
        } else if (IsDotDotComponent(p, n)) {
            if (kept == 0) return false;  // above the root
            length = static_cast<size_t>(starts[--kept]);
        } else if (!IsDotComponent(p, n)) {
            return false;  // ".name", "...": not a directory step
        }
        p += n;
    }
    out[length] = '\0';
    return length < static_cast<size_t>(p - text);
}

// out = the root of full + its resolved rest; out holds outSize characters.
int ResolveDotsInPath(char* out, size_t outSize, const char* full) {
    if (!HasDriveRoot(full)) return ABSOLUTE_KEPT;
    char rest[2 * MAX_PATH_LEN];
    if (strlen(full + 3) >= sizeof rest) return ABSOLUTE_KEPT;
    if (!NormalizePath(rest, full + 3)) return ABSOLUTE_KEPT;
    size_t restLength = strlen(rest);
    if (3 + restLength > outSize - 1) return ABSOLUTE_TOO_LONG;
    memcpy(out, full, 3);
    memcpy(out + 3, rest, restLength + 1);
    return ABSOLUTE_RESOLVED;
}

// Some component after the root begins with ".": a relative form made
// against such a base, or holding such a component, would not read back
// (resolution counts every component of the base and refuses a component
// such as ".name"), so such paths are stored as they are.
bool HasDotComponent(const char* path) {
    for (const char* c = path + 3; *c; c += NextPathComponent(c))
        if (*c == '.') return true;
    return false;
}

}  // namespace

int NextPathComponent(const char* path) {
    const char* p = path;
    while (*p) {
        if (IsPathSeparator(p)) return static_cast<int>(p - path) + 1;
        p = CodePageNext(p);
    }
    return static_cast<int>(p - path);
}

int IsShortFormPath(const char* path) {
    if (!HasDriveRoot(path)) return 0;
    const char* p = path + 3;
    for (;;) {
        int name = 0, extension = 0, dots = 0;
        while (*p && !IsPathSeparator(p)) {
            const char* next = CodePageNext(p);
            int bytes = static_cast<int>(next - p);
            if (*p == '.') {
                if (++dots > 1) return 0;
            } else if (dots) {
                extension += bytes;
            } else {
                name += bytes;
            }
            p = next;
        }
        if (!*p) return name <= 26 && extension <= 3 ? 1 : 0;
        if (name < 1 || name > 8 || extension > 3) return 0;
        ++p;
    }
}

int MakeRelativePath(const char* base, const char* path, char* out, int minimumCommon) {
    char b[MAX_PATH_LEN];
    char p[MAX_PATH_LEN];
    if (ComparableCopy(b, base) && ComparableCopy(p, path) && strncmp(b, p, 3) == 0 && IsShortFormPath(b) &&
        IsShortFormPath(p) && !HasDotComponent(b) && !HasDotComponent(p)) {
        const char* restOfBase = b + 3;
        const char* restOfPath = p + 3;
        int common = 0;
        while (*restOfBase) {
            int n = NextPathComponent(restOfBase);
            if (NextPathComponent(restOfPath) != n || memcmp(restOfBase, restOfPath, n) != 0) break;
            ++common;
            restOfBase += n;
            restOfPath += n;
        }

        if (common >= minimumCommon) {
            char relative[MAX_PATH_LEN] = "";
            size_t length = 0;
            bool fits = true;
            for (const char* c = restOfBase; *c && fits; c += NextPathComponent(c)) {
                fits = Append(relative, &length, sizeof relative, "..\\", 3);
            }
            if (fits && length == 0) fits = Append(relative, &length, sizeof relative, ".\\", 2);
            if (fits) fits = Append(relative, &length, sizeof relative, restOfPath, strlen(restOfPath));
            if (fits) {
                memcpy(out, relative, length + 1);
                return 1;
            }
        }
    }
    CodePageCopyCut(out, MAX_PATH_LEN, path);
    return 0;
}

int ResolveAbsolutePath(const char* base, const char* path, char* out) {
    int result = ABSOLUTE_KEPT;
    if (!HasDriveLetter(path)) {
        // Room for two path buffers' worth: a combination that is too long can
        // still resolve to a path that fits.
        char full[2 * MAX_PATH_LEN + 1];
        size_t baseLength = strlen(base);
        size_t pathLength = strlen(path);
        if (baseLength < MAX_PATH_LEN && pathLength < MAX_PATH_LEN) {
            memcpy(full, base, baseLength + 1);
            size_t length = static_cast<size_t>(AddTrailingBackslashN(full, static_cast<int>(baseLength)));
            memcpy(full + length, path, pathLength + 1);
            CodePageLower(full, static_cast<int>(length + pathLength));
            ToBackslashes(full);
            result = ResolveDotsInPath(out, MAX_PATH_LEN, full);
            if (result == ABSOLUTE_RESOLVED) return result;
        }
    }
    CodePageCopyCut(out, MAX_PATH_LEN, path);
    return result;
}

int MakeAbsolutePath(const char* base, const char* path, char* out) {
    return ResolveAbsolutePath(base, path, out) == ABSOLUTE_RESOLVED ? 1 : 0;
}

#ifdef _WIN32

namespace {

// Moves the window to x, y, pulled back onto the screen. A border's width of
// overhang is allowed on each side; where the window is larger than the
// screen its left and top edges win.
void MoveOntoScreen(HWND wnd, int x, int y, int width, int height) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int borderWidth = GetSystemMetrics(SM_CXBORDER);
    int borderHeight = GetSystemMetrics(SM_CYBORDER);
    if (x + width > screenWidth + borderWidth) x = screenWidth + borderWidth - width;
    if (x < -borderWidth) x = -borderWidth;
    if (y + height > screenHeight + borderHeight) y = screenHeight + borderHeight - height;
    if (y < -borderHeight) y = -borderHeight;
    SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CenterWindowOnScreen(HWND wnd) {
    RECT r;
    if (!GetWindowRect(wnd, &r)) return;
    int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    int borderWidth = GetSystemMetrics(SM_CXBORDER);
    int borderHeight = GetSystemMetrics(SM_CYBORDER);
    if (x < -borderWidth) x = -borderWidth;
    if (y < -borderHeight) y = -borderHeight;
    SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CenterWindowOnParent(HWND wnd, HWND parent) {
    RECT r;
    if (!GetWindowRect(wnd, &r)) return;
    int width = r.right - r.left;
    int height = r.bottom - r.top;

    RECT area;
    if (!parent || IsIconic(parent) || !GetWindowRect(parent, &area)) {
        area.left = 0;
        area.top = 0;
        area.right = GetSystemMetrics(SM_CXSCREEN);
        area.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    MoveOntoScreen(wnd, x, y, width, height);
}

void CenterWindowOnOwnParent(HWND wnd) { CenterWindowOnParent(wnd, GetParent(wnd)); }

void GetControlRectInParent(HWND dialog, int controlId, RECT* out) {
    HWND control = GetDlgItem(dialog, controlId);
    RECT r;
    if (!control || !GetWindowRect(control, &r)) return;
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    *out = r;
}

int GetDisplayColorCount() {
    // Raw, not a CClientDC: the fuzz build compiles this file against its
    // Win32 stand-in, which has no GDI objects for the layer's header.
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    int count;
    if (bits < 15) {
        count = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? GetDeviceCaps(dc, SIZEPALETTE) : 1 << bits;
    } else {
        count = 1 << (bits > 24 ? 24 : bits);
    }
    ReleaseDC(nullptr, dc);
    return count;
}

#endif
