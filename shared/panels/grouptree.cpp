#include "shared/panels/grouptree.h"

#include <string.h>

#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/panels/rollup.h"
#include "shared/panels/rollupcmd.h"
#include "shared/panels/rollupmgr.h"
#include "shared/panels/wgroup.h"

IMPLEMENT_DYNAMIC(WGroupTreeCtrl, WTreeCtrl)

WGroupTreeCtrl::~WGroupTreeCtrl() { delete m_images; }

HTREEITEM WGroupTreeCtrl::InsertRoot(const char* name) {
    if (!m_images) {
        m_images = new CImageList;
        m_images->Create(GetResourceInstance(), IDB_GROUP_TREE, 16, 1, RGB(255, 255, 255));
    }
    SetImageList(m_images, TVSIL_NORMAL);
    m_root = InsertItem(name, TVI_ROOT, TVI_LAST);
    return m_root;
}

void WGroupTreeCtrl::AddRollupItem(WRollup* rollup) {
    AddItem(0, rollup->GetTitle().GetString(), m_root, TVI_SORT, 1, 2, 0, (LPARAM)rollup);
}

BOOL WGroupTreeCtrl::RemoveRollupItem(WRollup* rollup) {
    HTREEITEM item = FindItem(rollup->GetTitle().GetString(), m_root);
    if (!item) return FALSE;
    DeleteItem(item);
    return TRUE;
}

WRollup* WGroupTreeCtrl::SelectedRollup() const {
    HTREEITEM item = GetSelectedItem();
    return item ? reinterpret_cast<WRollup*>(GetItemData(item)) : nullptr;
}

void WGroupTreeCtrl::SelectRollup(WRollup* rollup) {
    if (!m_hWnd || !rollup || SelectedRollup() == rollup) return;
    if (HTREEITEM item = FindItem(rollup->GetTitle().GetString(), m_root)) SelectItem(item);
}

BOOL WGroupTreeCtrl::BeginLabelEdit(const NMTVDISPINFOA* info) {
    if (info->item.hItem != m_root) return TRUE;
    HWND edit = (HWND)SendMessage(TVM_GETEDITCONTROL);
    if (edit && !CWnd::FromHandlePermanent(edit)) {
        WTreeEdit* wrapper = new WTreeEdit;
        wrapper->SubclassWindow(edit);
    }
    return FALSE;
}

BOOL WGroupTreeCtrl::EndLabelEdit(const NMTVDISPINFOA* info) {
    if (!info->item.pszText) return FALSE;  // cancelled
    // The refusal's message box takes the focus from the edit, which ends
    // the edit once more: that second end changes nothing.
    if (m_endingEdit) return FALSE;
    m_endingEdit = TRUE;
    struct Ending {
        BOOL& flag;
        ~Ending() { flag = FALSE; }
    } ending{m_endingEdit};
    CString name(info->item.pszText);
    name.Trim();
    WRollupManager* manager = m_group ? m_group->Manager() : nullptr;
    WGroup* holder = manager && !name.IsEmpty() ? manager->FindGroupByName(name.GetString()) : nullptr;
    if (name.IsEmpty() || (holder && holder != m_group)) {
        AfxMessageBox(LoadStr(IDS_GROUP_NAME_REFUSED), MB_OK);
        // Again, with the item's current text (all selected, as a new edit
        // starts), once the tree has ended this edit.
        PostMessage(TVM_EDITLABELA, 0, (LPARAM)info->item.hItem);
        return FALSE;
    }
    SetItemText(info->item.hItem, name.GetString());
    if (m_group) m_group->SetName(name.GetString());
    return FALSE;
}

BOOL WGroupTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_NOTIFY) {
        const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (nm->code == TVN_BEGINLABELEDITA) {
            *pResult = BeginLabelEdit(reinterpret_cast<const NMTVDISPINFOA*>(lParam));
            return TRUE;
        }
        if (nm->code == TVN_ENDLABELEDITA) {
            *pResult = EndLabelEdit(reinterpret_cast<const NMTVDISPINFOA*>(lParam));
            return TRUE;
        }
    }
    return WTreeCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

DROPEFFECT WGroupTreeCtrl::PrepareDrag(HTREEITEM item) {
    const UINT format = RollupClipboardFormat();
    if (!m_group || !format || !item) return DROPEFFECT_NONE;
    const void* dragged = item == m_root ? static_cast<const void*>(static_cast<CObject*>(m_group))
                                         : reinterpret_cast<const void*>(static_cast<CObject*>(
                                               reinterpret_cast<WRollup*>(GetItemData(item))));
    RollupDragRecord record = m_group->DragRecordFor(dragged);
    HGLOBAL global = ::GlobalAlloc(GMEM_FIXED, ROLLUP_DRAG_RECORD_SIZE);
    if (!global) return DROPEFFECT_NONE;
    EncodeRollupDragRecord(record, static_cast<unsigned char*>(::GlobalLock(global)));
    ::GlobalUnlock(global);
    WDragSourceManager& drag = GetDragSourceManager();
    drag.GetDataSource().CacheGlobalData((CLIPFORMAT)format, global);
    WGroup::DroppedFlag() = FALSE;
    m_draggingRoot = item == m_root;
    CurrentRollupDrag().Begin(record);
    drag.SetLitterCursor(::LoadCursor(nullptr, IDC_ARROW));
    // Roll-ups may be dropped outside every window, into a group of their own.
    if (item != m_root) drag.SetLittering(2, 1);
    return DROPEFFECT_MOVE;
}

void WGroupTreeCtrl::FinishDrag(HTREEITEM item, int status) {
    CurrentRollupDrag().End();
    const BOOL root = m_draggingRoot;
    m_draggingRoot = FALSE;
    WGroup* group = m_group;
    if (!group) return;
    if (status == DRAG_STATUS_LITTERED) {
        // Only roll-up items litter.
        if (root) return;
        WRollup* rollup = reinterpret_cast<WRollup*>(GetItemData(item));
        POINT at;
        ::GetCursorPos(&at);
        group->RemoveRollup(rollup);
        group->SplitAt(at.x, at.y, rollup);
        group->SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    } else if (status == (int)DROPEFFECT_MOVE) {
        if (root) {
            if (!WGroup::DroppedFlag()) return;
            WGroup::DroppedFlag() = FALSE;
            // This group gave its roll-ups to another one.
            if (group->m_docked) {
                group->m_docked = FALSE;
                if (group->Manager()) group->Manager()->Arrange(group);
            }
            if (group->Manager()) group->Manager()->RemoveGroup(group);
            group->m_deleteRollups = FALSE;
            group->DestroyWindow();
            group->DeleteLater();
            return;
        }
        if (WGroup::DroppedFlag()) group->RemoveRollup(reinterpret_cast<WRollup*>(GetItemData(item)));
        group->SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    }
}

LRESULT WGroupTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WGroup* group = m_group;
    if (!group) return WTreeCtrl::WindowProc(message, wParam, lParam);
    // The tree belongs to the group: a deletion of the group asked for in
    // the tree's drag waits until the tree's handler has returned.
    ++group->m_handlerDepth;
    LRESULT result = WTreeCtrl::WindowProc(message, wParam, lParam);
    --group->m_handlerDepth;
    group->FinishPendingDelete();
    return result;
}
