#include "shared/draw/ownermenu.h"

#include <algorithm>

#include "platform/afx/afxgdi.h"
#include "shared/base/codepage.h"
#include "shared/draw/gdikit.h"
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/draw/uifont.h"

namespace {
HMENU g_menus[OWNERDRAW_MENU_SLOTS] = {};
CBitmap g_check;
CBitmap g_radio;
int g_checkWidth = 0, g_checkHeight = 0;
int g_uses = 0;

enum { kMaxItemText = 79 };

struct Item {
    HMENU menu;
    int position;
    MENUITEMINFOA info;
    char text[kMaxItemText + 1];
};

// The item the data names; false when it names none.
bool FindItem(ULONG_PTR data, Item& item) {
    unsigned index = data & 0xFFFF;
    if (index >= OWNERDRAW_MENU_SLOTS || !g_menus[index]) return false;
    item.menu = g_menus[index];
    item.position = static_cast<int>((data >> 16) & 0xFFFF);
    item.info = MENUITEMINFOA{};
    item.info.cbSize = sizeof item.info;
    item.info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
    if (!GetMenuItemInfoA(item.menu, item.position, TRUE, &item.info)) return false;
    item.text[0] = '\0';
    if (!(item.info.fType & (MFT_BITMAP | MFT_SEPARATOR))) {
        // Read into more room than is kept, then cut between characters: the
        // system's own cut to a buffer may end in half a character.
        char whole[4 * sizeof item.text] = "";
        GetMenuStringA(item.menu, item.position, whole, sizeof whole, MF_BYPOSITION);
        CodePageCopyCut(item.text, sizeof item.text, whole);
    }
    return true;
}

void SideLines(HDC dc, const RECT& r) {
    FillBox(dc, r.right - 1, r.top, r.right + 1, r.bottom, GetButtonBrush(COLOR_BTNSHADOW));
    FillBox(dc, r.left - 1, r.top, r.left, r.bottom, GetButtonBrush(COLOR_BTNHIGHLIGHT));
}

void DrawCheck(HDC dc, HBITMAP bitmap, int left, int right, int top, int bottom) {
    if (!bitmap) return;
    CDC source;
    source.CreateCompatibleDC(dc);
    CSelectObject selected(source, bitmap);
    BitBlt(dc, (left + right - g_checkWidth) / 2, (top + bottom - g_checkHeight) / 2, g_checkWidth,
           g_checkHeight, source, 0, 0, SRCCOPY);
}
}  // namespace

int InitOwnerDrawMenus() {
    ++g_uses;
    HINSTANCE module = GetResourceInstance();
    if (!g_check.GetSafeHandle())
        g_check.Attach(
            LoadSysColorBitmap(module, IDB_MENU_CHECK, g_gdiKitColourMap, GDIKIT_COLOUR_ROWS, 0, 0));
    if (!g_radio.GetSafeHandle())
        g_radio.Attach(
            LoadSysColorBitmap(module, IDB_MENU_RADIO, g_gdiKitColourMap, GDIKIT_COLOUR_ROWS, 0, 0));
    BITMAP bm;
    if (g_check.GetSafeHandle() && GetObjectA(g_check, sizeof bm, &bm) == sizeof bm) {
        g_checkWidth = bm.bmWidth;
        g_checkHeight = bm.bmHeight;
    }
    return g_check.GetSafeHandle() && g_radio.GetSafeHandle() ? 1 : 0;
}

void TermOwnerDrawMenus() {
    if (g_uses <= 0 || --g_uses != 0) return;
    g_check.DeleteObject();
    g_radio.DeleteObject();
    g_checkWidth = g_checkHeight = 0;
}

int RegisterOwnerDrawMenu(int index, HMENU menu) {
    if (index < 0 || index >= OWNERDRAW_MENU_SLOTS) return 0;
    g_menus[index] = menu;
    return 1;
}

int MeasureOwnerDrawItem(HWND window, MEASUREITEMSTRUCT* measureItem) {
    Item item;
    if (!measureItem || !FindItem(measureItem->itemData, item)) return -1;
    if (item.info.fType & MFT_SEPARATOR) {
        measureItem->itemWidth = 9;
        measureItem->itemHeight = 9;
        return 9;
    }
    SIZE size = {};
    {
        CClientDC dc(window);
        CSelectObject font(dc, GetUIFont());
        if (!GetTextExtentPoint32A(dc, item.text, lstrlenA(item.text), &size) || size.cy == 0) {
            TEXTMETRICA tm;
            GetTextMetricsA(dc, &tm);
            size.cy = tm.tmHeight;
        }
    }
    measureItem->itemWidth = item.info.wID ? size.cx + 2 * g_checkWidth + 8 : size.cx + 4;
    measureItem->itemHeight = std::max<int>(size.cy, g_checkHeight) + 4;
    return size.cy;
}

int DrawOwnerDrawItem(HWND, const DRAWITEMSTRUCT* drawItem) {
    Item item;
    if (!drawItem || !FindItem(drawItem->itemData, item)) return -1;
    if (!(drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    HDC dc = drawItem->hDC;
    RECT r = drawItem->rcItem;
    r.right += 1;
    HBRUSH face = GetButtonBrush(COLOR_BTNFACE);
    HBRUSH shadow = GetButtonBrush(COLOR_BTNSHADOW);
    HBRUSH highlight = GetButtonBrush(COLOR_BTNHIGHLIGHT);
    CSelectObject font(dc, GetUIFont());
    COLORREF oldText = GetTextColor(dc);
    int oldMode = GetBkMode(dc);

    if (item.info.fType & MFT_SEPARATOR) {
        FillRect(dc, &r, face);
        int mid = (r.top + r.bottom) / 2;
        FillBox(dc, r.left, mid, r.right, mid + 1, shadow);
        FillBox(dc, r.left, mid + 1, r.right, mid + 2, highlight);
        SideLines(dc, r);
    } else if (item.info.wID == 0) {
        r.right += 1;
        FillRect(dc, &r, GetButtonBrush(COLOR_BTNTEXT));
        FillBox(dc, r.left, r.bottom - 1, r.right + 1, r.bottom, shadow);
        FillBox(dc, r.right, r.top - 1, r.right + 1, r.bottom, shadow);
        FillBox(dc, r.left - 1, r.top - 1, r.left, r.bottom, face);
        SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, item.text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        const bool selected = drawItem->itemState & ODS_SELECTED;
        const COLORREF background = GetSysColor(selected ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        FillRect(dc, &r, selected ? shadow : face);
        SideLines(dc, r);
        COLORREF text;
        if (drawItem->itemState & (ODS_GRAYED | ODS_DISABLED)) {
            text = GetGrayTextColor(background);
        } else {
            text = GetSysColor(COLOR_BTNTEXT);
            if (selected && text == background) text = GetSysColor(COLOR_BTNHIGHLIGHT);
        }
        int start = r.left + 2;
        if (drawItem->itemState & ODS_CHECKED)
            DrawCheck(dc, item.info.fType & MFT_RADIOCHECK ? g_radio : g_check, start, start + g_checkWidth,
                      r.top, r.bottom);
        RECT textRect = r;
        textRect.left = start + g_checkWidth + 2;
        SetTextColor(dc, text);
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, item.text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    return 1;
}
