#include "shared/panels/rollupmgr.h"

#include <algorithm>
#include <string.h>

#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/panels/rollup.h"
#include "shared/panels/rollupcmd.h"
#include "shared/panels/rollupstore.h"
#include "shared/panels/wgroup.h"

IMPLEMENT_SERIAL(WRollupManager, CObject, 0xFFFF)

namespace {
UINT g_rollupFormat = 0;

}  // namespace

UINT RollupClipboardFormat() { return g_rollupFormat; }

UINT RegisterRollupClasses() {
    if (!g_rollupFormat) g_rollupFormat = ::RegisterClipboardFormatA("Halvo Rollup");
    AfxRegisterRuntimeClass(RUNTIME_CLASS(WGroup));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(WRollup));
    AfxRegisterRuntimeClass(RUNTIME_CLASS(WRollupManager));
    return g_rollupFormat;
}

WRollupManager::WRollupManager(CWnd* frame, int value) : m_frame(frame), m_frameValue(value) {}

WRollupManager::~WRollupManager() {
    for (WGroupToRollupCommandMap* entry : m_commandMap) delete entry;
    m_commandMap.clear();
    for (std::vector<WGroup*>* side : {&m_side1, &m_side2}) {
        while (!side->empty()) {
            WGroup* group = side->back();
            side->pop_back();
            CloseAndDelete(group);
        }
    }
    WGroup::DeleteCaptionObjects();
}

void WRollupManager::CloseAndDelete(WGroup* group) {
    group->m_deleteRollups = TRUE;
    if (group->m_hWnd) group->SendMessage(WM_CLOSE);
    delete group;
}

void WRollupManager::SetOptions(int a, int b) {
    m_optionA = a;
    m_optionB = b;
}

void WRollupManager::AddGroup(WGroup* group, int index) {
    std::vector<WGroup*>& side = Side(group->m_dockSide);
    if (index < 0 || index >= (int)side.size())
        side.push_back(group);
    else
        side.insert(side.begin() + index, group);
}

int WRollupManager::RemoveGroup(WGroup* group) {
    for (std::vector<WGroup*>* side : {&m_side1, &m_side2}) {
        auto it = std::find(side->begin(), side->end(), group);
        if (it != side->end()) {
            int index = (int)(it - side->begin());
            side->erase(it);
            return index;
        }
    }
    return -1;
}

WGroup* WRollupManager::LastGroupOfSide(int side) const {
    const std::vector<WGroup*>& list = Side(side);
    return list.empty() ? nullptr : list.back();
}

WGroup* WRollupManager::FindOpenDocked(int side) const {
    const std::vector<WGroup*>& list = Side(side);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->m_docked && !(*it)->m_rolledUp) return *it;
    return nullptr;
}

WGroup* WRollupManager::FindGroupByName(const char* name) const {
    for (const std::vector<WGroup*>* side : {&m_side1, &m_side2})
        for (WGroup* g : *side)
            if (strcmp(g->Name().GetString(), name) == 0) return g;
    return nullptr;
}

CString WRollupManager::NewGroupName() const {
    std::string name = NewGroupNameFrom(LoadStr(IDS_GROUP_NAME_BASE), [this](const std::string& n) {
        return FindGroupByName(n.c_str()) != nullptr;
    });
    return CString(name.c_str());
}

void WRollupManager::SetDockArea(int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    if (m_frame && m_frame->m_hWnd) ::MapWindowPoints(m_frame->m_hWnd, nullptr, (POINT*)&r, 2);
    m_dockArea = r;
}

void WRollupManager::DockAll(BOOL rollUp) {
    for (std::vector<WGroup*>* side : {&m_side1, &m_side2}) {
        for (WGroup* g : std::vector<WGroup*>(*side)) {
            g->m_docked = TRUE;
            if (rollUp) {
                g->RollUp(TRUE);
            } else {
                if (!g->m_rolledUp && g->m_hWnd) g->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
                if (g->m_open) Arrange(g);
            }
        }
    }
}

void WRollupManager::CloseAll(BOOL rollUp, BOOL keepOpen) {
    for (std::vector<WGroup*>* side : {&m_side1, &m_side2}) {
        std::vector<WGroup*> list(*side);
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            WGroup* g = *it;
            if (!g->m_hWnd) continue;
            const BOOL wasOpen = g->m_open;
            if (rollUp && !g->m_rolledUp) g->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
            if (g->m_hWnd) g->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
            if (keepOpen) g->m_open = wasOpen;
        }
    }
}

void WRollupManager::KeepOnScreen(WGroup* group, BOOL show) {
    if (!group->m_hWnd) return;
    LayoutRect now = FromRect(WindowRectOf(group->m_hWnd));
    LayoutRect moved =
        KeepWithinScreen(now, ::GetSystemMetrics(SM_CXFULLSCREEN), ::GetSystemMetrics(SM_CYFULLSCREEN));
    ::SetWindowPos(group->m_hWnd, nullptr, moved.left, moved.top, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : 0));
}

WRollup* WRollupManager::ShowRollup(WGroup* group, WRollup* rollup, BOOL force, DWORD parameter, BOOL show,
                                    BOOL immediate) {
    if (!rollup) return nullptr;
    if (!WGroup::CreateWindowFor(group, immediate)) return nullptr;
    if (LastGroupOfSide(group->m_dockSide) != group) Arrange(group);
    KeepOnScreen(group, show);
    if (!group->m_active) group->m_active = group->ActiveOrFirst();
    if (group->m_active != rollup) {
        if (group->m_active && group->m_active->m_hWnd)
            group->m_active->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
        if (force || !group->m_rolledUp) group->OpenRollup(rollup, parameter, show);
    } else if (force) {
        group->OpenRollup(rollup, parameter, show);
    }
    return rollup;
}

void WRollupManager::Arrange(WGroup* group) {
    if (!group->m_hWnd) return;
    group->EnsureCaptionRect();
    const RECT& caption = WGroup::CaptionRect();
    if (group->m_rolledUp) {
        RECT w = WindowRectOf(group->m_hWnd);
        const int width = group->m_docked ? caption.right - caption.left : w.right - w.left;
        const int height = caption.bottom - caption.top;
        if (w.right - w.left != width || w.bottom - w.top != height)
            ::SetWindowPos(group->m_hWnd, nullptr, 0, 0, width, height,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (FromRect(m_dockArea).IsNull()) {
        RECT client{};
        if (m_frame && m_frame->m_hWnd) ::GetClientRect(m_frame->m_hWnd, &client);
        // The layer's frames have no control bars, so the client area is
        // what they leave.
        SetDockArea(client.left, client.top, client.right, client.bottom);
    }
    const int side = group->m_dockSide;
    std::vector<WGroup*>& list = Side(side);
    std::vector<ArrangeEntry> entries;
    for (WGroup* g : list) {
        ArrangeEntry e{};
        e.open = g->m_open;
        e.hasWindow = g->m_hWnd != nullptr;
        e.docked = g->m_docked;
        e.rolledUp = g->m_rolledUp;
        if (e.hasWindow) e.window = FromRect(WindowRectOf(g->m_hWnd));
        entries.push_back(e);
    }
    std::vector<LayoutRect> placed = ArrangeSide(StackingOrigin(FromRect(m_dockArea), FromRect(m_override)),
                                                 side, FromRect(caption), entries);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!entries[i].hasWindow || placed[i] == entries[i].window) continue;
        const LayoutRect& r = placed[i];
        if (entries[i].rolledUp)
            ::SetWindowPos(list[i]->m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
        else
            ::SetWindowPos(list[i]->m_hWnd, nullptr, r.left, r.top, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Each side as the archive's object array of groups.
void WRollupManager::StoreSide(CArchive& ar, const std::vector<WGroup*>& side) const {
    CTypedPtrArray<CObArray, WGroup*> list;
    for (WGroup* g : side) list.Add(g);
    list.Serialize(ar);
}

// Only group records load: a record naming any other class fails the load.
void WRollupManager::LoadSide(CArchive& ar, std::vector<WGroup*>& side) {
    CTypedPtrArray<CObArray, WGroup*> list;
    list.Serialize(ar);
    for (int i = 0; i < list.GetSize(); ++i) {
        WGroup* g = list.GetAt(i);
        if (!g) continue;
        g->m_manager = this;
        g->m_commandTarget = m_frame;
        g->m_pParentWnd = m_frame;
        if (g->m_hWnd && m_frame) ::SetParent(g->m_hWnd, m_frame->m_hWnd);
        if (m_openMode == 1) {
            g->m_open = TRUE;
            g->m_pinned = TRUE;
        } else if (m_openMode == 0) {
            g->m_open = FALSE;
        }
        side.push_back(g);
    }
}

void WRollupManager::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreManagerWords(ar, ManagerStoredWords{m_openMode, m_optionA, m_optionB});
        StoreSide(ar, m_side1);
        StoreSide(ar, m_side2);
    } else {
        ManagerStoredWords m = LoadManagerWords(ar);
        m_openMode = m.openMode;
        m_optionA = m.optionA;
        m_optionB = m.optionB;
        LoadSide(ar, m_side1);
        LoadSide(ar, m_side2);
    }
}
