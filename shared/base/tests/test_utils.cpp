#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "shared/base/utils.h"
#include "shared/base/winutils.h"
#include "shared/tests/guarded_path.h"

namespace {

TEST(Utils, TrimRemovesOnlyOuterBlanksAndTabs) {
    struct Case {
        const char* text;
        const char* leadingTrimmed;
        const char* trailingTrimmed;
    } cases[] = {
        {" \t a b \t ", "a b \t ", " \t a b"}, {"abc", "abc", "abc"}, {"", "", ""}, {" \t ", "", ""},
        {"\ta\tb\t", "a\tb\t", "\ta\tb"},
    };
    for (const Case& c : cases) {
        char leading[32], trailing[32];
        strcpy(leading, c.text);
        strcpy(trailing, c.text);
        TrimLeadingBlanks(leading);
        TrimTrailingBlanks(trailing);
        EXPECT_STREQ(c.leadingTrimmed, leading)
            << "leading blanks and tabs go, inner and trailing ones stay: [" << c.text << "]";
        EXPECT_STREQ(c.trailingTrimmed, trailing)
            << "trailing blanks and tabs go, inner and leading ones stay: [" << c.text << "]";
    }
}

TEST(Utils, TrailingBackslashIsAddedUnlessASeparatorEndsThePath) {
    struct Case {
        const char* path;
        int result;
        const char* after;
    } cases[] = {
        {"c:\\data/", 1, "c:\\data/"},
        {"c:\\data\\", 1, "c:\\data\\"},
        {"c:\\data", 0, "c:\\data\\"},
        {"c:", 0, "c:\\"},
        {"", 0, "\\"},
    };
    for (const Case& c : cases) {
        char path[16];
        strcpy(path, c.path);
        EXPECT_EQ(c.result, AddTrailingBackslash(path))
            << "1 when a separator already ends the path, 0 when one was added: " << c.path;
        EXPECT_STREQ(c.after, path) << "the path ends in exactly one separator: " << c.path;

        char counted[16];
        strcpy(counted, c.path);
        int length = static_cast<int>(strlen(c.path));
        EXPECT_EQ(static_cast<int>(strlen(c.after)), AddTrailingBackslashN(counted, length))
            << "the counted form returns the new length: " << c.path;
        EXPECT_STREQ(c.after, counted) << "the counted form makes the same path: " << c.path;
    }
}

TEST(Utils, CountedTrailingBackslashWorksAtTheGivenLength) {
    // Callers that know the length of a value inside a longer buffer rely on
    // the text beyond it being ignored and replaced.
    char path[16] = "c:\\dir\\junk";
    EXPECT_EQ(7, AddTrailingBackslashN(path, 6))
        << "the backslash goes at the given length, not at the string's end";
    EXPECT_STREQ("c:\\dir\\", path);

    char ends[16] = "c:\\dir\\junk";
    EXPECT_EQ(7, AddTrailingBackslashN(ends, 7))
        << "a separator just before the given length counts as the end";
    EXPECT_STREQ("c:\\dir\\junk", ends) << "nothing is written when nothing is appended";
}

TEST(Utils, OnlyBackslashAndSlashAreSeparators) {
    EXPECT_EQ(1, IsPathSeparator("\\"));
    EXPECT_EQ(1, IsPathSeparator("/"));
    EXPECT_EQ(0, IsPathSeparator(":")) << "a drive colon is no separator";
    EXPECT_EQ(0, IsPathSeparator(""));
}

TEST(Utils, SplitPathSeparatesDirectoryFromName) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        int hasDriveAndName;
    } cases[] = {
        {"c:\\dir\\sub\\file.txt", "c:\\dir\\sub\\", "file.txt", 1},
        {"c:\\dir\\", "c:\\dir\\", "", 0},
        {"c:file.txt", "c:", "file.txt", 1},
        {"c:", "c:", "", 0},
        {"file.txt", "", "file.txt", 0},
        {"dir\\file", "dir\\", "file", 0},
        {"c:/dir/x.cpl", "c:/dir/", "x.cpl", 1},
        {"c:\\dir/sub\\x.cpl", "c:\\dir/sub\\", "x.cpl", 1},
        {"\\\\server\\share\\x.cpl", "\\\\server\\share\\", "x.cpl", 0},
        {"", "", "", 0},
    };
    for (const Case& c : cases) {
        char dir[MAX_PATH_LEN] = "untouched";
        char name[MAX_PATH_LEN] = "untouched";
        EXPECT_EQ(1, SplitPath(c.path, dir, name)) << "a path that fits splits: " << c.path;
        EXPECT_STREQ(c.dir, dir) << "the directory keeps the drive and its last separator: " << c.path;
        EXPECT_STREQ(c.name, name) << "the name is everything after the last separator: " << c.path;
        EXPECT_EQ(c.hasDriveAndName, HasDriveAndFileName(c.path))
            << "a drive and a non-empty name are both needed: " << c.path;

        char only[MAX_PATH_LEN];
        EXPECT_EQ(1, SplitPath(c.path, only, nullptr));
        EXPECT_STREQ(c.dir, only) << "a null name is allowed: " << c.path;
        EXPECT_EQ(1, SplitPath(c.path, nullptr, only));
        EXPECT_STREQ(c.name, only) << "a null directory is allowed: " << c.path;
    }
}

TEST(Utils, SplitPathRefusesPartsLongerThanAPathBuffer) {
    const std::string dir259 = "c:\\" + std::string(255, 'd') + "\\";  // 259 characters
    struct Case {
        std::string path;
        int result;
        std::string dir, name;
    } cases[] = {
        {dir259 + "x.cpl", 1, dir259, "x.cpl"},
        {"c:\\dir\\" + std::string(259, 'n'), 1, "c:\\dir\\", std::string(259, 'n')},
        {"c:\\" + std::string(300, 'd') + "\\x.cpl", 0, "", ""},
        {"c:\\dir\\" + std::string(260, 'n'), 0, "", ""},
    };
    for (const Case& c : cases) {
        GuardedPath dir, name;
        EXPECT_EQ(c.result, SplitPath(c.path.c_str(), dir.text, name.text))
            << "1 only when both parts fit in 259 characters; lengths " << c.dir.size() << " + "
            << c.name.size();
        EXPECT_EQ(c.dir, dir.text) << "a part that does not fit empties both, never a cut part";
        EXPECT_EQ(c.name, name.text) << "a part that does not fit empties both, never a cut part";
        EXPECT_TRUE(dir.GuardIntact()) << "nothing is written beyond the directory buffer";
        EXPECT_TRUE(name.GuardIntact()) << "nothing is written beyond the name buffer";
    }
    GuardedPath dir;
    EXPECT_EQ(1, SplitPath(("c:\\dir\\" + std::string(300, 'n')).c_str(), dir.text, nullptr))
        << "only the parts asked for must fit";
    EXPECT_STREQ("c:\\dir\\", dir.text);
}

TEST(Utils, CombinePathTakesTheDirectoryOfOneAndTheNameOfTheOther) {
    struct Case {
        const char* dir;
        const char* filePath;
        const char* combined;
    } cases[] = {
        {"c:\\cfg", "d:\\other\\pal.cpl", "c:\\cfg\\pal.cpl"},
        {"c:\\cfg\\", "pal.cpl", "c:\\cfg\\pal.cpl"},
        {"c:\\cfg/", "x\\y\\pal", "c:\\cfg/pal"},
        {"c:\\cfg", "x/y/pal", "c:\\cfg\\pal"},
        {"c:\\cfg\\sub.dir", "pal.cpl", "c:\\cfg\\sub.dir\\pal.cpl"},
        {"c:\\cfg\\", "d:\\other\\", "c:\\cfg\\"},
        {"", "pal.cpl", "\\pal.cpl"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH_LEN];
        EXPECT_EQ(1, CombinePath(out, c.dir, c.filePath)) << "a combination that fits succeeds";
        EXPECT_STREQ(c.combined, out)
            << "the whole of the directory (as a directory) plus the file's name: " << c.dir << " + "
            << c.filePath;
    }
}

TEST(Utils, CombinePathRefusesAResultLongerThanAPathBuffer) {
    struct Case {
        std::string dir;
        const char* filePath;
        int result;
        std::string out;
    } cases[] = {
        // 247 + "\" + 11 = 259 characters fit ...
        {"c:\\" + std::string(244, 'd'), "c:\\x\\palette.cpl", 1,
         "c:\\" + std::string(244, 'd') + "\\palette.cpl"},
        // ... one more does not.
        {"c:\\" + std::string(245, 'd'), "c:\\x\\palette.cpl", 0, ""},
        {"c:\\" + std::string(250, 'd'), "c:\\x\\palette.cpl", 0, ""},
        // A directory of 259 characters leaves no room for its backslash ...
        {"c:\\" + std::string(256, 'd'), "", 0, ""},
        // ... unless it ends in one already.
        {"c:\\" + std::string(255, 'd') + "\\", "", 1, "c:\\" + std::string(255, 'd') + "\\"},
        {"c:\\" + std::string(300, 'd'), "pal.cpl", 0, ""},
    };
    for (const Case& c : cases) {
        GuardedPath out;
        EXPECT_EQ(c.result, CombinePath(out.text, c.dir.c_str(), c.filePath))
            << "1 only when the whole combination fits in 259 characters; directory of " << c.dir.size();
        EXPECT_EQ(c.out, out.text) << "a combination that does not fit leaves out empty, never cut";
        EXPECT_TRUE(out.GuardIntact()) << "nothing is written beyond the path buffer";
    }
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

namespace {

// A directory of its own under the temporary directory, in short form so
// that paths inside it can be stored relative, with one INI file in it.
class IniPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH_LEN], shortTemp[MAX_PATH_LEN];
        ASSERT_NE(0u, GetTempPathA(sizeof temp, temp));
        ASSERT_NE(0u, GetShortPathNameA(temp, shortTemp, sizeof shortTemp));
        char name[16];
        wsprintfA(name, "ip%05lx", GetCurrentProcessId() & 0xFFFFF);
        dir_ = std::string(shortTemp) + name + "\\";
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ini_ = dir_ + "test.ini";
        DeleteFileA(ini_.c_str());

        std::string lower = dir_;
        CharLowerBuffA(&lower[0], static_cast<DWORD>(lower.size()));
        lowerDir_ = lower;
        // The parent of our directory, for paths beside it.
        lowerParent_ = lowerDir_.substr(0, lowerDir_.rfind('\\', lowerDir_.size() - 2) + 1);
    }
    void TearDown() override {
        DeleteFileA(ini_.c_str());
        RemoveDirectoryA(dir_.c_str());
    }

    std::string Raw(const char* key) {
        char value[MAX_PATH_LEN];
        GetPrivateProfileStringA("Paths", key, "<missing>", value, sizeof value, ini_.c_str());
        return value;
    }
    void WriteRaw(const char* key, const char* value) {
        ASSERT_TRUE(WritePrivateProfileStringA("Paths", key, value, ini_.c_str()));
    }
    std::string Read(const char* key, const char* defaultValue) {
        char out[MAX_PATH_LEN] = "untouched";
        int length = GetIniPath("Paths", key, defaultValue, out, sizeof out, ini_.c_str());
        EXPECT_EQ(static_cast<int>(strlen(out)), length) << "the result is the value's length";
        return out;
    }

    std::string dir_, lowerDir_, lowerParent_, ini_;
};

TEST_F(IniPathTest, PathsInsideTheIniDirectoryAreStoredRelativeAndComeBackAbsolute) {
    std::string inside = dir_ + "Custom\\Pal.cpl";
    ASSERT_TRUE(IsShortFormPath(inside.c_str())) << "the test directory must be in short form";
    EXPECT_NE(0, WriteIniPath("Paths", "Inside", inside.c_str(), ini_.c_str()))
        << "a successful write reports nonzero";
    EXPECT_EQ(".\\custom\\pal.cpl", Raw("Inside"))
        << "a path below the INI file's directory is stored relative to it";
    EXPECT_EQ(lowerDir_ + "custom\\pal.cpl", Read("Inside", ""))
        << "a value written by WriteIniPath comes back absolute (in lower case)";

    std::string beside = lowerParent_ + "other\\x.cpl";
    EXPECT_NE(0, WriteIniPath("Paths", "Beside", beside.c_str(), ini_.c_str()));
    EXPECT_EQ("..\\other\\x.cpl", Raw("Beside")) << "a path beside the INI file's directory climbs out of it";
    EXPECT_EQ(beside, Read("Beside", "")) << "a value written by WriteIniPath comes back absolute";
}

TEST_F(IniPathTest, PathsWithoutARelativeFormAreStoredAsGiven) {
    const char* cases[] = {
        "Q:\\Other\\Pal.cpl",          // another drive
        "C:\\Program Files\\Halvo\\",  // a long directory name
        "Custom\\Pal.cpl",             // already relative
    };
    for (const char* path : cases) {
        EXPECT_NE(0, WriteIniPath("Paths", "Value", path, ini_.c_str()));
        EXPECT_EQ(path, Raw("Value")) << "a path with no relative form is stored as given: " << path;
        EXPECT_EQ(path, Read("Value", "")) << "and read back as stored: " << path;
    }
}

TEST_F(IniPathTest, ReadValuesResolveOnlyDotComponents) {
    EXPECT_EQ(lowerDir_ + "custom\\", Read("Missing", ".\\custom\\"))
        << "the default is resolved like a stored value";
    EXPECT_EQ("custom\\", Read("Missing", "custom\\"))
        << "a relative value without a dot component is returned unchanged";

    WriteRaw("Climb", "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x\\");
    EXPECT_EQ("..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\x\\", Read("Climb", ""))
        << "a value that climbs above the root is returned unchanged";
}

TEST_F(IniPathTest, ResultsThatDoNotFitLeaveTheBufferUntouched) {
    WriteRaw("Twelve", "c:\\abcdefgh\\");  // 12 characters
    struct Case {
        int outSize;
        int result;
    } cases[] = {{10, 0}, {12, 0}, {13, 12}};
    for (const Case& c : cases) {
        char out[MAX_PATH_LEN] = "untouched";
        EXPECT_EQ(c.result, GetIniPath("Paths", "Twelve", "", out, c.outSize, ini_.c_str()))
            << "a result needs its length plus the terminator; out size " << c.outSize;
        EXPECT_STREQ(c.result ? "c:\\abcdefgh\\" : "untouched", out)
            << "out is written only when the whole result fits; out size " << c.outSize;
    }
}

TEST_F(IniPathTest, ValuesAndDefaultsThatDoNotFitAPathAreRefusedNotCut) {
    const std::string fits = "c:\\" + std::string(255, 'v') + "\\";              // 259 characters
    const std::string longValue = "c:\\" + std::string(250, 'v') + "\\pal.cpl";  // 261
    // Resolves to the test directory's path + 240 characters: more than 259.
    const std::string climbsOut = ".\\" + std::string(240, 'r');
    ASSERT_GT(dir_.size() + 240, static_cast<size_t>(MAX_PATH_LEN - 1));
    WriteRaw("Fits", fits.c_str());
    WriteRaw("Long", longValue.c_str());
    WriteRaw("Resolves", climbsOut.c_str());
    struct Case {
        const char* key;
        std::string defaultValue;
        int result;
        std::string out;
        const char* rule;
    } cases[] = {
        {"Fits", "", 259, fits, "a value of 259 characters fits a path buffer"},
        {"Long", "", 0, "untouched", "a value longer than 259 characters is refused, not read cut"},
        {"Missing", longValue, 0, "untouched", "a default longer than 259 characters is refused too"},
        {"Missing", fits, 259, fits, "a default of 259 characters fits"},
        {"Resolves", "", 0, "untouched",
         "a value whose absolute form does not fit is refused, not kept relative"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH_LEN] = "untouched";
        EXPECT_EQ(c.result, GetIniPath("Paths", c.key, c.defaultValue.c_str(), out, sizeof out, ini_.c_str()))
            << c.rule;
        EXPECT_EQ(c.out, out) << c.rule;
    }

    std::string longIni = dir_ + std::string(MAX_PATH_LEN, 'd') + "\\test.ini";
    char out[MAX_PATH_LEN] = "untouched";
    EXPECT_EQ(0, GetIniPath("Paths", "Fits", "c:\\x\\", out, sizeof out, longIni.c_str()))
        << "an INI file whose directory does not fit a path buffer gives no path";
    EXPECT_STREQ("untouched", out);
    EXPECT_EQ(0, WriteIniPath("Paths", "Value", "c:\\x\\", longIni.c_str()))
        << "nor is anything written relative to a directory cut short";
}

TEST_F(IniPathTest, AnIniDirectoryWrittenWithASlashStoresAndReadsTheSameForm) {
    // The INI file named through a directory that ends in "/".
    std::string slashIni = dir_.substr(0, dir_.size() - 1) + "/test.ini";
    std::string inside = dir_ + "Custom\\Pal.cpl";
    EXPECT_NE(0, WriteIniPath("Paths", "Inside", inside.c_str(), slashIni.c_str()));
    EXPECT_EQ(".\\custom\\pal.cpl", Raw("Inside"))
        << "a path below a directory ending in \"/\" is stored relative, with backslashes";
    char out[MAX_PATH_LEN] = "untouched";
    GetIniPath("Paths", "Inside", "", out, sizeof out, slashIni.c_str());
    EXPECT_EQ(lowerDir_ + "custom\\pal.cpl", std::string(out)) << "and comes back absolute";

    std::string slashed = lowerParent_ + "other/x.cpl";
    EXPECT_NE(0, WriteIniPath("Paths", "Beside", slashed.c_str(), ini_.c_str()));
    EXPECT_EQ("..\\other\\x.cpl", Raw("Beside")) << "a path written with \"/\" is stored with backslashes";
}

TEST_F(IniPathTest, AFailedWriteIsReported) {
    std::string nowhere = dir_ + "no such dir\\test.ini";
    EXPECT_EQ(0, WriteIniPath("Paths", "Value", "c:\\x\\", nowhere.c_str()))
        << "a write into a missing directory reports 0";
}

TEST(Utils, WineCountsAsANewShell) {
    EXPECT_EQ(1, HasNewShell()) << "Wine reports an NT version above 3.51";
    EXPECT_EQ(1, HasNewShell()) << "the cached answer is the same";
}

}  // namespace
TEST(ProfileLists, AListGrowsItsBufferUntilItFitsAndLosesOnlyATextStillCutAtTheLargest) {
    // A profile call over texts of eight bytes each ("1234567" and its
    // zero), cut as the system cuts a list: size - 2 characters, two zeros.
    std::vector<DWORD> sizes;
    auto call = [&sizes](size_t count) {
        return [&sizes, count](char* buffer, DWORD size) -> DWORD {
            sizes.push_back(size);
            const size_t fits = count * 8 + 1 <= size ? count * 8 : size - 2;
            for (size_t i = 0; i < fits; ++i) buffer[i] = i % 8 == 7 ? '\0' : (char)('1' + i % 8);
            buffer[fits] = buffer[fits + 1 < size ? fits + 1 : fits] = '\0';
            return (DWORD)fits;
        };
    };
    std::vector<std::string> texts;
    auto collect = [&texts](const char* text) { texts.push_back(text); };

    ASSERT_TRUE(ReadProfileList(4096, call(1000), collect));
    EXPECT_EQ(sizes, (std::vector<DWORD>{4096, 8192})) << "doubled until the 8,000 bytes fit";
    EXPECT_EQ(texts, std::vector<std::string>(1000, "1234567"));

    // A list that never fits: at 16 MB the texts that came whole are taken,
    // the one cut at the end is not.
    sizes.clear();
    texts.clear();
    ASSERT_TRUE(ReadProfileList(4096, call(3u << 20), collect));
    EXPECT_EQ(sizes.back(), 16u << 20) << "the largest buffer";
    EXPECT_EQ(sizes.size(), 13u);
    ASSERT_EQ(texts.size(), ((16u << 20) - 2) / 8);
    EXPECT_EQ(texts.back(), "1234567") << "no cut text";
}

#endif
