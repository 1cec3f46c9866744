// The suite configuration against a registry key and directory of the test's own.
#include <gtest/gtest.h>
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include "tools/testkit/testkit.h"
#include <cstdio>

using testkit::ConfigFixture;
using testkit::MsgBoxWatcher;

namespace {

std::string Lower(std::string s) {
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

// An environment variable set for one scope, removed after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedEnv() { SetEnvironmentVariableA(name_, nullptr); }

private:
    const char* name_;
};

std::string Str(UINT id) { return testkit::ModuleString(hResourceInstance, id); }

// Each test starts from nothing loaded, with its own key and the resource
// library's texts.
class SharedConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        res_ = LoadLibraryA((testkit::ProgramDir() + "sorvres.dll").c_str());
        ASSERT_TRUE(res_);
        hResourceInstance = res_;
        ResetSharedConfigForTesting();
        SetProductKey(cfg_.productKey().c_str());
    }
    void TearDown() override {
        SetProductKey("");
        ResetSharedConfigForTesting();
        hResourceInstance = nullptr;
        FreeLibrary(res_);
    }
    std::string Custom() {
        char out[MAX_PATH_LEN] = "?";
        GetCustomDir(out, sizeof out);
        return out;
    }
    ConfigFixture cfg_;
    HMODULE res_ = nullptr;
};

}  // namespace

TEST_F(SharedConfigTest, TheRegistryValueNamesTheDirectoryAndItsFiles) {
    // The value without its trailing backslash.
    std::string dir = cfg_.dir().substr(0, cfg_.dir().size() - 1);
    cfg_.SetConfigDirValue(dir);
    testkit::WriteTextFile(cfg_.path("halvoapp.ini"), "[Config]\r\n");
    ASSERT_EQ(InitSharedConfig(), 1);
    char out[MAX_PATH_LEN];
    EXPECT_EQ(GetConfigDir(out, sizeof out), (int)cfg_.dir().size());
    EXPECT_EQ(std::string(out), cfg_.dir()) << "the directory gets its trailing backslash";
    EXPECT_EQ(std::string(GetAppIniPath()), cfg_.dir() + "halvoapp.ini");
    EXPECT_EQ(std::string(GetPrinterIniPath()), cfg_.dir() + "halvoprn.ini");
    EXPECT_EQ(std::string(GetFontIniPath()), cfg_.dir() + "halvofnt.ini");
}

TEST_F(SharedConfigTest, TheProductKeyDefaultsToTheSuitesKey) {
    char dir[MAX_PATH_LEN], subkey[MAX_PATH_LEN];
    QueryRegistryConfigDir(dir, sizeof dir, subkey, sizeof subkey);
    EXPECT_EQ(std::string(subkey), "SOFTWARE\\Halvo\\" + cfg_.productKey());

    SetProductKey("");
    {
        ScopedEnv env("HALVO_PRODUCT_KEY", "Env\\Key");
        QueryRegistryConfigDir(dir, sizeof dir, subkey, sizeof subkey);
        EXPECT_STREQ(subkey, "SOFTWARE\\Halvo\\Env\\Key")
            << "the environment names the key when no setting does";
    }

    QueryRegistryConfigDir(dir, sizeof dir, subkey, sizeof subkey);
    EXPECT_STREQ(subkey, "SOFTWARE\\Halvo\\Lorantix\\8.0") << "an empty setting means the default";
}

TEST_F(SharedConfigTest, AProductKeyTooLongForTheRegistryKeyIsRefused) {
    const std::string longest(244, 'k');  // "SOFTWARE\Halvo\" + 244 = 259 characters
    const std::string tooLong(245, 'k');
    EXPECT_EQ(SetProductKey(tooLong.c_str()), 0) << "a setting too long is refused";
    EXPECT_EQ(std::string(GetProductKey()), cfg_.productKey()) << "and the setting stays as it was";
    EXPECT_EQ(SetProductKey(longest.c_str()), 1);
    EXPECT_EQ(std::string(GetProductKey()), longest);

    SetProductKey("");
    char dir[MAX_PATH_LEN], subkey[MAX_PATH_LEN];
    {
        ScopedEnv env("HALVO_PRODUCT_KEY", longest);
        QueryRegistryConfigDir(dir, sizeof dir, subkey, sizeof subkey);
        EXPECT_EQ(std::string(subkey), "SOFTWARE\\Halvo\\" + longest) << "the longest key is used whole";
    }

    ScopedEnv env("HALVO_PRODUCT_KEY", tooLong);
    EXPECT_EQ(GetProductKey(), nullptr) << "a key from the environment that is too long is refused";
    strcpy(subkey, "?");
    EXPECT_EQ(QueryRegistryConfigDir(dir, sizeof dir, subkey, sizeof subkey), 0);
    EXPECT_STREQ(subkey, "") << "no key is tried, least of all the default key of another product";
    {
        MsgBoxWatcher boxes(GetCurrentProcessId());
        EXPECT_EQ(LoadSharedConfig(1), 0) << "loading fails as it does for a missing registry value";
        ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
        testkit::SeenBox box = boxes.Boxes()[0];
        EXPECT_EQ(box.caption, "Halvo");
        EXPECT_NE(box.text.find("HALVO_PRODUCT_KEY"), std::string::npos)
            << "the box names the variable: " << box.text;
        EXPECT_EQ(box.icon, testkit::IconKind::Warning);
        EXPECT_EQ(boxes.Boxes().size(), 1u) << "one box, not the registry's as well";
    }
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_EQ(LoadSharedConfig(0), 0);
    char out[MAX_PATH_LEN] = "?";
    EXPECT_EQ(GetConfigDir(out, sizeof out), 0) << "asking for the directory loads again, with the box";
    EXPECT_STREQ(out, "");
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "only the load with messages shows the box";
}

TEST_F(SharedConfigTest, AMissingValueIsReportedWithTheKey) {
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_EQ(LoadSharedConfig(1), 0);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Halvo");
    EXPECT_EQ(boxes.Boxes()[0].text, "Key: \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvo\\" + cfg_.productKey() +
                                         "\"  Value: \"ConfigDir\"  not found in the Registry.");
    char out[MAX_PATH_LEN] = "?";
    EXPECT_EQ(GetConfigDir(out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(SharedConfigTest, WithoutMessagesAFailedLoadShowsNothing) {
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_EQ(LoadSharedConfig(0), 0) << "no value";
    cfg_.SetConfigDirValue(cfg_.dir());
    EXPECT_EQ(LoadSharedConfig(0), 0) << "no halvoapp.ini";
    // The calls are synchronous and the watcher records a box before it
    // answers it: any box they showed is recorded by now.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SharedConfigTest, AMissingAppIniIsReportedWithPathKeyAndValue) {
    cfg_.SetConfigDirValue(cfg_.dir());
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_EQ(LoadSharedConfig(1), 0);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    std::string text = FormatResourceText<IDS_CFG_INI_MISSING>(
        Str(IDS_CFG_INI_MISSING).c_str(), (cfg_.dir() + "halvoapp.ini").c_str(),
        ("SOFTWARE\\Halvo\\" + cfg_.productKey()).c_str(), "ConfigDir");
    EXPECT_EQ(boxes.Boxes()[0].caption, Str(IDS_CFG_CAPTION));
    EXPECT_EQ(boxes.Boxes()[0].text, text.substr(0, 255));
    char out[MAX_PATH_LEN] = "?";
    EXPECT_EQ(GetConfigDir(out, sizeof out), 0) << "the directory is emptied";
    EXPECT_EQ(std::string(GetAppIniPath()), cfg_.dir() + "halvoapp.ini") << "the tested path stays";
}

TEST_F(SharedConfigTest, AnEmptyValueCountsAsFoundAndMeansTheRoot) {
    cfg_.SetConfigDirValue("");
    EXPECT_EQ(LoadSharedConfig(0), 0);
    EXPECT_STREQ(GetAppIniPath(), "\\halvoapp.ini");
}

TEST_F(SharedConfigTest, ADirectoryTooLongForItsFilesFailsInsteadOfCutting) {
    // 250 characters: the directory fits, its "halvoapp.ini" path would not.
    std::string longDir = cfg_.dir() + std::string(250 - cfg_.dir().size(), 'x');
    cfg_.SetConfigDirValue(longDir);
    EXPECT_EQ(LoadSharedConfig(0), 0);
    {
        // Asking for the directory loads again, with the message.
        MsgBoxWatcher boxes(GetCurrentProcessId());
        char out[MAX_PATH_LEN] = "?";
        EXPECT_EQ(GetConfigDir(out, sizeof out), 0);
        EXPECT_STREQ(out, "");
        ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
        EXPECT_EQ(boxes.Boxes()[0].caption, Str(IDS_CFG_CAPTION))
            << "a path that does not fit counts as not found";
    }

    // 259 characters: even the trailing backslash has no room.
    ResetSharedConfigForTesting();
    cfg_.SetConfigDirValue(cfg_.dir() + std::string(259 - cfg_.dir().size(), 'y'));
    EXPECT_EQ(LoadSharedConfig(0), 0);
}

TEST_F(SharedConfigTest, LoadsOnceAndRetriesOnlyAfterAFailure) {
    EXPECT_EQ(LoadSharedConfig(0), 0);
    cfg_.MakeStandard();
    EXPECT_EQ(LoadSharedConfig(0), 1) << "a call after a failure tries again";
    cfg_.RemoveRegistryKey();
    EXPECT_EQ(LoadSharedConfig(1), 1) << "after success the registry is not asked again";
    char out[MAX_PATH_LEN];
    GetConfigDir(out, sizeof out);
    EXPECT_EQ(std::string(out), cfg_.dir());
}

TEST_F(SharedConfigTest, DirectoryKeysResolveAgainstTheConfigurationDirectory) {
    cfg_.MakeStandard(
        "[Config]\r\n"
        "CustomDir=.\\custom\\\r\n"
        "DataDir=..\\data\r\n"
        "ColorDir=D:\\Colour\r\n"
        "ProgramsDir=progs\\\r\n");
    ASSERT_EQ(InitSharedConfig(), 1);
    std::string parent = cfg_.dir().substr(0, cfg_.dir().find_last_of('\\', cfg_.dir().size() - 2) + 1);
    char out[MAX_PATH_LEN];
    GetCustomDir(out, sizeof out);
    EXPECT_EQ(std::string(out), Lower(cfg_.dir()) + "custom\\") << "a dotted value resolves (in lower case)";
    GetDataDir(out, sizeof out);
    EXPECT_EQ(std::string(out), Lower(parent) + "data\\") << "and climbs, and gets its backslash";
    GetColorDir(out, sizeof out);
    EXPECT_EQ(std::string(out), "D:\\Colour\\") << "an absolute value stands";
    GetProgramsDir(out, sizeof out);
    EXPECT_EQ(std::string(out), "progs\\") << "a relative value without dots stands as typed";
}

TEST_F(SharedConfigTest, AMissingKeyGivesTheConfigurationDirectory) {
    cfg_.MakeStandard("[Config]\r\n");
    EXPECT_EQ(Custom(), cfg_.dir());
}

TEST_F(SharedConfigTest, DirectoryKeysAreCutToTheCallersBufferAndReadOnce) {
    cfg_.MakeStandard("[Config]\r\nCustomDir=C:\\first\\\r\n");
    char small[4];
    EXPECT_EQ(GetCustomDir(small, sizeof small), 3);
    EXPECT_STREQ(small, "C:\\");
    testkit::WriteTextFile(cfg_.path("halvoapp.ini"), "[Config]\r\nCustomDir=C:\\second\\\r\n");
    EXPECT_EQ(Custom(), "C:\\first\\") << "a key is read once per process";
}

TEST_F(SharedConfigTest, ADirectoryKeyMustFitWithItsSeparator) {
    const std::string v258 = "C:\\" + std::string(255, 'v');
    struct Case {
        std::string value;
        std::string expected;
        const char* rule;
    } cases[] = {
        {v258 + "\\", v258 + "\\", "a value of 259 characters that ends in a backslash is kept"},
        {v258 + "/", v258 + "/", "so is one that ends in a slash"},
        {v258, v258 + "\\", "258 characters get their backslash"},
        {v258 + "v", "", "a value of 259 characters without a separator has no room for one"},
        {v258 + "vv\\", "", "a value longer than 259 characters does not fit"},
    };
    for (const Case& c : cases) {
        ResetSharedConfigForTesting();
        cfg_.MakeStandard("[Config]\r\nCustomDir=" + c.value + "\r\n");
        EXPECT_EQ(Custom(), c.expected) << c.rule;
        char out[MAX_PATH_LEN];
        EXPECT_EQ(GetCustomDir(out, sizeof out), (int)c.expected.size())
            << "the result is cached with its length";
    }
}

TEST_F(SharedConfigTest, TheUserPaletteDefaultsToTheCustomDirectoryAndIsStoredRelative) {
    // Paths of 8.3 names only can be stored relative.
    ConfigFixture cfg(true);
    ResetSharedConfigForTesting();
    SetProductKey(cfg.productKey().c_str());
    cfg.MakeStandard("[Config]\r\nCustomDir=.\\custom\\\r\n");
    std::string ini = cfg.path("colour.ini");
    char out[MAX_PATH_LEN];
    ASSERT_GT(GetUserPalettePath(out, sizeof out, ini.c_str()), 0);
    EXPECT_EQ(std::string(out), Lower(cfg.dir()) + "custom\\quelmark.cpl");

    std::string palette = cfg.dir() + "pal\\mine.cpl";
    EXPECT_NE(SetUserPalettePath(palette.c_str(), ini.c_str()), 0);
    char stored[MAX_PATH_LEN];
    GetPrivateProfileStringA("Configuration", "UserPalette", "", stored, sizeof stored, ini.c_str());
    EXPECT_STREQ(stored, ".\\pal\\mine.cpl") << "stored relative to the INI file's directory";
    GetUserPalettePath(out, sizeof out, ini.c_str());
    EXPECT_EQ(std::string(out), Lower(palette)) << "and read back absolute";

    char tiny[8] = "keep";
    EXPECT_EQ(GetUserPalettePath(tiny, sizeof tiny, ini.c_str()), 0);
    EXPECT_STREQ(tiny, "keep") << "a result that does not fit leaves the buffer alone";
}

TEST_F(SharedConfigTest, AUserPalettePathThatDoesNotFitIsRefusedNotCut) {
    const std::string custom250 = "C:\\" + std::string(246, 'c') + "\\";
    const std::string custom247 = "C:\\" + std::string(243, 'c') + "\\";
    const std::string tooLongForAnyDir = "C:\\" + std::string(256, 'c');         // no room for its backslash
    const std::string longValue = "C:\\" + std::string(250, 'p') + "\\pal.cpl";  // 261 characters
    struct Case {
        std::string customDir;
        std::string palette;   // the UserPalette line, or "" for none
        std::string expected;  // "" for a refusal
        const char* rule;
    } cases[] = {
        {custom250, "", "",
         "the default (custom directory + quelmark.cpl) longer than 259 characters is refused"},
        {custom247, "", custom247 + "quelmark.cpl", "a default of 259 characters fits"},
        {"C:\\c\\", "UserPalette=" + longValue, "", "a value longer than 259 characters is refused"},
        {"C:\\c\\", "UserPalette=C:\\Pal\\Mine.cpl", "C:\\Pal\\Mine.cpl", "an absolute value stands"},
        {tooLongForAnyDir, "", "", "without a custom directory a bare quelmark.cpl is no default"},
        {tooLongForAnyDir, "UserPalette=C:\\Pal\\Mine.cpl", "C:\\Pal\\Mine.cpl", "but a value is read"},
        {"C:\\c\\", "UserPalette=", "", "an empty value is no path"},
    };
    std::string ini = cfg_.path("colour.ini");
    for (const Case& c : cases) {
        ResetSharedConfigForTesting();
        cfg_.MakeStandard("[Config]\r\nCustomDir=" + c.customDir + "\r\n");
        testkit::WriteTextFile(ini, "[Configuration]\r\n" + c.palette + "\r\n");
        char out[MAX_PATH_LEN] = "untouched";
        EXPECT_EQ(GetUserPalettePath(out, sizeof out, ini.c_str()), (int)c.expected.size()) << c.rule;
        EXPECT_EQ(std::string(out), c.expected.empty() ? "untouched" : c.expected) << c.rule;
    }
}

TEST_F(SharedConfigTest, AConfigurationDirectoryEndingInASlashStoresPathsThatReadBack) {
    ConfigFixture cfg(true);
    ResetSharedConfigForTesting();
    SetProductKey(cfg.productKey().c_str());
    std::string slashDir = cfg.dir().substr(0, cfg.dir().size() - 1) + "/";
    cfg.SetConfigDirValue(slashDir);
    testkit::WriteTextFile(cfg.path("halvoapp.ini"), "[Config]\r\nCustomDir=.\\custom\\\r\n");
    ASSERT_EQ(InitSharedConfig(), 1);
    EXPECT_EQ(std::string(GetAppIniPath()), slashDir + "halvoapp.ini");
    char out[MAX_PATH_LEN];
    GetCustomDir(out, sizeof out);
    EXPECT_EQ(std::string(out), Lower(cfg.dir()) + "custom\\") << "a dotted directory key resolves";

    std::string palette = cfg.dir() + "custom\\pal.cpl";
    EXPECT_NE(SetUserPalettePath(palette.c_str(), GetAppIniPath()), 0);
    char stored[MAX_PATH_LEN];
    GetPrivateProfileStringA("Configuration", "UserPalette", "", stored, sizeof stored, GetAppIniPath());
    EXPECT_STREQ(stored, ".\\custom\\pal.cpl") << "stored relative to the directory, with backslashes";
    ASSERT_GT(GetUserPalettePath(out, sizeof out, GetAppIniPath()), 0);
    EXPECT_EQ(std::string(out), Lower(palette)) << "and read back absolute";
}

TEST_F(SharedConfigTest, ThreeDLookFollowsTheDebugKeyOnAColourDisplay) {
    struct Case {
        const char* ini;
        int expected;
    } cases[] = {
        {"[Config]\r\n", 1},
        {"[Debug]\r\n3DLook=0\r\n", 0},
        {"[Debug]\r\n3DLook=2\r\n", 1},
    };
    for (const Case& c : cases) {
        ResetSharedConfigForTesting();
        cfg_.MakeStandard(c.ini);
        EXPECT_EQ(Is3DLookEnabled(), c.expected) << c.ini;
        testkit::WriteTextFile(cfg_.path("halvoapp.ini"), "[Debug]\r\n3DLook=7\r\n");
        EXPECT_EQ(Is3DLookEnabled(), c.expected) << "computed once";
    }
    ResetSharedConfigForTesting();
    EXPECT_EQ(Is3DLookEnabled(), 1) << "an unloadable configuration falls back to on";
}

TEST(BuildIniPath, JoinsWithOneSeparatorAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* dir;
        const char* expected;
    } cases[] = {
        {"D:\\SUITE\\CONFIG", "D:\\SUITE\\CONFIG\\a.ini"},
        {"D:\\SUITE\\CONFIG\\", "D:\\SUITE\\CONFIG\\a.ini"},
        {"D:\\SUITE/", "D:\\SUITE/a.ini"},
        {"", "\\a.ini"},
    };
    for (const Case& c : cases) {
        char out[MAX_PATH_LEN];
        EXPECT_EQ(BuildIniPath(c.dir, "a.ini", out, sizeof out), 1);
        EXPECT_STREQ(out, c.expected);
    }
    char out[12] = "?";
    EXPECT_EQ(BuildIniPath("C:\\cf", "a.ini", out, sizeof out), 1) << "exactly 11 characters fit";
    EXPECT_STREQ(out, "C:\\cf\\a.ini");
    EXPECT_EQ(BuildIniPath("C:\\cfg", "a.ini", out, sizeof out), 0) << "one more does not";
    EXPECT_STREQ(out, "") << "never a cut path";
}
