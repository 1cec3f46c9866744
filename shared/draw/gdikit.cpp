#include "shared/draw/gdikit.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "platform/afx/afxgdi.h"
#include "shared/base/listman.h"
#include "shared/draw/uifont.h"

SysColorMapRow g_gdiKitColourMap[GDIKIT_COLOUR_ROWS] = {
    {RGB(0, 0, 0), 0, COLOR_BTNTEXT},
    {RGB(128, 128, 128), 0, COLOR_BTNSHADOW},
    {RGB(192, 192, 192), 0, COLOR_BTNFACE},
    {RGB(255, 255, 255), 0, COLOR_BTNHIGHLIGHT},
};

namespace {

// Record 0 of a kit.
struct KitHeader {
    uint32_t module;
    COLORREF colours[6];  // button text, shadow, face, highlight; highlight; window
    uint32_t colourMode;
};
static_assert(sizeof(KitHeader) == 32, "record 0 is eight 32-bit fields");
const int kKitColours[6] = {COLOR_BTNTEXT,      COLOR_BTNSHADOW, COLOR_BTNFACE,
                            COLOR_BTNHIGHLIGHT, COLOR_HIGHLIGHT, COLOR_WINDOW};
// The only colour mode of this library: bitmaps keep their colours apart from
// the colour map.
const uint32_t kLibraryColourMode = 1;

// Shared by all kits.
CDC g_sourceDc;
CDC g_maskDc;
CBrush g_halftone;
int g_kits = 0;

void MakeHalftone() {
    g_halftone.DeleteObject();
    g_halftone.Attach(CreateHalftoneBrush(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)));
}

// The shared contexts and brush, once no kit uses them.
void FreeShared() {
    g_sourceDc.DeleteDC();
    g_maskDc.DeleteDC();
    g_halftone.DeleteObject();
}

HBRUSH HalftoneBrush() {
    return g_halftone.GetSafeHandle() ? static_cast<HBRUSH>(g_halftone)
                                      : static_cast<HBRUSH>(GetSysGdiObject(SYSGDI_BRUSH_HALFTONE));
}

bool ReadHeader(GdiKit kit, KitHeader& header) {
    return kit && ListManGet(kit, 0, &header, sizeof header) == static_cast<int>(sizeof header);
}

int DeleteCachedBitmap(const void* data, uint32_t key, int length, void* user) {
    if (key != 0 && length == static_cast<int>(sizeof(HBITMAP))) {
        HBITMAP bitmap;
        memcpy(&bitmap, data, sizeof bitmap);
        if (bitmap) DeleteObject(bitmap);
        if (user) static_cast<std::vector<uint32_t>*>(user)->push_back(key);
    }
    return 1;
}

// Deletes every cached bitmap and sets its record to null.
void FlushCache(GdiKit kit) {
    std::vector<uint32_t> keys;
    ListManEnum(kit, DeleteCachedBitmap, &keys);
    HBITMAP none = nullptr;
    for (uint32_t key : keys) ListManPut(kit, key, &none, sizeof none);
}

// One ring of the frame: tl along the top and left edges, br along the
// bottom and right ones.
void Ring(HDC dc, const RECT& r, HBRUSH tl, HBRUSH br) {
    FillBox(dc, r.left, r.top, r.right - 1, r.top + 1, tl);
    FillBox(dc, r.left, r.top, r.left + 1, r.bottom - 1, tl);
    FillBox(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
    FillBox(dc, r.right - 1, r.top, r.right, r.bottom, br);
}

RECT Deflated(RECT r, int by) {
    InflateRect(&r, -by, -by);
    return r;
}

// Rounds up when that leaves at least 2 pixels to size, else down.
int RoundForSize(double value, int size) {
    int up = static_cast<int>(ceil(value));
    return size - up >= 2 ? up : static_cast<int>(floor(value));
}

void PaintArrow(HDC dc, const RECT& rect, unsigned flags, HBRUSH brush) {
    RECT r = rect;
    if (flags & GDIKIT_INSET) r = Deflated(r, 1);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return;
    const bool vertical = flags & (GDIKIT_ARROW_DOWN | GDIKIT_ARROW_UP);
    const bool bar = flags & GDIKIT_BAR;
    // Across and along the arrow's axis.
    int acrossStart = vertical ? r.left : r.top, across = vertical ? width : height;
    int alongStart = vertical ? r.top : r.left, along = vertical ? height : width;
    double ratio = width == 3 || height == 3 ? 0.7 : 0.55;
    int caption = GetSystemMetrics(SM_CYCAPTION);
    int usable = along - (bar ? 2 : 0);
    int half;
    if (ratio * across > caption && caption > 0) {
        acrossStart += (across - caption) / 2;
        across = caption;
        half = across / 2;
    } else {
        half = RoundForSize(ratio * across / 2, across);
    }
    int length = RoundForSize(ratio * usable, usable);
    int g = std::min(half, length);
    if (caption > 0) g = std::min(g, caption / 2);
    if (g <= 0) return;
    int centre = acrossStart + (across + 1) / 2;
    // Lines from the base (2g - 1 long) to the tip (1), with the bar one
    // pixel beyond the tip.
    int first = alongStart + std::max(0, (usable - g) / 2);
    const bool towardsEnd = flags & (GDIKIT_ARROW_DOWN | GDIKIT_ARROW_RIGHT);
    auto line = [&](int step, int from, int to) {  // step along, from/to across (inclusive)
        int at = towardsEnd ? first + step : alongStart + along - 1 - (first - alongStart) - step;
        if (vertical)
            FillBox(dc, from, at, to + 1, at + 1, brush);
        else
            FillBox(dc, at, from, at + 1, to + 1, brush);
    };
    for (int i = 0; i < g; ++i) line(i, centre - g + i, centre + g - 2 - i);
    if (bar) line(g + 1, centre - g, centre + g - 2);
}

int ArrowFlags(unsigned flags) {
    return flags & (GDIKIT_ARROW_RIGHT | GDIKIT_ARROW_DOWN | GDIKIT_ARROW_LEFT | GDIKIT_ARROW_UP);
}

// A one-bit bitmap of the rectangle's size into mask, white outside the
// picture and, inside it at (x, y), white where the picture has one of the
// given colours; false when none could be made.
bool MakeMask(CBitmap& mask, HDC pictureDc, int x, int y, int width, int height, int rectWidth,
              int rectHeight, const COLORREF* white, int whites) {
    if (!mask.CreateBitmap(rectWidth, rectHeight, 1, 1, nullptr)) return false;
    CSelectObject selected(g_maskDc, mask);
    PatBlt(g_maskDc, 0, 0, rectWidth, rectHeight, WHITENESS);
    COLORREF oldBk = GetBkColor(pictureDc);
    for (int i = 0; i < whites; ++i) {
        // A colour-to-mono copy gives white where the source has the
        // background colour.
        SetBkColor(pictureDc, white[i]);
        BitBlt(g_maskDc, x, y, width, height, pictureDc, 0, 0, i == 0 ? SRCCOPY : SRCPAINT);
    }
    SetBkColor(pictureDc, oldBk);
    return true;
}

// Paints brush through mask over the rectangle at (x, y) with a ternary
// raster operation; a mono source reads white as 1 and black as 0.
void PaintThroughMask(HDC dc, int x, int y, int width, int height, HBITMAP mask, HBRUSH brush, DWORD rop) {
    CSelectObject selectedMask(g_maskDc, mask);
    CSelectObject selectedBrush(dc, brush);
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, x, y, width, height, g_maskDc, 0, 0, rop);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
}

}  // namespace

void FillBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
    if (right <= left || bottom <= top) return;
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r, brush);
}

GdiKit InitGdiKit(HINSTANCE module) {
    if (g_kits == 0) {
        if (!g_sourceDc.CreateCompatibleDC(nullptr) || !g_maskDc.CreateCompatibleDC(nullptr)) {
            FreeShared();
            return nullptr;
        }
        MakeHalftone();
    }
    KitHeader header = {};
    header.module = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
    for (int i = 0; i < 6; ++i) header.colours[i] = GetSysColor(kKitColours[i]);
    // A kit without record 0 knows no module and could load nothing.
    GdiKit kit = ListManCreate(0);
    if (kit && ListManPut(kit, 0, &header, sizeof header) != 0) {
        ListManDestroy(kit);
        kit = nullptr;
    }
    if (!kit) {
        if (g_kits == 0) FreeShared();
        return nullptr;
    }
    ++g_kits;
    return kit;
}

int TermGdiKit(GdiKit kit) {
    if (!kit) return 1;
    if (g_kits > 0 && --g_kits == 0) FreeShared();
    ListManPut(kit, 0, nullptr, 0);
    ListManEnum(kit, DeleteCachedBitmap, nullptr);
    ListManDestroy(kit);
    return 1;
}

int GdiKitCount() { return g_kits; }

HINSTANCE GetGdiKitModule(GdiKit kit) {
    KitHeader header;
    return ReadHeader(kit, header) ? reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(header.module))
                                   : nullptr;
}

void RefreshGdiKitColors(GdiKit kit) {
    KitHeader header;
    if (!ReadHeader(kit, header)) return;
    bool changed = false;
    for (int i = 0; i < 6; ++i) {
        COLORREF now = GetSysColor(kKitColours[i]);
        if (header.colours[i] != now) changed = true;
        header.colours[i] = now;
    }
    if (!changed) return;
    ListManPut(kit, 0, &header, sizeof header);
    if (g_kits > 0) MakeHalftone();
    FlushCache(kit);
}

HBITMAP GetCachedBitmap(GdiKit kit, UINT bitmapId, SysColorMapRow* colourMap, int mapRows, unsigned flags,
                        int mode) {
    KitHeader header;
    if (bitmapId == 0 || !ReadHeader(kit, header)) return nullptr;
    RefreshGdiKitColors(kit);
    ReadHeader(kit, header);
    if (header.colourMode != kLibraryColourMode) {
        if (header.colourMode != 0) FlushCache(kit);
        header.colourMode = kLibraryColourMode;
        ListManPut(kit, 0, &header, sizeof header);
    }
    HBITMAP bitmap = nullptr;
    if (ListManGet(kit, bitmapId, &bitmap, sizeof bitmap) == static_cast<int>(sizeof bitmap) && bitmap)
        return bitmap;
    CBitmap loaded;
    loaded.Attach(LoadSysColorBitmap(GetGdiKitModule(kit), bitmapId, colourMap, mapRows, flags, mode));
    bitmap = loaded;
    // Kept by the kit once its record holds it; deleted here when it cannot.
    if (bitmap && ListManPut(kit, bitmapId, &bitmap, sizeof bitmap) != 0) return nullptr;
    return static_cast<HBITMAP>(loaded.Detach());
}

HBITMAP LoadSysColorBitmap(HINSTANCE module, UINT bitmapId, SysColorMapRow* colourMap, int mapRows,
                           unsigned /*flags*/, int mode) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(bitmapId), reinterpret_cast<LPCSTR>(RT_BITMAP));
    if (!found) return nullptr;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    BITMAPINFOHEADER* info = reinterpret_cast<BITMAPINFOHEADER*>(copy.data());
    const int bits = info->biBitCount;
    if (info->biSize < sizeof(BITMAPINFOHEADER) || info->biSize > size || info->biWidth <= 0 ||
        info->biHeight == 0 || info->biPlanes != 1 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return nullptr;
    // The colour table holds biClrUsed entries, else the full table of a
    // palette bitmap, else none; bit masks come first when the header does
    // not carry them.
    const uint64_t fullTable = bits <= 8 ? (1u << bits) : 0;
    const uint64_t entries = info->biClrUsed ? info->biClrUsed : fullTable;
    const uint64_t masks = info->biCompression == BI_BITFIELDS && info->biSize == sizeof(BITMAPINFOHEADER)
                               ? 3 * sizeof(DWORD)
                               : 0;
    const uint64_t pixelsAt = info->biSize + masks + entries * sizeof(RGBQUAD);
    const uint64_t rows =
        static_cast<uint64_t>(info->biHeight < 0 ? -static_cast<int64_t>(info->biHeight) : info->biHeight);
    const uint64_t stride = (static_cast<uint64_t>(info->biWidth) * bits + 31) / 32 * 4;
    uint64_t pixelBytes;
    if (info->biCompression == BI_RGB || info->biCompression == BI_BITFIELDS)
        pixelBytes = stride * rows;
    else if ((info->biCompression == BI_RLE8 && bits == 8) || (info->biCompression == BI_RLE4 && bits == 4))
        pixelBytes = info->biSizeImage;
    else
        return nullptr;
    if (pixelsAt > size || pixelBytes > size - pixelsAt) return nullptr;

    for (int row = 0; row < mapRows; ++row) {
        COLORREF use = mode == 0 ? GetSysColor(static_cast<int>(colourMap[row].sysColour))
                                 : static_cast<COLORREF>(colourMap[row].sysColour);
        colourMap[row].useColour = use;
    }
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(copy.data() + info->biSize + masks);
    const uint64_t mapped = std::min<uint64_t>(entries, 16);
    for (uint64_t i = 0; i < mapped; ++i) {
        COLORREF entry = RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        for (int row = 0; row < mapRows; ++row) {
            if ((colourMap[row].bitmapColour & 0xFFFFFF) == entry) {
                COLORREF use = colourMap[row].useColour;
                table[i] = RGBQUAD{GetBValue(use), GetGValue(use), GetRValue(use), 0};
                break;
            }
        }
    }

    CClientDC screen(nullptr);
    CBitmap bitmap;
    if (bitmap.CreateCompatibleBitmap(screen, info->biWidth, static_cast<int>(rows)) &&
        SetDIBits(screen, bitmap, 0, static_cast<UINT>(rows), copy.data() + pixelsAt,
                  reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS) == 0)
        bitmap.DeleteObject();
    return static_cast<HBITMAP>(bitmap.Detach());
}

void Draw3dFrame(HDC dc, const RECT& rect, RECT* outInner, unsigned flags) {
    const bool disabled = flags & GDIKIT_DISABLED;
    bool latched = flags & GDIKIT_LATCHED;
    bool pushed = flags & GDIKIT_PUSHED;
    if (disabled && latched) {
        latched = false;
        pushed = true;
    }
    const bool pressed = pushed || latched;
    FillRect(dc, &rect, latched ? HalftoneBrush() : GetButtonBrush(COLOR_BTNFACE));

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    int rings = 0;
    const bool thin = flags & GDIKIT_THIN, flat = flags & GDIKIT_FLAT, full = flags & GDIKIT_FULL;
    if ((!thin && !flat) || (thin && full)) {
        if (!pressed || disabled) {
            Ring(dc, rect, GetButtonBrush(COLOR_BTNHIGHLIGHT), black);
            Ring(dc, Deflated(rect, 1), GetButtonBrush(COLOR_BTNFACE), GetButtonBrush(COLOR_BTNSHADOW));
        } else {
            Ring(dc, rect, black, GetButtonBrush(COLOR_BTNHIGHLIGHT));
            Ring(dc, Deflated(rect, 1), GetButtonBrush(COLOR_BTNSHADOW), GetButtonBrush(COLOR_BTNFACE));
        }
        rings = 2;
    } else if (thin || latched || (full && !disabled)) {
        if (pressed)
            Ring(dc, rect, GetButtonBrush(COLOR_BTNSHADOW), GetButtonBrush(COLOR_BTNHIGHLIGHT));
        else
            Ring(dc, rect, GetButtonBrush(COLOR_BTNHIGHLIGHT), GetButtonBrush(COLOR_BTNSHADOW));
        rings = 1;
    }
    if (outInner) {
        *outInner = Deflated(rect, rings ? rings : 1);
        if (pushed) OffsetRect(outInner, 1, 1);
    }
}

void DrawArrow(HDC dc, const RECT& rect, unsigned flags) {
    if (!ArrowFlags(flags)) return;
    if (flags & GDIKIT_DISABLED) {
        RECT moved = rect;
        OffsetRect(&moved, 1, 1);
        PaintArrow(dc, moved, flags, GetButtonBrush(COLOR_BTNHIGHLIGHT));
        PaintArrow(dc, rect, flags, GetButtonBrush(COLOR_BTNSHADOW));
    } else {
        PaintArrow(dc, rect, flags, GetButtonBrush(COLOR_BTNTEXT));
    }
}

void DrawButtonFace(HDC dc, const RECT& rect, unsigned flags) {
    RECT inner;
    Draw3dFrame(dc, rect, &inner, flags);
    if (flags & GDIKIT_THIN) inner = Deflated(inner, 1);
    DrawArrow(dc, inner, flags);
}

void DrawButtonFaceText(HDC dc, const RECT& rect, unsigned flags, const char* text) {
    RECT inner;
    Draw3dFrame(dc, rect, &inner, flags);
    {
        CSelectObject font(dc, GetUIFont());
        COLORREF face = GetSysColor(COLOR_BTNFACE);
        COLORREF oldBk = SetBkColor(dc, face);
        COLORREF oldText = SetTextColor(
            dc, flags & GDIKIT_DISABLED ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
        RECT textRect = inner;
        textRect.left += 4;
        if (text) DrawTextA(dc, text, -1, &textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBk);
    }
    RECT arrow;
    arrow.left = inner.right - 12;
    arrow.top = inner.top + (inner.bottom - inner.top - 8) / 2;
    arrow.right = arrow.left + 8;
    arrow.bottom = arrow.top + 8;
    DrawArrow(dc, arrow, flags);
}

void DrawArrowGlyph(HDC dc, const RECT& rect, unsigned flags) {
    const int side = std::min(rect.right - rect.left, rect.bottom - rect.top);
    if (side <= 0) return;
    const bool disabled = flags & GDIKIT_DISABLED;
    // A triangle of two-pixel steps pointing along dir, shrunk by step steps
    // and moved by shift pixels towards its tip.
    auto triangle = [&](unsigned dir, int step, int shift, HBRUSH brush) {
        if (dir == GDIKIT_CORNER) {
            for (int col = 2 * step; col < side; ++col) {
                int x = rect.left + col, height = col + 1 - 2 * step;
                FillBox(dc, x, rect.top + side - height, x + 1, rect.top + side, brush);
            }
            return;
        }
        int rowsTotal = (side + 1) / 2;  // the base is side long, two pixels shorter per row pair
        for (int row = 0; row < rowsTotal; ++row) {
            int inset = (row / 2) * 2 + 2 * step;
            if (2 * inset >= side) break;
            int from = inset, to = side - inset;  // across, exclusive end
            int at = row + shift + step;          // along, from the base
            if (at >= side) break;
            switch (dir) {
                case GDIKIT_ARROW_DOWN:
                    FillBox(dc, rect.left + from, rect.top + at, rect.left + to, rect.top + at + 1, brush);
                    break;
                case GDIKIT_ARROW_UP:
                    FillBox(dc, rect.left + from, rect.top + side - 1 - at, rect.left + to,
                            rect.top + side - at, brush);
                    break;
                case GDIKIT_ARROW_RIGHT:
                    FillBox(dc, rect.left + at, rect.top + from, rect.left + at + 1, rect.top + to, brush);
                    break;
                default:  // left
                    FillBox(dc, rect.left + side - 1 - at, rect.top + from, rect.left + side - at,
                            rect.top + to, brush);
                    break;
            }
        }
    };
    unsigned dir = 0;
    for (unsigned bit :
         {GDIKIT_ARROW_RIGHT, GDIKIT_ARROW_DOWN, GDIKIT_ARROW_LEFT, GDIKIT_ARROW_UP, GDIKIT_CORNER}) {
        if (flags & bit) {
            dir = bit;
            break;
        }
    }
    if (!dir) return;
    triangle(dir, 0, 0, GetButtonBrush(COLOR_BTNHIGHLIGHT));
    triangle(dir, 1, disabled ? 0 : 1,
             disabled ? GetButtonBrush(COLOR_BTNSHADOW) : GetButtonBrush(COLOR_BTNTEXT));
}

void DrawBitmapFace(GdiKit kit, HDC dc, const RECT& rect, UINT bitmapId, int xSrc, int ySrc, int width,
                    int height, unsigned flags) {
    if ((flags & GDIKIT_DISABLED) && (flags & GDIKIT_LATCHED))
        flags = (flags & ~GDIKIT_LATCHED) | GDIKIT_PUSHED;
    const int rectWidth = rect.right - rect.left, rectHeight = rect.bottom - rect.top;
    if (rectWidth <= 0 || rectHeight <= 0 || !g_sourceDc.GetSafeHdc()) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);

    HBITMAP bitmap = GetCachedBitmap(kit, bitmapId, g_gdiKitColourMap, GDIKIT_COLOUR_ROWS, flags, 0);
    BITMAP bm;
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm) == sizeof bm) {
        if (width <= 0) width = bm.bmWidth;
        if (height <= 0) height = bm.bmHeight;
        const bool doubled = width <= rectWidth / 2 && height <= rectHeight / 2;
        const int w = doubled ? 2 * width : width, h = doubled ? 2 * height : height;
        const int x = (rectWidth - w) / 2, y = (rectHeight - h) / 2;

        // The picture at its drawn size, in a bitmap of the screen's kind.
        CBitmap picture;
        {
            CClientDC screen(nullptr);
            picture.CreateCompatibleBitmap(screen, w, h);
        }
        CDC pictureDc;
        pictureDc.CreateCompatibleDC(nullptr);
        CSelectObject selectedPicture(pictureDc, picture);
        {
            CSelectObject selectedSource(g_sourceDc, bitmap);
            SetStretchBltMode(pictureDc, COLORONCOLOR);
            StretchBlt(pictureDc, 0, 0, w, h, g_sourceDc, xSrc, ySrc, width, height, SRCCOPY);
        }

        const COLORREF face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        CBitmap embossMask;
        auto makeEmbossMask = [&]() {
            const COLORREF whites[2] = {face, highlight};
            MakeMask(embossMask, pictureDc, x, y, w, h, rectWidth, rectHeight, whites, 2);
        };
        const DWORD kBrushWhereBlack = 0xB8074A, kBrushWhereWhite = 0xE20746;
        if (flags & (GDIKIT_DISABLED | GDIKIT_SHADOW_ONLY)) {
            makeEmbossMask();
            if (embossMask.GetSafeHandle()) {
                if (!(flags & GDIKIT_SHADOW_ONLY))
                    PaintThroughMask(dc, rect.left + 1, rect.top + 1, rectWidth, rectHeight, embossMask,
                                     GetButtonBrush(COLOR_BTNHIGHLIGHT), kBrushWhereBlack);
                PaintThroughMask(dc, rect.left, rect.top, rectWidth, rectHeight, embossMask,
                                 GetButtonBrush(COLOR_BTNSHADOW), kBrushWhereBlack);
            }
        } else {
            BitBlt(dc, rect.left + x, rect.top + y, w, h, pictureDc, 0, 0, SRCCOPY);
        }
        if (flags & GDIKIT_LATCHED) {
            CBitmap latchMask;
            if ((flags & GDIKIT_INSET) || GetSysColor(COLOR_BTNSHADOW) == GetSysColor(COLOR_BTNTEXT)) {
                if (!embossMask.GetSafeHandle()) makeEmbossMask();
                latchMask.Attach(embossMask.Detach());
            } else {
                MakeMask(latchMask, pictureDc, x, y, w, h, rectWidth, rectHeight, &face, 1);
            }
            if (latchMask.GetSafeHandle())
                PaintThroughMask(dc, rect.left, rect.top, rectWidth, rectHeight, latchMask, HalftoneBrush(),
                                 kBrushWhereWhite);
        }
    }

    if (flags &
        (GDIKIT_ARROW_RIGHT | GDIKIT_ARROW_DOWN | GDIKIT_ARROW_LEFT | GDIKIT_ARROW_UP | GDIKIT_CORNER)) {
        int s = GetUICharHeight() * 2 / 3;
        s &= ~1;
        const int smaller = std::min(rectWidth, rectHeight);
        RECT square;
        if (4 * s / 3 < smaller - 2) {
            const int inset = std::min(s / 3, 1);
            square = {rect.right - inset - s, rect.bottom - inset - s, rect.right - inset,
                      rect.bottom - inset};
        } else {
            const int side = smaller - 2;
            square = {rect.right - 1 - side, rect.bottom - 1 - side, rect.right - 1, rect.bottom - 1};
        }
        DrawArrowGlyph(dc, square, flags);
    }
    RestoreDC(dc, saved);
}
