#include "shared/draw/uifont.h"

#include <initializer_list>

#include "platform/afx/afxgdi.h"
#include "platform/afx/afxwin.h"
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"

namespace {

// The UI font, its base units and the button brushes; deleted when the
// process ends.
struct UIFontState {
    CFont created;         // the UI font when one could be made
    HFONT font = nullptr;  // the font in use: the created one or a stock font
    int baseWidth = 0;
    int baseHeight = 0;
    CBrush face, shadow, highlight, text;
} g_ui;

enum { kLastStock = 17, kFirstCached = 19, kLastCached = 29 };

// The cached pens and brushes, by index; deleted when the process ends.
struct SysGdiObjects {
    CGdiObject slots[kLastCached - kFirstCached + 1];
} g_cache;

INT_PTR CALLBACK HandleNothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void CreateUIFont() {
    HWND dlg =
        CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(IDD_UI_FONT), nullptr, HandleNothing, 0);
    LOGFONTA lf;
    HFONT templateFont = dlg ? reinterpret_cast<HFONT>(SendMessageA(dlg, WM_GETFONT, 0, 0)) : nullptr;
    if (templateFont && GetObjectA(templateFont, sizeof lf, &lf) == sizeof lf) {
        LONG ownWeight = lf.lfWeight;
        lf.lfWeight = FW_NORMAL;
        if (!g_ui.created.CreateFontIndirect(&lf)) {
            lf.lfWeight = ownWeight;
            g_ui.created.CreateFontIndirect(&lf);
        }
    }
    g_ui.font = g_ui.created.GetSafeHandle() ? static_cast<HFONT>(g_ui.created)
                                             : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    if (dlg) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(g_ui.font), FALSE);
    RECT units = {0, 0, 4, 8};
    if (!dlg || !MapDialogRect(dlg, &units)) units = RECT{};
    g_ui.baseWidth = units.right - units.left;
    g_ui.baseHeight = units.bottom - units.top;
    if (dlg) DestroyWindow(dlg);
}

void MakeBrush(CBrush& brush, int colour) {
    if (!brush.GetSafeHandle()) brush.CreateSolidBrush(GetSysColor(colour));
}

BOOL CALLBACK SetFontOnChild(HWND child, LPARAM font) {
    SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

HGDIOBJ MakeSysGdiObject(int index) {
    switch (index) {
        case SYSGDI_PEN_BTNFACE:
            return CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        case SYSGDI_PEN_BTNTEXT:
            return CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        case SYSGDI_PEN_BTNHIGHLIGHT:
            return CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        case SYSGDI_PEN_BTNSHADOW:
            return CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        case SYSGDI_PEN_WINDOW:
        case SYSGDI_PEN_WINDOW2:
            return CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOW));
        case SYSGDI_BRUSH_BTNFACE:
            return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        case SYSGDI_BRUSH_BTNTEXT:
            return CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
        case SYSGDI_BRUSH_BTNHIGHLIGHT:
            return CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
        case SYSGDI_BRUSH_BTNSHADOW:
            return CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        case SYSGDI_BRUSH_HALFTONE:
            return CreateHalftoneBrush(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT));
        default:
            return nullptr;
    }
}

}  // namespace

int InitFontsAndBrushes() {
    MakeBrush(g_ui.face, COLOR_BTNFACE);
    MakeBrush(g_ui.shadow, COLOR_BTNSHADOW);
    MakeBrush(g_ui.highlight, COLOR_BTNHIGHLIGHT);
    MakeBrush(g_ui.text, COLOR_BTNTEXT);
    if (!g_ui.font) CreateUIFont();
    return 1;
}

HFONT GetUIFont() {
    if (!g_ui.font) CreateUIFont();
    return g_ui.font;
}

int GetUICharHeight() { return g_ui.baseHeight; }

int GetUIBaseUnits(int out[2]) {
    out[0] = g_ui.baseWidth;
    out[1] = g_ui.baseHeight;
    return out[0] > 0 && out[1] > 0;
}

int IsUIFontCreated() { return g_ui.created.GetSafeHandle() != nullptr; }

HBRUSH GetBtnFaceBrush() { return g_ui.face; }
HBRUSH GetBtnShadowBrush() { return g_ui.shadow; }
HBRUSH GetBtnHighlightBrush() { return g_ui.highlight; }
HBRUSH GetBtnTextBrush() { return g_ui.text; }

HBRUSH GetButtonBrush(int colour) {
    struct {
        int colour;
        HBRUSH own;
        int cached;
    } const brushes[] = {
        {COLOR_BTNFACE, g_ui.face, SYSGDI_BRUSH_BTNFACE},
        {COLOR_BTNSHADOW, g_ui.shadow, SYSGDI_BRUSH_BTNSHADOW},
        {COLOR_BTNHIGHLIGHT, g_ui.highlight, SYSGDI_BRUSH_BTNHIGHLIGHT},
        {COLOR_BTNTEXT, g_ui.text, SYSGDI_BRUSH_BTNTEXT},
    };
    for (const auto& brush : brushes) {
        if (brush.colour == colour)
            return brush.own ? brush.own : static_cast<HBRUSH>(GetSysGdiObject(brush.cached));
    }
    return nullptr;
}

COLORREF GetGrayTextColor(COLORREF avoid) {
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    if (grey != 0 && grey != avoid) return grey;
    const COLORREF mid = RGB(128, 128, 128);
    return avoid == mid ? RGB(0, 0, 0) : mid;
}

void SetFontOnChildren(HWND window) {
    LPARAM font = reinterpret_cast<LPARAM>(GetUIFont());
    SendMessageA(window, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    EnumChildWindows(window, SetFontOnChild, font);
}

HGDIOBJ GetSysGdiObject(int index) {
    if (index >= 0 && index <= kLastStock) return GetStockObject(index);
    if (index < kFirstCached || index > kLastCached) return nullptr;
    CGdiObject& slot = g_cache.slots[index - kFirstCached];
    if (!slot.GetSafeHandle()) slot.Attach(MakeSysGdiObject(index));
    return slot.GetSafeHandle();
}

CGdiObject* GetSysGdiCObject(int index) { return CGdiObject::FromHandle(GetSysGdiObject(index)); }

HBRUSH CreateHalftoneBrush(COLORREF even, COLORREF odd) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
        DWORD rows[8];  // one byte of pixels per row, padded to 32 bits
    } dib = {};
    dib.header.biSize = sizeof dib.header;
    dib.header.biWidth = 8;
    dib.header.biHeight = 8;  // bottom-up
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 1;
    dib.header.biClrUsed = 2;
    dib.colours[0] = RGBQUAD{GetBValue(even), GetGValue(even), GetRValue(even), 0};
    dib.colours[1] = RGBQUAD{GetBValue(odd), GetGValue(odd), GetRValue(odd), 0};
    for (int row = 0; row < 8; ++row) dib.rows[row] = row % 2 ? 0x55 : 0xAA;
    return CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
}

int GetLookFlags() {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd || !app->m_pMainWnd->m_hWnd) return 0;
    HWND main = app->m_pMainWnd->m_hWnd;
    // Only the application's own thread has its thread object; any other
    // thread gets 0 instead of sending the question across threads.
    if (GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId()) return 0;
    return static_cast<int>(SendMessageA(main, WM_GETLOOKFLAGS, 0, 0));
}

void DeleteSysBrushes() {
    for (CBrush* brush : {&g_ui.face, &g_ui.shadow, &g_ui.highlight, &g_ui.text}) brush->DeleteObject();
    g_ui.created.DeleteObject();
    g_ui.font = nullptr;
    g_ui.baseWidth = g_ui.baseHeight = 0;
}

void DeleteSysGdiObjects() {
    for (CGdiObject& slot : g_cache.slots) slot.DeleteObject();
}
