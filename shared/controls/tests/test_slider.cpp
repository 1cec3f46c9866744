// The slider in a test window: keys, drags and track clicks at points
// computed from its layout, for each orientation and edit-field style; the
// typed text in its edit field; ranges that once divided by zero or
// overflowed; ticks; and its groove and thumb painted for the plain and the
// flat look.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "shared/controls/ctlparts.h"
#include "shared/controls/slider.h"
#include "shared/tests/ctlhost.h"

using ctltest::Host;
using ctltest::Notice;
using ctltest::Point;
using drawtest::Canvas;

namespace {

const int kId = 401;

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host_.ok()); }
    HWND Make(DWORD style, int w = 240, int h = 30) {
        wnd_ = host_.Add("LTX60_Slider", style, 20, 20, w, h, kId);
        r_ = GetSliderRecord(wnd_);
        return wnd_;
    }
    void Range(int minimum, int maximum, int step, int value) {
        r_->minimum = minimum;
        r_->maximum = maximum;
        r_->step = step;
        UpdateSliderLayout(wnd_);
        SetSliderValue(wnd_, value, 1);
    }
    // The point along the slider whose value is v (before steps), in the
    // window's coordinates, across at the thumb's middle.
    POINT At(double v) const {
        bool vertical = GetWindowLongA(wnd_, GWL_STYLE) & SLIDER_VERTICAL;
        const RECT& a = r_->area;
        double share = (v - r_->minimum) / (static_cast<double>(r_->maximum) - r_->minimum);
        if (vertical) share = 1 - share;
        int start = vertical ? a.top : a.left;
        int usable = (vertical ? a.bottom - a.top : a.right - a.left) - 2 * r_->h;
        int along = start + r_->h + static_cast<int>(std::lround(share * usable));
        RECT t = SliderThumbRect(wnd_);
        return vertical ? POINT{(t.left + t.right) / 2, along} : POINT{along, (t.top + t.bottom) / 2};
    }
    POINT ThumbMiddle() const {
        RECT t = SliderThumbRect(wnd_);
        return {(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    }
    void Send(UINT msg, POINT p) {
        SendMessageA(wnd_, msg, msg == WM_MOUSEMOVE ? MK_LBUTTON : 0, Point(p.x, p.y));
    }
    Notice Command() const { return {WM_COMMAND, kId, 0, wnd_}; }
    void Type(const char* text) {
        SetWindowTextA(r_->edit, text);
        SendMessageA(r_->edit, WM_KEYUP, '0', 0xC0000001);
    }
    std::string EditText() const {
        char text[32] = {};
        GetWindowTextA(r_->edit, text, sizeof text);
        return text;
    }

    Host host_;
    HWND wnd_ = nullptr;
    SliderRecord* r_ = nullptr;
};

TEST_F(SliderTest, KeysStepTheValueWithinTheRange) {
    ASSERT_TRUE(Make(SLIDER_EDIT_RIGHT));
    EXPECT_EQ(r_->value, 50);
    EXPECT_EQ(EditText(), "50") << "the field shows the value from the start";
    struct Step {
        WPARAM key;
        int value;
    };
    const Step steps[] = {{VK_PRIOR, 70}, {VK_END, 100}, {VK_UP, 100},  {VK_HOME, 0}, {VK_NEXT, 0},
                          {VK_RIGHT, 10}, {VK_UP, 20},   {VK_LEFT, 10}, {VK_DOWN, 0}, {'A', 0}};
    for (const Step& s : steps) {
        SendMessageA(wnd_, WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(r_->value, s.value) << "key " << s.key;
        EXPECT_EQ(EditText(), std::to_string(s.value));
    }
    EXPECT_TRUE(host_.Take().empty()) << "a key going down sends nothing";
    SendMessageA(wnd_, WM_KEYUP, VK_UP, 0);
    EXPECT_THAT(host_.Take(), testing::ElementsAre(Command())) << "a key coming up tells the parent";
    SetFocus(wnd_);
    EXPECT_EQ(GetFocus(), r_->edit) << "the focus passes on to the field";
    SendMessageA(wnd_, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), host_.wnd()) << "Tab hands the focus to the parent";
    EXPECT_EQ(SendMessageA(wnd_, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(SliderTest, DraggingTheThumbFollowsTheMouseToTheNearestStep) {
    struct Case {
        DWORD style;
        int w, h;
        double at;  // where the mouse goes, as a value
        int step;
        int value;
        const char* what;
    };
    const Case cases[] = {
        {SLIDER_NO_EDIT_ROOM, 240, 30, 50, 10, 50, "the middle of the channel"},
        {SLIDER_NO_EDIT_ROOM, 240, 30, 43, 10, 40, "43 % goes to the nearest step"},
        {SLIDER_NO_EDIT_ROOM, 240, 30, 45.2, 10, 50, "past the half goes up"},
        {SLIDER_NO_EDIT_ROOM, 240, 30, 43, 1, 43, "step 1 takes the nearest integer"},
        {SLIDER_EDIT_RIGHT, 240, 30, 80, 10, 80, "with the field at the right"},
        {0, 240, 30, 20, 10, 20, "with room for a field at the left"},
        {SLIDER_NO_EDIT_ROOM, 240, 30, 400, 10, 100, "far past the end while captured"},
        {SLIDER_NO_EDIT_ROOM, 240, 30, -900, 10, 0, "far before the start"},
        {SLIDER_VERTICAL | SLIDER_NO_EDIT_ROOM, 30, 200, 100, 10, 100, "a vertical slider at its top"},
        {SLIDER_VERTICAL | SLIDER_NO_EDIT_ROOM, 30, 200, 0, 10, 0, "and at its bottom"},
        {SLIDER_VERTICAL | SLIDER_EDIT_TOP, 30, 200, 70, 10, 70, "vertical with the field at the top"},
    };
    for (const Case& c : cases) {
        Make(c.style, c.w, c.h);
        Range(0, 100, c.step, 50);
        Send(WM_LBUTTONDOWN, ThumbMiddle());
        EXPECT_EQ(GetCapture(), wnd_) << c.what;
        EXPECT_EQ(r_->value, 50) << "a press on the thumb only starts the drag: " << c.what;
        Send(WM_MOUSEMOVE, At(c.at));
        EXPECT_EQ(r_->value, c.value) << c.what;
        Send(WM_LBUTTONUP, At(c.at));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Command(), Command()))
            << "the move and the release: " << c.what;
        DestroyWindow(wnd_);
    }
}

TEST_F(SliderTest, TheLayoutFollowsTheBaseUnitsAndTheClientHeight) {
    int units[2];
    ASSERT_TRUE(GetUIBaseUnits(units));
    Make(SLIDER_EDIT_RIGHT, 240, 30);
    EXPECT_EQ(r_->h, MulDiv(30, 4, 23));
    EXPECT_EQ(r_->w, MulDiv(30, 6, 23));
    RECT field;
    GetWindowRect(r_->edit, &field);
    MapWindowPoints(HWND_DESKTOP, wnd_, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.right, 240) << "the field at the right edge";
    EXPECT_EQ(field.top, 2);
    EXPECT_EQ(r_->area.right, field.left - units[0] * 6 / 4) << "the gap is 6/4 of the base width";
    EXPECT_EQ(r_->channel.left, r_->area.left + r_->h);
    EXPECT_EQ(r_->channel.right, r_->area.right - r_->h);

    Make(SLIDER_VERTICAL, 30, 200);
    int field12 = units[1] * 12 / 8;
    EXPECT_EQ(r_->area.bottom, 200 - field12 - units[1] * 6 / 8) << "room for a field at the bottom";
    EXPECT_EQ(r_->h, MulDiv(field12, 4, 20));
    EXPECT_EQ(r_->channel.top, r_->area.top + r_->h + 1);
}

TEST_F(SliderTest, AClickInTheTrackMovesTheValueTowardsIt) {
    struct Case {
        int maximum, step, value;
        double at;
        int result;
        const char* what;
    };
    const Case cases[] = {
        {100, 10, 50, 61.5, 60, "just past the thumb: one step"},
        {100, 10, 50, 83.5, 80, "further: to the step before the click"},
        {100, 10, 50, 38.5, 40, "before the thumb: one step down"},
        {100, 10, 50, 12.5, 20, "further down: the step after the click"},
        {10, 1, 5, 5.5, 6, "step 1 next to the value: at least one"},
        {10, 1, 5, 7.5, 7, "step 1 further: the integer before the click"},
        {10, 1, 5, 3.5, 4, "step 1 below: the integer after the click"},
    };
    Make(SLIDER_NO_EDIT_ROOM, 400, 30);
    for (const Case& c : cases) {
        Range(0, c.maximum, c.step, c.value);
        POINT p = At(c.at);
        RECT thumb = SliderThumbRect(wnd_);
        ASSERT_FALSE(PtInRect(&thumb, p)) << "the case must click beside the thumb: " << c.what;
        Send(WM_LBUTTONDOWN, p);
        EXPECT_EQ(r_->value, c.result) << c.what;
        EXPECT_EQ(GetCapture(), wnd_);
        Send(WM_LBUTTONUP, p);
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Command(), Command())) << c.what;
    }
    POINT outside = {r_->area.left + 5, r_->area.bottom + 1};
    Send(WM_LBUTTONDOWN, outside);
    EXPECT_EQ(GetCapture(), nullptr) << "a press outside the area does nothing";
}

TEST_F(SliderTest, AnEmptyRangeAZeroStepOrNoUsableLengthDivideByNothing) {
    Make(SLIDER_NO_EDIT_ROOM | SLIDER_STEP_TICKS, 240, 30);
    Range(20, 20, 10, 20);
    RECT thumb = SliderThumbRect(wnd_);
    EXPECT_EQ((thumb.left + thumb.right) / 2, r_->channel.right)
        << "no range: the thumb at the channel's end";
    Send(WM_LBUTTONDOWN, ThumbMiddle());
    Send(WM_MOUSEMOVE, POINT{30, 10});
    EXPECT_EQ(r_->value, 20);
    Send(WM_LBUTTONUP, POINT{30, 10});
    int ticks[64];
    EXPECT_EQ(SliderTickPositions(wnd_, ticks, 64), 0);
    Range(0, 100, 0, 50);
    EXPECT_EQ(SliderTickPositions(wnd_, ticks, 64), 0) << "step 0 with a tick per step: no ticks";
    SendMessageA(wnd_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(r_->value, 50);
    UpdateWindow(wnd_);
    DestroyWindow(wnd_);

    Make(SLIDER_VERTICAL | SLIDER_NO_EDIT_ROOM, 30, 200);
    Range(5, 5, 10, 5);
    thumb = SliderThumbRect(wnd_);
    EXPECT_EQ(thumb.top, r_->channel.top - r_->h) << "vertical without a range: at the top";
    UpdateWindow(wnd_);
    DestroyWindow(wnd_);

    Make(SLIDER_NO_EDIT_ROOM, 10, 30);
    ASSERT_LE(r_->area.right - r_->area.left - 2 * r_->h, 0)
        << "the case needs a slider shorter than its thumb";
    Send(WM_LBUTTONDOWN, POINT{1, 15});
    Send(WM_MOUSEMOVE, POINT{8, 15});
    EXPECT_EQ(r_->value, 0) << "no usable length: the minimum";
}

TEST_F(SliderTest, WideRangesPlaceTheThumbWithoutOverflow) {
    Make(SLIDER_NO_EDIT_ROOM, 400, 30);
    const int kLow = -2000000000, kHigh = 2000000000;
    Range(kLow, kHigh, 1, 1000000000);
    RECT thumb = SliderThumbRect(wnd_);
    double share = (1000000000.0 - kLow) / (static_cast<double>(kHigh) - kLow);
    int expected = r_->channel.left + static_cast<int>((r_->channel.right - r_->channel.left) * share);
    EXPECT_EQ((thumb.left + thumb.right) / 2, expected);
    Send(WM_LBUTTONDOWN, ThumbMiddle());
    Send(WM_MOUSEMOVE, POINT{r_->area.right + 50, 15});
    EXPECT_EQ(r_->value, kHigh);
    Send(WM_MOUSEMOVE, POINT{r_->area.left - 50, 15});
    EXPECT_EQ(r_->value, kLow);
    Send(WM_LBUTTONUP, POINT{0, 15});
}

TEST_F(SliderTest, TypedTextSetsTheValueAndIsRewrittenOnlyWhereItCannotStand) {
    Make(SLIDER_EDIT_RIGHT);
    Range(10, 100, 10, 30);
    struct Case {
        const char* typed;
        int value;
        const char* shown;
        bool command;
        const char* what;
    };
    const Case cases[] = {
        {"5", 30, "5", false, "below a minimum above 0: still typing, nothing yet"},
        {"007", 30, "7", false, "leading zeros below the minimum are dropped"},
        {"50", 50, "50", true, "a number in range sets the value"},
        {"500", 100, "100", true, "past the maximum: the maximum, shown"},
        {"99999999999999", 100, "100", true, "a long run of digits saturates, it does not wrap"},
        {"-5", 10, "10", true, "a negative number: the minimum, shown"},
        {"045", 45, "45", true, "a text longer than the number is rewritten"},
        {"", 45, "", false, "an empty field is not read"},
    };
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(r_->value, c.value) << c.what;
        EXPECT_EQ(EditText(), c.shown) << c.what;
        std::vector<Notice> seen = host_.Take();
        EXPECT_EQ(seen.size(), c.command ? 1u : 0u) << c.what << ": " << ctltest::Describe(seen);
    }
    SendMessageA(r_->edit, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(r_->value, 65) << "Page Up in the field steps the slider";
    EXPECT_EQ(EditText(), "65");
    SetFocus(r_->edit);
    SetWindowTextA(r_->edit, "9");
    SetFocus(host_.wnd());
    EXPECT_EQ(EditText(), "65") << "losing the focus shows the value again";
}

TEST_F(SliderTest, TicksFallAlongTheChannelPerSpacingOrPerStep) {
    struct Case {
        DWORD style;
        int width, step, spacing, override_;
        int count;
        const char* what;
    };
    const Case cases[] = {
        {0, 240, 10, 10, 0, 11, "a tick per spacing"},
        {0, 240, 10, 0, 0, 0, "spacing 0 without a tick per step: none"},
        {SLIDER_NO_TICKS, 240, 10, 10, 0, 0, "the style without ticks"},
        {SLIDER_STEP_TICKS, 240, 25, 10, 0, 5, "a tick per step"},
        {SLIDER_STEP_TICKS, 240, 25, 20, 1, 6, "the override goes back to the spacing"},
        {0, 150, 10, 1, 0, -1, "closer than 2 pixels: every second pixel"},
    };
    for (const Case& c : cases) {
        Make(c.style | SLIDER_NO_EDIT_ROOM, c.width, 30);
        r_->tickSpacing = c.spacing;
        r_->stepTicksOverride = c.override_;
        Range(0, 100, c.step, 50);
        int at[512];
        int n = SliderTickPositions(wnd_, at, 512);
        int length = r_->channel.right - r_->channel.left;
        int count = c.count < 0 ? length / 2 + 1 : c.count;
        ASSERT_EQ(n, count) << c.what;
        if (n > 0) {
            EXPECT_EQ(at[0], r_->channel.left) << c.what;
            EXPECT_EQ(at[n - 1], c.count < 0 ? r_->channel.left + 2 * (n - 1) : r_->channel.right) << c.what;
            Canvas canvas(c.width, 30);
            Host::Snap(wnd_, canvas);
            RECT thumb = SliderThumbRect(wnd_);
            EXPECT_EQ(canvas.At(at[0], thumb.bottom + 2 + 3), GetSysColor(COLOR_BTNTEXT))
                << "the first tick is 4 long";
            EXPECT_EQ(canvas.At(at[0], thumb.bottom + 2 + 4), GetSysColor(COLOR_BTNFACE));
            if (n > 2) {
                EXPECT_EQ(canvas.At(at[1], thumb.bottom + 2 + 2), GetSysColor(COLOR_BTNTEXT)) << c.what;
                EXPECT_EQ(canvas.At(at[1], thumb.bottom + 2 + 3), GetSysColor(COLOR_BTNFACE))
                    << "inner ones 3";
            }
        }
        DestroyWindow(wnd_);
    }
}

TEST_F(SliderTest, TheGrooveAndTheThumbPaintForEachLook) {
    const COLORREF kHi = GetSysColor(COLOR_BTNHIGHLIGHT), kShadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF kFace = GetSysColor(COLOR_BTNFACE), kBlack = RGB(0, 0, 0);
    struct Case {
        DWORD style;
        int look, hover;
        bool disabled, tracking;
        COLORREF grooveCorner, thumbEdge;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, kBlack, kBlack, "plain: a sunken groove, a black edge"},
        {0, LOOK_FLAT, 0, false, false, kShadow, kBlack, "flat: the thin groove"},
        {0, LOOK_FLAT, 1, false, false, kBlack, kBlack, "flat and hovered: sunken again"},
        {0, 0, 0, true, false, kBlack, kShadow, "disabled: shadow edges"},
        {0, 0, 0, false, true, kBlack, kBlack, "dragged"},
        {SLIDER_VERTICAL, 0, 0, false, false, kBlack, kBlack, "vertical"},
    };
    SetFocus(host_.wnd());
    for (const Case& c : cases) {
        bool vertical = c.style & SLIDER_VERTICAL;
        int w = vertical ? 40 : 240, h = vertical ? 200 : 36;
        Make(c.style | SLIDER_NO_EDIT_ROOM, w, h);
        host_.SetLook(c.look);
        r_->hover = c.hover;
        r_->tracking = c.tracking;
        EnableWindow(wnd_, !c.disabled);
        Canvas canvas(w, h);
        Host::Snap(wnd_, canvas);
        const RECT& ch = r_->channel;
        POINT corner = vertical ? POINT{ch.left + 2, ch.top - 4} : POINT{ch.left - 4, ch.top + 2};
        EXPECT_EQ(drawtest::Hex(canvas.At(corner.x, corner.y)), drawtest::Hex(c.grooveCorner)) << c.what;
        RECT t = SliderThumbRect(wnd_);
        EXPECT_EQ(canvas.At(t.left, t.top + 1), kHi) << "the thumb's lit side: " << c.what;
        POINT edge = vertical ? POINT{t.left + 2, t.bottom - 1} : POINT{t.right - 1, t.top + 2};
        EXPECT_EQ(drawtest::Hex(canvas.At(edge.x, edge.y)), drawtest::Hex(c.thumbEdge)) << c.what;
        POINT inside = {(t.left + t.right) / 2, (t.top + t.bottom) / 2};
        int lit = 0, litEven = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                bool on = canvas.At(inside.x + dx, inside.y + dy) == kHi;
                lit += on;
                litEven += on && (inside.x + dx + inside.y + dy) % 2 == 0;
            }
        bool hatched = c.disabled || c.tracking;
        EXPECT_EQ(lit, hatched ? 2 : 0) << "a disabled or dragged thumb is hatched: " << c.what;
        EXPECT_TRUE(litEven == 0 || litEven == lit) << "single pixels, diagonal neighbours: " << c.what;
        if (!hatched) {
            EXPECT_EQ(canvas.At(inside.x, inside.y), kFace) << c.what;
        }
        DestroyWindow(wnd_);
    }
}

TEST_F(SliderTest, HoverNoticesReachTheParent) {
    Make(0);
    ASSERT_TRUE(host_.InFront([&] {
        SendMessageA(wnd_, WM_FLATMOUSEENTER, 0, 0);
        EXPECT_EQ(r_->hover, 1);
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Notice{WM_NOTIFY, 0, WM_FLATMOUSEENTER, wnd_}));
    }));
    ASSERT_TRUE(host_.InFront([&] {
        SendMessageA(wnd_, WM_FLATMOUSELEAVE, 0, 0);
        EXPECT_EQ(r_->hover, 0);
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Notice{WM_NOTIFY, 0, WM_FLATMOUSELEAVE, wnd_}));
    }));
}

TEST(SaturatedParse, ReadsSignsAndStopsAtTheIntRange) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"42", 42},
                          {"  -17", -17},
                          {"+8x", 8},
                          {"2147483647", INT_MAX},
                          {"2147483648", INT_MAX},
                          {"-2147483648", INT_MIN},
                          {"-99999999999999", INT_MIN},
                          {"abc", 0},
                          {"-", 0}};
    for (const Case& c : cases) {
        int v = 12345;
        ParseSaturatedInt(c.text, &v);
        EXPECT_EQ(v, c.value) << c.text;
    }
}

}  // namespace
