#include "shared/controls/dial.h"

#include <cmath>
#include <cstdlib>

#include "platform/afx/afxgdi.h"
#include "shared/controls/ctlparts.h"
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/draw/uifont.h"
#include "shared/base/winutils.h"

namespace {

// cos(i degrees) x 10,000 rounded, but for entries 8 and 16, which the dial
// has always had one lower.
const short kCosine[91] = {10000, 9998, 9994, 9986, 9976, 9962, 9945, 9925, 9902, 9877, 9848, 9816, 9781,
                           9744,  9703, 9659, 9612, 9563, 9511, 9455, 9397, 9336, 9272, 9205, 9135, 9063,
                           8988,  8910, 8829, 8746, 8660, 8572, 8480, 8387, 8290, 8192, 8090, 7986, 7880,
                           7771,  7660, 7547, 7431, 7314, 7193, 7071, 6947, 6820, 6691, 6561, 6428, 6293,
                           6157,  6018, 5878, 5736, 5592, 5446, 5299, 5150, 5000, 4848, 4695, 4540, 4384,
                           4226,  4067, 3907, 3746, 3584, 3420, 3256, 3090, 2924, 2756, 2588, 2419, 2250,
                           2079,  1908, 1736, 1564, 1392, 1219, 1045, 872,  698,  523,  349,  175,  0};
static_assert(sizeof kCosine / sizeof kCosine[0] == 91, "one entry per degree from 0 to 90");

// Shared by all dials.
int g_tracking = 0;
HICON g_knobs[2] = {nullptr, nullptr};  // the plain and the second knob, loaded on first paint
WNDPROC g_editProc = nullptr;

DWORD Style(HWND wnd) { return static_cast<DWORD>(GetWindowLongA(wnd, GWL_STYLE)); }

// Distance of two angles along the circle.
int Around(int a, int b) {
    int d = std::abs(a - b) % 360;
    return d > 180 ? 360 - d : d;
}

RECT FieldRect(HWND wnd, const DialRecord& r) {
    RECT client;
    GetClientRect(wnd, &client);
    HFONT font = ParentFont(wnd);
    int width = NumberFieldWidth(wnd, font, r.minimum, r.maximum);
    TEXTMETRICA tm = {};
    {
        CClientDC dc(wnd);
        CSelectObject selected(dc, font);
        GetTextMetricsA(dc, &tm);
    }
    int height = tm.tmHeight + tm.tmHeight / 4;
    if (Style(wnd) & DIAL_EDIT_RIGHT)
        return RECT{client.right - width, client.top, client.right, client.top + height};
    return RECT{client.left, client.top, client.left + width, client.top + height};
}

void ReleaseKnobs() {
    for (HICON& knob : g_knobs) {
        if (knob) DestroyIcon(knob);
        knob = nullptr;
    }
}

LRESULT Dial_OnCreate(HWND wnd, const CREATESTRUCTA* cs) {
    DialRecord* r = new DialRecord;
    r->kit = InitGdiKit(GetResourceInstance());
    SetWindowLongA(wnd, 0, reinterpret_cast<LONG>(r));
    g_tracking = 0;
    bool ok = r->kit != nullptr;
    if (ok && (cs->style & (DIAL_EDIT_RIGHT | DIAL_EDIT_LEFT))) {
        r->edit = CreateBuddyEdit(wnd, cs->hInstance, FieldRect(wnd, *r), DialEditProc, &g_editProc);
        ok = r->edit != nullptr;
        if (ok) SetDialValue(wnd, r->value, 0);
    }
    if (!ok) {
        if (r->kit) TermGdiKit(r->kit);
        delete r;
        SetWindowLongA(wnd, 0, 0);
        return -1;
    }
    return 0;
}

void Dial_OnDestroy(HWND wnd, DialRecord* r) {
    if (r->kit) TermGdiKit(r->kit);
    delete r;
    SetWindowLongA(wnd, 0, 0);
    ReleaseKnobs();
}

void Dial_OnKeyDown(HWND wnd, DialRecord* r, WPARAM key, LPARAM lParam) {
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
        SetFocus(GetParent(wnd));
        SendMessageA(GetParent(wnd), WM_KEYDOWN, key, lParam);
        return;
    }
    int value;
    if (SteppedByKey(key, r->value, r->step, r->minimum, r->maximum, &value) && value != r->value)
        SetDialValue(wnd, value, 1);
}

void Dial_FromPoint(HWND wnd, DialRecord* r, LPARAM lParam) {
    RECT client;
    GetClientRect(wnd, &client);
    int angle = DialAngleAt(client.right, client.bottom, static_cast<short>(LOWORD(lParam)),
                            static_cast<short>(HIWORD(lParam)));
    SetDialValue(wnd, SnapDialAngle(angle, r->minimum, r->maximum, r->step, 1), 1);
}

void Dial_OnButtonDown(HWND wnd, DialRecord* r, LPARAM lParam) {
    RECT face = DialFaceRect(wnd);
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (!PtInRect(&face, pt)) return;
    g_tracking = 1;
    SetCapture(wnd);
    SetFocus(wnd);
    Dial_FromPoint(wnd, r, lParam);
}

POINT Polar(int cx, int cy, int angle, int radius) {
    return {cx + radius * DialCos(angle) / 10000, cy - radius * DialSin(angle) / 10000};
}

void Dial_OnPaint(HWND wnd, DialRecord* r) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT client;
    GetClientRect(wnd, &client);
    if (r->edit) {
        // The field paints itself; the face must not cover it.
        RECT field;
        GetWindowRect(r->edit, &field);
        MapWindowPoints(HWND_DESKTOP, wnd, reinterpret_cast<POINT*>(&field), 2);
        ExcludeClipRect(dc, field.left, field.top, field.right, field.bottom);
    }
    UINT face = r->maximum == 90 ? IDB_DIAL_QUARTER : r->maximum == 180 ? IDB_DIAL_HALF : IDB_DIAL_FULL;
    DrawBitmapFace(r->kit, dc, client, face, 0, 0, 0, 0, GDIKIT_PUSHED);

    int cx = client.right / 2, cy = client.bottom / 2;
    POINT outer = Polar(cx, cy, r->value, 29), inner = Polar(cx, cy, r->value, 13);
    {
        CSelectObject pen(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, outer.x, outer.y, nullptr);
        LineTo(dc, inner.x, inner.y);
        POINT left = Polar(cx, cy, r->value + 7, 17), right = Polar(cx, cy, r->value - 7, 17);
        MoveToEx(dc, inner.x, inner.y, nullptr);
        LineTo(dc, left.x, left.y);
        MoveToEx(dc, inner.x, inner.y, nullptr);
        LineTo(dc, right.x, right.y);
    }

    int which = (Style(wnd) & DIAL_ALT_KNOB) ? 1 : 0;
    if (!g_knobs[which]) {
        g_knobs[which] = static_cast<HICON>(
            LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(which ? IDI_DIAL_KNOB_ALT : IDI_DIAL_KNOB),
                       IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    }
    if (g_knobs[which]) DrawIcon(dc, outer.x - 6, outer.y - 6, g_knobs[which]);
    EndPaint(wnd, &ps);
}

// ---------------------------------------------------------------- the edit field

// The typed angle: clamped and shown at once, snapped and taken when it
// differs; at the end of typing (final) the snapped angle is shown.
void TakeTypedAngle(HWND dial, DialRecord* r, bool final) {
    // The end of typing stops the timer even when the field was emptied,
    // else it would fire every second for nothing.
    if (final) KillTimer(r->edit, DIAL_TYPING_TIMER);
    char text[16];
    int typed;
    if (!ReadEditNumber(r->edit, text, &typed)) return;
    int c = ClampToRange(typed, r->minimum, r->maximum);
    char shown[16];
    wsprintfA(shown, "%d", c);
    if (lstrcmpA(shown, text) != 0) {
        SetWindowTextA(r->edit, shown);
        SendMessageA(r->edit, EM_SETSEL, lstrlenA(shown), lstrlenA(shown));
    }
    int snapped = SnapDialAngle(c, r->minimum, r->maximum, r->step, 0);
    if (snapped != r->value) {
        r->value = snapped;
        InvalidateRect(dial, nullptr, TRUE);
    }
    if (final)
        ShowEditNumber(r->edit, snapped);
    else
        SetTimer(r->edit, DIAL_TYPING_TIMER, DIAL_TYPING_DELAY, nullptr);
    SendCommandToParent(dial);
}

}  // namespace

LRESULT CALLBACK DialEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND dial = GetParent(edit);
    DialRecord* r = GetDialRecord(dial);
    if (r) {
        switch (msg) {
            case WM_KEYDOWN:
                if (IsKeyForControl(wParam)) return SendMessageA(dial, WM_KEYDOWN, wParam, lParam);
                break;
            case WM_KEYUP: {
                LRESULT result = CallWindowProcA(g_editProc, edit, msg, wParam, lParam);
                TakeTypedAngle(dial, r, false);
                return result;
            }
            case WM_TIMER:
                if (wParam == DIAL_TYPING_TIMER) {
                    TakeTypedAngle(dial, r, true);
                    return 0;
                }
                break;
            case WM_KILLFOCUS:
                TakeTypedAngle(dial, r, true);
                break;
        }
    }
    return CallWindowProcA(g_editProc, edit, msg, wParam, lParam);
}

WNDCLASSA DialClassInfo() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = DialWndProc;
    wc.cbWndExtra = 4;  // the dial's record
    // No cursor of its own: the resource module holds none under the arrow's id.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "LTX60_Circle";
    return wc;
}

DialRecord* GetDialRecord(HWND wnd) { return reinterpret_cast<DialRecord*>(GetWindowLongA(wnd, 0)); }

void SetDialValue(HWND wnd, int value, int notify) {
    DialRecord* r = GetDialRecord(wnd);
    if (!r) return;
    if (value == 360) value = 0;
    r->value = value;
    if (r->edit) ShowEditNumber(r->edit, value);
    InvalidateRect(wnd, nullptr, TRUE);
    if (notify) {
        NMHDR header = {};
        header.hwndFrom = wnd;
        header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(wnd));
        header.code = static_cast<UINT>(value);
        SendMessageA(GetParent(wnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
    UpdateWindow(wnd);
}

int DialCos(int angle) {
    int a = static_cast<int>(std::llabs(static_cast<long long>(angle)) % 360);
    if (a <= 90) return kCosine[a];
    if (a <= 180) return -kCosine[180 - a];
    if (a <= 270) return -kCosine[a - 180];
    return kCosine[360 - a];
}

int DialSin(int angle) { return DialCos(90 - angle); }

int DialAngleAt(int width, int height, int x, int y) {
    // In 64 bits: a point far outside a captured dial gives a radius and a
    // scaled coordinate well past the 32-bit range.
    long long dx = x - width / 2, dy = height / 2 - y;
    long long r = std::llround(std::hypot(100.0 * dx, 100.0 * dy));
    if (r == 0) return 0;
    long long cosine = dx * 1000000 / r;
    long long wanted = std::llabs(cosine);
    int best = 0;
    for (int i = 1; i <= 90; ++i)
        if (std::llabs(kCosine[i] - wanted) < std::llabs(kCosine[best] - wanted)) best = i;
    int angle = cosine < 0 ? 180 - best : best;
    if (dy < 0) angle = 360 - angle;
    return angle == 360 ? 0 : angle;
}

int SnapDialAngle(int a, int m, int M, int s, int rangeCheck) {
    if (rangeCheck && M != 360 && (a >= M || a <= m)) a = Around(a, M) < Around(a, m) ? M : m;
    // A step of 0 or less would never reach the maximum: the angle stays.
    if (a != m && a != M && s > 0) {
        long long c = m;
        while (c < M && c <= a) c += s;
        a = static_cast<int>(a - (c - s) < c - a ? c - s : c);
    }
    return a == 360 ? 0 : a;
}

RECT DialFaceRect(HWND wnd) {
    RECT client;
    GetClientRect(wnd, &client);
    DialRecord* r = GetDialRecord(wnd);
    if (!r || !r->edit) return client;
    RECT field;
    GetWindowRect(r->edit, &field);
    int width = field.right - field.left;
    if (Style(wnd) & DIAL_EDIT_RIGHT)
        client.right -= width + 1;
    else
        client.left += width + 1;
    return client;
}

LRESULT CALLBACK DialWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialRecord* r = GetDialRecord(wnd);
    if (!r && msg != WM_CREATE) return DefWindowProcA(wnd, msg, wParam, lParam);
    // A hidden dial has the parent repaint its rectangle and one pixel around it.
    LRESULT result = 0;
    if (r && BuddyControlMessage(wnd, msg, wParam, lParam, &r->focused, r->edit, 1, &result)) return result;
    switch (msg) {
        case WM_CREATE:
            return Dial_OnCreate(wnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        case WM_DESTROY:
            Dial_OnDestroy(wnd, r);
            return 0;
        case WM_ENABLE:
            if (r->edit) {
                EnableWindow(r->edit, static_cast<BOOL>(wParam));
                InvalidateRect(wnd, nullptr, TRUE);
            }
            return 0;
        case WM_PAINT:
            Dial_OnPaint(wnd, r);
            return 0;
        case WM_KEYDOWN:
            Dial_OnKeyDown(wnd, r, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            Dial_OnButtonDown(wnd, r, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (g_tracking) Dial_FromPoint(wnd, r, lParam);
            return 0;
        case WM_LBUTTONUP:
            g_tracking = 0;
            SendCommandToParent(wnd);
            ReleaseCapture();
            return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}
