#include "scanner/sorvane.h"
#include "scanner/protocol/scanerrorsink.h"
#include "scanner/launchtoken.h"
#include "scanner/resource.h"
#include "scanner/sorvanedlg.h"
#include "scanner/statusdlg.h"
#include "colour/win/clrcontext.h"
#include "colour/win/clrwinhost.h"
#include "platform/afx/afxhandle.h"
#include "shared/dialogs/libinit.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numbox.h"
#include "shared/panels/rollupmgr.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include <cstring>
#include <new>
#include <string>

namespace {
// Held from the start until ExitInstance.
CKernelHandle g_mutex;
char g_configDir[MAX_PATH_LEN];

// The exit code of a start whose main dialog could not be shown.
const int kExitNoMainWindow = 1;

// For a resource library that lacks the text too.
const char kMainDialogMissing[] =
    "The scanner configuration cannot show its main window: dialog %d of the resource library\n%s\nis "
    "missing or damaged.";

// A start-up box, owned by the desktop window as no window of ours exists;
// the program's own title stands in for a caption the library lacks.
void StartupBox(const std::string& text, UINT icon) {
    const char* caption = LoadStr(IDS_SORVANE_CAPTION);
    if (!*caption) caption = LoadStr(IDS_SORVANE_TITLE);
    MessageBoxA(GetDesktopWindow(), text.c_str(), caption, icon | MB_OK);
}
}  // namespace

CSorvaneApp theApp;

// Registered after the application object is built.
static const UINT g_doneMessage = RegisterWindowMessageA("ScannerConfigurationDone");

void PostDoneMessage() { ::PostMessageA(HWND_BROADCAST, g_doneMessage, 0, 0); }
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
      m_twain(nullptr),
      m_isis(nullptr),
      m_colorContext(nullptr) {}

CSorvaneApp::~CSorvaneApp() { delete m_errorSink; }

BOOL CSorvaneApp::InitInstance() {
    hAppInstance = m_hInstance;
    // The colour library on the system: the configuration's files, its boxes
    // and strings, the busy cursor and the colour-profile engine.
    CLRInstallWindowsHost();

    HINSTANCE resources = LoadResourceLibrary("sorvres.dll");
    if (!resources) return FALSE;
    hResourceInstance = resources;
    AfxSetResourceHandle(resources);

    // One instance at a time.
    g_mutex.Reset(CreateMutexA(nullptr, TRUE, "Sorvane8"));
    if (g_mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        StartupBox(LoadStr(IDS_SORVANE_RUNNING), MB_ICONSTOP);
        ReleaseMutex(g_mutex.Get());
        g_mutex.Reset();
        return FALSE;
    }

    // Started by the suite: the whole command line is the token.
    if (strcmp(GetCommandLineA(), SORVANE_LAUNCH_TOKEN) != 0) {
        StartupBox(LoadStr(IDS_SORVANE_NOT_LAUNCHED), MB_ICONINFORMATION);
        return FALSE;
    }

    WHalvoWinApp::InitInstance();
    EnableFlatLook(TRUE);

    if (!InitSharedConfig()) return FALSE;
    if (GetConfigDir(g_configDir, sizeof g_configDir) == 0) return FALSE;

    m_colorContext = CLROpenColorContext(g_configDir, nullptr, 5);
    if (!m_colorContext) return FALSE;

    if (!InitUtilityLibrary()) return FALSE;

    // The panels' drag format and the classes their archives load; the
    // program makes no panels itself.
    RegisterRollupClasses();

    m_numboxRegistered = RegisterNumboxClass();
    if (!m_numboxRegistered) return FALSE;

    // The help file beside the program, never one found in the current directory.
    char help[MAX_PATH];
    AfxReplaceString(m_pszHelpFilePath,
                     GetPathBesideProgram("sorvane.hlp", help, sizeof help) ? help : "sorvane.hlp");
    Enable3dControls();

    LoadSettings();
    if (!RunMainDialog()) m_noMainWindow = true;
    return FALSE;
}

BOOL CSorvaneApp::RunMainDialog() {
    CSorvaneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    if (dlg.WasShown()) return TRUE;
    // A main window destroyed while it was being created has asked for the
    // end of the program; the box would end at once on that request.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    char library[MAX_PATH] = "sorvres.dll";
    GetModuleFileNameA(hResourceInstance, library, sizeof library);
    std::string text = FormatResource<IDS_MAIN_DIALOG_MISSING>(IDD_SORVANE, library);
    if (text.empty())
        text = FormatResourceText<IDS_MAIN_DIALOG_MISSING>(kMainDialogMissing, IDD_SORVANE, library);
    StartupBox(text, MB_ICONSTOP);
    // The suite's scanning program waits for the end of the configuration,
    // also of one that never showed its window.
    PostDoneMessage();
    return FALSE;
}

int CSorvaneApp::ExitInstance() {
    if (g_mutex) {
        ReleaseMutex(g_mutex.Get());
        g_mutex.Reset();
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
    return m_noMainWindow && code == 0 ? kExitNoMainWindow : code;
}

void CSorvaneApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    WHalvoWinApp::WinHelp(dwData, nCmd == HELP_CONTEXT ? HELP_CONTEXTPOPUP : nCmd);
}

void CSorvaneApp::CreateStatusDialog() {
    CloseStatusDialog();
    CStatusDialog* dialog = new (std::nothrow) CStatusDialog(m_pMainWnd);
    if (dialog && !dialog->Create()) {
        delete dialog;
        dialog = nullptr;
    }
    m_statusDialog = dialog;
}

void CSorvaneApp::SetStatus(int percent, const char* text) {
    if (!m_statusDialog) return;
    m_statusDialog->SetStatusText(text);
    m_statusDialog->SetPercent(percent);
}

void CSorvaneApp::CloseStatusDialog() {
    if (!m_statusDialog) return;
    m_statusDialog->DestroyWindow();
    delete m_statusDialog;
    m_statusDialog = nullptr;
}
