#include "shared/panels/rollup.h"

#include <string.h>

#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"
#include "shared/draw/ownermenu.h"
#include "shared/base/resource.h"
#include "shared/panels/rollupcmd.h"
#include "shared/panels/rollupstore.h"
#include "shared/draw/uifont.h"
#include "shared/panels/wgroup.h"

IMPLEMENT_SERIAL(WRollup, WDialog, ROLLUP_STORE_SCHEMA)

namespace {

// The caption without its last line when that line is the marking text;
// false when it is not (or there is no second line).
bool StripMarkedLine(const char* caption, const char* mark, CString* title) {
    const char* brk = strrchr(caption, '\n');
    if (!brk || !mark || _stricmp(brk + 1, mark) != 0) return false;
    // At most 253 bytes, never half a character.
    const size_t n = CodePageFit(caption, (size_t)(brk - caption), 253);
    *title = CString(caption, (int)n);
    return true;
}
}  // namespace

WRollup::WRollup() = default;

WRollup::WRollup(int id, int templateId, int commandId, RollupCallback callback)
    : m_id(id), m_templateId(templateId), m_commandId(commandId), m_callback(callback) {
    m_lpszTemplateName = MAKEINTRESOURCEA(templateId);
}

WRollup::~WRollup() {
    if (m_hWnd) DestroyWindow();
}

void WRollup::SetGroup(WGroup* group) {
    m_group = group;
    m_pParentWnd = group;
    if (m_hWnd && group && group->m_hWnd) ::SetParent(m_hWnd, group->m_hWnd);
}

HINSTANCE WRollup::GetResourceHandle() {
    if (!m_callback) return nullptr;
    HINSTANCE module = nullptr;
    m_callback(nullptr, ROLLUP_CB_GETRESOURCE, 0, (LPARAM)&module);
    return module;
}

LRESULT WRollup::OnGroupSysCommand(UINT command, LPARAM lParam) {
    int pair[2] = {(int)lParam, 0};
    SendMessage(ROLLUP_MSG_SYSCOMMAND, command, (LPARAM)pair);
    return pair[1];
}

CString WRollup::GetTitle() {
    CString title;
    if (m_hWnd) GetWindowText(title);
    if (!title.IsEmpty()) return title;
    LoadCaption();
    const char* mark = LoadStr(IDS_ROLLUP_MARKED_TITLE);
    CString stripped;
    if (StripMarkedLine(m_strCaption.GetString(), mark, &stripped)) return stripped;
    return m_strCaption;
}

void WRollup::ReturnFocus() {
    if (m_keepsFocus || !m_group) return;
    CWnd* frame = m_group->GetParent();
    if (frame && frame->m_hWnd) frame->SetFocus();
}

void WRollup::OnOK() {
    if (m_group && m_group->m_pinned)
        ReturnFocus();
    else if (m_group && m_group->m_hWnd)
        m_group->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
}

void WRollup::OnCancel() { ReturnFocus(); }

BOOL WRollup::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == ID_GROUP_CLOSE && lParam == 0) {
        OnCloseCommand();
        return TRUE;
    }
    if (HWND child = ::GetDlgItem(m_hWnd, (int)wParam)) {
        char cls[32] = "";
        ::GetClassNameA(child, cls, sizeof cls);
        if (_stricmp(cls, "Edit") != 0 && _stricmp(cls, "ListBox") != 0 && _stricmp(cls, "ComboBox") != 0)
            ReturnFocus();
    }
    return WDialog::OnCommand(wParam, lParam);
}

void WRollup::OnCloseCommand() {
    if (m_destroyOnClose) {
        if (m_group && m_group->m_hWnd) m_group->SetFocus();
        m_created = FALSE;
        DestroyWindow();
    } else {
        ShowWindow(SW_HIDE);
    }
}

BOOL WRollup::OnNcCreateRollup(CREATESTRUCTA* create) {
    LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    LONG exStyle = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongA(m_hWnd, GWL_STYLE, style & ~WS_CAPTION);
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_WINDOWEDGE);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const char* caption = create ? create->lpszName : nullptr;
    if (caption && !IS_INTRESOURCE(caption) && strchr(caption, '\n')) {
        const char* mark = LoadStr(IDS_ROLLUP_MARKED_TITLE);
        if (!mark || !*mark) return FALSE;  // the marking text must load
        CString title;
        if (StripMarkedLine(caption, mark, &title)) {
            m_markedTitle = TRUE;
            ::SetWindowTextA(m_hWnd, title.GetString());
        }
    }
    return TRUE;
}

void WRollup::OnDestroyRollup() {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = "";
        ::GetClassNameA(child, cls, sizeof cls);
        if (_stricmp(cls, "SysTabControl32") == 0) ::EnableWindow(child, FALSE);
    }
}

LRESULT WRollup::DialogProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MEASUREITEM: {
            MEASUREITEMSTRUCT* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (mi && mi->CtlType == ODT_MENU) return MeasureOwnerDrawItem(m_hWnd, mi);
            break;
        }
        case WM_DRAWITEM: {
            const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (di && di->CtlType == ODT_MENU) return DrawOwnerDrawItem(m_hWnd, di);
            break;
        }
        case WM_LBUTTONUP:
            if (m_group && m_group->m_pinned) ReturnFocus();
            break;
        case ROLLUP_MSG_HOLD:
            m_hold = TRUE;
            return 0;
        case ROLLUP_MSG_RELEASE:
            m_hold = FALSE;
            return 0;
    }
    return WDialog::WindowProc(message, wParam, lParam);
}

LRESULT WRollup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // After the default handling, which sets the caption the new one
        // replaces.
        LRESULT made = WDialog::WindowProc(message, wParam, lParam);
        if (!made || !OnNcCreateRollup(reinterpret_cast<CREATESTRUCTA*>(lParam))) return FALSE;
        return made;
    }
    if (!m_callback) {
        if (message == WM_DESTROY) OnDestroyRollup();
        LRESULT r = DialogProcedure(message, wParam, lParam);
        if (message == WM_INITDIALOG && !m_keepsFocus) PostMessage(WM_LBUTTONUP);
        return r;
    }
    HWND wnd = m_hWnd;
    if (message == WM_INITDIALOG) {
        LRESULT r = WDialog::WindowProc(message, wParam, lParam);
        ::GetWindowRect(wnd, &m_rect);
        ::SendMessageA(wnd, WM_SETFONT, (WPARAM)GetUIFont(), 0);
        SetFontOnChildren(wnd);
        LRESULT cb = m_callback(wnd, message, wParam, lParam);
        if (!m_keepsFocus) PostMessage(WM_LBUTTONUP);
        return cb == ROLLUP_CB_UNHANDLED ? r : cb;
    }
    // The callback sees every message first.
    LRESULT cb = m_callback(wnd, message, wParam, lParam);
    if (message == WM_DESTROY) {
        OnDestroyRollup();
        WDialog::WindowProc(message, wParam, lParam);
        return 0;
    }
    if (cb != ROLLUP_CB_UNHANDLED) return cb;
    if (!::IsWindow(wnd)) return 0;
    return DialogProcedure(message, wParam, lParam);
}

void WRollup::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (m_hWnd) ::GetWindowRect(m_hWnd, &m_savedRect);
        RollupStoredWords w;
        w.id = m_id;
        w.templateId = m_templateId;
        w.commandId = m_commandId;
        w.created = m_created;
        w.extraWord = m_extraWord;
        w.resizable = m_resizable;
        w.keepsFocus = m_keepsFocus;
        w.helpId = (int)m_nIDHelp;
        w.markedTitle = m_markedTitle;
        w.destroyOnClose = m_destroyOnClose;
        RECT rect = m_rect, saved = m_savedRect;
        WDialog::PixelsToDialogUnits(rect);
        WDialog::PixelsToDialogUnits(saved);
        w.rect = FromRect(rect);
        w.saved = FromRect(saved);
        StoreRollupWords(ar, w);
    } else {
        RollupStoredWords w = LoadRollupWords(ar);
        m_id = w.id;
        m_templateId = w.templateId;
        m_lpszTemplateName = MAKEINTRESOURCEA(w.templateId);
        m_commandId = w.commandId;
        m_created = FALSE;
        m_extraWord = w.extraWord;
        m_resizable = w.resizable;
        m_keepsFocus = w.keepsFocus;
        m_nIDHelp = (UINT)w.helpId;
        m_markedTitle = w.markedTitle;
        m_destroyOnClose = w.destroyOnClose;
        m_rect = ToRect(w.rect);
        m_savedRect = ToRect(w.saved);
        WDialog::DialogUnitsToPixels(m_rect);
        WDialog::DialogUnitsToPixels(m_savedRect);
    }
}
