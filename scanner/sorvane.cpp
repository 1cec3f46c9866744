#include "scanner/sorvane.h"
#include "scanner/errorsink.h"
#include "scanner/launchtoken.h"
#include "scanner/sorvanedlg.h"
#include "colour/clrcontext.h"
#include "shared/libinit.h"
#include "shared/loadstr.h"
#include "shared/numbox.h"
#include "shared/sharedcfg.h"
#include "shared/utils.h"
#include <cstring>
#include <new>

namespace {
HANDLE g_mutex = nullptr;
char g_configDir[MAX_PATH_LEN];
}

CSorvaneApp theApp;

// Registered after the application object is built.
static const UINT g_doneMessage = RegisterWindowMessageA("ScannerConfigurationDone");

UINT GetDoneMessage() { return g_doneMessage; }
const char* GetProgramConfigDir() { return g_configDir; }

BEGIN_MESSAGE_MAP(CSorvaneApp, WHalvoWinApp)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CSorvaneApp::CSorvaneApp()
    : WHalvoWinApp(nullptr),
      m_numboxRegistered(0),
      m_errorSink(new (std::nothrow) CfgErrorObject),
      m_protocolKind(0),
      m_statusDialog(nullptr),
      m_settings(10),
      m_undoSettings(10),
      m_twain(nullptr),
      m_isis(nullptr),
      m_colorContext(nullptr) {}

CSorvaneApp::~CSorvaneApp() { delete m_errorSink; }

BOOL CSorvaneApp::InitInstance() {
    hAppInstance = m_hInstance;

    HINSTANCE resources = LoadResourceLibrary("sorvres.dll");
    if (!resources) return FALSE;
    hResourceInstance = resources;
    AfxSetResourceHandle(resources);

    // One instance at a time.
    g_mutex = CreateMutexA(nullptr, TRUE, "Sorvane8");
    if (g_mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        const char* text = LoadStr(412);
        const char* caption = LoadStr(409);
        MessageBoxA(GetDesktopWindow(), text, caption, MB_ICONSTOP | MB_OK);
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = nullptr;
        return FALSE;
    }

    // Started by the suite: the whole command line is the token.
    if (strcmp(GetCommandLineA(), SORVANE_LAUNCH_TOKEN) != 0) {
        const char* text = LoadStr(413);
        const char* caption = LoadStr(409);
        MessageBoxA(GetDesktopWindow(), text, caption, MB_ICONINFORMATION | MB_OK);
        return FALSE;
    }

    WHalvoWinApp::InitInstance();
    EnableFlatLook(TRUE);

    if (!InitSharedConfig()) return FALSE;
    if (GetConfigDir(g_configDir, sizeof g_configDir) == 0) return FALSE;

    m_colorContext = CLROpenColorContext(g_configDir, nullptr, 5);
    if (!m_colorContext) return FALSE;

    if (!InitUtilityLibrary()) return FALSE;

    m_numboxRegistered = RegisterNumboxClass();
    if (!m_numboxRegistered) return FALSE;

    // The help file beside the program, never one found in the current directory.
    char help[MAX_PATH];
    AfxReplaceString(m_pszHelpFilePath,
                     GetPathBesideProgram("sorvane.hlp", help, sizeof help) ? help : "sorvane.hlp");
    Enable3dControls();

    LoadSettings();

    {
        CSorvaneDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

int CSorvaneApp::ExitInstance() {
    if (g_mutex) {
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
    EnableFlatLook(FALSE);
    int code = WHalvoWinApp::ExitInstance();
    if (IsUtilityLibraryInitialized()) TermUtilityLibrary();
    if (m_numboxRegistered) {
        UnregisterNumboxClass();
        m_numboxRegistered = 0;
    }
    if (m_colorContext) {
        CLRCloseColorContext(m_colorContext);
        m_colorContext = nullptr;
    }
    FreeSettings();
    return code;
}

void CSorvaneApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    WHalvoWinApp::WinHelp(dwData, nCmd == HELP_CONTEXT ? HELP_CONTEXTPOPUP : nCmd);
}
