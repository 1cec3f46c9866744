// The path functions of the shared library under single- and double-byte
// code-page rules. Every result must end within its 260-byte buffer, split
// no double-byte character, and keep what the functions promise: a split
// path joins back to itself, a combination is the directory of one and the
// name of the other, either refused whole when it does not fit, and a
// relative form read back against its base gives the path it was made from.
//
// Input: a flags byte (bit 0: code page 932; bits 1-2: the common
// components MakeRelativePath must find), then up to three strings
// separated by null bytes (base, path, name). In code page 932 a lead byte
// without a trail byte after it becomes "x", so that the inputs are whole
// characters and a split in a result is the functions' own.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/base/utils.h"
#include "shared/fuzz/pathtext.h"
#include "shared/base/winutils.h"
#include "tools/fuzz/fuzzcheck.h"
#include "tools/fuzz/shim/shimctl.h"

namespace {

bool IsLead(unsigned char c) { return IsDBCSLeadByte(c) != 0; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

std::string WholeCharacters(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsLead(static_cast<unsigned char>(s[i]))) continue;
        if (i + 1 < s.size() && IsTrail(static_cast<unsigned char>(s[i + 1])))
            ++i;
        else
            s[i] = 'x';
    }
    return s;
}

// A path buffer of exactly MAX_PATH_LEN bytes on the heap, so that a write
// past it is seen, filled with a marker so that a missing terminator is too.
struct PathBuffer {
    std::unique_ptr<char[]> bytes{new char[MAX_PATH_LEN]};
    PathBuffer() { memset(bytes.get(), 0x7E, MAX_PATH_LEN); }
    char* get() { return bytes.get(); }
};

// The result ends within its buffer and ends on a character boundary.
std::string Result(char* buffer, const char* function, const std::string& input) {
    size_t n = strnlen(buffer, MAX_PATH_LEN);
    if (n >= MAX_PATH_LEN)
        FuzzFail("%s: the result is not terminated within %d bytes (input \"%s\")", function, MAX_PATH_LEN,
                 input.c_str());
    for (size_t i = 0; i < n; ++i) {
        if (IsLead(static_cast<unsigned char>(buffer[i]))) {
            if (i + 1 == n) {
                FuzzFail("%s: the result ends in half a double-byte character (input \"%s\")", function,
                         input.c_str());
                break;
            }
            ++i;
        }
    }
    return std::string(buffer, n);
}

// The input as a function's own copy in a buffer of its length.
std::unique_ptr<char[]> Copy(const std::string& s, size_t room = 0) {
    std::unique_ptr<char[]> p(new char[s.size() + 1 + room]);
    memcpy(p.get(), s.c_str(), s.size() + 1);
    return p;
}

bool IsSeparatorAt(const std::string& s, size_t i) { return s[i] == '\\' || s[i] == '/'; }

// Byte offsets of the characters of s.
std::vector<size_t> CharacterStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i) {
        starts.push_back(i);
        if (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ++i;
    }
    return starts;
}

bool HasDrive(const std::string& s) {
    return s.size() >= 2 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) && s[1] == ':';
}

// Where the file name begins: after the drive and the last separator
// character.
size_t NameStart(const std::string& s) {
    size_t name = HasDrive(s) ? 2 : 0;
    for (size_t i : CharacterStarts(s))
        if (i >= name && IsSeparatorAt(s, i)) name = i + 1;
    return name;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// A component that names a directory step ("." or ".."): a relative form
// does not keep them, its reading back resolves them.
bool HasDotComponent(const std::string& s) {
    std::vector<size_t> starts = CharacterStarts(s);
    for (size_t k = 0; k < starts.size(); ++k)
        if (s[starts[k]] == '.' && (k == 0 || IsSeparatorAt(s, starts[k - 1]))) return true;
    return false;
}

// The same for a resolved path: a component that is all "." or "..".
bool KeepsDotStep(const std::string& s) {
    std::vector<size_t> starts = CharacterStarts(s);
    for (size_t k = 1; k < starts.size(); ++k) {
        if (s[starts[k]] != '.' || s[starts[k - 1]] != '\\') continue;
        size_t end = k + 1;
        if (end < starts.size() && s[starts[end]] == '.') ++end;
        if (end == starts.size() || s[starts[end]] == '\\') return true;
    }
    return false;
}

void CheckTrims(const std::string& s) {
    auto lead = Copy(s);
    TrimLeadingBlanks(lead.get());
    auto trail = Copy(s);
    TrimTrailingBlanks(trail.get());
    std::string l = lead.get(), t = trail.get();
    if (s.compare(s.size() - l.size(), l.size(), l) != 0 || (!l.empty() && (l[0] == ' ' || l[0] == '\t')))
        FuzzFail("TrimLeadingBlanks: \"%s\" gave \"%s\"", s.c_str(), l.c_str());
    if (s.compare(0, t.size(), t) != 0 || (!t.empty() && (t.back() == ' ' || t.back() == '\t')))
        FuzzFail("TrimTrailingBlanks: \"%s\" gave \"%s\"", s.c_str(), t.c_str());
}

void CheckTrailingBackslash(const std::string& s) {
    if (s.size() > MAX_PATH_LEN - 2) return;  // the caller's room for one more character
    PathBuffer b;
    memcpy(b.get(), s.c_str(), s.size() + 1);
    int kept = AddTrailingBackslash(b.get());
    std::string r = Result(b.get(), "AddTrailingBackslash", s);
    std::vector<size_t> starts = CharacterStarts(r);
    bool endsInSeparator =
        !starts.empty() && IsSeparatorAt(r, starts.back()) && starts.back() == r.size() - 1;
    if (!endsInSeparator) FuzzFail("AddTrailingBackslash: \"%s\" does not end in a separator", r.c_str());
    if (kept ? r != s : r != s + "\\")
        FuzzFail("AddTrailingBackslash: \"%s\" gave \"%s\" and %d", s.c_str(), r.c_str(), kept);
}

void CheckComponents(const std::string& s) {
    size_t at = 0;
    while (at < s.size()) {
        int n = NextPathComponent(s.c_str() + at);
        if (n <= 0 || at + static_cast<size_t>(n) > s.size())
            FuzzFail("NextPathComponent: %d at offset %zu of \"%s\"", n, at, s.c_str());
        std::string c = s.substr(at, static_cast<size_t>(n));
        std::vector<size_t> starts = CharacterStarts(c);
        // It ends after a separator character or at the end, and holds no
        // backslash character before that.
        for (size_t i : starts)
            if (c[i] == '\\' && i + 1 != c.size())
                FuzzFail("NextPathComponent: \"%s\" runs past a backslash in \"%s\"", c.c_str(), s.c_str());
        if (at + c.size() < s.size() && !(IsSeparatorAt(c, starts.back()) && starts.back() == c.size() - 1))
            FuzzFail("NextPathComponent: \"%s\" ends inside a character of \"%s\"", c.c_str(), s.c_str());
        at += c.size();
    }
    IsShortFormPath(s.c_str());
    HasDriveAndFileName(s.c_str());
}

// Both parts whole when each fits a path buffer; 0 and both empty, never a
// cut part, when one does not. A part not asked for need not fit.
void CheckSplit(const std::string& s) {
    size_t at = NameStart(s);
    const std::string dirPart = s.substr(0, at), namePart = s.substr(at);
    const bool dirFits = dirPart.size() < MAX_PATH_LEN, nameFits = namePart.size() < MAX_PATH_LEN;
    PathBuffer dir, name;
    int fits = SplitPath(s.c_str(), dir.get(), name.get());
    std::string d = Result(dir.get(), "SplitPath (directory)", s);
    std::string n = Result(name.get(), "SplitPath (name)", s);
    if (fits != (dirFits && nameFits ? 1 : 0) || d != (fits ? dirPart : "") || n != (fits ? namePart : ""))
        FuzzFail("SplitPath: \"%s\" gave %d, \"%s\" and \"%s\"", s.c_str(), fits, d.c_str(), n.c_str());

    PathBuffer only;
    fits = SplitPath(s.c_str(), only.get(), nullptr);
    d = Result(only.get(), "SplitPath (directory only)", s);
    if (fits != (dirFits ? 1 : 0) || d != (fits ? dirPart : ""))
        FuzzFail("SplitPath: \"%s\" gave %d and \"%s\" for its directory alone", s.c_str(), fits, d.c_str());
}

// The directory of one (a backslash added where it lacks a separator) and
// the name of the other when the whole fits a path buffer; 0 and an empty
// result, never a cut one, when it does not.
void CheckCombine(const std::string& dir, const std::string& file) {
    PathBuffer out;
    int fits = CombinePath(out.get(), dir.c_str(), file.c_str());
    std::string r = Result(out.get(), "CombinePath", dir + "|" + file);
    std::string expected;
    if (dir.size() < MAX_PATH_LEN) {
        std::string withSlash = dir;
        std::vector<size_t> starts = CharacterStarts(withSlash);
        if (starts.empty() || !IsSeparatorAt(withSlash, starts.back())) withSlash += "\\";
        expected = withSlash.substr(0, NameStart(withSlash)) + file.substr(NameStart(file));
    }
    bool expectFits = !expected.empty() && expected.size() < MAX_PATH_LEN;
    if (fits != (expectFits ? 1 : 0) || r != (expectFits ? expected : ""))
        FuzzFail("CombinePath: \"%s\" and \"%s\" gave %d and \"%s\", not \"%s\"", dir.c_str(), file.c_str(),
                 fits, r.c_str(), expectFits ? expected.c_str() : "");
}

void CheckAbsolute(const std::string& base, const std::string& path) {
    PathBuffer out;
    int resolved = MakeAbsolutePath(base.c_str(), path.c_str(), out.get());
    std::string r = Result(out.get(), "MakeAbsolutePath", base + "|" + path);
    if (!resolved) {
        if (path.size() < MAX_PATH_LEN && r != path)
            FuzzFail("MakeAbsolutePath: unresolved \"%s\" came back as \"%s\"", path.c_str(), r.c_str());
        return;
    }
    if (!(HasDrive(r) && r.size() >= 3 && r[2] == '\\'))
        FuzzFail("MakeAbsolutePath: \"%s\" against \"%s\" gave \"%s\", which has no root", path.c_str(),
                 base.c_str(), r.c_str());
    if (KeepsDotStep(r)) FuzzFail("MakeAbsolutePath: \"%s\" keeps a dot component", r.c_str());
}

void CheckRelative(const std::string& base, const std::string& path, int minimumCommon) {
    PathBuffer out;
    int relative = MakeRelativePath(base.c_str(), path.c_str(), out.get(), minimumCommon);
    std::string r = Result(out.get(), "MakeRelativePath", base + "|" + path);
    if (!relative) {
        if (path.size() < MAX_PATH_LEN && r != path)
            FuzzFail("MakeRelativePath: \"%s\" without a relative form came back as \"%s\"", path.c_str(),
                     r.c_str());
        return;
    }
    // Read back against the same base, the relative form names the path.
    if (HasDotComponent(path)) return;
    std::string b = Trimmed(base);
    PathBuffer back;
    int resolved = MakeAbsolutePath(b.c_str(), r.c_str(), back.get());
    std::string a = Result(back.get(), "MakeAbsolutePath", b + "|" + r);
    std::string expected = Slashed(Lower(Trimmed(path)));
    // A path that names the base itself comes back with the base's
    // backslash: the same folder.
    auto folder = [](std::string p) {
        std::vector<size_t> starts = CharacterStarts(p);
        if (!starts.empty() && starts.back() == p.size() - 1 && p.back() == '\\') p.pop_back();
        return p;
    };
    if (!resolved || folder(Slashed(a)) != folder(expected))
        FuzzFail("MakeRelativePath: \"%s\" against \"%s\" gave \"%s\", which reads back as \"%s\" (%d)",
                 path.c_str(), base.c_str(), r.c_str(), a.c_str(), resolved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ShimReset();
    ShimSetCodePage(data[0] & 1 ? 932 : 1252);
    int minimumCommon = (data[0] >> 1) & 3;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() < 3) {
        size_t end = rest.find('\0', at);
        parts.push_back(
            WholeCharacters(rest.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    while (parts.size() < 3) parts.push_back("");
    const std::string& base = parts[0];
    const std::string& path = parts[1];
    const std::string& name = parts[2];

    for (const std::string& s : parts) {
        CheckTrims(s);
        CheckTrailingBackslash(s);
        CheckComponents(s);
        CheckSplit(s);
    }
    CheckCombine(base, path);
    CheckCombine(path, name);
    CheckAbsolute(base, path);
    CheckRelative(base, path, minimumCommon);
    return 0;
}
