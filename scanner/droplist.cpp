#include "scanner/droplist.h"
#include <algorithm>

RECT PlaceDroppedList(const RECT& list, const RECT& area) {
    RECT placed = list;
    if (area.right <= area.left) return placed;
    const LONG width = std::min(list.right - list.left, area.right - area.left);
    placed.left = std::max(area.left, std::min(list.left, area.right - width));
    placed.right = placed.left + width;
    return placed;
}

RECT WorkAreaOf(HWND window) {
    RECT area = {};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        area = monitor.rcWork;
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

BEGIN_MESSAGE_MAP(CDropListKeeper, CWnd)
    ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChanging)
END_MESSAGE_MAP()

bool CDropListKeeper::Keep(HWND combo) {
    if (m_hWnd) return true;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (!combo || !::GetComboBoxInfo(combo, &info) || !info.hwndList || info.hwndList == combo) return false;
    m_combo = combo;
    return SubclassWindow(info.hwndList) != FALSE;
}

LRESULT CDropListKeeper::OnWindowPosChanging(WPARAM, LPARAM lParam) {
    WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    const bool move = pos && !(pos->flags & SWP_NOMOVE), size = pos && !(pos->flags & SWP_NOSIZE);
    if (move || size) {
        // The new rectangle on the screen: the position is in the parent's
        // client coordinates (the desktop's for a list that drops).
        RECT now = {};
        ::GetWindowRect(m_hWnd, &now);
        POINT origin = {0, 0};
        if (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) ::ClientToScreen(::GetParent(m_hWnd), &origin);
        const LONG left = move ? pos->x + origin.x : now.left, top = move ? pos->y + origin.y : now.top;
        const LONG cx = size ? pos->cx : now.right - now.left, cy = size ? pos->cy : now.bottom - now.top;
        const RECT wanted = {left, top, left + cx, top + cy};
        const RECT placed = PlaceDroppedList(wanted, WorkAreaOf(m_combo ? m_combo : m_hWnd));
        if (!::EqualRect(&placed, &wanted)) {
            pos->x = placed.left - origin.x;
            pos->y = placed.top - origin.y;
            pos->cx = placed.right - placed.left;
            pos->cy = placed.bottom - placed.top;
            pos->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
        }
    }
    return Default();
}
