// The scanner test: profiles the scanner of a setting and fills the setting
// from what the scanner reports. Declared here as far as the settings store
// runs it; the tests themselves come with the TWAIN glue.
#pragma once
#include "platform/afx/afxwin.h"

class CScanProtocol;
class CScanSetting;

class CScanTest {
public:
    CScanTest() = default;
    virtual ~CScanTest() = default;
    CScanTest(const CScanTest&) = delete;
    CScanTest& operator=(const CScanTest&) = delete;

    virtual int IsProfiled(CScanProtocol* protocol) = 0;
    // Nonzero when the profile ran; the setting is filled in place.
    virtual int Run(CScanProtocol* protocol, CScanSetting* setting) = 0;

    // Remembers the setting's name, then runs the test.
    int Start(CScanProtocol* protocol, CScanSetting* setting);

    const CString& GetSettingName() const { return m_settingName; }
    // Settings made by a run (CScanSetting*); whoever ran the test takes them
    // over, the test never deletes them.
    const CPtrArray& GetCreatedSettings() const { return m_createdSettings; }

protected:
    CString m_settingName;
    CPtrArray m_createdSettings;
};

// 1 TWAIN, 2 ISIS; null for any other kind or when the test is not there.
CScanTest* CreateTest(int kind);
