// The product dialogs' context menu and help: which control a right click
// means, the menu it gets, and the requests that go to WinHelp (taken in the
// library's sending function).
#include <gmock/gmock.h>

#include <vector>

#include "shared/dialogs/ctxhelp.h"
#include "shared/controls/numboxcmd.h"
#include "shared/dialogs/proddlg.h"
#include "shared/tests/resource.h"

using ::testing::ElementsAre;

namespace {

struct Sent {
    UINT command;
    ULONG_PTR data;
};
std::vector<Sent> g_sent;

BOOL Record(HWND, const char*, UINT command, ULONG_PTR data) {
    g_sent.push_back({command, data});
    return TRUE;
}

const DWORD kMap[] = {IDC_TEST_PROD_CHECK, 1, IDC_TEST_PROD_EDIT, 1, 0, 0};

// Records the control each menu is for and closes the menu before it waits
// for the user: the posted Escape reaches the menu's own loop.
class TestProdDialog : public WProdDialog {
public:
    explicit TestProdDialog(const DWORD* map = kMap) : WProdDialog(IDD_TEST_PROD, IDM_TEST_PROD, map) {}
    int PrepareContextMenu(int, int, int controlId, HMENU submenu) override {
        controls.push_back(controlId);
        items = GetMenuItemCount(submenu);
        firstItem = GetMenuItemID(submenu, 0);
        lastItem = GetMenuItemID(submenu, items - 1);
        if (!escapePosted) ::PostMessageA(m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        return 0;
    }
    std::vector<int> controls;
    int items = 0;
    UINT firstItem = 0, lastItem = 0;
    // Set when the test has posted the Escape that closes the menu itself.
    bool escapePosted = false;
};

class ProdDialog : public ::testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        old_ = SetHelpRequestSender(Record);
        ASSERT_TRUE(dlg_.Create(IDD_TEST_PROD));
        ShowWindow(dlg_.m_hWnd, SW_SHOW);
    }
    void TearDown() override {
        dlg_.DestroyWindow();
        SetHelpRequestSender(old_);
    }
    POINT CentreOf(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg_.m_hWnd, id), &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void RightClick(HWND clicked, POINT at) {
        SendMessageA(dlg_.m_hWnd, WM_CONTEXTMENU, (WPARAM)clicked, MAKELPARAM(at.x, at.y));
    }
    TestProdDialog dlg_;
    HelpRequestSender old_ = nullptr;
};

TEST_F(ProdDialog, ARightClickOnAGroupBoxOverACheckBoxIsTheCheckBoxs) {
    RightClick(dlg_.m_hWnd, CentreOf(IDC_TEST_PROD_CHECK));
    EXPECT_THAT(dlg_.controls, ElementsAre(IDC_TEST_PROD_CHECK));
    EXPECT_EQ(dlg_.items, 3) << "the submenu's item, a separator and What's This";
    EXPECT_EQ(dlg_.lastItem, (UINT)ID_WHATS_THIS);
}

// Each mapped control gets its own submenu, the menu's first one too, with
// What's This after it. The Escape that closes the menu is posted first, so
// that the plain What's-This menu, which asks nothing of the dialog, closes
// as well.
TEST_F(ProdDialog, AControlMappedToTheFirstSubmenuGetsThatSubmenu) {
    const DWORD map[] = {IDOK, 0, IDC_TEST_PROD_EDIT, 1, 0, 0};
    struct Case {
        int control;
        UINT firstItem;  // of the submenu shown (the template's 100 and 101)
    } const cases[] = {{IDOK, 100}, {IDC_TEST_PROD_EDIT, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        TestProdDialog dlg(map);
        ASSERT_TRUE(dlg.Create(IDD_TEST_PROD));
        ShowWindow(dlg.m_hWnd, SW_SHOW);
        HWND control = GetDlgItem(dlg.m_hWnd, c.control);
        RECT r;
        GetWindowRect(control, &r);
        dlg.escapePosted = true;
        PostMessageA(dlg.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        SendMessageA(dlg.m_hWnd, WM_CONTEXTMENU, (WPARAM)control,
                     MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_THAT(dlg.controls, ElementsAre(c.control)) << "the control's own menu, not What's This alone";
        EXPECT_EQ(dlg.firstItem, c.firstItem);
        EXPECT_EQ(dlg.items, 3);
        EXPECT_EQ(dlg.lastItem, (UINT)ID_WHATS_THIS);
        // A key the menu left goes before the next case.
        MSG msg;
        while (PeekMessageA(&msg, dlg.m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        }
        dlg.DestroyWindow();
    }
}

TEST_F(ProdDialog, ALabelWithoutAnIdMeansTheControlAfterIt) {
    HWND label = nullptr;
    for (HWND w = GetWindow(dlg_.m_hWnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if ((GetDlgCtrlID(w) & 0xFFFF) == 0xFFFF) label = w;
    ASSERT_TRUE(label) << "the template has a label without an id";
    RECT r;
    GetWindowRect(label, &r);
    RightClick(label, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_THAT(dlg_.controls, ElementsAre(IDC_TEST_PROD_EDIT));
}

TEST_F(ProdDialog, HelpUsesTheTableAfterItsTopicPair) {
    SendMessageA(dlg_.m_hWnd, WM_COMMAND, ID_DIALOG_HELP, 0);
    HELPINFO info = {};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = IDC_TEST_PROD_EDIT;
    info.hItemHandle = GetDlgItem(dlg_.m_hWnd, IDC_TEST_PROD_EDIT);
    SendMessageA(dlg_.m_hWnd, WM_HELP, 0, (LPARAM)&info);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].command, (UINT)HELP_CONTEXT);
    EXPECT_EQ(g_sent[0].data, 500u) << "the table's header topic";
    EXPECT_EQ(g_sent[1].command, (UINT)HELP_WM_HELP);
    const DWORD* table = reinterpret_cast<const DWORD*>(g_sent[1].data);
    EXPECT_EQ(table[0], (DWORD)IDC_TEST_PROD_CHECK) << "the array starts after the header pair";
    EXPECT_EQ(table[1], 510u);
}

TEST_F(ProdDialog, TheDialogAsksForTheQuestionMarkButton) {
    EXPECT_TRUE(GetWindowLongA(dlg_.m_hWnd, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
}

// WM_DESTROY, WM_MOVE, WM_SIZE, WM_CLOSE, WM_COMMAND and the private range;
// not WM_CREATE, WM_PAINT or the neighbours of the range.
TEST(SheetResultMessages, TheMessagesWhosePageAnswersAreAnded) {
    for (UINT m : {0x2u, 0x3u, 0x5u, 0x10u, 0x111u, 0x5000u, 0x5FFFu})
        EXPECT_EQ(IsSheetResultMessage(m), 1) << m;
    for (UINT m : {0x1u, 0xFu, 0x4FFFu, 0x6000u}) EXPECT_EQ(IsSheetResultMessage(m), 0) << m;
}

}  // namespace
