// Keeps a combo box's dropped list on the work area of the combo's monitor.
// A list wider than the closed box drops from the box's left edge and may
// run off the screen's right edge (Wine's combo box moves it up when there
// is no room below, never sideways); the keeper moves it left until it fits.
#pragma once
#include "platform/afx/afxwin.h"

// The rectangle of a dropped list of this rectangle placed wholly on the
// work area, as far as it can be: no wider than the area, moved left (or
// right) by as little as that takes. Its top and bottom stay.
RECT PlaceDroppedList(const RECT& list, const RECT& area);

// The work area of the monitor nearest a window (the system's work area when
// the monitor cannot be asked).
RECT WorkAreaOf(HWND window);

class CDropListKeeper : public CWnd {
public:
    // Watches the dropped list of a combo box from now on; once, later calls
    // change nothing. False when the combo box has no separate list.
    bool Keep(HWND combo);

protected:
    LRESULT OnWindowPosChanging(WPARAM, LPARAM lParam);

    HWND m_combo = nullptr;

    DECLARE_MESSAGE_MAP()
};
