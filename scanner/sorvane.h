// The scanner configuration program's application object.
#pragma once
#include "platform/darize/halvoapp.h"
#include "scanner/settingmap.h"
#include <memory>

class CfgErrorObject;
class CStatusDialog;
class CScanProtocol;
class CScanTest;
struct CLRColorContext;

class CSorvaneApp : public WHalvoWinApp {
public:
    CSorvaneApp();
    ~CSorvaneApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Every context help shows as a pop-up.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;

    // Settings store: every setting of "sorvane.cfg" twice, as the working
    // copy that the main dialog edits and as the undo copy that revert
    // returns to.
    void LoadSettings();
    void FreeSettings();
    void StartProtocols();
    void DeleteProtocols();
    const CStringArray& GetSourceNames() const;
    void BuildScannerSettingList();
    void SelectSetting(const char* name);
    void RenameSetting(const char* newName);
    BOOL CopySetting();
    BOOL DeleteSetting(const char* name);
    BOOL RevertSetting();
    BOOL UpdateUndoCopy();
    BOOL AnySettingDirty() const;
    // FALSE when a setting could not be written; the user has been told.
    BOOL SaveAllSettings();
    void PromptUnsaved();
    BOOL TestCurrentScanner(const char* settingName);
    // Asks the test under way, if any, to end as a cancel.
    void StopTest();
    // Ends the test under way at once, for a process about to end.
    void AbandonTest();

    // The status dialog of the main dialog's start: made modeless over the
    // main window (none when its window cannot be made), given a text and a
    // percentage, and closed.
    void CreateStatusDialog();
    void SetStatus(int percent, const char* text);
    void CloseStatusDialog();
    CStatusDialog* GetStatusDialog() const { return m_statusDialog; }

    // Saves one setting; FALSE, after telling the user, when it could not be written.
    BOOL SaveSettingOrReport(CScanSetting* setting);
    // Makes the scanner current and lists its settings.
    void SetCurrentScanner(const char* name);

    int GetProtocolKind() const { return m_protocolKind; }
    CScanProtocol* GetTwainProtocol() const { return m_twain; }
    CScanProtocol* GetIsisProtocol() const { return m_isis; }
    const CString& GetCurrentSettingName() const { return m_currentSetting; }
    const CString& GetCurrentScannerName() const { return m_currentScanner; }
    const CStringArray& GetScannerSettingList() const { return m_scannerSettings; }
    const CStringArray& GetSettingNameList() const { return m_settingNames; }
    CScanSetting* GetWorkingSetting(const char* name) const;
    CScanSetting* GetUndoSetting(const char* name) const;
    // The working setting under the current setting name, or null.
    CScanSetting* GetCurrentSetting() const { return GetWorkingSetting(m_currentSetting); }

    CLRColorContext* GetColorContext() const { return m_colorContext; }

private:
    int m_numboxRegistered;
    CfgErrorObject* m_errorSink;
    int m_protocolKind;
    CStatusDialog* m_statusDialog;
    CScanTest* m_runningTest = nullptr;  // the test of TestCurrentScanner, while it runs
    CString m_currentSetting;
    CString m_currentScanner;
    CSettingMap m_settings;
    CSettingMap m_undoSettings;
    CStringArray m_settingNames;
    CStringArray m_scannerSettings;
    CScanProtocol* m_twain;
    CScanProtocol* m_isis;
    CStringArray m_noSources;
    CLRColorContext* m_colorContext;
    // The main dialog could not be shown: the program ends with a failure.
    bool m_noMainWindow = false;
    // The plain question that stands in for the unsaved-settings dialog when
    // that cannot be shown is put once per close.
    bool m_unsavedAsked = false;

    // Runs the main dialog; FALSE, after telling the user, when its window
    // could not be shown.
    BOOL RunMainDialog();
    CScanProtocol* CreateAndOpenProtocol(int kind);
    // The protocol of the current kind, or null.
    CScanProtocol* CurrentProtocol() const;
    bool HasSettingForScanner(const char* scanner) const;
    // A unique name that no other setting holds or still has a section under;
    // self may keep its own. The callers refuse one that is longer than a
    // section name can be (IsStorableSettingName).
    CString UniqueSettingName(const char* name, const CScanSetting* self) const;
    // Enters a new setting into the store with its undo copy.
    CScanSetting* AdoptSetting(std::unique_ptr<CScanSetting> setting, bool inScannerList);
    // A scanner's default setting, entered into the store; the caller saves
    // it. Null when it cannot be made; *tooLong tells when its name was the
    // reason.
    CScanSetting* AddDefaultSetting(const char* scanner, int kind, bool inScannerList, bool* tooLong);

    DECLARE_MESSAGE_MAP()
};

extern CSorvaneApp theApp;

// Posts the registered message "ScannerConfigurationDone" to all top-level
// windows: once when the main dialog's window is destroyed, or once after
// the box that says it could not be shown.
void PostDoneMessage();

// A copy of the configuration directory, taken at start-up.
const char* GetProgramConfigDir();
