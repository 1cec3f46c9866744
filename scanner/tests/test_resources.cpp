// What the program module and the resource library carry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "scanner/resource.h"
#include "scanner/tests/resource.h"
#include "shared/base/resource.h"
#include "tools/testkit/dlgtexts.h"
#include "tools/testkit/testkit.h"
#include <commctrl.h>
#include <string>
#include <vector>

using testkit::ProgramDir;

namespace {

std::string Str(HMODULE m, UINT id) { return testkit::ModuleString(m, id); }

std::string VersionString(const std::vector<char>& info, const char* name) {
    struct Translation {
        WORD language, codePage;
    }* tr = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", (void**)&tr, &len) || len < sizeof *tr)
        return "<no translation>";
    char path[128];
    snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", tr->language, tr->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(info.data(), path, (void**)&value, &len) || !value) return "<missing>";
    return value;
}

}  // namespace

TEST(ProgramModule, CarriesItsIconStringsVersionAndAnimation) {
    std::string exe = ProgramDir() + "sorvane.exe";
    HMODULE m = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(m);
    EXPECT_TRUE(FindResourceA(m, MAKEINTRESOURCEA(IDI_SORVANE), (LPCSTR)RT_GROUP_ICON))
        << "the program's icon";
    EXPECT_FALSE(Str(m, IDS_SORVANE_TITLE).empty()) << "the program's own string table";

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));
    for (const char* key : {"CompanyName", "ProductName", "FileDescription", "ProductVersion"})
        EXPECT_FALSE(VersionString(info, key).empty() || VersionString(info, key)[0] == '<')
            << key << " is in the version resource under its translation";
    FreeLibrary(m);
}

TEST(ProgramModule, TheStatusAnimationPlaysInAnAnimationControl) {
    // The control finds the clip in the module it was created for.
    HMODULE m = LoadLibraryA((ProgramDir() + "sorvane.exe").c_str());
    ASSERT_TRUE(m);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_ANIMATE_CLASS};
    InitCommonControlsEx(&icc);
    HWND anim = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, m, nullptr);
    ASSERT_TRUE(anim);
    EXPECT_TRUE(SendMessageA(anim, ACM_OPENA, 0, (LPARAM)MAKEINTRESOURCEA(IDA_SCANNING))) << "the clip opens";
    EXPECT_TRUE(SendMessageA(anim, ACM_PLAY, (WPARAM)-1, MAKELPARAM(0, -1))) << "and plays";
    SendMessageA(anim, ACM_STOP, 0, 0);
    DestroyWindow(anim);
}

// Every name of the scanner program's header: present in its module, formats
// as declared, controls in a template. (The shared library's tests walk its
// header against the resource library.)
TEST(ResourceHeader, EveryNameIsInItsModuleAsDeclared) {
    HMODULE res = LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMODULE exe = LoadLibraryExA((ProgramDir() + "sorvane.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(res && exe);
    const std::string header = testkit::ModuleResourceText(nullptr, IDR_SCANNER_HEADER);
    ASSERT_NE(header.find("IDD_SORVANE"), std::string::npos) << "the header travels with the test";
    EXPECT_THAT(testkit::CheckResourceHeader(header, {{"sorvres.dll", res}, {"sorvane.exe", exe}}),
                ::testing::IsEmpty());
    EXPECT_THAT(testkit::CheckResourceHeader(testkit::ModuleResourceText(nullptr, IDR_TESTS_HEADER),
                                             {{"", GetModuleHandleA(nullptr)}}),
                ::testing::IsEmpty())
        << "and the test program's own";
    FreeLibrary(exe);
    FreeLibrary(res);
}

TEST(ResourceLibrary, TextsFitTheBuffersTheyAreReadInto) {
    HMODULE m = LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(m);
    EXPECT_LE(Str(m, IDS_CFG_CAPTION).size(), 29u) << "the missing-INI caption is read into 30 characters";
    EXPECT_LE(Str(m, IDS_CFG_INI_MISSING).size(), 254u) << "and its format into 255";
    FreeLibrary(m);
}

// Every template of the resource library at the dialogs' own font: each text
// whole in its control, each mnemonic once in its dialog.
TEST(ResourceLibrary, EveryDialogShowsItsTextsWholeAndEachMnemonicOnce) {
    HMODULE m = LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(m);
    EXPECT_THAT(testkit::CheckDialogTexts(m), ::testing::IsEmpty());
    FreeLibrary(m);
}

TEST(ProgramModule, TheWizardsDialogsShowTheirTextsWholeAndEachMnemonicOnce) {
    HMODULE m = LoadLibraryExA((ProgramDir() + "dupwizard.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(m);
    EXPECT_THAT(testkit::CheckDialogTexts(m), ::testing::IsEmpty());
    FreeLibrary(m);
}
