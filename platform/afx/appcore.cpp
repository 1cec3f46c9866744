#include "platform/afx/afximpl.h"
#include <cstdio>

int CWinThread::Run() {
    MSG msg;
    BOOL got;
    while ((got = ::GetMessageA(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        m_msgCur = msg;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_msgCur = msg;
    return ExitInstance();
}

int CWinThread::ExitInstance() {
    // The code given with the quit request, when one ended the loops.
    return m_msgCur.message == WM_QUIT ? (int)m_msgCur.wParam : 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) { return AfxPreTranslateMessage(pMsg); }

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) {
    if (appName) m_pszAppName = _strdup(appName);
    afx_detail::SetApp(this);
}

CWinApp::~CWinApp() {
    AfxReplaceString(m_pszAppName, nullptr);
    AfxReplaceString(m_pszExeName, nullptr);
    AfxReplaceString(m_pszHelpFilePath, nullptr);
    AfxReplaceString(m_pszProfileName, nullptr);
    if (AfxGetApp() == this) afx_detail::SetApp(nullptr);
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    ::WinHelpA(owner, m_pszHelpFilePath, nCmd, dwData);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_INDEX); }

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    return ::GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    return ::WritePrivateProfileStringA(section, entry, buf, m_pszProfileName);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    char buf[4096];
    ::GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", buf, sizeof buf,
                               m_pszProfileName);
    return CString(buf);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    return ::WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)); }

BOOL AfxWinInit(HINSTANCE hInst, HINSTANCE, LPSTR cmdLine, int show) {
    afx_detail::SetInstance(hInst);
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    app->m_hInstance = hInst;
    app->m_lpCmdLine = cmdLine ? cmdLine : "";
    app->m_nCmdShow = show;

    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(hInst, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) path[0] = '\0';
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    CString exe(base);
    int dot = exe.ReverseFind('.');
    if (dot >= 0) exe = exe.Left(dot);
    AfxReplaceString(app->m_pszExeName, exe);
    if (!app->m_pszAppName) {
        // The application's title string, else its module name.
        char title[256];
        if (::LoadStringA(hInst, AFX_IDS_APP_TITLE, title, sizeof title) > 0)
            AfxReplaceString(app->m_pszAppName, title);
        else
            AfxReplaceString(app->m_pszAppName, exe);
    }
    CString help(path);
    dot = help.ReverseFind('.');
    if (dot >= 0) help = help.Left(dot);
    help += ".HLP";
    AfxReplaceString(app->m_pszHelpFilePath, help);
    AfxReplaceString(app->m_pszProfileName, exe + ".INI");
    return TRUE;
}

int AfxWinMain(HINSTANCE hInst, HINSTANCE hPrev, LPSTR cmdLine, int show) {
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(hInst, hPrev, cmdLine, show)) return -1;
    int code;
    try {
        if (!app->InitInstance()) {
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
            code = app->ExitInstance();
        } else {
            code = app->Run();
        }
    } catch (...) {
        AfxDeleteCaughtException();
        code = -1;
    }
    return code;
}
