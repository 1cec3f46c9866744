#include "scanner/statusdlg.h"
#include "scanner/resource.h"
#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"
#include <commctrl.h>
#include <new>
#include <string>

BEGIN_MESSAGE_MAP(CStatusDialog, CDialog)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
END_MESSAGE_MAP()

namespace {
// The status line holds at most 256 characters; the percent line is made in
// 256 bytes, so it holds 255. Both are cut between characters.
const size_t kStatusChars = 256;
const size_t kPercentChars = 255;

CString Limited(const CString& text, size_t limit) {
    return CString(text.GetString(), (int)CodePageFit(text.GetString(), text.GetLength(), limit));
}
}  // namespace

CStatusDialog::CStatusDialog(CWnd* parent)
    : m_cursor(LoadCursor(nullptr, IDC_APPSTARTING)), m_owner(parent) {}

BOOL CStatusDialog::Create() { return CDialog::Create(IDD_STATUS, m_owner); }

void CStatusDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_STATUS_ANIMATION, m_animation);
    if (!pDX->m_bSaveAndValidate) {
        ::SetDlgItemTextA(m_hWnd, IDC_STATUS_TEXT, Limited(m_status, kStatusChars));
        ::SetDlgItemTextA(m_hWnd, IDC_STATUS_PERCENT, Limited(m_percent, kPercentChars));
    }
}

void CStatusDialog::SetPercent(int percent) {
    const std::string line = std::to_string(percent) + " " + LoadStr(IDS_STATUS_PERCENT);
    m_percent = Limited(line.c_str(), kPercentChars);
    if (!m_hWnd) return;
    UpdateData(FALSE);
    PumpOwnMessages();
}

void CStatusDialog::PumpOwnMessages() {
    MSG msg;
    while (m_hWnd && PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CStatusDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND clip = m_animation.m_hWnd;
    if (clip) {
        // Exactly these styles, whatever the template gave it.
        ::SetWindowLongA(clip, GWL_STYLE, WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT);
        // The clip is the program module's own.
        ::SendMessageA(clip, ACM_OPENA, (WPARAM)GetProgramInstance(), (LPARAM)MAKEINTRESOURCEA(IDA_SCANNING));
        m_animation.Play(0, (UINT)-1, 0xFFFF);
    }
    HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    ::ShowWindow(cancel, SW_SHOW);
    ::SetFocus(cancel);
    // Centred over the main window.
    HWND over = AfxGetMainWnd() && AfxGetMainWnd()->m_hWnd ? AfxGetMainWnd()->m_hWnd : GetDesktopWindow();
    RECT outer, own;
    ::GetWindowRect(over, &outer);
    ::GetWindowRect(m_hWnd, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    ::SetWindowPos(m_hWnd, nullptr, outer.left + (outer.right - outer.left - w) / 2,
                   outer.top + (outer.bottom - outer.top - h) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpOwnMessages();
    return FALSE;
}

void CStatusDialog::OnCancel() {
    m_cancelled = 1;
    ::ShowWindow(::GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
    m_status = LoadStr(IDS_STATUS_CANCELLED);
    UpdateData(FALSE);
}

void CStatusDialog::OnDestroy() {
    if (m_animation.m_hWnd) m_animation.Close();
    CDialog::OnDestroy();
}

BOOL CStatusDialog::OnSetCursor(WPARAM, LPARAM) {
    ::SetCursor(m_cursor);
    return TRUE;
}

// ---------------------------------------------------------------------------

bool CStatusProgress::Begin() {
    End();
    m_dialog = new (std::nothrow) CStatusDialog(AfxGetMainWnd());
    if (m_dialog && !m_dialog->Create()) {
        delete m_dialog;
        m_dialog = nullptr;
    }
    return m_dialog != nullptr;
}

void CStatusProgress::End() {
    if (!m_dialog) return;
    if (m_dialog->m_hWnd) m_dialog->DestroyWindow();
    delete m_dialog;
    m_dialog = nullptr;
}

void CStatusProgress::SetStatusText(const char* text) {
    if (m_dialog) m_dialog->SetStatusText(text);
}

void CStatusProgress::SetPercent(int percent) {
    if (m_dialog) m_dialog->SetPercent(percent);
}

void CStatusProgress::Cancel() {
    if (m_dialog && m_dialog->m_hWnd) m_dialog->Cancel();
}
