// The process-wide GDI objects of the library's drawing: the UI font with its
// base units, the four button brushes, the cache of pens and brushes in system
// colours, and the look flags the application asks for. They live until the
// process ends; two static owners delete them then.
#pragma once
#include <windows.h>

class CGdiObject;

// The main window's answer to this message (both parameters 0) is the
// application's look flags.
#define WM_GETLOOKFLAGS 0x5800
enum { LOOK_FLAT = 0x1 };

// Indexes of GetSysGdiObject: 0 to 17 are the system's stock objects.
enum SysGdiObjectIndex {
    SYSGDI_PEN_BTNFACE = 19,
    SYSGDI_PEN_BTNTEXT = 20,
    SYSGDI_PEN_BTNHIGHLIGHT = 21,
    SYSGDI_PEN_BTNSHADOW = 22,
    SYSGDI_PEN_WINDOW = 23,
    SYSGDI_PEN_WINDOW2 = 24,  // a second pen of the window colour
    SYSGDI_BRUSH_BTNFACE = 25,
    SYSGDI_BRUSH_BTNTEXT = 26,
    SYSGDI_BRUSH_BTNHIGHLIGHT = 27,
    SYSGDI_BRUSH_BTNSHADOW = 28,
    SYSGDI_BRUSH_HALFTONE = 29,
};

// Creates the button brushes, then the UI font and base units; what exists
// already is kept, so a second call creates nothing. 1.
int InitFontsAndBrushes();
// The UI font, created (with the base units) on first use.
HFONT GetUIFont();
// Pixels of 8 vertical dialog units of the UI font's template.
int GetUICharHeight();
// {width of 4 horizontal dialog units, height of 8 vertical ones}; 1 when
// both are above 0.
int GetUIBaseUnits(int out[2]);
// 1 when the UI font was made here, 0 when it is the stock font (or none yet).
int IsUIFontCreated();

HBRUSH GetBtnFaceBrush();
HBRUSH GetBtnShadowBrush();
HBRUSH GetBtnHighlightBrush();
HBRUSH GetBtnTextBrush();
// The button brush of COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT or
// COLOR_BTNTEXT for drawing: the one above once InitFontsAndBrushes made it,
// before that the cached brush of that colour, so that drawing never paints
// with a null brush; null for another colour.
HBRUSH GetButtonBrush(int colour);

// The system's grey-text colour unless it is 0 or avoid; then grey 128, or
// black when avoid is that grey.
COLORREF GetGrayTextColor(COLORREF avoid);
// WM_SETFONT with the UI font (no redraw) to window and all its descendants.
void SetFontOnChildren(HWND window);

// The pen or brush of an index, made and kept on first use; null for an index
// of no object or an object that could not be made (not kept then).
HGDIOBJ GetSysGdiObject(int index);
// The same object as a temporary object of the class library.
CGdiObject* GetSysGdiCObject(int index);
// The 8 x 8 checkerboard of single pixels in the two colours, as a pattern
// brush (the caller owns it); null when it cannot be made.
HBRUSH CreateHalftoneBrush(COLORREF even, COLORREF odd);

// The application main window's answer to WM_GETLOOKFLAGS; 0 without an
// application object or a main window.
int GetLookFlags();

// The exit-time clean-ups, run by the static owners when the process ends.
void DeleteSysBrushes();
void DeleteSysGdiObjects();
