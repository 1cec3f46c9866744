#include "scanner/scansetting.h"
#include "shared/loadstr.h"
#include "shared/sharedcfg.h"
#include "shared/utils.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kSettingsFile[] = "sorvane.cfg";
const char kProtocolsSection[] = "Protocols";

namespace {

// Values are read into 260 bytes: longer texts come back cut to 259.
enum { kValueBufferSize = 260 };

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The system cuts a list of section names that does not fit its buffer.
const DWORD kFirstSectionBuffer = 61440;
const DWORD kLargestSectionBuffer = 16u << 20;

// The profile functions remove only the first section of a name; a second
// one in other letter case would come back in its place.
const int kMostSectionCopies = 64;

bool HasSection(const char* path, const char* section) {
    CStringArray names;
    return ReadSectionNames(path, names) && HoldsSettingName(names, section);
}

// Removing a section from a file that does not exist has nothing to do.
BOOL RemoveSection(const CString& path, const CString& section) {
    if (!FileExists(path)) return TRUE;
    for (int i = 0; i < kMostSectionCopies; ++i) {
        if (!WritePrivateProfileStringA(section, nullptr, nullptr, path)) return FALSE;
        if (!HasSection(path, section)) return TRUE;
    }
    return FALSE;
}

// Replaces control characters (line breaks above all) by blanks, character by
// character so that a trail byte of the code page is never taken for one (no
// lead byte is one either).
CString Clean(const char* text, bool section) {
    CString out(text ? text : "");
    char* p = out.GetBuffer(0);
    for (char* c = p; *c; c = CharNextA(c)) {
        if ((unsigned char)*c < 0x20)
            *c = ' ';
        else if (section && *c == '[')
            *c = '(';
        else if (section && *c == ']')
            *c = ')';
    }
    out.ReleaseBuffer();
    out.Trim();
    return out;
}

}  // namespace

// The names of the sections of a file, in file order.
bool ReadSectionNames(const char* path, CStringArray& names) {
    for (DWORD size = kFirstSectionBuffer;; size *= 2) {
        char* buffer = static_cast<char*>(malloc(size));
        if (!buffer) return false;
        DWORD n = GetPrivateProfileSectionNamesA(buffer, size, path);
        // A list that did not fit comes back as size - 2 characters.
        bool cut = n + 2 >= size;
        if (!cut || size >= kLargestSectionBuffer) {
            const char* end = buffer + (n < size ? n : size - 1);
            for (const char* p = buffer; p < end && *p; p += strlen(p) + 1) {
                // The last name of a list that is still cut may be cut too.
                if (cut && p + strlen(p) >= end) break;
                names.Add(p);
            }
            free(buffer);
            return true;
        }
        free(buffer);
    }
}

CString CleanSectionName(const char* name) { return Clean(name, true); }
CString CleanProfileValue(const char* text) { return Clean(text, false); }

// ---------------------------------------------------------------------------

CCfgEntry::CCfgEntry(const char* filePath, const char* sectionName)
    : m_sectionName(sectionName), m_savedSectionName(sectionName), m_filePath(filePath), m_dirty(1) {}

BOOL CCfgEntry::WriteValue(const char* text) {
    // A line break in a value would start a new key or section of its own.
    CString value = CleanProfileValue(text);
    return WritePrivateProfileStringA(m_sectionName, m_currentKey, value, m_filePath);
}

BOOL CCfgEntry::WriteInt(int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return WriteValue(text);
}

BOOL CCfgEntry::WriteDouble(double value) {
    CString text;
    text.Format("%f", value);
    return WriteValue(text);
}

CString CCfgEntry::ReadString(const char* defaultValue) {
    char text[kValueBufferSize] = "";
    GetPrivateProfileStringA(m_sectionName, m_currentKey, "", text, sizeof text, m_filePath);
    return text[0] ? CString(text) : CString(defaultValue);
}

int CCfgEntry::ReadInt(int defaultValue) {
    CString text = ReadString("");
    return text.IsEmpty() ? defaultValue : atoi(text);
}

double CCfgEntry::ReadDouble(double defaultValue) {
    CString text = ReadString("");
    return text.IsEmpty() ? defaultValue : atof(text);
}

BOOL CCfgEntry::Save() {
    bool renamed = !m_savedSectionName.IsEmpty() && m_savedSectionName != m_sectionName;
    if (renamed && IsSameSettingName(m_savedSectionName, m_sectionName)) {
        // The same section in other letter case: the profile functions would
        // write into the old one and keep its old header, and removing the old
        // name afterwards would remove what was just written.
        if (!RemoveSection(m_filePath, m_savedSectionName)) return FALSE;
        m_savedSectionName = m_sectionName;
        m_inFile = false;
        renamed = false;
    }
    BOOL written = Write();
    if (written && renamed) written = RemoveSection(m_filePath, m_savedSectionName);
    if (!written) {
        // The old section stays the record's own until a save gets through.
        m_dirty = 1;
        return FALSE;
    }
    m_savedSectionName = m_sectionName;
    m_inFile = true;
    m_dirty = 0;
    return TRUE;
}

BOOL CCfgEntry::Erase() {
    BeforeErase();
    BOOL removed = RemoveSection(m_filePath, m_sectionName);
    // A record renamed since its last save still has its values under the old name.
    if (removed && !m_savedSectionName.IsEmpty() && !IsSameSettingName(m_savedSectionName, m_sectionName))
        removed = RemoveSection(m_filePath, m_savedSectionName);
    if (removed) {
        m_savedSectionName = m_sectionName;
        m_inFile = false;
    }
    m_dirty = 1;
    return removed;
}

void CCfgEntry::Load() {
    Read();
    m_inFile = true;
    m_dirty = 0;
}

void CCfgEntry::SetSectionName(const char* name) {
    m_sectionName = name;
    if (!m_inFile) m_savedSectionName = name;
}

// ---------------------------------------------------------------------------

CScanSetting::CScanSetting(const char* filePath, const char* settingName)
    : CCfgEntry(filePath, settingName) {}

BOOL CScanSetting::Write() {
    BOOL ok = Put("CoverColor", CoverColor) && Put("ADFState", ADFState) && Put("UIState", UIState) &&
              PutDouble("BedHeight", BedHeight) && PutDouble("BedWidth", BedWidth) &&
              PutDouble("OpticalRes", OpticalRes) && Put("Protocol", Protocol) &&
              Put("ScannerType", ScannerType) && Put("DriverName", DriverName) &&
              Put("EntryValid", EntryValid) && Put("BaseSetting", BaseSetting) &&
              Put("CurrColorPofile", CurrColorPofile) && Put("ProfileIsGeneric", ProfileIsGeneric);
    if (ok) m_dirty = 0;
    return ok;
}

void CScanSetting::Read() {
    // EntryValid comes before DriverName here, unlike the write order.
    CoverColor = GetInt("CoverColor", -1);
    ADFState = GetInt("ADFState", -1);
    UIState = GetInt("UIState", -1);
    BedHeight = GetDouble("BedHeight", -1.0);
    BedWidth = GetDouble("BedWidth", -1.0);
    OpticalRes = GetDouble("OpticalRes", -1.0);
    Protocol = GetInt("Protocol", -1);
    ScannerType = GetInt("ScannerType", -1);
    EntryValid = GetInt("EntryValid", -1);
    DriverName = GetString("DriverName");
    BaseSetting = GetInt("BaseSetting", -1);
    CurrColorPofile = GetString("CurrColorPofile");
    ProfileIsGeneric = GetInt("ProfileIsGeneric", -1);
}

void CScanSetting::CopyFrom(const CScanSetting& other) {
    DriverName = other.DriverName;
    CurrColorPofile = other.CurrColorPofile;
    ProfileIsGeneric = other.ProfileIsGeneric;
    Protocol = other.Protocol;
    ScannerType = other.ScannerType;
    OpticalRes = other.OpticalRes;
    BedWidth = other.BedWidth;
    BedHeight = other.BedHeight;
    UIState = other.UIState;
    ADFState = other.ADFState;
    CoverColor = other.CoverColor;
    EntryValid = other.EntryValid;
    m_dirty = 1;
}

// ---------------------------------------------------------------------------

CCurrScannerSetting::CCurrScannerSetting() : CCfgEntry(ConfigFilePath(kSettingsFile), kProtocolsSection) {}

BOOL CCurrScannerSetting::Write() {
    BOOL ok = Put("CurrProtocol", CurrProtocol) && Put("CurrSetting", CurrSetting);
    if (ok) m_dirty = 0;
    return ok;
}

void CCurrScannerSetting::Read() {
    CurrProtocol = GetInt("CurrProtocol", -1);
    CurrSetting = GetString("CurrSetting");
}

CString ReadCurrSetting() {
    CCurrScannerSetting record;
    record.Load();
    return record.CurrSetting;
}

BOOL WriteCurrSetting(const char* name) {
    CCurrScannerSetting record;
    record.CurrSetting = name;
    return record.Save();
}

// ---------------------------------------------------------------------------

CString ConfigFilePath(const char* fileName) {
    char dir[MAX_PATH_LEN] = "";
    GetConfigDir(dir, sizeof dir);
    // An empty directory text has no attributes either.
    if (FileExists(dir)) return CString(dir) + fileName;
    char beside[MAX_PATH];
    if (GetPathBesideProgram(fileName, beside, sizeof beside)) return beside;
    return fileName;
}

bool IsSameSettingName(const char* a, const char* b) {
    CString x(a), y(b);
    if (x.GetLength() != y.GetLength()) return false;
    // By the code page's own case rules, as the profile functions compare.
    x.MakeUpper();
    y.MakeUpper();
    return x == y;
}

bool HoldsSettingName(const CStringArray& list, const char* name) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (IsSameSettingName(list[i], name)) return true;
    return false;
}

CString MakeUniqueName(const char* name, const CStringArray& list) {
    if (!HoldsSettingName(list, name)) return name;
    CString candidate;
    for (int n = 2;; ++n) {
        candidate.Format("%s (%d)", name, n);
        if (!HoldsSettingName(list, candidate)) return candidate;
    }
}

bool IsNameInList(const CStringArray& list, const char* name) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name) return true;
    return false;
}
