// Owner-drawn menu items measured and painted into a DIB section.
#include <gmock/gmock.h>

#include "shared/draw/ownermenu.h"
#include "shared/tests/canvas.h"
#include "shared/draw/uifont.h"

using drawtest::Canvas;
using drawtest::Hex;

namespace {

enum { kOpen = 100, kRadio = 101 };

class OwnerMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sorvres_.get());
        ASSERT_EQ(InitFontsAndBrushes(), 1);
        ASSERT_EQ(InitOwnerDrawMenus(), 1) << "the check marks come from the resource library";
        menu_ = CreatePopupMenu();
        AppendMenuA(menu_, MF_STRING, kOpen, "Open");         // 0
        AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);         // 1
        AppendMenuA(menu_, MF_STRING, 0, "Caption");          // 2
        AppendMenuA(menu_, MF_STRING, kRadio, "Radio item");  // 3
        MENUITEMINFOA radio = {};
        radio.cbSize = sizeof radio;
        radio.fMask = MIIM_FTYPE;
        radio.fType = MFT_STRING | MFT_RADIOCHECK;
        SetMenuItemInfoA(menu_, 3, TRUE, &radio);
        ASSERT_EQ(RegisterOwnerDrawMenu(4, menu_), 1);
        window_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        RegisterOwnerDrawMenu(4, nullptr);
        DestroyMenu(menu_);
        DestroyWindow(window_);
        TermOwnerDrawMenus();
    }
    SIZE Text(const char* text) {
        HDC dc = GetDC(window_);
        HGDIOBJ old = SelectObject(dc, GetUIFont());
        SIZE size;
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        return size;
    }
    int Measure(int position, MEASUREITEMSTRUCT& mis, int index = 4) {
        mis = MEASUREITEMSTRUCT{};
        mis.CtlType = ODT_MENU;
        mis.itemData = OwnerDrawItemData(index, position);
        return MeasureOwnerDrawItem(window_, &mis);
    }
    int Draw(Canvas& canvas, int position, RECT rect, UINT state) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hDC = canvas.dc();
        dis.rcItem = rect;
        dis.itemData = OwnerDrawItemData(4, position);
        return DrawOwnerDrawItem(window_, &dis);
    }
    drawtest::ResourceModule sorvres_{"sorvres.dll"};
    HMENU menu_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(OwnerMenu, ItemsMeasureByTheirTextAndTheCheckColumn) {
    MEASUREITEMSTRUCT mis;
    SIZE open = Text("Open"), caption = Text("Caption");
    ASSERT_GT(open.cx, 0);
    EXPECT_EQ(Measure(0, mis), open.cy);
    EXPECT_EQ((int)mis.itemWidth, open.cx + 2 * 12 + 8) << "a command item makes room for the 12-pixel check";
    EXPECT_EQ((int)mis.itemHeight, std::max<int>(open.cy, 12) + 4);
    EXPECT_EQ(Measure(2, mis), caption.cy);
    EXPECT_EQ((int)mis.itemWidth, caption.cx + 4) << "the caption item has no check column";
    EXPECT_EQ(Measure(1, mis), 9);
    EXPECT_EQ((int)mis.itemWidth, 9);
    EXPECT_EQ((int)mis.itemHeight, 9);
}

TEST_F(OwnerMenu, ItemDataThatNamesNoItemGivesMinusOne) {
    MEASUREITEMSTRUCT mis;
    EXPECT_EQ(Measure(0, mis, 10), -1) << "index 10 is past the table";
    EXPECT_EQ(Measure(0, mis, 5), -1) << "no menu registered there";
    EXPECT_EQ(Measure(9, mis), -1) << "no item at that position";
    Canvas canvas(10, 10);
    EXPECT_EQ(Draw(canvas, 9, RECT{0, 0, 10, 10}, 0), -1);
    EXPECT_EQ(Hex(canvas.At(5, 5)), Hex(drawtest::kBackdrop)) << "nothing painted";
    EXPECT_EQ(RegisterOwnerDrawMenu(10, menu_), 0);
}

TEST_F(OwnerMenu, ASeparatorIsEtchedAcrossTheMiddleWithSideLines) {
    Canvas canvas(130, 12);
    ASSERT_EQ(Draw(canvas, 1, RECT{10, 0, 110, 9}, 0), 1);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(Hex(canvas.At(50, 4)), Hex(shadow)) << "the etched line at (top + bottom) / 2";
    EXPECT_EQ(Hex(canvas.At(50, 5)), Hex(highlight));
    EXPECT_EQ(Hex(canvas.At(50, 2)), Hex(face));
    EXPECT_EQ(Hex(canvas.At(50, 7)), Hex(face));
    EXPECT_EQ(Hex(canvas.At(110, 2)), Hex(shadow)) << "two shadow pixels at the widened right edge";
    EXPECT_EQ(Hex(canvas.At(111, 2)), Hex(shadow));
    EXPECT_EQ(Hex(canvas.At(112, 2)), Hex(drawtest::kBackdrop));
    EXPECT_EQ(Hex(canvas.At(9, 2)), Hex(highlight)) << "a highlight line left of the left edge";
}

TEST_F(OwnerMenu, CheckedItemsShowTheCheckMarkOrTheRadioBullet) {
    const COLORREF text = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
    // Both bitmaps are 12 x 12; the column starts 2 pixels into the item, so
    // the picture lies at (12, 4) in a 20-pixel-high item at (10, 0).
    Canvas check(130, 20), radio(130, 20), plain(130, 20);
    ASSERT_EQ(Draw(check, 0, RECT{10, 0, 110, 20}, ODS_CHECKED), 1);
    ASSERT_EQ(Draw(radio, 3, RECT{10, 0, 110, 20}, ODS_CHECKED), 1);
    ASSERT_EQ(Draw(plain, 0, RECT{10, 0, 110, 20}, 0), 1);
    EXPECT_EQ(Hex(check.At(12 + 10, 4 + 2)), Hex(text)) << "the tick's top right";
    EXPECT_EQ(Hex(check.At(12 + 4, 4 + 3)), Hex(face));
    EXPECT_EQ(Hex(radio.At(12 + 4, 4 + 3)), Hex(text)) << "the bullet's top";
    EXPECT_EQ(Hex(radio.At(12 + 10, 4 + 2)), Hex(face));
    EXPECT_EQ(Hex(plain.At(12 + 10, 4 + 2)), Hex(face)) << "unchecked: no mark";
}

TEST_F(OwnerMenu, SelectedItemsAreShadowAndTheCaptionIsDark) {
    Canvas selected(130, 20), caption(130, 20);
    ASSERT_EQ(Draw(selected, 0, RECT{10, 0, 110, 20}, ODS_SELECTED), 1);
    EXPECT_EQ(Hex(selected.At(100, 1)), Hex(GetSysColor(COLOR_BTNSHADOW)));
    ASSERT_EQ(Draw(caption, 2, RECT{10, 0, 110, 20}, 0), 1);
    EXPECT_EQ(Hex(caption.At(15, 2)), Hex(GetSysColor(COLOR_BTNTEXT))) << "the caption's dark ground";
    EXPECT_EQ(Hex(caption.At(50, 19)), Hex(GetSysColor(COLOR_BTNSHADOW))) << "a shadow line along its bottom";
    int light = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 11; x < 110; ++x) light += caption.At(x, y) == GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(light, 0) << "its text in the face colour";
    DRAWITEMSTRUCT focusOnly = {};
    focusOnly.itemAction = ODA_FOCUS;
    focusOnly.itemData = OwnerDrawItemData(4, 0);
    focusOnly.hDC = caption.dc();
    EXPECT_EQ(DrawOwnerDrawItem(window_, &focusOnly), 0) << "only whole draws and selection changes paint";
}

}  // namespace
