// Owned GDI objects and the selection guards: each object makes the handle
// of its kind with what it was asked for, deletes it when it goes, replaces
// a held handle without leaking it, and the guards put back what was
// selected before them, so that an owned object is never left selected
// (a selected object that is deleted stays alive until it is deselected);
// a memory device context is deleted with its owner and a window's released.
#include <gtest/gtest.h>
#include "platform/afx/afxgdi.h"
#include <cstring>
#include <vector>

namespace {

// A memory device context (with its stock 1 x 1 bitmap) for the test's span.
class MemoryDC {
public:
    MemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDC() { DeleteDC(dc_); }
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

bool Alive(HGDIOBJ h) { return h && GetObjectType(h) != 0; }

LOGPALETTE* TwoColours(std::vector<BYTE>& buf, COLORREF a, COLORREF b) {
    buf.assign(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY), 0);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = {GetRValue(a), GetGValue(a), GetBValue(a), 0};
    lp->palPalEntry[1] = {GetRValue(b), GetGValue(b), GetBValue(b), 0};
    return lp;
}

BOOL MakeFont(CFont& font, int height, const char* face) {
    return font.CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, face);
}

TEST(GdiObjects, EachObjectMakesTheHandleItWasAskedForAndDeletesItWhenItGoes) {
    HGDIOBJ pen, brush, font, palette;
    {
        CPen p(PS_DASHDOT, 3, RGB(0, 0, 255));
        CBrush b(RGB(0, 128, 128));
        CFont f;
        ASSERT_TRUE(MakeFont(f, 20, "Courier New"));
        CPalette pal;
        std::vector<BYTE> buf;
        ASSERT_TRUE(pal.CreatePalette(TwoColours(buf, RGB(1, 2, 3), RGB(4, 5, 6))));
        pen = (HPEN)p;
        brush = (HBRUSH)b;
        font = (HFONT)f;
        palette = (HPALETTE)pal;
        EXPECT_EQ(GetObjectType(pen), (DWORD)OBJ_PEN);
        EXPECT_EQ(GetObjectType(brush), (DWORD)OBJ_BRUSH);
        EXPECT_EQ(GetObjectType(font), (DWORD)OBJ_FONT);
        EXPECT_EQ(GetObjectType(palette), (DWORD)OBJ_PAL);
        EXPECT_EQ(p.GetSafeHandle(), pen) << "the conversion gives the held handle";

        LOGPEN lp = {};
        ASSERT_TRUE(GetObjectA(pen, sizeof lp, &lp));
        EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASHDOT);
        EXPECT_EQ(lp.lopnWidth.x, 3);
        EXPECT_EQ(lp.lopnColor, RGB(0, 0, 255));
        LOGBRUSH lb = {};
        ASSERT_TRUE(GetObjectA(brush, sizeof lb, &lb));
        EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
        EXPECT_EQ(lb.lbColor, RGB(0, 128, 128));
        LOGFONTA lf = {};
        ASSERT_TRUE(GetObjectA(font, sizeof lf, &lf));
        EXPECT_EQ(lf.lfHeight, 20);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_STREQ(lf.lfFaceName, "Courier New");
        PALETTEENTRY e = {};
        ASSERT_EQ(GetPaletteEntries(pal, 1, 1, &e), 1u);
        EXPECT_EQ(e.peRed, 4);

        CFont indirect;
        lf.lfHeight = 31;
        ASSERT_TRUE(indirect.CreateFontIndirect(&lf));
        LOGFONTA back = {};
        GetObjectA((HFONT)indirect, sizeof back, &back);
        EXPECT_EQ(back.lfHeight, 31) << "a font from a description";
    }
    EXPECT_FALSE(Alive(pen)) << "each handle is deleted with its object";
    EXPECT_FALSE(Alive(brush));
    EXPECT_FALSE(Alive(font));
    EXPECT_FALSE(Alive(palette));
}

TEST(GdiObjects, ACreateOnAHeldObjectReplacesItAndDeletesTheOldHandle) {
    std::vector<BYTE> buf;
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(TwoColours(buf, RGB(1, 1, 1), RGB(2, 2, 2))));
    HGDIOBJ first = palette.GetSafeHandle();
    ASSERT_TRUE(palette.CreatePalette(TwoColours(buf, RGB(9, 9, 9), RGB(8, 8, 8))))
        << "a palette can be made again on the same object";
    EXPECT_NE(palette.GetSafeHandle(), first);
    EXPECT_FALSE(Alive(first)) << "the palette it held is deleted, not lost";
    PALETTEENTRY e = {};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 1, &e), 1u);
    EXPECT_EQ(e.peRed, 9) << "the new palette is the one held";

    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ firstPen = pen.GetSafeHandle();
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 2, RGB(255, 255, 255)));
    EXPECT_FALSE(Alive(firstPen));
    CBrush brush(RGB(1, 2, 3));
    HGDIOBJ firstBrush = brush.GetSafeHandle();
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(3, 2, 1)));
    EXPECT_FALSE(Alive(firstBrush));
    CFont font;
    ASSERT_TRUE(MakeFont(font, 10, "Courier New"));
    HGDIOBJ firstFont = font.GetSafeHandle();
    ASSERT_TRUE(MakeFont(font, 12, "Courier New"));
    EXPECT_FALSE(Alive(firstFont));
}

TEST(GdiObjects, AFailedCreateKeepsTheHeldHandle) {
    std::vector<BYTE> buf;
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(TwoColours(buf, RGB(1, 1, 1), RGB(2, 2, 2))));
    HGDIOBJ held = palette.GetSafeHandle();
    EXPECT_FALSE(palette.CreatePalette(nullptr));
    EXPECT_EQ(palette.GetSafeHandle(), held);
    EXPECT_TRUE(Alive(held));

    CFont font;
    EXPECT_FALSE(font.CreateFontIndirect(nullptr));
    EXPECT_EQ(font.GetSafeHandle(), nullptr) << "nothing made, nothing held";
}

TEST(GdiObjects, AttachTakesOnlyIntoAnEmptyObjectAndDetachGivesTheHandleUp) {
    HBRUSH raw = CreateSolidBrush(RGB(5, 5, 5));
    HGDIOBJ kept;
    {
        CBrush brush;
        EXPECT_FALSE(brush.Attach(nullptr));
        ASSERT_TRUE(brush.Attach(raw));
        CBrush other(RGB(6, 6, 6));
        EXPECT_FALSE(other.Attach(raw)) << "an object that holds a handle takes no other";
        kept = other.GetSafeHandle();
        EXPECT_EQ(brush.Detach(), raw);
        EXPECT_EQ(brush.GetSafeHandle(), nullptr);
        EXPECT_FALSE(brush.DeleteObject()) << "nothing left to delete";
    }
    EXPECT_TRUE(Alive(raw)) << "a detached handle is the caller's";
    EXPECT_FALSE(Alive(kept));
    DeleteObject(raw);
}

TEST(SelectGuards, TheObjectSelectedBeforeTheGuardIsSelectedBackWhenItGoes) {
    MemoryDC dc;
    HGDIOBJ stockPen = GetCurrentObject(dc.get(), OBJ_PEN);
    HGDIOBJ stockFont = GetCurrentObject(dc.get(), OBJ_FONT);
    HGDIOBJ black, blue, font;
    {
        CPen blackPen(PS_SOLID, 1, RGB(0, 0, 0)), bluePen(PS_SOLID, 1, RGB(0, 0, 255));
        CFont big;
        ASSERT_TRUE(MakeFont(big, 30, "Courier New"));
        black = blackPen.GetSafeHandle();
        blue = bluePen.GetSafeHandle();
        font = big.GetSafeHandle();
        {
            CSelectObject pen(dc.get(), blackPen);
            EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), black);
            {
                CSelectObject text(dc.get(), big);
                EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_FONT), font);
                EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), black) << "guards of two kinds are apart";
            }
            EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_FONT), stockFont) << "the inner guard restores its font";
            EXPECT_TRUE(pen.Select(bluePen));
            EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), blue)
                << "another pen put in while the guard lives";
            EXPECT_TRUE(pen.Select(blackPen));
            EXPECT_FALSE(pen.Select(nullptr)) << "nothing to select";
            EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), black);
        }
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), stockPen)
            << "the pen from before the guard, not one selected in between";
    }
    // A selected object that is deleted lives on until it is deselected.
    EXPECT_FALSE(Alive(black)) << "the guard deselected the pen before its object deleted it";
    EXPECT_FALSE(Alive(blue));
    EXPECT_FALSE(Alive(font));

    { CSelectObject none(dc.get(), nullptr); }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), stockPen)
        << "a guard that selected nothing restores nothing";
}

TEST(SelectGuards, APaletteIsSelectedForTheGuardsLifetime) {
    MemoryDC dc;
    HGDIOBJ before = GetCurrentObject(dc.get(), OBJ_PAL);
    HGDIOBJ held;
    {
        std::vector<BYTE> buf;
        CPalette palette;
        ASSERT_TRUE(palette.CreatePalette(TwoColours(buf, RGB(1, 1, 1), RGB(2, 2, 2))));
        held = palette.GetSafeHandle();
        {
            CSelectPalette selected(dc.get(), palette);
            EXPECT_TRUE(selected.Selected());
            EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PAL), held);
        }
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PAL), before);
        CSelectPalette none(dc.get(), nullptr);
        EXPECT_FALSE(none.Selected());
    }
    EXPECT_FALSE(Alive(held));
}

TEST(DeviceContexts, AMemoryContextIsDeletedWhenItGoesAndItsBitmapAfterIt) {
    HDC held;
    HGDIOBJ bitmap;
    {
        CBitmap picture;
        ASSERT_TRUE(picture.CreateBitmap(8, 4, 1, 1, nullptr));
        bitmap = picture.GetSafeHandle();
        EXPECT_EQ(GetObjectType(bitmap), (DWORD)OBJ_BITMAP);
        BITMAP bm = {};
        ASSERT_TRUE(GetObjectA(picture, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, 8);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        CDC dc;
        EXPECT_FALSE(dc.DeleteDC()) << "nothing held, nothing deleted";
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        held = dc;
        EXPECT_EQ(GetObjectType(held), (DWORD)OBJ_MEMDC);
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr)) << "a context can be made again on the same owner";
        EXPECT_NE(dc.GetSafeHdc(), held);
        EXPECT_EQ(GetObjectType(held), 0u) << "the context it held is deleted, not lost";
        held = dc;
        CSelectObject selected(dc, picture);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
        CBitmap screenKind;
        ASSERT_TRUE(screenKind.CreateCompatibleBitmap(dc, 3, 2));
        ASSERT_TRUE(GetObjectA(screenKind, sizeof bm, &bm));
        EXPECT_EQ(bm.bmBitsPixel, 1) << "a bitmap of the kind selected into the context";
    }
    EXPECT_EQ(GetObjectType(held), 0u) << "the context is deleted with its owner";
    EXPECT_FALSE(Alive(bitmap)) << "deselected and then deleted, declared before the context and its guard";
}

TEST(DeviceContexts, AWindowsContextIsReleasedWhenItsOwnerGoes) {
    HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(wnd);
    HDC client, whole;
    {
        CClientDC clientDc(wnd);
        CWindowDC windowDc(wnd);
        client = clientDc;
        whole = windowDc.GetSafeHdc();
        ASSERT_TRUE(client);
        ASSERT_TRUE(whole);
        EXPECT_EQ(WindowFromDC(client), wnd);
        EXPECT_EQ(WindowFromDC(whole), wnd);
        CClientDC screen(nullptr);
        EXPECT_TRUE(screen.GetSafeHdc()) << "a null window gives the screen's context";
    }
    EXPECT_EQ(ReleaseDC(wnd, client), 0) << "the client area's context was released already";
    EXPECT_EQ(ReleaseDC(wnd, whole), 0) << "the window's context was released already";
    DestroyWindow(wnd);
}

}  // namespace
