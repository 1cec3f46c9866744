#include "shared/controls/nbxedit.h"

#include <algorithm>
#include <string>

#include "platform/afx/afxdlgs.h"
#include "shared/controls/numbox.h"

static std::string WindowText(HWND wnd) {
    int n = ::GetWindowTextLengthA(wnd);
    std::string text(n + 1, '\0');
    n = ::GetWindowTextA(wnd, &text[0], n + 1);
    text.resize(n > 0 ? n : 0);
    return text;
}

// Whether the text may stand in the box's edit: a length of its unit, and,
// when a minus sign was entered, a minimum below 0.
static bool IsAcceptableText(WNumbox* box, const std::string& text, bool minusEntered) {
    double ignored;
    if (!box || !box->ParseText(text.c_str(), &ignored)) return false;
    return !minusEntered || box->GetMinimum(box->unit()) < 0;
}

// Puts back the text from before a refused key or paste, the caret at the
// old selection's start, and beeps.
static void PutBack(CEdit* edit, const std::string& old, DWORD start) {
    SetWindowTextIfChanged(edit->m_hWnd, old.c_str());
    edit->SendMessage(EM_SETSEL, start, start);
    edit->SendMessage(EM_SCROLLCARET);
    ::MessageBeep(0);
}

void CopyParentFont(CWnd* edit, HWND box) {
    HWND parent = ::GetParent(box);
    HFONT font = parent ? (HFONT)::SendMessageA(parent, WM_GETFONT, 0, 0) : nullptr;
    LOGFONTA description;
    if (font && ::GetObjectA(font, sizeof description, &description))
        edit->SendMessage(WM_SETFONT, (WPARAM)font, 0);
}

int WNbxBaseEdit::SetOwner(WNumbox* box) {
    box_ = box;
    return box ? 1 : 0;
}

bool WNbxBaseEdit::OnChar(WPARAM wParam, LPARAM lParam) {
    if (wParam == '\t') return false;
    // Ctrl+V: the paste's own filter judges it, once.
    if (wParam == 0x16) {
        SendMessage(WM_PASTE);
        return true;
    }
    std::string old = WindowText(m_hWnd);
    DWORD start = 0;
    SendMessage(EM_GETSEL, (WPARAM)&start, 0);
    if (wParam != '\r' && wParam != 27) DefWindowProc(WM_CHAR, wParam, lParam);
    if (!IsAcceptableText(box_, WindowText(m_hWnd), wParam == '-')) {
        PutBack(this, old, start);
        SendMessage(EM_SETMODIFY, TRUE);
        return false;
    }
    OnAccepted();
    return true;
}

void WNbxBaseEdit::OnPaste() {
    std::string old = WindowText(m_hWnd);
    DWORD start = 0;
    SendMessage(EM_GETSEL, (WPARAM)&start, 0);
    Default();
    std::string pasted = WindowText(m_hWnd);
    auto minuses = [](const std::string& t) { return std::count(t.begin(), t.end(), '-'); };
    if (IsAcceptableText(box_, pasted, minuses(pasted) > minuses(old))) {
        OnAccepted();
        return;
    }
    PutBack(this, old, start);
}

LRESULT WNbxBaseEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CHAR:
            OnChar(wParam, lParam);
            return 0;
        case WM_PASTE:
            OnPaste();
            return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

void WNumboxEdit::OnAccepted() {
    if (box_) box_->NotifyParent(NBN_EDITCHANGE);
}

void WNumboxEdit::Commit() {
    if (!box_) return;
    if (!box_->hasValidator() && GetWindowTextLength() == 0) return;
    box_->SetValue(box_->ReadValue(1), -1);
    SendMessage(EM_SETMODIFY, FALSE);
    box_->NotifyParent(NBN_CHANGED);
}

// Cancel (id 2) or the default button: in a property page the sheet's button,
// otherwise the box's parent's.
void WNumboxEdit::PressButton(int id, bool useDefault) {
    HWND boxParent = ::GetParent(box_->m_hWnd);
    if (dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(boxParent))) {
        HWND sheet = ::GetParent(boxParent);
        ::SendMessageA(sheet, WM_COMMAND, id, (LPARAM)::GetDlgItem(sheet, id));
        return;
    }
    if (useDefault) {
        int def = LOWORD(::SendMessageA(boxParent, DM_GETDEFID, 0, 0));
        id = def ? def : IDOK;
    }
    ::SendMessageA(boxParent, WM_COMMAND, id, 0);
}

void WNumboxEdit::OnKeyDown(UINT key, LPARAM lParam) {
    switch (key) {
        case VK_ESCAPE:
        case VK_CANCEL:
            PressButton(IDCANCEL, false);
            return;
        case VK_TAB:
            ::SendMessageA(::GetParent(box_->m_hWnd), WM_NEXTDLGCTL,
                           (::GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
            return;
        case VK_RETURN:
            if (box_->hasValidator() || GetWindowTextLength() != 0) box_->SetValue(box_->ReadValue(1), -1);
            SendMessage(EM_SETMODIFY, FALSE);
            box_->NotifyParent(NBN_CHANGED);
            PressButton(IDOK, true);
            return;
        case VK_INSERT:
        case VK_DELETE:
            Default();
            box_->NotifyParent(NBN_EDITCHANGE);
            box_->SendMessage(WM_KEYDOWN, key, lParam);
            return;
        case VK_UP:
        case VK_DOWN:
            box_->SendMessage(WM_KEYDOWN, key, lParam);
            return;
    }
    Default();
}

LRESULT WNumboxEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (box_) {
        switch (message) {
            case WM_GETDLGCODE:
                return Default() | DLGC_WANTALLKEYS;
            case WM_KILLFOCUS:
                Default();
                if (SendMessage(EM_GETMODIFY)) Commit();
                return 0;
            case WM_KEYDOWN:
                OnKeyDown((UINT)wParam, lParam);
                return 0;
            case WM_KEYUP:
                if (wParam == VK_UP || wParam == VK_DOWN) {
                    box_->SendMessage(WM_KEYUP, wParam, lParam);
                    return 0;
                }
                return Default();
            case WM_CONTEXTMENU:
            case WM_HELP:
                return box_->SendMessage(message, wParam, lParam);
        }
    }
    return WNbxBaseEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

static const char kFullEditClass[] = "HalvoNumboxFullEdit";

WFullEdit::~WFullEdit() {
    if (popup_.m_hWnd) ::DestroyWindow(popup_.m_hWnd);
}

BOOL WFullEdit::Create(const RECT& rect, CWnd* parent) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    if (!::GetClassInfoA(instance, kFullEditClass, &wc)) {
        wc = {};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_IBEAM);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = kFullEditClass;
        if (!::RegisterClassA(&wc)) return FALSE;
    }
    HWND popup = ::CreateWindowExA(0, kFullEditClass, "", WS_POPUP | WS_VISIBLE | WS_BORDER, rect.left,
                                   rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                   parent ? parent->m_hWnd : nullptr, nullptr, instance, nullptr);
    if (!popup) return FALSE;
    popup_.SubclassWindow(popup);
    RECT client;
    ::GetClientRect(popup, &client);
    HWND edit = ::CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                                  client.right, client.bottom, popup, (HMENU)4, instance, nullptr);
    if (!edit) return FALSE;
    SubclassWindow(edit);
    ::SetFocus(edit);
    if (box_) {
        CopyParentFont(this, box_->m_hWnd);
        LimitText(box_->textLimit());
        SetWindowText(WindowText(box_->edit().m_hWnd).c_str());
    }
    SetSel(0, -1);
    return TRUE;
}

void WFullEdit::Commit() {
    commit_ = 0;
    if (!box_) return;
    double value = box_->storedValue();
    // Text that is no length keeps the box's value, shown again by SetValue.
    box_->ParseText(WindowText(m_hWnd).c_str(), &value);
    if (popup_.m_hWnd) popup_.PostMessage(WM_CLOSE);
    box_->SetValue(value, -1);
    box_->NotifyParent(NBN_CHANGED);
    box_->Invalidate(FALSE);
    box_->SetFocus();
}

LRESULT WFullEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: {
            const MSG* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
                (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
                return DLGC_WANTALLKEYS;
            return Default();
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                commit_ = 0;
                if (popup_.m_hWnd) popup_.PostMessage(WM_CLOSE);
                return 0;
            }
            if (wParam == VK_RETURN) {
                Commit();
                return 0;
            }
            return Default();
        case WM_KILLFOCUS:
            Default();
            if (commit_) Commit();
            return 0;
    }
    return WNbxBaseEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

BOOL WNumboxCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE || !box_) return FALSE;
    box_->UnitFromCombo(0);
    return TRUE;
}
