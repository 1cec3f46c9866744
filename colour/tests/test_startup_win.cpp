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

TEST(ScannerProgram, StartsWithoutABoxAndListsTheCataloguesScannerProfiles) {
    ColourTree tree;
    tree.MakeStandardProfiles();
    tree.MakeBooks();
    ChildProcess child;
    ASSERT_TRUE(StartSorvane(child, SORVANE_LAUNCH_TOKEN, &tree.cfg));
    MsgBoxWatcher boxes(child.pid());
    HWND main = WaitForTopWindow(child.pid(), "#32770", "Scanner Configuration", kWait);
    ASSERT_TRUE(main);
    ASSERT_TRUE(Settle(main));
    std::vector<std::string> entries = ComboEntries(GetDlgItem(main, IDC_MAIN_PROFILE));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front(), ResourceString(IDS_PROFILE_GENERIC));
    EXPECT_EQ(entries.back(), ResourceString(IDS_PROFILE_NONE));
    EXPECT_THAT(std::vector<std::string>(entries.begin() + 1, entries.end() - 1),
                testing::UnorderedElementsAre("Lexmark - X1100 Series", "sYCC - 8-bit"));
    EXPECT_TRUE(FileExists(tree.Color("icmprof.cat"))) << "the first catalogue of the process is written";
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(child.Wait(kWait));
    for (const SeenBox& box : boxes.Boxes()) ADD_FAILURE() << "a box: " << box.caption << ": " << box.text;
}

// The program runs the colour library on its Windows host, installed at its
// start: a missing Hexachrome palette is named in the library's own warning
// box (the portable library's own host would show none).
TEST(ScannerProgram, RunsTheColourLibraryOnItsWindowsHost) {
    ColourTree tree;
    tree.MakeStandardProfiles();
    tree.MakeBooks();
    ASSERT_TRUE(DeleteFileA(tree.cfg.path("pantone.hex").c_str()));
    ChildProcess child;
    ASSERT_TRUE(StartSorvane(child, SORVANE_LAUNCH_TOKEN, &tree.cfg));
    MsgBoxWatcher boxes(child.pid());
    HWND main = WaitForTopWindow(child.pid(), "#32770", "Scanner Configuration", kWait);
    ASSERT_TRUE(main);
    ASSERT_TRUE(Settle(main));
    std::vector<SeenBox> seen = boxes.Boxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Colour Management");
    EXPECT_THAT(seen[0].text, testing::StartsWith("This file cannot be opened:\n"));
    EXPECT_THAT(seen[0].text, testing::EndsWith("pantone.hex"));
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(child.Wait(kWait));
}

}  // namespace
