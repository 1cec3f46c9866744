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

// Runs step from the sheet's own loop, once it has shown its first page.
void Soon(std::function<void()> step) {
    g_step = std::move(step);
    SetTimer(nullptr, 0, 300, RunStep);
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
    std::vector<int> order = {135, 136, 138, 137, 139, 140, 141, 142, 149, 143, 144, 145, 146, 147, 148};
    EXPECT_EQ(ids, order) << "the fifteen pages in the sheet's order";
}

} // namespace
