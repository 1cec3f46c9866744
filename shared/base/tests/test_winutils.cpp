#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "shared/base/utils.h"
#include "shared/base/winutils.h"
#include "shared/tests/guarded_path.h"

namespace {

TEST(PathComponents, AComponentRunsToItsSeparator) {
    struct Case {
        const char* path;
        int length;
    } cases[] = {
        {"cfg\\custom\\", 4}, {"pal.cpl", 7},     {"", 0},   {"\\x", 1},
        {"a/b\\c", 2},        {"cfg/custom/", 4}, {"/x", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.length, NextPathComponent(c.path))
            << "a component ends after the next backslash or slash, or at the end: " << c.path;
    }
}

TEST(PathComponents, ShortFormPathsHaveEightDotThreeDirectories) {
    const std::string name26(26, 'n');
    struct Case {
        std::string path;
        int shortForm;
    } cases[] = {
        {"c:\\", 1},
        {"c:\\cfg\\", 1},
        {"c:\\cfg\\custom\\pal.cpl", 1},
        {"c:\\12345678\\", 1},
        {"c:\\123456789\\", 0},
        {"c:\\dir.ext\\", 1},
        {"c:\\dir.\\", 1},
        {"c:\\dir.extn\\", 0},
        {"c:\\a.b.c\\", 0},
        {"c:\\.ext\\", 0},
        {"c:\\cfg\\..\\x", 0},
        {"c:\\\\cfg\\", 0},
        {"c:\\cfg\\" + name26 + ".cpl", 1},
        {"c:\\cfg\\" + name26 + "n.cpl", 0},
        {"c:\\cfg\\pal.cplx", 0},
        {"c:\\cfg\\pal.x.cpl", 0},
        {"c:\\cfg\\.cpl", 1},
        {"c:\\Program Files\\x", 0},
        // A slash separates like a backslash, also after the drive.
        {"c:/cfg/custom/pal.cpl", 1},
        {"c:\\cfg/123456789/", 0},
        {"c:\\cfg/a.b.c\\", 0},
        {"c:\\cfg/x.cpl", 1},
        {"cfg\\x.cpl", 0},
        {"c:cfg\\x.cpl", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shortForm, IsShortFormPath(c.path.c_str()))
            << "drive and root, 1-8 character directory names with up to 3 after one dot, a last "
               "name of up to 26 with up to 3 after one dot: "
            << c.path;
    }
}

TEST(RelativePath, PathsBelowACommonDirectoryBecomeRelative) {
    struct Case {
        const char* base;
        const char* path;
        int minimum;
        const char* out;
        int result;
    } cases[] = {
        {"c:\\cfg\\", "c:\\cfg\\custom\\pal.cpl", 1, ".\\custom\\pal.cpl", 1},
        {"c:\\cfg\\sub\\", "c:\\cfg\\other\\", 1, "..\\other\\", 1},
        {"c:\\cfg\\a\\b\\", "c:\\cfg\\", 1, "..\\..\\", 1},
        {"c:\\cfg\\", "c:\\cfg\\", 1, ".\\", 1},
        {"c:\\", "c:\\cfg\\x.cpl", 0, ".\\cfg\\x.cpl", 1},
        // Compared in lower case without outer blanks; written in lower case.
        {"  C:\\CFG\\ ", "\tC:\\Cfg\\Custom\\Pal.CPL  ", 1, ".\\custom\\pal.cpl", 1},
        // No relative form: the caller's own text comes back.
        {"c:\\cfg\\", "d:\\cfg\\", 1, "d:\\cfg\\", 0},
        {"c:\\cfg\\", " D:\\Cfg\\ ", 1, " D:\\Cfg\\ ", 0},
        {"c:\\", "c:\\cfg\\x.cpl", 1, "c:\\cfg\\x.cpl", 0},
        {"c:\\cfg\\", "c:\\cfgx\\y\\", 1, "c:\\cfgx\\y\\", 0},
        {"c:\\cfg\\sub\\", "c:\\cfg\\other\\", 2, "c:\\cfg\\other\\", 0},
        {"c:\\Program Files\\", "c:\\Program Files\\x\\", 1, "c:\\Program Files\\x\\", 0},
        {"c:\\cfg\\", "c:\\cfg\\Program Files\\", 1, "c:\\cfg\\Program Files\\", 0},
        {"cfg\\", "cfg\\x\\", 0, "cfg\\x\\", 0},
        // A slash counts as a separator in both; the form written has backslashes.
        {"c:\\cfg\\dir/", "c:\\cfg\\dir\\custom\\pal.cpl", 1, ".\\custom\\pal.cpl", 1},
        {"c:/cfg/", "c:\\cfg\\custom\\pal.cpl", 1, ".\\custom\\pal.cpl", 1},
        {"c:\\cfg\\", "c:/cfg/sub/x.cpl", 1, ".\\sub\\x.cpl", 1},
        {"c:\\cfg\\sub/", "c:\\cfg/other/", 1, "..\\other\\", 1},
        {"c:\\cfg/sub", "c:\\cfg\\x.cpl", 1, "..\\x.cpl", 1},
        {"c:\\cfg/", "d:/cfg/", 1, "d:/cfg/", 0},
        // A component that begins with "." in either: a relative form would
        // not read back, so the path is kept as it is.
        {"c:\\q.fd\\.", "c:\\cfg\\", 0, "c:\\cfg\\", 0},
        {"c:\\.c", "c:\\c.c", 0, "c:\\c.c", 0},
        {"c:\\cfg\\.hid\\", "c:\\cfg\\x.cpl", 1, "c:\\cfg\\x.cpl", 0},
        {"c:\\cfg\\", "c:\\cfg\\..\\x.cpl", 1, "c:\\cfg\\..\\x.cpl", 0},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH_LEN] = "untouched";
        EXPECT_EQ(c.result, MakeRelativePath(c.base, c.path, out, c.minimum))
            << "1 only for short-form paths on one drive with at least the minimum of common "
               "directories: "
            << c.base << " | " << c.path;
        EXPECT_STREQ(c.out, out) << "the relative form, or the path unchanged: " << c.base << " | " << c.path;
    }
}

TEST(RelativePath, ARelativeFormTooLongForTheBufferIsNotWritten) {
    // 128 directories in 259 characters: climbing out of them takes 384.
    std::string base = "c:\\";
    for (int i = 0; i < 128; ++i) base += "a\\";
    ASSERT_EQ(MAX_PATH_LEN - 1, static_cast<int>(base.size()));
    GuardedPath out;
    EXPECT_EQ(0, MakeRelativePath(base.c_str(), "c:\\b\\", out.text, 0))
        << "a relative form that does not fit is not made";
    EXPECT_STREQ("c:\\b\\", out.text) << "the path comes back unchanged";
    EXPECT_TRUE(out.GuardIntact()) << "nothing is written beyond the path buffer";
}

TEST(AbsolutePath, DotComponentsResolveAgainstTheBase) {
    struct Case {
        const char* base;
        const char* path;
        const char* out;
        int result;
    } cases[] = {
        {"c:\\cfg\\", ".\\custom\\", "c:\\cfg\\custom\\", 1},
        {"c:\\cfg\\sub\\", "..\\x\\", "c:\\cfg\\x\\", 1},
        {"c:\\cfg\\a\\b\\", "..\\..\\x.cpl", "c:\\cfg\\x.cpl", 1},
        {"c:\\cfg\\", ".\\.\\x\\.\\y\\", "c:\\cfg\\x\\y\\", 1},
        {"c:\\cfg", ".\\custom\\", "c:\\cfg\\custom\\", 1},
        {"C:\\Cfg\\", ".\\Custom\\Pal.CPL", "c:\\cfg\\custom\\pal.cpl", 1},
        // A last component without its backslash counts like one with it.
        {"c:\\cfg\\sub\\", ".\\..", "c:\\cfg\\", 1},
        {"c:\\cfg\\", "x\\.", "c:\\cfg\\x\\", 1},
        // A slash separates like a backslash, in the base and in the path; the
        // form written has backslashes.
        {"c:\\cfg/", ".\\custom\\", "c:\\cfg\\custom\\", 1},
        {"c:\\cfg\\dir/", "..\\dir\\custom\\pal.cpl", "c:\\cfg\\dir\\custom\\pal.cpl", 1},
        {"c:\\cfg\\", "./custom/", "c:\\cfg\\custom\\", 1},
        {"c:/cfg/sub/", "../x/", "c:\\cfg\\x\\", 1},
        {"c:\\cfg\\", "x/.", "c:\\cfg\\x\\", 1},
        {"c:\\cfg\\sub\\", "./..", "c:\\cfg\\", 1},
        {"c:\\cfg\\", "custom/", "custom/", 0},
        {"c:\\cfg\\", "./.hidden/x", "./.hidden/x", 0},
        // Not resolved: the caller's own text comes back.
        {"c:\\cfg\\", "custom\\", "custom\\", 0},
        {"c:\\cfg\\", "Custom\\Pal.cpl", "Custom\\Pal.cpl", 0},
        {"c:\\cfg\\", "D:\\Other\\.\\", "D:\\Other\\.\\", 0},
        {"c:\\cfg\\", "..\\..\\x\\", "..\\..\\x\\", 0},
        {"c:\\", "..\\x\\", "..\\x\\", 0},
        {"c:\\cfg\\", ".hidden\\x", ".hidden\\x", 0},
        {"c:\\cfg\\", "...\\x", "...\\x", 0},
        {"cfg\\", ".\\x\\", ".\\x\\", 0},
        {"", ".\\x\\", ".\\x\\", 0},
        {"c:\\cfg\\", "", "", 0},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH_LEN] = "untouched";
        EXPECT_EQ(c.result, MakeAbsolutePath(c.base, c.path, out))
            << "1 only when a relative path's dot components resolve below the root: " << c.base << " | "
            << c.path;
        EXPECT_STREQ(c.out, out) << "the resolved path in lower case, or the path unchanged: " << c.base
                                 << " | " << c.path;
    }
}

TEST(AbsolutePath, AResultTooLongForTheBufferKeepsThePath) {
    const std::string cfg = "c:\\cfg\\";
    const std::string deep = "c:\\" + std::string(200, 'a') + "\\";
    struct Case {
        std::string base;
        std::string path;  // never more than a path buffer holds
        int result;
        std::string out;
        int outcome;  // what ResolveAbsolutePath tells
    } cases[] = {
        // 261 characters combined resolve to 259, which fit.
        {cfg, ".\\" + std::string(252, 'n'), 1, cfg + std::string(252, 'n'), ABSOLUTE_RESOLVED},
        // ... and one more character does not.
        {cfg, ".\\" + std::string(253, 'n'), 0, ".\\" + std::string(253, 'n'), ABSOLUTE_TOO_LONG},
        {deep, ".\\" + std::string(100, 'b'), 0, ".\\" + std::string(100, 'b'), ABSOLUTE_TOO_LONG},
        // A combination beyond one buffer that climbs back into one.
        {deep, "..\\" + std::string(200, 'b'), 1, "c:\\" + std::string(200, 'b'), ABSOLUTE_RESOLVED},
        // Nothing to resolve is no failure to fit.
        {deep, std::string(200, 'b'), 0, std::string(200, 'b'), ABSOLUTE_KEPT},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.path.size(), static_cast<size_t>(MAX_PATH_LEN));
        GuardedPath out;
        EXPECT_EQ(c.result, MakeAbsolutePath(c.base.c_str(), c.path.c_str(), out.text))
            << "a resolved path is written only when it fits in a path buffer; lengths " << c.base.size()
            << " + " << c.path.size();
        EXPECT_EQ(c.out, out.text) << "the resolved path, or the path unchanged when it does not fit";
        EXPECT_TRUE(out.GuardIntact()) << "nothing is written beyond the path buffer";

        GuardedPath again;
        EXPECT_EQ(c.outcome, ResolveAbsolutePath(c.base.c_str(), c.path.c_str(), again.text))
            << "a resolution that does not fit is told apart from a path with nothing to resolve";
        EXPECT_EQ(c.out, again.text);
    }
}

TEST(AbsolutePath, RelativeFormsComeBackAsTheAbsolutePath) {
    const char* bases[] = {"c:\\cfg\\sub\\", "c:\\cfg\\sub/", "c:/cfg/sub/", "c:\\cfg/sub"};
    const char* paths[] = {"c:\\cfg\\sub\\pal.cpl", "c:\\cfg\\sub\\a\\b\\", "c:\\cfg\\x\\y.cpl", "c:\\cfg\\"};
    for (const char* base : bases)
        for (const char* path : paths) {
            char relative[MAX_PATH_LEN], absolute[MAX_PATH_LEN];
            ASSERT_EQ(1, MakeRelativePath(base, path, relative, 1)) << path;
            EXPECT_EQ(1, MakeAbsolutePath(base, relative, absolute))
                << "every relative form written begins with a dot component: " << relative;
            EXPECT_STREQ(path, absolute) << "a relative form resolves to the path it came from";
        }
}

}  // namespace

#ifdef _WIN32

namespace {

const char kClassName[] = "HalvoWinUtilsTest";

LRESULT CALLBACK PlainProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(wnd, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassA(&wc);
    }
    void TearDown() override {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
    }

    HWND Make(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
        HWND wnd = CreateWindowExA(0, kClassName, "test", style, x, y, width, height, parent, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(nullptr, wnd) << "a test window must be created (is there a display?)";
        if (wnd) windows_.push_back(wnd);
        return wnd;
    }
    HWND Popup(int x, int y, int width, int height, HWND owner = nullptr) {
        return Make(WS_POPUP, x, y, width, height, owner);
    }
    static RECT Rect(HWND wnd) {
        RECT r = {};
        GetWindowRect(wnd, &r);
        return r;
    }

    int screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
    int borderWidth_ = GetSystemMetrics(SM_CXBORDER);
    int borderHeight_ = GetSystemMetrics(SM_CYBORDER);
    std::vector<HWND> windows_;
};

TEST_F(WindowTest, CentringOnTheScreenHalvesTheSpareRoom) {
    HWND wnd = Popup(3, 4, 201, 101);
    ASSERT_NE(nullptr, wnd);
    CenterWindowOnScreen(wnd);
    RECT r = Rect(wnd);
    EXPECT_EQ((screenWidth_ - 201) / 2, r.left) << "x is half the spare width, rounded down";
    EXPECT_EQ((screenHeight_ - 101) / 2, r.top) << "y is half the spare height, rounded down";
    EXPECT_EQ(201, r.right - r.left) << "centring keeps the size";
    EXPECT_EQ(101, r.bottom - r.top) << "centring keeps the size";
}

TEST_F(WindowTest, AWindowLargerThanTheScreenStartsOneBorderBeyondIt) {
    HWND wide = Popup(0, 0, screenWidth_ + 101, screenHeight_ + 51);
    ASSERT_NE(nullptr, wide);
    ASSERT_GT(Rect(wide).right - Rect(wide).left, screenWidth_);

    CenterWindowOnScreen(wide);
    EXPECT_EQ(-borderWidth_, Rect(wide).left) << "on the screen x is raised to minus the border";
    EXPECT_EQ(-borderHeight_, Rect(wide).top) << "on the screen y is raised to minus the border";

    HWND parent = Popup(100, 100, 300, 200);
    SetWindowPos(wide, nullptr, 500, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindowOnParent(wide, parent);
    EXPECT_EQ(-borderWidth_, Rect(wide).left)
        << "on a parent, a window wider than the screen gets x = minus the border width";
    EXPECT_EQ(-borderHeight_, Rect(wide).top)
        << "on a parent, a window taller than the screen gets y = minus the border height";
}

TEST_F(WindowTest, CentringOnAParentUsesItsWindowRectangle) {
    HWND parent = Popup(100, 50, 401, 301);
    HWND wnd = Popup(0, 0, 200, 100, parent);
    ASSERT_TRUE(parent && wnd);
    CenterWindowOnParent(wnd, parent);
    RECT r = Rect(wnd);
    EXPECT_EQ(100 + (401 - 200) / 2, r.left) << "x centres the window on the parent";
    EXPECT_EQ(50 + (301 - 100) / 2, r.top) << "y centres the window on the parent";
    EXPECT_EQ(200, r.right - r.left) << "centring keeps the size";

    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindowOnOwnParent(wnd);
    EXPECT_EQ(100 + (401 - 200) / 2, Rect(wnd).left) << "the own-parent form centres on the window's parent";
    EXPECT_EQ(50 + (301 - 100) / 2, Rect(wnd).top);
}

TEST_F(WindowTest, CentringOnAParentKeepsTheWindowOnTheScreen) {
    HWND wnd = Popup(0, 0, 200, 100);
    ASSERT_NE(nullptr, wnd);

    // Near the bottom-right corner: the window's right and bottom edges may lie
    // one border beyond the screen's.
    HWND lowRight = Popup(screenWidth_ - 100, screenHeight_ - 50, 400, 300);
    CenterWindowOnParent(wnd, lowRight);
    EXPECT_EQ(screenWidth_ + borderWidth_ - 200, Rect(wnd).left)
        << "x is pulled back so the right edge is at most one border beyond the screen";
    EXPECT_EQ(screenHeight_ + borderHeight_ - 100, Rect(wnd).top)
        << "y is pulled back so the bottom edge is at most one border beyond the screen";

    // Beyond the top-left corner: the left and top edges at minus one border.
    HWND upLeft = Popup(-400, -300, 400, 300);
    CenterWindowOnParent(wnd, upLeft);
    EXPECT_EQ(-borderWidth_, Rect(wnd).left) << "x is raised to minus the border width";
    EXPECT_EQ(-borderHeight_, Rect(wnd).top) << "y is raised to minus the border height";
}

TEST_F(WindowTest, WithoutAUsableParentTheWindowIsCentredOnTheScreen) {
    HWND wnd = Popup(7, 9, 200, 100);
    ASSERT_NE(nullptr, wnd);
    CenterWindowOnParent(wnd, nullptr);
    EXPECT_EQ((screenWidth_ - 200) / 2, Rect(wnd).left) << "no parent centres on the screen";
    EXPECT_EQ((screenHeight_ - 100) / 2, Rect(wnd).top) << "no parent centres on the screen";

    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    ASSERT_NE(nullptr, parent);
    ShowWindow(parent, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(parent));
    SetWindowPos(wnd, nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindowOnParent(wnd, parent);
    EXPECT_EQ((screenWidth_ - 200) / 2, Rect(wnd).left) << "a minimised parent centres on the screen";
    EXPECT_EQ((screenHeight_ - 100) / 2, Rect(wnd).top) << "a minimised parent centres on the screen";
}

TEST_F(WindowTest, CentringNeitherActivatesNorReordersTheWindow) {
    // Shown windows: only they take part in activation and stacking.
    HWND back = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND front = Make(WS_POPUP | WS_VISIBLE, 50, 50, 200, 100);
    ASSERT_TRUE(back && front);
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(front);
    ASSERT_EQ(front, GetActiveWindow());

    CenterWindowOnScreen(back);
    CenterWindowOnParent(back, nullptr);
    EXPECT_EQ(front, GetActiveWindow()) << "centring does not activate the window";
    bool frontAboveBack = false;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == front) {
            frontAboveBack = true;
            break;
        }
        if (w == back) break;
    }
    EXPECT_TRUE(frontAboveBack) << "centring does not change the z-order";
}

TEST_F(WindowTest, AControlRectangleIsInTheDialogsClientCoordinates) {
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_THICKFRAME, 120, 80, 300, 200);
    ASSERT_NE(nullptr, dialog);
    HWND control = CreateWindowExA(0, "BUTTON", "ok", WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, dialog,
                                   reinterpret_cast<HMENU>(1001), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, control);

    RECT r = {-1, -1, -1, -1};
    GetControlRectInParent(dialog, 1001, &r);
    EXPECT_EQ(10, r.left) << "the rectangle is in the dialog's client coordinates";
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(40, r.right);
    EXPECT_EQ(60, r.bottom);

    RECT untouched = {-1, -2, -3, -4};
    GetControlRectInParent(dialog, 1002, &untouched);
    EXPECT_EQ(-1, untouched.left) << "nothing is written for a missing control";
    EXPECT_EQ(-2, untouched.top);
    EXPECT_EQ(-3, untouched.right);
    EXPECT_EQ(-4, untouched.bottom);
}

TEST(DisplayColors, ADirectColourDisplayCountsUpTo24Bits) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(nullptr, dc);
    int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    switch (bits) {
        case 24:
        case 32:
            EXPECT_EQ(16777216, GetDisplayColorCount())
                << "a 24- or 32-bit display counts 2 to the power of 24 colours";
            break;
        case 15:
        case 16:
            EXPECT_EQ(1 << bits, GetDisplayColorCount()) << "a 15- or 16-bit display counts 2^bits";
            break;
        default:
            GTEST_SKIP() << "the test display has " << bits << " bits per pixel";
    }
}

}  // namespace
#endif
