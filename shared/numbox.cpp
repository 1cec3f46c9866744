#include "shared/numbox.h"
#include "shared/loadstr.h"

static const char kNumboxClass[] = "LTX60_Numbox";

ATOM RegisterNumboxClass() {
    WNDCLASSA existing;
    HINSTANCE module = GetProgramInstance();
    if (GetClassInfoA(module, kNumboxClass, &existing)) return 1;
    WNDCLASSA wc = {};
    wc.style = CS_GLOBALCLASS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = NumboxClassWndProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = kNumboxClass;
    return RegisterClassA(&wc);
}

int UnregisterNumboxClass() { return 1; }

LRESULT CALLBACK NumboxClassWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(wnd, msg, wParam, lParam);
}
