// A system layer for the colour tests: files in memory, directories as the
// test sets them, warnings and fatal boxes recorded. Installing one frees the
// books so that each test loads them from its own files.
#pragma once

#include "colour/clrplatform.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeSystem {
    std::string dataDir = "C:\\cfg\\data\\";
    std::string customDir = "C:\\cfg\\custom\\";
    std::map<std::string, std::vector<uint8_t> > files;
    std::set<std::string> unreadable;  // exist, but reads fail
    std::set<std::string> unwritable;
    std::vector<std::string> warnings;  // "kind:path"
    std::vector<int> fatals;
    std::vector<std::string> writes;
    std::map<std::string, std::string> palettePaths;  // INI file -> UserPalette
    // The busy cursor: "begin", "step", "end", and "read" and "warn" for
    // reads and warnings while it is shown.
    std::vector<std::string> cursor;
    int busyDepth = 0;

    FakeSystem();
    ~FakeSystem();
    void Put(const std::string& path, const std::string& text) {
        files[path].assign(text.begin(), text.end());
    }
    void Put(const std::string& path, const std::vector<uint8_t>& bytes) { files[path] = bytes; }
    std::string Data(const char* name) const { return dataDir + name; }
    std::string UserInks() const { return customDir + "palettes\\userinks.cpl"; }

    static FakeSystem* current;

private:
    CLRSystem table_;
    const CLRSystem* before_;
};
