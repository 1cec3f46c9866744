#include "scanner/sorvanedlg.h"
#include "scanner/sorvane.h"

BEGIN_MESSAGE_MAP(CSorvaneDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvaneDlg::CSorvaneDlg(CWnd* parent) : CDialog(113, parent), m_icon(theApp.LoadIcon(128)) {}

BOOL CSorvaneDlg::OnInitDialog() {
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
    ::PostMessageA(HWND_BROADCAST, GetDoneMessage(), 0, 0);
}
