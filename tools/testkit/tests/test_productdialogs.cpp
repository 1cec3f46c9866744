// The dialogs of both programs as this prefix draws them: every template of
// the modules that hold dialogs (the scanner program's resource library with
// the shared dialogs it carries, the wizard's pages and dialogs with its
// shared ones), made for real, in the face the layouts were made for and with
// every text whole. A prefix that draws "MS Shell Dlg" in another face fails
// here, as a text cut by a wider font would.
#include "tools/testkit/dlgtexts.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string ProgramDir() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir = path;
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

// The faces the layouts were made for: the shell's dialog font is Tahoma
// (the prefix's substitute, as on the systems the programs were made for),
// the wizard's pages are in the bitmap font "MS Sans Serif".
const testkit::DialogFaces kFaces = {
    {"MS Shell Dlg", "Tahoma"}, {"MS Shell Dlg 2", "Tahoma"}, {"MS Sans Serif", "MS Sans Serif"}};

BOOL CALLBACK Found(HMODULE, LPCSTR, LPSTR, LONG_PTR lp) {
    *reinterpret_cast<bool*>(lp) = true;
    return FALSE;
}

bool HasDialogs(HMODULE m) {
    bool found = false;
    EnumResourceNamesA(m, reinterpret_cast<LPCSTR>(RT_DIALOG), Found, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

class ProductDialogs : public ::testing::TestWithParam<const char*> {};

TEST_P(ProductDialogs, EveryDialogIsDrawnInItsFaceWithEveryTextWhole) {
    HMODULE m = LoadLibraryExA((ProgramDir() + GetParam()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(m) << GetParam();
    EXPECT_TRUE(HasDialogs(m)) << GetParam() << " holds the program's dialogs";
    EXPECT_THAT(testkit::CheckDialogTexts(m, kFaces), ::testing::IsEmpty());
    FreeLibrary(m);
}

INSTANTIATE_TEST_SUITE_P(Modules, ProductDialogs, ::testing::Values("sorvres.dll", "dupwizard.exe"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             return name.substr(0, name.find('.'));
                         });

// The other modules of the programs hold no dialog of their own today; one
// that gains some is checked alike.
TEST(ProductModules, TheOtherModulesDialogsAreDrawnInTheirFaceWithEveryTextWhole) {
    for (const char* name : {"sorvane.exe", "Sprof32.dll", "ICCCODES.dll", "twain_32.dll"}) {
        HMODULE m = LoadLibraryExA((ProgramDir() + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m) << name;
        if (HasDialogs(m)) {
            EXPECT_THAT(testkit::CheckDialogTexts(m, kFaces), ::testing::IsEmpty()) << name;
        }
        FreeLibrary(m);
    }
}

}  // namespace
