// A window busy with a print pass: disabled under the wait cursor while the
// pass runs, and what the user clicked and typed meanwhile is gone when it
// is enabled again, while the window's other messages stay.
#include <gtest/gtest.h>
#include "duplex/testprint.h"
#include <vector>

namespace {

TEST(BusyWindow, InputGivenDuringAPassIsThrownAwayBeforeTheWindowIsEnabledAgain) {
    HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wnd);
    HCURSOR arrow = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), wait = LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    SetCursor(arrow);
    {
        BusyWindow busy(wnd);
        EXPECT_FALSE(IsWindowEnabled(wnd)) << "no page handler runs while a pass prints";
        EXPECT_EQ(GetCursor(), wait) << "the wait cursor is shown";
        // A second Next, a double click, Enter and the close box.
        const UINT input[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,    WM_MOUSEMOVE,
                              WM_KEYDOWN,     WM_CHAR,      WM_KEYUP,         WM_NCLBUTTONDOWN};
        for (UINT m : input) PostMessageA(wnd, m, 0, MAKELPARAM(5, 5));
        PostMessageA(wnd, WM_USER + 1, 0, 0);
    }
    EXPECT_TRUE(IsWindowEnabled(wnd));
    EXPECT_EQ(GetCursor(), arrow) << "the cursor from before the pass is back";
    std::vector<UINT> left;
    MSG msg;
    // Registered messages (0xC000 up) are broadcasts of tests running beside
    // this one, not ours.
    while (PeekMessageA(&msg, wnd, 0, 0, PM_REMOVE))
        if (msg.message < 0xC000) left.push_back(msg.message);
    EXPECT_EQ(left, std::vector<UINT>{WM_USER + 1}) << "only the input is thrown away";
    DestroyWindow(wnd);
}

}  // namespace
