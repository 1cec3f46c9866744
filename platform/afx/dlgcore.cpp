#include "platform/afx/afximpl.h"

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = CWnd::FromHandlePermanent(h)) {
            if (w->PreTranslateMessage(pMsg)) return TRUE;
        }
        if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(const char* templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (!dlg) return TRUE;
    try {
        return dlg->OnInitDialog();
    } catch (...) {
        AfxDeleteCaughtException();
        OutputDebugStringA("CDialog: exception stopped at the dialog procedure\n");
        return TRUE;
    }
}

HWND CDialog::CreateFromTemplate(HWND owner) {
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, m_lpszTemplateName, (LPCSTR)RT_DIALOG);
    if (!res) return nullptr;
    HGLOBAL mem = ::LoadResource(inst, res);
    const DLGTEMPLATE* tmpl = mem ? static_cast<const DLGTEMPLATE*>(::LockResource(mem)) : nullptr;
    if (!tmpl) return nullptr;
    AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamA(inst, tmpl, owner, DialogProc, (LPARAM)this);
    AfxUnhookWindowCreate();
    return h;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if ((m_nFlags & WF_DIALOGBOX) && m_hWnd)
        ::EndDialog(m_hWnd, result);
    else if (m_nFlags & WF_CONTINUEMODAL)
        EndModalLoop(result);
    else if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CDialog::EndModalLoop(int result) {
    m_nModalResult = result;
    m_nFlags &= ~WF_CONTINUEMODAL;
    // Wake the loop in case it waits for a message.
    if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd) return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, UINT nMsg, UINT nCode, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (CWnd::OnCmdMsg(nID, nMsg, nCode, wParam, lParam, result)) return TRUE;
    // Plain commands the dialog does not handle go to the application.
    if (nMsg != WM_COMMAND || nCode != 0) return FALSE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nMsg, nCode, wParam, lParam, result) : FALSE;
}

void CDialog::OnNcDestroy() {
    // A dialog destroyed during its modal run ends the run. The loop may be
    // waiting in GetMessage (the end came in a message sent from another
    // thread), and the window can no longer take a wake-up: post it to the thread.
    if (m_nFlags & WF_CONTINUEMODAL) ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
    m_nFlags &= ~WF_CONTINUEMODAL;
    CWnd::OnNcDestroy();
}

int CDialog::RunModalLoop() {
    m_nFlags |= WF_MODALLOOP;
    CWinApp* app = AfxGetApp();
    MSG msg;
    while (m_nFlags & WF_CONTINUEMODAL) {
        if (!m_hWnd) break;
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1) break;
        if (app) app->m_msgCur = msg;
        if (!got) {
            // A quit request ends every loop: pass it on to the outer one.
            AfxPostQuitMessage((int)msg.wParam);
            m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
            return -1;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_nFlags &= ~WF_MODALLOOP;
    return m_nModalResult;
}

HWND CDialog::PreModal() {
    HWND owner = AfxGetMainWnd() == this && !m_pParentWnd ? nullptr : AfxGetSafeOwner(m_pParentWnd);
    m_bReenableOwner = false;
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_bReenableOwner = true;
    }
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    return owner;
}

void CDialog::PostModal(HWND owner) {
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_DIALOGBOX);
    if (m_bReenableOwner) ::EnableWindow(owner, TRUE);
    m_bReenableOwner = false;
    if (m_hWnd) {
        if (owner && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
}

INT_PTR CDialog::DoModal() {
    HWND owner = PreModal();
    HWND h = CreateFromTemplate(owner);
    if (h && (m_nFlags & WF_CONTINUEMODAL) && m_hWnd) {
        if (!(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE)) ::ShowWindow(h, SW_SHOWNORMAL);
        RunModalLoop();
    }
    PostModal(owner);
    // Always offered, as the class library does: the object's override may
    // have work to do even when the window is already gone.
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_lpszTemplateName = MAKEINTRESOURCEA(templateId);
    m_pParentWnd = parent;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr) != nullptr;
}
