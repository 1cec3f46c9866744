// The numeric box in a real dialog that records the WM_COMMAND notifications
// it receives. The repeat timers are driven by sending WM_TIMER directly and
// the left button's state is set in the thread's key state, so no test waits
// for the clock; the box's own timers never fire because no test runs a
// message loop while they are set.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/darize/halvoapp.h"
#include "shared/tests/canvas.h"
#include "shared/draw/gdikit.h"
#include "shared/controls/numbox.h"
#include "shared/controls/numboxcmd.h"
#include "shared/base/resource.h"
#include "shared/tests/resource.h"
#include "tools/testkit/testkit.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const int kUnits[] = {UNIT_INCH, UNIT_MILLIMETRE, UNIT_CENTIMETRE, UNIT_YARD, -1};

void SetLeftButton(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

class Numbox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sorvres_.get());
        ASSERT_TRUE(RegisterNumboxClass());
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TEST_NUMBOX), nullptr,
                                     Proc, reinterpret_cast<LPARAM>(this));
        ASSERT_TRUE(dialog_);
        box_ = NumboxFromHandle(GetDlgItem(dialog_, IDC_TEST_NUMBOX));
        tall_ = NumboxFromHandle(GetDlgItem(dialog_, IDC_TEST_NUMBOX_TALL));
        ASSERT_TRUE(box_ && tall_) << "the class's windows carry their boxes";
    }
    void TearDown() override {
        SetLeftButton(false);
        EnableFlatLook(FALSE);
        if (dialog_) DestroyWindow(dialog_);
    }
    // A millimetre box from 0 to 100 with a step of 1, showing 10.
    void SetUpBox(WNumbox* box, unsigned style = 0, double value = 10) {
        ASSERT_TRUE(box->Init(nullptr, style, box == box_ ? IDC_TEST_NUMBOX_LABEL : 0, 0, 0, nullptr));
        ASSERT_EQ(box->SetRange(0, 100, value, kUnits, UNIT_MILLIMETRE, 0, 1, UNIT_MILLIMETRE), 1);
        commands_.clear();
    }
    std::string Text(WNumbox* box) { return testkit::WindowText(box->edit().m_hWnd); }
    // The notification codes from a box, in order.
    std::vector<int> Codes(WNumbox* box) {
        std::vector<int> codes;
        for (auto& c : commands_)
            if (c.first == box->GetDlgCtrlID()) codes.push_back(c.second);
        return codes;
    }
    void Char(WNumbox* box, char c) { SendMessageA(box->edit().m_hWnd, WM_CHAR, (BYTE)c, 1); }
    void Key(WNumbox* box, UINT message, UINT key, LPARAM flags = 1) {
        SendMessageA(box->edit().m_hWnd, message, key, flags);
    }
    POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void SetClipboardText(const char* clip) {
        ASSERT_TRUE(OpenClipboard(dialog_));
        EmptyClipboard();
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, strlen(clip) + 1);
        strcpy(static_cast<char*>(GlobalLock(text)), clip);
        GlobalUnlock(text);
        SetClipboardData(CF_TEXT, text);
        CloseClipboard();
    }

    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
            return TRUE;
        }
        auto* self = reinterpret_cast<Numbox*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
        if (message == WM_COMMAND && self) {
            self->commands_.emplace_back(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }

    drawtest::ResourceModule sorvres_{"sorvres.dll"};
    HWND dialog_ = nullptr;
    WNumbox* box_ = nullptr;
    WNumbox* tall_ = nullptr;
    std::vector<std::pair<int, int>> commands_;
};

TEST_F(Numbox, SetUpShowsTheValueInItsUnitTrimmedToOneDecimal) {
    ASSERT_TRUE(box_->Init(nullptr, 0x22, 0, 0, 0, nullptr));
    ASSERT_EQ(box_->SetRange(1, 14, 1, kUnits, UNIT_MILLIMETRE, 1.0, 0.01, UNIT_MILLIMETRE), 1);
    EXPECT_EQ(Text(box_), "1.0");
    box_->SetPrecision(2);
    EXPECT_EQ(Text(box_), "1.0") << "trailing zeros are trimmed down to one decimal";
    EXPECT_DOUBLE_EQ(box_->GetStep(UNIT_MILLIMETRE), 0.01);
    EXPECT_DOUBLE_EQ(box_->GetMaximum(-1), 140000.0);
    EXPECT_EQ(box_->SetUnit(37), 0) << "no unit past 36";
    EXPECT_EQ(box_->unit(), UNIT_MILLIMETRE);
}

TEST_F(Numbox, APlainNumberBoxHasNoDecimalsAndTruncates) {
    ASSERT_TRUE(box_->Init(nullptr, 0, 0, 0, 0, nullptr));
    box_->SetRange(0, 100, 12.7, nullptr, UNIT_MILLIMETRE, 0, 0, -1);
    EXPECT_EQ(box_->unit(), UNIT_NUMBER);
    EXPECT_EQ(Text(box_), "12");
}

TEST_F(Numbox, TypedCharactersAreFilteredAndReported) {
    SetUpBox(box_);
    box_->edit().SetSel(0, -1);
    Char(box_, '5');
    EXPECT_EQ(Text(box_), "5");
    EXPECT_THAT(Codes(box_), ElementsAre(NBN_EDITCHANGE)) << "an accepted key reports NBN_EDITCHANGE";
    commands_.clear();
    Char(box_, 'q');
    EXPECT_EQ(Text(box_), "5") << "a letter that begins no unit abbreviation is refused";
    box_->edit().SetSel(0, 0);
    Char(box_, '-');
    EXPECT_EQ(Text(box_), "5") << "no minus sign where the minimum is 0";
    EXPECT_THAT(Codes(box_), IsEmpty()) << "a refused key sends nothing";
    box_->edit().SetSel(1, 1);
    Char(box_, 'm');
    EXPECT_EQ(Text(box_), "5m") << "the start of an abbreviation is taken";
}

TEST_F(Numbox, EnterCommitsClampsAndPressesTheDefaultButton) {
    struct Case {
        const char* typed;
        const char* shown;
        double mm;
    } cases[] = {{"42", "42.0", 42}, {"250", "100.0", 100}, {"1in", "25.4", 25.4}};
    SetUpBox(box_);
    for (const Case& c : cases) {
        SetWindowTextA(box_->edit().m_hWnd, c.typed);
        commands_.clear();
        Key(box_, WM_KEYDOWN, VK_RETURN);
        EXPECT_EQ(Text(box_), c.shown) << c.typed;
        EXPECT_NEAR(box_->GetValue(UNIT_MILLIMETRE), c.mm, 1e-9) << c.typed;
        EXPECT_THAT(commands_, ElementsAre(std::make_pair(IDC_TEST_NUMBOX, (int)NBN_CHANGED),
                                           std::make_pair(IDC_TEST_NUMBOX_DEFAULT, 0)))
            << "Enter reports NBN_CHANGED, then presses the dialog's default button";
    }
}

TEST_F(Numbox, LosingTheFocusAfterAnEditReportsKillFocusThenChanged) {
    SetUpBox(box_);
    ShowWindow(dialog_, SW_SHOW);
    SetActiveWindow(dialog_);
    SetFocus(GetDlgItem(dialog_, IDOK));
    SetFocus(box_->m_hWnd);
    ASSERT_EQ(GetFocus(), box_->edit().m_hWnd) << "the box hands its focus to the edit";
    box_->edit().SetSel(0, -1);
    Char(box_, '7');
    commands_.clear();
    SetFocus(GetDlgItem(dialog_, IDOK));
    EXPECT_THAT(Codes(box_), ElementsAre(NBN_KILLFOCUS, NBN_CHANGED));
    EXPECT_EQ(Text(box_), "7.0");
    commands_.clear();
    SetFocus(box_->edit().m_hWnd);
    SetFocus(GetDlgItem(dialog_, IDOK));
    EXPECT_THAT(Codes(box_), ElementsAre(NBN_KILLFOCUS)) << "without an edit nothing is taken over";
}

TEST_F(Numbox, HoldingTheUpArrowRepeatsAndAcceleratesAtTheThirtiethTick) {
    SetUpBox(box_, 0, 0);
    RECT up;
    box_->GetPartRects(&up, nullptr, nullptr);
    POINT at = Centre(up);
    SetLeftButton(true);
    SendMessageA(box_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(at.x, at.y));
    EXPECT_EQ(Text(box_), "1.0") << "one step at the press";
    EXPECT_EQ(GetCapture(), box_->m_hWnd);
    SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_FIRST, 0);
    EXPECT_EQ(Text(box_), "1.0") << "the first timer only starts the repeats";
    for (int tick = 1; tick <= 29; ++tick) SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_REPEAT, 0);
    EXPECT_EQ(Text(box_), "30.0") << "single steps up to the 29th repeat";
    SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_REPEAT, 0);
    EXPECT_EQ(Text(box_), "40.0") << "the 30th repeat (3000 ms held) adds ten steps";
    SetLeftButton(false);
    SendMessageA(box_->m_hWnd, WM_LBUTTONUP, 0, Point(at.x, at.y));
    EXPECT_NE(GetCapture(), box_->m_hWnd);
    std::vector<int> expected(31, NBN_SPIN);
    expected.push_back(NBN_CHANGED);
    expected.push_back(NBN_SPINEND);
    EXPECT_THAT(Codes(box_), ElementsAreArray(expected))
        << "each step reports NBN_SPIN; the release NBN_CHANGED and then NBN_SPINEND";
}

TEST_F(Numbox, MovingOffTheArrowPausesAndStartsTheAccelerationAgain) {
    SetUpBox(box_, 0, 0);
    RECT up, down;
    box_->GetPartRects(&up, &down, nullptr);
    POINT at = Centre(up), off = Centre(down);
    SetLeftButton(true);
    SendMessageA(box_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(at.x, at.y));
    for (int tick = 0; tick < 25; ++tick) SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_REPEAT, 0);
    EXPECT_EQ(Text(box_), "26.0");
    SendMessageA(box_->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(off.x, off.y));
    SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_REPEAT, 0);
    EXPECT_EQ(Text(box_), "26.0") << "no repeats while the pointer is off the arrow";
    SendMessageA(box_->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(at.x, at.y));
    for (int tick = 0; tick < 10; ++tick) SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_REPEAT, 0);
    EXPECT_EQ(Text(box_), "36.0") << "the hold time started again: single steps";
}

TEST_F(Numbox, ArrowKeysSpinOncePerPressAndEndOnRelease) {
    SetUpBox(box_);
    Key(box_, WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Text(box_), "9.0");
    Key(box_, WM_KEYDOWN, VK_DOWN, 1 | (1 << 30));
    EXPECT_EQ(Text(box_), "9.0") << "an auto-repeat of the key does not step";
    SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_FIRST, 0);
    SendMessageA(box_->m_hWnd, WM_TIMER, NUMBOX_TIMER_REPEAT, 0);
    EXPECT_EQ(Text(box_), "8.0") << "the timers repeat";
    Key(box_, WM_KEYUP, VK_DOWN);
    EXPECT_THAT(Codes(box_), ElementsAre(NBN_SPIN, NBN_SPIN, NBN_CHANGED, NBN_SPINEND));

    ASSERT_TRUE(tall_->Init(nullptr, NBS_NOARROWKEYS, 0, 0, 0, nullptr));
    tall_->SetRange(0, 100, 10, kUnits, UNIT_MILLIMETRE, 0, 1, UNIT_MILLIMETRE);
    commands_.clear();
    Key(tall_, WM_KEYDOWN, VK_UP);
    Key(tall_, WM_KEYUP, VK_UP);
    EXPECT_EQ(Text(tall_), "10.0");
    EXPECT_THAT(Codes(tall_), IsEmpty()) << "style 0x4: the arrow keys do not spin";
}

TEST_F(Numbox, DraggingOnTheBandStepsOncePerHalfBandHeight) {
    SetUpBox(tall_);
    RECT band;
    tall_->GetPartRects(nullptr, nullptr, &band);
    int e = (band.bottom - band.top) / 2;
    ASSERT_GE(e, 2) << "the tall box's band is several pixels high";
    int x = (band.left + band.right) / 2, y = band.top + 1;
    SetLeftButton(true);
    SendMessageA(tall_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    EXPECT_EQ(Text(tall_), "10.0") << "a press on the band only re-reads the value";
    SendMessageA(tall_->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y - e));
    EXPECT_EQ(Text(tall_), "11.0") << "up by half the band's height: one step";
    SendMessageA(tall_->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y - 4 * e));
    EXPECT_EQ(Text(tall_), "14.0") << "three half heights further: three steps";
    SendMessageA(tall_->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(x, y - 2 * e));
    EXPECT_EQ(Text(tall_), "12.0") << "down subtracts";
    EXPECT_THAT(Codes(tall_), IsEmpty()) << "no NBN_SPIN while dragging";
    SetLeftButton(false);
    SendMessageA(tall_->m_hWnd, WM_LBUTTONUP, 0, Point(x, y - 2 * e));
    EXPECT_THAT(Codes(tall_), ElementsAre(NBN_CHANGED, NBN_SPINEND));
}

TEST_F(Numbox, UnitsMenuCommandsShowTheSameLengthInTheNewUnit) {
    struct Case {
        int unit;
        double mm;
        const char* shown;
    } cases[] = {{UNIT_INCH, 25.4, "1.0"}, {UNIT_CENTIMETRE, 25.4, "2.54"}, {UNIT_YARD, 914.4, "1.0"}};
    for (const Case& c : cases) {
        SetUpBox(box_, 0, 0);
        box_->SetRange(0, 1000, c.mm, kUnits, UNIT_MILLIMETRE, 0, 1, UNIT_MILLIMETRE);
        commands_.clear();
        SendMessageA(box_->m_hWnd, WM_COMMAND, c.unit, 0);
        EXPECT_EQ(box_->unit(), c.unit) << "every unit of the menu changes the unit, yard too";
        EXPECT_EQ(Text(box_), c.shown) << c.unit;
        EXPECT_THAT(Codes(box_), ElementsAre(NBN_UNITCHANGED));
        EXPECT_NEAR(box_->GetValue(UNIT_MILLIMETRE), c.mm, 1e-9);
    }
}

TEST_F(Numbox, TheUnitsMenuListsTheUnitsAndChecksTheCurrentOne) {
    SetUpBox(box_, NBS_DEFAULTUNITITEM);
    HMENU menu = CreatePopupMenu();
    box_->FillUnitsMenu(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 6) << "the default-unit item, a separator and four units";
    EXPECT_EQ(GetMenuItemID(menu, 0), (UINT)ID_NUMBOX_DEFAULTUNIT);
    EXPECT_EQ(GetMenuItemID(menu, 5), (UINT)UNIT_YARD);
    EXPECT_TRUE(GetMenuState(menu, ID_NUMBOX_DEFAULTUNIT, MF_BYCOMMAND) & MF_CHECKED);
    SendMessageA(box_->m_hWnd, WM_COMMAND, UNIT_INCH, 0);
    EXPECT_FALSE(box_->followsDefaultUnit());
    box_->FillUnitsMenu(menu);
    EXPECT_TRUE(GetMenuState(menu, UNIT_INCH, MF_BYCOMMAND) & MF_CHECKED);
    SendMessageA(box_->m_hWnd, WM_COMMAND, ID_NUMBOX_DEFAULTUNIT, 0);
    EXPECT_EQ(box_->unit(), UNIT_MILLIMETRE) << "the default-unit item goes back to the default unit";
    DestroyMenu(menu);
}

// The items of a menu, each as its command id, "-" for a separator and
// "units" for a submenu.
std::vector<std::string> MenuItems(HMENU menu) {
    std::vector<std::string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoA(menu, i, TRUE, &info);
        items.push_back(info.hSubMenu                  ? "units"
                        : (info.fType & MFT_SEPARATOR) ? "-"
                                                       : std::to_string(info.wID));
    }
    return items;
}

TEST_F(Numbox, TheContextMenuShowsNoSeparatorBesideAnotherOrAtAnEnd) {
    const std::string full = std::to_string(ID_NUMBOX_FULLEDIT), help = std::to_string(ID_NUMBOX_HELP),
                      props = std::to_string(ID_NUMBOX_PROPERTIES);
    struct Case {
        const char* what;
        unsigned style;
        bool plainNumber;
        std::vector<std::string> items;
    } const cases[] = {
        {"every item", 0, false, {full, "-", "units", "-", help, props}},
        {"no units submenu", NBS_NOUNITSMENU, false, {full, "-", help, props}},
        {"a plain number", 0, true, {full, "-", help, props}},
        {"no full-text item", NBS_NOFULLEDIT, false, {"units", "-", help, props}},
        {"neither", NBS_NOFULLEDIT | NBS_NOUNITSMENU, false, {help, props}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(box_->Init(nullptr, c.style, 0, 0, 0, nullptr));
        if (c.plainNumber)
            box_->SetRange(0, 100, 10, nullptr, UNIT_MILLIMETRE, 0, 0, -1);
        else
            ASSERT_EQ(box_->SetRange(0, 100, 10, kUnits, UNIT_MILLIMETRE, 0, 1, UNIT_MILLIMETRE), 1);
        HMENU menu = box_->LoadContextMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(MenuItems(GetSubMenu(menu, 0)), c.items);
        DestroyMenu(menu);
    }
    ASSERT_TRUE(box_->Init(nullptr, NBS_NOMENU, 0, 0, 0, nullptr));
    EXPECT_EQ(box_->LoadContextMenu(), nullptr) << "no menu at all";
}

TEST_F(Numbox, TextThatIsNoLengthKeepsTheStoredValue) {
    SetUpBox(box_);
    SetClipboardText("1x2");
    box_->edit().SetSel(0, -1);
    SendMessageA(box_->edit().m_hWnd, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(box_), "10.0") << "a paste goes through the same filter";

    SetWindowTextA(box_->edit().m_hWnd, "abc");
    EXPECT_DOUBLE_EQ(box_->GetValue(UNIT_MILLIMETRE), 10.0);
    EXPECT_EQ(Text(box_), "10.0") << "the stored value is shown again";
    SetWindowTextA(box_->edit().m_hWnd, "abc");
    Key(box_, WM_KEYDOWN, VK_UP);
    Key(box_, WM_KEYUP, VK_UP);
    EXPECT_EQ(Text(box_), "11.0") << "a step starts from the stored value";
}

// A paste by message or by Ctrl+V is judged once, as a typed key is: a length
// is taken and reported, no length or a minus sign where the minimum is 0 is
// refused without a report.
TEST_F(Numbox, PastesAreFilteredLikeTypedKeys) {
    struct Case {
        const char* clip;
        bool byKey;
        const char* shown;
        bool reported;
    } cases[] = {{"25", false, "25", true},
                 {"25", true, "25", true},
                 {"1x2", true, "10.0", false},
                 {"-5", false, "10.0", false},
                 {"-5", true, "10.0", false}};
    SetUpBox(box_);
    for (const Case& c : cases) {
        box_->SetValue(10, UNIT_MILLIMETRE);
        SetClipboardText(c.clip);
        box_->edit().SetSel(0, -1);
        commands_.clear();
        if (c.byKey)
            Char(box_, 0x16);
        else
            SendMessageA(box_->edit().m_hWnd, WM_PASTE, 0, 0);
        EXPECT_EQ(Text(box_), c.shown) << c.clip << (c.byKey ? " by Ctrl+V" : "");
        std::vector<int> expected;
        if (c.reported) expected.push_back(NBN_EDITCHANGE);
        EXPECT_EQ(Codes(box_), expected) << c.clip << (c.byKey ? " by Ctrl+V" : "");
    }
    box_->SetRange(-100, 100, 10, kUnits, UNIT_MILLIMETRE, 0, 1, UNIT_MILLIMETRE);
    SetClipboardText("-5");
    box_->edit().SetSel(0, -1);
    Char(box_, 0x16);
    EXPECT_EQ(Text(box_), "-5") << "a minus sign where the minimum is below 0";
}

TEST_F(Numbox, OutOfRangeWarnsUnderStyle0x800ButNotWhileSpinning) {
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    SetUpBox(box_, NBS_CLAMPWARN, 100);
    Key(box_, WM_KEYDOWN, VK_UP);
    Key(box_, WM_KEYUP, VK_UP);
    EXPECT_EQ(Text(box_), "100.0") << "a spin stops at the maximum";
    ASSERT_TRUE(testkit::Settle(dialog_));
    EXPECT_THAT(boxes.Boxes(), IsEmpty()) << "no warning while spinning";
    box_->SetValue(250, UNIT_MILLIMETRE);
    EXPECT_EQ(Text(box_), "100.0");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    testkit::SeenBox seen = boxes.Boxes()[0];
    EXPECT_EQ(seen.icon, testkit::IconKind::Warning);
    EXPECT_THAT(seen.caption, HasSubstr("Width")) << "the caption ends with the label's text";
    EXPECT_THAT(seen.text, HasSubstr("0.0")) << seen.text;
    EXPECT_THAT(seen.text, HasSubstr("100.0")) << seen.text;
    EXPECT_THAT(seen.text, HasSubstr("Millimetres")) << seen.text;
}

TEST_F(Numbox, TheFullTextEditCommitsOnEnterAndNotOnEscape) {
    SetUpBox(box_);
    ShowWindow(dialog_, SW_SHOW);
    struct Case {
        const char* typed;
        UINT key;
        const char* shown;
        bool changed;
    } cases[] = {
        {"33", VK_RETURN, "33.0", true}, {"zz", VK_RETURN, "10.0", true}, {"44", VK_ESCAPE, "10.0", false}};
    for (const Case& c : cases) {
        box_->SetValue(10, UNIT_MILLIMETRE);
        SendMessageA(box_->m_hWnd, WM_COMMAND, ID_NUMBOX_FULLEDIT, 0);
        WFullEdit* full = box_->fullEdit();
        ASSERT_TRUE(full && full->m_hWnd && full->popup());
        EXPECT_EQ(testkit::WindowText(full->m_hWnd), "10.0") << "the full edit starts with the box's text";
        RECT editRect, fullRect;
        GetWindowRect(box_->edit().m_hWnd, &editRect);
        GetWindowRect(full->popup(), &fullRect);
        EXPECT_EQ(fullRect.right - fullRect.left, 2 * (editRect.right - editRect.left)) << "twice as wide";
        SetWindowTextA(full->m_hWnd, c.typed);
        commands_.clear();
        SendMessageA(full->m_hWnd, WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(Text(box_), c.shown) << c.typed;
        if (c.changed)
            EXPECT_THAT(Codes(box_), testing::Contains(NBN_CHANGED)) << c.typed;
        else
            EXPECT_THAT(Codes(box_), testing::Not(testing::Contains(NBN_CHANGED))) << c.typed;
        ASSERT_TRUE(testkit::Settle(dialog_));
        EXPECT_FALSE(IsWindow(full->popup())) << "the popup closes";
    }
}

TEST_F(Numbox, WithoutARangeCheckTheStoredValueStands) {
    SetUpBox(box_, NBS_NORANGE);
    box_->SetValue(250, UNIT_MILLIMETRE);
    EXPECT_EQ(Text(box_), "250.0") << "style 0x1000 stores values unclamped";
    SetWindowTextA(box_->edit().m_hWnd, "12");
    EXPECT_DOUBLE_EQ(box_->GetValue(UNIT_MILLIMETRE), 250) << "and GetValue does not re-read the edit";
}

// The units combo reacts to its own selection; it needs a dialog of the
// class library, which offers a control its notifications first.
TEST(NumboxCombo, ASelectionInTheComboMakesItsUnitCurrent) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    ASSERT_TRUE(RegisterNumboxClass());
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST_NUMBOX));
    WNumbox* box = NumboxFromHandle(GetDlgItem(dialog.m_hWnd, IDC_TEST_NUMBOX));
    ASSERT_TRUE(box);
    ASSERT_TRUE(
        box->Init(nullptr, NBS_ABBREVLABEL, 0, IDC_TEST_NUMBOX_UNIT_LABEL, IDC_TEST_NUMBOX_UNITS, nullptr));
    box->SetRange(0, 1000, 25.4, kUnits, UNIT_MILLIMETRE, 0, 1, UNIT_MILLIMETRE);
    HWND combo = GetDlgItem(dialog.m_hWnd, IDC_TEST_NUMBOX_UNITS);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4) << "the combo lists the box's units";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1) << "with the current unit selected";
    EXPECT_EQ(testkit::ControlText(dialog.m_hWnd, IDC_TEST_NUMBOX_UNIT_LABEL), "mm");
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TEST_NUMBOX_UNITS, CBN_SELCHANGE), (LPARAM)combo);
    EXPECT_EQ(box->unit(), UNIT_INCH);
    EXPECT_EQ(testkit::WindowText(box->edit().m_hWnd), "1.0");
    EXPECT_EQ(testkit::ControlText(dialog.m_hWnd, IDC_TEST_NUMBOX_UNIT_LABEL), "in");
    dialog.DestroyWindow();
}

// The spin column drawn into a canvas.
struct Face {
    std::vector<COLORREF> pixels;
    RECT up;
};

Face DrawFace(WNumbox* box) {
    RECT client;
    GetClientRect(box->m_hWnd, &client);
    drawtest::Canvas canvas(client.right, client.bottom);
    SendMessageA(box->m_hWnd, WM_PRINTCLIENT, (WPARAM)canvas.dc(), PRF_CLIENT);
    Face f;
    box->GetPartRects(&f.up, nullptr, nullptr);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) f.pixels.push_back(canvas.At(x, y));
    return f;
}

int CountIn(const Face& f, int width, const RECT& r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += f.pixels[y * width + x] == colour;
    return n;
}

TEST_F(Numbox, NormalDisabledAndFlatFacesByPixels) {
    SetUpBox(tall_);
    RECT client, band;
    GetClientRect(tall_->m_hWnd, &client);
    tall_->GetPartRects(nullptr, nullptr, &band);
    Face normal = DrawFace(tall_);
    COLORREF text = GetSysColor(COLOR_BTNTEXT);
    // Inside the arrow's frame, whose dark ring may have the text colour.
    InflateRect(&normal.up, -3, -3);
    EXPECT_GT(CountIn(normal, client.right, normal.up, text), 0)
        << "the up arrow is drawn in the text colour";
    EXPECT_EQ(CountIn(normal, client.right, band, GetSysColor(COLOR_BTNSHADOW)),
              (band.right - band.left) * (band.bottom - band.top))
        << "the band is the shadow colour";

    EnableWindow(tall_->m_hWnd, FALSE);
    Face disabled = DrawFace(tall_);
    InflateRect(&disabled.up, -3, -3);
    EXPECT_EQ(CountIn(disabled, client.right, disabled.up, text), 0) << "a disabled arrow has no text colour";
    EnableWindow(tall_->m_hWnd, TRUE);

    EnableFlatLook(TRUE);
    Face flat = DrawFace(tall_);
    InflateRect(&flat.up, -3, -3);
    EXPECT_NE(flat.pixels, normal.pixels) << "the flat, inactive face differs from the normal one";
    EXPECT_GT(CountIn(flat, client.right, flat.up, text), 0);

    ShowWindow(dialog_, SW_SHOW);
    RedrawWindow(tall_->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetWindowDC(tall_->m_hWnd);
    COLORREF corner = GetPixel(dc, 0, 0);
    ReleaseDC(tall_->m_hWnd, dc);
    EXPECT_EQ(corner, GetSysColor(COLOR_BTNFACE)) << "flat and inactive: the sunken edge is hidden";
}

// Runs the box's properties dialog; drive(dialog) answers it from a second
// thread once its window is there.
template <class Drive>
void RunProperties(WNumbox* box, HINSTANCE resources, const char* caption, Drive drive) {
    HINSTANCE oldResource = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
    std::thread driver([&] {
        HWND dlg = testkit::WaitForTopWindow(GetCurrentProcessId(), "#32770", caption, 10000);
        if (dlg) drive(dlg);
    });
    SendMessageA(box->m_hWnd, WM_COMMAND, ID_NUMBOX_PROPERTIES, 0);
    driver.join();
    AfxSetResourceHandle(oldResource);
}

TEST_F(Numbox, ThePropertiesDialogOfAScaledAndOfAPlainNumberBox) {
    ASSERT_TRUE(box_->Init(nullptr, NBS_SCALE, IDC_TEST_NUMBOX_LABEL, 0, 0, nullptr));
    box_->SetRange(0, 1, 0.5, kUnits, UNIT_INCH, 100, 0.01, UNIT_INCH);
    EXPECT_EQ(Text(box_), "50.0") << "half an inch at scale 100";
    std::string maximum, value;
    RunProperties(box_, sorvres_.get(), "Width Properties", [&](HWND dlg) {
        maximum = testkit::ControlText(dlg, IDC_NUMBOX_PROP_MAXIMUM);
        value = testkit::ControlText(dlg, IDC_NUMBOX_PROP_VALUE);
        SendMessageA(GetDlgItem(dlg, IDC_NUMBOX_PROP_VALUE), WM_SETTEXT, 0, (LPARAM) "25");
        testkit::ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(maximum, "100.00000") << "the limits are shown multiplied by the scale";
    EXPECT_EQ(value, "50.0");
    EXPECT_DOUBLE_EQ(box_->GetValue(UNIT_INCH), 0.25) << "the value read back is divided by the scale";

    ASSERT_TRUE(tall_->Init(nullptr, 0, 0, 0, 0, nullptr));
    tall_->SetRange(0, 50, 7, nullptr, UNIT_NUMBER, 0, 0, -1);
    std::string unit = "?";
    // Without a label the caption is the word alone, no blank before it.
    RunProperties(tall_, sorvres_.get(), "Properties", [&](HWND dlg) {
        unit = testkit::ControlText(dlg, IDC_NUMBOX_PROP_VALUE_UNIT);
        maximum = testkit::ControlText(dlg, IDC_NUMBOX_PROP_MAXIMUM);
        testkit::ClickButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(unit, "") << "a plain number has no unit text";
    EXPECT_EQ(maximum, "50") << "and its limits have no decimals";
}

TEST_F(Numbox, ThePropertiesDialogEditsTheValueWithinTheRange) {
    SetUpBox(box_);
    std::string minimum, maximum, step, unitText, clamped;
    RunProperties(box_, sorvres_.get(), "Width Properties", [&](HWND dlg) {
        minimum = testkit::ControlText(dlg, IDC_NUMBOX_PROP_MINIMUM);
        maximum = testkit::ControlText(dlg, IDC_NUMBOX_PROP_MAXIMUM);
        step = testkit::ControlText(dlg, IDC_NUMBOX_PROP_STEP);
        unitText = testkit::ControlText(dlg, IDC_NUMBOX_PROP_VALUE_UNIT);
        HWND edit = GetDlgItem(dlg, IDC_NUMBOX_PROP_VALUE);
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "500");
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_NUMBOX_PROP_VALUE, EN_KILLFOCUS), (LPARAM)edit);
        clamped = testkit::ControlText(dlg, IDC_NUMBOX_PROP_VALUE);
        testkit::ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(minimum, "0.000");
    EXPECT_EQ(maximum, "100.000");
    EXPECT_EQ(step, "1.000");
    EXPECT_EQ(unitText, "mm");
    EXPECT_EQ(clamped, "100.000") << "a value above the maximum is replaced by the maximum";
    EXPECT_EQ(Text(box_), "100.0");
    std::vector<int> codes = Codes(box_);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (int)NBN_CHANGED), 1)
        << "OK reports NBN_CHANGED (the dialog may also take the focus from the box)";
}

TEST_F(Numbox, ThePropertiesDialogKeepsItsValueForTextThatIsNoLength) {
    SetUpBox(box_);
    std::string shown;
    RunProperties(box_, sorvres_.get(), "Width Properties", [&](HWND dlg) {
        HWND edit = GetDlgItem(dlg, IDC_NUMBOX_PROP_VALUE);
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "zz");
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_NUMBOX_PROP_VALUE, EN_KILLFOCUS), (LPARAM)edit);
        shown = testkit::ControlText(dlg, IDC_NUMBOX_PROP_VALUE);
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "zz");
        testkit::ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(shown, "10.000") << "the dialog's value is shown again";
    EXPECT_EQ(Text(box_), "10.0") << "and OK keeps it";
}

}  // namespace
