#include "shared/controls/ctlparts.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/afx/afxgdi.h"
#include "shared/base/winutils.h"

int IsForegroundOfThisProcess(HWND wnd) {
    HWND front = GetForegroundWindow();
    if (!front) return 0;
    if (front == wnd) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(front, &pid);
    return pid == GetCurrentProcessId();
}

void RelayFlatNotice(HWND wnd, UINT msg) {
    NMHDR header = {};
    header.hwndFrom = wnd;
    header.code = msg;
    SendMessageA(GetParent(wnd), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void SendCommandToParent(HWND wnd) {
    SendMessageA(GetParent(wnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(wnd), 0), reinterpret_cast<LPARAM>(wnd));
}

int ClampToRange(long long v, int low, int high) {
    if (v > high) v = high;
    if (v < low) v = low;
    return static_cast<int>(v);
}

int SteppedByKey(WPARAM key, int value, int step, int minimum, int maximum, int* result) {
    long long v = value, s = step;
    switch (key) {
        case VK_PRIOR:
            v += 2 * s;
            break;
        case VK_NEXT:
            v -= 2 * s;
            break;
        case VK_UP:
        case VK_RIGHT:
            v += s;
            break;
        case VK_LEFT:
        case VK_DOWN:
            v -= s;
            break;
        case VK_HOME:
            v = minimum;
            break;
        case VK_END:
            v = maximum;
            break;
        default:
            return 0;
    }
    *result = ClampToRange(v, minimum, maximum);
    return 1;
}

HFONT ParentFont(HWND wnd) { return reinterpret_cast<HFONT>(SendMessageA(GetParent(wnd), WM_GETFONT, 0, 0)); }

HWND CreateBuddyEdit(HWND control, HINSTANCE module, const RECT& rect, WNDPROC proc, WNDPROC* original) {
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, control, nullptr,
                                module, nullptr);
    if (!edit) return nullptr;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    if (!*original) *original = old;
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ParentFont(control)), FALSE);
    return edit;
}

int IsKeyForControl(WPARAM key) {
    switch (key) {
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_UP:
        case VK_DOWN:
            return 1;
    }
    return 0;
}

void ParseSaturatedInt(const char* text, int* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool minus = false;
    if (*p == '-' || *p == '+') minus = *p++ == '-';
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (minus) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    *value = static_cast<int>(n);
}

int ReadEditNumber(HWND edit, char (&text)[16], int* value) {
    text[0] = '\0';
    if (GetWindowTextA(edit, text, sizeof text) <= 0 || !text[0]) return 0;
    ParseSaturatedInt(text, value);
    return 1;
}

int NumberFieldWidth(HWND wnd, HFONT font, int minimum, int maximum) {
    CClientDC dc(wnd);
    CSelectObject selected(dc, font);
    char text[16];
    SIZE low = {}, high = {}, digit = {};
    int lowLength = snprintf(text, sizeof text, "%d", minimum);
    GetTextExtentPoint32A(dc, text, lowLength, &low);
    int highLength = snprintf(text, sizeof text, "%d", maximum);
    GetTextExtentPoint32A(dc, text, highLength, &high);
    GetTextExtentPoint32A(dc, "0", 1, &digit);
    int wider = low.cx > high.cx ? low.cx : high.cx;
    return wider + (highLength == 1 ? digit.cx : digit.cx / 2);
}

int BuddyControlMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, int* focused, HWND edit,
                        int hideMargin, LRESULT* result) {
    bool hiding = false;
    switch (msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            *focused = msg == WM_SETFOCUS;
            if (*focused && edit) {
                SetFocus(edit);
                SendMessageA(edit, EM_SETSEL, 0, -1);
            }
            InvalidateRect(wnd, nullptr, TRUE);
            *result = 0;
            return 1;
        case WM_SHOWWINDOW:
            hiding = !wParam;
            break;
        case WM_WINDOWPOSCHANGING:
            hiding = (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW) != 0;
            break;
        case WM_GETDLGCODE:
            *result = DLGC_WANTARROWS;
            return 1;
        case WM_KEYUP:
            SendCommandToParent(wnd);
            *result = 0;
            return 1;
    }
    if (hiding) {
        HWND parent = GetParent(wnd);
        RECT rect = {};
        GetControlRectInParent(parent, GetDlgCtrlID(wnd), &rect);
        InflateRect(&rect, hideMargin, hideMargin);
        InvalidateRect(parent, &rect, TRUE);
    }
    return 0;
}

void ShowEditNumber(HWND edit, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(edit, text);
}
