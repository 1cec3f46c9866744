#include "shared/controls/slider.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/afx/afxgdi.h"
#include "shared/controls/ctlparts.h"
#include "shared/draw/gdikit.h"
#include "shared/draw/uifont.h"
#include "shared/base/winutils.h"

namespace {

WNDPROC g_editProc = nullptr;

DWORD Style(HWND wnd) { return static_cast<DWORD>(GetWindowLongA(wnd, GWL_STYLE)); }
bool Vertical(HWND wnd) { return (Style(wnd) & SLIDER_VERTICAL) != 0; }

// The pens of a paint, in the system colours of the moment: highlight,
// shadow and text (the thumb's face is filled, never drawn with a pen).
struct SliderPens {
    CPen highlight{PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)};
    CPen shadow{PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)};
    CPen text{PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)};
};

// A polyline in pen: points as (along, across) for a horizontal slider,
// turned for a vertical one by the caller.
void Line(HDC dc, HPEN pen, const POINT* points, int count) {
    CSelectObject selected(dc, pen);
    Polyline(dc, points, count);
}

// The real value along the slider at coordinate p, in screen order; false
// when the usable length is none.
bool ValueAlong(const SliderRecord& r, bool vertical, int p, double* out) {
    int start = vertical ? r.area.top : r.area.left;
    int length = vertical ? r.area.bottom - r.area.top : r.area.right - r.area.left;
    int usable = length - 2 * r.h;
    if (usable <= 0) return false;
    *out = r.minimum +
           static_cast<double>(static_cast<long long>(r.maximum) - r.minimum) * (p - start - r.h) / usable;
    return true;
}

long long NearestStep(long long v, int step) {
    if (step <= 1) return v;
    return static_cast<long long>(std::floor(static_cast<double>(v) / step + 0.5)) * step;
}

LRESULT Slider_OnCreate(HWND wnd, const CREATESTRUCTA* cs) {
    SliderRecord* r = new SliderRecord;
    SetWindowLongA(wnd, 0, reinterpret_cast<LONG>(r));
    if (cs->style & (SLIDER_EDIT_RIGHT | SLIDER_EDIT_TOP)) {
        // Placed by the layout below.
        r->edit = CreateBuddyEdit(wnd, cs->hInstance, RECT{}, SliderEditProc, &g_editProc);
        if (!r->edit) {
            delete r;
            SetWindowLongA(wnd, 0, 0);
            return -1;
        }
        ShowEditNumber(r->edit, r->value);
    }
    UpdateSliderLayout(wnd);
    return 0;
}

void Slider_OnDestroy(HWND wnd) {
    delete GetSliderRecord(wnd);
    SetWindowLongA(wnd, 0, 0);
}

void Slider_OnKeyDown(HWND wnd, SliderRecord* r, WPARAM key, LPARAM lParam) {
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
        SetFocus(GetParent(wnd));
        SendMessageA(GetParent(wnd), WM_KEYDOWN, key, lParam);
        if (r->edit) ShowEditNumber(r->edit, r->value);
        return;
    }
    int value;
    if (SteppedByKey(key, r->value, r->step, r->minimum, r->maximum, &value)) SetSliderValue(wnd, value, 1);
}

void Slider_OnButtonDown(HWND wnd, SliderRecord* r, int x, int y) {
    POINT pt = {x, y};
    if (!PtInRect(&r->area, pt)) return;
    r->tracking = 1;
    SetCapture(wnd);
    SetFocus(wnd);
    RECT thumb = SliderThumbRect(wnd);
    if (PtInRect(&thumb, pt)) return;  // on the thumb: a drag begins
    bool vertical = Vertical(wnd);
    double real;
    if (!ValueAlong(*r, vertical, vertical ? y : x, &real)) return;
    // Rounded towards the click (to an integer, then to a step), then one
    // step back towards the value: a click in the track moves the value by
    // steps to the last one before the click, and by at least one.
    long long v =
        r->value >= real ? static_cast<long long>(std::floor(real)) : static_cast<long long>(std::ceil(real));
    if (r->step > 1) {
        double steps = static_cast<double>(v) / r->step;
        v = static_cast<long long>(r->value >= real ? std::floor(steps) : std::ceil(steps)) * r->step;
    }
    if (r->step > 0) {
        if (real > r->value) {
            if (v != r->value + 1LL && v - 1 >= r->minimum) v -= r->step;
        } else {
            if (r->value != v + 1 && r->maximum >= v + 1) v += r->step;
        }
    }
    int value = ClampToRange(v, r->minimum, r->maximum);
    if (vertical) value = r->minimum + r->maximum - value;
    if (value != r->value) SetSliderValue(wnd, value, 1);
    SendCommandToParent(wnd);
}

void Slider_OnMouseMove(HWND wnd, SliderRecord* r, int x, int y) {
    if (!r->tracking) return;
    SetSliderValue(wnd, SliderValueAtPoint(wnd, x, y), 1);
    r->focused = 1;
    SendCommandToParent(wnd);
}

void Slider_OnButtonUp(HWND wnd, SliderRecord* r) {
    r->tracking = 0;
    RECT thumb = SliderThumbRect(wnd);
    InvalidateRect(wnd, &thumb, TRUE);
    UpdateWindow(wnd);
    ReleaseCapture();
    SendCommandToParent(wnd);
}

void Slider_OnFlatMouse(HWND wnd, SliderRecord* r, UINT msg) {
    if (!IsForegroundOfThisProcess(wnd)) return;
    r->hover = msg == WM_FLATMOUSEENTER;
    InvalidateRect(wnd, nullptr, FALSE);
    RelayFlatNotice(wnd, msg);
}

// ---------------------------------------------------------------- painting

// Turns a horizontal slider's point (along, across) into the window's.
POINT Turn(bool vertical, int along, int across) {
    return vertical ? POINT{across, along} : POINT{along, across};
}

void PaintThumb(HWND wnd, HDC dc, const SliderRecord& r, const SliderPens& pens, bool flat) {
    bool vertical = Vertical(wnd);
    bool disabled = !IsWindowEnabled(wnd);
    RECT client, thumb = SliderThumbRect(wnd);
    GetClientRect(wnd, &client);
    if (thumb.right >= client.right) OffsetRect(&thumb, -1, 0);
    // While tracking or disabled the face is covered by a checkerboard of
    // highlight pixels, where x + y is even (the brush's own are odd).
    HBRUSH fill =
        r.tracking || disabled ? static_cast<HBRUSH>(GetSysGdiObject(SYSGDI_BRUSH_HALFTONE)) : nullptr;
    POINT origin;
    SetBrushOrgEx(dc, 1, 0, &origin);
    if (!fill) fill = GetBtnFaceBrush() ? GetBtnFaceBrush() : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &thumb, fill);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    // In the horizontal slider's terms: along runs left to right, across top
    // to bottom, and the point is at the bottom. A vertical thumb points
    // right: along is its y, across its x.
    int a0 = vertical ? thumb.top : thumb.left, a1 = (vertical ? thumb.bottom : thumb.right) - 1;
    int c0 = vertical ? thumb.left : thumb.top, c1 = (vertical ? thumb.right : thumb.bottom) - 1;
    int h = r.h, tip = a0 + h;
    POINT light[] = {Turn(vertical, tip, c1), Turn(vertical, a0, c1 - h), Turn(vertical, a0, c0),
                     Turn(vertical, a1 + 1, c0)};
    Line(dc, pens.highlight, light, 4);
    HPEN edge = disabled ? pens.shadow : pens.text;
    POINT outer[] = {Turn(vertical, a1, c0), Turn(vertical, a1, c1 - h), Turn(vertical, tip, c1),
                     Turn(vertical, tip - 1, c1 + 1)};
    if (!flat || r.hover) {
        POINT inner[] = {Turn(vertical, a1 - 1, c0 + 1), Turn(vertical, a1 - 1, c1 - h),
                         Turn(vertical, tip, c1 - 1), Turn(vertical, tip - 1, c1)};
        Line(dc, pens.shadow, inner, 4);
    }
    Line(dc, edge, outer, 4);
}

void PaintTicks(HWND wnd, HDC dc, const SliderPens& pens) {
    int at[4096];
    int n = SliderTickPositions(wnd, at, 4096);
    if (n <= 0) return;
    bool vertical = Vertical(wnd);
    RECT thumb = SliderThumbRect(wnd);
    int from = (vertical ? thumb.right : thumb.bottom) + 2;
    CSelectObject selected(dc, pens.text);
    for (int i = 0; i < n; ++i) {
        int length = i == 0 || i == n - 1 ? 4 : 3;
        POINT line[] = {Turn(vertical, at[i], from), Turn(vertical, at[i], from + length)};
        Polyline(dc, line, 2);
    }
}

void Slider_OnPaint(HWND wnd, SliderRecord* r) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    SliderPens pens;
    bool flat = (GetLookFlags() & LOOK_FLAT) != 0;
    bool vertical = Vertical(wnd);
    const RECT& c = r->channel;
    RECT groove = vertical ? RECT{c.left + 2, c.top - 4, c.right - 6, c.bottom + 4}
                           : RECT{c.left - 4, c.top + 2, c.right + 4, c.bottom - 6};
    Draw3dFrame(dc, groove, nullptr, GDIKIT_PUSHED | (flat && !r->hover ? GDIKIT_THIN : 0u));
    PaintThumb(wnd, dc, *r, pens, flat);
    PaintTicks(wnd, dc, pens);
    EndPaint(wnd, &ps);
}

// ---------------------------------------------------------------- the edit field

// The number typed into the field: the slider takes it as the user types,
// rewriting the field only where the text cannot stand as typed.
void TakeTypedNumber(HWND slider, SliderRecord* r) {
    char text[16];
    int t;
    if (!ReadEditNumber(r->edit, text, &t)) return;
    int c = ClampToRange(t, r->minimum, r->maximum);
    char shown[16];
    if (r->minimum > 0 && t < r->minimum && t >= 0) {
        // The user may still be typing: only a text like "007" becomes "7".
        snprintf(shown, sizeof shown, "%d", t);
        if (strcmp(shown, text) != 0) SetWindowTextA(r->edit, shown);
        return;
    }
    snprintf(shown, sizeof shown, "%d", c);
    bool rewrite = t != c || c == 0 || strlen(text) != strlen(shown);
    if (text[0] == '-' && c != r->minimum) rewrite = false;
    SetSliderValue(slider, c, 0);
    if (rewrite && strcmp(shown, text) != 0) {
        SetWindowTextA(r->edit, shown);
        SendMessageA(r->edit, EM_SETSEL, strlen(shown), strlen(shown));
    }
    SendCommandToParent(slider);
}

}  // namespace

LRESULT CALLBACK SliderEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND slider = GetParent(edit);
    SliderRecord* r = GetSliderRecord(slider);
    switch (msg) {
        case WM_KEYDOWN:
            if (IsKeyForControl(wParam)) return SendMessageA(slider, WM_KEYDOWN, wParam, lParam);
            break;
        case WM_KEYUP:
            if (wParam != VK_TAB && r) {
                LRESULT result = CallWindowProcA(g_editProc, edit, msg, wParam, lParam);
                TakeTypedNumber(slider, r);
                return result;
            }
            break;
        case WM_KILLFOCUS:
            if (r) ShowEditNumber(edit, r->value);
            break;
    }
    return CallWindowProcA(g_editProc, edit, msg, wParam, lParam);
}

WNDCLASSA SliderClassInfo() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = SliderWndProc;
    wc.cbWndExtra = 4;  // the slider's record
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "LTX60_Slider";
    return wc;
}

SliderRecord* GetSliderRecord(HWND wnd) { return reinterpret_cast<SliderRecord*>(GetWindowLongA(wnd, 0)); }

void SetSliderValue(HWND wnd, int value, int showInEdit) {
    SliderRecord* r = GetSliderRecord(wnd);
    if (!r) return;
    r->value = ClampToRange(value, r->minimum, r->maximum);
    if (showInEdit && r->edit) ShowEditNumber(r->edit, r->value);
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
}

void UpdateSliderLayout(HWND wnd) {
    SliderRecord* r = GetSliderRecord(wnd);
    if (!r) return;
    DWORD style = Style(wnd);
    bool vertical = (style & SLIDER_VERTICAL) != 0;
    RECT client;
    GetClientRect(wnd, &client);
    int units[2] = {0, 0};
    GetUIBaseUnits(units);
    int u = units[0], v = units[1];
    RECT area = client, field = client;
    if (!vertical) {
        int gap = u * 6 / 4;
        int width = NumberFieldWidth(wnd, ParentFont(wnd), r->minimum, r->maximum);
        bool right = (style & SLIDER_EDIT_RIGHT) != 0;
        field = right ? RECT{client.right - width, client.top + 2, client.right, client.bottom}
                      : RECT{client.left, client.top + 2, client.left + width, client.bottom};
        if (!(style & SLIDER_NO_EDIT_ROOM)) {
            if (right)
                area.right = field.left - gap;
            else
                area.left = field.right + gap;
        }
    } else {
        int gap = v * 6 / 8;
        int height = v * 12 / 8;
        bool top = (style & SLIDER_EDIT_TOP) != 0;
        field = top ? RECT{client.left, client.top, client.right, client.top + height}
                    : RECT{client.left, client.bottom - height, client.right, client.bottom};
        if (!(style & SLIDER_NO_EDIT_ROOM)) {
            if (top)
                area.top = field.bottom + gap;
            else
                area.bottom = field.top - gap;
        }
    }
    if (r->edit)
        MoveWindow(r->edit, field.left, field.top, field.right - field.left, field.bottom - field.top, TRUE);
    r->area = area;
    int height = client.bottom - client.top;
    if (!vertical) {
        r->h = MulDiv(height, 4, 23);
        r->w = MulDiv(height, 6, 23);
        int thick = height / 3;
        int middle = (area.top + area.bottom) / 2;
        r->channel =
            RECT{area.left + r->h, middle - thick / 2 - 1, area.right - r->h, middle - thick / 2 + thick};
    } else {
        int span = v * 12 / 8;
        r->h = MulDiv(span, 4, 20);
        r->w = MulDiv(span, 6, 20);
        int thick = v * 12 / 21;
        int middle = (area.left + area.right) / 2;
        r->channel = RECT{middle - thick / 2 - 1, area.top + r->h + 1, middle - thick / 2 + thick,
                          area.bottom - r->h - 1};
    }
}

RECT SliderThumbRect(HWND wnd) {
    SliderRecord* r = GetSliderRecord(wnd);
    RECT thumb = {};
    if (!r) return thumb;
    const RECT& a = r->area;
    const RECT& c = r->channel;
    long long range = static_cast<long long>(r->maximum) - r->minimum;
    if (!Vertical(wnd)) {
        int x = range > 0 ? c.left + static_cast<int>((c.right - c.left) *
                                                      (static_cast<long long>(r->value) - r->minimum) / range)
                          : c.right;
        int centre = (a.top + a.bottom) / 2;
        thumb.left = x - r->h > a.left ? x - r->h : a.left;
        thumb.top = centre - r->w - 2 > a.top ? centre - r->w - 2 : a.top;
        thumb.right = x + r->h < a.right ? x + r->h : a.right;
        thumb.bottom = centre + r->w < a.bottom - 5 ? centre + r->w : a.bottom - 5;
    } else {
        // Without a range the thumb stands at the maximum's end, as a
        // horizontal one does.
        int y = range > 0 ? c.top + static_cast<int>((r->maximum - static_cast<long long>(r->value)) *
                                                     (c.bottom - c.top) / range)
                          : c.top;
        int centre = (a.left + a.right) / 2;
        thumb.left = centre - r->w - 2 > a.left ? centre - r->w - 2 : a.left;
        thumb.top = y - r->h > a.top ? y - r->h : a.top;
        thumb.right = centre + r->w < a.right ? centre + r->w : a.right;
        thumb.bottom = y + r->h < a.bottom ? y + r->h : a.bottom;
    }
    return thumb;
}

int SliderValueAtPoint(HWND wnd, int x, int y) {
    SliderRecord* r = GetSliderRecord(wnd);
    if (!r) return 0;
    bool vertical = Vertical(wnd);
    double real;
    if (!ValueAlong(*r, vertical, vertical ? y : x, &real)) return r->minimum;
    long long v = static_cast<long long>(std::floor(real + 0.5));
    int value = ClampToRange(NearestStep(v, r->step), r->minimum, r->maximum);
    return vertical ? r->minimum + r->maximum - value : value;
}

int SliderTickPositions(HWND wnd, int* out, int capacity) {
    SliderRecord* r = GetSliderRecord(wnd);
    if (!r) return 0;
    DWORD style = Style(wnd);
    if (style & SLIDER_NO_TICKS) return 0;
    long long range = static_cast<long long>(r->maximum) - r->minimum;
    bool perStep = (style & SLIDER_STEP_TICKS) && !r->stepTicksOverride;
    int every = perStep ? r->step : r->tickSpacing;
    if (every <= 0 || range < 0) return 0;
    long long n = range / every + 1;
    if (n <= 1) return 0;
    bool vertical = (style & SLIDER_VERTICAL) != 0;
    RECT client, thumb = SliderThumbRect(wnd);
    GetClientRect(wnd, &client);
    if ((vertical ? client.right - thumb.right : client.bottom - thumb.bottom) < 2) return 0;
    const RECT& c = r->channel;
    int start = vertical ? c.top : c.left;
    int length = vertical ? c.bottom - c.top : c.right - c.left;
    double g = static_cast<double>(length) / (n - 1);
    if (g < 2) {
        g = 2;
        n = length / 2 + 1;
    }
    int count = 0;
    for (long long i = 0; i < n && count < capacity; ++i)
        out[count++] = start + static_cast<int>(std::floor(i * g));
    return count;
}

LRESULT CALLBACK SliderWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SliderRecord* r = GetSliderRecord(wnd);
    if (!r && msg != WM_CREATE) return DefWindowProcA(wnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (r && BuddyControlMessage(wnd, msg, wParam, lParam, &r->focused, r->edit, 0, &result)) return result;
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
        case WM_CREATE:
            return Slider_OnCreate(wnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        case WM_DESTROY:
            Slider_OnDestroy(wnd);
            return 0;
        case WM_ENABLE:
            if (r->edit) EnableWindow(r->edit, static_cast<BOOL>(wParam));
            InvalidateRect(wnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            Slider_OnPaint(wnd, r);
            return 0;
        case WM_KEYDOWN:
            Slider_OnKeyDown(wnd, r, wParam, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            Slider_OnButtonDown(wnd, r, x, y);
            return 0;
        case WM_MOUSEMOVE:
            Slider_OnMouseMove(wnd, r, x, y);
            return 0;
        case WM_LBUTTONUP:
            Slider_OnButtonUp(wnd, r);
            return 0;
        case WM_FLATMOUSEENTER:
        case WM_FLATMOUSELEAVE:
            Slider_OnFlatMouse(wnd, r, msg);
            return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}
