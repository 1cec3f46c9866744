// The window class "LTX60_MoreBtn", the library's small push button: a face
// with an arrow, or a text with a small arrow at its right end, drawn by the
// drawing kit. It sends the usual click (WM_COMMAND: id, 0, the button) to
// its parent, on release or, with MOREBTN_FIRE_ON_PRESS, on press.
#pragma once
#include <windows.h>

// The button style is the window data (one word at offset 0); a new button
// has MOREBTN_UP. The owner writes it and repaints.
enum MoreBtnStyle : unsigned {
    MOREBTN_FACE_MASK = 0x7,  // 1 up, 2 down, 3 left, 4 right, else no arrow
    MOREBTN_UP = 1,
    MOREBTN_DOWN = 2,
    MOREBTN_LEFT = 3,
    MOREBTN_RIGHT = 4,
    MOREBTN_FIRE_ON_PRESS = 0x10,
    MOREBTN_TEXT = 0x20,  // the window text with an 8 x 8 arrow at its right end
};

// The property holding the button's hover flag under the flat look (an int
// on the heap the button owns).
#define MOREBTN_FLAT_PROP "MOREBTNFLAT"

// The class as the library registers it, without its module.
WNDCLASSA MoreBtnClassInfo();
LRESULT CALLBACK MoreBtnWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The drawing kit's flags for a button's face as it is now.
unsigned MoreBtnDrawFlags(HWND wnd);
