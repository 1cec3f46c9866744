// The application's error sink, and the texts and template of the resource
// library that the store and the sink show.
#include "scanner/errorsink.h"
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
    // code -> string id, as the protocols' codes are documented.
    const std::pair<int, UINT> table[] = {
        {0, 27510},  {1, 27515},  {2, 27516},  {3, 27517},  {4, 27526},  {5, 27515},  {6, 27510},
        {7, 27519},  {8, 27520},  {9, 27521},  {10, 27521}, {11, 27522}, {12, 27522}, {13, 27522},
        {14, 27525}, {15, 27523}, {16, 27524}, {17, 27510}, {-1, 27510},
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
    for (UINT id : {27490u, 27493u, 27505u, 27510u, 27511u, 27515u, 27516u, 27517u, 27519u, 27520u,
                    27521u, 27522u, 27523u, 27524u, 27525u, 27526u, 27527u, 27540u, 27541u, 27542u})
        EXPECT_FALSE(Str(id).empty()) << "string " << id;
    EXPECT_EQ(Directives(Str(27490)), "%s%s") << "the test failure text takes what failed and the step";
    EXPECT_EQ(Directives(Str(27540)), "%s%s") << "the save failure names the setting and the file";
    EXPECT_EQ(Directives(Str(27541)), "%s%s") << "and so does the removal failure";
    for (UINT id : {27493u, 27505u, 27511u, 27527u, 27542u})
        EXPECT_EQ(Directives(Str(id)), "") << "string " << id << " is shown or inserted as it stands";

    HRSRC dialog = FindResourceA(res_, MAKEINTRESOURCEA(120), (LPCSTR)RT_DIALOG);
    ASSERT_TRUE(dialog) << "template 120, the unsaved-settings question";
    // Its controls, as the store reads the answers.
    HWND h = CreateDialogParamA(res_, MAKEINTRESOURCEA(120), nullptr, PlainDialogProc, 0);
    ASSERT_TRUE(h);
    for (int id : {1029, 1030, 1016, 1002, 1008}) EXPECT_TRUE(GetDlgItem(h, id)) << "control " << id;
    EXPECT_EQ(LOWORD(SendMessageA(h, DM_GETDEFID, 0, 0)), 1030) << "Enter saves the named setting";
    DestroyWindow(h);
}
