// Scanner settings and the settings file "sorvane.cfg": one INI section per
// setting, and the section "Protocols" that remembers the setting chosen last.
#pragma once
#include "platform/afx/afxwin.h"
#include "scanner/cfgsection.h"
#include "scanner/twain/profilename.h"
#include <string>

// One section of an INI file, read and written through the system's profile
// functions: one value per call, or all of a record's values in one call.
class CCfgEntry {
public:
    CCfgEntry(const char* filePath, const char* sectionName);
    virtual ~CCfgEntry() = default;
    CCfgEntry(const CCfgEntry&) = delete;
    CCfgEntry& operator=(const CCfgEntry&) = delete;

    // Writes every value; FALSE when the file was not written.
    virtual BOOL Write() = 0;
    virtual void BeforeErase() {}
    virtual void Read() = 0;

    // One value under the current key; FALSE when the file was not written.
    BOOL WriteValue(const char* text);
    BOOL WriteInt(int value);
    BOOL WriteDouble(double value);
    // A missing or empty value gives the default (see IntFromText and
    // NumberFromText for numbers).
    CString ReadString(const char* defaultValue);
    int ReadInt(int defaultValue);
    double ReadDouble(double defaultValue);

    // Value texts as the file holds them: integers "%d"; numbers "%f", but
    // one that would not read back as written (not finite, or too long for
    // the value buffer) as an empty text, which reads as the default.
    static std::string IntText(int value);
    static std::string NumberText(double value);
    // An integer as far as the text goes, as atoi reads it but held at the
    // ends of the int range; text that is not a number gives 0.
    static int IntFromText(const std::string& text, int defaultValue);
    // A number as far as the text goes, as atof reads it; one that would not
    // read back as written gives the default.
    static double NumberFromText(const std::string& text, double defaultValue);

    // Writes the section and then removes the one it was last saved under.
    // When any write fails the record stays unsaved, the old section stays in
    // place and the result is FALSE.
    BOOL Save();
    // Removes the section under its name and the one it was last saved under.
    BOOL Erase();
    void Load();

    const CString& GetSectionName() const { return m_sectionName; }
    // A record that has never been in the file takes the new name as its
    // saved section name too: there is no old section of its own to remove.
    void SetSectionName(const char* name);
    const CString& GetSavedSectionName() const { return m_savedSectionName; }
    const CString& GetFilePath() const { return m_filePath; }
    void SetKey(const char* key) { m_currentKey = key; }
    int IsDirty() const { return m_dirty; }
    void SetDirty(int dirty = 1) { m_dirty = dirty; }

protected:
    CString m_sectionName;
    CString m_savedSectionName;
    CString m_filePath;
    CString m_currentKey;
    int m_dirty;
    // Loaded from or saved to the file under the saved section name.
    bool m_inFile = false;

    // The whole section in one call, and all of a record's values in one.
    ProfileSection ReadSection() const;
    BOOL WriteValues(const ProfileValues& values);
};

class CScanSetting : public CCfgEntry {
public:
    CScanSetting(const char* filePath, const char* settingName);

    BOOL Write() override;
    void Read() override;
    // Copies the values, not the names, the path or BaseSetting; the copy is
    // unsaved.
    void CopyFrom(const CScanSetting& other);

    int CoverColor = 1;
    int ADFState = 0;
    int UIState = 0;
    int EntryValid = 0;
    int BaseSetting = 0;
    double BedHeight = 11.0;
    double BedWidth = 8.5;
    double OpticalRes = 300.0;
    int Protocol = 0;
    int ScannerType = 0;
    CString DriverName;
    CString CurrColorPofile;  // the file's key is spelled so
    int ProfileIsGeneric = 0;
};

// Section "Protocols": the setting selected last.
class CCurrScannerSetting : public CCfgEntry {
public:
    CCurrScannerSetting();

    BOOL Write() override;
    void Read() override;

    int CurrProtocol = 1;
    CString CurrSetting;
};

// The names of the sections of a file, in file order, however many there are.
bool ReadSectionNames(const char* path, CStringArray& names);

// The settings file's name, in the directory that ConfigFilePath finds.
extern const char kSettingsFile[];
// The section that is not a setting; its name is never given to one.
extern const char kProtocolsSection[];

// The file's full path: in the configuration directory, or beside the program
// when that directory does not exist.
CString ConfigFilePath(const char* fileName);
CString ReadCurrSetting();
BOOL WriteCurrSetting(const char* name);

// INI sections are found without regard to case, so setting names are
// compared so too (FoldProfileName).
bool IsSameSettingName(const char* a, const char* b);
// Whether the profile functions can take the name whole as a section
// (kLongestSectionName); a longer one would read and write another section.
bool IsStorableSettingName(const char* name);
bool HoldsSettingName(const CStringArray& list, const char* name);
// A name that the list does not hold (without regard to case): the name
// itself, else "%s (%d)" counting from 2.
CString MakeUniqueName(const char* name, const CStringArray& list);
// Whether the list holds the name exactly.
bool IsNameInList(const CStringArray& list, const char* name);
