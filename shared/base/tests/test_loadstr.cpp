// String loading through the ring, and which module serves resources.
#include <gtest/gtest.h>
#include "platform/afx/afxwin.h"
#include "shared/base/loadstr.h"
#include "shared/tests/resource.h"
#include "tools/testkit/testkit.h"
#include <string>

namespace {

static_assert(IDS_TEST_LONG_J == IDS_TEST_LONG_A + 9, "the long strings have consecutive numbers");

// A number that neither the test library nor the program holds.
const UINT kNowhere = IDS_TEST_PROGRAM_ONLY + 1;

class LoadStrTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadLibraryA((testkit::ProgramDir() + "testres.dll").c_str());
        ASSERT_TRUE(library_);
        hResourceInstance = library_;
    }
    void TearDown() override {
        hResourceInstance = nullptr;
        FreeLibrary(library_);
    }
    // Loads long strings until the ring starts over; the text then stands at
    // the start of the ring.
    static const char* SyncToRingStart() {
        const char* prev = LoadStr(IDS_TEST_LONG_A);
        for (int i = 0; i < 20; ++i) {
            const char* p = LoadStr(IDS_TEST_LONG_A);
            if (p < prev) return p;
            prev = p;
        }
        return nullptr;
    }
    HMODULE library_ = nullptr;
};

std::string Long(char letter) { return std::string(255, letter); }

}  // namespace

TEST_F(LoadStrTest, TextComesFromTheLibraryElseFromTheProgramElseEmpty) {
    struct Case {
        UINT id;
        const char* expected;
        const char* rule;
    } cases[] = {
        {IDS_TEST_LIBRARY_STRING, "library string", "the resource library wins over the program module"},
        {IDS_TEST_PROGRAM_ONLY, "only the program has this", "a string only the program holds still loads"},
        {kNowhere, "", "a string that exists nowhere is empty"},
    };
    for (const Case& c : cases) EXPECT_STREQ(LoadStr(c.id), c.expected) << c.rule;
}

TEST_F(LoadStrTest, AMissingStringStillAdvancesTheRingByOne) {
    const char* start = SyncToRingStart();
    ASSERT_TRUE(start);
    const char* missing = LoadStr(kNowhere);
    const char* next = LoadStr(IDS_TEST_LIBRARY_STRING);
    EXPECT_EQ(missing, start + 256);
    EXPECT_EQ(next, missing + 1) << "the empty text takes its terminator's byte";
}

TEST_F(LoadStrTest, NineLongTextsSurviveAndTheRingWrapsOnlyAfterPassingItsMark) {
    const char* first = SyncToRingStart();
    ASSERT_TRUE(first);
    std::vector<const char*> results{first};
    for (UINT id = IDS_TEST_LONG_B; id <= IDS_TEST_LONG_I; ++id) results.push_back(LoadStr(id));
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[i - 1] + 256) << "texts follow each other in the ring";

    EXPECT_EQ(results[0], Long('a'));
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], Long((char)('a' + i))) << "result " << i << " is intact after nine loads";

    // The ninth text ended exactly at the mark: no wrap yet.
    const char* tenth = LoadStr(IDS_TEST_LONG_J);
    EXPECT_EQ(tenth, first + LOADSTR_WRAP_AFTER) << "a text ending at the mark does not wrap";
    EXPECT_EQ(tenth, Long('j'));
    const char* eleventh = LoadStr(IDS_TEST_LIBRARY_STRING);
    EXPECT_EQ(eleventh, first) << "past the mark the ring starts over";
}

TEST(ResourceInstance, IsTheLibraryWhenSetElseTheClassLibrarysModule) {
    HMODULE lib = LoadLibraryA((testkit::ProgramDir() + "testres.dll").c_str());
    ASSERT_TRUE(lib);
    HMODULE program = GetModuleHandleA(nullptr);
    AfxSetResourceHandle(program);
    hResourceInstance = nullptr;
    EXPECT_EQ(GetResourceInstance(), program) << "without a resource library the program's own module serves";
    hResourceInstance = lib;
    EXPECT_EQ(GetResourceInstance(), lib);
    hResourceInstance = nullptr;
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
}

TEST(LoadResourceLibrary, LoadsTheLibraryBesideTheProgram) {
    HINSTANCE h = LoadResourceLibrary("testres.dll");
    ASSERT_TRUE(h);
    char path[MAX_PATH];
    GetModuleFileNameA(h, path, MAX_PATH);
    EXPECT_EQ(std::string(path), testkit::ProgramDir() + "testres.dll");
    FreeLibrary(h);
}

TEST(LoadResourceLibrary, AMissingLibraryShowsTheBuiltInBoxAndGivesNull) {
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    // Only beside the program: the same name in the current directory is not used.
    std::string other = testkit::MakeTempDir("cwd");
    CopyFileA((testkit::ProgramDir() + "testres.dll").c_str(), (other + "elsewhere.dll").c_str(), FALSE);
    char old[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, old);
    SetCurrentDirectoryA(other.c_str());
    HINSTANCE h = LoadResourceLibrary("elsewhere.dll");
    SetCurrentDirectoryA(old);
    EXPECT_EQ(h, nullptr);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    testkit::SeenBox box = boxes.Boxes()[0];
    EXPECT_EQ(box.caption, "Initialization Error");
    EXPECT_EQ(box.text, "Unable to load resource DLL \nelsewhere.dll!");
    EXPECT_EQ(box.icon, testkit::IconKind::Warning);
    testkit::RemoveTree(other);
}

TEST(PathBesideProgram, ABareNameLiesBesideTheProgramAndAPathStands) {
    char out[MAX_PATH];
    ASSERT_EQ(GetPathBesideProgram("sorvane.hlp", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), testkit::ProgramDir() + "sorvane.hlp") << "never the current directory";
    ASSERT_EQ(GetPathBesideProgram("D:\\help\\x.hlp", out, sizeof out), 1);
    EXPECT_STREQ(out, "D:\\help\\x.hlp");
    char small[8] = "keep";
    EXPECT_EQ(GetPathBesideProgram("sorvane.hlp", small, sizeof small), 0)
        << "a path that does not fit is refused";
    EXPECT_STREQ(small, "");
}
