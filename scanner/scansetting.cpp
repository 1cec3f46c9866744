#include "scanner/scansetting.h"
#include "shared/base/loadstr.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

const char kSettingsFile[] = "sorvane.cfg";
const char kProtocolsSection[] = "Protocols";

namespace {

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The first buffer of the list of section names; ReadProfileList grows it.
const DWORD kFirstNamesBuffer = 61440;

// The profile functions remove only the first section of a name; a second
// one in other letter case would come back in its place.
const int kMostSectionCopies = 64;

bool HasSection(const char* path, const char* section) {
    CStringArray names;
    return ReadSectionNames(path, names) && HoldsSettingName(names, section);
}

// Removing a section from a file that does not exist has nothing to do.
BOOL RemoveSection(const CString& path, const CString& section) {
    if (!IsStorableSettingName(section)) return FALSE;
    if (!FileExists(path)) return TRUE;
    for (int i = 0; i < kMostSectionCopies; ++i) {
        if (!WritePrivateProfileStringA(section, nullptr, nullptr, path)) return FALSE;
        if (!HasSection(path, section)) return TRUE;
    }
    return FALSE;
}

}  // namespace

bool ReadSectionNames(const char* path, CStringArray& names) {
    return ReadProfileList(
        kFirstNamesBuffer,
        [&](char* buffer, DWORD size) { return GetPrivateProfileSectionNamesA(buffer, size, path); },
        [&](const char* name) { names.Add(name); });
}

// ---------------------------------------------------------------------------

CCfgEntry::CCfgEntry(const char* filePath, const char* sectionName)
    : m_sectionName(sectionName), m_savedSectionName(sectionName), m_filePath(filePath), m_dirty(1) {}

BOOL CCfgEntry::WriteValue(const char* text) {
    if (!IsStorableSettingName(m_sectionName)) return FALSE;
    // A line break in a value would start a new key or section of its own.
    CString value = CleanProfileValue(text);
    return WritePrivateProfileStringA(m_sectionName, m_currentKey, value, m_filePath);
}

BOOL CCfgEntry::WriteInt(int value) { return WriteValue(IntText(value).c_str()); }
BOOL CCfgEntry::WriteDouble(double value) { return WriteValue(NumberText(value).c_str()); }

CString CCfgEntry::ReadString(const char* defaultValue) {
    char text[kProfileValueBufferSize] = "";
    if (IsStorableSettingName(m_sectionName))
        GetPrivateProfileStringA(m_sectionName, m_currentKey, "", text, sizeof text, m_filePath);
    return text[0] ? CString(text) : CString(defaultValue);
}

int CCfgEntry::ReadInt(int defaultValue) { return IntFromText(ReadString("").str(), defaultValue); }
double CCfgEntry::ReadDouble(double defaultValue) {
    return NumberFromText(ReadString("").str(), defaultValue);
}

std::string CCfgEntry::IntText(int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string CCfgEntry::NumberText(double value) {
    if (!std::isfinite(value)) return std::string();
    int n = snprintf(nullptr, 0, "%f", value);
    if (n <= 0 || n > kProfileValueBufferSize - 1) return std::string();
    std::string text((size_t)n, '\0');
    snprintf(&text[0], text.size() + 1, "%f", value);
    return text;
}

int CCfgEntry::IntFromText(const std::string& text, int defaultValue) {
    if (text.empty()) return defaultValue;
    long long value = strtoll(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

double CCfgEntry::NumberFromText(const std::string& text, double defaultValue) {
    if (text.empty()) return defaultValue;
    double value = atof(text.c_str());
    return NumberText(value).empty() ? defaultValue : value;
}

ProfileSection CCfgEntry::ReadSection() const {
    return IsStorableSettingName(m_sectionName) ? ProfileSection::Read(m_filePath, m_sectionName)
                                                : ProfileSection();
}

BOOL CCfgEntry::WriteValues(const ProfileValues& values) {
    if (!IsStorableSettingName(m_sectionName)) return FALSE;
    return WriteProfileValues(m_filePath, m_sectionName, values);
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
    BOOL ok = WriteValues({
        {"CoverColor", IntText(CoverColor)},
        {"ADFState", IntText(ADFState)},
        {"UIState", IntText(UIState)},
        {"BedHeight", NumberText(BedHeight)},
        {"BedWidth", NumberText(BedWidth)},
        {"OpticalRes", NumberText(OpticalRes)},
        {"Protocol", IntText(Protocol)},
        {"ScannerType", IntText(ScannerType)},
        {"DriverName", CleanProfileValue(DriverName).str()},
        {"EntryValid", IntText(EntryValid)},
        {"BaseSetting", IntText(BaseSetting)},
        {"CurrColorPofile", CleanProfileValue(CurrColorPofile).str()},
        {"ProfileIsGeneric", IntText(ProfileIsGeneric)},
    });
    if (ok) m_dirty = 0;
    return ok;
}

void CScanSetting::Read() {
    const ProfileSection section = ReadSection();
    CoverColor = IntFromText(section.Value("CoverColor"), -1);
    ADFState = IntFromText(section.Value("ADFState"), -1);
    UIState = IntFromText(section.Value("UIState"), -1);
    BedHeight = NumberFromText(section.Value("BedHeight"), -1.0);
    BedWidth = NumberFromText(section.Value("BedWidth"), -1.0);
    OpticalRes = NumberFromText(section.Value("OpticalRes"), -1.0);
    Protocol = IntFromText(section.Value("Protocol"), -1);
    ScannerType = IntFromText(section.Value("ScannerType"), -1);
    EntryValid = IntFromText(section.Value("EntryValid"), -1);
    DriverName = section.Value("DriverName");
    BaseSetting = IntFromText(section.Value("BaseSetting"), -1);
    CurrColorPofile = section.Value("CurrColorPofile");
    ProfileIsGeneric = IntFromText(section.Value("ProfileIsGeneric"), -1);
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
    BOOL ok = WriteValues(
        {{"CurrProtocol", IntText(CurrProtocol)}, {"CurrSetting", CleanProfileValue(CurrSetting).str()}});
    if (ok) m_dirty = 0;
    return ok;
}

void CCurrScannerSetting::Read() {
    const ProfileSection section = ReadSection();
    CurrProtocol = IntFromText(section.Value("CurrProtocol"), -1);
    CurrSetting = section.Value("CurrSetting");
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
    return strlen(a ? a : "") == strlen(b ? b : "") && FoldProfileName(a) == FoldProfileName(b);
}

bool IsStorableSettingName(const char* name) {
    return strlen(name ? name : "") <= (size_t)kLongestSectionName;
}

bool HoldsSettingName(const CStringArray& list, const char* name) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (IsSameSettingName(list[i], name)) return true;
    return false;
}

CString MakeUniqueName(const char* name, const CStringArray& list) {
    // Each name folded once: a list of thousands would otherwise be compared
    // whole for every candidate.
    std::unordered_set<std::string> taken;
    for (int i = 0; i < list.GetSize(); ++i) taken.insert(FoldProfileName(list[i]));
    if (!taken.count(FoldProfileName(name))) return name;
    CString candidate;
    for (int n = 2;; ++n) {
        candidate.Format("%s (%d)", name, n);
        if (!taken.count(FoldProfileName(candidate))) return candidate;
    }
}

bool IsNameInList(const CStringArray& list, const char* name) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == name) return true;
    return false;
}
