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
int IsPathSeparator(const char* c);
// As AddTrailingBackslash for a path of known length; the new length.
int AddTrailingBackslashN(char* path, int length);
int HasDriveAndFileName(const char* path);
// out = drive and directory of dir (ending in "\") + name and extension of
// filePath. out holds MAX_PATH_LEN characters.
void CombinePath(char* out, const char* dir, const char* filePath);
// dir = drive + directory (ending in "\" when the path had one), name = file
// name + extension; either may be null. Both hold MAX_PATH_LEN characters.
void SplitPath(const char* path, char* dir, char* name);

#ifdef _WIN32
// Reads a path value (at most 259 characters) made absolute against the INI
// file's directory; its length, or 0 with out untouched when it does not fit.
int GetIniPath(const char* section, const char* key, const char* defaultValue, char* out,
               int outSize, const char* iniFile);
// Writes path relative to the INI file's directory where that is possible.
// Nonzero when the write succeeded.
int WriteIniPath(const char* section, const char* key, const char* path, const char* iniFile);
int HasNewShell();
#endif
