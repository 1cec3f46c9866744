// The program's start-up and exit roads, end to end: sorvane.exe is started
// as the suite starts it, its boxes are answered from outside.
#include <gtest/gtest.h>
#include "scanner/resource.h"
#include "shared/base/resource.h"
#include "tools/testkit/testkit.h"
#include "scanner/launchtoken.h"
#include "scanner/tests/colourconfig.h"

#include <stdio.h>

using namespace testkit;

namespace {

// The kit no longer knows the program's token: the tests pass it.
std::string LaunchToken() { return SORVANE_LAUNCH_TOKEN; }

const DWORD kWait = 15000;
const char kMainCaption[] = "Scanner Configuration";
const char kDoneMessage[] = "ScannerConfigurationDone";

// Texts of the resource library that these roads show.
struct Texts {
    std::string caption, alreadyRunning, notLaunched, iniCaption, iniFormat, mainDialogMissing, noManager;
    Texts() {
        HMODULE res =
            LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        caption = Load(res, IDS_SORVANE_CAPTION);
        alreadyRunning = Load(res, IDS_SORVANE_RUNNING);
        notLaunched = Load(res, IDS_SORVANE_NOT_LAUNCHED);
        iniCaption = Load(res, IDS_CFG_CAPTION);
        iniFormat = Load(res, IDS_CFG_INI_MISSING);
        mainDialogMissing = Load(res, IDS_MAIN_DIALOG_MISSING);
        noManager = Load(res, IDS_ERR_MANAGER);
        FreeLibrary(res);
    }
    static std::string Load(HMODULE m, UINT id) { return ModuleString(m, id); }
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

// A dialog template whose one control is of a class nobody registered:
// CreateDialog refuses it.
std::vector<char> BrokenTemplate() {
    std::vector<char> t;
    auto word = [&](WORD w) { t.insert(t.end(), (const char*)&w, (const char*)&w + sizeof w); };
    auto dword = [&](DWORD d) { t.insert(t.end(), (const char*)&d, (const char*)&d + sizeof d); };
    auto text = [&](const wchar_t* s) {
        do word((WORD)*s);
        while (*s++);
    };
    dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    dword(0);
    word(1);  // one control
    word(0), word(0), word(200), word(100);
    word(0), word(0);  // no menu, the standard class
    text(L"Broken");
    while (t.size() % 4) t.push_back(0);
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    word(10), word(10), word(50), word(14);
    word(1000);
    text(L"NoSuchControlClass");
    text(L"");
    word(0);  // no creation data
    return t;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

// Replaces a resource of a module file in every language it has.
bool ReplaceResource(const std::string& path, LPCSTR type, UINT id, const std::vector<char>& data) {
    std::vector<WORD> languages;
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return false;
    EnumResourceLanguagesA(m, type, MAKEINTRESOURCEA(id), CollectLanguage, (LONG_PTR)&languages);
    FreeLibrary(m);
    if (languages.empty()) return false;
    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    if (!update) return false;
    bool ok = true;
    for (WORD language : languages)
        ok = ok && UpdateResourceA(update, type, MAKEINTRESOURCEA(id), language, (void*)data.data(),
                                   (DWORD)data.size());
    return EndUpdateResourceA(update, !ok) && ok;
}

}  // namespace

TEST(Startup, WithoutAMainDialogTheStartSaysWhatIsMissingFailsAndStillBroadcasts) {
    ConfigFixture cfg;
    MakeStandardWithColour(cfg);
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a template that cannot be created" : "no template");
        const std::string dir = MakeTempDir("nomain");
        ASSERT_TRUE(CopyFileA((ProgramDir() + "sorvane.exe").c_str(), (dir + "sorvane.exe").c_str(), FALSE));
        // The build makes a library without the template: this Wine's
        // UpdateResource keeps an entry it is asked to remove.
        const std::string library = ProgramDir() + (broken ? "sorvres.dll" : "nomain\\sorvres.dll");
        ASSERT_TRUE(CopyFileA(library.c_str(), (dir + "sorvres.dll").c_str(), FALSE));
        if (broken) {
            ASSERT_TRUE(
                ReplaceResource(dir + "sorvres.dll", (LPCSTR)RT_DIALOG, IDD_SORVANE, BrokenTemplate()));
        }

        BroadcastListener done(kDoneMessage);
        ChildProcess child;
        ASSERT_TRUE(StartSorvane(child, LaunchToken(), &cfg, dir + "sorvane.exe"));
        MsgBoxWatcher boxes(child.pid());
        DWORD code = 0;
        ASSERT_TRUE(child.Wait(kWait, &code)) << "the program ends after its box";
        EXPECT_NE(code, 0u) << "a start without its main window is a failed start";
        std::vector<SeenBox> seen = boxes.Boxes();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text,
                  FormatResourceText<IDS_MAIN_DIALOG_MISSING>(texts().mainDialogMissing.c_str(), IDD_SORVANE,
                                                              (dir + "sorvres.dll").c_str()))
            << "the box names the template and the library";
        EXPECT_EQ(seen[0].caption, texts().caption);
        EXPECT_EQ(seen[0].icon, IconKind::Stop);
        EXPECT_TRUE(done.WaitForCount(1, kWait)) << "the suite waits for the end of the configuration";
        // The program has ended: whatever it posted is in the listener's queue.
        ASSERT_TRUE(done.Settle());
        EXPECT_EQ(done.Count(), 1) << "once";
        RemoveTree(dir);
    }
}

TEST(Startup, GoodStartRunsTheMainDialogAndBroadcastsOnceWhenItCloses) {
    ConfigFixture cfg;
    MakeStandardWithColour(cfg);
    BroadcastListener done(kDoneMessage);
    ChildProcess child;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(StartSorvane(child, LaunchToken(), &cfg));
    MsgBoxWatcher boxes(child.pid());

    HWND main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
    ASSERT_TRUE(main) << "the main dialog appears";
    // A figure for the record, not a limit.
    RecordProperty("startup_ms", (int)(GetTickCount() - start));
    ASSERT_TRUE(Settle(main)) << "the program has handled its start";
    ASSERT_TRUE(done.Settle());
    EXPECT_EQ(done.Count(), 0) << "nothing is broadcast while the dialog runs";

    ClickButton(main, IDCANCEL);
    DWORD code = 1234;
    ASSERT_TRUE(child.Wait(kWait, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(done.WaitForCount(1, kWait)) << "closing broadcasts ScannerConfigurationDone";
    // The program has ended: whatever it posted is in the listener's queue.
    ASSERT_TRUE(done.Settle());
    EXPECT_EQ(done.Count(), 1) << "the broadcast comes exactly once";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(Startup, EscapeAndTheCloseBoxEndTheProgramToo) {
    ConfigFixture cfg;
    MakeStandardWithColour(cfg);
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
    MakeStandardWithColour(cfg);
    ChildProcess first;
    ASSERT_TRUE(StartSorvane(first, LaunchToken(), &cfg));
    HWND main = WaitForTopWindow(first.pid(), "#32770", kMainCaption, kWait);
    ASSERT_TRUE(main);

    // The second one has no configuration at all: had it looked for one, it
    // would have said so.
    ConfigFixture none;
    SeenBox box = StartExpectingOneBox(LaunchToken(), &none);
    EXPECT_EQ(box.text, texts().alreadyRunning);
    EXPECT_EQ(box.caption, texts().caption);
    EXPECT_EQ(box.icon, IconKind::Stop);

    EXPECT_TRUE(first.Running()) << "the first instance goes on";
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(first.Wait(kWait));
}

TEST(Startup, AnyCommandLineButTheTokenIsRefused) {
    ConfigFixture cfg;
    MakeStandardWithColour(cfg);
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
        EXPECT_EQ(box.text, texts().notLaunched);
        EXPECT_EQ(box.caption, texts().caption);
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
    MakeStandardWithColour(cfg);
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
    EXPECT_EQ(box.caption, texts().iniCaption);
    const std::string text = FormatResourceText<IDS_CFG_INI_MISSING>(
        texts().iniFormat.c_str(), (dir + "\\halvoapp.ini").c_str(),
        ("SOFTWARE\\Halvo\\" + cfg.productKey()).c_str(), "ConfigDir");
    EXPECT_EQ(box.text, text.substr(0, 255));
    EXPECT_EQ(box.icon, IconKind::Warning);
}

TEST(Startup, ConfigurationDirectoryTooLongForItsFilesIsRefused) {
    ConfigFixture cfg;
    // A directory whose "halvoapp.ini" path would not fit in a path buffer:
    // loading must fail rather than read or write a cut path.
    std::string longDir = cfg.dir() + std::string(250 - cfg.dir().size(), 'd');
    cfg.SetConfigDirValue(longDir);
    SeenBox box = StartExpectingOneBox(LaunchToken(), &cfg);
    EXPECT_EQ(box.caption, texts().iniCaption) << "the configuration is refused as not found";
}

// The program as the suite starts it where no scanner protocol opens (no
// TWAIN source manager beside it): after the manager's message the main
// dialog shows its fixed lists and the units of "pelgrin.ini", keeps every
// control that needs a scanner disabled, and Enter does not end it.
TEST(Startup, TheMainDialogShowsItsFixedListsAndUnitsWithoutAProtocol) {
    ConfigFixture cfg;
    MakeStandardWithColour(cfg);
    ASSERT_TRUE(WriteTextFile(cfg.path("pelgrin.ini"), "[Main Settings]\r\nDefaultUnits=5\r\n"));
    std::string lonely = MakeTempDir("lonely");
    for (const char* f : {"sorvane.exe", "sorvres.dll"})
        ASSERT_TRUE(CopyFileA((ProgramDir() + f).c_str(), (lonely + f).c_str(), FALSE)) << f;
    ChildProcess child;
    ASSERT_TRUE(StartSorvane(child, LaunchToken(), &cfg, lonely + "sorvane.exe", lonely));
    MsgBoxWatcher boxes(child.pid());
    // The manager's message comes first: a box of the main window's caption
    // and class, which may still be there when it has been answered, so the
    // main window is the one that holds the dialog's controls.
    ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, 100);
            return main && GetDlgItem(main, IDC_MAIN_PROFILE);
        },
        kWait));
    ASSERT_TRUE(Settle(main));
    HWND profiles = GetDlgItem(main, IDC_MAIN_PROFILE);
    ASSERT_TRUE(profiles) << "the full dialog";
    EXPECT_EQ(SendMessageA(profiles, CB_GETCOUNT, 0, 0), 2) << "the generic and the last entry";
    EXPECT_EQ(SendDlgItemMessageA(main, IDC_MAIN_SETTINGS, LB_GETCOUNT, 0, 0), 0);
    for (int id : {IDC_MAIN_SCANNER, IDC_MAIN_SETTINGS, IDC_MAIN_SAVE, IDC_MAIN_TEST, IDC_MAIN_BED_WIDTH})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, IDC_MAIN_SAVE_ALL_CLOSE)));
    // A new setting's width, 8.5 inches, in centimetres.
    EXPECT_EQ(WindowText(GetDlgItem(GetDlgItem(main, IDC_MAIN_BED_WIDTH), 1)), "21.59");
    PostMessageA(main, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Settle(main));
    EXPECT_TRUE(IsWindow(main)) << "Enter does not end the dialog";
    ClickButton(main, IDCANCEL);
    EXPECT_TRUE(child.Wait(kWait));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, texts().noManager);
    RemoveTree(lonely);
}
