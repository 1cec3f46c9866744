// The drawing kit: three-dimensional button frames and faces, arrows, and
// bitmap faces whose fixed greys follow the system colours. A kit caches the
// bitmaps it loads from its module, colour-mapped once.
#pragma once
#include <windows.h>

#include "base/memhandle.h"

// A kit is a keyed record list: record 0 holds the module and the colours the
// cached bitmaps were made with, record n the bitmap of resource n.
typedef MemHandle* GdiKit;

// The drawing flags, one word for all the kit's functions.
enum GdiKitFlags : unsigned {
    GDIKIT_LATCHED = 0x1,      // halftone background, drawn pressed
    GDIKIT_PUSHED = 0x2,       // pressed frame, content one pixel right and down
    GDIKIT_DISABLED = 0x4,     // grey or embossed content; with latched: pushed
    GDIKIT_SHADOW_ONLY = 0x8,  // bitmap faces: disabled mask in shadow only
    GDIKIT_FLAT = 0x10,        // no frame unless thin, latched or full asks for one
    GDIKIT_THIN = 0x20,        // one ring; with full, two
    GDIKIT_FULL = 0x40,        // with thin: two rings; alone: one unless disabled
    GDIKIT_ARROW_RIGHT = 0x100,
    GDIKIT_ARROW_DOWN = 0x200,
    GDIKIT_ARROW_LEFT = 0x400,
    GDIKIT_ARROW_UP = 0x800,
    GDIKIT_CORNER = 0x1000,  // bitmap faces: a right triangle in the lower right
    GDIKIT_BAR = 0x4000,     // a bar across the arrow's tip
    GDIKIT_INSET = 0x80000,  // arrow one pixel inside; latched bitmap faces always halftoned
};

// One row of a colour map: the colour in the bitmap, the colour to use in its
// place (filled in by LoadSysColorBitmap), and the system colour index (mode
// 0) or, in any other mode, the colour value itself.
struct SysColorMapRow {
    COLORREF bitmapColour;
    COLORREF useColour;
    DWORD sysColour;
};
enum { GDIKIT_COLOUR_ROWS = 4 };
// Black, dark grey, light grey and white become button text, shadow, face and
// highlight.
extern SysColorMapRow g_gdiKitColourMap[GDIKIT_COLOUR_ROWS];

// A new kit for the bitmap resources of module; null when the shared drawing
// contexts cannot be made.
GdiKit InitGdiKit(HINSTANCE module);
// Frees the kit and its bitmaps (the last kit also the shared contexts); 1.
int TermGdiKit(GdiKit kit);
HINSTANCE GetGdiKitModule(GdiKit kit);
// When the system colours changed since the cached bitmaps were made: keeps
// the new ones, re-makes the halftone brush and flushes the cache.
void RefreshGdiKitColors(GdiKit kit);
// The kit's bitmap of a resource, loaded and kept on first use; null when it
// cannot be loaded. The bitmap belongs to the kit.
HBITMAP GetCachedBitmap(GdiKit kit, UINT bitmapId, SysColorMapRow* colourMap, int mapRows, unsigned flags,
                        int mode);
// A new screen-compatible bitmap of a bitmap resource, the colour-table
// entries that match a map row replaced by its colour; null when the resource
// is missing or not a whole device-independent bitmap. flags is not used.
HBITMAP LoadSysColorBitmap(HINSTANCE module, UINT bitmapId, SysColorMapRow* colourMap, int mapRows,
                           unsigned flags, int mode);
// How many live kits there are (for the library's tests).
int GdiKitCount();

// Fills the box from (left, top) to (right, bottom), right and bottom
// excluded, with brush; nothing when it is empty.
void FillBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush);
// Fills rect with the button face (the halftone when latched) and frames it
// for flags; the rectangle inside the frame to outInner when given.
void Draw3dFrame(HDC dc, const RECT& rect, RECT* outInner, unsigned flags);
// Draw3dFrame, then the arrow of flags centred inside.
void DrawButtonFace(HDC dc, const RECT& rect, unsigned flags);
// Draw3dFrame, the text in the UI font on one line, then a small arrow at
// the right end.
void DrawButtonFaceText(HDC dc, const RECT& rect, unsigned flags, const char* text);
// The filled arrow of flags (right, down, left, up), with a bar at its tip.
void DrawArrow(HDC dc, const RECT& rect, unsigned flags);
// The bitmap of a resource centred in rect (doubled when it is at most half
// the rectangle's size), embossed when disabled, halftoned when latched, with
// a corner glyph for the arrow flags. width and height 0 take the bitmap's.
void DrawBitmapFace(GdiKit kit, HDC dc, const RECT& rect, UINT bitmapId, int xSrc, int ySrc, int width,
                    int height, unsigned flags);
// The chiselled arrow triangle of the bitmap faces.
void DrawArrowGlyph(HDC dc, const RECT& rect, unsigned flags);
