// String, path and INI-path functions of the shared library. Texts are 8-bit
// strings of the system code page; path buffers hold MAX_PATH_LEN characters
// (terminator included) unless a size is given.
#pragma once

enum { MAX_PATH_LEN = 260 };

void TrimLeadingBlanks(char* text);
void TrimTrailingBlanks(char* text);
// Appends "\" unless the path already ends in "\" or "/"; an empty path
// becomes "\". 1 when nothing was appended, 0 when a backslash was. The
// caller's buffer must have room for one more character.
int AddTrailingBackslash(char* path);
// "\" and "/" both separate the parts of a path; paths this library writes
// use "\".
int IsPathSeparator(const char* c);
// 1 when path begins with a drive letter and a colon.
int HasDriveLetter(const char* path);
// 1 when the last character of the first length bytes of path is a
// separator (the trail byte of a double-byte character never is one).
int EndsInPathSeparator(const char* path, int length);
// As AddTrailingBackslash for a path of known length; the new length.
int AddTrailingBackslashN(char* path, int length);
int HasDriveAndFileName(const char* path);
// out = drive and directory of dir (a backslash added when it lacks a
// separator) + name and extension of filePath. out holds MAX_PATH_LEN
// characters: 1 when the whole path fits, else 0 with out empty.
int CombinePath(char* out, const char* dir, const char* filePath);
// dir = drive + directory (ending in a separator when the path had one), name
// = file name + extension; either may be null. Both hold MAX_PATH_LEN
// characters: 1 when the parts asked for fit, else 0 with both empty.
int SplitPath(const char* path, char* dir, char* name);

#ifdef _WIN32
#include <functional>

// The zero-ended texts that a profile function writes into a buffer, ended
// by an empty one (the names of a file's sections, the lines of a section),
// each handed to each in order; get(buffer, size) makes the call. The buffer
// starts at firstSize bytes and doubles while the list comes back cut, up to
// 16 MB: a list still cut there loses its last text, which may be cut too.
// False when no buffer could be had.
bool ReadProfileList(unsigned long firstSize,
                     const std::function<unsigned long(char* buffer, unsigned long size)>& get,
                     const std::function<void(const char* text)>& each);

// Reads a path value (at most 259 characters) made absolute against the INI
// file's directory; its length, or 0 with out untouched when the value, its
// absolute form or the result does not fit.
int GetIniPath(const char* section, const char* key, const char* defaultValue, char* out, int outSize,
               const char* iniFile);
// Writes path relative to the INI file's directory where that is possible.
// Nonzero when the write succeeded.
int WriteIniPath(const char* section, const char* key, const char* path, const char* iniFile);
int HasNewShell();
#endif
