// The application's error sink, and the template of the resource library's
// unsaved-settings question.
#include "scanner/protocol/scanerrorsink.h"
#include "scanner/resource.h"
#include "scanner/tests/storefixture.h"

using namespace storetest;

namespace {

using ErrorSink = StoreTest;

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

// The texts and their formats are checked with the header (test_resources).
TEST_F(ErrorSink, TheUnsavedQuestionHasTheControlsTheStoreReadsItsAnswersBy) {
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
