#include "platform/afx/afxcmn.h"
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// CImageList

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
    return Create(AfxGetResourceHandle(), bitmapId, cx, grow, mask);
}

BOOL CImageList::Create(HINSTANCE module, UINT bitmapId, int cx, int grow, COLORREF mask) {
    return Attach(ImageList_LoadImageA(module, MAKEINTRESOURCEA(bitmapId), cx, grow, mask, IMAGE_BITMAP,
                                       LR_CREATEDIBSECTION));
}

BOOL CImageList::Attach(HIMAGELIST h) {
    if (!h) return FALSE;
    DeleteImageList();
    m_hImageList = h;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    return ImageList_Destroy(Detach());
}

// ---------------------------------------------------------------------------
// CTreeCtrl

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    HWND h = ::CreateWindowExA(0, WC_TREEVIEWA, "", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, (HMENU)(UINT_PTR)id,
                               AfxGetInstanceHandle(), nullptr);
    return h ? SubclassWindow(h) : FALSE;
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0,
                      parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    // Grown until the text fits: the control gives no length.
    for (int size = 256; size <= 65536; size *= 4) {
        std::vector<char> buf((size_t)size, '\0');
        TVITEMA tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buf.data();
        tv.cchTextMax = size;
        if (!GetItem(&tv)) return CString();
        // The control may point at its own text in place of the buffer.
        const char* text = tv.pszText ? tv.pszText : "";
        size_t n = strnlen(text, (size_t)size);
        if (n < (size_t)size - 1) return CString(text, (int)n);
    }
    return CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = const_cast<char*>(text);
    return SetItem(&tv);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEMA tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    return GetItem(&tv) ? (DWORD_PTR)tv.lParam : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    TVITEMA tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    tv.lParam = (LPARAM)data;
    return SetItem(&tv);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TVITEMA tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    if (!GetItem(&tv)) return FALSE;
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
    // The message takes the item in the rectangle it fills.
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return (BOOL)SendMessage(TVM_GETITEMRECT, textOnly, (LPARAM)rect);
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* flags) const {
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM item = (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)&info);
    if (flags) *flags = info.flags;
    return item;
}

CEdit* CTreeCtrl::GetEditControl() const {
    HWND h = (HWND)SendMessage(TVM_GETEDITCONTROL);
    return h ? static_cast<CEdit*>(CWnd::FromHandle(h)) : nullptr;
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
    HWND h = (HWND)SendMessage(TVM_EDITLABELA, 0, (LPARAM)item);
    return h ? static_cast<CEdit*>(CWnd::FromHandle(h)) : nullptr;
}

// ---------------------------------------------------------------------------
// CToolTipCtrl

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    HWND owner = parent ? parent->m_hWnd : nullptr;
    HWND h = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, AfxGetInstanceHandle(), nullptr);
    return h ? SubclassWindow(h) : FALSE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* rect, UINT_PTR id) {
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    ti.lpszText = const_cast<char*>(text);
    if (rect) {
        ti.hwnd = wnd->m_hWnd;
        ti.uId = id;
        ti.rect = *rect;
    } else {
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
        ti.uId = (UINT_PTR)wnd->m_hWnd;
    }
    return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
    TOOLINFOA ti{};
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    if (id) {
        ti.hwnd = wnd->m_hWnd;
        ti.uId = id;
    } else {
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
        ti.uId = (UINT_PTR)wnd->m_hWnd;
    }
    SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}
