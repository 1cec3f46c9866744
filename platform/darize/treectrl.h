// The maker's control library: a tree control with item helpers, a drag of
// its items through OLE and its own drop target, and the edit control class
// that its label edits can be given.
#pragma once
#include "platform/afx/afxcmn.h"
#include "platform/darize/dragdrop.h"

class WTreeCtrl : public CTreeCtrl, public WDragDropTarget {
    DECLARE_DYNAMIC(WTreeCtrl)
public:
    // Inserts an item with text, images and data under parent after the
    // given item (TVI_SORT: in the order of the texts). flags and state are
    // the item's extra state bits (TVIS_), none when 0.
    HTREEITEM AddItem(UINT flags, const char* text, HTREEITEM parent, HTREEITEM after, int image,
                      int selectedImage, UINT state, LPARAM data);
    // The first item below start (depth first; start itself does not count,
    // null or TVI_ROOT: the whole tree) whose text equals text exactly; null
    // when none.
    HTREEITEM FindItem(const char* text, HTREEITEM start);
    // A copy of item and its subtree under newParent after the given item;
    // null when the copy would go into the item's own subtree.
    HTREEITEM CopyItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM after = TVI_LAST);
    // The item under a client point, for a drop; null when none.
    HTREEITEM DropHitTest(CPoint point);

    WDragSourceManager& GetDragSourceManager() { return m_dragSource; }

    // Drag start slot: fills GetDragSourceManager().GetDataSource() for the
    // item and gives the effects the drag allows; DROPEFFECT_NONE starts no
    // drag. The default starts none.
    virtual DROPEFFECT PrepareDrag(HTREEITEM item) { return DROPEFFECT_NONE; }
    // Drag end slot, with the status of WDragSourceManager::DoDragDrop.
    virtual void FinishDrag(HTREEITEM item, int status) {}
    // A drag of item: PrepareDrag, the drag loop, FinishDrag. The status, or
    // DRAG_STATUS_CANCELLED when no drag started.
    int DragItem(HTREEITEM item, DWORD button = MK_LBUTTON);

protected:
    void OnBeginDrag(NMHDR* nm, LRESULT* result);
    void OnBeginRDrag(NMHDR* nm, LRESULT* result);

    WDragSourceManager m_dragSource;
    DECLARE_MESSAGE_MAP()
};

// The edit control of a tree's label edit, subclassed: it takes every key
// (so Enter and Escape end the edit inside a dialog) and deletes itself when
// its window goes. Make it with new and subclass the edit window with it
// while the edit runs.
class WTreeEdit : public CEdit {
public:
    void PostNcDestroy() override { delete this; }

protected:
    UINT OnGetDlgCode() { return DLGC_WANTALLKEYS | (UINT)Default(); }
    // The tree control's own subclass of its edit field puts the field's
    // first procedure back when the field is destroyed, which takes this
    // object out of the chain before WM_NCDESTROY: it lets go of the window
    // and deletes itself then.
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
