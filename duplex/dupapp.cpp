#include "duplex/dupapp.h"
#include "duplex/dupwiz.h"
#include "duplex/resource.h"
#include "shared/base/loadstr.h"
#include <memory>

static_assert(IDS_DUP_APP_TITLE == AFX_IDS_APP_TITLE,
              "the class library takes the program's name from this string");

CDuplexApp theApp;

BOOL CDuplexApp::InitInstance() {
    hAppInstance = m_hInstance;
    Enable3dControls();
    auto wizard = std::make_unique<CDupWiz>(LoadStr(IDS_DUP_CAPTION), nullptr, 0);
    // The whole text after the program name names the printer; a name that
    // a key cannot hold would store the flags under another printer or none.
    if (!wizard->SetCommandLine(m_lpCmdLine)) {
        ShowPrinterNameProblem(m_lpCmdLine, CheckPrinterName(m_lpCmdLine));
        return FALSE;
    }
    wizard->m_psh.dwFlags |= PSH_WIZARD;
    m_pMainWnd = wizard.get();
    // Finish stores the answers while the wizard is still open, so that a
    // failure can be shown and the answers kept.
    wizard->DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
