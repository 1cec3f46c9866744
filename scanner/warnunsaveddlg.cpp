#include "scanner/warnunsaveddlg.h"
#include "scanner/resource.h"

BEGIN_MESSAGE_MAP(CWarnUnsavedDlg, CDialog)
    ON_BN_CLICKED(IDC_UNSAVED_SAVE, OnSaveThis)
    ON_BN_CLICKED(IDC_UNSAVED_LEAVE, OnLeaveThis)
    ON_BN_CLICKED(IDC_UNSAVED_SAVE_ALL, OnSaveAll)
    ON_BN_CLICKED(IDC_UNSAVED_STOP, OnStop)
END_MESSAGE_MAP()

// IDOK (1) and IDCANCEL (2) end the dialog with the same numbers as "leave
// this" and "save all", so the framework's own handlers give those answers.
static_assert(IDOK == CWarnUnsavedDlg::kLeaveThis && IDCANCEL == CWarnUnsavedDlg::kSaveAll,
              "the framework's OK and Cancel answer as \"leave this\" and \"save all\"");

CWarnUnsavedDlg::CWarnUnsavedDlg(CWnd* parent) : CDialog(IDD_WARN_UNSAVED, parent) {}

INT_PTR CWarnUnsavedDlg::DoModal() {
    m_shown = false;
    return CDialog::DoModal();
}

BOOL CWarnUnsavedDlg::OnInitDialog() {
    m_shown = true;
    return CDialog::OnInitDialog();
}

void CWarnUnsavedDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_UNSAVED_NAME, m_settingName); }
