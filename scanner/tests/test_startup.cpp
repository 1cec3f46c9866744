// The program's start-up and exit roads, end to end: sorvane.exe is started
// as the suite starts it, its boxes are answered from outside.
#include <gtest/gtest.h>
#include "tools/testkit/testkit.h"
#include "scanner/launchtoken.h"

using namespace testkit;

namespace {

// The kit no longer knows the program's token: the tests pass it.
std::string LaunchToken() { return SORVANE_LAUNCH_TOKEN; }

const DWORD kWait = 15000;
const char kMainCaption[] = "Scanner Configuration";
const char kDoneMessage[] = "ScannerConfigurationDone";

// Texts of the resource library that these roads show.
struct Texts {
    std::string caption409, alreadyRunning412, notAlone413, iniCaption20648, iniFormat20775;
    Texts() {
        HMODULE res = LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
        caption409 = Load(res, 409);
        alreadyRunning412 = Load(res, 412);
        notAlone413 = Load(res, 413);
        iniCaption20648 = Load(res, 20648);
        iniFormat20775 = Load(res, 20775);
        FreeLibrary(res);
    }
    static std::string Load(HMODULE m, UINT id) {
        char buf[512] = "";
        int n = LoadStringA(m, id, buf, sizeof buf);
        return std::string(buf, n > 0 ? n : 0);
    }
};

const Texts& texts() {
    static Texts t;
    return t;
}

// Runs a start that must end with exactly one box, and gives the box.
SeenBox StartExpectingOneBox(const std::string& cmdLine, const ConfigFixture* cfg,
                             const std::string& exe = "", const std::string& cwd = "") {
    ChildProcess child;
    EXPECT_TRUE(StartSorvane(child, cmdLine, cfg, exe, cwd));
    MsgBoxWatcher boxes(child.pid());
    DWORD code = 1234;
    EXPECT_TRUE(child.Wait(kWait, &code)) << "the program ends after its box";
    EXPECT_EQ(code, 0u) << "the exit code is the base class's, also after an early failure";
    std::vector<SeenBox> seen = boxes.Boxes();
    EXPECT_EQ(seen.size(), 1u) << "an early failure shows one box and nothing else";
    return seen.empty() ? SeenBox() : seen[0];
}

std::string Replace3(const std::string& fmt, const std::string& a, const std::string& b,
                     const std::string& c) {
    char buf[1024];
    snprintf(buf, sizeof buf, fmt.c_str(), a.c_str(), b.c_str(), c.c_str());
    return std::string(buf).substr(0, 255);
}

} // namespace

TEST(Startup, GoodStartRunsTheMainDialogAndBroadcastsOnceWhenItCloses) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    BroadcastListener done(kDoneMessage);
    ChildProcess child;
    ASSERT_TRUE(StartSorvane(child, LaunchToken(), &cfg));
    MsgBoxWatcher boxes(child.pid());

    HWND main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
    ASSERT_TRUE(main) << "the main dialog appears";
    EXPECT_EQ(done.Count(), 0) << "nothing is broadcast while the dialog runs";

    ClickButton(main, IDCANCEL);
    DWORD code = 1234;
    ASSERT_TRUE(child.Wait(kWait, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(done.WaitForCount(1, 3000)) << "closing broadcasts ScannerConfigurationDone";
    Sleep(300);
    EXPECT_EQ(done.Count(), 1) << "the broadcast comes exactly once";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(Startup, EscapeAndTheCloseBoxEndTheProgramToo) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    for (UINT how : {WM_CLOSE, WM_KEYDOWN}) {
        ChildProcess child;
        ASSERT_TRUE(StartSorvane(child, LaunchToken(), &cfg));
        HWND main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
        ASSERT_TRUE(main);
        if (how == WM_CLOSE) {
            PostMessageA(main, WM_CLOSE, 0, 0);
        } else {
            // Escape in the dialog turns into Cancel.
            HWND focus = GetDlgItem(main, IDCANCEL);
            PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            PostMessageA(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        }
        EXPECT_TRUE(child.Wait(kWait)) << (how == WM_CLOSE ? "the close box" : "Escape") << " ends it";
    }
}

TEST(Startup, SecondInstanceSaysSoAndReadsNoConfiguration) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    ChildProcess first;
    ASSERT_TRUE(StartSorvane(first, LaunchToken(), &cfg));
    HWND main = WaitForTopWindow(first.pid(), "#32770", kMainCaption, kWait);
    ASSERT_TRUE(main);

    // The second one has no configuration at all: had it looked for one, it
    // would have said so.
    ConfigFixture none;
    SeenBox box = StartExpectingOneBox(LaunchToken(), &none);
    EXPECT_EQ(box.text, texts().alreadyRunning412);
    EXPECT_EQ(box.caption, texts().caption409);
    EXPECT_EQ(box.icon, IconKind::Stop);

    EXPECT_TRUE(first.Running()) << "the first instance goes on";
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(first.Wait(kWait));
}

TEST(Startup, AnyCommandLineButTheTokenIsRefused) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    const std::string token = LaunchToken();
    std::string lower = token;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"trailing blank", token + " "},
        {"leading blank", " " + token},
        {"other letter case", lower},
        {"program name before it", "sorvane.exe " + token},
        {"other text", "scan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        SeenBox box = StartExpectingOneBox(c.second, &cfg);
        EXPECT_EQ(box.text, texts().notAlone413);
        EXPECT_EQ(box.caption, texts().caption409);
        EXPECT_EQ(box.icon, IconKind::Information);
    }
    // The refused starts left the single-instance marker free.
    ChildProcess child;
    ASSERT_TRUE(StartSorvane(child, token, &cfg));
    HWND main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
    ASSERT_TRUE(main);
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(child.Wait(kWait));
}

TEST(Startup, ResourceLibraryIsTakenOnlyFromBesideTheProgram) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    std::string lonely = MakeTempDir("lonely");
    ASSERT_TRUE(CopyFileA((ProgramDir() + "sorvane.exe").c_str(), (lonely + "sorvane.exe").c_str(), FALSE));
    // The current directory holds a resource library; it must not be used.
    SeenBox box = StartExpectingOneBox(LaunchToken(), &cfg, lonely + "sorvane.exe", ProgramDir());
    EXPECT_EQ(box.text, "Unable to load resource DLL \nsorvres.dll!");
    EXPECT_EQ(box.caption, "Initialization Error");
    EXPECT_EQ(box.icon, IconKind::Warning);
    RemoveTree(lonely);
}

TEST(Startup, MissingRegistryValueNamesTheKey) {
    ConfigFixture cfg;  // no registry value
    SeenBox box = StartExpectingOneBox(LaunchToken(), &cfg);
    EXPECT_EQ(box.text, "Key: \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvo\\" + cfg.productKey() +
                            "\"  Value: \"ConfigDir\"  not found in the Registry.");
    EXPECT_EQ(box.caption, "Halvo");
    EXPECT_EQ(box.icon, IconKind::Warning);
}

TEST(Startup, MissingAppIniNamesThePathTheKeyAndTheValue) {
    ConfigFixture cfg;
    // The value lacks its trailing backslash; the path gets one.
    std::string dir = cfg.dir().substr(0, cfg.dir().size() - 1);
    cfg.SetConfigDirValue(dir);
    SeenBox box = StartExpectingOneBox(LaunchToken(), &cfg);
    EXPECT_EQ(box.caption, texts().iniCaption20648);
    EXPECT_EQ(box.text, Replace3(texts().iniFormat20775, dir + "\\halvoapp.ini",
                                 "SOFTWARE\\Halvo\\" + cfg.productKey(), "ConfigDir"));
    EXPECT_EQ(box.icon, IconKind::Warning);
}

TEST(Startup, ConfigurationDirectoryTooLongForItsFilesIsRefused) {
    ConfigFixture cfg;
    // A directory whose "halvoapp.ini" path would not fit in a path buffer:
    // loading must fail rather than read or write a cut path.
    std::string longDir = cfg.dir() + std::string(250 - cfg.dir().size(), 'd');
    cfg.SetConfigDirValue(longDir);
    SeenBox box = StartExpectingOneBox(LaunchToken(), &cfg);
    EXPECT_EQ(box.caption, texts().iniCaption20648) << "the configuration is refused as not found";
}

TEST(Startup, StartsWithinTwoSecondsOnAWarmPrefix) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    ChildProcess child;
    DWORD start = GetTickCount();
    ASSERT_TRUE(StartSorvane(child, LaunchToken(), &cfg));
    HWND main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
    DWORD elapsed = GetTickCount() - start;
    ASSERT_TRUE(main);
    RecordProperty("startup_ms", (int)elapsed);
    printf("main window after %lu ms\n", elapsed);
    EXPECT_LT(elapsed, 2000u);
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(child.Wait(kWait));
}
