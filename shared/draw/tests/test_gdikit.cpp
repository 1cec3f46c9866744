// The drawing kit drawn into a DIB section and read back pixel by pixel:
// frames for the flag words, arrows, bitmap faces, and the colour-mapped
// loading of bitmaps of every colour-table kind.
#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "shared/draw/gdikit.h"
#include "shared/dialogs/libinit.h"
#include "shared/base/listman.h"
#include "base/memhandle.h"
#include "shared/tests/fatal_boxes.h"
#include "shared/tests/canvas.h"
#include "shared/tests/resource.h"
#include "shared/draw/uifont.h"

using drawtest::Canvas;
using drawtest::Hex;
using drawtest::kBackdrop;

namespace {

COLORREF Sys(int index) { return GetSysColor(index); }
const COLORREF kBlack = RGB(0, 0, 0);

class GdiKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitFontsAndBrushes());
        kit_ = InitGdiKit(GetModuleHandleA(nullptr));
        ASSERT_TRUE(kit_);
        ASSERT_NE(Sys(COLOR_BTNFACE), Sys(COLOR_BTNHIGHLIGHT)) << "the checks tell these colours apart";
        ASSERT_NE(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNTEXT));
    }
    void TearDown() override { TermGdiKit(kit_); }
    GdiKit kit_ = nullptr;
};

// ---------------------------------------------------------------- frames

enum Ring { H, S, F, K, None };
COLORREF RingColour(Ring r) {
    switch (r) {
        case H:
            return Sys(COLOR_BTNHIGHLIGHT);
        case S:
            return Sys(COLOR_BTNSHADOW);
        case F:
            return Sys(COLOR_BTNFACE);
        case K:
            return kBlack;
        default:
            return kBackdrop;
    }
}

struct FrameCase {
    unsigned flags;
    Ring outerTl, outerBr, innerTl, innerBr;  // None: the ring is face
    bool halftone;                            // the inside is the checkerboard
    int inset;                                // of the inner rectangle, before a push
    bool moved;                               // the inner rectangle moved right and down
};

TEST_F(GdiKitTest, FramesPaintTheirRingsForEveryFlagWord) {
    const FrameCase cases[] = {
        {0x00, H, K, F, S, false, 2, false},  // raised full frame
        {0x02, K, H, S, F, false, 2, true},   // pushed: sunken
        {0x01, K, H, S, F, true, 2, false},   // latched: sunken over the halftone
        {0x04, H, K, F, S, false, 2, false},  // disabled: raised
        {0x06, H, K, F, S, false, 2, true},   // disabled and pushed: raised
        {0x05, H, K, F, S, false, 2, true},   // disabled and latched: pushed, no halftone
        {0x40, H, K, F, S, false, 2, false},  // full alone without flat: two rings
        {0x60, H, K, F, S, false, 2, false},  // thin and full: two rings
        {0x62, K, H, S, F, false, 2, true},
        {0x20, H, S, None, None, false, 1, false},  // thin: one ring
        {0x22, S, H, None, None, false, 1, true},
        {0x24, H, S, None, None, false, 1, false},        // thin and disabled: still one ring
        {0x30, H, S, None, None, false, 1, false},        // flat and thin
        {0x50, H, S, None, None, false, 1, false},        // flat and full: one ring
        {0x54, None, None, None, None, false, 1, false},  // flat, full, disabled: none
        {0x11, S, H, None, None, true, 1, false},         // flat and latched: one sunken ring
        {0x10, None, None, None, None, false, 1, false},  // flat: no frame
        {0x12, None, None, None, None, false, 1, true},   // flat and pushed: no frame, moved
    };
    for (const FrameCase& c : cases) {
        Canvas canvas(30, 30);
        ASSERT_TRUE(canvas.ok());
        RECT rect = {5, 5, 25, 25}, inner = {};
        Draw3dFrame(canvas.dc(), rect, &inner, c.flags);
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        auto ring = [&](Ring r) { return Hex(r == None ? RingColour(F) : RingColour(r)); };
        if (!c.halftone || c.outerTl != None) {
            EXPECT_EQ(Hex(canvas.At(15, 5)), ring(c.outerTl)) << "outer top";
            EXPECT_EQ(Hex(canvas.At(5, 15)), ring(c.outerTl)) << "outer left";
            EXPECT_EQ(Hex(canvas.At(15, 24)), ring(c.outerBr)) << "outer bottom";
            EXPECT_EQ(Hex(canvas.At(24, 15)), ring(c.outerBr)) << "outer right";
        }
        if (!c.halftone) {
            EXPECT_EQ(Hex(canvas.At(15, 6)), ring(c.innerTl)) << "inner top";
            EXPECT_EQ(Hex(canvas.At(6, 15)), ring(c.innerTl)) << "inner left";
            EXPECT_EQ(Hex(canvas.At(15, 23)), ring(c.innerBr)) << "inner bottom";
            EXPECT_EQ(Hex(canvas.At(23, 15)), ring(c.innerBr)) << "inner right";
            EXPECT_EQ(Hex(canvas.At(15, 15)), Hex(Sys(COLOR_BTNFACE))) << "the face";
        } else {
            COLORREF a = canvas.At(15, 15), b = canvas.At(16, 15), below = canvas.At(15, 16);
            EXPECT_NE(a, b) << "a checkerboard of single pixels";
            EXPECT_EQ(a, below == a ? a : canvas.At(16, 16));
            EXPECT_THAT((std::vector<COLORREF>{a, b}),
                        testing::UnorderedElementsAre(Sys(COLOR_BTNFACE), Sys(COLOR_BTNHIGHLIGHT)));
        }
        EXPECT_EQ(Hex(canvas.At(4, 4)), Hex(kBackdrop)) << "nothing outside the rectangle";
        int shift = c.moved ? 1 : 0;
        EXPECT_EQ(inner.left, 5 + c.inset + shift);
        EXPECT_EQ(inner.top, 5 + c.inset + shift);
        EXPECT_EQ(inner.right, 25 - c.inset + shift);
        EXPECT_EQ(inner.bottom, 25 - c.inset + shift);
    }
}

TEST_F(GdiKitTest, DrawingLeavesTheContextsObjectsAndColoursAsTheyWere) {
    Canvas canvas(60, 40);
    HDC dc = canvas.dc();
    SetBkColor(dc, RGB(1, 2, 3));
    SetTextColor(dc, RGB(4, 5, 6));
    HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH), pen = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    RECT rect = {0, 0, 60, 20};
    DrawButtonFaceText(dc, rect, 0x201, "More");
    DrawButtonFace(dc, RECT{0, 20, 20, 40}, 0x206);
    DrawBitmapFace(kit_, dc, RECT{20, 20, 60, 40}, IDB_TEST_FACE16, 0, 0, 0, 0, 0x805);
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    RECT clip;
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION) << "no clipping left behind";
    EXPECT_EQ(clip.right, 60);
}

// ---------------------------------------------------------------- arrows

// The arrow's pixels of one colour as lines across its axis, from the
// rectangle's start along the axis: the length of each line (0 where none).
std::vector<int> Lines(const Canvas& canvas, const RECT& r, bool vertical, COLORREF colour) {
    std::vector<int> lines;
    int alongFrom = vertical ? r.top : r.left, alongTo = vertical ? r.bottom : r.right;
    int acrossFrom = vertical ? r.left : r.top, acrossTo = vertical ? r.right : r.bottom;
    for (int a = alongFrom; a < alongTo; ++a) {
        int n = 0;
        for (int c = acrossFrom; c < acrossTo; ++c)
            n += (vertical ? canvas.At(c, a) : canvas.At(a, c)) == colour;
        lines.push_back(n);
    }
    return lines;
}

std::vector<int> Trimmed(std::vector<int> v) {
    while (!v.empty() && v.back() == 0) v.pop_back();
    while (!v.empty() && v.front() == 0) v.erase(v.begin());
    return v;
}

TEST_F(GdiKitTest, ArrowsPointTheirWayWithTheBarBeyondTheTip) {
    struct Case {
        unsigned flags;
        bool vertical, towardsEnd;
    } cases[] = {{0x100, false, true}, {0x200, true, true}, {0x400, false, false}, {0x800, true, false}};
    for (const Case& c : cases) {
        for (bool bar : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << (bar ? " with bar" : ""));
            Canvas canvas(20, 20);
            RECT r = {2, 2, 18, 18};
            FillRect(canvas.dc(), &r, GetBtnFaceBrush());
            DrawArrow(canvas.dc(), r, c.flags | (bar ? 0x4000 : 0));
            std::vector<int> lines = Trimmed(Lines(canvas, r, c.vertical, Sys(COLOR_BTNTEXT)));
            if (!c.towardsEnd) std::reverse(lines.begin(), lines.end());
            ASSERT_GE(lines.size(), 3u);
            std::vector<int> body = lines;
            if (bar) {
                // The bar: as long as the base, one empty line after the tip.
                ASSERT_GE(body.size(), 3u);
                EXPECT_EQ(body.back(), body.front());
                EXPECT_EQ(body[body.size() - 2], 0);
                body.resize(body.size() - 2);
            }
            int g = static_cast<int>(body.size());
            for (int i = 0; i < g; ++i)
                EXPECT_EQ(body[i], 2 * (g - i) - 1) << "line " << i << " from the base";
            // Centred across: the base (the longest line) starts g pixels
            // before the rectangle's middle.
            int base = -1, longest = 0;
            for (int a = 2; a < 18; ++a) {
                int n = 0, start = -1;
                for (int x = 2; x < 18; ++x) {
                    if ((c.vertical ? canvas.At(x, a) : canvas.At(a, x)) == Sys(COLOR_BTNTEXT)) {
                        if (start < 0) start = x;
                        ++n;
                    }
                }
                if (n > longest) {
                    longest = n;
                    base = start;
                }
            }
            EXPECT_EQ(base, 2 + (16 + 1) / 2 - g);
        }
    }
}

TEST_F(GdiKitTest, AThreePixelHighRectangleTakesTheLargerRatio) {
    // 0.7 x 3 gives two lines; 0.55 would give one.
    Canvas canvas(20, 5);
    RECT r = {0, 1, 20, 4};
    FillRect(canvas.dc(), &r, GetBtnFaceBrush());
    DrawArrow(canvas.dc(), r, 0x200);
    EXPECT_EQ(Trimmed(Lines(canvas, r, true, Sys(COLOR_BTNTEXT))), (std::vector<int>{3, 1}));
    Canvas five(20, 5);
    RECT r5 = {0, 0, 20, 5};
    DrawArrow(five.dc(), r5, 0x200);
    EXPECT_EQ(Trimmed(Lines(five, r5, true, Sys(COLOR_BTNTEXT))), (std::vector<int>{5, 3, 1}));
}

TEST_F(GdiKitTest, ADisabledArrowIsShadowOverHighlightOnePixelDown) {
    Canvas canvas(20, 20);
    RECT r = {2, 2, 18, 18};
    FillRect(canvas.dc(), &r, GetBtnFaceBrush());
    DrawArrow(canvas.dc(), r, 0x204);
    std::vector<int> shadow = Trimmed(Lines(canvas, r, true, Sys(COLOR_BTNSHADOW)));
    EXPECT_TRUE(Trimmed(Lines(canvas, r, true, Sys(COLOR_BTNTEXT))).empty()) << "no button text";
    ASSERT_FALSE(shadow.empty());
    for (size_t i = 1; i < shadow.size(); ++i) EXPECT_EQ(shadow[i], shadow[i - 1] - 2);
    // The highlight copy shows below the tip and right of the base.
    std::vector<int> all = Lines(canvas, r, true, Sys(COLOR_BTNHIGHLIGHT));
    int lastShadow = 0;
    std::vector<int> shadowRows = Lines(canvas, r, true, Sys(COLOR_BTNSHADOW));
    for (size_t i = 0; i < shadowRows.size(); ++i)
        if (shadowRows[i]) lastShadow = static_cast<int>(i);
    EXPECT_EQ(all[lastShadow + 1], 1) << "the highlight tip one pixel below the shadow tip";
}

TEST_F(GdiKitTest, AButtonFaceCentresItsArrowInsideTheFrame) {
    Canvas canvas(24, 24);
    RECT r = {0, 0, 24, 24};
    DrawButtonFace(canvas.dc(), r, 0x800);
    RECT inner = {2, 2, 22, 22};
    std::vector<int> lines = Lines(canvas, inner, true, Sys(COLOR_BTNTEXT));
    std::vector<int> body = Trimmed(lines);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.front(), 1) << "an up arrow's tip comes first";
    int before =
        static_cast<int>(std::find_if(lines.begin(), lines.end(), [](int n) { return n; }) - lines.begin());
    int after = static_cast<int>(lines.size()) - before - static_cast<int>(body.size());
    EXPECT_LE(std::abs(before - after), 1) << "centred along the axis";
}

TEST_F(GdiKitTest, ATextFaceWritesItsTextAndASmallArrowAtTheRightEnd) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    DeleteSysBrushes();
    InitFontsAndBrushes();
    struct Case {
        unsigned flags;
        COLORREF text;
    } cases[] = {{0x200, Sys(COLOR_BTNTEXT)}, {0x204, Sys(COLOR_GRAYTEXT)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        Canvas canvas(80, 20);
        DrawButtonFaceText(canvas.dc(), RECT{0, 0, 80, 20}, c.flags, "More");
        // The inner rectangle is (2, 2, 78, 18): text from x = 6, the arrow's
        // 8 x 8 box from x = 66.
        int inText = 0, beforeText = 0, inArrow = 0;
        for (int y = 2; y < 18; ++y) {
            for (int x = 2; x < 6; ++x) beforeText += canvas.At(x, y) != Sys(COLOR_BTNFACE);
            for (int x = 6; x < 60; ++x) inText += canvas.At(x, y) == c.text;
        }
        for (int y = 6; y < 14; ++y)
            for (int x = 66; x < 74; ++x) inArrow += canvas.At(x, y) != Sys(COLOR_BTNFACE);
        EXPECT_GT(inText, 0) << "the text in its colour";
        EXPECT_EQ(beforeText, 0) << "the text starts 4 pixels into the face";
        EXPECT_GT(inArrow, 0) << "the arrow at the right end";
        EXPECT_EQ(Hex(canvas.At(40, 0)), Hex(Sys(COLOR_BTNHIGHLIGHT))) << "inside a raised frame";
    }
}

// ---------------------------------------------------------- bitmap faces

TEST_F(GdiKitTest, ABitmapFaceIsDoubledWhenAtMostHalfTheButtonElseCentredAsItIs) {
    const COLORREF highlight = Sys(COLOR_BTNHIGHLIGHT), face = Sys(COLOR_BTNFACE), text = Sys(COLOR_BTNTEXT);
    {
        Canvas canvas(40, 40);
        DrawBitmapFace(kit_, canvas.dc(), RECT{0, 0, 40, 40}, IDB_TEST_FACE16, 0, 0, 0, 0, 0);
        EXPECT_EQ(Hex(canvas.At(4, 4)), Hex(highlight)) << "the white top row, mapped, doubled at (4, 4)";
        EXPECT_EQ(Hex(canvas.At(35, 5)), Hex(highlight));
        EXPECT_EQ(Hex(canvas.At(3, 4)), Hex(kBackdrop));
        EXPECT_EQ(Hex(canvas.At(36, 4)), Hex(kBackdrop));
        EXPECT_EQ(Hex(canvas.At(4, 6)), Hex(face)) << "light grey becomes the face";
        EXPECT_EQ(Hex(canvas.At(12, 12)), Hex(text)) << "black becomes button text";
        EXPECT_EQ(Hex(canvas.At(27, 27)), Hex(text));
        EXPECT_EQ(Hex(canvas.At(11, 12)), Hex(face));
        EXPECT_EQ(Hex(canvas.At(28, 28)), Hex(face));
        EXPECT_EQ(Hex(canvas.At(4, 36)), Hex(kBackdrop));
    }
    {
        Canvas canvas(30, 30);
        DrawBitmapFace(kit_, canvas.dc(), RECT{0, 0, 30, 30}, IDB_TEST_FACE16, 0, 0, 0, 0, 0);
        EXPECT_EQ(Hex(canvas.At(7, 7)), Hex(highlight)) << "its own size at (7, 7)";
        EXPECT_EQ(Hex(canvas.At(22, 7)), Hex(highlight));
        EXPECT_EQ(Hex(canvas.At(23, 7)), Hex(kBackdrop));
        EXPECT_EQ(Hex(canvas.At(6, 7)), Hex(kBackdrop));
        EXPECT_EQ(Hex(canvas.At(7, 8)), Hex(face));
        EXPECT_EQ(Hex(canvas.At(11, 11)), Hex(text));
        EXPECT_EQ(Hex(canvas.At(18, 18)), Hex(text));
        EXPECT_EQ(Hex(canvas.At(19, 19)), Hex(face));
    }
}

TEST_F(GdiKitTest, ADisabledBitmapFaceIsEmbossed) {
    const COLORREF highlight = Sys(COLOR_BTNHIGHLIGHT), shadow = Sys(COLOR_BTNSHADOW);
    struct Case {
        unsigned flags;
        COLORREF belowRight;  // just outside the square's lower-right corner
    } cases[] = {{0x4, highlight}, {0x8, kBackdrop}, {0xC, kBackdrop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        Canvas canvas(30, 30);
        DrawBitmapFace(kit_, canvas.dc(), RECT{0, 0, 30, 30}, IDB_TEST_FACE16, 0, 0, 0, 0, c.flags);
        EXPECT_EQ(Hex(canvas.At(11, 11)), Hex(shadow)) << "the dark square in shadow";
        EXPECT_EQ(Hex(canvas.At(18, 18)), Hex(shadow));
        EXPECT_EQ(Hex(canvas.At(19, 19)), Hex(c.belowRight)) << "the highlight copy one pixel down";
        EXPECT_EQ(Hex(canvas.At(7, 7)), Hex(kBackdrop)) << "white and face pixels keep what was there";
        EXPECT_EQ(Hex(canvas.At(7, 9)), Hex(kBackdrop));
    }
}

TEST_F(GdiKitTest, ALatchedBitmapFaceDithersTheFaceAroundAndInsideThePicture) {
    Canvas canvas(30, 30);
    DrawBitmapFace(kit_, canvas.dc(), RECT{0, 0, 30, 30}, IDB_TEST_FACE16, 0, 0, 0, 0, 0x1);
    auto dithered = [&](int x, int y) {
        std::vector<COLORREF> pair = {canvas.At(x, y), canvas.At(x + 1, y)};
        return testing::Matches(testing::UnorderedElementsAre(Sys(COLOR_BTNFACE), Sys(COLOR_BTNHIGHLIGHT)))(
            pair);
    };
    EXPECT_TRUE(dithered(1, 1)) << "around the picture";
    EXPECT_TRUE(dithered(8, 9)) << "the picture's face pixels";
    EXPECT_EQ(Hex(canvas.At(12, 12)), Hex(Sys(COLOR_BTNTEXT))) << "the picture's dark pixels stay";
    EXPECT_EQ(Hex(canvas.At(10, 7)), Hex(Sys(COLOR_BTNHIGHLIGHT))) << "its white row stays";
    EXPECT_EQ(Hex(canvas.At(11, 7)), Hex(Sys(COLOR_BTNHIGHLIGHT)));
}

TEST_F(GdiKitTest, ArrowFlagsAddTheGlyphInTheLowerRightCorner) {
    // The glyph's size comes from the UI font's character height.
    drawtest::ResourceModule sorvres("sorvres.dll");
    DeleteSysBrushes();
    InitFontsAndBrushes();
    ASSERT_GT(GetUICharHeight(), 0);
    Canvas plain(30, 30), arrow(30, 30);
    DrawBitmapFace(kit_, plain.dc(), RECT{0, 0, 30, 30}, IDB_TEST_FACE16, 0, 0, 0, 0, 0);
    DrawBitmapFace(kit_, arrow.dc(), RECT{0, 0, 30, 30}, IDB_TEST_FACE16, 0, 0, 0, 0, 0x200);
    int changedLowerRight = 0, changedElsewhere = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (plain.At(x, y) != arrow.At(x, y))
                (x >= 15 && y >= 15 ? changedLowerRight : changedElsewhere)++;
    EXPECT_GT(changedLowerRight, 0);
    EXPECT_EQ(changedElsewhere, 0);
}

TEST_F(GdiKitTest, AMissingBitmapDrawsNothing) {
    Canvas canvas(30, 30);
    DrawBitmapFace(kit_, canvas.dc(), RECT{0, 0, 30, 30}, 9999, 0, 0, 0, 0, 0);
    EXPECT_EQ(Hex(canvas.At(15, 15)), Hex(kBackdrop));
}

// ------------------------------------------------------ colour-mapped bitmaps

// The bitmap's pixels, top row first, as COLORREFs.
std::vector<COLORREF> Pixels(HBITMAP bitmap, int* width = nullptr) {
    BITMAP bm;
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != sizeof bm) return {};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> raw(bm.bmWidth * bm.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, bm.bmHeight, raw.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    std::vector<COLORREF> out;
    for (DWORD p : raw) out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    if (width) *width = bm.bmWidth;
    return out;
}

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kYellow = RGB(255, 255, 0);

// A map in colour-value mode: black red, dark grey yellow, light grey blue,
// white green.
struct ValueMap {
    SysColorMapRow rows[4] = {{RGB(0, 0, 0), 0, kRed},
                              {RGB(128, 128, 128), 0, kYellow},
                              {RGB(192, 192, 192), 0, kBlue},
                              {RGB(255, 255, 255), 0, kGreen}};
};

HBITMAP LoadMapped(UINT id) {
    ValueMap map;
    return LoadSysColorBitmap(GetModuleHandleA(nullptr), id, map.rows, 4, 0, 1);
}

TEST(LoadSysColorBitmap, MapsTheRealColourTableOfEveryDepthAndReadsThePixelsAfterIt) {
    struct Case {
        UINT id;
        const char* what;
        std::vector<COLORREF> firstRow;
    };
    std::vector<COLORREF> oneBit;
    for (int x = 0; x < 32; ++x) oneBit.push_back(x % 8 < 2 ? kGreen : kRed);
    std::vector<COLORREF> fourBit;
    for (int x = 0; x < 8; ++x) fourBit.push_back(x % 3 == 0 ? kRed : x % 3 == 1 ? kYellow : kGreen);
    const Case cases[] = {
        {IDB_TEST_BITS1, "1 bit: two entries, the pixels right after them", oneBit},
        {IDB_TEST_BITS4_SHORT, "4 bits with a table of 3", fourBit},
        {IDB_TEST_BITS8, "8 bits: entry 20 lies past the 16 mapped", {kRed, kBlue, RGB(0, 0, 0), kRed}},
        {IDB_TEST_BITS24,
         "24 bits: no table, nothing mapped",
         {RGB(0, 0, 0), RGB(192, 192, 192), RGB(10, 20, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HBITMAP bitmap = LoadMapped(c.id);
        ASSERT_TRUE(bitmap);
        int width = 0;
        std::vector<COLORREF> pixels = Pixels(bitmap, &width);
        ASSERT_EQ(width, static_cast<int>(c.firstRow.size()));
        std::vector<std::string> got, want;
        for (int x = 0; x < width; ++x) {
            got.push_back(Hex(pixels[x]));
            want.push_back(Hex(c.firstRow[x]));
        }
        EXPECT_EQ(got, want);
        if (pixels.size() > static_cast<size_t>(width)) {
            std::vector<COLORREF> second(pixels.begin() + width, pixels.begin() + 2 * width);
            EXPECT_EQ(second, std::vector<COLORREF>(pixels.begin(), pixels.begin() + width))
                << "the second row too";
        }
        DeleteObject(bitmap);
    }
}

TEST(LoadSysColorBitmap, RefusesPixelsThatRunPastTheResource) {
    EXPECT_EQ(LoadMapped(IDB_TEST_BITS24_CUT), nullptr);
    EXPECT_EQ(LoadMapped(9999), nullptr) << "a missing resource";
}

TEST(LoadSysColorBitmap, SystemColourModeFillsTheMapWithTheSystemColours) {
    SysColorMapRow map[GDIKIT_COLOUR_ROWS];
    std::copy(g_gdiKitColourMap, g_gdiKitColourMap + GDIKIT_COLOUR_ROWS, map);
    HBITMAP bitmap = LoadSysColorBitmap(GetModuleHandleA(nullptr), IDB_TEST_FACE16, map, 4, 0, 0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(map[0].useColour, GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(map[1].useColour, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(map[2].useColour, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(map[3].useColour, GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixels(bitmap)[0], GetSysColor(COLOR_BTNHIGHLIGHT));
    DeleteObject(bitmap);
}

// ------------------------------------------------------------ the cache

TEST_F(GdiKitTest, TheCacheKeepsABitmapUntilTheColoursItWasMadeWithChange) {
    EXPECT_EQ(GetGdiKitModule(kit_), GetModuleHandleA(nullptr));
    HBITMAP first = GetCachedBitmap(kit_, IDB_TEST_FACE16, g_gdiKitColourMap, 4, 0, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetCachedBitmap(kit_, IDB_TEST_FACE16, g_gdiKitColourMap, 4, 0, 0), first);

    // The kit remembers other colours than the system's now: as after the
    // user changed the button face.
    uint32_t header[8];
    ASSERT_EQ(ListManGet(kit_, 0, header, sizeof header), 32);
    header[3] ^= 0x010101;
    ASSERT_EQ(ListManPut(kit_, 0, header, sizeof header), 0);
    HBITMAP second = GetCachedBitmap(kit_, IDB_TEST_FACE16, g_gdiKitColourMap, 4, 0, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(GetObjectType(first), 0u) << "the flushed bitmap is deleted";
    ASSERT_EQ(ListManGet(kit_, 0, header, sizeof header), 32);
    EXPECT_EQ(header[3], GetSysColor(COLOR_BTNFACE)) << "the kit keeps the new colours";
    EXPECT_EQ(GetCachedBitmap(kit_, IDB_TEST_FACE16, g_gdiKitColourMap, 4, 0, 0), second);
}

TEST(GdiKit, TheLastKitFreesTheSharedContextsAndEveryKitItsBitmaps) {
    GdiKit a = InitGdiKit(GetModuleHandleA(nullptr));
    GdiKit b = InitGdiKit(GetModuleHandleA(nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GdiKitCount(), 2);
    HBITMAP bitmap = GetCachedBitmap(a, IDB_TEST_FACE16, g_gdiKitColourMap, 4, 0, 0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(TermGdiKit(a), 1);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GdiKitCount(), 1);
    Canvas canvas(30, 30);
    DrawBitmapFace(b, canvas.dc(), RECT{0, 0, 30, 30}, IDB_TEST_FACE16, 0, 0, 0, 0, 0);
    EXPECT_EQ(Hex(canvas.At(7, 7)), Hex(GetSysColor(COLOR_BTNHIGHLIGHT))) << "the other kit still draws";
    EXPECT_EQ(TermGdiKit(b), 1);
    EXPECT_EQ(GdiKitCount(), 0);
}

TEST(GdiKit, AKitThatCannotStoreItsRecordIsNoKit) {
    FatalBoxes boxes;
    // The allocations of a kit: the list's handle, its block, then the
    // block's growth for record 0.
    for (int fail : {0, 1, 2}) {
        SCOPED_TRACE(fail);
        MemHandleFailAfter(fail);
        GdiKit kit = InitGdiKit(GetModuleHandleA(nullptr));
        MemHandleFailAfter(-1);
        EXPECT_EQ(kit, nullptr) << "a kit without its module and colours is a failure";
        TermGdiKit(kit);
        EXPECT_EQ(GdiKitCount(), 0) << "nothing counted";
    }
    EXPECT_EQ(boxes.Calls(3).size(), 3u) << "each failure is reported once";
    GdiKit kit = InitGdiKit(GetModuleHandleA(nullptr));
    ASSERT_TRUE(kit);
    EXPECT_EQ(GetGdiKitModule(kit), GetModuleHandleA(nullptr));
    EXPECT_EQ(TermGdiKit(kit), 1);
}

}  // namespace
