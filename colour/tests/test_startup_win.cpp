// The scanner program started as the suite starts it, over a colour
// directory with real profiles, a system colour profile and the engine in
// the programs directory: no box, and the profile list holds the scanners.
#include "colour/tests/colourtree.h"
#include "scanner/launchtoken.h"
#include "scanner/resource.h"
#include "tools/testkit/reswalk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace {

using namespace testkit;

const DWORD kWait = 20000;

std::vector<std::string> ComboEntries(HWND combo) {
    std::vector<std::string> out;
    int n = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
    // The program's list holds wide texts; across processes they come as
    // they are.
    for (int i = 0; i < n; ++i) {
        wchar_t wide[512] = L"";
        SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)wide);
        char text[1024] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        out.push_back(text);
    }
    return out;
}

std::string ResourceString(UINT id) {
    HMODULE res = LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    std::string text = ModuleString(res, id);
    FreeLibrary(res);
    return text;
}

// The program started over a colour directory with the standard profiles
// and the books; Start waits for its main window and its boxes' watcher.
class ScannerProgram : public testing::Test {
protected:
    void SetUp() override {
        tree.MakeStandardProfiles();
        tree.MakeBooks();
    }
    HWND Start() {
        if (!StartSorvane(child, SORVANE_LAUNCH_TOKEN, &tree.cfg)) return nullptr;
        boxes = std::make_unique<MsgBoxWatcher>(child.pid());
        HWND main = WaitForTopWindow(child.pid(), "#32770", "Scanner Configuration", kWait);
        return main && Settle(main) ? main : nullptr;
    }
    void Close(HWND main) {
        ClickButton(main, IDCANCEL);
        EXPECT_TRUE(child.Wait(kWait));
    }
    ColourTree tree;
    ChildProcess child;
    std::unique_ptr<MsgBoxWatcher> boxes;
};

TEST_F(ScannerProgram, StartsWithoutABoxAndListsTheCataloguesScannerProfiles) {
    HWND main = Start();
    ASSERT_TRUE(main);
    std::vector<std::string> entries = ComboEntries(GetDlgItem(main, IDC_MAIN_PROFILE));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front(), ResourceString(IDS_PROFILE_GENERIC));
    EXPECT_EQ(entries.back(), ResourceString(IDS_PROFILE_NONE));
    EXPECT_THAT(std::vector<std::string>(entries.begin() + 1, entries.end() - 1),
                testing::UnorderedElementsAre("Lexmark - X1100 Series", "sYCC - 8-bit"));
    EXPECT_TRUE(FileExists(tree.Color("icmprof.cat"))) << "the first catalogue of the process is written";
    Close(main);
    for (const SeenBox& box : boxes->Boxes()) ADD_FAILURE() << "a box: " << box.caption << ": " << box.text;
}

// The program runs the colour library on its Windows host, installed at its
// start: a missing Hexachrome palette is named in the library's own warning
// box (the portable library's own host would show none).
TEST_F(ScannerProgram, RunsTheColourLibraryOnItsWindowsHost) {
    ASSERT_TRUE(DeleteFileA(tree.cfg.path("pantone.hex").c_str()));
    HWND main = Start();
    ASSERT_TRUE(main);
    std::vector<SeenBox> seen = boxes->Boxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Colour Management");
    EXPECT_THAT(seen[0].text, testing::StartsWith("This file cannot be opened:\n"));
    EXPECT_THAT(seen[0].text, testing::EndsWith("pantone.hex"));
    Close(main);
}

}  // namespace
