#include "scanner/namedlg.h"
#include "scanner/resource.h"
#include "shared/dialogs/ctxhelp.h"
#include "shared/base/loadstr.h"

BEGIN_MESSAGE_MAP(CNameDlg, CDialog)
    ON_WM_HELPINFO()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CNameDlg::CNameDlg(UINT templateId, int newNameId, int oldNameId, CWnd* parent)
    : CDialog(templateId, parent), m_templateId(templateId), m_newNameId(newNameId), m_oldNameId(oldNameId) {}

BOOL CNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The new name, whole and in view, ready to be typed over.
    HWND edit = ::GetDlgItem(m_hWnd, m_newNameId);
    ::SetFocus(edit);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    return FALSE;
}

void CNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, m_newNameId, m_newName);
    DDX_Text(pDX, m_oldNameId, m_oldName);
}

BOOL CNameDlg::OnHelpInfo(HELPINFO* info) {
    return HandleWmHelp(GetResourceInstance(), AfxGetApp()->m_pszHelpFilePath, 0, info, m_templateId);
}

void CNameDlg::OnContextMenu(CWnd* window, CPoint point) {
    HandleWmContextMenu(GetResourceInstance(), AfxGetApp()->m_pszHelpFilePath, m_hWnd,
                        MAKELPARAM((WORD)point.x, (WORD)point.y), m_templateId);
}

CRenameDlg::CRenameDlg(CWnd* parent)
    : CNameDlg(IDD_RENAME, IDC_RENAME_NEW_NAME, IDC_RENAME_OLD_NAME, parent) {}
CCopyDlg::CCopyDlg(CWnd* parent) : CNameDlg(IDD_COPY, IDC_COPY_NEW_NAME, IDC_COPY_OLD_NAME, parent) {}
CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUT, parent) {}
