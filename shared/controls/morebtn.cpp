#include "shared/controls/morebtn.h"

#include "shared/controls/ctlparts.h"
#include "shared/draw/gdikit.h"
#include "shared/draw/uifont.h"

namespace {

// Only the button that holds the capture reads it: 1 while the mouse button
// is held down over it.
int g_pressed = 0;

unsigned Style(HWND wnd) { return static_cast<unsigned>(GetWindowLongA(wnd, 0)); }
int* FlatFlag(HWND wnd) { return static_cast<int*>(GetPropA(wnd, MOREBTN_FLAT_PROP)); }

void Repaint(HWND wnd) {
    InvalidateRect(wnd, nullptr, FALSE);
    UpdateWindow(wnd);
}

bool InClient(HWND wnd, LPARAM lParam) {
    RECT client;
    GetClientRect(wnd, &client);
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&client, pt) != 0;
}

LRESULT MoreBtn_OnCreate(HWND wnd) {
    SetWindowLongA(wnd, 0, MOREBTN_UP);
    InvalidateRect(wnd, nullptr, TRUE);
    int* flat = new int(0);
    if (!SetPropA(wnd, MOREBTN_FLAT_PROP, flat)) {
        delete flat;
        return -1;
    }
    return 0;
}

void MoreBtn_OnDestroy(HWND wnd) { delete static_cast<int*>(RemovePropA(wnd, MOREBTN_FLAT_PROP)); }

void MoreBtn_OnPaint(HWND wnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT client;
    GetClientRect(wnd, &client);
    unsigned flags = MoreBtnDrawFlags(wnd);
    if (Style(wnd) & MOREBTN_TEXT) {
        char text[79] = {};
        GetWindowTextA(wnd, text, sizeof text);
        DrawButtonFaceText(dc, client, flags, text);
    } else {
        DrawButtonFace(dc, client, flags);
    }
    if (GetFocus() == wnd && !(flags & (GDIKIT_PUSHED | GDIKIT_DISABLED))) {
        RECT focus = {client.left + 2, client.top + 2, client.right - 3, client.bottom - 3};
        DrawFocusRect(dc, &focus);
    }
    EndPaint(wnd, &ps);
}

void MoreBtn_OnButtonDown(HWND wnd) {
    g_pressed = 1;
    SetFocus(wnd);
    SetCapture(wnd);
    if (Style(wnd) & MOREBTN_FIRE_ON_PRESS) {
        Repaint(wnd);
        SendCommandToParent(wnd);
        ReleaseCapture();
    }
    Repaint(wnd);
}

void MoreBtn_OnMouseMove(HWND wnd, LPARAM lParam) {
    if (GetCapture() != wnd) return;
    int inside = InClient(wnd, lParam) ? 1 : 0;
    if (inside == g_pressed) return;
    g_pressed = inside;
    Repaint(wnd);
}

void MoreBtn_OnRelease(HWND wnd, UINT msg, LPARAM lParam) {
    if (GetCapture() != wnd) return;
    ReleaseCapture();
    if (g_pressed) {
        g_pressed = 0;
        Repaint(wnd);
    }
    if (msg == WM_LBUTTONUP && InClient(wnd, lParam)) SendCommandToParent(wnd);
}

void MoreBtn_OnFlatMouse(HWND wnd, UINT msg) {
    if (!IsForegroundOfThisProcess(wnd)) return;
    if (int* flat = FlatFlag(wnd)) *flat = msg == WM_FLATMOUSEENTER;
    InvalidateRect(wnd, nullptr, FALSE);
    RelayFlatNotice(wnd, msg);
}

}  // namespace

WNDCLASSA MoreBtnClassInfo() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MoreBtnWndProc;
    wc.cbWndExtra = 4;  // the button style
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "LTX60_MoreBtn";
    return wc;
}

unsigned MoreBtnDrawFlags(HWND wnd) {
    static const unsigned kArrows[] = {0, GDIKIT_ARROW_UP, GDIKIT_ARROW_DOWN, GDIKIT_ARROW_LEFT,
                                       GDIKIT_ARROW_RIGHT};
    int look = GetLookFlags();
    unsigned face = Style(wnd) & MOREBTN_FACE_MASK;
    // Every face starts from no flags: starting a face without an arrow from
    // the look flags would make the flat look's bit the latched one.
    unsigned flags = face < 5 ? kArrows[face] : 0;
    if (look & LOOK_FLAT) {
        flags |= GDIKIT_THIN;
        int* flat = FlatFlag(wnd);
        HWND focus = GetFocus();
        if ((flat && *flat == 1) || (focus && (focus == wnd || IsChild(wnd, focus)))) flags |= GDIKIT_FULL;
    }
    if (GetCapture() == wnd && g_pressed)
        flags |= GDIKIT_PUSHED;
    else if (!IsWindowEnabled(wnd))
        flags |= GDIKIT_DISABLED;
    return flags;
}

LRESULT CALLBACK MoreBtnWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            return MoreBtn_OnCreate(wnd);
        case WM_DESTROY:
            MoreBtn_OnDestroy(wnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(wnd, nullptr, TRUE);
            return 0;
        case WM_ENABLE:
            // The face shows the state: embossed arrows while disabled.
            InvalidateRect(wnd, nullptr, FALSE);
            return 0;
        case WM_PAINT:
            MoreBtn_OnPaint(wnd);
            return 0;
        case WM_LBUTTONDOWN:
            MoreBtn_OnButtonDown(wnd);
            return 0;
        case WM_MOUSEMOVE:
            MoreBtn_OnMouseMove(wnd, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_CANCELMODE:
            MoreBtn_OnRelease(wnd, msg, lParam);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) {
                SendCommandToParent(wnd);
                Repaint(wnd);
                return 0;
            }
            break;
        case WM_FLATMOUSEENTER:
        case WM_FLATMOUSELEAVE:
            MoreBtn_OnFlatMouse(wnd, msg);
            return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}
