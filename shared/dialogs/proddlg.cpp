#include "shared/dialogs/proddlg.h"

#include <stdlib.h>
#include <string.h>

#include "shared/dialogs/ctxhelp.h"
#include "shared/dialogs/dlgpos.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numboxcmd.h"
#include "shared/base/resource.h"
#include "shared/draw/uifont.h"

namespace {
const char* HelpFile() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pszHelpFilePath : nullptr;
}

bool IsPropertySheet(HWND window) { return SendMessageA(window, PSM_GETTABCONTROL, 0, 0) != 0; }

bool IsGroupBox(HWND window) {
    char name[16];
    if (!GetClassNameA(window, name, sizeof name) || lstrcmpiA(name, "Button") != 0) return false;
    return (GetWindowLongA(window, GWL_STYLE) & 0xF) == BS_GROUPBOX;
}

// The visible child of the dialog under a screen point.
HWND ChildAt(HWND dialog, POINT screen) {
    POINT pt = screen;
    ScreenToClient(dialog, &pt);
    HWND child = ChildWindowFromPointEx(dialog, pt, CWP_SKIPINVISIBLE);
    if (!child || child == dialog || !IsGroupBox(child)) return child;
    // A group box lies over the controls inside it: the first visible
    // control after it whose rectangle holds the point is meant.
    for (HWND next = GetWindow(child, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(next, &r);
        if (IsWindowVisible(next) && PtInRect(&r, screen)) return next;
    }
    return child;
}

// A menu of the What's-This item alone, shown at the point.
void ShowWhatsThis(HWND owner, int x, int y) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuA(menu, MF_STRING, ID_WHATS_THIS, LoadStr(IDS_WHATS_THIS));
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
    DestroyMenu(menu);
}

// Context help of the product dialogs, sheets and pages: remembers the control
// the menu is for and asks WinHelp about it.
struct HelpTarget {
    HWND window;
    UINT dialogId;
};

int HelpWmHelp(const HelpTarget& t, HWND item) {
    const DWORD* table = LoadHelpIdTable(AfxGetResourceHandle(), t.dialogId);
    if (!table) return 0;
    return SendHelpRequest(item ? item : t.window, HelpFile(), HELP_WM_HELP, (ULONG_PTR)table) ? 1 : 0;
}

int HelpContextOf(const HelpTarget& t, HWND owner) {
    HINSTANCE module = AfxGetResourceHandle();
    if (!LoadHelpIdTable(module, t.dialogId)) return 0;
    DWORD topic = HelpTableTopic(module, t.dialogId);
    if (!topic) topic = t.dialogId;
    return SendHelpRequest(owner ? owner : t.window, HelpFile(), HELP_CONTEXT, topic) ? 1 : 0;
}

// The common messages of the product windows; true when handled.
bool HandleHelpMessage(const HelpTarget& t, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                       HWND* menuControl) {
    switch (message) {
        case WM_HELP: {
            const HELPINFO* info = reinterpret_cast<const HELPINFO*>(lParam);
            HWND item = info ? (HWND)info->hItemHandle : nullptr;
            *result = HelpWmHelp(t, item);
            return *result != 0;
        }
        case 0x365: {  // WM_COMMANDHELP: the child under the mouse position
            POINT pt;
            DWORD pos = GetMessagePos();
            pt.x = (short)LOWORD(pos);
            pt.y = (short)HIWORD(pos);
            *result = HelpWmHelp(t, ChildAt(t.window, pt));
            return true;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == ID_WHATS_THIS && lParam == 0) {
                *result = HelpWmHelp(t, *menuControl ? *menuControl : t.window);
                return true;
            }
            if (LOWORD(wParam) == ID_DIALOG_HELP && lParam == 0) {
                *result = HelpContextOf(t, nullptr);
                return true;
            }
            break;
    }
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------

WDlgTracker::WDlgTracker(const char* key, int fixedTab) : byId_(0), valid_(1), fixedTab_(fixedTab) {
    key_ = key ? _strdup(key) : nullptr;
}

WDlgTracker::~WDlgTracker() { free(key_); }

void WDlgTracker::RestoreTab() {
    if (!valid_ || !window_ || fixedTab_ != -1 || !IsPropertySheet(window_)) return;
    HINSTANCE instance = AfxGetInstanceHandle();
    int tab = byId_ ? GetDlgPositionTabById(instance, id_) : GetDlgPositionTab(instance, key_);
    restoredTab_ = tab;
    if (tab != -1) SendMessageA(window_, PSM_SETCURSEL, tab, 0);
}

void WDlgTracker::RestorePosition() {
    if (!valid_ || !window_) return;
    RestoreTab();
    HINSTANCE instance = AfxGetInstanceHandle();
    if (byId_)
        RestoreDlgPositionById(instance, window_, id_);
    else
        RestoreDlgPosition(instance, window_, key_);
}

void WDlgTracker::Save() {
    if (!valid_ || !window_ || saved_) return;
    saved_ = 1;
    if (fixedTab_ != -1 && restoredTab_ != -1 && IsPropertySheet(window_))
        SendMessageA(window_, PSM_SETCURSEL, restoredTab_, 0);
    HINSTANCE instance = AfxGetInstanceHandle();
    if (byId_)
        SaveDlgPositionById(instance, window_, id_);
    else
        SaveDlgPosition(instance, window_, key_);
}

// ---------------------------------------------------------------------------

WTrackingDlg::WTrackingDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), tracker_(templateId) {}

BOOL WTrackingDlg::OnInitDialog() {
    BOOL result = CDialog::OnInitDialog();
    tracker_.Track(m_hWnd);
    tracker_.RestorePosition();
    return result;
}

BOOL WTrackingDlg::DestroyWindow() {
    if (m_hWnd) {
        tracker_.Track(m_hWnd);
        tracker_.Save();
    }
    return CDialog::DestroyWindow();
}

// ---------------------------------------------------------------------------

WProdDialog::WProdDialog(UINT templateId, UINT menuId, const DWORD* submenuMap, DWORD value, CWnd* parent)
    : WTrackingDlg(templateId, parent),
      templateId_(templateId),
      menuId_(menuId),
      submenuMap_(submenuMap),
      value_(value) {}

int WProdDialog::HelpForWindow(HWND window) { return HelpWmHelp({m_hWnd, templateId_}, window); }
int WProdDialog::HelpContext(HWND owner) { return HelpContextOf({m_hWnd, templateId_}, owner); }

void WProdDialog::OnContextMenu(HWND clicked, int x, int y) {
    if (x == -1 && y == -1) {
        RECT r;
        ::GetWindowRect(clicked, &r);
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }
    HWND control = clicked;
    if (control == m_hWnd) {
        POINT pt = {x, y};
        control = ChildAt(m_hWnd, pt);
        if (!control) control = m_hWnd;
    }
    int id = control ? ::GetDlgCtrlID(control) : 0;
    if ((id & 0xFFFF) == 0xFFFF) {
        if (HWND next = ::GetWindow(control, GW_HWNDNEXT)) {
            control = next;
            id = ::GetDlgCtrlID(control);
        }
    }
    if (!control || control == m_hWnd) {
        Default();
        return;
    }
    menuControl_ = control;
    menuControlId_ = id;
    // A pending position is never 0 (0 means none), but a mapped control may
    // well have the menu's first submenu: whether the control is mapped is
    // its own question.
    int position = pendingSubmenu_;
    bool mapped = position != 0;
    for (const DWORD* p = submenuMap_; !mapped && p && p[0]; p += 2) {
        if ((int)p[0] == id) {
            position = (int)p[1];
            mapped = true;
        }
    }
    if (menuId_ && mapped) {
        pendingSubmenu_ = 0;
        const char* name = MAKEINTRESOURCEA(menuId_ % 65536);
        HINSTANCE module = ::FindResourceA(AfxGetResourceHandle(), name, (LPCSTR)RT_MENU)
                               ? AfxGetResourceHandle()
                               : AfxGetInstanceHandle();
        HMENU menu = ::LoadMenuA(module, name);
        if (!menu) return;
        HMENU sub = ::GetSubMenu(menu, position);
        if (sub) {
            ::AppendMenuA(sub, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuA(sub, MF_STRING, ID_WHATS_THIS, LoadStr(IDS_WHATS_THIS));
            PrepareContextMenu(x, y, id, sub);
            ::TrackPopupMenu(sub, TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr);
        }
        ::DestroyMenu(menu);
        return;
    }
    ShowWhatsThis(m_hWnd, x, y);
}

LRESULT WProdDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            LRESULT r = Default();
            SendMessage(WM_SETFONT, (WPARAM)GetUIFont(), FALSE);
            ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
            return r;
        }
        case WM_CONTEXTMENU:
            OnContextMenu((HWND)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDHELP) {
                HelpContext(::GetDlgItem(m_hWnd, IDHELP));
                return 0;
            }
            break;
    }
    LRESULT result = 0;
    if (HandleHelpMessage({m_hWnd, templateId_}, message, wParam, lParam, &result, &menuControl_))
        return result;
    return WTrackingDlg::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------

WTrackingPropSheet::WTrackingPropSheet(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {}

BOOL WTrackingPropSheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    ::SetDlgItemTextA(m_hWnd, IDHELP, LoadStr(IDS_SHEET_HELP_BUTTON));
    tracker_.Track(m_hWnd);
    tracker_.RestorePosition();
    return result;
}

BOOL WTrackingPropSheet::DestroyWindow() {
    if (m_hWnd) {
        tracker_.Track(m_hWnd);
        tracker_.Save();
    }
    return CPropertySheet::DestroyWindow();
}

int IsSheetResultMessage(UINT message) {
    switch (message) {
        case WM_DESTROY:
        case WM_MOVE:
        case WM_SIZE:
        case WM_CLOSE:
        case WM_COMMAND:
            return 1;
    }
    return message >= 0x5000 && message <= 0x5FFF ? 1 : 0;
}

LRESULT SendToAllPages(CPropertySheet* sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT all = 1;
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        CPropertyPage* page = sheet->GetPage(i);
        if (!page || !page->m_hWnd) continue;
        LRESULT r = page->SendMessage(message, wParam, lParam);
        all = all && r;
    }
    return IsSheetResultMessage(message) ? all : 0;
}

LRESULT WPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            LRESULT r = Default();
            ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
            return r;
        }
        case WM_COMMAND: {
            UINT id = LOWORD(wParam);
            CPropertyPage* active = GetActivePage();
            if (id == IDOK || id == ID_APPLY_NOW) {
                if (active && !active->OnKillActive()) return 0;
                SendToAllPages(this, WM_COMMAND, id, 0);
                if (id != IDOK) return 0;
                break;  // the common controls end the sheet
            }
            if (id == IDHELP) {
                if (active && active->m_hWnd) active->SendMessage(WM_HELP, 0, 0);
                return 0;
            }
            break;
        }
        case WM_HELP: {
            CPropertyPage* active = GetActivePage();
            if (active && active->m_hWnd) return active->SendMessage(WM_HELP, wParam, lParam);
            break;
        }
    }
    return WTrackingPropSheet::WindowProc(message, wParam, lParam);
}

LRESULT WProdSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            LRESULT r = Default();
            ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
            ::ShowWindow(m_hWnd, SW_HIDE);
            return r;
        }
        case WM_CONTEXTMENU:
            ShowWhatsThis(m_hWnd, (short)LOWORD(lParam), (short)HIWORD(lParam));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == ID_HELP || LOWORD(wParam) == IDHELP) {
                CPropertyPage* active = GetActivePage();
                UINT id = active ? (UINT)(UINT_PTR)active->m_psp.pszTemplate : helpId_;
                HelpContextOf({m_hWnd, id}, ::GetDlgItem(m_hWnd, IDHELP));
                return 0;
            }
            break;
    }
    LRESULT result = 0;
    HWND none = nullptr;
    if (HandleHelpMessage({m_hWnd, helpId_}, message, wParam, lParam, &result, &none)) return result;
    return WTrackingPropSheet::WindowProc(message, wParam, lParam);
}

LRESULT WProdPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU) {
        ShowWhatsThis(m_hWnd, (short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    }
    LRESULT result = 0;
    HWND none = nullptr;
    if (HandleHelpMessage({m_hWnd, templateId_}, message, wParam, lParam, &result, &none)) return result;
    return CPropertyPage::WindowProc(message, wParam, lParam);
}
