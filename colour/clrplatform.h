// What the colour library's books and palettes need of the system: the
// configuration's directories, whole-file reads and writes, the library's
// warning box, its strings and the fatal error box. The arithmetic and the
// file parsers stay platform-free; the library's own layer has no files
// (clrfiles_none.cpp), the programs install the Windows host's
// (clrfiles_win.cpp: multimedia file functions, the suite configuration, the
// resource library; see win/clrwinhost.h), and tests their own.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

// Sizes of the library's paths.
enum { CLR_MAX_PATH = 261, CLR_INK_PATH = 128 };

// Kinds of the file warning box.
enum { CLR_WARN_CANNOT_OPEN = 1, CLR_WARN_CANNOT_CREATE = 2, CLR_WARN_FOREIGN = 3 };

struct CLRSystem {
    // The directory keys of the suite configuration, with a trailing
    // backslash; 0 when not configured.
    int (*dataDir)(char* out, int size);
    int (*customDir)(char* out, int size);
    // 1 when the file exists.
    int (*fileExists)(const char* path);
    // The whole file; 0 when it cannot be opened or read.
    int (*readFile)(const char* path, std::vector<uint8_t>* out);
    // Creates or replaces the file with the bytes; 0 when it cannot.
    int (*writeFile)(const char* path, const uint8_t* data, size_t size);
    // The library's task-modal warning box naming the file.
    void (*warnFile)(int kind, const char* path);
    // A library string; null when the resource library lacks it.
    const char* (*loadString)(unsigned id);
    // An internal fault: code (1000 memory, 1001 no data, 1002 resize), the
    // module name, the line.
    void (*fatal)(int code, const char* module, int line);
    // The user palette's path in an INI file (the "UserPalette" key), and
    // writing it back; 0 when there is none or it cannot be written.
    int (*getUserPalettePath)(const char* iniFile, char* out, int size);
    int (*setUserPalettePath)(const char* iniFile, const char* path);
    // The nested busy cursor around long reads, and its step inside them;
    // null where there is none.
    void (*beginBusy)();
    void (*stepBusy)();
    void (*endBusy)();
};

// The layer in use; the library's own until CLRSetSystem installs another.
const CLRSystem* CLRGetSystem();
// Installs a layer (null: the library's own again); returns the one before.
const CLRSystem* CLRSetSystem(const CLRSystem* system);
// The library's own layer: no files, no boxes.
const CLRSystem* CLRDefaultSystem();

// The layer's busy cursor, where it has one.
void CLRBeginBusy();
void CLRStepBusy();
void CLREndBusy();

// A library string, or its built-in English text when the resource library
// lacks it (so no name is ever empty for want of a resource).
const char* CLRString(unsigned id);
// Joins a directory (with or without its trailing backslash) and a file
// name into out; 0 when it does not fit.
int CLRJoinPath(char* out, int size, const char* dir, const char* name);
