// The scanner configuration program's application object.
#pragma once
#include "platform/darize/halvoapp.h"

class CfgErrorObject;
class CStatusDialog;
class CScanProtocol;
struct CLRColorContext;

class CSorvaneApp : public WHalvoWinApp {
public:
    CSorvaneApp();
    ~CSorvaneApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Every context help shows as a pop-up.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;

    // Settings store.
    void LoadSettings();
    void FreeSettings();
    void StartProtocols();
    void DeleteProtocols();
    void PromptUnsaved();

    CLRColorContext* GetColorContext() const { return m_colorContext; }

private:
    int m_numboxRegistered;
    CfgErrorObject* m_errorSink;
    int m_protocolKind;
    CStatusDialog* m_statusDialog;
    CString m_currentSetting;
    CString m_currentScanner;
    CMapStringToPtr m_settings;
    CMapStringToPtr m_undoSettings;
    CStringArray m_settingNames;
    CStringArray m_scannerSettings;
    CScanProtocol* m_twain;
    CScanProtocol* m_isis;
    CStringArray m_noSources;
    CLRColorContext* m_colorContext;

    DECLARE_MESSAGE_MAP()
};

extern CSorvaneApp theApp;

// The registered message posted to all top-level windows when the main
// dialog's window is destroyed.
UINT GetDoneMessage();

// A copy of the configuration directory, taken at start-up.
const char* GetProgramConfigDir();
