// The Windows system layer: whole files through the multimedia file
// functions, the existence test, and strings the resource library lacks.
#include "colour/clrpalette.h"
#include "colour/clrplatform.h"
#include "colour/resource.h"
#include "colour/tests/resource.h"
#include "colour/tools/clrbooks.h"
#include "colour/clrinks.h"
#include "colour/win/clrwinhost.h"
#include "colour/clrxform.h"
#include "shared/dialogs/busycursor.h"
#include "shared/dialogs/sharedcfg.h"
#include "tools/testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string TempPath(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

TEST(ResourceHeaders, TheColourLibrarysIdsAreInTheResourceLibrary) {
    HMODULE sorvres =
        LoadLibraryExA((testkit::ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(sorvres);
    std::string header = testkit::ModuleResourceText(nullptr, IDR_COLOUR_HEADER);
    EXPECT_FALSE(header.empty()) << "the header is a raw-data resource of the test program";
    EXPECT_THAT(testkit::CheckResourceHeader(header, {{"", sorvres}, {"sorvres.dll", sorvres}}),
                testing::IsEmpty());
    FreeLibrary(sorvres);
}

TEST(WindowsFiles, WriteReadAndExistence) {
    const CLRSystem* s = CLRWindowsSystem();
    std::string path = TempPath("clrfiles_test.cpl");
    DeleteFileA(path.c_str());
    EXPECT_FALSE(s->fileExists(path.c_str()));
    std::vector<uint8_t> none;
    EXPECT_FALSE(s->readFile(path.c_str(), &none));
    std::vector<uint8_t> inks = clrbooks::UserInksFile();
    ASSERT_TRUE(s->writeFile(path.c_str(), inks.data(), inks.size()));
    EXPECT_TRUE(s->fileExists(path.c_str()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(s->readFile(path.c_str(), &back));
    EXPECT_EQ(back, inks);
    // A shorter write replaces the file whole.
    std::vector<uint8_t> small(inks.begin(), inks.begin() + 10);
    ASSERT_TRUE(s->writeFile(path.c_str(), small.data(), small.size()));
    ASSERT_TRUE(s->readFile(path.c_str(), &back));
    EXPECT_EQ(back, small);
    // A big file comes back in one piece.
    std::vector<uint8_t> hex = clrbooks::HexFile();
    ASSERT_TRUE(s->writeFile(path.c_str(), hex.data(), hex.size()));
    ASSERT_TRUE(s->readFile(path.c_str(), &back));
    EXPECT_EQ(back, hex);
    DeleteFileA(path.c_str());
    EXPECT_FALSE(s->writeFile(TempPath("no such folder\\x.cpl").c_str(), small.data(), small.size()));
}

// A file the library cannot use is named in its own warning box: caption
// 14472, text 14473 with the fault's text (14469 to 14471 by the kind) and
// the path, the warning icon, no owner.
TEST(WindowsFiles, WarningsAreTheLibrarysBoxWithItsStrings) {
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    const CLRSystem* s = CLRWindowsSystem();
    s->warnFile(CLR_WARN_CANNOT_OPEN, "C:\\cfg\\quelmark.cpl");
    s->warnFile(CLR_WARN_CANNOT_CREATE, "C:\\cfg\\palettes\\userinks.cpl");
    s->warnFile(CLR_WARN_FOREIGN, "C:\\cfg\\pantone.hex");
    // The boxes are shown on this thread, so each has been answered by now.
    std::vector<testkit::SeenBox> seen = boxes.Boxes();
    ASSERT_EQ(seen.size(), 3u);
    const char* texts[] = {"This file cannot be opened:\nC:\\cfg\\quelmark.cpl",
                           "This file cannot be created:\nC:\\cfg\\palettes\\userinks.cpl",
                           "This file cannot be used:\nC:\\cfg\\pantone.hex"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].caption, "Colour Management");
        EXPECT_EQ(seen[i].text, texts[i]);
        EXPECT_EQ(seen[i].icon, testkit::IconKind::Warning);
        EXPECT_EQ(seen[i].owner, nullptr);
    }
}

// The portable library's own host, which the Windows build starts on too,
// touches nothing of the system: no file, no box, no busy cursor, no engine.
// The programs (and these tests) run on the Windows host they installed.
TEST(WindowsFiles, ThePortableLibrarysOwnHostTouchesNoSystem) {
    EXPECT_EQ(CLRGetSystem(), CLRWindowsSystem());
    EXPECT_EQ(CLRGetXformHost(), CLRWindowsXformHost());
    const CLRSystem* none = CLRDefaultSystem();
    ASSERT_NE(none, CLRWindowsSystem());
    EXPECT_EQ(CLRDefaultXformHost(), CLRNoEngineXformHost());

    std::string path = TempPath("clrfiles_none_test.cpl");
    std::vector<uint8_t> inks = clrbooks::UserInksFile();
    ASSERT_TRUE(CLRWindowsSystem()->writeFile(path.c_str(), inks.data(), inks.size()));
    EXPECT_FALSE(none->fileExists(path.c_str()));
    std::vector<uint8_t> back;
    EXPECT_FALSE(none->readFile(path.c_str(), &back));
    EXPECT_FALSE(none->writeFile(TempPath("clrfiles_none_new.cpl").c_str(), inks.data(), inks.size()));
    EXPECT_FALSE(CLRWindowsSystem()->fileExists(TempPath("clrfiles_none_new.cpl").c_str()));
    DeleteFileA(path.c_str());
    char dir[CLR_MAX_PATH] = "x";
    EXPECT_FALSE(none->dataDir(dir, sizeof dir));
    EXPECT_EQ(none->loadString(IDS_CLR_WARN_CAPTION), nullptr);

    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    none->warnFile(CLR_WARN_CANNOT_OPEN, "C:\\cfg\\quelmark.cpl");
    none->fatal(1000, "palfile", 1);
    EXPECT_TRUE(boxes.Boxes().empty()) << "the portable library shows no box of its own";
    EXPECT_EQ(none->beginBusy, nullptr);
    EXPECT_EQ(none->stepBusy, nullptr);
    EXPECT_EQ(none->endBusy, nullptr);
}

// The text palettes' reader shows the busy cursor of the shared library.
TEST(WindowsFiles, TheBusyCursorIsTheSharedLibrarys) {
    const CLRSystem* s = CLRWindowsSystem();
    const int depth = GetBusyCursorDepth();
    s->beginBusy();
    EXPECT_EQ(GetBusyCursorDepth(), depth + 1);
    s->stepBusy();
    s->endBusy();
    EXPECT_EQ(GetBusyCursorDepth(), depth);
}

TEST(WindowsFiles, StringsFallBackToTheirText) {
    EXPECT_STREQ(CLRString(IDS_CLR_USERINK_WHITE), "White");
    EXPECT_STRNE(CLRString(IDS_CLR_INK_UNKNOWN), "");
}

}  // namespace

namespace {

// The books through the suite configuration and the multimedia file
// functions, from the generator's files.
class WindowsBooks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedConfigForTesting();
        SetProductKey(cfg_.productKey().c_str());
        cfg_.MakeStandard("[Config]\r\nDataDir=.\\data\\\r\nCustomDir=.\\custom\\\r\n");
        CreateDirectoryA(cfg_.path("data").c_str(), nullptr);
        CreateDirectoryA(cfg_.path("custom").c_str(), nullptr);
        CreateDirectoryA(cfg_.path("custom\\palettes").c_str(), nullptr);
        ASSERT_EQ(LoadSharedConfig(0), 1);
        CLRFreeBooks();
        CLRReleaseUserInks();
    }
    void TearDown() override {
        CLRFreeBooks();
        CLRReleaseUserInks();
        SetProductKey("");
        ResetSharedConfigForTesting();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = cfg_.path(name);
        ASSERT_TRUE(CLRWindowsSystem()->writeFile(path.c_str(), bytes.data(), bytes.size())) << path;
    }
    testkit::ConfigFixture cfg_;
};

TEST_F(WindowsBooks, LoadFromTheDataAndCustomDirectories) {
    std::string ink = clrbooks::InkFile();
    Write("data\\quelmark.ink", std::vector<uint8_t>(ink.begin(), ink.end()));
    Write("data\\pantone.hex", clrbooks::HexFile());
    Write("custom\\palettes\\userinks.cpl", clrbooks::UserInksFile());
    EXPECT_EQ(CLRInkCount(), 160);
    EXPECT_EQ(CLRHexCount(), CLR_HEX_COUNT);
    CLRPaletteSlot* inks = nullptr;
    ASSERT_TRUE(CLRGetUserInks(&inks));
    EXPECT_EQ(inks->count, 7);
}

TEST_F(WindowsBooks, MissingUserInksAreCreatedOnDisk) {
    CLRPaletteSlot* inks = nullptr;
    ASSERT_TRUE(CLRGetUserInks(&inks));
    EXPECT_EQ(inks->count, 5);
    EXPECT_TRUE(testkit::FileExists(cfg_.path("custom\\palettes\\userinks.cpl")));
}

}  // namespace
