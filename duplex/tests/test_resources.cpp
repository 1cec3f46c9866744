// The wizard's own resources: fifteen page templates of one size, title and
// font with the controls their pages use, the strings its code loads and
// formats, its icon, and its resource header walked against the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "duplex/resource.h"
#include "duplex/tests/resource.h"
#include "shared/base/resource.h"
#include "tools/testkit/testkit.h"
#include <windows.h>
#include <string>
#include <vector>

namespace {

INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Pages are child dialogs: they need a parent to be made.
HWND Parent() {
    static HWND parent =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    return parent;
}

struct PageSpec {
    UINT id;
    std::vector<int> controls;
    std::vector<int> ownerDrawn;  // picture buttons
};

const PageSpec kPages[] = {
    {IDD_DUP_WELCOME, {}, {}},
    {IDD_DUP_ENABLE_OR_REMOVE, {IDC_DUP_ENABLE, IDC_DUP_DISABLE}, {}},
    {IDD_DUP_ADD, {IDC_DUP_ADD_LIST, IDC_DUP_STATUS}, {}},
    {IDD_DUP_REMOVE, {IDC_DUP_REMOVE_LIST}, {}},
    {IDD_DUP_NEXT_TO_PRINT, {}, {}},
    {IDD_DUP_FACE_DOWN, {IDC_DUP_FACE_DOWN_YES, IDC_DUP_FACE_DOWN_NO}, {}},
    {IDD_DUP_FLIP, {}, {}},
    {IDD_DUP_FIRST_A1, {}, {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2}},
    {IDD_DUP_BOTH_SIDES, {IDC_DUP_BOTH_SIDES_YES, IDC_DUP_BOTH_SIDES_NO}, {}},
    {IDD_DUP_SECOND_A1, {}, {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2}},
    {IDD_DUP_4B_SIDES, {}, {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2, IDC_DUP_PICTURE_3, IDC_DUP_PICTURE_4}},
    {IDD_DUP_8AB_SIDES,
     {},
     {IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_2, IDC_DUP_PICTURE_3, IDC_DUP_PICTURE_4, IDC_DUP_PICTURE_A2B1,
      IDC_DUP_PICTURE_A2B1R, IDC_DUP_PICTURE_A2B2, IDC_DUP_PICTURE_A2B2R}},
    {IDD_DUP_END_SELECT, {}, {}},
    {IDD_DUP_END_REMOVE, {}, {}},
    {IDD_DUP_REINSERT, {}, {}},
};

std::string Text(HWND h) {
    char buf[512] = "";
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

std::string String(UINT id) { return testkit::ModuleString(nullptr, id); }

TEST(Resources, FifteenPagesOfOneSizeTitleAndFont) {
    static_assert(sizeof kPages / sizeof kPages[0] == 15, "one entry a page");
    HMODULE self = GetModuleHandleA(nullptr);
    for (const PageSpec& page : kPages) {
        HRSRC res = FindResourceA(self, MAKEINTRESOURCEA(page.id), (LPCSTR)RT_DIALOG);
        ASSERT_TRUE(res) << "template " << page.id;
        const WORD* t = static_cast<const WORD*>(LockResource(LoadResource(self, res)));
        ASSERT_TRUE(t[0] == 1 && t[1] == 0xFFFF) << "an extended template; " << page.id;
        EXPECT_EQ(t[11], 294) << "width in dialog units; template " << page.id;
        EXPECT_EQ(t[12], 144) << "height in dialog units; template " << page.id;

        HWND dlg = CreateDialogParamA(self, MAKEINTRESOURCEA(page.id), Parent(), NoProc, 0);
        ASSERT_TRUE(dlg) << "template " << page.id;
        EXPECT_EQ(Text(dlg), "Manual Double-Sided Printing Wizard") << "template " << page.id;
        LOGFONTA lf = {};
        GetObjectA((HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0), sizeof lf, &lf);
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif") << "template " << page.id;

        HWND place = GetDlgItem(dlg, IDC_DUP_PICTURE_PLACE);
        ASSERT_TRUE(place) << "every page has the picture's place; template " << page.id;
        EXPECT_FALSE(GetWindowLongA(place, GWL_STYLE) & WS_VISIBLE) << "the place itself is hidden";
        RECT r = {0, 0, 90, 142};
        MapDialogRect(dlg, &r);
        RECT actual;
        GetWindowRect(place, &actual);
        EXPECT_EQ(actual.right - actual.left, r.right - r.left) << "90 dialog units wide; " << page.id;
        EXPECT_EQ(actual.bottom - actual.top, r.bottom - r.top) << "142 dialog units high; " << page.id;

        for (int id : page.controls)
            EXPECT_TRUE(GetDlgItem(dlg, id)) << "control " << id << " on " << page.id;
        for (int id : page.ownerDrawn) {
            HWND b = GetDlgItem(dlg, id);
            ASSERT_TRUE(b) << "picture button " << id << " on " << page.id;
            EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW) << id << " on " << page.id;
        }
        DestroyWindow(dlg);
    }
}

TEST(Resources, ListsKeepTheFileOrderOfTheirPrinters) {
    HMODULE self = GetModuleHandleA(nullptr);
    for (UINT id : {IDD_DUP_ADD, IDD_DUP_REMOVE}) {
        HWND dlg = CreateDialogParamA(self, MAKEINTRESOURCEA(id), Parent(), NoProc, 0);
        ASSERT_TRUE(dlg);
        HWND list = GetDlgItem(dlg, id == IDD_DUP_ADD ? IDC_DUP_ADD_LIST : IDC_DUP_REMOVE_LIST);
        LONG style = GetWindowLongA(list, GWL_STYLE);
        EXPECT_FALSE(style & LBS_SORT) << "unsorted; template " << id;
        EXPECT_TRUE(style & LBS_NOTIFY) << "selection changes are reported; template " << id;
        DestroyWindow(dlg);
    }
}

TEST(Resources, TheStringsFitWhereTheyAreReadAndTheConfigurationsTwoAreCarried) {
    EXPECT_LE(String(IDS_DUP_PRINT_LINE_1).size(), 140u) << "printed lines are read into 140 characters";
    EXPECT_LE(String(IDS_DUP_PRINT_LINE_2).size(), 140u);
    EXPECT_NE(String(IDS_DUP_NOT_SET_UP), String(IDS_DUP_SET_UP));
    // The shared configuration's two texts, which the wizard carries as its own.
    EXPECT_FALSE(String(IDS_CFG_CAPTION).empty());
    EXPECT_LE(String(IDS_CFG_CAPTION).size(), 29u)
        << "the configuration's caption is read into 30 characters";
    EXPECT_EQ(ResourceConversions(String(IDS_CFG_INI_MISSING).c_str()),
              ResourceFormat<IDS_CFG_INI_MISSING>::kConversions)
        << "the INI path, the key and the value name";
}

TEST(Resources, TheHeaderNamesEveryResourceOfTheWizardAndEveryFormatItsCallersPass) {
    HMODULE wizard =
        LoadLibraryExA((testkit::ProgramDir() + "dupwizard.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(wizard);
    // The side pictures are of type "DIB"; the picture window's id is that
    // of a window the pages make, in no template.
    testkit::ResourceKinds kinds = {{"IDB_", "DIB"}, {"IDC_DUP_PICTURE_WND", ""}};
    EXPECT_THAT(testkit::CheckResourceHeader(testkit::ModuleResourceText(nullptr, IDR_TEST_WIZARD_HEADER),
                                             {{"", wizard}}, kinds),
                ::testing::IsEmpty());
    FreeLibrary(wizard);
}

TEST(Resources, TheTestsHeaderNamesTheTestsOwnResources) {
    // The one picture that must not be there is looked up by the tests.
    testkit::ResourceKinds kinds = {{"IDB_", "DIB"}, {"IDB_TEST_MISSING", ""}};
    EXPECT_THAT(testkit::CheckResourceHeader(testkit::ModuleResourceText(nullptr, IDR_TEST_OWN_HEADER),
                                             {{"", GetModuleHandleA(nullptr)}}, kinds),
                ::testing::IsEmpty());
}

TEST(Resources, TheIconIsThere) {
    EXPECT_TRUE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_DUP_WIZARD)));
}

}  // namespace
