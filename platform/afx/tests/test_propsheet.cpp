// Property sheets in wizard mode: the pages' notifications as virtuals, the
// pages they choose, how the sheet ends, and failures that stay inside.
// The sheet runs in the common controls' own modal loop; the steps of a test
// run from thread timers inside that loop.
#include "platform/afx/tests/testutil.h"
#include "platform/afx/tests/propsheet_res.h"
#include "platform/afx/afxdlgs.h"
#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace afxtest;

namespace {

using Events = std::vector<std::string>;

// A page that logs each notification before it answers, so a refused or throwing step shows in the
// log too. The functions let a test replace single answers without a class for each page.
class LogPage : public CPropertyPage {
public:
    // Keeps the name's pointer and a reference to the log without copying them, so both must
    // outlive the page.
    LogPage(UINT id, const char* name, Events& log) : CPropertyPage(id), name_(name), log_(log) {}

    // What the page answers; unset means the base class's answer.
    std::function<LRESULT()> next, back;
    std::function<BOOL()> finish, killActive;
    // Applied each time the page becomes active, because the pages share the sheet's one row of
    // buttons.
    DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT;
    int checked = 0;

    BOOL OnInitDialog() override {
        Add("init");
        return CPropertyPage::OnInitDialog();
    }
    // Exchanges data only if this page has the check box, so one class serves several templates.
    void DoDataExchange(CDataExchange* pDX) override {
        if (::GetDlgItem(m_hWnd, IDC_PAGE_CHECK)) DDX_Check(pDX, IDC_PAGE_CHECK, checked);
    }
    BOOL OnSetActive() override {
        Add("active");
        GetSheet()->SetWizardButtons(buttons);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        Add("kill");
        return killActive ? killActive() : CPropertyPage::OnKillActive();
    }
    // The answers used here are -1 to stay, a template id to go to that page, and the base's
    // answer to go on to the neighbour.
    LRESULT OnWizardNext() override {
        Add("next");
        return next ? next() : CPropertyPage::OnWizardNext();
    }
    LRESULT OnWizardBack() override {
        Add("back");
        return back ? back() : CPropertyPage::OnWizardBack();
    }
    BOOL OnWizardFinish() override {
        Add("finish");
        return finish ? finish() : CPropertyPage::OnWizardFinish();
    }

private:
    void Add(const char* what) { log_.push_back(std::string(name_) + " " + what); }
    const char* name_;
    Events& log_;
};

// Notes the state the sheet is in when its own start is called; both checks come before the base
// call so that nothing it does can colour them.
class Wizard : public CPropertySheet {
public:
    Wizard() : CPropertySheet("Test Wizard") { SetWizardMode(); }
    int inits = 0;
    bool attachedAtInit = false;
    bool pageShownAtInit = false;

    BOOL OnInitDialog() override {
        ++inits;
        attachedAtInit = CWnd::FromHandlePermanent(m_hWnd) == this;
        // Not zero once the common controls have made the first page's window.
        pageShownAtInit = SendMessage(PSM_GETCURRENTPAGEHWND) != 0;
        return CPropertySheet::OnInitDialog();
    }
};

// Runs the steps one after the other from the running loop, each a little
// after the one before, so that the sheet has done what the last one asked.
void RunSteps(std::vector<std::function<void()>> steps) {
    // The list, the index and the function live in shared pointers because the timers fire after
    // RunSteps has returned.
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto index = std::make_shared<size_t>(0);
    auto run = std::make_shared<std::function<void()>>();
    *run = [shared, index, run] {
        // After the last step no new timer is set, and the chain ends.
        if (*index >= shared->size()) return;
        // The index moves on before the step runs, so the next call takes the next step whatever
        // this one does.
        std::function<void()> step = (*shared)[(*index)++];
        step();
        // The next timer is set once the step has returned, so two steps never overlap.
        Later(40, *run);
    };
    // Returns at once; the first step runs when a message loop does. Call this before DoModal,
    // which does not return until a step ends the sheet.
    Later(40, *run);
}

// The wizard's pages A, B and C in this order, logging into one list.
class PropSheetTest : public AfxTest {
protected:
    // Declared first because the pages take a reference to it; the sheet comes last, so it is
    // destroyed before the pages it points to.
    Events log;
    LogPage a{IDD_PAGE_A, "A", log}, b{IDD_PAGE_B, "B", log}, c{IDD_PAGE_C, "C", log};
    Wizard sheet;

    void SetUp() override {
        AfxTest::SetUp();
        sheet.AddPage(&a);
        sheet.AddPage(&b);
        sheet.AddPage(&c);
    }
    // Builds a step and presses nothing yet; the button is pressed when the step's turn comes.
    std::function<void()> Press(int button) {
        return [this, button] { sheet.PressButton(button); };
    }
    // Records which page is shown at this step.
    std::function<void()> Look(std::vector<CPropertyPage*>& seen) {
        // Holds seen by reference, so the vector must live until DoModal has returned.
        return [this, &seen] { seen.push_back(sheet.GetActivePage()); };
    }
};

TEST_F(PropSheetTest, NextAndFinishSendTheNotificationsInTheSheetsOrder) {
    RunSteps({Press(PSBTN_NEXT), Press(PSBTN_NEXT), Press(PSBTN_FINISH)});
    INT_PTR r = sheet.DoModal();
    EXPECT_EQ(r, ID_WIZFINISH) << "a wizard ended by Finish reports ID_WIZFINISH";
    // There is no "C kill" at the end: Finish asks the last page through OnWizardFinish alone.
    Events expected = {"A init", "A active", "A next", "A kill",   "B init",  "B active",
                       "B next", "B kill",   "C init", "C active", "C finish"};
    EXPECT_EQ(log, expected) << "a page is made when first shown; Next asks the page, then lets it go, "
                                "then activates the next page; Finish asks the last page";
    EXPECT_EQ(sheet.inits, 1) << "the sheet's own start runs once";
    EXPECT_TRUE(sheet.attachedAtInit) << "the sheet object is attached when its start runs";
    EXPECT_TRUE(sheet.pageShownAtInit)
        << "the sheet's start runs after the common controls made the first page";
    EXPECT_FALSE(sheet.m_hWnd) << "the sheet lets go of its window when it ends";
    EXPECT_FALSE(a.m_hWnd || b.m_hWnd || c.m_hWnd) << "the pages let go of their windows when the sheet ends";
}

// Next goes from A to C, the first Back is refused, the second goes to A and Next leads to C
// again, which gives C, C, A, C.
TEST_F(PropSheetTest, PagesChooseThePageToGoToOrToStay) {
    std::vector<CPropertyPage*> seen;
    a.next = [] { return (LRESULT)IDD_PAGE_C; };  // skips B
    int refusals = 0;
    // The count is compared before it goes up: the first call sees 0 and answers -1, the second
    // sees 1 and names page A.
    c.back = [&refusals]() -> LRESULT { return refusals++ == 0 ? -1 : IDD_PAGE_A; };
    RunSteps({Press(PSBTN_NEXT), Look(seen), Press(PSBTN_BACK), Look(seen), Press(PSBTN_BACK), Look(seen),
              Press(PSBTN_NEXT), Look(seen), Press(PSBTN_CANCEL)});
    INT_PTR r = sheet.DoModal();
    EXPECT_EQ(r, IDCANCEL) << "Cancel ends the wizard with IDCANCEL";
    std::vector<CPropertyPage*> expected = {&c, &c, &a, &c};
    EXPECT_EQ(seen, expected) << "a template id goes to that page, -1 stays on the page";
    EXPECT_EQ(std::count(log.begin(), log.end(), "B init"), 0) << "a page that was skipped is never made";
}

// A leads to C, where Finish is refused. Back then goes to B, whose Next names C but whose kill
// step says no, so the pages seen are C, B, B.
TEST_F(PropSheetTest, ARefusedFinishOrLeaveKeepsTheSheetOpen) {
    std::vector<CPropertyPage*> seen;
    int finishes = 0;
    a.next = [] { return (LRESULT)IDD_PAGE_C; };
    c.buttons = PSWIZB_BACK | PSWIZB_FINISH;
    // Would agree at the second press; this test presses Finish once, so the answer is false.
    c.finish = [&finishes] { return ++finishes >= 2; };
    c.back = [] { return (LRESULT)IDD_PAGE_B; };
    b.next = [] { return (LRESULT)IDD_PAGE_C; };
    // Cancel does not depend on this answer: the sheet still ends from page B.
    b.killActive = [] { return FALSE; };
    RunSteps({Press(PSBTN_NEXT), Press(PSBTN_FINISH), Look(seen), Press(PSBTN_BACK), Look(seen),
              Press(PSBTN_NEXT), Look(seen), Press(PSBTN_CANCEL)});
    INT_PTR r = sheet.DoModal();
    std::vector<CPropertyPage*> expected = {&c, &b, &b};
    EXPECT_EQ(seen, expected) << "a refused Finish stays on the page; a page that refuses to be left stays";
    EXPECT_EQ(finishes, 1) << "Finish is asked of the shown page only when it is pressed";
    EXPECT_EQ(r, IDCANCEL) << "a refused Finish does not count as the wizard's end";
}

TEST_F(PropSheetTest, AnExceptionInAHandlerStaysInsideAndKeepsThePage) {
    std::vector<CPropertyPage*> seen;
    // The return type is spelled out because a body that only throws would be deduced as void and
    // not fit the function's type.
    a.next = []() -> LRESULT { throw std::runtime_error("next failed"); };
    c.finish = []() -> BOOL { throw std::runtime_error("finish failed"); };
    // The third step clears the throwing answer, so the base class's one applies and the next two
    // presses lead through B to C, where Finish throws.
    RunSteps({Press(PSBTN_NEXT), Look(seen), [this] { a.next = nullptr; }, Press(PSBTN_NEXT),
              Press(PSBTN_NEXT), Press(PSBTN_FINISH), Look(seen), Press(PSBTN_CANCEL)});
    INT_PTR r = sheet.DoModal();
    std::vector<CPropertyPage*> expected = {&a, &c};
    EXPECT_EQ(seen, expected) << "a handler that throws keeps the sheet on its page";
    EXPECT_EQ(r, IDCANCEL) << "a Finish whose handler threw does not end the wizard";
}

TEST_F(PropSheetTest, WizardButtonsFollowTheActivePage) {
    struct State {
        bool back, next, finishShown;
    };
    std::vector<State> states;
    // A button counts as offered when it exists, is enabled and is visible, so hiding it and
    // disabling it come to the same here.
    auto look = [this, &states] {
        HWND back = ::GetDlgItem(sheet.m_hWnd, ID_WIZBACK);
        HWND next = ::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT);
        HWND finish = ::GetDlgItem(sheet.m_hWnd, ID_WIZFINISH);
        states.push_back({back && ::IsWindowEnabled(back) && ::IsWindowVisible(back),
                          next && ::IsWindowEnabled(next) && ::IsWindowVisible(next),
                          finish && ::IsWindowEnabled(finish) && ::IsWindowVisible(finish)});
    };
    a.buttons = PSWIZB_NEXT;
    b.buttons = PSWIZB_BACK;
    c.buttons = PSWIZB_BACK | PSWIZB_FINISH;
    b.next = [] { return (LRESULT)IDD_PAGE_C; };
    // Page B offers Back alone, so the step before the second press turns Next on while B is
    // shown.
    RunSteps({look, Press(PSBTN_NEXT), look, [this] { sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT); },
              Press(PSBTN_NEXT), look, Press(PSBTN_CANCEL)});
    sheet.DoModal();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_TRUE(!states[0].back && states[0].next) << "Next only: Back is disabled";
    EXPECT_TRUE(states[1].back && !states[1].next) << "Back only: Next is disabled";
    EXPECT_TRUE(states[2].back && states[2].finishShown && !states[2].next)
        << "Finish takes the place of Next";
}

// The first run ends by Cancel after A has been left, the second by Finish, both with the same
// sheet and page objects.
TEST_F(PropSheetTest, LeavingAPageTakesItsDataAndTheSheetRunsAgain) {
    // The box is ticked in the control only; checked changes when Next makes the page give up its
    // data.
    RunSteps({[this] { ::CheckDlgButton(a.m_hWnd, IDC_PAGE_CHECK, BST_CHECKED); }, Press(PSBTN_NEXT),
              Press(PSBTN_CANCEL)});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(a.checked, 1) << "a page's default kill step takes the data out of its controls";

    // Drops the first run's lines, so the "A init" found below must come from the second run.
    log.clear();
    RunSteps({Press(PSBTN_NEXT), Press(PSBTN_NEXT), Press(PSBTN_FINISH)});
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH) << "the same objects run a second time";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "A init") << "the second run makes its pages anew";
}

// The measurements are taken in a step while the sheet runs, as the windows are gone once DoModal
// returns.
TEST_F(AfxTest, APageInAnotherFontTakesTheSheetsFontAndFitsIt) {
    Events log;
    LogPage a(IDD_PAGE_A, "A", log), big(IDD_PAGE_BIGFONT, "Big", log);
    Wizard sheet;
    sheet.AddPage(&a);
    sheet.AddPage(&big);
    std::string pageFace, sheetFace;
    LONG pageHeight = 0, sheetHeight = 0;
    bool edgeInside = false;
    RunSteps({[&] { sheet.PressButton(PSBTN_NEXT); },
              [&] {
                  LOGFONTA lf = {};
                  // Asks the windows which fonts they really use and compares face and height,
                  // since the two handles need not be the same.
                  GetObjectA((HFONT)::SendMessageA(big.m_hWnd, WM_GETFONT, 0, 0), sizeof lf, &lf);
                  pageFace = lf.lfFaceName;
                  pageHeight = lf.lfHeight;
                  GetObjectA((HFONT)::SendMessageA(sheet.m_hWnd, WM_GETFONT, 0, 0), sizeof lf, &lf);
                  sheetFace = lf.lfFaceName;
                  sheetHeight = lf.lfHeight;
                  // The edge control's place in the page's template, in the
                  // page's own dialog units. The control's window itself may
                  // stand one pixel past the page: its place and its size
                  // are rounded to pixels apart.
                  RECT page, edge = {150, 64, 150 + 50, 64 + 16};
                  ::GetClientRect(big.m_hWnd, &page);
                  ::MapDialogRect(big.m_hWnd, &edge);
                  // The edge control ends at 150 + 50 = 200 across and 64 + 16 = 80 down in dialog
                  // units. MapDialogRect turns these into pixels by the page's own font, so they
                  // can be held against its client area.
                  edgeInside = edge.right <= page.right && edge.bottom <= page.bottom;
              },
              [&] { sheet.PressButton(PSBTN_CANCEL); }});
    sheet.DoModal();
    EXPECT_EQ(pageFace, sheetFace) << "the page is made in the sheet's font";
    EXPECT_EQ(pageHeight, sheetHeight);
    EXPECT_TRUE(edgeInside) << "the sheet makes room for the page's controls up to its edges";
}

// No steps are queued, because DoModal has to return before any loop starts; a count of 0 shows
// that the sheet's start was never reached.
TEST_F(AfxTest, ASheetWithoutPagesDoesNotRun) {
    Wizard sheet;
    EXPECT_EQ(sheet.DoModal(), -1) << "a sheet needs a page";
    EXPECT_EQ(sheet.inits, 0);
}

}  // namespace
