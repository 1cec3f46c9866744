// Window functions and relative/absolute path conversion of the shared library.
#pragma once

// Length of the path component at path (up to and including the next "\",
// or the rest of the string); 0 at the end of the string.
int NextPathComponent(const char* path);
// Drive, then 8.3 directory names, then a last component of up to 26
// characters with at most 3 after its dot.
int IsShortFormPath(const char* path);
// Writes path relative to base into out (MAX_PATH_LEN characters); 1 when a
// relative form was written, 0 when out holds path unchanged.
int MakeRelativePath(const char* base, const char* path, char* out, int minimumCommon);
// Writes the absolute form of a relative path with "." or ".." components
// into out (MAX_PATH_LEN characters); 1 when resolved, 0 when out holds path
// unchanged (also when the result would not fit).
int MakeAbsolutePath(const char* base, const char* path, char* out);

#ifdef _WIN32
#include <windows.h>
void CenterWindowOnScreen(HWND wnd);
void CenterWindowOnParent(HWND wnd, HWND parent);
void CenterWindowOnOwnParent(HWND wnd);
void GetControlRectInParent(HWND dialog, int controlId, RECT* out);
int GetDisplayColorCount();
#endif
