/*
 * Adds item helpers to the tree control and runs drags of its items. The begin-drag notifications
 * are reflected back to the tree and lead to DragItem, which lets a derived class fill the data
 * source, runs the drag and reports its end. FindItem and CopyItem recurse, so their call depth
 * follows the depth of the items. The label edit class has a separate life, bound to its window.
 */
#include "platform/darize/treectrl.h"
#include <vector>

IMPLEMENT_DYNAMIC(WTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(WTreeCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAGA, OnBeginDrag)
    ON_NOTIFY_REFLECT(TVN_BEGINRDRAGA, OnBeginRDrag)
END_MESSAGE_MAP()

HTREEITEM WTreeCtrl::AddItem(UINT flags, const char* text, HTREEITEM parent, HTREEITEM after, int image,
                             int selectedImage, UINT state, LPARAM data) {
    UINT mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The same bits serve as state and as mask, so only the bits given are set; with none, the
    // state is left out of the insert.
    UINT bits = flags | state;
    if (bits) mask |= TVIF_STATE;
    return InsertItem(mask, text, image, selectedImage, bits, bits, data, parent ? parent : TVI_ROOT,
                      after ? after : TVI_LAST);
}

HTREEITEM WTreeCtrl::FindItem(const char* text, HTREEITEM start) {
    if (!text) return nullptr;
    HTREEITEM first = (!start || start == TVI_ROOT) ? GetRootItem() : GetChildItem(start);
    for (HTREEITEM h = first; h; h = GetNextSiblingItem(h)) {
        if (GetItemText(h) == text) return h;
        // The subtree is searched before the next sibling, so a match deeper down beats a later
        // one on the same level.
        if (HTREEITEM found = FindItem(text, h)) return found;
    }
    return nullptr;
}

HTREEITEM WTreeCtrl::CopyItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM after) {
    if (!item) return nullptr;
    // Walks up from the new parent; meeting the item, at once or higher up, means the copy would
    // land inside itself.
    for (HTREEITEM p = newParent; p && p != TVI_ROOT; p = GetParentItem(p))
        if (p == item) return nullptr;
    CString text = GetItemText(item);
    TVITEMA tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    tv.hItem = item;
    tv.stateMask = 0xFFFF;
    if (!GetItem(&tv)) return nullptr;
    // The whole state is copied except the selection, which stays with the original.
    HTREEITEM copy =
        InsertItem(TVIF_TEXT | tv.mask, text, tv.iImage, tv.iSelectedImage, tv.state & ~TVIS_SELECTED,
                   0xFFFF & ~TVIS_SELECTED, tv.lParam, newParent ? newParent : TVI_ROOT, after);
    if (!copy) return nullptr;
    // Children first collected: copying under the item's own sibling list
    // must not meet the copies.
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) children.push_back(c);
    for (HTREEITEM c : children) CopyItem(c, copy, TVI_LAST);
    return copy;
}

HTREEITEM WTreeCtrl::DropHitTest(CPoint point) {
    UINT flags = 0;
    HTREEITEM h = HitTest(point, &flags);
    // HitTest also names an item for a point on its indent or to the right of its text; only icon,
    // label or state icon count here.
    return (flags & TVHT_ONITEM) ? h : nullptr;
}

int WTreeCtrl::DragItem(HTREEITEM item, DWORD button) {
    if (!item) return DRAG_STATUS_CANCELLED;
    DROPEFFECT allowed = PrepareDrag(item);
    if (allowed == DROPEFFECT_NONE) {
        // PrepareDrag may have cached data before it refused; emptied so that the next drag does
        // not carry it.
        m_dragSource.GetDataSource().Empty();
        return DRAG_STATUS_CANCELLED;
    }
    int status = m_dragSource.DoDragDrop(allowed, button);
    FinishDrag(item, status);
    return status;
}

void WTreeCtrl::OnBeginDrag(NMHDR* nm, LRESULT* result) {
    *result = 0;
    DragItem(reinterpret_cast<NMTREEVIEWA*>(nm)->itemNew.hItem, MK_LBUTTON);
}

void WTreeCtrl::OnBeginRDrag(NMHDR* nm, LRESULT* result) {
    *result = 0;
    DragItem(reinterpret_cast<NMTREEVIEWA*>(nm)->itemNew.hItem, MK_RBUTTON);
}

BEGIN_MESSAGE_MAP(WTreeEdit, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void WTreeEdit::OnDestroy() {
    HWND h = m_hWnd;
    // Comes before the check below, because the tree's own subclass puts the old procedure back
    // while it handles this message. The handle was saved ahead of it.
    Default();
    if ((WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) != AfxWndProc) {
        // Out of the chain: no WM_NCDESTROY will reach this object.
        m_pfnSuper = nullptr;
        Detach();
        // Deletes this object, so nothing may touch a member after it.
        PostNcDestroy();
    }
}
