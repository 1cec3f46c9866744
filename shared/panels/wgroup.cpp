#include "shared/panels/wgroup.h"

#include <string.h>

#include <algorithm>
#include <initializer_list>

#include "platform/afx/afxgdi.h"
#include "shared/base/codepage.h"
#include "shared/dialogs/ctxhelp.h"
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/panels/rollup.h"
#include "shared/panels/rollupcmd.h"
#include "shared/panels/rollupmgr.h"
#include "shared/panels/rollupstore.h"
#include "shared/draw/uifont.h"
#include "shared/base/utils.h"

IMPLEMENT_SERIAL(WGroup, WDialog, ROLLUP_STORE_SCHEMA)

namespace {

// The caption objects that all groups share.
struct CaptionObjects {
    bool made = false;
    int height = 20;
    CBitmap unroll, rollUp, close, pin;
    int buttonWidth = 0, buttonHeight = 0;
    CFont font;
    RECT rect{};  // empty until the first paint of a group with a caption
};
CaptionObjects g_caption;
BOOL g_dropped = FALSE;

HBITMAP LoadMappedBitmap(UINT id) {
    return (HBITMAP)::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                 LR_LOADMAP3DCOLORS);
}

// Counts the handlers of a group running now, so that a deletion asked for
// inside them waits until the outermost has returned.
class HandlerScope {
public:
    explicit HandlerScope(int& depth) : depth_(depth) { ++depth_; }
    ~HandlerScope() { --depth_; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    int& depth_;
};

// Blocks the thread, without spinning on the clock, until the system's tick
// count moves on.
void WaitForNextTick() {
    const DWORD tick = ::GetTickCount();
    while (::GetTickCount() == tick) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, 0);
}

}  // namespace

// --- Caption objects ---------------------------------------------------------

void WGroup::LoadCaptionFont(LOGFONTA* font) {
    memset(font, 0, sizeof *font);
    const bool dbcs = IsDbcsEnabled() != 0;
    const int captionHeight = dbcs ? 24 : 20;
    font->lfHeight = -(captionHeight - 9);
    font->lfWeight = FW_NORMAL;
    font->lfCharSet = dbcs ? (BYTE)CharsetFromCodePage() : DEFAULT_CHARSET;
    strcpy(font->lfFaceName, dbcs ? "Terminal" : "MS Sans Serif");
    char text[128] = "";
    if (::LoadStringA(GetResourceInstance(), IDS_GROUP_CAPTION_FONT, text, sizeof text) > 0) {
        char* brk = strchr(text, '\n');
        if (brk) *brk = 0;
        // The face holds at most 31 characters.
        size_t n = CodePageFit(text, strlen(text), LF_FACESIZE - 1);
        memcpy(font->lfFaceName, text, n);
        font->lfFaceName[n] = 0;
        if (brk) {
            const int points = atoi(brk + 1);
            const int dpi = ::GetDeviceCaps(CClientDC(nullptr), LOGPIXELSY);
            const int height = (points * dpi + 36) / 72;
            if (height > 0) font->lfHeight = height;
        }
    } else {
        font->lfPitchAndFamily = 0x20;
    }
}

void WGroup::MakeCaptionObjects() {
    DeleteCaptionObjects();
    g_caption.made = true;
    g_caption.height = IsDbcsEnabled() ? 24 : 20;
    g_caption.unroll.Attach(LoadMappedBitmap(IDB_GROUP_UNROLL));
    g_caption.rollUp.Attach(LoadMappedBitmap(IDB_GROUP_ROLLUP));
    g_caption.close.Attach(LoadMappedBitmap(IDB_GROUP_CLOSE));
    g_caption.pin.Attach(LoadMappedBitmap(IDB_GROUP_PIN));
    BITMAP bm{};
    if (g_caption.unroll.GetSafeHandle() && ::GetObjectA(g_caption.unroll, sizeof bm, &bm)) {
        g_caption.buttonWidth = bm.bmWidth / 2;
        g_caption.buttonHeight = bm.bmHeight;
    }
    LOGFONTA lf;
    LoadCaptionFont(&lf);
    if (g_caption.font.CreateFontIndirect(&lf)) {
        // A font taller than the caption is not used: the caption shows no
        // title then.
        TEXTMETRICA tm{};
        {
            CClientDC screen(nullptr);
            CSelectObject selected(screen, g_caption.font);
            ::GetTextMetricsA(screen, &tm);
        }
        if (tm.tmHeight - tm.tmInternalLeading > g_caption.height) g_caption.font.DeleteObject();
    }
}

void WGroup::DeleteCaptionObjects() {
    for (CGdiObject* o : std::initializer_list<CGdiObject*>{
             &g_caption.unroll, &g_caption.rollUp, &g_caption.close, &g_caption.pin, &g_caption.font})
        o->DeleteObject();
    g_caption.made = false;
}

int WGroup::CaptionHeight() {
    if (!g_caption.made) MakeCaptionObjects();
    return g_caption.height;
}

const RECT& WGroup::CaptionRect() { return g_caption.rect; }

// The caption rectangle is taken from the first group that needs it: its
// caption band grown by the border and one pixel on each side. A group
// without a sizing frame gives a rectangle from 0, 0 whose size is that of a
// rolled-up group.
void WGroup::EnsureCaptionRect() const {
    if (!FromRect(g_caption.rect).IsNull() || !m_hWnd) return;
    const GroupFrameMetrics m = FrameMetrics();
    if (!m.hasCaption) return;
    RECT w = WindowRectOf(m_hWnd);
    const int W = w.right - w.left;
    const int fx = m.sizingFrame ? m.cxFrame : m.cxBorder + 1,
              fy = m.sizingFrame ? m.cyFrame : m.cyBorder + 1;
    g_caption.rect = RECT{fx - (m.cxBorder + 1), fy - (m.cyBorder + 1), W - fx + m.cxBorder + 1,
                          fy + m.captionHeight + m.cyBorder + 1};
}

int WGroup::ButtonWidth() {
    if (!g_caption.made) MakeCaptionObjects();
    return g_caption.buttonWidth;
}

HFONT WGroup::CaptionFont() {
    if (!g_caption.made) MakeCaptionObjects();
    return g_caption.font;
}

BOOL& WGroup::DroppedFlag() { return g_dropped; }

// --- Life --------------------------------------------------------------------

WGroup::WGroup() : WDialog(IDD_GROUP) {
    m_tree.SetGroup(this);
    if (!g_caption.made) MakeCaptionObjects();
}

WGroup::WGroup(WRollupManager* manager) : WGroup() { m_manager = manager; }

WGroup::~WGroup() {
    // Closing the window below runs handlers of this group again: none of
    // them may delete it a second time.
    m_deletePending = FALSE;
    m_active = nullptr;
    if (m_deleteRollups)
        for (WRollup* r : m_rollups) delete r;
    m_rollups.clear();
    if (m_tree.m_hWnd) {
        m_tree.DeleteAllItems();
        m_tree.EnableWindow(FALSE);
    }
    if (m_hWnd) SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    if (m_hWnd) DestroyWindow();
}

void WGroup::DeleteLater() {
    if (m_handlerDepth > 0)
        m_deletePending = TRUE;
    else
        delete this;
}

BOOL WGroup::CreateWindowFor(WGroup* group, BOOL immediate) {
    if (group->m_hWnd) return TRUE;
    CWnd* frame = group->m_manager ? group->m_manager->Frame() : group->m_pParentWnd;
    if (!group->Create(IDD_GROUP, frame)) {
        group->m_open = FALSE;
        return FALSE;
    }
    group->m_open = TRUE;
    if (group->m_name.IsEmpty() && group->m_manager) group->m_name = group->m_manager->NewGroupName();
    if (immediate) {
        ::SetWindowPos(group->m_hWnd, nullptr, group->m_startPosition.left, group->m_startPosition.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (FromRect(group->m_savedRect).HasSize()) {
        // The rectangle was saved in the parent's client coordinates; a
        // group that is no child window (the parent is its owner) is placed
        // in screen coordinates.
        RECT r = group->m_savedRect;
        HWND parent = ::GetParent(group->m_hWnd);
        if (parent && !(::GetWindowLongA(group->m_hWnd, GWL_STYLE) & WS_CHILD))
            ::MapWindowPoints(parent, nullptr, (POINT*)&r, 2);
        ::SetWindowPos(group->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    group->FillTree();
    if (group->m_manager) group->m_manager->Arrange(group);
    return TRUE;
}

BOOL WGroup::OnInitDialog() {
    WDialog::OnInitDialog();
    SetFontOnChildren(m_hWnd);
    Register(this);
    return TRUE;
}

void WGroup::DoDataExchange(CDataExchange* pDX) {
    WDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GROUP_TREE, m_tree);
}

void WGroup::ReturnFocusToFrame() {
    CWnd* frame = GetParent();
    if (frame && frame->m_hWnd) frame->SetFocus();
}

void WGroup::OnOK() {
    if (m_active)
        m_active->ReturnFocus();
    else
        ReturnFocusToFrame();
}

void WGroup::OnCancel() { OnOK(); }

// --- Names, roll-ups and the tree ---------------------------------------------

void WGroup::SetName(const char* name) {
    m_name = name;
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WRollup* WGroup::ActiveOrFirst() {
    if (!m_active && !m_rollups.empty()) m_active = m_rollups.front();
    return m_active;
}

void WGroup::SetActive(WRollup* rollup) {
    m_active = rollup;
    for (WRollup* r : std::vector<WRollup*>(m_rollups))
        if (r != rollup && r->m_hWnd) r->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
}

BOOL WGroup::CanClose(BOOL all) {
    for (WRollup* r : m_rollups) {
        if (!r->m_hWnd || (!all && r->m_markedTitle)) continue;
        int answer = 0;
        r->SendMessage(ROLLUP_MSG_QUERYCLOSE, 0, (LPARAM)&answer);
        if (answer) return FALSE;
    }
    return TRUE;
}

void WGroup::AddRollupItems(CMenu* menu) {
    if (m_rollups.size() < 2) return;
    for (size_t i = m_rollups.size(); i-- > 0;) {
        WRollup* r = m_rollups[i];
        ::InsertMenuA(menu->m_hMenu, 0, MF_BYPOSITION | MF_STRING | (r == m_active ? MF_CHECKED : 0),
                      r->m_commandId, r->GetTitle().GetString());
    }
}

void WGroup::FillTree() {
    if (!m_tree.m_hWnd) return;
    m_tree.DeleteAllItems();
    if (m_name.IsEmpty() && m_manager) m_name = m_manager->NewGroupName();
    HTREEITEM root = m_tree.InsertRoot(m_name.GetString());
    for (WRollup* r : m_rollups) m_tree.AddRollupItem(r);
    m_tree.Expand(root, TVE_EXPAND);
}

WRollup* WGroup::FindRollup(int id) const {
    for (WRollup* r : m_rollups)
        if (r->m_id == id) return r;
    return nullptr;
}

void WGroup::AddRollup(WRollup* rollup) {
    m_rollups.push_back(rollup);
    rollup->SetGroup(this);
    if (m_tree.m_hWnd) m_tree.AddRollupItem(rollup);
    SetActive(rollup);
}

void WGroup::RemoveRollup(WRollup* rollup) {
    auto it = std::find(m_rollups.begin(), m_rollups.end(), rollup);
    if (it == m_rollups.end()) return;
    m_rollups.erase(it);
    if (m_tree.m_hWnd) m_tree.RemoveRollupItem(rollup);
    if (m_active == rollup) m_active = nullptr;
    if (!m_rollups.empty()) m_active = m_rollups.back();
}

void WGroup::TakeRollups(WGroup* other) {
    std::vector<WRollup*> taken;
    taken.swap(other->m_rollups);
    other->m_active = nullptr;
    if (other->m_tree.m_hWnd) other->FillTree();
    for (WRollup* r : taken) AddRollup(r);
}

void WGroup::OpenRollup(WRollup* rollup, DWORD parameter, BOOL show) {
    auto keepParameter = [&] {
        if (!parameter) return;
        if (rollup->m_creationWords.GetSize() > 1)
            rollup->m_creationWords.SetAt(1, parameter);
        else {
            while (rollup->m_creationWords.GetSize() < 1) rollup->m_creationWords.Add(0);
            rollup->m_creationWords.Add(parameter);
        }
    };
    if (!rollup->m_hWnd) {
        keepParameter();
        rollup->SetGroup(this);
        if (!rollup->Create((UINT)rollup->m_templateId, this, (LPARAM)parameter)) return;
        rollup->m_created = TRUE;
        m_active = rollup;
        m_tree.SelectRollup(rollup);
    } else if (rollup->m_markedTitle && rollup != m_active) {
        keepParameter();
        m_active = rollup;
        m_tree.SelectRollup(rollup);
    }
    if (rollup->m_created && rollup->m_markedTitle) rollup->m_destroyOnClose = FALSE;
    Layout(rollup);
    if (show) rollup->ShowWindow(SW_SHOW);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    rollup->SetFocus();
}

// --- Layout ---------------------------------------------------------------------

void WGroup::Layout(WRollup* rollup) {
    if (!m_hWnd || !rollup) return;
    GroupLayoutInput in{};
    EnsureCaptionRect();
    const RECT& caption = CaptionRect();
    in.captionHeight = caption.bottom - caption.top;
    in.borderHeight = ::GetSystemMetrics(SM_CYBORDER);
    in.rollupCount = RollupCount();
    in.resizable = rollup->m_resizable;
    RECT rw = rollup->m_hWnd ? WindowRectOf(rollup->m_hWnd) : RECT{};
    in.rollupWidth = rw.right - rw.left;
    in.rollupHeight = rw.bottom - rw.top;
    in.saved = FromRect(rollup->m_savedRect);
    in.treeMode = m_treeMode;
    if (m_tree.m_hWnd) {
        RECT tr = WindowRectOf(m_tree.m_hWnd);
        ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&tr, 2);
        in.treeBottom = tr.bottom;
    }
    RECT window = WindowRectOf(m_hWnd);
    HWND parent = ::GetParent(m_hWnd);
    const bool child = (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) != 0;
    if (child && parent) ::MapWindowPoints(nullptr, parent, (POINT*)&window, 2);
    in.window = FromRect(window);
    in.keepRightEdge = m_docked && !IsDockSideOne(m_dockSide);
    GroupLayoutResult out = ComputeGroupLayout(in);

    if (m_tree.m_hWnd) {
        if (out.showTree) {
            RECT tr = WindowRectOf(m_tree.m_hWnd);
            ::SetWindowPos(m_tree.m_hWnd, nullptr, 0, 0, out.treeWidth, tr.bottom - tr.top,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_tree.ShowWindow(SW_SHOW);
        } else {
            m_tree.ShowWindow(SW_HIDE);
        }
    }
    if (rollup->m_hWnd)
        ::SetWindowPos(rollup->m_hWnd, nullptr, out.rollupLeft, out.rollupTop, out.rollupWidth,
                       out.rollupHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    m_rolledUp = FALSE;
    LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE) & ~WS_THICKFRAME;
    if (out.sizingFrame) style |= WS_THICKFRAME;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, style);
    const LayoutRect& w = out.window;
    ::SetWindowPos(m_hWnd, nullptr, w.left, w.top, w.Width(), w.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void WGroup::RollUp(BOOL immediate) {
    if (m_rolledUp) return;
    m_rolledUp = TRUE;
    if (m_tree.m_hWnd) m_tree.ShowWindow(SW_HIDE);
    if (!m_hWnd) return;
    EnsureCaptionRect();
    const RECT& caption = CaptionRect();
    RECT window = WindowRectOf(m_hWnd);
    HWND parent = ::GetParent(m_hWnd);
    if ((::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) && parent)
        ::MapWindowPoints(nullptr, parent, (POINT*)&window, 2);
    LayoutRect w =
        RolledUpWidth(FromRect(window), caption.right - caption.left, m_docked && !IsDockSideOne(m_dockSide));
    const int captionHeight = caption.bottom - caption.top;
    ::SetWindowPos(m_hWnd, nullptr, w.left, w.top, w.Width(), immediate ? captionHeight : w.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_active && m_active->m_resizable) {
        ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) & ~WS_THICKFRAME);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!immediate) AnimateHeight(captionHeight);
}

void WGroup::AnimateHeight(int target) {
    if (!m_hWnd) return;
    RECT r = WindowRectOf(m_hWnd);
    const int width = r.right - r.left;
    if (::IsWindowVisible(m_hWnd)) {
        for (int h : AnimationHeights(r.bottom - r.top, target)) {
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
            WaitForNextTick();  // one move per tick of the system clock
        }
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, target, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WGroup::ArrangeSide() {
    if (m_manager) m_manager->Arrange(this);
}

// --- Commands --------------------------------------------------------------------

BOOL WGroup::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 || HIWORD(wParam) == 0) {
        switch (LOWORD(wParam)) {
            case ID_GROUP_CLOSE_ALL:
                if (m_manager) m_manager->CloseAll(TRUE, FALSE);
                return TRUE;
            case ID_GROUP_DOCK_ALL:
                if (m_manager) m_manager->DockAll(FALSE);
                return TRUE;
            case ID_GROUP_CLOSE: {
                const BOOL open = m_open, rolledUp = m_rolledUp;
                if (m_hWnd) SendMessage(WM_CLOSE);
                // A roll-up that refused leaves the window open, and so its flags.
                if (m_hWnd) return TRUE;
                m_open = !open;
                m_rolledUp = !rolledUp;
                return TRUE;
            }
            case ID_GROUP_UNROLL:
                OnUnrollCommand();
                return TRUE;
            case ID_GROUP_ROLL_UP:
                OnRollUpCommand();
                return TRUE;
            case ID_GROUP_DOCK:
                OnDockCommand();
                return TRUE;
            case ID_GROUP_PIN:
            case ID_GROUP_UNPIN:
                m_pinned = LOWORD(wParam) == ID_GROUP_PIN;
                PaintFrame();
                return TRUE;
            case ID_GROUP_TREE_ON:
            case ID_GROUP_TREE_OFF:
                m_treeMode = LOWORD(wParam) == ID_GROUP_TREE_ON;
                Layout(ActiveOrFirst());
                return TRUE;
            case ID_GROUP_HELP:
                OnHelpCommand();
                return TRUE;
            case ID_GROUP_SPLIT:
                OnSplitCommand();
                return TRUE;
        }
    }
    // Anything else, the roll-ups' items of the context menu among them,
    // goes on to the owner (the frame) and the application.
    return WDialog::OnCommand(wParam, lParam);
}

void WGroup::OnRollUpCommand() {
    HWND focus = ::GetFocus();
    const BOOL focusInside = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    if (m_active && m_active->m_hWnd && !m_active->m_markedTitle) {
        int answer[2] = {0, focusInside};
        m_active->SendMessage(ROLLUP_MSG_QUERYCLOSE, 0, (LPARAM)answer);
        if (answer[0]) return;
    }
    if (m_active && m_active->m_hWnd) m_active->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    RollUp(FALSE);
    if (focusInside) ReturnFocusToFrame();
}

void WGroup::OnUnrollCommand() {
    WGroup* other = m_manager ? m_manager->FindOpenDocked(m_dockSide) : nullptr;
    if (other && other != this && m_docked) {
        if (!CanClose(FALSE)) return;
        other->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
    }
    if (m_manager && m_docked && other != this && m_manager->LastGroupOfSide(m_dockSide) != this) {
        m_manager->RemoveGroup(this);
        m_manager->AddGroup(this);
        ArrangeSide();
    }
    WRollup* active = ActiveOrFirst();
    if (!active) return;
    if (active->m_hWnd) {
        OpenRollup(active, active->m_creationWords.GetSize() > 1 ? active->m_creationWords[1] : 0, TRUE);
    } else if (m_commandTarget && m_commandTarget->m_hWnd) {
        m_commandTarget->SendMessage(WM_COMMAND, active->m_commandId);
    }
}

void WGroup::OnDockCommand() {
    if (!m_manager) return;
    WGroup* other = m_manager->FindOpenDocked(m_dockSide);
    if (!m_rolledUp && other && other != this) other->RollUp(TRUE);
    m_docked = TRUE;
    m_manager->RemoveGroup(this);
    m_manager->AddGroup(this);
    if (m_rolledUp && other && other != this) {
        m_manager->RemoveGroup(other);
        m_manager->AddGroup(other);
    }
    const RECT& area = m_manager->DockArea();
    if (m_hWnd && !FromRect(area).IsNull()) {
        LayoutRect d = DockedRect(FromRect(WindowRectOf(m_hWnd)), FromRect(area), m_dockSide);
        ::SetWindowPos(m_hWnd, nullptr, d.left, d.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ArrangeSide();
}

void WGroup::OnSplitCommand() {
    WRollup* rollup = m_active;
    if (!rollup || !m_manager || !m_hWnd) return;
    if (rollup->m_hWnd) rollup->SetFocus();
    WGroup* split = new WGroup(m_manager);
    split->m_groupId = -1;
    split->m_pParentWnd = m_pParentWnd;
    split->m_commandTarget = m_commandTarget;
    split->m_dockSide = m_dockSide;
    split->m_docked = m_docked;
    m_manager->AddGroup(split);
    RECT w = WindowRectOf(m_hWnd);
    LayoutRect start =
        SplitStartPosition(FromRect(w), IsDbcsEnabled() ? 24 : 20, m_docked && !IsDockSideOne(m_dockSide));
    split->m_startPosition = ToRect(start);
    if (!CreateWindowFor(split, TRUE)) return;
    if (rollup->m_hWnd) rollup->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    RemoveRollup(rollup);
    if (m_tree.m_hWnd) FillTree();
    split->AddRollup(rollup);
    if (split->m_tree.m_hWnd) split->FillTree();
    split->SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
}

void WGroup::OnHelpCommand() {
    if (!m_active || !m_active->m_hWnd) return;
    const UINT id = m_active->m_nIDHelp ? m_active->m_nIDHelp : (UINT)m_active->m_templateId;
    CWinApp* app = AfxGetApp();
    SendHelpRequest(m_hWnd, app ? app->m_pszHelpFilePath : nullptr, HELP_CONTEXT, id);
}

HMENU WGroup::LoadContextMenu() {
    HMENU bar = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_GROUP));
    if (!bar) return nullptr;
    HMENU popup = ::GetSubMenu(bar, 0);
    CMenu& menu = *CMenu::FromHandle(popup);
    if (m_docked) ::DeleteMenu(popup, ID_GROUP_DOCK, MF_BYCOMMAND);
    if (m_rollups.size() <= 1) {
        ::DeleteMenu(popup, 0, MF_BYPOSITION);
        for (UINT id : {ID_GROUP_TREE_ON, ID_GROUP_TREE_OFF, ID_GROUP_SPLIT})
            ::DeleteMenu(popup, id, MF_BYCOMMAND);
        ::DeleteMenu(popup, 0, MF_BYPOSITION);
    } else if (m_rolledUp) {
        ::DeleteMenu(popup, 0, MF_BYPOSITION);
        for (UINT id : {ID_GROUP_TREE_ON, ID_GROUP_TREE_OFF, ID_GROUP_SPLIT})
            ::DeleteMenu(popup, id, MF_BYCOMMAND);
        AddRollupItems(&menu);
    } else if (m_treeMode) {
        ::DeleteMenu(popup, 0, MF_BYPOSITION);
        ::DeleteMenu(popup, ID_GROUP_TREE_ON, MF_BYCOMMAND);
    } else {
        ::DeleteMenu(popup, ID_GROUP_TREE_OFF, MF_BYCOMMAND);
        AddRollupItems(&menu);
    }
    return bar;
}

void WGroup::OnContextMenuAt(CPoint point) {
    HMENU bar = LoadContextMenu();
    if (!bar) return;
    HMENU popup = ::GetSubMenu(bar, 0);
    if (m_active) m_active->OnGroupMenu(CMenu::FromHandle(popup));
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(bar);
}

// --- Closing, activation, sizing ---------------------------------------------------

void WGroup::SaveWindowRect() {
    if (!m_hWnd) return;
    RECT r = WindowRectOf(m_hWnd);
    if (HWND parent = ::GetParent(m_hWnd)) ::MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    m_savedRect = r;
}

void WGroup::OnCloseGroup() {
    if (!CanClose(TRUE)) return;
    for (WRollup* r : std::vector<WRollup*>(m_rollups)) {
        if (!r->m_hWnd) continue;
        if (r->m_markedTitle) r->m_destroyOnClose = TRUE;
        r->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    }
    Revoke();
    SaveWindowRect();
    m_open = FALSE;
    if (m_docked && m_manager) {
        // The side closes up without this group; it stays marked docked.
        for (WGroup* g : m_manager->Side(m_dockSide))
            if (g != this && g->m_hWnd) {
                m_manager->Arrange(g);
                break;
            }
    }
    m_rolledUp = TRUE;
    DestroyWindow();
}

void WGroup::OnActivateGroup(UINT state) {
    if (state != WA_INACTIVE || m_pinned || !m_open || m_rolledUp) return;
    if (m_active && m_active->m_hold) return;
    PostMessage(WM_COMMAND, ID_GROUP_CLOSE);
}

void WGroup::OnSizeGroup() {
    if (m_rollups.size() != 1) return;
    if (!m_active) m_active = m_rollups.front();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    WRollup* r = m_active;
    if (r->m_hWnd && r->m_resizable && !m_rolledUp && FromRect(m_clientSize).HasSize() &&
        FromRect(client) != FromRect(m_clientSize)) {
        ::SetWindowPos(r->m_hWnd, nullptr, 0, 0, client.right - 8, client.bottom - 8,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
        ::GetWindowRect(r->m_hWnd, &r->m_savedRect);
    }
    m_clientSize = client;
}

void WGroup::OnGetMinMaxInfo(MINMAXINFO* info) {
    RECT window = WindowRectOf(m_hWnd), client{};
    ::GetClientRect(m_hWnd, &client);
    const int frameW = (window.right - window.left) - client.right;
    const int frameH = (window.bottom - window.top) - client.bottom;
    if (m_active && m_active->m_hWnd && m_active->m_resizable) {
        MINMAXINFO own{};
        m_active->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&own);
        if (own.ptMinTrackSize.x || own.ptMinTrackSize.y) {
            info->ptMinTrackSize.x = own.ptMinTrackSize.x + 8 + frameW;
            info->ptMinTrackSize.y = own.ptMinTrackSize.y + 8 + frameH;
            return;
        }
    }
    info->ptMinTrackSize.x = frameW + 3 * ButtonWidth() + 12;
    info->ptMinTrackSize.y = frameH;
}

BOOL WGroup::OnSysCommandGroup(UINT command, LPARAM lParam) {
    const UINT cmd = command & 0xFFF0;
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    const bool popup = (style & WS_POPUP) != 0;
    if (cmd == SC_CLOSE && !(popup && (::GetKeyState(VK_F4) & 0x8000) && (::GetKeyState(VK_MENU) & 0x8000))) {
        PostMessage(WM_COMMAND, ID_GROUP_CLOSE);
        return TRUE;
    }
    if (!popup) return FALSE;
    if (cmd == SC_SIZE) {
        if (!m_active && !m_rollups.empty()) SetActive(m_rollups.front());
        if (m_active && m_active->m_hWnd && !m_rolledUp && m_active->OnGroupSysCommand(command, lParam))
            return TRUE;
    }
    if (m_rolledUp && cmd != SC_MOVE) return TRUE;
    const RECT before = WindowRectOf(m_hWnd);
    Default();
    if (cmd == SC_MOVE && m_docked && FromRect(before).HasSize()) {
        const RECT after = WindowRectOf(m_hWnd);
        if (DockedMoveSnapsBack(FromRect(before), FromRect(after), CaptionHeight())) {
            RECT back = before;
            if (HWND parent = ::GetParent(m_hWnd); parent && (style & WS_CHILD))
                ::MapWindowPoints(nullptr, parent, (POINT*)&back, 2);
            ::SetWindowPos(m_hWnd, nullptr, back.left, back.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            m_docked = FALSE;
            ArrangeSide();
        }
    }
    return TRUE;
}

void WGroup::OnTreeSelChanged() {
    if (m_rolledUp) return;
    WRollup* chosen = m_tree.SelectedRollup();
    if (!chosen) {
        if (m_active) m_tree.SelectRollup(m_active);
    } else if (chosen != m_active) {
        if (m_active && m_active->m_hWnd) m_active->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
        m_active = chosen;
        if (chosen->m_hWnd)
            OpenRollup(chosen, 0, TRUE);
        else if (m_commandTarget && m_commandTarget->m_hWnd)
            m_commandTarget->SendMessage(WM_COMMAND, chosen->m_commandId);
    }
    if (m_active && m_active->m_hWnd) m_active->SetFocus();
}

// --- The frame -------------------------------------------------------------------

GroupFrameMetrics WGroup::FrameMetrics() const {
    GroupFrameMetrics m{};
    m.cxBorder = ::GetSystemMetrics(SM_CXBORDER);
    m.cyBorder = ::GetSystemMetrics(SM_CYBORDER);
    m.cxFrame = ::GetSystemMetrics(SM_CXFRAME);
    m.cyFrame = ::GetSystemMetrics(SM_CYFRAME);
    m.captionHeight = CaptionHeight();
    m.buttonWidth = ButtonWidth();
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    m.sizingFrame = (style & WS_THICKFRAME) != 0;
    m.hasCaption = (style & WS_CAPTION) == WS_CAPTION;
    m.captionOnly = (style & 0x800) != 0;
    m.rolledUp = m_rolledUp;
    return m;
}

LRESULT WGroup::OnNcCalcSize(WPARAM, LPARAM lParam) {
    RECT* r = reinterpret_cast<RECT*>(lParam);
    *r = ToRect(GroupClientRect(FrameMetrics(), FromRect(*r)));
    if (r->bottom < r->top) r->bottom = r->top;
    if (r->right < r->left) r->right = r->left;
    return 0;
}

// The window rectangle around a client rectangle: the inverse of the
// group's own non-client area.
void WGroup::CalcWindowRect(LPRECT r, UINT) {
    const LayoutRect probe = MakeLayoutRect(0, 0, 1000, 1000);
    const LayoutRect client = GroupClientRect(FrameMetrics(), probe);
    r->left -= client.left;
    r->top -= client.top;
    r->right += probe.right - client.right;
    r->bottom += probe.bottom - client.bottom;
}

LRESULT WGroup::OnNcHitTest(LPARAM lParam) {
    return GroupHitTest(FrameMetrics(), FromRect(WindowRectOf(m_hWnd)), (short)LOWORD(lParam),
                        (short)HIWORD(lParam));
}

void DrawFrameRect(HDC dc, const RECT& r, int cx, int cy, HBRUSH first, HBRUSH second) {
    RECT band{r.left, r.top, r.left + cx, r.bottom};
    ::FillRect(dc, &band, first);
    band = RECT{r.left + cx, r.top, r.right - cx, r.top + cy};
    ::FillRect(dc, &band, first);
    band = RECT{r.right - cx, r.top, r.right, r.bottom};
    ::FillRect(dc, &band, second);
    band = RECT{r.left + cx, r.bottom - cy, r.right - cx, r.bottom};
    ::FillRect(dc, &band, second);
}

void DrawFrameBand(HDC dc, const RECT& r, int cx, int cy, HBRUSH brush, BOOL raised) {
    if (!raised) {
        DrawFrameRect(dc, r, cx, cy, brush, brush);
        return;
    }
    CBrush white(RGB(255, 255, 255)), light(RGB(192, 192, 192)), dark(RGB(128, 128, 128)),
        black(RGB(0, 0, 0));
    // The outer and inner lines of a raised button, the rest in light grey.
    DrawFrameRect(dc, r, 1, 1, light, black);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    DrawFrameRect(dc, inner, 1, 1, white, dark);
    if (cx > 2 || cy > 2) {
        RECT rest{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        DrawFrameRect(dc, rest, cx > 2 ? cx - 2 : 0, cy > 2 ? cy - 2 : 0, light, light);
    }
}

void WGroup::PaintFrame() {
    if (!m_hWnd) return;
    if (!g_caption.made) MakeCaptionObjects();
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    CWindowDC dc(m_hWnd);
    if (!dc) return;
    RECT w = WindowRectOf(m_hWnd);
    const int W = w.right - w.left, H = w.bottom - w.top;
    RECT all{0, 0, W, H};
    const GroupFrameMetrics m = FrameMetrics();
    if ((style & WS_CAPTION) != WS_CAPTION) {
        ::FrameRect(dc, &all, ::GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    }
    EnsureCaptionRect();
    // The caption band inside the frame, in window coordinates.
    const int fx = m.sizingFrame ? m.cxFrame : m.cxBorder + 1,
              fy = m.sizingFrame ? m.cyFrame : m.cyBorder + 1;
    RECT band{fx, fy, W - fx, fy + m.captionHeight};
    // Two 3-D rings.
    const bool newShell = HasNewShell() != 0;
    HBRUSH outer1 = ::GetSysColorBrush(newShell ? COLOR_3DLIGHT : COLOR_BTNFACE);
    HBRUSH outer2 = ::GetSysColorBrush(newShell ? COLOR_3DDKSHADOW : COLOR_WINDOWFRAME);
    HBRUSH inner1 = ::GetSysColorBrush(newShell ? COLOR_BTNHIGHLIGHT : COLOR_BTNHIGHLIGHT);
    HBRUSH inner2 = ::GetSysColorBrush(COLOR_BTNSHADOW);
    DrawFrameRect(dc, all, m.cxBorder, m.cyBorder, outer1, outer2);
    RECT ring2{m.cxBorder, m.cyBorder, W - m.cxBorder, H - m.cyBorder};
    DrawFrameRect(dc, ring2, m.cxBorder, m.cyBorder, inner1, inner2);
    if (m.sizingFrame) {
        RECT rest{2 * m.cxBorder, 2 * m.cyBorder, W - 2 * m.cxBorder, H - 2 * m.cyBorder};
        DrawFrameBand(dc, rest, m.cxFrame - 2 * m.cxBorder, m.cyFrame - 2 * m.cyBorder,
                      ::GetSysColorBrush(COLOR_BTNFACE), FALSE);
    }
    ::FillRect(dc, &band, ::GetSysColorBrush(COLOR_BTNFACE));
    RECT bar = band;
    ::InflateRect(&bar, -(1 + m.cxBorder), -(1 + m.cyBorder));
    ::FillRect(dc, &bar, ::GetSysColorBrush(m_activeCaption ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The title, clipped before the buttons.
    // The buttons' right edge: that of the hit test's caption band.
    const int r = m.sizingFrame ? W - m.cxFrame : W, bw = m.buttonWidth;
    CString title;
    if (m_rollups.size() >= 2) {
        // Before any roll-up was chosen the first one stands for the active.
        if (!(m_treeMode && !m_rolledUp)) title = m_name + LoadStr(IDS_GROUP_TITLE_SEPARATOR);
        title += (m_active ? m_active : m_rollups.front())->GetTitle();
    } else if (m_rollups.size() == 1) {
        title = m_rollups.front()->GetTitle();
    }
    if (g_caption.font.GetSafeHandle() && !title.IsEmpty()) {
        RECT text{bar.left + 2, bar.top, r - 3 * bw - 10, bar.bottom};
        CSelectObject selected(dc, g_caption.font);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(m_activeCaption ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        ::DrawTextA(dc, title.GetString(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    CDC mem;
    mem.CreateCompatibleDC(dc);
    auto blit = [&](HBITMAP bmp, int x, int srcX) {
        if (!bmp) return;
        CSelectObject selected(mem, bmp);
        ::BitBlt(dc, x, band.top + 4, bw, g_caption.buttonHeight, mem, srcX, 0, SRCCOPY);
    };
    blit(g_caption.pin, r - 3 * bw - 9, m_pinned ? bw : 0);
    blit(m_rolledUp ? g_caption.unroll : g_caption.rollUp, r - 2 * bw - 8, 0);
    blit(g_caption.close, r - bw - 4, 0);
}

void WGroup::OnNcButtonDown(UINT hit, CPoint point, BOOL alt) {
    int button = -1;
    if (hit == GROUP_HT_PIN) button = GROUP_BUTTON_PIN;
    if (hit == GROUP_HT_ZOOM || hit == GROUP_HT_REDUCE) button = GROUP_BUTTON_MIDDLE;
    if (hit == GROUP_HT_CLOSE) button = GROUP_BUTTON_CLOSE;
    if (button >= 0) {
        ::SetCapture(m_hWnd);
        m_captured = TRUE;
        m_pressed[button] = TRUE;
        CWindowDC dc(m_hWnd);
        RECT w = WindowRectOf(m_hWnd);
        RECT r = ToRect(CaptionButtonRect((GroupCaptionButton)button, w.right - w.left, ButtonWidth(),
                                          ::GetSystemMetrics(SM_CYBORDER), CaptionRect().bottom));
        ::InvertRect(dc, &r);
        return;
    }
    if (hit == GROUP_HT_CAPTION && alt) {
        DragSelf();  // called from the group's handler, which deletes later
        return;
    }
    Default();
}

void WGroup::OnMouseMoveCaptured(CPoint point) {
    if (::GetCapture() != m_hWnd) {
        m_captured = FALSE;
        for (BOOL& p : m_pressed) p = FALSE;
        PaintFrame();
        return;
    }
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    const int hit = (int)SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    RECT w = WindowRectOf(m_hWnd);
    for (GroupCaptionButton b : {GROUP_BUTTON_MIDDLE, GROUP_BUTTON_PIN, GROUP_BUTTON_CLOSE}) {
        const BOOL over = hit == CaptionButtonHitCode(b, m_rolledUp);
        if (m_pressed[b] == over) continue;
        CWindowDC dc(m_hWnd);
        RECT r = ToRect(CaptionButtonRect(b, w.right - w.left, ButtonWidth(), ::GetSystemMetrics(SM_CYBORDER),
                                          CaptionRect().bottom));
        ::InvertRect(dc, &r);
        m_pressed[b] = over;
        break;
    }
}

void WGroup::OnButtonUpCaptured(CPoint point) {
    ::ReleaseCapture();
    m_captured = FALSE;
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    const int hit = (int)SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    RECT w = WindowRectOf(m_hWnd);
    for (GroupCaptionButton b : {GROUP_BUTTON_MIDDLE, GROUP_BUTTON_PIN, GROUP_BUTTON_CLOSE}) {
        if (!m_pressed[b]) continue;
        CWindowDC dc(m_hWnd);
        RECT r = ToRect(CaptionButtonRect(b, w.right - w.left, ButtonWidth(), ::GetSystemMetrics(SM_CYBORDER),
                                          CaptionRect().bottom));
        ::InvertRect(dc, &r);
        m_pressed[b] = FALSE;
    }
    switch (hit) {
        case GROUP_HT_REDUCE:
            SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
            break;
        case GROUP_HT_ZOOM:
            SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
            break;
        case GROUP_HT_CLOSE:
            PostMessage(WM_CLOSE);
            break;
        case GROUP_HT_PIN:
            m_pinned = !m_pinned;
            PaintFrame();
            break;
    }
}

// --- Drag and drop ---------------------------------------------------------------

RollupDragRecord WGroup::DragRecordFor(const void* item) const {
    RollupDragRecord r;
    r.application = (uint32_t)(uintptr_t)AfxGetApp();
    r.manager = (uint32_t)(uintptr_t)m_manager;
    r.item = (uint32_t)(uintptr_t)item;
    return r;
}

// The record the data object offers, when it is this process's running drag
// and names this application and this group's manager.
static bool OfferedRecord(COleDataObject* data, WRollupManager* manager, RollupDragRecord* out) {
    const UINT format = RollupClipboardFormat();
    if (!format || !data || !data->IsDataAvailable((CLIPFORMAT)format)) return false;
    HGLOBAL global = data->GetGlobalData((CLIPFORMAT)format);
    if (!global) return false;
    bool ok = false;
    if (const void* bytes = ::GlobalLock(global)) {
        ok = CurrentRollupDrag().Accepts(bytes, ::GlobalSize(global), (uint32_t)(uintptr_t)AfxGetApp(),
                                         (uint32_t)(uintptr_t)manager, out);
        ::GlobalUnlock(global);
    }
    ::GlobalFree(global);
    return ok;
}

BOOL WGroup::IsDataAcceptable(COleDataObject* data) {
    RollupDragRecord record;
    return OfferedRecord(data, m_manager, &record);
}

BOOL WGroup::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
    HandlerScope scope(m_handlerDepth);
    RollupDragRecord record;
    if (!OfferedRecord(data, m_manager, &record)) return FALSE;
    // The record is the one this process cached for its own drag, so its
    // object is alive and ours.
    CObject* item = reinterpret_cast<CObject*>((uintptr_t)record.item);
    if (item->IsKindOf(RUNTIME_CLASS(WRollup)))
        DropRollup(static_cast<WRollup*>(item));
    else
        DropGroup(static_cast<WGroup*>(item));
    SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    return WDragDropTarget::OnDrop(wnd, data, effect, point);
}

void WGroup::DropRollup(WRollup* rollup) {
    if (std::find(m_rollups.begin(), m_rollups.end(), rollup) != m_rollups.end()) return;
    if (m_active && m_active->m_hWnd) m_active->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    AddRollup(rollup);
    m_tree.SelectRollup(rollup);
    PostMessage(WM_COMMAND, ID_GROUP_UNROLL);
    DroppedFlag() = TRUE;
}

void WGroup::DropGroup(WGroup* other) {
    if (other == this) return;
    if (m_active && m_active->m_created && m_active->m_hWnd)
        m_active->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    WRollup* otherActive = other->m_active;
    TakeRollups(other);
    m_active = nullptr;
    if (otherActive) m_tree.SelectRollup(otherActive);
    m_active = otherActive;
    PostMessage(WM_COMMAND, ID_GROUP_UNROLL);
    DroppedFlag() = TRUE;
}

void WGroup::SplitAt(int x, int y, WRollup* rollup) {
    if (!m_manager) return;
    WGroup* split = new WGroup(m_manager);
    split->m_groupId = -1;
    split->m_pParentWnd = m_pParentWnd;
    split->m_commandTarget = m_commandTarget;
    split->m_dockSide = m_dockSide;
    m_manager->AddGroup(split);
    split->m_startPosition = RECT{x, y, x, y};
    if (!CreateWindowFor(split, TRUE)) return;
    split->DropRollup(rollup);
    split->SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    split->SetFocus();
}

BOOL WGroup::StartDrag() {
    BOOL dragged;
    {
        HandlerScope scope(m_handlerDepth);
        dragged = DragSelf();
    }
    FinishPendingDelete();  // may delete this group
    return dragged;
}

BOOL WGroup::DragSelf() {
    const UINT format = RollupClipboardFormat();
    if (!format) return FALSE;
    RollupDragRecord record = DragRecordFor(static_cast<CObject*>(this));
    HGLOBAL global = ::GlobalAlloc(GMEM_FIXED, ROLLUP_DRAG_RECORD_SIZE);
    if (!global) return FALSE;
    EncodeRollupDragRecord(record, static_cast<unsigned char*>(::GlobalLock(global)));
    ::GlobalUnlock(global);
    COleDataSource source;
    source.CacheGlobalData((CLIPFORMAT)format, global);
    DroppedFlag() = FALSE;
    CurrentRollupDrag().Begin(record);
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_MOVE);
    CurrentRollupDrag().End();
    if (DroppedFlag()) {
        DroppedFlag() = FALSE;
        if (m_docked) {
            m_docked = FALSE;
            ArrangeSide();
        }
        if (m_manager) m_manager->RemoveGroup(this);
        m_deleteRollups = FALSE;
        DestroyWindow();
        DeleteLater();
    }
    return effect != DROPEFFECT_NONE;
}

void WGroup::FinishPendingDelete() {
    if (m_deletePending && m_handlerDepth == 0) delete this;
}

// --- Messages ------------------------------------------------------------------------

LRESULT WGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    {
        HandlerScope scope(m_handlerDepth);
        bool handled = true;
        switch (message) {
            case WM_CLOSE:
                OnCloseGroup();
                break;
            case WM_DESTROY:
                SaveWindowRect();
                result = WDialog::WindowProc(message, wParam, lParam);
                break;
            case WM_ACTIVATE:
                result = WDialog::WindowProc(message, wParam, lParam);
                OnActivateGroup(LOWORD(wParam));
                break;
            case WM_SIZE:
                result = WDialog::WindowProc(message, wParam, lParam);
                OnSizeGroup();
                break;
            case WM_GETMINMAXINFO:
                OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
                break;
            case WM_SYSCOMMAND:
                if (!OnSysCommandGroup((UINT)wParam, lParam))
                    result = WDialog::WindowProc(message, wParam, lParam);
                break;
            case WM_SYSCOLORCHANGE:
                MakeCaptionObjects();
                result = WDialog::WindowProc(message, wParam, lParam);
                break;
            case WM_NCCALCSIZE:
                result = OnNcCalcSize(wParam, lParam);
                break;
            case WM_NCHITTEST:
                result = OnNcHitTest(lParam);
                break;
            case WM_NCPAINT:
                PaintFrame();
                break;
            case WM_NCACTIVATE:
                if (!(::GetWindowLongA(m_hWnd, GWL_STYLE) & 0x100)) {
                    m_activeCaption = wParam != 0;
                    PaintFrame();
                }
                result = TRUE;
                break;
            case WM_NCLBUTTONDOWN:
                OnNcButtonDown((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)),
                               (::GetKeyState(VK_MENU) & 0x8000) != 0);
                break;
            case WM_NCLBUTTONDBLCLK:
                if (wParam == GROUP_HT_CAPTION)
                    SendMessage(WM_COMMAND, m_rolledUp ? ID_GROUP_UNROLL : ID_GROUP_ROLL_UP);
                else
                    result = WDialog::WindowProc(message, wParam, lParam);
                break;
            case WM_NCRBUTTONDOWN:
                if (wParam == GROUP_HT_CAPTION) {
                    // Inside the group's own handler: a deletion waits for its end.
                    if (!DragSelf() && !m_deletePending)
                        OnContextMenuAt(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
                } else {
                    result = WDialog::WindowProc(message, wParam, lParam);
                }
                break;
            case WM_CONTEXTMENU: {
                CPoint at((short)LOWORD(lParam), (short)HIWORD(lParam));
                if (at.x == -1 && at.y == -1) {
                    // From the keyboard: at the foot of the caption, at its left.
                    POINT corner{0, 0};
                    ::ClientToScreen(m_hWnd, &corner);
                    at = CPoint(corner.x, corner.y);
                }
                OnContextMenuAt(at);
                break;
            }
            case WM_MOUSEMOVE:
                if (m_captured)
                    OnMouseMoveCaptured(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
                else
                    handled = false;
                break;
            case WM_LBUTTONUP:
                if (m_captured)
                    OnButtonUpCaptured(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
                else
                    handled = false;
                break;
            case WM_NOTIFY: {
                const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
                result = WDialog::WindowProc(message, wParam, lParam);
                if (nm && nm->idFrom == IDC_GROUP_TREE && nm->code == TVN_SELCHANGEDA) OnTreeSelChanged();
                break;
            }
            default:
                handled = false;
        }
        if (!handled) result = WDialog::WindowProc(message, wParam, lParam);
    }
    FinishPendingDelete();  // may delete this group
    return result;
}

// --- Storage -------------------------------------------------------------------------

void WGroup::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (m_hWnd) SaveWindowRect();
        ar << m_name;
        GroupStoredWords w;
        w.firstWord = m_firstWord;
        w.groupId = m_groupId;
        w.open = m_open;
        w.spareFlag = m_spareFlag;
        w.rolledUp = m_rolledUp;
        w.spareWord = m_spareWord;
        w.docked = m_docked;
        w.treeMode = m_treeMode;
        w.pinned = m_pinned;
        w.dockSide = m_dockSide;
        w.deleteRollups = m_deleteRollups;
        RECT saved = m_savedRect;
        WDialog::PixelsToDialogUnits(saved);
        w.saved = FromRect(saved);
        // A group without roll-ups has no first one to name: it stores id 0,
        // which loads as no active roll-up.
        WRollup* active = m_active ? m_active : (m_rollups.empty() ? nullptr : m_rollups.front());
        w.activeId = active ? active->m_id : 0;
        StoreGroupWords(ar, w);
        CTypedPtrArray<CObArray, WRollup*> list;
        for (WRollup* r : m_rollups) list.Add(r);
        list.Serialize(ar);
    } else {
        ar >> m_name;
        GroupStoredWords w = LoadGroupWords(ar);
        m_firstWord = w.firstWord;
        m_groupId = w.groupId;
        m_open = w.open;
        m_spareFlag = w.spareFlag;
        m_rolledUp = w.rolledUp;
        m_spareWord = w.spareWord;
        m_docked = w.docked;
        m_treeMode = w.treeMode;
        m_pinned = w.pinned;
        m_dockSide = w.dockSide;
        m_deleteRollups = w.deleteRollups;
        m_savedRect = ToRect(w.saved);
        WDialog::DialogUnitsToPixels(m_savedRect);
        // Only roll-up records load.
        CTypedPtrArray<CObArray, WRollup*> list;
        list.Serialize(ar);
        for (int i = 0; i < list.GetSize(); ++i) {
            WRollup* r = list.GetAt(i);
            if (!r) continue;
            m_rollups.push_back(r);
            r->SetGroup(this);
        }
        m_active = nullptr;
        for (WRollup* r : m_rollups)
            if (r->m_id == w.activeId) {
                m_active = r;
                break;
            }
    }
}
