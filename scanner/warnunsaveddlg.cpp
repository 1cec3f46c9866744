#include "scanner/warnunsaveddlg.h"

BEGIN_MESSAGE_MAP(CWarnUnsavedDlg, CDialog)
    ON_BN_CLICKED(1030, OnSaveThis)
    ON_BN_CLICKED(1016, OnLeaveThis)
    ON_BN_CLICKED(1002, OnSaveAll)
    ON_BN_CLICKED(1008, OnStop)
END_MESSAGE_MAP()

// IDOK (1) and IDCANCEL (2) end the dialog with the same numbers as "leave
// this" and "save all", so the framework's own handlers give those answers.
static_assert(IDOK == CWarnUnsavedDlg::kLeaveThis && IDCANCEL == CWarnUnsavedDlg::kSaveAll,
              "the framework's OK and Cancel answer as buttons 1016 and 1002");

CWarnUnsavedDlg::CWarnUnsavedDlg(CWnd* parent) : CDialog(120, parent) {}

INT_PTR CWarnUnsavedDlg::DoModal() {
    m_shown = false;
    return CDialog::DoModal();
}

BOOL CWarnUnsavedDlg::OnInitDialog() {
    m_shown = true;
    return CDialog::OnInitDialog();
}

void CWarnUnsavedDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, 1029, m_settingName); }
