// The UI font from the resource library's template, the cache of system
// pens and brushes, the grey-text rule and the look flags.
#include <gmock/gmock.h>

#include "platform/afx/afxgdi.h"
#include "platform/afx/afxwin.h"
#include "shared/base/resource.h"
#include "shared/tests/canvas.h"
#include "shared/draw/uifont.h"

namespace {

// The UI font is made once per process, from the template of the resources
// in use then; the other tests of the program make it too (their windows
// take it). Each test here starts and ends without one, as a fresh process
// does.
class UIFont : public ::testing::Test {
protected:
    void SetUp() override { DeleteSysBrushes(); }
    void TearDown() override { DeleteSysBrushes(); }
};

TEST_F(UIFont, IsTheTemplatesFontAtNormalWeightWithItsBaseUnits) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    ASSERT_TRUE(sorvres.get());
    ASSERT_EQ(InitFontsAndBrushes(), 1);
    HFONT font = GetUIFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(IsUIFontCreated(), 1);
    LOGFONTA lf;
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), (int)sizeof lf);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL) << "the template asks for bold; the UI font is normal";
    EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
    int units[2] = {};
    EXPECT_EQ(GetUIBaseUnits(units), 1);
    EXPECT_GT(units[0], 0);
    EXPECT_GT(units[1], units[0]);
    EXPECT_EQ(GetUICharHeight(), units[1]);

    EXPECT_TRUE(GetBtnFaceBrush() && GetBtnShadowBrush() && GetBtnHighlightBrush() && GetBtnTextBrush());
    LOGBRUSH lb;
    ASSERT_EQ(GetObjectA(GetBtnShadowBrush(), sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNSHADOW));

    HBRUSH face = GetBtnFaceBrush();
    EXPECT_EQ(InitFontsAndBrushes(), 1);
    EXPECT_EQ(GetBtnFaceBrush(), face) << "a second call makes nothing new";
    EXPECT_EQ(GetUIFont(), font);

    DeleteSysBrushes();
    EXPECT_EQ(GetObjectType(font), 0u) << "the exit clean-up deletes the font it made";
    EXPECT_EQ(GetObjectType(face), 0u);
    EXPECT_EQ(GetBtnFaceBrush(), nullptr);
    EXPECT_EQ(GetUIBaseUnits(units), 0);
}

TEST_F(UIFont, WithoutTheTemplateIsTheStockFont) {
    // The test program's own resources hold no template of the UI font.
    ASSERT_EQ(InitFontsAndBrushes(), 1);
    EXPECT_EQ(GetUIFont(), GetStockObject(ANSI_VAR_FONT));
    EXPECT_EQ(IsUIFontCreated(), 0);
    int units[2];
    EXPECT_EQ(GetUIBaseUnits(units), 0);
    DeleteSysBrushes();
    EXPECT_NE(GetObjectType(GetStockObject(ANSI_VAR_FONT)), 0u) << "the stock font is never deleted";
}

TEST_F(UIFont, SetFontOnChildrenReachesEveryDescendant) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    HWND top = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowA("BUTTON", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND grandchild = CreateWindowA("EDIT", "", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
    SetFontOnChildren(top);
    HFONT font = GetUIFont();
    for (HWND w : {top, child, grandchild}) EXPECT_EQ((HFONT)SendMessageA(w, WM_GETFONT, 0, 0), font);
    DestroyWindow(top);
}

TEST(SysGdiObjects, IndexesGiveStockObjectsCachedPensAndBrushesOrNothing) {
    EXPECT_EQ(GetSysGdiObject(18), nullptr);
    EXPECT_EQ(GetSysGdiObject(30), nullptr);
    EXPECT_EQ(GetSysGdiObject(-1), nullptr);
    EXPECT_EQ(GetSysGdiObject(17), GetStockObject(17));
    EXPECT_EQ(GetSysGdiObject(WHITE_BRUSH), GetStockObject(WHITE_BRUSH));

    struct Case {
        int index;
        DWORD type;
        int colour;
    } cases[] = {
        {19, OBJ_PEN, COLOR_BTNFACE},     {20, OBJ_PEN, COLOR_BTNTEXT},   {21, OBJ_PEN, COLOR_BTNHIGHLIGHT},
        {22, OBJ_PEN, COLOR_BTNSHADOW},   {23, OBJ_PEN, COLOR_WINDOW},    {24, OBJ_PEN, COLOR_WINDOW},
        {25, OBJ_BRUSH, COLOR_BTNFACE},   {26, OBJ_BRUSH, COLOR_BTNTEXT}, {27, OBJ_BRUSH, COLOR_BTNHIGHLIGHT},
        {28, OBJ_BRUSH, COLOR_BTNSHADOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        HGDIOBJ object = GetSysGdiObject(c.index);
        ASSERT_TRUE(object);
        EXPECT_EQ(GetObjectType(object), c.type);
        EXPECT_EQ(GetSysGdiObject(c.index), object) << "made once, then kept";
        if (c.type == OBJ_PEN) {
            LOGPEN lp;
            ASSERT_EQ(GetObjectA(object, sizeof lp, &lp), (int)sizeof lp);
            EXPECT_EQ(lp.lopnColor, GetSysColor(c.colour));
            EXPECT_EQ(lp.lopnWidth.x, 1);
        } else {
            LOGBRUSH lb;
            ASSERT_EQ(GetObjectA(object, sizeof lb, &lb), (int)sizeof lb);
            EXPECT_EQ(lb.lbStyle, (UINT)BS_SOLID);
            EXPECT_EQ(lb.lbColor, GetSysColor(c.colour));
        }
    }
    EXPECT_NE(GetSysGdiObject(23), GetSysGdiObject(24)) << "two pens of the window colour";
    CGdiObject* wrapped = GetSysGdiCObject(25);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->GetSafeHandle(), GetSysGdiObject(25));
    EXPECT_EQ(GetSysGdiCObject(25), wrapped);
}

TEST(SysGdiObjects, DrawingHasAButtonBrushBeforeAndAfterTheLibrarysOwn) {
    DeleteSysBrushes();
    struct Case {
        int colour;
        int cached;
        HBRUSH (*own)();
    } const cases[] = {
        {COLOR_BTNFACE, SYSGDI_BRUSH_BTNFACE, GetBtnFaceBrush},
        {COLOR_BTNSHADOW, SYSGDI_BRUSH_BTNSHADOW, GetBtnShadowBrush},
        {COLOR_BTNHIGHLIGHT, SYSGDI_BRUSH_BTNHIGHLIGHT, GetBtnHighlightBrush},
        {COLOR_BTNTEXT, SYSGDI_BRUSH_BTNTEXT, GetBtnTextBrush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        ASSERT_EQ(c.own(), nullptr);
        EXPECT_EQ(GetButtonBrush(c.colour), GetSysGdiObject(c.cached)) << "before: the cached brush";
    }
    ASSERT_EQ(InitFontsAndBrushes(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        ASSERT_TRUE(c.own());
        EXPECT_EQ(GetButtonBrush(c.colour), c.own()) << "after: the library's own";
    }
    EXPECT_EQ(GetButtonBrush(COLOR_WINDOW), nullptr);
}

TEST(SysGdiObjects, TheHalftoneIsACheckerboardOfFaceAndHighlight) {
    HBRUSH halftone = static_cast<HBRUSH>(GetSysGdiObject(SYSGDI_BRUSH_HALFTONE));
    ASSERT_TRUE(halftone);
    drawtest::Canvas canvas(8, 8);
    RECT all = {0, 0, 8, 8};
    FillRect(canvas.dc(), &all, halftone);
    COLORREF first = canvas.At(0, 0);
    ASSERT_TRUE(first == GetSysColor(COLOR_BTNFACE) || first == GetSysColor(COLOR_BTNHIGHLIGHT));
    COLORREF other =
        first == GetSysColor(COLOR_BTNFACE) ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, y), (x + y) % 2 ? other : first) << x << "," << y;
}

TEST(SysGdiObjects, TheExitCleanUpEmptiesEverySlot) {
    std::vector<HGDIOBJ> made;
    for (int i = 19; i <= 29; ++i) made.push_back(GetSysGdiObject(i));
    DeleteSysGdiObjects();
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(GetObjectType(made[i]), 0u) << "index " << 19 + i;
    }
    EXPECT_NE(GetObjectType(GetStockObject(17)), 0u);
    HGDIOBJ again = GetSysGdiObject(25);
    EXPECT_NE(GetObjectType(again), 0u) << "the next call makes it anew";
}

TEST(GrayText, AvoidsTheBackgroundColour) {
    const COLORREF system = GetSysColor(COLOR_GRAYTEXT), mid = RGB(128, 128, 128);
    ASSERT_NE(system, 0u);
    EXPECT_EQ(GetGrayTextColor(RGB(1, 2, 3)), system);
    EXPECT_EQ(GetGrayTextColor(system), system == mid ? RGB(0, 0, 0) : mid);
    EXPECT_EQ(GetGrayTextColor(mid), system == mid ? RGB(0, 0, 0) : system);
}

int g_questions = 0;
LRESULT CALLBACK AnswersFlat(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_GETLOOKFLAGS) {
        ++g_questions;
        return wp == 0 && lp == 0 ? LOOK_FLAT : 77;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// GetLookFlags on a thread of its own, while this one keeps taking the
// messages sent to its windows.
DWORD WINAPI AskLookFlags(void* flags) {
    *static_cast<int*>(flags) = GetLookFlags();
    return 0;
}
int LookFlagsOfAnotherThread() {
    int flags = -1;
    HANDLE thread = CreateThread(nullptr, 0, AskLookFlags, &flags, 0, nullptr);
    MSG msg;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    CloseHandle(thread);
    return flags;
}

TEST(LookFlags, AreTheMainWindowsAnswer) {
    EXPECT_EQ(GetLookFlags(), 0) << "no application object";
    CWinApp app("LookFlags");
    EXPECT_EQ(GetLookFlags(), 0) << "no main window";

    WNDCLASSA wc = {};
    wc.lpfnWndProc = AnswersFlat;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HalvoLookFlagsTest";
    RegisterClassA(&wc);
    CWnd flat, silent;
    flat.m_hWnd =
        CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    silent.m_hWnd = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    app.m_pMainWnd = &flat;
    EXPECT_EQ(GetLookFlags(), LOOK_FLAT);
    g_questions = 0;
    EXPECT_EQ(LookFlagsOfAnotherThread(), 0) << "a thread without the application's thread object";
    EXPECT_EQ(g_questions, 0) << "the question is not sent across threads";
    app.m_pMainWnd = &silent;
    EXPECT_EQ(GetLookFlags(), 0) << "a main window that does not answer";
    app.m_pMainWnd = nullptr;
    DestroyWindow(flat.m_hWnd);
    DestroyWindow(silent.m_hWnd);
    flat.m_hWnd = silent.m_hWnd = nullptr;
}

}  // namespace
