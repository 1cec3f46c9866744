// The numeric box control behind the window class "LTX60_Numbox".
#pragma once
#include <windows.h>

// Notification codes sent to the parent with WM_COMMAND.
enum {
    NBN_CHANGED = 15,
    NBN_SPIN = 16,
    NBN_SPINEND = 17,
    NBN_UNITCHANGED = 18,
    NBN_EDITCHANGE = 19,
    NBN_KILLFOCUS = 20,
};

// Registers the class unless one of that name exists (then 1); the class atom.
ATOM RegisterNumboxClass();
// Leaves the class registered until the process ends; 1.
int UnregisterNumboxClass();
LRESULT CALLBACK NumboxClassWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
