#include "scanner/sorvanedlg.h"
#include "scanner/resource.h"
#include "scanner/sorvane.h"

BEGIN_MESSAGE_MAP(CSorvaneDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvaneDlg::CSorvaneDlg(CWnd* parent)
    : CDialog(IDD_SORVANE, parent), m_icon(theApp.LoadIcon(IDI_SORVANE_DIALOG)) {}

BOOL CSorvaneDlg::OnInitDialog() {
    m_shown = true;
    CDialog::OnInitDialog();
    theApp.StartProtocols();
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    return TRUE;
}

void CSorvaneDlg::OnCancel() { DestroyWindow(); }

BOOL CSorvaneDlg::DestroyWindow() {
    theApp.PromptUnsaved();
    theApp.DeleteProtocols();
    return CDialog::DestroyWindow();
}

void CSorvaneDlg::OnDestroy() {
    WinHelp(0, HELP_QUIT);
    CDialog::OnDestroy();
    // For a window that never got as far as its start the application
    // broadcasts after its box.
    if (m_shown) PostDoneMessage();
}
