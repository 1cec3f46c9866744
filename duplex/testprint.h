// The wizard's two test passes: one document of two pages each, printed on
// the printer that WIN.INI section "Devices" lists under the device name.
#pragma once
#include <windows.h>

enum { PRINT_PASS_B = 0, PRINT_PASS_A = 1 };

// Pass A prints "A1" and "A2" with an upward and a leftward arrow and two
// lines of instructions; pass B prints "B1" and "B2" and a blue mark in the
// corner. true when the document printed; false when no device context
// could be made or the document failed (nothing is shown: the caller tells
// the user). The application's main window is busy while it prints.
bool PrintTestPages(const char* deviceName, int pass);

// A window busy with a pass that takes seconds and runs no messages: it is
// disabled, so that no page handler runs meanwhile, and the wait cursor is
// shown. The clicks and keys given meanwhile wait in the queue and would
// answer the page that follows the pass: they are thrown away before the
// window is enabled again, and the cursor from before is put back.
class BusyWindow {
public:
    explicit BusyWindow(HWND wnd);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    HWND m_wnd;
    HCURSOR m_cursor;
};

// The operating system is Win32s, whose printer drivers are 16-bit.
bool IsWin32s();

// A shaft from the bottom centre to the centre and a head as wide as the
// rectangle with its tip at the top centre (at the bottom centre when down).
void DrawVerticalArrow(HDC dc, const RECT& r, bool down);
// A line at three quarters of the height from the right edge to a head
// whose tip is at the left edge.
void DrawLeftArrow(HDC dc, const RECT& r);
