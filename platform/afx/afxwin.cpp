#include "platform/afx/afximpl.h"
#include <map>
#include <memory>

namespace {

// Windows attached to objects, and wrappers made on demand for the others.
std::map<HWND, CWnd*>& permanentMap() {
    static std::map<HWND, CWnd*> m;
    return m;
}
std::map<HWND, std::unique_ptr<CWnd>>& temporaryMap() {
    static std::map<HWND, std::unique_ptr<CWnd>> m;
    return m;
}
// Temporary menu wrappers let go of their menus, never destroy them.
struct DetachMenu {
    void operator()(CMenu* m) const {
        m->Detach();
        delete m;
    }
};
std::map<HMENU, std::unique_ptr<CMenu, DetachMenu>>& temporaryMenus() {
    static std::map<HMENU, std::unique_ptr<CMenu, DetachMenu>> m;
    return m;
}

// The message being processed, for CWnd::Default.
MSG g_current{};

// Window creation hook.
CWnd* g_pWndInit = nullptr;
HHOOK g_hHookOldCbt = nullptr;

LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && g_pWndInit) {
        HWND hWnd = (HWND)wParam;
        CWnd* pWnd = g_pWndInit;
        g_pWndInit = nullptr;
        pWnd->SubclassWindow(hWnd);
    }
    return CallNextHookEx(g_hHookOldCbt, code, wParam, lParam);
}

HINSTANCE g_hResource = nullptr;
HINSTANCE g_hInstance = nullptr;
CWinApp* g_pApp = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Message maps

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != nMsg) continue;
            if (nMsg == WM_COMMAND || nMsg == WM_NOTIFY) {
                if (e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
            } else {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nMsg, UINT nCode, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), nMsg, nCode, nID);
    if (!e) return FALSE;
    LRESULT r = e->pfn(this, wParam, lParam);
    if (result) *result = r;
    return TRUE;
}

// ---------------------------------------------------------------------------
// CWnd

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
    if (m_hWnd) {
        // The object goes before its window: the window keeps its own procedure.
        if (m_pfnSuper)
            UnsubclassWindow();
        else
            Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    auto it = permanentMap().find(hWnd);
    return it == permanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto& temp = temporaryMap();
    auto it = temp.find(hWnd);
    if (it != temp.end()) return it->second.get();
    auto w = std::make_unique<CWnd>();
    w->m_hWnd = hWnd;
    CWnd* raw = w.get();
    temp.emplace(hWnd, std::move(w));
    return raw;
}

BOOL CWnd::Attach(HWND hWnd) {
    if (!hWnd || m_hWnd) return FALSE;
    m_hWnd = hWnd;
    permanentMap()[hWnd] = this;
    // A temporary wrapper of the same window is no longer the right answer.
    auto& temp = temporaryMap();
    auto it = temp.find(hWnd);
    if (it != temp.end()) {
        it->second->m_hWnd = nullptr;
        temp.erase(it);
    }
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto it = permanentMap().find(h);
        if (it != permanentMap().end() && it->second == this) permanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (old != AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND h = ::GetDlgItem(parent->m_hWnd, (int)id);
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper && m_hWnd) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam); }

MSG* AfxGetCurrentMessage() { return &g_current; }

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_NOTIFY || !lParam) return FALSE;
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    const AFX_MSGMAP* map = GetMessageMap();
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage == WM_REFLECT_BASE + WM_NOTIFY && e->nCode == nm->code) {
                LRESULT r = e->pfn(this, wParam, lParam);
                if (pResult) *pResult = r;
                return TRUE;
            }
        }
    }
    return FALSE;
}

namespace {
BOOL ChangeStyle(HWND h, int index, DWORD remove, DWORD add, UINT flags) {
    DWORD style = (DWORD)::GetWindowLongA(h, index);
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongA(h, index, (LONG)changed);
    if (flags)
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                       flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return ChangeStyle(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return ChangeStyle(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

CWnd* CWnd::GetOwner() const {
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

void CWnd::SendMessageToDescendants(UINT m, WPARAM w, LPARAM l, BOOL deep) {
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessageA(c, m, w, l);
        if (deep && ::GetWindow(c, GW_CHILD)) FromHandle(c)->SendMessageToDescendants(m, w, l, TRUE);
    }
}

void CWnd::CalcWindowRect(LPRECT r, UINT) { ::AdjustWindowRectEx(r, GetStyle(), FALSE, GetExStyle()); }

void CWnd::RepositionBars(UINT, UINT, UINT, UINT flags, LPRECT rectParam, const RECT* rectClient, BOOL) {
    RECT client;
    if (rectClient)
        client = *rectClient;
    else
        ::GetClientRect(m_hWnd, &client);
    if ((flags & reposQuery) && rectParam) *rectParam = client;
}

CWinThread* AfxGetThread() { return AfxGetApp(); }

HINSTANCE AfxFindResourceHandle(const char* name, const char* type) {
    HINSTANCE res = AfxGetResourceHandle();
    if (res && ::FindResourceA(res, name, type)) return res;
    HINSTANCE inst = AfxGetInstanceHandle() ? AfxGetInstanceHandle() : ::GetModuleHandleA(nullptr);
    if (::FindResourceA(inst, name, type)) return inst;
    return res;
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    if (n <= 0) {
        text.Empty();
        return 0;
    }
    char* p = text.GetBuffer(n + 1);
    int got = ::GetMenuStringA(m_hMenu, id, p, n + 1, flags);
    text.ReleaseBuffer(got > 0 ? got : 0);
    return got;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // Menu and accelerator commands (lParam 0) match entries of code 0.
    if (lParam == 0) code = 0;
    // A control reflects its own notifications first.
    if (CWnd* child = lParam ? FromHandlePermanent((HWND)lParam) : nullptr) {
        if (child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    }
    return OnCmdMsg(id, WM_COMMAND, code, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (!nm) return FALSE;
    // A control reflects its own notifications first.
    if (CWnd* child = FromHandlePermanent(nm->hwndFrom)) {
        if (child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
    }
    return OnCmdMsg((UINT)nm->idFrom, WM_NOTIFY, nm->code, wParam, lParam, pResult);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, 0, 0);
    if (!e) return FALSE;
    *pResult = e->pfn(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

void CWnd::OnNcDestroy() {
    // The main window's end ends the application's message loops.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        AfxPostQuitMessage(0);
        app->m_pMainWnd = nullptr;
    }
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(dwData, nCmd);
}

void CWnd::GetWindowText(CString& s) const {
    int n = ::GetWindowTextLengthA(m_hWnd);
    char* p = s.GetBuffer(n + 1);
    int got = ::GetWindowTextA(m_hWnd, p, n + 1);
    s.ReleaseBuffer(got > 0 ? got : 0);
}

int CWnd::GetDlgItemText(int id, CString& s) const {
    HWND h = ::GetDlgItem(m_hWnd, id);
    if (!h) {
        s.Empty();
        return 0;
    }
    FromHandle(h)->GetWindowText(s);
    return s.GetLength();
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    if (!caption) caption = AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "";
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

CMenu* CMenu::FromHandle(HMENU h) {
    if (!h) return nullptr;
    auto& m = temporaryMenus();
    auto it = m.find(h);
    if (it != m.end()) return it->second.get();
    std::unique_ptr<CMenu, DetachMenu> menu(new CMenu);
    menu->m_hMenu = h;
    CMenu* raw = menu.get();
    m.emplace(h, std::move(menu));
    return raw;
}

// The one window procedure of attached windows. No C++ exception leaves it.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    MSG saved = g_current;
    g_current = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    try {
        if (message == WM_NCDESTROY) {
            result = pWnd->DefWindowProc(message, wParam, lParam);
            pWnd->OnNcDestroy();
            // Hand the window back to its own procedure, then let the object go.
            if (pWnd->m_pfnSuper) ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)pWnd->m_pfnSuper);
            pWnd->m_pfnSuper = nullptr;
            pWnd->Detach();
            pWnd->PostNcDestroy();
        } else {
            result = pWnd->WindowProc(message, wParam, lParam);
        }
    } catch (...) {
        AfxDeleteCaughtException();
        OutputDebugStringA("AfxWndProc: exception stopped at the window procedure\n");
        result = 0;
    }
    g_current = saved;
    return result;
}

void AfxHookWindowCreate(CWnd* pWnd) {
    if (!g_hHookOldCbt)
        g_hHookOldCbt = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
    g_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate() {
    if (g_hHookOldCbt) {
        ::UnhookWindowsHookEx(g_hHookOldCbt);
        g_hHookOldCbt = nullptr;
    }
    bool attached = g_pWndInit == nullptr;
    g_pWndInit = nullptr;
    return attached;
}

// ---------------------------------------------------------------------------
// Controls and data exchange

void CComboBox::GetLBText(int i, CString& s) const {
    int n = GetLBTextLen(i);
    if (n < 0) {
        s.Empty();
        return;
    }
    char* p = s.GetBuffer(n + 1);
    int got = (int)SendMessage(CB_GETLBTEXT, i, (LPARAM)p);
    s.ReleaseBuffer(got > 0 ? got : 0);
}

void CListBox::GetText(int i, CString& s) const {
    int n = GetTextLen(i);
    if (n < 0) {
        s.Empty();
        return;
    }
    char* p = s.GetBuffer(n + 1);
    int got = (int)SendMessage(LB_GETTEXT, i, (LPARAM)p);
    s.ReleaseBuffer(got > 0 ? got : 0);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    if (!control.m_hWnd) control.SubclassWindow(pDX->PrepareCtrl(id));
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* pDX, int firstId, int& value) {
    HWND h = pDX->PrepareCtrl(firstId);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    // The group runs from the first button to the next control with WS_GROUP;
    // only its radio buttons count, since templates often leave WS_GROUP off
    // the control that follows.
    for (int i = 0; h;) {
        if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = i;
            } else {
                ::SendMessageA(h, BM_SETCHECK, i == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++i;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
        if (!h || (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h) return;
    if (pDX->m_bSaveAndValidate)
        CWnd::FromHandle(h)->GetWindowText(value);
    else
        ::SetWindowTextA(h, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h) return;
    if (pDX->m_bSaveAndValidate) {
        char buf[64] = "";
        ::GetWindowTextA(h, buf, sizeof buf);
        value = atoi(buf);
    } else {
        char buf[32];
        wsprintfA(buf, "%d", value);
        ::SetWindowTextA(h, buf);
    }
}

// ---------------------------------------------------------------------------
// Globals

CWinApp* AfxGetApp() { return g_pApp; }
HINSTANCE AfxGetInstanceHandle() { return g_hInstance; }
HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : g_hInstance; }
void AfxSetResourceHandle(HINSTANCE h) { g_hResource = h; }
CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

namespace {
struct OwnedPopupSearch {
    HWND root;
    HWND found;
};

// The first (topmost) enabled, visible window of the thread owned, directly
// or not, by the root.
BOOL CALLBACK FindOwnedPopup(HWND h, LPARAM lp) {
    auto* search = reinterpret_cast<OwnedPopupSearch*>(lp);
    if (h == search->root || !::IsWindowVisible(h) || !::IsWindowEnabled(h)) return TRUE;
    for (HWND o = ::GetWindow(h, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER)) {
        if (o == search->root) {
            search->found = h;
            return FALSE;
        }
    }
    return TRUE;
}
}  // namespace

HWND AfxGetSafeOwner(CWnd* parent) {
    HWND h = parent ? parent->m_hWnd : nullptr;
    if (h) return ::GetAncestor(h, GA_ROOT);
    CWnd* main = AfxGetMainWnd();
    h = main ? main->m_hWnd : nullptr;
    if (!h || !::IsWindow(h)) return nullptr;
    HWND root = ::GetAncestor(h, GA_ROOT);
    if (::IsWindowEnabled(root)) return root;
    // The main window is disabled by a modal pop-up: that pop-up owns. The
    // last active pop-up tells only when the program has been active.
    HWND popup = ::GetLastActivePopup(root);
    if (popup && popup != root && ::IsWindowEnabled(popup)) return popup;
    OwnedPopupSearch search{root, nullptr};
    ::EnumThreadWindows(::GetWindowThreadProcessId(root, nullptr), FindOwnedPopup,
                        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
void AfxPostQuitMessage(int code) { ::PostQuitMessage(code); }

void AfxReplaceString(const char*& field, const char* value) {
    // Copied before the old text goes: the value may be that text or part of it.
    char* copy = value ? _strdup(value) : nullptr;
    free(const_cast<char*>(field));
    field = copy;
}

namespace afx_detail {
void SetApp(CWinApp* app) { g_pApp = app; }
void SetInstance(HINSTANCE h) { g_hInstance = h; }
}  // namespace afx_detail

int AfxMessageBox(const char* text, UINT type, UINT helpId) {
    CWinApp* app = AfxGetApp();
    HWND owner = AfxGetSafeOwner(nullptr);
    const char* caption = app && app->m_pszAppName ? app->m_pszAppName : "";
    return ::MessageBoxA(owner, text ? text : "", caption, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
    CString s;
    s.LoadString(textId);
    return AfxMessageBox(s, type, helpId);
}
