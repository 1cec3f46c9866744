// The application's error sink, and the texts and template of the resource
// library that the store and the sink show.
#include "scanner/errorsink.h"
#include "scanner/resource.h"
#include "scanner/tests/storefixture.h"
#include <regex>

using namespace storetest;

namespace {

using ErrorSink = StoreTest;

// The printf directives of a text, in order ("%d of %s" gives "%d%s").
std::string Directives(const std::string& text) {
    static const std::regex directive("%[-+ #0-9.]*[a-zA-Z%]");
    std::string out;
    for (std::sregex_iterator it(text.begin(), text.end(), directive), end; it != end; ++it) out += it->str();
    return out;
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

TEST_F(ErrorSink, EveryCodeShowsItsTextAndTheCallGivesOne) {
    // code -> string, as the protocols' codes are documented.
    const std::pair<int, UINT> table[] = {
        {0, IDS_ERR_GENERAL},        {1, IDS_ERR_MANAGER},     {2, IDS_ERR_NOT_AVAILABLE},
        {3, IDS_ERR_BUSY},           {4, IDS_ERR_OPEN},        {5, IDS_ERR_MANAGER},
        {6, IDS_ERR_GENERAL},        {7, IDS_ERR_MEMORY},      {8, IDS_ERR_NO_IMAGE},
        {9, IDS_ERR_RECEIVE},        {10, IDS_ERR_RECEIVE},    {11, IDS_ERR_TRANSFER},
        {12, IDS_ERR_TRANSFER},      {13, IDS_ERR_TRANSFER},   {14, IDS_ERR_BIT_DEPTH},
        {15, IDS_ERR_TRANSFER_MODE}, {16, IDS_ERR_PIXEL_TYPE}, {17, IDS_ERR_GENERAL},
        {-1, IDS_ERR_GENERAL},
    };
    CfgErrorObject sink;
    CProtocolErrorObject& asProtocolsSeeIt = sink;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    for (const auto& row : table) {
        EXPECT_EQ(asProtocolsSeeIt.ReportError(row.first, 0), 1) << "the sink always answers 1";
        const size_t shown = &row - table + 1;
        boxes.WaitForBoxes(shown, 5000);
        std::vector<std::string> texts;
        for (const testkit::SeenBox& box : boxes.Boxes()) texts.push_back(box.text);
        ASSERT_EQ(texts.size(), shown)
            << "code " << row.first << " shows one box: " << ::testing::PrintToString(texts);
        EXPECT_FALSE(Str(row.second).empty());
        EXPECT_EQ(texts.back(), Str(row.second)) << "code " << row.first << " shows string " << row.second;
    }
}

TEST_F(ErrorSink, TheStoresTextsAndTheUnsavedQuestionAreInTheResourceLibrary) {
    for (UINT id :
         {IDS_TEST_FAILED, IDS_TEST_GET_FAILED, IDS_TEST_SCAN, IDS_DEFAULT_SUFFIX, IDS_GENERIC_PROFILE,
          IDS_SAVE_FAILED, IDS_ERASE_FAILED, IDS_SAVE_UNSAVED, IDS_NAME_TOO_LONG})
        EXPECT_FALSE(Str(id).empty()) << "string " << id;
    EXPECT_EQ(Directives(Str(IDS_TEST_FAILED)), "%s%s")
        << "the test failure text takes what failed and the step";
    EXPECT_EQ(Directives(Str(IDS_SAVE_FAILED)), "%s%s") << "the save failure names the setting and the file";
    EXPECT_EQ(Directives(Str(IDS_ERASE_FAILED)), "%s%s") << "and so does the removal failure";
    EXPECT_EQ(Directives(Str(IDS_NAME_TOO_LONG)), "%d") << "the longest name is told as a number";
    for (UINT id :
         {IDS_TEST_GET_FAILED, IDS_TEST_SCAN, IDS_DEFAULT_SUFFIX, IDS_GENERIC_PROFILE, IDS_SAVE_UNSAVED})
        EXPECT_EQ(Directives(Str(id)), "") << "string " << id << " is shown or inserted as it stands";

    HRSRC dialog = FindResourceA(res_, MAKEINTRESOURCEA(IDD_WARN_UNSAVED), (LPCSTR)RT_DIALOG);
    ASSERT_TRUE(dialog) << "the unsaved-settings question's template";
    // Its controls, as the store reads the answers.
    HWND h = CreateDialogParamA(res_, MAKEINTRESOURCEA(IDD_WARN_UNSAVED), nullptr, PlainDialogProc, 0);
    ASSERT_TRUE(h);
    for (int id :
         {IDC_UNSAVED_NAME, IDC_UNSAVED_SAVE, IDC_UNSAVED_LEAVE, IDC_UNSAVED_SAVE_ALL, IDC_UNSAVED_STOP})
        EXPECT_TRUE(GetDlgItem(h, id)) << "control " << id;
    EXPECT_EQ(LOWORD(SendMessageA(h, DM_GETDEFID, 0, 0)), IDC_UNSAVED_SAVE)
        << "Enter saves the named setting";
    DestroyWindow(h);
}
