// One section of an INI file, read and written whole through the system's
// profile functions: one call reads every value of a section and one call
// writes them, where one value per call would make a call (and under Wine a
// rewrite of the whole file) of every value.
#pragma once
#include <windows.h>
#include "shared/base/utils.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Values are read into 260 bytes: longer texts come back cut to 259.
enum { kProfileValueBufferSize = 260 };

// The longest section name that the profile functions take whole. Under
// Wine a name of 32,767 characters or more is taken by its length modulo
// 32,768, so that it reads and writes another section, or faults.
const int kLongestSectionName = 32766;

// The form in which names that the profile functions take for one are equal:
// upper case by the code page's own rules, as the profile functions compare.
std::string FoldProfileName(const char* name);

// The keys of a section with the values to write under them, in write order.
typedef std::vector<std::pair<std::string, std::string>> ProfileValues;

class ProfileSection {
public:
    // The first section of the name, in one call. A missing file or
    // section, or one that cannot be read, reads as empty.
    static ProfileSection Read(const char* path, const char* section);

    // The value under the key as GetPrivateProfileString gives it into
    // kProfileValueBufferSize bytes: the first key of the name without regard
    // to case, blanks and one pair of enclosing quotes removed, cut to fit.
    // Empty when the key is missing or has no value.
    std::string Value(const char* key) const;

private:
    struct Entry {
        std::string name;
        std::string folded;  // FoldProfileName(name)
        bool hasValue;       // a line without "=" has none
        std::string value;
    };
    std::vector<Entry> m_entries;

    friend BOOL WriteProfileValues(const char* path, const char* section, const ProfileValues& values);
    // The first entry of the key, or -1.
    int IndexOf(const char* key) const;
    // The section's entries read from the file itself, when one write of the
    // whole section would leave the file as one call per value does; false
    // when it would not, or when that is in doubt.
    static bool ReadPlain(const char* path, const char* section, ProfileSection* out);
};

// Writes each value under its key and leaves the file as that many calls of
// WritePrivateProfileString would: an existing key keeps its place and
// spelling, a new one goes to the end of the section, a missing section to
// the end of the file, and nothing is written when every value is in place
// already. Where the file holds what a write of the whole section would lose
// (comments or lines without "=" in the section, a second section of its
// name, a text encoding other than the code page's), it writes the values
// one by one. FALSE when the file was not written.
BOOL WriteProfileValues(const char* path, const char* section, const ProfileValues& values);
