// The DIB functions and the picture window: loading from the resources,
// measuring, palettes, painting (copied and stretched), the frame, hostile
// pictures, and the window class that fifteen pages share.
#include <gtest/gtest.h>
#include "duplex/bitmapwnd.h"
#include "duplex/dib.h"
#include "duplex/resource.h"
#include "duplex/tests/resource.h"
#include "tools/testkit/testkit.h"
#include <memory>

using namespace testkit;

namespace {

const unsigned kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// A locked DIB resource, freed at the end.
class Dib {
public:
    explicit Dib(UINT id) : h_(DibLoadResource(id)), p_(h_ ? GlobalLock(h_) : nullptr) {}
    ~Dib() {
        if (h_) {
            GlobalUnlock(h_);
            GlobalFree(h_);
        }
    }
    const void* get() const { return p_; }
    const BYTE* bytes() const { return static_cast<const BYTE*>(p_); }
    size_t size() const { return h_ ? GlobalSize(h_) : 0; }

private:
    HGLOBAL h_;
    void* p_;
};

// Pictures are drawn on grey, so that black and white pixels stand out.
struct Canvas : testkit::Canvas {
    Canvas(int w, int h) : testkit::Canvas(w, h, (HBRUSH)GetStockObject(GRAY_BRUSH)) {}
};

class DibTest : public ::testing::Test {
protected:
    void SetUp() override { AfxSetResourceHandle(GetModuleHandleA(nullptr)); }
    void TearDown() override { AfxSetResourceHandle(nullptr); }
};

TEST_F(DibTest, ALoadedPictureStartsWithItsInfoHeaderAndIsMeasured) {
    Dib dib(IDB_TEST_EIGHT_BIT);
    ASSERT_TRUE(dib.get());
    EXPECT_EQ(dib.size(), 82u - 14u) << "the resource without its 14-byte file header";
    EXPECT_EQ(dib.bytes()[0], 40) << "the block starts with the info header";
    EXPECT_EQ(DibWidth(dib.get()), 4);
    EXPECT_EQ(DibHeight(dib.get()), 3);
    EXPECT_EQ(DibColorCount(dib.get()), 4) << "biClrUsed when it is set";
    EXPECT_EQ(DibPaletteBytes(dib.get()), 16) << "4 bytes an entry after an info header";
    EXPECT_EQ(DibBitsPointer(dib.get()), dib.bytes() + 40 + 16);
}

TEST_F(DibTest, ACoreHeaderIsMeasuredByItsOwnFields) {
    Dib dib(IDB_TEST_CORE);
    ASSERT_TRUE(dib.get());
    EXPECT_EQ(DibWidth(dib.get()), 2);
    EXPECT_EQ(DibHeight(dib.get()), 1);
    EXPECT_EQ(DibColorCount(dib.get()), 256) << "8 bits without a count of used colours";
    EXPECT_EQ(DibPaletteBytes(dib.get()), 768) << "3 bytes an entry after a core header";
    CPalette palette;
    ASSERT_TRUE(DibCreatePalette(dib.get(), palette));
    PALETTEENTRY e;
    ASSERT_EQ(GetPaletteEntries(palette, 5, 1, &e), 1u);
    EXPECT_EQ(e.peRed, 250);
    EXPECT_EQ(e.peGreen, 5);
    EXPECT_EQ(e.peBlue, 5) << "the table holds blue, green, red";
}

TEST_F(DibTest, MissingAndHostilePicturesAreNotLoaded) {
    EXPECT_FALSE(DibLoadResource(IDB_TEST_MISSING)) << "no such resource";
    struct Case {
        UINT id;
        const char* why;
    } cases[] = {
        {IDB_TEST_TRUNCATED, "a header that promises more than the resource holds"},
        {IDB_TEST_RLE8_OVERSIZE, "a compressed size beyond the resource"},
        {IDB_TEST_RLE8_NO_SIZE, "a compressed picture without its size"},
        {IDB_TEST_RLE4_EIGHT_BIT, "4-bit compression of 8-bit rows"},
        {IDB_TEST_BIT_FIELDS_NO_MASKS, "a bit-field picture ending in its masks"},
        {IDB_TEST_BIT_FIELDS_CUT, "a bit-field picture short of its rows"},
        {IDB_TEST_HUGE, "rows whose total wraps 64 bits"},
    };
    for (const Case& c : cases) {
        HGLOBAL dib = DibLoadResource(c.id);
        EXPECT_FALSE(dib) << c.why;
        if (dib) GlobalFree(dib);
    }
}

TEST_F(DibTest, CompressedPicturesLoadAndAreDrawn) {
    for (UINT id : {IDB_TEST_RLE8, IDB_TEST_RLE4}) {
        SCOPED_TRACE(id == IDB_TEST_RLE8 ? "8-bit runs" : "4-bit runs");
        Dib dib(id);
        ASSERT_TRUE(dib.get());
        EXPECT_EQ(DibColorCount(dib.get()), 4);
        Canvas canvas(4, 3);
        RECT all = {0, 0, 4, 3};
        ASSERT_TRUE(DibPaint(canvas.dc(), all, dib.get(), all, nullptr));
        EXPECT_EQ(canvas.At(0, 0), kRed);
        EXPECT_EQ(canvas.At(2, 1), kGreen);
        EXPECT_EQ(canvas.At(1, 2), kBlue);
        EXPECT_EQ(canvas.At(3, 2), kWhite);
    }
}

TEST_F(DibTest, ABitFieldPictureIsDrawnFromTheBitsAfterItsMasks) {
    Dib dib(IDB_TEST_BIT_FIELDS);
    ASSERT_TRUE(dib.get());
    EXPECT_EQ(DibBitsPointer(dib.get()), dib.bytes() + 40 + 12) << "three 32-bit masks, no colour table";
    Canvas canvas(2, 2);
    RECT all = {0, 0, 2, 2};
    ASSERT_TRUE(DibPaint(canvas.dc(), all, dib.get(), all, nullptr));
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(1, 0), kWhite);
    EXPECT_EQ(canvas.At(0, 1), kBlue);
    EXPECT_EQ(canvas.At(1, 1), kBlack);
}

TEST_F(DibTest, APictureOfTheSameSizeIsCopiedFromTheRightRows) {
    Dib dib(IDB_TEST_EIGHT_BIT);
    ASSERT_TRUE(dib.get());
    Canvas canvas(4, 2);
    // The lower two rows of the picture (green, blue), drawn without
    // stretching: the bottom-up storage must not turn them into the top two.
    RECT source = {0, 1, 4, 3}, dest = {0, 0, 4, 2};
    ASSERT_TRUE(DibPaint(canvas.dc(), dest, dib.get(), source, nullptr));
    EXPECT_EQ(canvas.At(0, 0), kGreen);
    EXPECT_EQ(canvas.At(2, 1), kBlue);
    EXPECT_EQ(canvas.At(3, 0), kWhite);
}

TEST_F(DibTest, APictureIsStretchedIntoALargerDestination) {
    Dib dib(IDB_TEST_EIGHT_BIT);
    ASSERT_TRUE(dib.get());
    Canvas canvas(8, 6);
    RECT source = {0, 0, 4, 3}, dest = {0, 0, 8, 6};
    ASSERT_TRUE(DibPaint(canvas.dc(), dest, dib.get(), source, nullptr));
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(5, 1), kRed) << "each picture row covers two rows";
    EXPECT_EQ(canvas.At(1, 2), kGreen);
    EXPECT_EQ(canvas.At(0, 5), kBlue);
    EXPECT_EQ(canvas.At(7, 5), kWhite);
}

TEST_F(DibTest, ATrueColourPictureLoadsWithoutAPaletteAndIsDrawn) {
    CBitmapWnd wnd;
    ASSERT_TRUE(wnd.SetDib(IDB_TEST_TRUE_COLOUR));
    EXPECT_TRUE(wnd.GetPicture());
    EXPECT_FALSE(wnd.GetPalette()) << "no colour table, no palette";
    EXPECT_EQ(wnd.PictureWidth(), 2);
    Canvas canvas(2, 2);
    const void* dib = GlobalLock(wnd.GetPicture());
    RECT all = {0, 0, 2, 2};
    ASSERT_TRUE(DibPaint(canvas.dc(), all, dib, all, nullptr));
    GlobalUnlock(wnd.GetPicture());
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(1, 0), kWhite);
    EXPECT_EQ(canvas.At(0, 1), kBlue);
    EXPECT_EQ(canvas.At(1, 1), kBlack);
}

TEST_F(DibTest, APictureWithANegativeHeightIsRefusedWithAMessage) {
    MsgBoxWatcher boxes(GetCurrentProcessId());
    CBitmapWnd wnd;
    wnd.SetDib(IDB_TEST_TOP_DOWN);
    EXPECT_FALSE(wnd.GetPicture()) << "the picture is freed";
    EXPECT_FALSE(wnd.GetPalette());
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_EQ(boxes.Boxes()[0].text, "Problems");
}

TEST_F(DibTest, AMissingPictureLeavesTheWindowEmpty) {
    CBitmapWnd wnd;
    EXPECT_FALSE(wnd.SetDib(IDB_TEST_MISSING));
    EXPECT_FALSE(wnd.GetPicture());
    EXPECT_FALSE(wnd.SetDib(IDB_TEST_TRUNCATED));
    EXPECT_FALSE(wnd.GetPicture());
}

TEST_F(DibTest, TheFrameIsSunkenAroundATealInside) {
    HWND parent =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    CWnd parentWnd;
    parentWnd.Attach(parent);
    {
        CBitmapWnd wnd;
        RECT r = {10, 10, 60, 90};
        ASSERT_TRUE(wnd.Create(r, &parentWnd));
        EXPECT_EQ(GetDlgCtrlID(wnd.m_hWnd), IDC_DUP_PICTURE_WND);
        EXPECT_TRUE(GetWindowLongA(wnd.m_hWnd, GWL_STYLE) & WS_VISIBLE);
        Canvas canvas(50, 80);
        EXPECT_TRUE(wnd.SendMessage(WM_ERASEBKGND, (WPARAM)canvas.dc())) << "the background counts as erased";
        EXPECT_EQ(canvas.At(0, 0), kBlack) << "black along the top and left";
        EXPECT_EQ(canvas.At(0, 40), kBlack);
        EXPECT_EQ(canvas.At(1, 1), 0x808080u) << "grey just inside, from the outline moved right and down";
        EXPECT_EQ(canvas.At(49, 79), kWhite) << "white along the right and bottom";
        EXPECT_EQ(canvas.At(25, 79), kWhite);
        EXPECT_EQ(canvas.At(25, 40), 0x008080u) << "teal inside";
        EXPECT_EQ(canvas.At(2, 2), 0x008080u) << "the inside starts 2 pixels in";
    }
    parentWnd.Detach();
    DestroyWindow(parent);
}

TEST_F(DibTest, TheWindowClassLivesAsLongAsAPictureWindowObject) {
    WNDCLASSA wc;
    auto registered = [&wc] {
        return GetClassInfoA(GetModuleHandleA(nullptr), CBitmapWnd::kClassName, &wc) != 0;
    };
    ASSERT_FALSE(registered());
    {
        std::unique_ptr<CBitmapWnd> windows[15];
        for (auto& w : windows) w = std::make_unique<CBitmapWnd>();
        EXPECT_TRUE(registered()) << "fifteen pages share one registration";
        EXPECT_TRUE(wc.style & CS_OWNDC);
        EXPECT_TRUE(wc.style & CS_DBLCLKS);
        EXPECT_FALSE(wc.hbrBackground) << "the window erases its own background";
        windows[0].reset();
        EXPECT_FALSE(registered()) << "a destructor unregisters the class while no window of it exists";
        windows[0] = std::make_unique<CBitmapWnd>();
        EXPECT_TRUE(registered()) << "a new object registers it again";
    }
    EXPECT_FALSE(registered());
}

TEST_F(DibTest, TheWizardsPicturesAre8BitAnd131By227) {
    const UINT ids[] = {IDB_DUP_WELCOME,          IDB_DUP_BOTH_SIDES,    IDB_DUP_ADD,      IDB_DUP_REMOVE,
                        IDB_DUP_ENABLE_OR_REMOVE, IDB_DUP_FACE_DOWN,     IDB_DUP_FLIP,     IDB_DUP_END_SELECT,
                        IDB_DUP_SECOND_A1,        IDB_DUP_NEXT_TO_PRINT, IDB_DUP_REINSERT, IDB_DUP_4B_SIDES,
                        IDB_DUP_8AB_SIDES,        IDB_DUP_FIRST_A1};
    for (UINT id : ids) {
        CBitmapWnd wnd;
        ASSERT_TRUE(wnd.SetDib(id)) << "picture " << id;
        EXPECT_EQ(wnd.PictureWidth(), 131) << "picture " << id;
        EXPECT_EQ(wnd.PictureHeight(), 227) << "picture " << id;
        const void* dib = GlobalLock(wnd.GetPicture());
        EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(dib)->biBitCount, 8) << "picture " << id;
        GlobalUnlock(wnd.GetPicture());
        EXPECT_TRUE(wnd.GetPalette()) << "an 8-bit picture gets its palette; picture " << id;
    }
}

}  // namespace
