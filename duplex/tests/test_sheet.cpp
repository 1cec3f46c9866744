// The wizard's sheet in this process: what its own start adds to the common
// controls' sheet, and the fifteen pages in their order.
#include <gtest/gtest.h>
#include "duplex/dupwiz.h"
#include "duplex/resource.h"
#include "tools/testkit/testkit.h"
#include <functional>

namespace {

std::function<void()> g_step;

void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::function<void()> step;
    step.swap(g_step);
    if (step) step();
}

// Runs step from the sheet's own loop: a thread timer is dispatched only by
// a message loop, and the sheet runs its loop once it shows its first page.
void Soon(std::function<void()> step) {
    g_step = std::move(step);
    SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunStep);
}

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override { AfxSetResourceHandle(GetModuleHandleA(nullptr)); }
    void TearDown() override { AfxSetResourceHandle(nullptr); }
};

TEST_F(SheetTest, TheSheetShowsTheWizardsBigIconASystemMenuAndItsPagesInOrder) {
    CDupWiz wiz("Caption", nullptr, 0);
    wiz.m_psh.dwFlags |= PSH_WIZARD;
    HICON icon = nullptr;
    LONG style = 0;
    int pages = 0;
    std::vector<int> ids;
    Soon([&] {
        icon = (HICON)wiz.SendMessage(WM_GETICON, ICON_BIG, 0);
        style = GetWindowLongA(wiz.m_hWnd, GWL_STYLE);
        pages = wiz.GetPageCount();
        for (int i = 0; i < pages; ++i) ids.push_back((int)(UINT_PTR)wiz.GetPage(i)->m_lpszTemplateName);
        wiz.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(wiz.DoModal(), IDCANCEL);
    EXPECT_TRUE(icon) << "the sheet shows the wizard's icon as its big icon";
    EXPECT_EQ(icon, wiz.m_hBigIcon);
    EXPECT_TRUE(style & WS_SYSMENU) << "the sheet has a system menu";
    std::vector<int> order = {IDD_DUP_WELCOME,    IDD_DUP_ENABLE_OR_REMOVE, IDD_DUP_REMOVE,
                              IDD_DUP_ADD,        IDD_DUP_NEXT_TO_PRINT,    IDD_DUP_FACE_DOWN,
                              IDD_DUP_FLIP,       IDD_DUP_FIRST_A1,         IDD_DUP_REINSERT,
                              IDD_DUP_BOTH_SIDES, IDD_DUP_SECOND_A1,        IDD_DUP_4B_SIDES,
                              IDD_DUP_8AB_SIDES,  IDD_DUP_END_SELECT,       IDD_DUP_END_REMOVE};
    EXPECT_EQ(ids, order) << "the fifteen pages in the sheet's order";
}

}  // namespace
