// The class-library layer: application, windows, dialogs, controls, message
// maps and dialog data exchange. Thin over Win32: the wrappers are one-liners
// over SendMessage, and no logic of the programs lives here.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include "platform/afx/afxstr.h"
#include "platform/afx/afxcoll.h"

class CCmdTarget;
class CWnd;
class CWinApp;
class CMenu;

// ---------------------------------------------------------------------------
// Message maps: static tables of entries, one table per class, chained to the
// base class's table. Each entry carries a small thunk that casts the target
// back to the class that wrote the entry and calls its handler with the
// message's cracked arguments.

typedef LRESULT (*AFX_THUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message; WM_COMMAND and WM_NOTIFY match code and id too
    UINT nCode;     // notification code (WM_COMMAND, WM_NOTIFY)
    UINT nID;       // first control or command id
    UINT nLastID;   // last id of the range
    AFX_THUNK pfn;  // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The macros stay as written: one table entry a line reads best.
// clang-format off
#define DECLARE_MESSAGE_MAP()                                  \
protected:                                                     \
    static const AFX_MSGMAP* GetThisMessageMap();              \
    virtual const AFX_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                           \
        using ThisClass [[maybe_unused]] = theClass;                            \
        using TheBaseClass = baseClass;                                         \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                       \
            {0, 0, 0, 0, nullptr}};                                             \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, \
                                              &_messageEntries[0]};             \
        return &messageMap;                                                     \
    }

#define AFX_T(body) [](CCmdTarget* t_, WPARAM wParam, LPARAM lParam) -> LRESULT { \
        ThisClass* self_ = static_cast<ThisClass*>(t_); (void)wParam; (void)lParam; body }

// Commands and control notifications.
#define ON_COMMAND(id, fn) {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AFX_T(self_->fn(); return 0;)},
#define ON_COMMAND_RANGE(first, last, fn) \
    {WM_COMMAND, 0, (UINT)(first), (UINT)(last), AFX_T(self_->fn((UINT)LOWORD(wParam)); return 0;)},
#define ON_CONTROL(code, id, fn) {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AFX_T(self_->fn(); return 0;)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_NOTIFY(code, id, fn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), \
     AFX_T(LRESULT r_ = 0; self_->fn(reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)},

// Window messages with cracked arguments.
#define ON_MESSAGE(msg, fn) {(UINT)(msg), 0, 0, 0, AFX_T(return self_->fn(wParam, lParam);)},
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, AFX_T(return (LRESULT)self_->OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_T(self_->OnDestroy(); return 0;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_T(self_->OnClose(); return 0;)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_T(self_->OnPaint(); return 0;)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_T(self_->OnTimer((UINT_PTR)wParam); return 0;)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AFX_T(self_->OnSize((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;)},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, AFX_T(self_->OnSysCommand((UINT)wParam, lParam); return 0;)},
#define ON_WM_QUERYDRAGICON() {WM_QUERYDRAGICON, 0, 0, 0, AFX_T(return (LRESULT)self_->OnQueryDragIcon();)},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, AFX_T(return (LRESULT)self_->OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));)},
#define ON_WM_CONTEXTMENU() \
    {WM_CONTEXTMENU, 0, 0, 0, AFX_T(self_->OnContextMenu(CWnd::FromHandle((HWND)wParam), \
                                     CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))); return 0;)},
#define ON_NOTIFY_RANGE(code, first, last, fn) \
    {WM_NOTIFY, (UINT)(code), (UINT)(first), (UINT)(last), \
     AFX_T(LRESULT r_ = 0; self_->fn((UINT)reinterpret_cast<NMHDR*>(lParam)->idFrom, \
                                      reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)},
// A control's own handling of the notifications it sends its parent
// (offered to the control before the parent's map, see OnChildNotify).
#define ON_NOTIFY_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, \
     AFX_T(LRESULT r_ = 0; self_->fn(reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)},
#define ON_WM_NCCREATE() {WM_NCCREATE, 0, 0, 0, AFX_T(return (LRESULT)self_->OnNcCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));)},
#define ON_WM_NCCALCSIZE() \
    {WM_NCCALCSIZE, 0, 0, 0, AFX_T(self_->OnNcCalcSize((BOOL)wParam, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)); return 0;)},
#define ON_WM_NCHITTEST() \
    {WM_NCHITTEST, 0, 0, 0, AFX_T(return (LRESULT)self_->OnNcHitTest(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));)},
#define ON_WM_NCPAINT() {WM_NCPAINT, 0, 0, 0, AFX_T(self_->OnNcPaint(); return 0;)},
#define ON_WM_NCACTIVATE() {WM_NCACTIVATE, 0, 0, 0, AFX_T(return (LRESULT)self_->OnNcActivate((BOOL)wParam);)},
#define AFX_NC_MOUSE(msg, fn) \
    {msg, 0, 0, 0, AFX_T(self_->fn((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))); return 0;)},
#define ON_WM_NCLBUTTONDOWN() AFX_NC_MOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_NC_MOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_NC_MOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_NC_MOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_NC_MOUSE(WM_NCRBUTTONUP, OnNcRButtonUp)
#define ON_WM_NCMOUSEMOVE() AFX_NC_MOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_MOUSEMOVE() AFX_NC_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_NC_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_NC_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_NC_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_NC_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_NC_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_ACTIVATE() \
    {WM_ACTIVATE, 0, 0, 0, AFX_T(self_->OnActivate((UINT)LOWORD(wParam), CWnd::FromHandle((HWND)lParam), \
                                  (BOOL)HIWORD(wParam)); return 0;)},
#define ON_WM_GETMINMAXINFO() \
    {WM_GETMINMAXINFO, 0, 0, 0, AFX_T(self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;)},
#define ON_WM_SYSCOLORCHANGE() {WM_SYSCOLORCHANGE, 0, 0, 0, AFX_T(self_->OnSysColorChange(); return 0;)},
#define ON_WM_MEASUREITEM() \
    {WM_MEASUREITEM, 0, 0, 0, AFX_T(self_->OnMeasureItem((int)wParam, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;)},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM, 0, 0, 0, AFX_T(self_->OnDrawItem((int)wParam, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;)},
#define ON_WM_CAPTURECHANGED() {WM_CAPTURECHANGED, 0, 0, 0, AFX_T(self_->OnCaptureChanged(CWnd::FromHandle((HWND)lParam)); return 0;)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AFX_T(self_->OnSetFocus(CWnd::FromHandle((HWND)wParam)); return 0;)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AFX_T(self_->OnKillFocus(CWnd::FromHandle((HWND)wParam)); return 0;)},
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, AFX_T(return (LRESULT)self_->OnGetDlgCode();)},
#define ON_WM_KEYDOWN() \
    {WM_KEYDOWN, 0, 0, 0, AFX_T(self_->OnKeyDown((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)); return 0;)},
#define ON_WM_VKEYTOITEM() \
    {WM_VKEYTOITEM, 0, 0, 0, AFX_T(return (LRESULT)self_->OnVKeyToItem((UINT)LOWORD(wParam), \
                                     reinterpret_cast<CListBox*>(CWnd::FromHandle((HWND)lParam)), (UINT)HIWORD(wParam));)},
#define ON_WM_CHARTOITEM() \
    {WM_CHARTOITEM, 0, 0, 0, AFX_T(return (LRESULT)self_->OnCharToItem((UINT)LOWORD(wParam), \
                                     reinterpret_cast<CListBox*>(CWnd::FromHandle((HWND)lParam)), (UINT)HIWORD(wParam));)},
// clang-format on

// ---------------------------------------------------------------------------

struct CPoint : POINT {
    CPoint() { x = y = 0; }
    CPoint(int px, int py) {
        x = px;
        y = py;
    }
};

struct CRect : RECT {
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& r) : RECT(r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
    operator const RECT*() const { return this; }
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Offers a command or notification to this object's message map chain.
    virtual BOOL OnCmdMsg(UINT nID, UINT nMsg, UINT nCode, WPARAM wParam, LPARAM lParam, LRESULT* result);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Called when the object's last outside reference goes; deletes it.
    virtual void OnFinalRelease() { delete this; }

    // Finds the entry for a message in the map chain; null when none.
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID);
};

class CDataExchange;
class CListBox;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }

    // The object that wraps a window: the permanent one when the window is
    // attached, else a temporary wrapper kept until the thread ends.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);

    BOOL Attach(HWND hWnd);
    HWND Detach();
    // Attaches and routes the window's messages through this object.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL DestroyWindow();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg) { return FALSE; }
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A control's own look at the notification it sends its parent, before
    // the parent's map; TRUE when the control took it.
    // The default offers WM_NOTIFY to the control's ON_NOTIFY_REFLECT entries.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void PostNcDestroy() {}
    virtual void DoDataExchange(CDataExchange* pDX) {}
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Default handling of the message being processed.
    LRESULT Default();

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // One-line wrappers.
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, m, w, l); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetWindowText(const char* s) { ::SetWindowTextA(m_hWnd, s); }
    void GetWindowText(CString& s) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetDlgItemText(int id, const char* s) { ::SetDlgItemTextA(m_hWnd, id, s); }
    int GetDlgItemText(int id, CString& s) const;
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
    void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, w, h, repaint);
    }
    HICON SetIcon(HICON icon, BOOL big) {
        return (HICON)SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)icon);
    }
    CMenu* GetSystemMenu(BOOL revert) const;
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* r = nullptr, HRGN rgn = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, r, rgn, flags);
    }
    HWND GetSafeHwnd() const { return m_hWnd; }
    DWORD GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }
    // Changes the style bits; with flags, SetWindowPos(flags | SWP_NOSIZE |
    // SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) follows. TRUE when the
    // style changed.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // The owner window, else the parent.
    CWnd* GetOwner() const;
    CWnd* SetParent(CWnd* parent) {
        return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr));
    }
    CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
    CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
    BOOL IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(LPRECT r) const {
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
    }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(LPRECT r) const {
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
    }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, (WPARAM)font, redraw); }
    HFONT GetFont() const { return (HFONT)SendMessage(WM_GETFONT); }
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    // Sends the message to every child and, with deep, their children.
    void SendMessageToDescendants(UINT m, WPARAM w = 0, LPARAM l = 0, BOOL deep = TRUE);
    // The window rectangle that gives the client rectangle r for the
    // window's styles; the default asks the system (AdjustWindowRectEx).
    virtual void CalcWindowRect(LPRECT r, UINT adjustType = 0);
    // Control bars along the client area: this layer has none, so the query
    // (reposQuery) gives the whole client area in rectParam.
    enum { reposDefault = 0, reposQuery = 1, reposExtra = 2 };
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = reposDefault,
                        LPRECT rectParam = nullptr, const RECT* rectClient = nullptr, BOOL stretch = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT ms) { return ::SetTimer(m_hWnd, id, ms, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // Flags kept by the layer.
    // WF_DIALOGBOX: the dialog runs in the system's dialog box loop
    // (DialogBoxParam), which EndDialog ends.
    enum { WF_CONTINUEMODAL = 0x1, WF_MODALLOOP = 0x2, WF_DIALOGBOX = 0x4 };
    UINT m_nFlags = 0;

protected:
    WNDPROC m_pfnSuper = nullptr;  // the window's own procedure once subclassed

    // Message handlers that the maps of derived classes call as their
    // "base" handling; each does the default handling of its message.
    int OnCreate(LPCREATESTRUCTA) { return (int)Default(); }
    void OnDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
    BOOL OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    int OnVKeyToItem(UINT, CListBox*, UINT) { return (int)Default(); }
    int OnCharToItem(UINT, CListBox*, UINT) { return (int)Default(); }
    BOOL OnNcCreate(LPCREATESTRUCTA) { return (BOOL)Default(); }
    void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
    LRESULT OnNcHitTest(CPoint) { return Default(); }
    void OnNcPaint() { Default(); }
    BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
    void OnNcLButtonDown(UINT, CPoint) { Default(); }
    void OnNcLButtonUp(UINT, CPoint) { Default(); }
    void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
    void OnNcRButtonDown(UINT, CPoint) { Default(); }
    void OnNcRButtonUp(UINT, CPoint) { Default(); }
    void OnNcMouseMove(UINT, CPoint) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    void OnSysColorChange() { Default(); }
    void OnMeasureItem(int, MEASUREITEMSTRUCT*) { Default(); }
    void OnDrawItem(int, DRAWITEMSTRUCT*) { Default(); }
    void OnCaptureChanged(CWnd*) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    UINT OnGetDlgCode() { return (UINT)Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }

    // Dispatches through the message map; FALSE when no entry took it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called for WM_NCDESTROY before the object lets go of the window.
    virtual void OnNcDestroy();

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend void AfxHookWindowCreate(CWnd*);
    DECLARE_MESSAGE_MAP()
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The next window created on this thread is attached to pWnd and subclassed
// before it receives its first message; AfxUnhookWindowCreate ends the hook.
void AfxHookWindowCreate(CWnd* pWnd);
BOOL AfxUnhookWindowCreate();

class CMenu {
public:
    CMenu() = default;
    // A menu that the object holds (loaded, created or attached) is destroyed
    // with it; wrappers from FromHandle hold none of their own.
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    static CMenu* FromHandle(HMENU h);
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL Attach(HMENU h) {
        if (!h || m_hMenu) return FALSE;
        m_hMenu = h;
        return TRUE;
    }
    HMENU Detach() {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }
    // From the class library's resource module.
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(HINSTANCE module, UINT id) { return Attach(::LoadMenuA(module, MAKEINTRESOURCEA(id))); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL DestroyMenu() {
        if (!m_hMenu) return FALSE;
        return ::DestroyMenu(Detach());
    }

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
        return ::AppendMenuA(m_hMenu, flags, id, text);
    }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr) {
        return ::InsertMenuA(m_hMenu, position, flags, id, text);
    }
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    UINT CheckMenuItem(UINT id, UINT check) { return (UINT)::CheckMenuItem(m_hMenu, id, check); }
    UINT EnableMenuItem(UINT id, UINT enable) { return (UINT)::EnableMenuItem(m_hMenu, id, enable); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, const RECT* rect = nullptr) {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->m_hWnd : nullptr, rect);
    }
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    // Modeless: creates the dialog from its template; the window stays until
    // DestroyWindow.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL OnInitDialog();
    // The template's font, before WM_INITDIALOG (from a dialog procedure that
    // passes WM_SETFONT on).
    virtual void OnSetFont(HFONT font) {}
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, UINT nMsg, UINT nCode, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Runs messages until EndDialog or the window's end; -1 when the loop
    // ended by a quit message, which it posts again.
    int RunModalLoop();
    void EndModalLoop(int result);

    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void GotoDlgCtrl(CWnd* ctl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)ctl->m_hWnd, 1); }
    void SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }

    const char* m_lpszTemplateName = nullptr;
    // An in-memory template, used when there is no template name.
    const DLGTEMPLATE* m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    // The dialog's help context (ID_HELP, F1); 0 when none.
    UINT m_nIDHelp = 0;

protected:
    int m_nModalResult = -1;
    // The modal state around a run: PreModal disables the owner (given back)
    // and marks the run, PostModal undoes both and hides the window.
    HWND PreModal();
    void PostModal(HWND owner);
    bool m_bReenableOwner = false;
    void OnNcDestroy() override;

    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    HWND CreateFromTemplate(HWND owner);
    DECLARE_MESSAGE_MAP()
};

// Controls: wrappers over their messages.
class CButton : public CWnd {
public:
    int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
};

class CStatic : public CWnd {};
class CEdit : public CWnd {
public:
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, start, end); }
    void LimitText(int n) { SendMessage(EM_LIMITTEXT, n); }
};

class CComboBox : public CWnd {
public:
    int AddString(const char* s) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)s); }
    int InsertString(int i, const char* s) { return (int)SendMessage(CB_INSERTSTRING, i, (LPARAM)s); }
    int DeleteString(UINT i) { return (int)SendMessage(CB_DELETESTRING, i); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
    int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
    int SetCurSel(int i) { return (int)SendMessage(CB_SETCURSEL, i); }
    int GetLBTextLen(int i) const { return (int)SendMessage(CB_GETLBTEXTLEN, i); }
    void GetLBText(int i, CString& s) const;
    DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, i); }
    int SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(CB_SETITEMDATA, i, (LPARAM)d); }
    int FindString(int after, const char* s) const {
        return (int)SendMessage(CB_FINDSTRING, after, (LPARAM)s);
    }
    int FindStringExact(int after, const char* s) const {
        return (int)SendMessage(CB_FINDSTRINGEXACT, after, (LPARAM)s);
    }
    int SelectString(int after, const char* s) { return (int)SendMessage(CB_SELECTSTRING, after, (LPARAM)s); }
};

class CListBox : public CWnd {
public:
    int AddString(const char* s) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s); }
    int InsertString(int i, const char* s) { return (int)SendMessage(LB_INSERTSTRING, i, (LPARAM)s); }
    int DeleteString(UINT i) { return (int)SendMessage(LB_DELETESTRING, i); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
    int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
    int SetCurSel(int i) { return (int)SendMessage(LB_SETCURSEL, i); }
    int GetTextLen(int i) const { return (int)SendMessage(LB_GETTEXTLEN, i); }
    void GetText(int i, CString& s) const;
    DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, i); }
    int SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(LB_SETITEMDATA, i, (LPARAM)d); }
    int FindString(int after, const char* s) const {
        return (int)SendMessage(LB_FINDSTRING, after, (LPARAM)s);
    }
    int FindStringExact(int after, const char* s) const {
        return (int)SendMessage(LB_FINDSTRINGEXACT, after, (LPARAM)s);
    }
};

class CAnimateCtrl : public CWnd {
public:
    BOOL Open(UINT id) { return (BOOL)SendMessage(ACM_OPENA, 0, (LPARAM)MAKEINTRESOURCEA(id)); }
    BOOL Play(UINT from, UINT to, UINT rep) { return (BOOL)SendMessage(ACM_PLAY, rep, MAKELPARAM(from, to)); }
    BOOL Stop() { return (BOOL)SendMessage(ACM_STOP); }
    BOOL Close() { return (BOOL)SendMessage(ACM_OPENA); }
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short lo, short hi) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lo, hi)); }
    int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, pos); }
};

// Dialog data exchange.
class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND PrepareCtrl(int id) const { return ::GetDlgItem(m_pDlgWnd->m_hWnd, id); }
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Radio(CDataExchange* pDX, int firstId, int& value);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);

// ---------------------------------------------------------------------------

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    virtual BOOL InitInstance() { return FALSE; }
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    MSG m_msgCur{};  // the last message taken from the queue
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    const char* m_lpCmdLine = "";
    int m_nCmdShow = SW_SHOWNORMAL;
    // Owned copies (malloc'd), replaced by the program as the class library allows.
    const char* m_pszAppName = nullptr;
    const char* m_pszExeName = nullptr;
    const char* m_pszHelpFilePath = nullptr;
    const char* m_pszProfileName = nullptr;

    int ExitInstance() override;
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    BOOL Enable3dControls() { return TRUE; }

    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);

    HICON LoadIcon(UINT id) const;

    // The standard help handler: help for the active window's context.
    void OnHelp();

protected:
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The thread's object: this layer runs one UI thread, the application's.
CWinThread* AfxGetThread();
// The message the layer's window procedure is processing on this thread
// (its last sent message); a dialog procedure of its own may save, replace
// and restore it.
MSG* AfxGetCurrentMessage();
// The module that holds a resource: the resource module, else the program.
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE h);
CWnd* AfxGetMainWnd();
// The window that owns a new modal box or dialog: the given parent's
// top-level window, else the main window's last active pop-up (the modal
// dialog running over it, when there is one); null when there is none.
HWND AfxGetSafeOwner(CWnd* parent);
void AfxPostQuitMessage(int code);
// The string that AfxWinInit takes as the application's name when the
// program has set none.
#define AFX_IDS_APP_TITLE 0xE000
// Sets up the application object from WinMain's arguments.
BOOL AfxWinInit(HINSTANCE hInst, HINSTANCE hPrev, LPSTR cmdLine, int show);
int AfxWinMain(HINSTANCE hInst, HINSTANCE hPrev, LPSTR cmdLine, int show);

// Message boxes owned by the main window, captioned with the application's name.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = (UINT)-1);

// The class library's exception for a system resource that could not be had
// (a window class, a GDI object); thrown as a pointer, like the others.
class CResourceException : public CException {};
[[noreturn]] inline void AfxThrowResourceException() { throw new CResourceException(); }

// Replaces a malloc'd text field of the application object.
void AfxReplaceString(const char*& field, const char* value);

#define ID_HELP 0xE146
// Reflected notifications: WM_REFLECT_BASE + the message, in a control's map.
#define WM_REFLECT_BASE 0xBC00
