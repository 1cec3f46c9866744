#include "scanner/cfgsection.h"
#include "platform/afx/afxhandle.h"
#include "shared/base/codepage.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The first buffer of a section's lines; ReadProfileList grows it.
const DWORD kFirstSectionBuffer = 4096;

// Blanks around a line of the file and its names and values. Ctrl-Z, the
// vertical tab, the form feed and the no-break space may be blanks to the
// profile functions too: a line with one of them is never taken as plain.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDoubtfulBlank(char c) { return c == '\v' || c == '\f' || c == '\x1A' || c == '\xA0'; }

// The text between begin and end without the blanks around it.
struct Span {
    const char* begin;
    const char* end;
    size_t size() const { return end - begin; }
    bool empty() const { return begin == end; }
    std::string str() const { return std::string(begin, end); }
};

Span Trimmed(const char* begin, const char* end) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    return {begin, end};
}

bool ReadWholeFile(const char* path, std::string* text) {
    CFileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    bool ok = true;
    char buffer[65536];
    DWORD n = 0;
    while ((ok = ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr) != 0) && n > 0)
        text->append(buffer, n);
    return ok;
}

// As many calls as values.
BOOL WriteEachValue(const char* path, const char* section, const ProfileValues& values) {
    for (const auto& v : values)
        if (!WritePrivateProfileStringA(section, v.first.c_str(), v.second.c_str(), path)) return FALSE;
    return TRUE;
}

}  // namespace

// One write of the whole section drops the section's comments, which no
// profile function shows, and its lines without "=", and empties every later
// section of the same name. The file is read as it lies on disk (the profile
// functions write it through at every call) and taken as plain only when
// nothing in it leaves a doubt, so that its lines are the entries the
// profile functions see: "name=value" with the blanks around both removed.
bool ProfileSection::ReadPlain(const char* path, const char* section, ProfileSection* out) {
    std::string text;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (!ReadWholeFile(path, &text)) return false;
    // A byte-order mark or a zero byte: a text encoding of its own.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0 || text.compare(0, 2, "\xFF\xFE") == 0 ||
        text.compare(0, 2, "\xFE\xFF") == 0 || text.find('\0') != std::string::npos)
        return false;
    const std::string wanted = FoldProfileName(section);
    bool found = false, inside = false;
    const char* const stop = text.data() + text.size();
    for (const char* first = text.data(); first < stop;) {
        const char* last = std::find_if(first, stop, [](char c) { return c == '\r' || c == '\n'; });
        const Span line = Trimmed(first, last);
        const bool doubtful = std::find_if(first, last, IsDoubtfulBlank) != last;
        first = last + 1;
        if (line.empty() && !doubtful) continue;
        if (doubtful && (inside || std::find(line.begin, line.end, '[') != line.end)) return false;
        const char* close = line.end;
        while (close > line.begin && close[-1] != ']') --close;
        if (!line.empty() && *line.begin == '[' && close - line.begin > 1) {
            // Only a name of the same length can be the same name.
            const Span name = Trimmed(line.begin + 1, close - 1);
            inside = name.size() == wanted.size() && FoldProfileName(name.str().c_str()) == wanted;
            if (inside && found) return false;
            found = found || inside;
            continue;
        }
        if (!inside) continue;
        const char* equals = std::find(line.begin, line.end, '=');
        // A comment, a key that might be one, or a line without a value.
        if (equals == line.end || std::find(line.begin, equals, ';') != equals) return false;
        Entry entry;
        entry.name = Trimmed(line.begin, equals).str();
        entry.folded = FoldProfileName(entry.name.c_str());
        entry.hasValue = true;
        entry.value = Trimmed(equals + 1, line.end).str();
        out->m_entries.push_back(std::move(entry));
    }
    return true;
}

std::string FoldProfileName(const char* name) {
    std::string folded(name ? name : "");
    if (!folded.empty()) CharUpperBuffA(&folded[0], (DWORD)folded.size());
    return folded;
}

ProfileSection ProfileSection::Read(const char* path, const char* section) {
    ProfileSection out;
    // "name=value" or a bare "name".
    ReadProfileList(
        kFirstSectionBuffer,
        [&](char* buffer, DWORD size) { return GetPrivateProfileSectionA(section, buffer, size, path); },
        [&](const char* line) {
            const char* equals = strchr(line, '=');
            Entry entry;
            entry.hasValue = equals != nullptr;
            entry.name = equals ? std::string(line, equals) : std::string(line);
            entry.folded = FoldProfileName(entry.name.c_str());
            if (equals) entry.value = equals + 1;
            out.m_entries.push_back(std::move(entry));
        });
    return out;
}

int ProfileSection::IndexOf(const char* key) const {
    const std::string wanted = FoldProfileName(key);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].folded == wanted) return (int)i;
    return -1;
}

std::string ProfileSection::Value(const char* key) const {
    const int i = IndexOf(key);
    if (i < 0 || !m_entries[i].hasValue) return std::string();
    std::string value = m_entries[i].value;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    // Cut as the buffer would, never inside a character.
    value.resize(CodePageFit(value.c_str(), value.size(), kProfileValueBufferSize - 1));
    return value;
}

BOOL WriteProfileValues(const char* path, const char* section, const ProfileValues& values) {
    ProfileSection current;
    if (!ProfileSection::ReadPlain(path, section, &current)) return WriteEachValue(path, section, values);
    bool changed = false;
    for (const auto& v : values) {
        const int i = current.IndexOf(v.first.c_str());
        if (i < 0) {
            current.m_entries.push_back({v.first, FoldProfileName(v.first.c_str()), true, v.second});
            changed = true;
        } else if (current.m_entries[i].value != v.second) {
            current.m_entries[i].value = v.second;
            changed = true;
        }
    }
    // A value written again as it stands leaves the file alone.
    if (!changed) return TRUE;
    std::string text;
    for (const ProfileSection::Entry& entry : current.m_entries) {
        text += entry.name;
        text += '=';
        text += entry.value;
        text += '\0';
    }
    text += '\0';
    return WritePrivateProfileSectionA(section, text.data(), path);
}
