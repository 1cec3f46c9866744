// The picture buttons as their pages draw them: each button of the pages
// with A pictures, at its size on its page and in its page's font, drawn
// into a canvas and looked at pixel by pixel.
#include <gtest/gtest.h>
#include "duplex/duppages.h"
#include "duplex/resource.h"
#include "tools/testkit/testkit.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

// The page's drawing, open to the test.
template <class Page>
struct Drawing : Page {
    using Page::DrawButton;
    using Page::FindButton;
    using Page::m_nChosen;
};

INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

const unsigned kBlack = 0, kWhite = 0xFFFFFF;

struct PageButtons {
    UINT page;
    std::vector<UINT> buttons;
};

template <class Page>
void CheckTheTextLineStaysInsideTheFrames(const PageButtons& spec) {
    HWND parent =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(spec.page), parent, NoProc, 0);
    ASSERT_TRUE(dlg) << "template " << spec.page;
    Drawing<Page> page;
    for (UINT id : spec.buttons) {
        SCOPED_TRACE("page " + std::to_string(spec.page) + ", button " + std::to_string(id));
        HWND button = GetDlgItem(dlg, id);
        ASSERT_TRUE(button);
        RECT rc;
        GetClientRect(button, &rc);
        int w = rc.right, h = rc.bottom;
        testkit::Canvas canvas(w, h);
        ASSERT_TRUE(canvas.ok());
        // The button hands its owner a DC with the dialog's font in it.
        CSelectObject font(canvas.dc(), (HFONT)SendMessageA(button, WM_GETFONT, 0, 0));
        DRAWITEMSTRUCT item = {ODT_BUTTON, id, 0, ODA_DRAWENTIRE, 0, button, canvas.dc(), rc, 0};
        const DupPictureButton* b = page.FindButton(id);
        ASSERT_TRUE(b);
        page.DrawButton(item, *b);

        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(canvas.At(0, y), kBlack) << "the black border, left; row " << y;
            ASSERT_EQ(canvas.At(w - 1, y), kBlack) << "the black border, right; row " << y;
        }
        // The lower half holds only the text line between the frames: the
        // white gap and the (unfocused, white) inner frame stay white there.
        for (int y = h / 2; y <= h - 3; ++y)
            for (int x : {1, 2, w - 3, w - 2})
                ASSERT_EQ(canvas.At(x, y), kWhite)
                    << "the text line runs over the frames at " << x << ", " << y;
        // Below the arrows, which end at the bottom of the middle third (h -
        // h / 3), only the text line draws; its glyphs may come in greys.
        int top = h, bottom = -1, left = w, right = -1;
        for (int y = h - h / 3 + 2; y <= h - 3; ++y)
            for (int x = 3; x < w - 3; ++x)
                if (canvas.At(x, y) != kWhite) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_LT(top, bottom) << "the text line is drawn";
        // A colon has ink in the line's upper half, a dot only in its lower
        // half: a line cut at the frames would end in colons.
        for (int y = top; y <= (top + bottom) / 2; ++y) {
            EXPECT_EQ(canvas.At(left, y), kWhite) << "the line ends in its dots on the left; row " << y;
            EXPECT_EQ(canvas.At(right, y), kWhite) << "the line ends in its dots on the right; row " << y;
        }
    }
    DestroyWindow(dlg);
    DestroyWindow(parent);
}

class PictureButtons : public ::testing::Test {
protected:
    void SetUp() override { AfxSetResourceHandle(GetModuleHandleA(nullptr)); }
    void TearDown() override { AfxSetResourceHandle(nullptr); }
};

TEST_F(PictureButtons, TheTextLineStaysInsideTheFramesOfEveryButton) {
    CheckTheTextLineStaysInsideTheFrames<CDupFirstA1_7>(
        {IDD_DUP_FIRST_A1, {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2}});
    CheckTheTextLineStaysInsideTheFrames<CDupSecondA1_10>(
        {IDD_DUP_SECOND_A1, {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2}});
    // The narrowest buttons: 40 dialog units, where the whole line is wider
    // than the inside.
    CheckTheTextLineStaysInsideTheFrames<CDup8ABSides_12>(
        {IDD_DUP_8AB_SIDES,
         {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2, IDC_DUP_PICTURE_3, IDC_DUP_PICTURE_4, IDC_DUP_PICTURE_A2B1,
          IDC_DUP_PICTURE_A2B1R, IDC_DUP_PICTURE_A2B2, IDC_DUP_PICTURE_A2B2R}});
}

// The inner frame, 2 pixels inside the border, marks the chosen picture,
// whether the focus is on it, on another picture or elsewhere.
TEST_F(PictureButtons, TheChosenPictureShowsTheInnerFrameWithOrWithoutTheFocus) {
    HWND parent =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND dlg =
        CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DUP_FIRST_A1), parent, NoProc, 0);
    ASSERT_TRUE(dlg);
    Drawing<CDupFirstA1_7> page;
    page.m_nChosen = IDC_DUP_PICTURE_2;
    struct Case {
        UINT id;
        UINT state;
        bool framed;
    } const cases[] = {
        {IDC_DUP_PICTURE_2, 0, true},
        {IDC_DUP_PICTURE_2, ODS_FOCUS, true},
        {IDC_DUP_PICTURE_1, 0, false},
        {IDC_DUP_PICTURE_1, ODS_FOCUS, false},
        {IDC_DUP_PICTURE_2, ODS_SELECTED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.id) + ", state " + std::to_string(c.state));
        HWND button = GetDlgItem(dlg, c.id);
        RECT rc;
        GetClientRect(button, &rc);
        testkit::Canvas canvas(rc.right, rc.bottom);
        ASSERT_TRUE(canvas.ok());
        DRAWITEMSTRUCT item = {ODT_BUTTON, c.id, 0, ODA_DRAWENTIRE, c.state, button, canvas.dc(), rc, 0};
        page.DrawButton(item, *page.FindButton(c.id));
        const unsigned want = c.framed ? kBlack : kWhite;
        for (int y = 2; y < rc.bottom - 2; y += 7) {
            ASSERT_EQ(canvas.At(2, y), want) << "left of the inner frame, row " << y;
            ASSERT_EQ(canvas.At(rc.right - 3, y), want) << "right of the inner frame, row " << y;
        }
        for (int x = 2; x < rc.right - 2; x += 7) ASSERT_EQ(canvas.At(x, 2), want) << "top, column " << x;
    }
    DestroyWindow(dlg);
    DestroyWindow(parent);
}

}  // namespace
