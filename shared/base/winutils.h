// Window functions and relative/absolute path conversion of the shared library.
#pragma once

// "\" and "/" both end a path component here, as everywhere in this
// library; the forms these functions write use "\".

// Length of the path component at path (up to and including the next
// separator, or the rest of the string); 0 at the end of the string.
int NextPathComponent(const char* path);
// Drive, then 8.3 directory names, then a last component of up to 26
// characters with at most 3 after its dot.
int IsShortFormPath(const char* path);
// Writes path relative to base into out (MAX_PATH_LEN characters, lower case,
// "\" separators); 1 when a relative form was written, 0 when out holds path
// unchanged (cut at a character boundary when it is longer than out).
int MakeRelativePath(const char* base, const char* path, char* out, int minimumCommon);

// What ResolveAbsolutePath did.
enum {
    ABSOLUTE_KEPT = 0,      // path has a drive or no "." or ".." to resolve: kept
    ABSOLUTE_RESOLVED = 1,  // the absolute form was written
    ABSOLUTE_TOO_LONG = 2,  // the absolute form does not fit: path kept
};
// Writes the absolute form of a relative path with "." or ".." components
// into out (MAX_PATH_LEN characters, lower case, "\" separators); where it is
// not written, out holds path unchanged (cut as MakeRelativePath cuts it).
int ResolveAbsolutePath(const char* base, const char* path, char* out);
// The same: 1 when resolved, 0 when out holds path unchanged (also when the
// result would not fit).
int MakeAbsolutePath(const char* base, const char* path, char* out);

#ifdef _WIN32
#include <windows.h>
void CenterWindowOnScreen(HWND wnd);
void CenterWindowOnParent(HWND wnd, HWND parent);
void CenterWindowOnOwnParent(HWND wnd);
void GetControlRectInParent(HWND dialog, int controlId, RECT* out);
int GetDisplayColorCount();
#endif
