// The dialog-position memory through a tracking dialog: saved on a 640 x 480
// virtual screen when the dialog goes, restored when it starts, kept on the
// screen, centred without a stored place.
#include <gmock/gmock.h>

#include <string>

#include "shared/dialogs/dlgpos.h"
#include "shared/dialogs/proddlg.h"
#include "shared/tests/resource.h"
#include "tools/testkit/testkit.h"

namespace {

class DlgPosition : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testkit::MakeTempDir("dlgpos");
        ini_ = dir_ + "positions.ini";
        RegisterDlgPositionFile(AfxGetInstanceHandle(), ini_.c_str(), 0);
    }
    void TearDown() override {
        UnregisterDlgPositionFile(AfxGetInstanceHandle());
        testkit::RemoveTree(dir_);
    }
    std::string Stored() {
        char value[200] = "";
        GetPrivateProfileStringA("DlgPosition", "601", "", value, sizeof value, ini_.c_str());
        return value;
    }
    void Store(const char* value) {
        WritePrivateProfileStringA("DlgPosition", "601", value, ini_.c_str());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    }
    RECT Opened() {
        WTrackingDlg dlg(IDD_TEST_TRACKING);
        RECT r = {};
        if (dlg.Create(IDD_TEST_TRACKING)) GetWindowRect(dlg.m_hWnd, &r);
        dlg.DestroyWindow();
        return r;
    }
    std::string dir_, ini_;
};

TEST_F(DlgPosition, APlaceIsSavedOnTheVirtualScreenAndRestored) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    {
        WTrackingDlg dlg(IDD_TEST_TRACKING);
        ASSERT_TRUE(dlg.Create(IDD_TEST_TRACKING));
        SetWindowPos(dlg.m_hWnd, nullptr, w / 2, h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dlg.DestroyWindow();
        EXPECT_TRUE(dlg.tracker().saved());
        EXPECT_FALSE(dlg.DestroyWindow()) << "a second destroy has nothing to save";
    }
    EXPECT_EQ(Stored(), "320;240;-1;Tracking test");
    RECT r = Opened();
    EXPECT_EQ(r.left, w / 2);
    EXPECT_EQ(r.top, h / 2);
}

TEST_F(DlgPosition, AnOffScreenPlaceIsKeptOnTheScreen) {
    Store("700;500;-1;");
    RECT r = Opened();
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN)) << "moved left until wholly on the screen";
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    Store("-50;-20;-1;");
    r = Opened();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}

TEST_F(DlgPosition, WithoutAStoredPlaceTheDialogIsCentred) {
    RECT r = Opened();
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR((r.left + r.right) / 2, w / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, h / 2, 1);
    EXPECT_EQ(GetDlgPositionTabById(AfxGetInstanceHandle(), IDD_TEST_TRACKING), -1);
}

TEST(DlgPositionFields, MissingFieldsReadAsZero) {
    EXPECT_EQ(DlgPositionField("12;", 0), 12);
    EXPECT_EQ(DlgPositionField("12;", 1), 0);
    EXPECT_EQ(DlgPositionField("12;", 2), 0);
    EXPECT_EQ(DlgPositionField("1;2;-1;caption", 2), -1);
}

TEST(DlgPositionFields, HandEditedHugeFieldsStayInsideTheScalingsRange) {
    EXPECT_EQ(DlgPositionField("99999999999;", 0), 100000);
    EXPECT_EQ(DlgPositionField("1;-99999999999;", 1), -100000);
    EXPECT_EQ(DlgPositionField("1;2;639;", 2), 639);
}

TEST_F(DlgPosition, AHugeStoredPlaceStillLandsOnTheScreen) {
    Store("99999999999;99999999999;-1;");
    RECT r = Opened();
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    Store("-99999999999;-99999999999;-1;");
    r = Opened();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}

TEST(DlgPositionFields, AnUnregisteredModuleSavesNothing) {
    HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HINSTANCE none = reinterpret_cast<HINSTANCE>(0x1234);
    EXPECT_EQ(SaveDlgPosition(none, w, "x"), 0);
    EXPECT_EQ(RestoreDlgPosition(none, w, "x"), 0);
    EXPECT_EQ(GetDlgPositionTab(none, "x"), 0);
    DestroyWindow(w);
}

}  // namespace
