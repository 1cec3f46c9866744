// The common controls as the class library wraps them: image lists, tree
// controls and tooltips. Thin over the controls' messages.
#pragma once
#include "platform/afx/afxwin.h"

class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Images cx wide from a bitmap resource of the class library's resource
    // module; pixels of the mask colour become transparent.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // The same from a given module.
    BOOL Create(HINSTANCE module, UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
    // The bitmap's images added with the mask colour; the index of the first.
    int Add(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap, mask); }
    BOOL Draw(HDC dc, int image, POINT pt, UINT style) {
        return ImageList_Draw(m_hImageList, image, dc, pt.x, pt.y, style);
    }
    BOOL GetImageInfo(int image, IMAGEINFO* info) const {
        return ImageList_GetImageInfo(m_hImageList, image, info);
    }
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert) {
        return (HTREEITEM)SendMessage(TVM_INSERTITEMA, 0, (LPARAM)insert);
    }
    HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }

    // The old list of that kind (TVSIL_NORMAL, TVSIL_STATE), as a handle.
    HIMAGELIST SetImageList(CImageList* list, int kind) {
        return (HIMAGELIST)SendMessage(TVM_SETIMAGELIST, kind, (LPARAM)(list ? list->m_hImageList : nullptr));
    }
    HIMAGELIST GetImageList(int kind) const { return (HIMAGELIST)SendMessage(TVM_GETIMAGELIST, kind); }

    UINT GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
        return (HTREEITEM)SendMessage(TVM_GETNEXTITEM, code, (LPARAM)item);
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }

    BOOL Select(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_SELECTITEM, code, (LPARAM)item); }
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL Expand(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_EXPAND, code, (LPARAM)item); }
    BOOL EnsureVisible(HTREEITEM item) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }
    BOOL SortChildren(HTREEITEM item) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)item); }

    BOOL GetItem(TVITEMA* item) const { return (BOOL)SendMessage(TVM_GETITEMA, 0, (LPARAM)item); }
    BOOL SetItem(TVITEMA* item) { return (BOOL)SendMessage(TVM_SETITEMA, 0, (LPARAM)item); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    UINT GetItemState(HTREEITEM item, UINT mask) const {
        return (UINT)SendMessage(TVM_GETITEMSTATE, (WPARAM)item, mask);
    }
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;

    // The item at a client point; flags (may be null) receive TVHT_ codes.
    HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const;
    // The edit control of a running label edit, as a wrapper; null when none.
    CEdit* GetEditControl() const;
    CEdit* EditLabel(HTREEITEM item);
    BOOL EndEditLabelNow(BOOL cancel) { return (BOOL)SendMessage(TVM_ENDEDITLABELNOW, cancel); }
    HIMAGELIST CreateDragImage(HTREEITEM item) {
        return (HIMAGELIST)SendMessage(TVM_CREATEDRAGIMAGE, 0, (LPARAM)item);
    }
};

class CToolTipCtrl : public CWnd {
public:
    // A tooltip window owned by parent's top-level window.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool for a child window (its handle as the id) or a rectangle of the
    // window (id given), with a text.
    BOOL AddTool(CWnd* wnd, const char* text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
    void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    // The window of a tool under the message's screen point (TTM_WINDOWFROMPOINT).
    HWND WindowFromPoint(POINT screenPt) const {
        return (HWND)SendMessage(TTM_WINDOWFROMPOINT, 0, (LPARAM)&screenPt);
    }
};
