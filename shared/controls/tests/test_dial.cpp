// The dial in a test window (with a leak cycle of all three controls, and
// what the dial and the slider answer alike): its cosine table and snapping,
// clicks and drags at computed points (far outside the dial too, while it
// holds the capture), keys, the angle typed into its edit field with the
// typing timer sent as a message, and its face, needle and knob painted.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "shared/controls/dial.h"
#include "shared/dialogs/libinit.h"
#include "shared/base/resource.h"
#include "shared/controls/morebtn.h"
#include "shared/controls/slider.h"
#include "shared/tests/ctlhost.h"

using ctltest::Host;
using ctltest::Notice;
using ctltest::Point;
using drawtest::Canvas;

namespace {

const int kId = 501;

TEST(DialTable, IsTheRoundedCosineButForEntriesEightAndSixteen) {
    for (int i = 0; i <= 90; ++i) {
        int expected = static_cast<int>(std::lround(std::cos(i * 3.14159265358979323846 / 180) * 10000));
        if (i == 8) expected = 9902;
        if (i == 16) expected = 9612;
        EXPECT_EQ(DialCos(i), expected) << i;
    }
    struct Case {
        int angle, cosine;
    };
    const Case cases[] = {{100, -1736}, {180, -10000}, {200, -9397}, {300, 5000}, {352, 9902},
                          {-60, 5000},  {420, 5000},   {270, 0},     {196, -9612}};
    for (const Case& c : cases) EXPECT_EQ(DialCos(c.angle), c.cosine) << c.angle;
    EXPECT_EQ(DialSin(90), 10000);
    EXPECT_EQ(DialSin(270), -10000);
    EXPECT_EQ(DialSin(30), 5000);
}

TEST(DialSnap, GoesToTheNearerStepAndAPartialDialsNearerEnd) {
    struct Case {
        int angle, minimum, maximum, step, rangeCheck, snapped;
        const char* what;
    };
    const Case cases[] = {
        {22, 0, 360, 45, 1, 0, "22 goes down to 0"},
        {23, 0, 360, 45, 1, 45, "23 goes up to 45"},
        {5, 0, 360, 10, 1, 10, "a tie goes to the upper point"},
        {350, 0, 360, 45, 1, 0, "near the full circle: 360 is 0"},
        {200, 0, 90, 45, 1, 90, "past a quarter dial's end, nearer its maximum"},
        {300, 0, 90, 45, 1, 0, "nearer its minimum"},
        {225, 0, 90, 45, 1, 0, "half way round both ends: the minimum"},
        {200, 0, 90, 45, 0, 90, "without the range check the steps end at the maximum"},
        {100, 0, 180, 45, 1, 90, "inside a half dial"},
        {37, 10, 360, 20, 1, 30, "steps are counted from the minimum"},
        {37, 0, 360, 0, 1, 37, "step 0 leaves the angle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapDialAngle(c.angle, c.minimum, c.maximum, c.step, c.rangeCheck), c.snapped) << c.what;
}

class DialTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host_.ok()); }
    HWND Make(DWORD style, int w = 64, int h = 64) {
        wnd_ = host_.Add("LTX60_Circle", style, 20, 20, w, h, kId);
        r_ = GetDialRecord(wnd_);
        return wnd_;
    }
    Notice Changed(int value) const { return {WM_NOTIFY, kId, static_cast<UINT>(value), wnd_}; }
    Notice Command() const { return {WM_COMMAND, kId, 0, wnd_}; }
    std::string EditText() const {
        char text[32] = {};
        GetWindowTextA(r_->edit, text, sizeof text);
        return text;
    }
    void Type(const char* text) {
        SetWindowTextA(r_->edit, text);
        SendMessageA(r_->edit, WM_KEYUP, '0', 0xC0000001);
    }
    Host host_;
    HWND wnd_ = nullptr;
    DialRecord* r_ = nullptr;
};

TEST_F(DialTest, ANewDialHasItsDefaultsAndItsOwnKit) {
    ASSERT_TRUE(Make(0));
    EXPECT_EQ(r_->minimum, 0);
    EXPECT_EQ(r_->maximum, 360);
    EXPECT_EQ(r_->value, 0);
    EXPECT_EQ(r_->step, 45);
    EXPECT_EQ(r_->edit, nullptr);
    ASSERT_TRUE(r_->kit);
    EXPECT_EQ(GetGdiKitModule(r_->kit), host_.resources());
    EXPECT_EQ(SendMessageA(wnd_, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    EXPECT_TRUE(host_.Take().empty()) << "the value shown at creation does not notify";
}

TEST_F(DialTest, PointsGiveTheAngleOfTheirDirectionFarOutsideTooWhileCaptured) {
    struct Case {
        int maximum, step;
        int x, y;  // relative to the centre, y upwards
        int angle;
        const char* what;
    };
    const Case cases[] = {
        {360, 45, 0, 20, 90, "straight above"},
        {360, 45, -20, 0, 180, "straight left"},
        {360, 45, 0, -20, 270, "straight below"},
        {360, 45, 20, 0, 0, "straight right"},
        {360, 45, 15, 15, 45, "up and right"},
        {360, 45, -15, -14, 225, "down and left"},
        {360, 1, 3, 4, 53, "step 1: the nearest table entry"},
        {360, 1, -3, 4, 127, "an obtuse angle for a negative cosine"},
        {360, 1, 3, -4, 307, "below the centre: 360 minus it"},
        {360, 45, 30000, 30000, 45, "far up and right"},
        {360, 45, -30000, 0, 180, "far left"},
        {360, 45, 0, -32000, 270, "far below"},
        {360, 1, 30000, 17320, 30, "far away at 30 degrees"},
        {360, 1, -32000, -30000, 223, "far down and left"},
        {90, 45, -30000, 30, 90, "a quarter dial: far left is nearer the maximum"},
        {90, 45, 20000, -30000, 0, "and far below nearer the minimum"},
        {180, 45, -5, -30000, 0, "a half dial: straight below is a tie, the minimum"},
    };
    Make(0);
    for (const Case& c : cases) {
        r_->maximum = c.maximum;
        r_->step = c.step;
        SetDialValue(wnd_, c.maximum == 90 ? 45 : 135, 0);
        host_.Take();
        SendMessageA(wnd_, WM_LBUTTONDOWN, MK_LBUTTON, Point(32 + 10, 32 - 12));
        EXPECT_EQ(GetCapture(), wnd_) << c.what;
        EXPECT_EQ(GetFocus(), wnd_);
        SendMessageA(wnd_, WM_MOUSEMOVE, MK_LBUTTON, Point(32 + c.x, 32 - c.y));
        EXPECT_EQ(r_->value, c.angle) << c.what;
        SendMessageA(wnd_, WM_LBUTTONUP, 0, Point(32 + c.x, 32 - c.y));
        EXPECT_EQ(GetCapture(), nullptr);
        std::vector<Notice> seen = host_.Take();
        ASSERT_EQ(seen.size(), 3u) << c.what << ": " << ctltest::Describe(seen);
        EXPECT_EQ(seen[1], Changed(c.angle)) << "the move notifies the new angle: " << c.what;
        EXPECT_EQ(seen[1].headerId, static_cast<UINT>(kId));
        EXPECT_EQ(seen[2], Command()) << "the release tells the parent: " << c.what;
    }
    host_.Take();
    SendMessageA(wnd_, WM_MOUSEMOVE, 0, Point(32, 2));
    EXPECT_TRUE(host_.Take().empty()) << "moves without a press do nothing";
}

TEST_F(DialTest, KeysStepTheAngleAndNotifyOnlyAChange) {
    Make(DIAL_EDIT_RIGHT, 110, 64);
    struct Step {
        WPARAM key;
        int value;
        bool notified;
    };
    const Step steps[] = {
        {VK_END, 0, true},  // 360, stored and shown as 0
        {VK_UP, 45, true},   {VK_RIGHT, 90, true}, {VK_PRIOR, 180, true},
        {VK_NEXT, 90, true}, {VK_LEFT, 45, true},  {VK_DOWN, 0, true},
        {VK_DOWN, 0, false}, {VK_HOME, 0, false},  {'X', 0, false},
    };
    for (const Step& s : steps) {
        SendMessageA(wnd_, WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(r_->value, s.value) << "key " << s.key;
        EXPECT_EQ(EditText(), std::to_string(s.value));
        std::vector<Notice> seen = host_.Take();
        if (s.notified)
            EXPECT_THAT(seen, testing::ElementsAre(Changed(s.value))) << "key " << s.key;
        else
            EXPECT_TRUE(seen.empty()) << "key " << s.key << ": " << ctltest::Describe(seen);
    }
    SetDialValue(wnd_, 315, 0);
    SendMessageA(wnd_, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(r_->value, 0) << "Page Up at 315: 405, clamped to 360, stored as 0";
    host_.Take();
    SendMessageA(wnd_, WM_KEYUP, VK_PRIOR, 0);
    EXPECT_THAT(host_.Take(), testing::ElementsAre(Command()));
    SetFocus(wnd_);
    EXPECT_EQ(GetFocus(), r_->edit) << "the focus passes on to the field";
    SendMessageA(wnd_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(GetFocus(), host_.wnd()) << "Escape hands the focus to the parent";
}

TEST_F(DialTest, TypedAnglesShowClampedAtOnceAndSnappedWhenTheTimerFires) {
    Make(DIAL_EDIT_RIGHT, 110, 64);
    struct Case {
        const char* typed;
        const char* shownAtOnce;
        int value;
        const char* shownAfter;
        const char* what;
    };
    const Case cases[] = {
        {"400", "360", 0, "0", "past the maximum: 360 at once, 0 after the timer"},
        {"23", "23", 45, "45", "taken snapped while the text stays"},
        {"22", "22", 0, "0", "snapped down"},
        {"99999999999999", "360", 0, "0", "a long run of digits saturates"},
        {"-99999999999999", "0", 0, "0", "and below"},
        {"100", "100", 90, "90", "a plain angle"},
    };
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(EditText(), c.shownAtOnce) << c.what;
        EXPECT_EQ(r_->value, c.value) << c.what;
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Command())) << c.what;
        SendMessageA(r_->edit, WM_TIMER, DIAL_TYPING_TIMER, 0);
        EXPECT_EQ(EditText(), c.shownAfter) << c.what;
        EXPECT_EQ(r_->value, c.value) << c.what;
        EXPECT_THAT(host_.Take(), testing::ElementsAre(Command())) << c.what;
    }
    Type("4");
    Type("");
    SendMessageA(r_->edit, WM_TIMER, DIAL_TYPING_TIMER, 0);
    EXPECT_FALSE(KillTimer(r_->edit, DIAL_TYPING_TIMER))
        << "a field emptied while typing still stops the timer";
    host_.Take();
    SetFocus(r_->edit);
    Type("170");
    SetFocus(host_.wnd());
    EXPECT_EQ(EditText(), "180") << "losing the focus shows the snapped angle";
    SendMessageA(r_->edit, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(r_->value, 0) << "Home in the field goes to the dial";
}

TEST_F(DialTest, AClickOnTheFaceWhileTheFieldHasTheFocusReportsTheFieldAndTheRelease) {
    Make(DIAL_EDIT_RIGHT, 110, 64);
    SetFocus(r_->edit);
    host_.Take();
    // Straight above the client's centre, which angles are measured from,
    // and inside the face.
    const int cx = 110 / 2, cy = 64 / 2;
    RECT face = DialFaceRect(wnd_);
    ASSERT_TRUE(PtInRect(&face, POINT{cx, cy - 20}));
    SendMessageA(wnd_, WM_LBUTTONDOWN, MK_LBUTTON, Point(cx, cy - 20));
    EXPECT_EQ(GetFocus(), r_->edit) << "the focus passes through the dial back to its field";
    SendMessageA(wnd_, WM_LBUTTONUP, 0, Point(cx, cy - 20));
    EXPECT_THAT(host_.Take(), testing::ElementsAre(Command(), Changed(90), Command()))
        << "the field's end of typing at the press, the angle, and the release";
    EXPECT_EQ(EditText(), "90");
}

// The face as the kit paints it, for the left half of the dial, where the
// needle of angle 0 does not reach.
int LeftHalfDifferences(HWND dial, GdiKit kit, UINT face) {
    Canvas seen(64, 64), expected(64, 64);
    Host::Snap(dial, seen);
    DrawBitmapFace(kit, expected.dc(), RECT{0, 0, 64, 64}, face, 0, 0, 0, 0, GDIKIT_PUSHED);
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 30; ++x) differing += seen.At(x, y) != expected.At(x, y);
    return differing;
}

TEST_F(DialTest, TheFaceFollowsTheMaximumAndTheNeedleAndKnobTheAngle) {
    Make(0);
    struct Case {
        int maximum;
        UINT face;
    };
    const Case cases[] = {{360, IDB_DIAL_FULL}, {180, IDB_DIAL_HALF}, {90, IDB_DIAL_QUARTER}};
    for (const Case& c : cases) {
        r_->maximum = c.maximum;
        SetDialValue(wnd_, 0, 0);
        EXPECT_EQ(LeftHalfDifferences(wnd_, r_->kit, c.face), 0) << "maximum " << c.maximum;
        UINT other = c.face == IDB_DIAL_FULL ? IDB_DIAL_HALF : IDB_DIAL_FULL;
        EXPECT_GT(LeftHalfDifferences(wnd_, r_->kit, other), 0) << "the faces differ";
    }
    r_->maximum = 360;
    SetDialValue(wnd_, 90, 0);
    Canvas canvas(64, 64);
    Host::Snap(wnd_, canvas);
    const COLORREF kBlack = RGB(0, 0, 0);
    for (int radius = 14; radius <= 22; ++radius)
        EXPECT_EQ(canvas.At(32, 32 - radius), kBlack) << "the needle straight up at radius " << radius;
    EXPECT_EQ(canvas.At(32, 32 - 29), RGB(128, 128, 128)) << "the knob centred on the needle's outer end";
    EXPECT_NE(canvas.At(32 + 12, 32 - 12), kBlack) << "no needle elsewhere";
    DestroyWindow(wnd_);

    Make(DIAL_ALT_KNOB);
    SetDialValue(wnd_, 180, 0);
    Host::Snap(wnd_, canvas);
    EXPECT_EQ(canvas.At(32 - 29, 32), RGB(192, 0, 0)) << "the second knob, at 180 degrees";
    EXPECT_EQ(canvas.At(32 - 18, 32), kBlack) << "the needle to the left";
}

TEST_F(DialTest, TheFieldTakesItsSideAndTheFaceTheRest) {
    Make(DIAL_EDIT_LEFT, 110, 64);
    ASSERT_TRUE(r_->edit);
    RECT field;
    GetWindowRect(r_->edit, &field);
    MapWindowPoints(HWND_DESKTOP, wnd_, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.left, 0);
    EXPECT_EQ(field.top, 0);
    RECT face = DialFaceRect(wnd_);
    EXPECT_EQ(face.left, field.right + 1) << "the face one pixel apart";
    EXPECT_EQ(face.right, 110);
    SendMessageA(wnd_, WM_LBUTTONDOWN, MK_LBUTTON, Point(field.left + 2, field.top + 2));
    EXPECT_NE(GetCapture(), wnd_) << "a press outside the face does nothing";
    EnableWindow(wnd_, FALSE);
    EXPECT_FALSE(IsWindowEnabled(r_->edit)) << "the field is disabled with the dial";
    EnableWindow(wnd_, TRUE);
    EXPECT_TRUE(IsWindowEnabled(r_->edit));
    HWND right = host_.Add("LTX60_Circle", DIAL_EDIT_RIGHT, 200, 20, 110, 64, kId + 1);
    DialRecord* rr = GetDialRecord(right);
    GetWindowRect(rr->edit, &field);
    MapWindowPoints(HWND_DESKTOP, right, reinterpret_cast<POINT*>(&field), 2);
    EXPECT_EQ(field.right, 110);
    EXPECT_EQ(DialFaceRect(right).right, field.left - 1);
}

}  // namespace

namespace {

// Each control made, painted in every state that makes objects, and
// destroyed: the dial's kit and knobs, the slider's pens and the button's
// property go with them.
void ControlCycle(Host& host) {
    HWND dial = host.Add("LTX60_Circle", DIAL_EDIT_RIGHT, 10, 10, 110, 64, 1);
    HWND alt = host.Add("LTX60_Circle", DIAL_ALT_KNOB, 130, 10, 64, 64, 2);
    HWND slider = host.Add("LTX60_Slider", SLIDER_EDIT_RIGHT, 10, 90, 240, 36, 3);
    HWND button = host.Add("LTX60_MoreBtn", 0, 10, 140, 60, 24, 4, "More");
    SetWindowLongA(button, 0, MOREBTN_TEXT | MOREBTN_DOWN);
    for (HWND w : {dial, alt, slider, button}) {
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
    for (HWND w : {dial, alt, slider, button}) DestroyWindow(w);
}

TEST(ControlLeaks, MakingPaintingAndDestroyingTheControlsLeavesNoGdiObject) {
    Host host;
    ASSERT_TRUE(host.ok());
    ControlCycle(host);  // warm-up: the library's and Wine's own objects made once
    int before = testkit::GdiObjectCount(GetCurrentProcess());
    ASSERT_GE(before, 0) << "the count must be readable for this test";
    for (int i = 0; i < 5; ++i) ControlCycle(host);
    EXPECT_LE(testkit::GdiObjectCount(GetCurrentProcess()), before);
}

// What the dial and the slider answer alike: the focus goes on to the edit
// field with its text selected, and a hidden control has its parent repaint
// the rectangle it stood in (the dial's grown by one pixel on every side).
TEST(BuddyControls, TheFocusGoesToTheFieldAndAHiddenControlIsRepaintedOver) {
    struct Case {
        const char* cls;
        DWORD style;
        int margin;
    };
    const Case cases[] = {{"LTX60_Circle", DIAL_EDIT_RIGHT, 1}, {"LTX60_Slider", SLIDER_EDIT_RIGHT, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        Host host;
        ASSERT_TRUE(host.ok());
        HWND control = host.Add(c.cls, c.style, 40, 30, 200, 64, kId);
        ASSERT_TRUE(control);
        HWND edit = c.margin ? GetDialRecord(control)->edit : GetSliderRecord(control)->edit;
        ASSERT_TRUE(edit);
        SetWindowTextA(edit, "45");
        SetFocus(control);
        EXPECT_EQ(GetFocus(), edit) << "the field takes the focus";
        DWORD start = 0, end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 2u) << "the field's text is selected";

        UpdateWindow(host.wnd());
        RECT none = {};
        ASSERT_FALSE(GetUpdateRect(host.wnd(), &none, FALSE)) << "the parent starts painted";
        RECT stood = {};
        GetWindowRect(control, &stood);
        MapWindowPoints(nullptr, host.wnd(), reinterpret_cast<POINT*>(&stood), 2);
        InflateRect(&stood, c.margin, c.margin);
        ShowWindow(control, SW_HIDE);
        RECT repaint = {};
        ASSERT_TRUE(GetUpdateRect(host.wnd(), &repaint, FALSE));
        EXPECT_TRUE(EqualRect(&repaint, &stood))
            << repaint.left << "," << repaint.top << " " << repaint.right << "," << repaint.bottom;
    }
}

}  // namespace
