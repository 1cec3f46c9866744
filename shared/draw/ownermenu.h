// Owner-drawn menus in the suite's three-dimensional style: button-face items,
// etched separators, a dark caption item (command id 0) and check marks from
// the resource module's bitmaps. An item's data names its menu and place: low
// word the index of a registered menu, high word the item's position in it.
#pragma once
#include <windows.h>

enum { OWNERDRAW_MENU_SLOTS = 10 };

// Loads the check-mark bitmaps (counted); 0 when either is missing.
int InitOwnerDrawMenus();
// Drops one use; the last deletes the bitmaps.
void TermOwnerDrawMenus();
// Enters a menu under an index (0 to 9; null clears it); 0 for another index.
int RegisterOwnerDrawMenu(int index, HMENU menu);
// The item data of the item at position in the menu of index.
inline ULONG_PTR OwnerDrawItemData(int index, int position) {
    return static_cast<ULONG_PTR>((static_cast<DWORD>(position) << 16) |
                                  (static_cast<DWORD>(index) & 0xFFFF));
}
// Fills the item's size; the text height (9 for a separator), -1 when the
// item data names no registered menu or no item.
int MeasureOwnerDrawItem(HWND window, MEASUREITEMSTRUCT* measureItem);
// Paints the item for ODA_DRAWENTIRE and ODA_SELECT; 1 when painted, 0 for
// another action, -1 when the item data names no item.
int DrawOwnerDrawItem(HWND window, const DRAWITEMSTRUCT* drawItem);
