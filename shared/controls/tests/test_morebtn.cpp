// The more button in a test window: clicks on release, on press, with the
// mouse moved out and back, the space key, the flat look's hover notices,
// and its faces painted as the drawing kit paints them for its flags.
#include <gmock/gmock.h>

#include "shared/controls/ctlparts.h"
#include "shared/draw/gdikit.h"
#include "shared/controls/morebtn.h"
#include "shared/controls/slider.h"
#include "shared/tests/ctlhost.h"

using ctltest::Host;
using ctltest::Notice;
using ctltest::Point;
using drawtest::Canvas;

namespace {

const int kId = 301;

class MoreBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ok());
        btn_ = host_.Add("LTX60_MoreBtn", 0, 20, 20, 40, 24, kId);
        ASSERT_TRUE(btn_);
    }
    void SetStyle(unsigned style) {
        SetWindowLongA(btn_, 0, style);
        InvalidateRect(btn_, nullptr, TRUE);
    }
    Notice Click() const { return {WM_COMMAND, kId, 0, btn_}; }
    Host host_;
    HWND btn_ = nullptr;
};

TEST_F(MoreBtnTest, ANewButtonIsAnUpArrowWithItsHoverFlagAtZero) {
    EXPECT_EQ(GetWindowLongA(btn_, 0), MOREBTN_UP);
    int* flat = static_cast<int*>(GetPropA(btn_, MOREBTN_FLAT_PROP));
    ASSERT_TRUE(flat) << "the button owns its hover flag from its creation";
    EXPECT_EQ(*flat, 0);
    DestroyWindow(btn_);
    EXPECT_FALSE(GetPropA(btn_, MOREBTN_FLAT_PROP));
}

TEST_F(MoreBtnTest, PressAndReleaseFollowTheMouseInAndOutOfTheButton) {
    struct Step {
        UINT msg;
        int x, y;
        bool pushedAfter;
        int clicksAfter;
        const char* what;
    };
    const Step steps[] = {
        {WM_LBUTTONDOWN, 5, 5, true, 0, "a press pushes the button and sends nothing yet"},
        {WM_MOUSEMOVE, 50, 5, false, 0, "the mouse out of the button raises it"},
        {WM_MOUSEMOVE, -3, 30, false, 0, "still out, at the other side"},
        {WM_MOUSEMOVE, 39, 23, true, 0, "back in at the far corner: pushed again"},
        {WM_MOUSEMOVE, 40, 23, false, 0, "one pixel past the right edge is out"},
        {WM_LBUTTONUP, 40, 23, false, 0, "a release outside sends no click"},
        {WM_LBUTTONDOWN, 10, 10, true, 0, "a second press"},
        {WM_LBUTTONUP, 10, 10, false, 1, "a release inside clicks once"},
        {WM_LBUTTONUP, 10, 10, false, 1, "a release without the capture does nothing"},
    };
    for (const Step& s : steps) {
        SendMessageA(btn_, s.msg, s.msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, Point(s.x, s.y));
        EXPECT_EQ((MoreBtnDrawFlags(btn_) & GDIKIT_PUSHED) != 0, s.pushedAfter) << s.what;
        EXPECT_EQ(host_.notices().size(), static_cast<size_t>(s.clicksAfter)) << s.what;
    }
    EXPECT_THAT(host_.Take(), testing::ElementsAre(Click()));
    EXPECT_EQ(GetCapture(), nullptr) << "the release gives the capture back";
    EXPECT_EQ(GetFocus(), btn_) << "a press takes the focus";
}

TEST_F(MoreBtnTest, FiringOnPressClicksAtTheDownAndNotAgainAtTheUp) {
    SetStyle(MOREBTN_DOWN | MOREBTN_FIRE_ON_PRESS);
    SendMessageA(btn_, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    EXPECT_THAT(host_.Take(), testing::ElementsAre(Click())) << "the click comes with the press";
    EXPECT_EQ(GetCapture(), nullptr) << "and the capture is given back at once";
    EXPECT_EQ(MoreBtnDrawFlags(btn_) & GDIKIT_PUSHED, 0u);
    SendMessageA(btn_, WM_LBUTTONUP, 0, Point(5, 5));
    EXPECT_TRUE(host_.Take().empty()) << "no second click at the release";
}

TEST_F(MoreBtnTest, CancelModeReleasesWithoutAClickAndSpaceClicks) {
    SendMessageA(btn_, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    SendMessageA(btn_, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(MoreBtnDrawFlags(btn_) & GDIKIT_PUSHED, 0u);
    EXPECT_TRUE(host_.Take().empty()) << "a cancelled press sends nothing";
    SendMessageA(btn_, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(btn_, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_THAT(host_.Take(), testing::ElementsAre(Click())) << "space clicks, other keys do not";
}

TEST_F(MoreBtnTest, HoverNoticesSetTheFlatFlagAndAreRelayedToTheParent) {
    host_.SetLook(LOOK_FLAT);
    SetFocus(host_.wnd());
    EXPECT_EQ(MoreBtnDrawFlags(btn_), GDIKIT_ARROW_UP | GDIKIT_THIN)
        << "flat and not hovered: the thin frame";
    ASSERT_TRUE(host_.InFront([&] {
        SendMessageA(btn_, WM_FLATMOUSEENTER, 0, 0);
        EXPECT_EQ(*static_cast<int*>(GetPropA(btn_, MOREBTN_FLAT_PROP)), 1);
        EXPECT_EQ(MoreBtnDrawFlags(btn_), GDIKIT_ARROW_UP | GDIKIT_THIN | GDIKIT_FULL)
            << "hovered: the full frame";
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Notice{WM_NOTIFY, 0, WM_FLATMOUSEENTER, btn_}));
    }));
    ASSERT_TRUE(host_.InFront([&] {
        SendMessageA(btn_, WM_FLATMOUSELEAVE, 0, 0);
        EXPECT_EQ(*static_cast<int*>(GetPropA(btn_, MOREBTN_FLAT_PROP)), 0);
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Notice{WM_NOTIFY, 0, WM_FLATMOUSELEAVE, btn_}));
    }));
    SetFocus(btn_);
    EXPECT_EQ(MoreBtnDrawFlags(btn_) & GDIKIT_FULL, GDIKIT_FULL) << "the focus raises a flat button too";
}

TEST_F(MoreBtnTest, HoverNoticesWhileAnotherProgramIsInFrontChangeNothing) {
    testkit::ChildProcess other;
    ASSERT_TRUE(other.Start(testkit::ProgramDir() + "kitprobe.exe", "kitprobe HalvoControlTestsProbe"));
    HWND front = testkit::WaitForTopWindow(other.pid(), "HalvoKitProbe", nullptr, 15000);
    ASSERT_TRUE(front);
    HWND slider = host_.Add("LTX60_Slider", 0, 100, 20, 200, 30, kId + 1);
    ASSERT_TRUE(host_.Behind(front, [&] {
        SendMessageA(btn_, WM_FLATMOUSEENTER, 0, 0);
        SendMessageA(slider, WM_FLATMOUSEENTER, 0, 0);
        EXPECT_EQ(*static_cast<int*>(GetPropA(btn_, MOREBTN_FLAT_PROP)), 0);
        EXPECT_EQ(GetSliderRecord(slider)->hover, 0);
        EXPECT_TRUE(host_.notices().empty()) << ctltest::Describe(host_.notices());
    }));
    other.Kill();
}

TEST_F(MoreBtnTest, AFaceWithoutAnArrowStartsFromNoFlagsUnderTheFlatLook) {
    host_.SetLook(LOOK_FLAT);
    SetFocus(host_.wnd());
    SetStyle(0);
    EXPECT_EQ(MoreBtnDrawFlags(btn_), GDIKIT_THIN) << "the flat look's bit must not become the latched bit";
    SetStyle(MOREBTN_TEXT | 7);
    EXPECT_EQ(MoreBtnDrawFlags(btn_), GDIKIT_THIN);
}

TEST_F(MoreBtnTest, FacesPaintAsTheKitPaintsThemForTheirFlags) {
    struct Case {
        unsigned style;
        int look;
        bool hover, disabled;
        unsigned flags;
        const char* what;
    };
    const Case cases[] = {
        {MOREBTN_UP, 0, false, false, GDIKIT_ARROW_UP, "up"},
        {MOREBTN_DOWN, 0, false, false, GDIKIT_ARROW_DOWN, "down"},
        {MOREBTN_LEFT, 0, false, false, GDIKIT_ARROW_LEFT, "left"},
        {MOREBTN_RIGHT, 0, false, false, GDIKIT_ARROW_RIGHT, "right"},
        {5, 0, false, false, 0, "no arrow"},
        {MOREBTN_RIGHT, 0, false, true, GDIKIT_ARROW_RIGHT | GDIKIT_DISABLED, "disabled: embossed"},
        {MOREBTN_DOWN, LOOK_FLAT, false, false, GDIKIT_ARROW_DOWN | GDIKIT_THIN, "flat"},
        {MOREBTN_DOWN, LOOK_FLAT, true, false, GDIKIT_ARROW_DOWN | GDIKIT_THIN | GDIKIT_FULL,
         "flat, hovered"},
    };
    SetFocus(host_.wnd());
    for (const Case& c : cases) {
        host_.SetLook(c.look);
        SetStyle(c.style);
        EnableWindow(btn_, !c.disabled);
        *static_cast<int*>(GetPropA(btn_, MOREBTN_FLAT_PROP)) = c.hover;
        Canvas seen(40, 24), expected(40, 24);
        Host::Snap(btn_, seen);
        DrawButtonFace(expected.dc(), RECT{0, 0, 40, 24}, c.flags);
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) differing += seen.At(x, y) != expected.At(x, y);
        EXPECT_EQ(differing, 0) << c.what;
    }
    EnableWindow(btn_, TRUE);
}

// What the button's window shows once its pending paints are done, with no
// repaint asked for by the test.
void Shown(HWND control, Canvas& canvas) {
    UpdateWindow(control);
    HDC dc = GetDC(control);
    BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(control, dc);
}

TEST_F(MoreBtnTest, ChangingTheEnabledStateRepaintsTheFace) {
    SetStyle(MOREBTN_RIGHT);
    SetFocus(host_.wnd());
    Canvas painted(40, 24);
    Host::Snap(btn_, painted);
    for (BOOL enabled : {FALSE, TRUE}) {
        EnableWindow(btn_, enabled);
        Canvas seen(40, 24), expected(40, 24);
        Shown(btn_, seen);
        DrawButtonFace(expected.dc(), RECT{0, 0, 40, 24},
                       GDIKIT_ARROW_RIGHT | (enabled ? 0 : int{GDIKIT_DISABLED}));
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x) differing += seen.At(x, y) != expected.At(x, y);
        EXPECT_EQ(differing, 0) << (enabled ? "enabled again: a black arrow"
                                            : "disabled: the arrow embossed");
    }
}

TEST_F(MoreBtnTest, ATextFaceWritesItsTextAndTheFocusRectangleSitsInsideTheFrame) {
    SetWindowTextA(btn_, "More");
    SetStyle(MOREBTN_TEXT | MOREBTN_DOWN);
    SetFocus(host_.wnd());
    Canvas unfocused(40, 24), expected(40, 24);
    Host::Snap(btn_, unfocused);
    DrawButtonFaceText(expected.dc(), RECT{0, 0, 40, 24}, GDIKIT_ARROW_DOWN, "More");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(unfocused.At(x, y), expected.At(x, y)) << x << "," << y;

    SetFocus(btn_);
    Canvas focused(40, 24);
    Host::Snap(btn_, focused);
    int ring = 0, elsewhere = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            if (focused.At(x, y) == unfocused.At(x, y)) continue;
            bool onRing =
                (x >= 2 && x <= 36 && (y == 2 || y == 20)) || (y >= 2 && y <= 20 && (x == 2 || x == 36));
            (onRing ? ring : elsewhere)++;
        }
    EXPECT_GT(ring, 10)
        << "the focus rectangle runs 2 pixels inside the left and top, 3 inside the right and bottom";
    EXPECT_EQ(elsewhere, 0);

    EnableWindow(btn_, FALSE);
    SetFocus(btn_);
    Canvas disabled(40, 24), disabledKit(40, 24);
    Host::Snap(btn_, disabled);
    DrawButtonFaceText(disabledKit.dc(), RECT{0, 0, 40, 24}, GDIKIT_ARROW_DOWN | GDIKIT_DISABLED, "More");
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) differing += disabled.At(x, y) != disabledKit.At(x, y);
    EXPECT_EQ(differing, 0) << "a disabled button draws no focus rectangle";
}

}  // namespace
