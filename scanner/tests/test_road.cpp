// The road of the scanner list and the scanner test, end to end: sorvane.exe
// started as the suite starts it, with virtual scanners of the test's own
// behind the TWAIN source manager stand-in, its dialogs driven from outside
// and its boxes answered by the kit's watcher.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include "platform/twain/tests/twfixture.h"
#include "scanner/launchtoken.h"
#include "scanner/resource.h"
#include "scanner/tests/colourconfig.h"
#include "scanner/tests/listkit.h"
#include "tools/testkit/hookproto.h"
#include "tools/testkit/testkit.h"
#include <algorithm>
#include <memory>

using namespace listkit;
using namespace testkit;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const DWORD kWait = 30000;
const char kMainCaption[] = "Scanner Configuration";

const char kFlatBed[] =
    "[Flatbed]\r\nWidth=8\r\nHeight=12\r\nXNative=600\r\nYNative=400\r\nPixelTypes=0,1,2\r\n"
    "Resolutions=enum:75,150,300,600\r\n";
// A flatbed with more keys of its [Device] section, and more sections.
std::string Flat(const std::string& device = "", const std::string& more = "") {
    return "[Identity]\r\nProductName=Road Flatbed\r\n[Device]\r\nFlatbed=1\r\nFeeder=0\r\n" + device +
           kFlatBed + more;
}
const char kDuplex[] =
    "[Identity]\r\nProductName=Road Duplex\r\n[Device]\r\nFlatbed=1\r\nFeeder=1\r\n"
    "[Flatbed]\r\nWidth=8.5\r\nHeight=14\r\nXNative=1200\r\nYNative=1200\r\nPixelTypes=0,1,2\r\n"
    "Resolutions=enum:100,300,600,1200\r\n"
    "[Feeder]\r\nWidth=8\r\nHeight=13\r\nXNative=600\r\nYNative=600\r\nPixelTypes=0,1,2\r\n"
    "Resolutions=enum:150,300,600\r\n";

std::string Str(UINT id) {
    static HMODULE res =
        LoadLibraryExA((ProgramDir() + "sorvres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return ModuleString(res, id);
}

std::string Key(const std::string& path, const std::string& section, const std::string& key) {
    char text[512] = "";
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01", text, sizeof text, path.c_str());
    return text;
}
std::vector<std::string> SectionNames(const std::string& path) {
    std::vector<char> buf(65536);
    DWORD n = GetPrivateProfileSectionNamesA(buf.data(), (DWORD)buf.size(), path.c_str());
    std::vector<std::string> out;
    for (const char* p = buf.data(); p < buf.data() + n && *p; p += strlen(p) + 1) out.push_back(p);
    return out;
}

// Index of the first log line at or after from that holds every part; -1 when none.
long Find(const std::vector<std::string>& log, size_t from, std::initializer_list<const char*> parts) {
    for (size_t i = from; i < log.size(); ++i) {
        bool all = true;
        for (const char* p : parts) all = all && log[i].find(p) != std::string::npos;
        if (all) return (long)i;
    }
    return -1;
}

// One start of the program against the test's scanners.
class Program {
public:
    // answer 0: no watcher, the test answers the boxes itself.
    Program(const ConfigFixture& cfg, int answer = IDYES) {
        ok = StartSorvane(child, SORVANE_LAUNCH_TOKEN, &cfg);
        if (!ok) return;
        if (answer) boxes.reset(new MsgBoxWatcher(child.pid(), answer));
        main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
        ok = main && Settle(main, kWait);
    }
    ~Program() {
        if (child.Running()) child.Kill();
    }
    // Presses Test and waits until the main window takes input again and
    // its settings list holds count entries.
    bool Test(size_t count) {
        ClickButton(main, IDC_MAIN_TEST);
        return WaitUntil(
            [&] { return IsWindowEnabled(main) && ListEntries(main, IDC_MAIN_SETTINGS).size() == count; },
            kWait);
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> t;
        for (const SeenBox& b : boxes->Boxes()) t.push_back(b.text);
        return t;
    }

    ChildProcess child;
    std::unique_ptr<MsgBoxWatcher> boxes;
    HWND main = nullptr;
    bool ok = false;
};

// The program's status dialog while the test scan's source is enabled.
HWND WaitForTestScan(const Program& p, const twtest::SourceDir& sources) {
    HWND status = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : TopWindows(p.child.pid()))
                if (GetDlgItem(h, IDC_STATUS_PERCENT) &&
                    Find(sources.Log(), 0, {"USERINTERFACE ENABLEDS"}) >= 0)
                    return (status = h) != nullptr;
            return false;
        },
        kWait);
    return status;
}

// A message box of the process showing text, left for the test to answer.
HWND WaitForBox(const Program& p, const std::string& text) {
    HWND box = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : TopWindows(p.child.pid()))
                if (ClassName(h) == "#32770" && GetDlgItem(h, 0xFFFF) && ControlText(h, 0xFFFF) == text)
                    return (box = h) != nullptr;
            return false;
        },
        kWait);
    return box;
}

// A scanner with a good stored profile and a valid saved setting, in files
// that the profile functions would not write as they stand (a comment, an
// empty line, blanks around "="): a file left as it was is one whose bytes
// are the same.
const char kStoredProfiles[] =
    "; profiles of the tested scanners\r\n"
    "[Halvo TestVirtual ScannerRoad Flatbed,1.0]\r\n"
    "Version=Version 8\r\nGrade=3\r\nScanType=0\r\nPixAdf=0\r\nResPix=0\r\nHasAdf=0\r\nHasFB=1\r\n"
    "FBMaxX=8.000000\r\nFBMaxY=12.000000\r\nFBOptX=600.000000\r\nFBOptY=400.000000\r\nBackColor=1\r\n"
    "\r\n[Halvo TestVirtual ScannerOther,2.0]\r\nVersion = Version 8\r\nGrade = 1\r\nScanType = 0\r\n";
const char kSavedSetting[] =
    "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Office\r\n"
    "[Office]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\nBedHeight=12.000000\r\nBedWidth=8.000000\r\n"
    "OpticalRes=400.000000\r\nProtocol=1\r\nScannerType=0\r\nDriverName=Road Flatbed\r\nEntryValid=1\r\n"
    "BaseSetting=0\r\nCurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n";

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        MakeStandardWithColour(cfg);
        ASSERT_TRUE(WriteTextFile(cfg.path("sorvane.cfg"), ""));
    }
    std::string Cfg() const { return cfg.path("sorvane.cfg"); }
    std::string Profiles() const { return cfg.path("twntest.cfg"); }
    // The program ends by itself, cleanly, with the stored profile and the
    // settings file as they were.
    void ExpectClosedWithFilesAsTheyWere(Program& p, const std::string& settings) {
        DWORD code = 1;
        ASSERT_TRUE(p.child.Wait(kWait, &code)) << "the program closes after the test";
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(ReadTextFile(Profiles()), kStoredProfiles);
        EXPECT_EQ(ReadTextFile(Cfg()), settings);
    }
    // The source's log of a Test stopped before its test scan: no source
    // enabled, and nothing after the manager's close (at *closeDsm).
    static void ExpectNoScanAndNothingAfterTheManagersClose(const std::vector<std::string>& log,
                                                            long* closeDsm) {
        EXPECT_EQ(Find(log, 0, {"USERINTERFACE ENABLEDS"}), -1) << "no test scan";
        *closeDsm = Find(log, 0, {"PARENT CLOSEDSM"});
        ASSERT_GE(*closeDsm, 0);
        EXPECT_THAT(std::vector<std::string>(log.begin() + *closeDsm + 1, log.end()), IsEmpty())
            << "nothing after the manager's close";
    }

    ConfigFixture cfg;
    twtest::SourceDir sources;
};

}  // namespace

// At the start every source is listed in the manager's order, one name
// once, and each gets its default setting in the file at once.
TEST_F(Road, TheStartListsTheSourcesAndWritesTheirDefaultSettings) {
    ASSERT_TRUE(sources.Add("a_flat", Flat()));
    ASSERT_TRUE(sources.Add("b_duplex", kDuplex));
    // A second source of the same product name keeps the first one's place.
    ASSERT_TRUE(sources.Add("c_again", Flat()));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SCANNER), ElementsAre("Road Flatbed", "Road Duplex"));
    const std::string suffix = " (" + Str(IDS_DEFAULT_SUFFIX) + ")";
    EXPECT_THAT(SectionNames(Cfg()), ElementsAre("Road Flatbed" + suffix, "Road Duplex" + suffix))
        << "written before anything is saved";
    EXPECT_EQ(Key(Cfg(), "Road Duplex" + suffix, "DriverName"), "Road Duplex");
    EXPECT_EQ(Key(Cfg(), "Road Duplex" + suffix, "EntryValid"), "0");
    EXPECT_EQ(Key(Cfg(), "Road Duplex" + suffix, "Protocol"), "1");
    EXPECT_THAT(p.Texts(), IsEmpty());
}

// The whole road of Test: the start question, the profile, the test scan in
// the order the standard asks for, the setting filled, the flatbed and feeder
// settings added; Save all writes both files; a second test adds "(2)" names.
TEST_F(Road, TestProfilesTheScannerFillsTheSettingAndAddsItsBeds) {
    ASSERT_TRUE(sources.Add("duplex", kDuplex));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    Choose(p.main, IDC_MAIN_SCANNER, "Road Duplex");
    const std::string tested = "Road Duplex (" + Str(IDS_DEFAULT_SUFFIX) + ")";
    const std::string flatbed = "Road Duplex (" + Str(IDS_TEST_FLATBED_SUFFIX) + ")";
    const std::string feeder = "Road Duplex (" + Str(IDS_TEST_FEEDER_SUFFIX) + ")";
    ASSERT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre(tested));
    sources.ClearLog();
    ASSERT_TRUE(p.Test(3));
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre(tested, flatbed, feeder));
    ASSERT_EQ(p.Texts().size(), 1u);
    EXPECT_EQ(p.Texts()[0], Str(IDS_TEST_START));
    EXPECT_EQ(p.boxes->Boxes()[0].caption, Str(IDS_SORVANE_CAPTION));
    EXPECT_EQ(p.boxes->Boxes()[0].icon, IconKind::Warning);

    // The test scan: settings, frame and resolution before enabling, then
    // the memory transfer and the way down.
    std::vector<std::string> log = sources.Log();
    long enable = Find(log, 0, {"USERINTERFACE ENABLEDS"});
    ASSERT_GE(enable, 0);
    // The scan's settings go out after the source's own progress is switched
    // off, the last step before enabling: the flatbed, RGB at 24 bits, 1000 /
    // (8.5 / 4) raised to the offered 600 dpi, and the frame.
    long indicators = Find(log, 0, {"CAP_INDICATORS", "ONEVALUE:BOOL=0"});
    ASSERT_GE(indicators, 0);
    ASSERT_LT(indicators, enable);
    long at = indicators;
    for (auto parts : {std::initializer_list<const char*>{"CAP_FEEDERENABLED", "ONEVALUE:BOOL=0"},
                       {"ICAP_PIXELTYPE", "ONEVALUE:UINT16=2"},
                       {"ICAP_BITDEPTH", "ONEVALUE:UINT16=24"},
                       {"ICAP_XRESOLUTION", "ONEVALUE:FIX32=600"},
                       {"ICAP_YRESOLUTION", "ONEVALUE:FIX32=600"},
                       {"IMAGE IMAGELAYOUT SET"}}) {
        long next = Find(log, at, parts);
        EXPECT_GT(next, at) << *parts.begin() << " in its order";
        EXPECT_LT(next, enable) << *parts.begin();
        if (next > at) at = next;
    }
    long xfer = Find(log, enable, {"IMAGEMEMXFER GET"});
    long end = Find(log, enable, {"PENDINGXFERS ENDXFER"});
    long disable = Find(log, enable, {"USERINTERFACE DISABLEDS"});
    long closeDs = Find(log, enable, {"IDENTITY CLOSEDS"});
    long closeDsm = Find(log, enable, {"PARENT CLOSEDSM"});
    EXPECT_GT(xfer, enable);
    EXPECT_GT(end, xfer);
    EXPECT_GT(disable, end);
    EXPECT_GT(closeDs, disable);
    EXPECT_GT(closeDsm, closeDs);

    // The tested setting shows what the profile found.
    EXPECT_EQ(WindowText(GetDlgItem(GetDlgItem(p.main, IDC_MAIN_RESOLUTION), 1)), "1200");
    ClickButton(p.main, IDC_MAIN_SAVE_ALL);
    ASSERT_TRUE(Settle(p.main));
    EXPECT_EQ(Key(Cfg(), tested, "EntryValid"), "1");
    EXPECT_EQ(Key(Cfg(), tested, "ADFState"), "0");
    EXPECT_EQ(std::stod(Key(Cfg(), tested, "BedHeight")), 14.0);
    EXPECT_EQ(std::stod(Key(Cfg(), flatbed, "BedWidth")), 8.5);
    EXPECT_EQ(Key(Cfg(), flatbed, "ADFState"), "0");
    EXPECT_EQ(Key(Cfg(), flatbed, "BaseSetting"), "0");
    EXPECT_EQ(std::stod(Key(Cfg(), feeder, "BedHeight")), 13.0);
    EXPECT_EQ(std::stod(Key(Cfg(), feeder, "OpticalRes")), 1200.0) << "a copy of the tested setting";
    EXPECT_EQ(Key(Cfg(), feeder, "ADFState"), "1");
    EXPECT_EQ(Key(Cfg(), feeder, "UIState"), "0");
    std::vector<std::string> profiles = SectionNames(Profiles());
    ASSERT_EQ(profiles.size(), 1u) << "one profile section and no crash section left";
    EXPECT_EQ(Key(Profiles(), profiles[0], "HasAdf"), "1");

    // A second test keeps the first settings and names the new ones uniquely.
    ASSERT_TRUE(p.Test(5));
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS),
                ElementsAre(tested, flatbed, feeder, flatbed + " (2)", feeder + " (2)"));
}

// A flatbed only gets one new setting; the optical resolution is the
// smaller of the two the scanner reports.
TEST_F(Road, AFlatbedOnlyGetsOneNewSetting) {
    ASSERT_TRUE(sources.Add("flat", Flat()));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
    ASSERT_TRUE(p.Test(2));
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS),
                ElementsAre("Road Flatbed (" + Str(IDS_DEFAULT_SUFFIX) + ")",
                            "Road Flatbed (" + Str(IDS_TEST_FLATBED_SUFFIX) + ")"));
    EXPECT_EQ(WindowText(GetDlgItem(GetDlgItem(p.main, IDC_MAIN_RESOLUTION), 1)), "400");
}

// Declining the start question stops the test: nothing is added, no further box.
TEST_F(Road, DecliningTheStartQuestionAddsNothing) {
    ASSERT_TRUE(sources.Add("flat", Flat()));
    Program p(cfg, IDNO);
    ASSERT_TRUE(p.ok);
    Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
    ClickButton(p.main, IDC_MAIN_TEST);
    ASSERT_TRUE(p.boxes->WaitForBoxes(1, kWait));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(p.main) != 0; }, kWait));
    ASSERT_TRUE(Settle(p.main));
    EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START)));
    EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS).size(), 1u);
    EXPECT_EQ(Find(sources.Log(), 0, {"USERINTERFACE ENABLEDS"}), -1) << "no test scan";
}

// A source that never becomes ready: the status dialog shows, its Cancel
// ends the wait, the source is closed down and the program is usable; a
// cancel says nothing more. A source that then refuses to be disabled stays
// enabled (the source's and the manager's close are tried and refused), but
// the main window takes input again.
TEST_F(Road, CancelDuringTheTestScanLeavesTheProgramUsable) {
    struct Case {
        const char* faults;
        bool closes;
    } cases[] = {
        {"", true},
        {"Fail=CONTROL/USERINTERFACE/DISABLEDS\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.faults ? c.faults : "plain");
        const std::string ini =
            Flat("Event=none\r\nSafetyTimeout=0\r\n", std::string("[Faults]\r\n") + c.faults);
        ASSERT_TRUE(c.closes ? sources.Add("flat", ini) : sources.Configure("flat", ini));
        sources.ClearLog();
        Program p(cfg);
        ASSERT_TRUE(p.ok);
        Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
        ClickButton(p.main, IDC_MAIN_TEST);
        HWND status = WaitForTestScan(p, sources);
        ASSERT_TRUE(status);
        EXPECT_FALSE(IsWindowEnabled(p.main)) << "disabled while the source is enabled";
        EXPECT_EQ(ControlText(status, IDC_STATUS_TEXT), "Testing the scanner: " + Str(IDS_TEST_SCAN));
        ClickButton(status, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(p.main) && !IsWindow(status); }, kWait));
        ASSERT_TRUE(Settle(p.main));
        std::vector<std::string> log = sources.Log();
        long enable = Find(log, 0, {"USERINTERFACE ENABLEDS"});
        EXPECT_GT(Find(log, enable, {"USERINTERFACE DISABLEDS"}), enable);
        long closeDsm = Find(log, enable, {"PARENT CLOSEDSM"});
        ASSERT_GT(closeDsm, enable) << "the manager's close is sent, or at least tried";
        EXPECT_EQ(log[closeDsm].find("SUCCESS") != std::string::npos, c.closes) << log[closeDsm];
        if (!c.closes) {
            // Taken down as far as the manager allows: the source's close
            // was tried too, and refused while it is enabled.
            long closeDs = Find(log, enable, {"IDENTITY CLOSEDS"});
            ASSERT_GT(closeDs, enable);
            EXPECT_LT(closeDs, closeDsm);
        }
        EXPECT_EQ(Find(log, enable, {"IMAGEMEMXFER"}), -1);
        EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS).size(), 1u) << "a failed scan makes no settings";
        EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START)));
        // Still usable: the dialog answers and closes.
        ClickButton(p.main, IDC_MAIN_SAVE_ALL_CLOSE);
        EXPECT_TRUE(p.child.Wait(kWait));
    }
}

// A driver that kills the process during the profile: the next start's test
// asks, and each answer does what it says.
TEST_F(Road, ACrashingDriverIsAskedAboutAtTheNextTest) {
    struct Case {
        int answer;
        size_t settings;  // after the second test
    } cases[] = {{IDYES, 2}, {IDNO, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == IDYES ? "test again" : "skip");
        DeleteFileA(Profiles().c_str());
        DeleteFileA(Cfg().c_str());
        const std::string ini = Flat("",
                                     "[Faults]\r\nCrash=CONTROL/CAPABILITY/GET/ICAP_XNATIVERESOLUTION\r\n"
                                     "CrashAt=1\r\nCrashOnce=1\r\nCrashHow=exit\r\n");
        ASSERT_TRUE(c.answer == IDYES ? sources.Add("flat", ini) : sources.Configure("flat", ini));
        {
            Program first(cfg);
            ASSERT_TRUE(first.ok);
            Choose(first.main, IDC_MAIN_SCANNER, "Road Flatbed");
            ClickButton(first.main, IDC_MAIN_TEST);
            DWORD code = 0;
            ASSERT_TRUE(first.child.Wait(kWait, &code)) << "the driver ends the process";
            EXPECT_EQ(code, 3u);
        }
        Program second(cfg, c.answer);
        ASSERT_TRUE(second.ok);
        Choose(second.main, IDC_MAIN_SCANNER, "Road Flatbed");
        // Tested again, the driver lives and the flatbed setting comes; skipped,
        // the warning ends the test.
        if (c.answer == IDYES) {
            ASSERT_TRUE(second.Test(c.settings));
        } else {
            ClickButton(second.main, IDC_MAIN_TEST);
            ASSERT_TRUE(second.boxes->WaitForBoxes(2, kWait));
        }
        ASSERT_TRUE(Settle(second.main));
        std::vector<std::string> texts = second.Texts();
        ASSERT_GE(texts.size(), 2u);
        // Asked before the start question: skipping asks nothing more.
        if (c.answer == IDNO) {
            EXPECT_THAT(texts, ElementsAre(Str(IDS_TEST_CRASHED), Str(IDS_TEST_NOT_PROFILED)))
                << "skipped: a minimal profile that is not usable";
        } else {
            EXPECT_THAT(texts, ElementsAre(Str(IDS_TEST_CRASHED), Str(IDS_TEST_START)));
        }
        EXPECT_EQ(ListEntries(second.main, IDC_MAIN_SETTINGS).size(), c.settings);
        // Skipped, the trace stays and the next test asks again.
        const std::vector<std::string> sections = SectionNames(Profiles());
        EXPECT_EQ(std::count_if(sections.begin(), sections.end(),
                                [](const std::string& s) { return s.find("CrashKey") == 0; }),
                  c.answer == IDYES ? 0 : 1);
    }
}

// With the manager but no sources the protocol opens with an empty list and
// nothing is said.
TEST_F(Road, NoSourcesGiveAnEmptyListWithoutAWord) {
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SCANNER), IsEmpty());
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_PROTOCOL).size(), 1u) << "TWAIN is open";
    EXPECT_THAT(SectionNames(Cfg()), IsEmpty());
    EXPECT_THAT(p.Texts(), IsEmpty());
}

// No source manager beside the program (where the programs find it), and a
// manager without DSM_Entry: the source manager's message, and the dialog
// runs without a protocol.
TEST_F(Road, NoManagerAndAManagerWithoutItsEntryPointSaySo) {
    for (const char* manager : {"", "noentry\\twain_32.dll"}) {
        SCOPED_TRACE(*manager ? manager : "no manager");
        const std::string dir = MakeTempDir("lonely");
        for (const char* f : {"sorvane.exe", "sorvres.dll"})
            ASSERT_TRUE(CopyFileA((ProgramDir() + f).c_str(), (dir + f).c_str(), FALSE)) << f;
        if (*manager) {
            ASSERT_TRUE(CopyFileA((ProgramDir() + manager).c_str(), (dir + "twain_32.dll").c_str(), FALSE));
        }
        ChildProcess child;
        ASSERT_TRUE(StartSorvane(child, SORVANE_LAUNCH_TOKEN, &cfg, dir + "sorvane.exe", dir));
        MsgBoxWatcher boxes(child.pid());
        ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
        HWND main = WaitForTopWindow(child.pid(), "#32770", kMainCaption, kWait);
        ASSERT_TRUE(main);
        ASSERT_TRUE(Settle(main));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, Str(IDS_ERR_MANAGER));
        EXPECT_THAT(ListEntries(main, IDC_MAIN_PROTOCOL), IsEmpty());
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SCANNER), IsEmpty());
        ClickButton(main, IDCANCEL);
        EXPECT_TRUE(child.Wait(kWait));
        RemoveTree(dir);
    }
}

// The test scan ends however the source ends it, and the program stays
// usable: a source that asks to be closed, a transfer that fails and one
// the source cancels. A failure warns; a cancel does not, and does not hide
// the warning of a later failure.
TEST_F(Road, ATestScanThatDoesNotCompleteEndsAndWarnsUnlessCancelled) {
    ASSERT_TRUE(sources.Add("flat", Flat()));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
    struct Step {
        const char* device;
        const char* faults;
        bool warns;
    } steps[] = {
        {"Event=closedsreq\r\n", "", true},
        {"", "CancelAfterStrips=1\r\n", false},
        {"", "FailAfterStrips=1\r\n", true},
    };
    size_t boxes = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.device) + s.faults);
        ASSERT_TRUE(sources.Configure("flat", Flat(s.device, std::string("[Faults]\r\n") + s.faults)));
        sources.ClearLog();
        ClickButton(p.main, IDC_MAIN_TEST);
        boxes += s.warns ? 2 : 1;
        ASSERT_TRUE(p.boxes->WaitForBoxes(boxes, kWait));
        // The end of the test: the source closed and the manager with it.
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::vector<std::string> log = sources.Log();
                long enable = Find(log, 0, {"USERINTERFACE ENABLEDS"});
                return enable >= 0 && Find(log, enable, {"PARENT CLOSEDSM"}) > enable &&
                       IsWindowEnabled(p.main);
            },
            kWait));
        ASSERT_TRUE(Settle(p.main));
        std::vector<std::string> texts = p.Texts();
        ASSERT_EQ(texts.size(), boxes) << "no further box";
        EXPECT_EQ(texts.back(), s.warns ? Str(IDS_TEST_NOT_PROFILED) : Str(IDS_TEST_START));
        EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS).size(), 1u);
    }
}

// The main dialog over a listed scanner: the settings of "sorvane.cfg" for
// it (no default added), the last one selected, a selection fills the
// controls, an edit is saved as one key, and closing with an unsaved change
// asks.
TEST_F(Road, TheDialogShowsTheSettingsOfAListedScannerAndSavesAnEdit) {
    ASSERT_TRUE(sources.Add("flat", Flat()));
    auto setting = [](const char* name, const char* res) {
        return std::string("[") + name +
               "]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\nBedHeight=12.000000\r\nBedWidth=8.000000\r\n"
               "OpticalRes=" +
               res +
               "\r\nProtocol=1\r\nScannerType=0\r\nDriverName=Road "
               "Flatbed\r\nEntryValid=1\r\nBaseSetting=0\r\n"
               "CurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n";
    };
    ASSERT_TRUE(WriteTextFile(Cfg(), "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Home\r\n" +
                                         setting("Office", "600.000000") + setting("Home", "300.000000")));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    EXPECT_THAT(SectionNames(Cfg()), ElementsAre("Protocols", "Office", "Home")) << "no default setting";
    HWND list = GetDlgItem(p.main, IDC_MAIN_SETTINGS);
    EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre("Office", "Home"));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the last selected setting";
    HWND resolution = GetDlgItem(GetDlgItem(p.main, IDC_MAIN_RESOLUTION), 1);
    EXPECT_EQ(WindowText(resolution), "300");
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(p.main, WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, LBN_SELCHANGE), (LPARAM)list);
    EXPECT_EQ(WindowText(resolution), "600");
    Choose(p.main, IDC_MAIN_TYPE, Str(IDS_TYPE_FILM));
    ClickButton(p.main, IDC_MAIN_SAVE);
    ASSERT_TRUE(Settle(p.main));
    EXPECT_EQ(Key(Cfg(), "Office", "ScannerType"), "2");
    EXPECT_EQ(Key(Cfg(), "Home", "ScannerType"), "0");
    Choose(p.main, IDC_MAIN_TYPE, Str(IDS_TYPE_SHEETFED));
    ClickButton(p.main, IDCANCEL);
    HWND unsaved = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND h : TopWindows(p.child.pid()))
                if (GetDlgItem(h, IDC_UNSAVED_NAME)) unsaved = h;
            return unsaved != nullptr;
        },
        kWait));
    EXPECT_EQ(ControlText(unsaved, IDC_UNSAVED_NAME), "Office");
    ClickButton(unsaved, IDC_UNSAVED_LEAVE);
    EXPECT_TRUE(p.child.Wait(kWait));
    EXPECT_EQ(Key(Cfg(), "Office", "ScannerType"), "2") << "left unsaved";
    EXPECT_THAT(p.Texts(), IsEmpty());
}

// This scanner is never tested: Test says so and sends the source nothing.
TEST_F(Road, SprintScanIsNeverTested) {
    ASSERT_TRUE(sources.Add("sprint", "[Identity]\r\nProductName=SprintScan 35 (16-bit)\r\n"));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    sources.ClearLog();
    ClickButton(p.main, IDC_MAIN_TEST);
    ASSERT_TRUE(p.boxes->WaitForBoxes(1, kWait));
    ASSERT_TRUE(Settle(p.main));
    EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_GET_FAILED) + " during the " + Str(IDS_TEST_SCAN) + "."));
    EXPECT_THAT(sources.Log(), IsEmpty());
}

// A cancel at each stage of a Test (the start question, a failure shown
// during the profile, the test scan) writes nothing: "twntest.cfg" keeps
// every byte, the setting keeps its values and is not marked unsaved, no
// warning follows, and closing asks nothing and leaves "sorvane.cfg" as it
// was.
TEST_F(Road, ACancelledTestLeavesTheStoredProfileAndTheSettingAsTheyWere) {
    enum Stage { StartQuestion, FailureShown, TestScan };
    struct Case {
        const char* name;
        Stage stage;
        std::string ini;
    } cases[] = {
        {"start question", StartQuestion, Flat()},
        {"profile", FailureShown, Flat("", "[Faults]\r\nFail=CONTROL/CAPABILITY/GET/ICAP_PIXELTYPE\r\n")},
        {"test scan", TestScan, Flat("Event=none\r\nSafetyTimeout=0\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sources.Add("flat", c.ini));
        ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
        ASSERT_TRUE(WriteTextFile(Cfg(), kSavedSetting));
        sources.ClearLog();
        Program p(cfg, c.stage == StartQuestion ? IDNO : c.stage == TestScan ? IDYES : 0);
        ASSERT_TRUE(p.ok);
        ASSERT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre("Office"));
        const std::string settings = ReadTextFile(Cfg());
        ClickButton(p.main, IDC_MAIN_TEST);
        if (c.stage == StartQuestion) {
            ASSERT_TRUE(p.boxes->WaitForBoxes(1, kWait));
        } else if (c.stage == FailureShown) {
            HWND start = WaitForBox(p, Str(IDS_TEST_START));
            ASSERT_TRUE(start);
            PostMessageA(GetDlgItem(start, IDYES), BM_CLICK, 0, 0);
            const std::string failure =
                Str(IDS_TEST_GET_FAILED) + " during the " + Str(IDS_TEST_PIXEL_TYPES) + ".";
            HWND box = WaitForBox(p, failure);
            ASSERT_TRUE(box);
            HWND status = nullptr;
            for (HWND h : TopWindows(p.child.pid()))
                if (GetDlgItem(h, IDC_STATUS_PERCENT)) status = h;
            ASSERT_TRUE(status) << "the profile is under way";
            // Pressed while the failure is shown: handled by the box's loop
            // before the box is answered.
            SendWithTimeout(status, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            (LPARAM)GetDlgItem(status, IDCANCEL));
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        } else {
            HWND status = WaitForTestScan(p, sources);
            ASSERT_TRUE(status);
            ClickButton(status, IDCANCEL);
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (HWND h : TopWindows(p.child.pid()))
                    if (h != p.main) return false;
                return IsWindowEnabled(p.main) != 0;
            },
            kWait));
        ASSERT_TRUE(Settle(p.main));
        EXPECT_EQ(ReadTextFile(Profiles()), kStoredProfiles) << "the stored profile, byte for byte";
        EXPECT_EQ(ReadTextFile(Cfg()), settings);
        EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre("Office"));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p.main, IDC_MAIN_RESOLUTION))) << "still a valid setting";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p.main, IDC_MAIN_SAVE_ALL))) << "nothing unsaved";
        if (p.boxes) {
            EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START))) << "no warning";
        }
        PostMessageA(p.main, WM_CLOSE, 0, 0);
        DWORD code = 1;
        ASSERT_TRUE(p.child.Wait(kWait, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(ReadTextFile(Cfg()), settings);
    }
}

// A source whose image has no defined size: the test scan fails as a
// failed scan does, with the warning, and the setting is not made valid.
TEST_F(Road, AnImageOfUndefinedSizeFailsTheTestWithItsWarning) {
    ASSERT_TRUE(sources.Add("flat", Flat("", "[Faults]\r\nUndefinedSize=both\r\n")));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
    sources.ClearLog();
    ClickButton(p.main, IDC_MAIN_TEST);
    ASSERT_TRUE(p.boxes->WaitForBoxes(2, kWait));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(p.main) != 0; }, kWait));
    ASSERT_TRUE(Settle(p.main));
    EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START), Str(IDS_TEST_NOT_PROFILED)));
    std::vector<std::string> log = sources.Log();
    EXPECT_GE(Find(log, 0, {"IMAGEINFO GET"}), 0);
    EXPECT_EQ(Find(log, 0, {"IMAGEMEMXFER"}), -1) << "no transfer of an image without a size";
    EXPECT_GT(Find(log, 0, {"PARENT CLOSEDSM"}), Find(log, 0, {"USERINTERFACE DISABLEDS"}));
    EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS).size(), 1u) << "a failed scan makes no settings";
    std::vector<std::string> profiles = SectionNames(Profiles());
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(Key(Profiles(), profiles[0], "Grade"), "1");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p.main, IDC_MAIN_RESOLUTION))) << "not a valid setting";
}

// A request to close while a Test runs (Cancel, the close box's WM_CLOSE, the
// end of the session) waits for the test: the test ends as a cancel (the
// source disabled and closed, the manager closed, nothing written) and the
// program then closes cleanly, its saved setting as it was. A forced end of
// the session, after which the process may end at once, finds all of that
// done when its message returns.
TEST_F(Road, ACloseDuringATestEndsTheTestAndThenTheProgram) {
    struct Case {
        const char* name;
        bool atStartQuestion;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {"Cancel at the start question", true, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"WM_CLOSE at the start question", true, WM_CLOSE, 0},
        {"Cancel in the test scan", false, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"WM_CLOSE in the test scan", false, WM_CLOSE, 0},
        {"end of the session in the test scan", false, WM_QUERYENDSESSION, 0},
        {"forced end of the session in the test scan", false, WM_ENDSESSION, TRUE},
    };
    ASSERT_TRUE(sources.Add("flat", Flat("Event=none\r\nSafetyTimeout=0\r\n")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
        ASSERT_TRUE(WriteTextFile(Cfg(), kSavedSetting));
        sources.ClearLog();
        Program p(cfg, c.atStartQuestion ? 0 : IDYES);
        ASSERT_TRUE(p.ok);
        const std::string settings = ReadTextFile(Cfg());
        ClickButton(p.main, IDC_MAIN_TEST);
        if (c.atStartQuestion) {
            HWND start = WaitForBox(p, Str(IDS_TEST_START));
            ASSERT_TRUE(start);
            // Sent, so handled while the question is up; a WM_CLOSE posts its
            // Cancel, which comes before the answer posted after it.
            SendWithTimeout(p.main, c.message, c.wParam, 0);
            PostMessageA(GetDlgItem(start, IDYES), BM_CLICK, 0, 0);
        } else {
            ASSERT_TRUE(WaitForTestScan(p, sources));
            if (c.message == WM_QUERYENDSESSION) {
                EXPECT_EQ(SendWithTimeout(p.main, c.message, 0, 0), FALSE) << "not while a scanner is driven";
            } else if (c.message == WM_ENDSESSION) {
                SendWithTimeout(p.main, c.message, c.wParam, 0);
                EXPECT_EQ(ReadTextFile(Profiles()), kStoredProfiles) << "put back before the process may end";
                std::vector<std::string> log = sources.Log();
                long enable = Find(log, 0, {"USERINTERFACE ENABLEDS"});
                long closeDs = Find(log, enable, {"IDENTITY CLOSEDS"});
                EXPECT_GT(closeDs, Find(log, enable, {"USERINTERFACE DISABLEDS"}));
                EXPECT_GT(Find(log, closeDs, {"PARENT CLOSEDSM"}), closeDs)
                    << "closed down before the return";
            } else {
                PostMessageA(p.main, c.message, c.wParam, 0);
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectClosedWithFilesAsTheyWere(p, settings));
        std::vector<std::string> log = sources.Log();
        long enable = Find(log, 0, {"USERINTERFACE ENABLEDS"});
        if (c.atStartQuestion) {
            EXPECT_EQ(enable, -1) << "stopped before the test scan";
        } else {
            ASSERT_GE(enable, 0);
            EXPECT_GT(Find(log, enable, {"USERINTERFACE DISABLEDS"}), enable);
        }
        long closeDs = Find(log, 0, {"IDENTITY CLOSEDS"});
        EXPECT_GE(closeDs, 0);
        EXPECT_GT(Find(log, closeDs, {"PARENT CLOSEDSM"}), closeDs);
    }
}

namespace {

// The status dialog of the process, and its status line as the window holds
// it (read without a message: the program may be inside a slow triplet).
HWND StatusDialog(const Program& p) {
    for (HWND h : TopWindows(p.child.pid()))
        if (GetDlgItem(h, IDC_STATUS_PERCENT)) return h;
    return nullptr;
}
std::string StatusLine(HWND status) {
    char text[512] = "";
    GetWindowTextA(GetDlgItem(status, IDC_STATUS_TEXT), text, sizeof text);
    return text;
}
// Waits until the profile shows the step of the text id; its status dialog.
HWND WaitForStep(const Program& p, UINT step) {
    HWND status = nullptr;
    const std::string line = "Testing the scanner: " + Str(step);
    WaitUntil([&] { return (status = StatusDialog(p)) != nullptr && StatusLine(status) == line; }, kWait);
    return status;
}
// A scanner whose layout answers come slowly: the program is inside the
// layout test for a while, its messages waiting.
const char kSlowLayout[] = "Slow=IMAGE/IMAGELAYOUT/GET\r\nSlowMs=1000\r\n";
// The road flatbed with a small bed (a quick test scan) and faults.
std::string SmallFlat(const std::string& faults) {
    return "[Identity]\r\nProductName=Road Flatbed\r\n[Device]\r\nFlatbed=1\r\nFeeder=0\r\n"
           "[Flatbed]\r\nWidth=2\r\nHeight=2\r\nPixelTypes=0,1,2\r\nResolutions=enum:75,150,300,600\r\n"
           "[Faults]\r\n" +
           faults;
}

// Answers the questions about unsaved settings at the close with Stop.
bool StopUnsavedQuestions(const Program& p) {
    HWND unsaved = nullptr;
    if (!WaitUntil(
            [&] {
                if (!p.child.Running()) return true;
                for (HWND h : TopWindows(p.child.pid()))
                    if (GetDlgItem(h, IDC_UNSAVED_NAME)) unsaved = h;
                return unsaved != nullptr;
            },
            kWait))
        return false;
    if (unsaved) ClickButton(unsaved, IDC_UNSAVED_STOP);
    return true;
}

// Closes the program, answering its unsaved-settings questions with Stop:
// it ends with exit code 0 and the settings file still reads settings.
void CloseKeeping(Program& p, const std::string& file, const std::string& settings) {
    PostMessageA(p.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(StopUnsavedQuestions(p));
    DWORD code = 1;
    ASSERT_TRUE(p.child.Wait(kWait, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadTextFile(file), settings);
}

}  // namespace

// A command of the main window that changes, deletes, copies, renames,
// reverts, saves or tests settings, or a selection of another setting or
// scanner, that reaches the window while a Test runs (another program can
// send it to the disabled window) is refused: each test fills its setting
// and adds the flatbed's, and closing leaves "sorvane.cfg" as it was, with
// a clean exit. Before, a Delete freed the setting under the test
// (c0000005).
TEST_F(Road, SettingCommandsDuringATestAreRefused) {
    struct Command {
        int id;
        WORD code;
    };
    // Posted together during one test each (a test takes its time).
    struct Case {
        const char* name;
        std::vector<Command> commands;
    } cases[] = {
        {"Delete, Copy, Rename, Revert",
         {{IDC_MAIN_DELETE, BN_CLICKED},
          {IDC_MAIN_COPY, BN_CLICKED},
          {IDC_MAIN_RENAME, BN_CLICKED},
          {IDC_MAIN_REVERT, BN_CLICKED}}},
        {"Save, Save all, Save all and close, Test",
         {{IDC_MAIN_SAVE, BN_CLICKED},
          {IDC_MAIN_SAVE_ALL, BN_CLICKED},
          {IDC_MAIN_SAVE_ALL_CLOSE, BN_CLICKED},
          {IDC_MAIN_TEST, BN_CLICKED}}},
        {"another setting, rename in place, another scanner",
         {{IDC_MAIN_SETTINGS, LBN_SELCHANGE},
          {IDC_MAIN_SETTINGS, LBN_KILLFOCUS},
          {IDC_MAIN_SCANNER, CBN_SELCHANGE}}},
    };
    ASSERT_TRUE(sources.Add("flat", SmallFlat(kSlowLayout)));
    ASSERT_TRUE(sources.Add("other", "[Identity]\r\nProductName=Road Other\r\n"));
    ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
    ASSERT_TRUE(
        WriteTextFile(Cfg(), std::string(kSavedSetting) +
                                 "[Home]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\n"
                                 "BedHeight=11.000000\r\nBedWidth=8.500000\r\nOpticalRes=300.000000\r\n"
                                 "Protocol=1\r\nScannerType=0\r\nDriverName=Road Flatbed\r\n"
                                 "EntryValid=1\r\nBaseSetting=0\r\n"
                                 "CurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n"));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    ASSERT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre("Office", "Home"));
    const std::string settings = ReadTextFile(Cfg());
    const std::string flatbed = "Road Flatbed (" + Str(IDS_TEST_FLATBED_SUFFIX) + ")";
    std::vector<std::string> expected = {"Office", "Home"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickButton(p.main, IDC_MAIN_TEST);
        ASSERT_TRUE(WaitForStep(p, IDS_TEST_LAYOUT));
        for (const Command& command : c.commands) {
            HWND control = GetDlgItem(p.main, command.id);
            // A selection made in the list first, as a user's click would.
            if (command.id == IDC_MAIN_SETTINGS && command.code == LBN_SELCHANGE)
                SendWithTimeout(control, LB_SETCURSEL, 1, 0);
            if (command.id == IDC_MAIN_SCANNER) SendWithTimeout(control, CB_SETCURSEL, 1, 0);
            PostMessageA(p.main, WM_COMMAND, MAKEWPARAM(command.id, command.code), (LPARAM)control);
        }
        // The test goes on to its end: the setting filled, the flatbed's added.
        expected.push_back(expected.size() == 2 ? flatbed
                                                : flatbed + " (" + std::to_string(expected.size() - 1) + ")");
        ASSERT_TRUE(WaitUntil(
            [&] {
                return IsWindowEnabled(p.main) && !StatusDialog(p) &&
                       ListEntries(p.main, IDC_MAIN_SETTINGS).size() == expected.size();
            },
            kWait));
        ASSERT_TRUE(Settle(p.main));
        EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS), expected);
        EXPECT_EQ(SendMessageA(GetDlgItem(p.main, IDC_MAIN_SETTINGS), LB_GETCURSEL, 0, 0), 0)
            << "the tested setting stays selected";
        EXPECT_EQ(WindowText(GetDlgItem(p.main, IDC_MAIN_SCANNER)), "Road Flatbed");
        EXPECT_EQ(p.Texts().size(), expected.size() - 2)
            << "only the start questions, no dialog of the command";
        EXPECT_EQ(ReadTextFile(Cfg()), settings) << "nothing saved or deleted meanwhile";
    }
    CloseKeeping(p, Cfg(), settings);
}

// The status dialog's Cancel pressed during the last profile test (the
// layout test; on a feeder scanner the feeder's reset follows it) and after
// the test scan's last strip, while the dialog still shows: the Test ends
// as a cancel, "twntest.cfg" keeps every byte, no setting is added and no
// warning follows.
TEST_F(Road, ACancelAtTheEndOfTheProfileOrTheScanIsACancel) {
    struct Case {
        const char* name;
        std::string ini;
        const char* scanner;
        bool inScan;
    } cases[] = {
        {"layout test", SmallFlat(kSlowLayout), "Road Flatbed", false},
        {"layout test of a feeder scanner", std::string(kDuplex) + "[Faults]\r\n" + kSlowLayout,
         "Road Duplex", false},
        {"after the last strip", SmallFlat("Slow=CONTROL/PENDINGXFERS/ENDXFER\r\nSlowMs=2000\r\n"),
         "Road Flatbed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sources.Add("scanner", c.ini));
        ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
        ASSERT_TRUE(WriteTextFile(Cfg(), ""));
        sources.ClearLog();
        Program p(cfg);
        ASSERT_TRUE(p.ok);
        Choose(p.main, IDC_MAIN_SCANNER, c.scanner);
        const std::vector<std::string> before = ListEntries(p.main, IDC_MAIN_SETTINGS);
        ClickButton(p.main, IDC_MAIN_TEST);
        HWND status = nullptr;
        if (c.inScan) {
            ASSERT_TRUE(WaitUntil(
                [&] {
                    status = StatusDialog(p);
                    return status && Find(sources.Log(), 0, {"IMAGEMEMXFER GET", "XFERDONE"}) >= 0;
                },
                kWait));
        } else {
            status = WaitForStep(p, IDS_TEST_LAYOUT);
        }
        ASSERT_TRUE(status);
        ClickButton(status, IDCANCEL);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(p.main) && !StatusDialog(p); }, kWait));
        ASSERT_TRUE(Settle(p.main));
        EXPECT_EQ(ReadTextFile(Profiles()), kStoredProfiles) << "the stored profile, byte for byte";
        EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS), before) << "no setting added";
        EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START))) << "no warning";
        EXPECT_EQ(Find(sources.Log(), 0, {"USERINTERFACE ENABLEDS"}) >= 0, c.inScan) << "no test scan";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p.main, IDC_MAIN_SAVE_ALL))) << "nothing unsaved";
        ClickButton(p.main, IDCANCEL);
        ASSERT_TRUE(p.child.Wait(kWait));
    }
}

// A close taken during the profile stops the test at its next step: a
// WM_CLOSE or Cancel posted while the program is inside a slow test enables
// no source; after a forced end of the session during the resolution test
// (its failure shown), with the process left running, no triplet follows
// the manager's close. The program then closes with the files as they were.
TEST_F(Road, ACloseDuringTheProfileStopsItAtItsNextStep) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool failureShown;
    } cases[] = {
        {"WM_CLOSE in the layout test", WM_CLOSE, 0, false},
        {"Cancel in the layout test", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), false},
        {"forced end of the session in the resolution test", WM_ENDSESSION, TRUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ini =
            SmallFlat(c.failureShown ? "Fail=CONTROL/CAPABILITY/GET/ICAP_XRESOLUTION\r\n" : kSlowLayout);
        ASSERT_TRUE(sources.Add("flat", ini));
        ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
        ASSERT_TRUE(WriteTextFile(Cfg(), kSavedSetting));
        Program p(cfg, 0);
        ASSERT_TRUE(p.ok);
        const std::string settings = ReadTextFile(Cfg());
        sources.ClearLog();
        ClickButton(p.main, IDC_MAIN_TEST);
        HWND start = WaitForBox(p, Str(IDS_TEST_START));
        ASSERT_TRUE(start);
        PostMessageA(GetDlgItem(start, IDYES), BM_CLICK, 0, 0);
        if (c.failureShown) {
            HWND box =
                WaitForBox(p, Str(IDS_TEST_GET_FAILED) + " during the " + Str(IDS_TEST_RESOLUTION) + ".");
            ASSERT_TRUE(box);
            SendWithTimeout(p.main, c.message, c.wParam, 0);
            PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        } else {
            ASSERT_TRUE(WaitForStep(p, IDS_TEST_LAYOUT));
            PostMessageA(p.main, c.message, c.wParam, 0);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectClosedWithFilesAsTheyWere(p, settings));
        long closeDsm = -1;
        ASSERT_NO_FATAL_FAILURE(ExpectNoScanAndNothingAfterTheManagersClose(sources.Log(), &closeDsm));
    }
}

namespace {

// The window with the keyboard focus in the program's main thread.
HWND FocusOf(HWND main) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Waits until the Test has ended: the main window takes input, the status
// dialog has gone and the settings list holds count entries.
bool WaitForTestEnd(const Program& p, size_t count) {
    return WaitUntil(
        [&] {
            return IsWindowEnabled(p.main) && !StatusDialog(p) &&
                   ListEntries(p.main, IDC_MAIN_SETTINGS).size() == count;
        },
        kWait);
}

}  // namespace

// Keys and clicks that reach the main window's controls while the test scan
// is in its last triplets (the program inside them, its messages waiting),
// and a command posted then, do not act once the Test has ended: the Delete
// key in the settings list, clicks on Delete, Copy, Rename, Test and "Save
// all and close", the Delete command. The Test ends as ever (its setting
// filled, the flatbed's added), no dialog of theirs opens, no second Test
// starts, and "sorvane.cfg" keeps every byte.
TEST_F(Road, InputThatCameDuringATestDoesNotActAfterIt) {
    struct Case {
        const char* name;
        std::string ini;
        // The log line after which the program is inside the slow triplet.
        const char* after;
        const char* afterToo;
    } cases[] = {
        {"before the transfer's end", SmallFlat("Slow=CONTROL/PENDINGXFERS/ENDXFER\r\nSlowMs=1500\r\n"),
         "IMAGEMEMXFER GET", "XFERDONE"},
        {"before the source is disabled",
         SmallFlat("Slow=CONTROL/USERINTERFACE/DISABLEDS\r\nSlowMs=1500\r\n"), "PENDINGXFERS ENDXFER", ""},
    };
    const std::string flatbed = "Road Flatbed (" + Str(IDS_TEST_FLATBED_SUFFIX) + ")";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sources.Add("flat", c.ini));
        ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
        ASSERT_TRUE(WriteTextFile(Cfg(), kSavedSetting));
        sources.ClearLog();
        Program p(cfg);
        ASSERT_TRUE(p.ok);
        ASSERT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre("Office"));
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(p.main, IDC_MAIN_DELETE))) << "Office can be deleted";
        const std::string settings = ReadTextFile(Cfg());
        ClickButton(p.main, IDC_MAIN_TEST);
        ASSERT_TRUE(WaitUntil([&] { return Find(sources.Log(), 0, {c.after, c.afterToo}) >= 0; }, kWait));
        HWND list = GetDlgItem(p.main, IDC_MAIN_SETTINGS);
        PostMessageA(list, WM_KEYDOWN, VK_DELETE, 0x01530001);
        PostMessageA(list, WM_KEYUP, VK_DELETE, 0xC1530001);
        for (int id :
             {IDC_MAIN_DELETE, IDC_MAIN_COPY, IDC_MAIN_RENAME, IDC_MAIN_TEST, IDC_MAIN_SAVE_ALL_CLOSE})
            PostMessageA(GetDlgItem(p.main, id), BM_CLICK, 0, 0);
        PostMessageA(p.main, WM_COMMAND, MAKEWPARAM(IDC_MAIN_DELETE, BN_CLICKED),
                     (LPARAM)GetDlgItem(p.main, IDC_MAIN_DELETE));
        ASSERT_TRUE(WaitForTestEnd(p, 2));
        ASSERT_TRUE(Settle(p.main));
        EXPECT_THAT(ListEntries(p.main, IDC_MAIN_SETTINGS), ElementsAre("Office", flatbed));
        EXPECT_THAT(TopWindows(p.child.pid()), ElementsAre(p.main)) << "no copy or rename dialog";
        EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START))) << "no second Test";
        std::vector<std::string> log = sources.Log();
        long enable = Find(log, 0, {"USERINTERFACE ENABLEDS"});
        ASSERT_GE(enable, 0);
        EXPECT_EQ(Find(log, enable + 1, {"USERINTERFACE ENABLEDS"}), -1) << "one test scan";
        EXPECT_EQ(ReadTextFile(Cfg()), settings) << "nothing deleted or saved";
        CloseKeeping(p, Cfg(), settings);
    }
}

// A close that reaches the program while the test scan is being set up
// (after the profile, inside the scan's settings, before MSG_ENABLEDS): a
// WM_CLOSE posted, a forced end of the session sent, the end of the session
// sent while a source that pumps messages holds the program inside its
// triplet. No source is enabled, no triplet follows the manager's close, and
// the program closes with the files as they were.
TEST_F(Road, ACloseWhileTheTestScanIsSetUpEnablesNoSource) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool pumps;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0, false},
        {"forced end of the session", WM_ENDSESSION, TRUE, false},
        {"forced end of the session inside the source's triplet", WM_ENDSESSION, TRUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ini =
            SmallFlat(std::string("Slow=CONTROL/CAPABILITY/SET/ICAP_BITDEPTH\r\nSlowMs=1500\r\n") +
                      (c.pumps ? "SlowPumps=1\r\n" : ""));
        ASSERT_TRUE(sources.Add("flat", ini));
        ASSERT_TRUE(WriteTextFile(Profiles(), kStoredProfiles));
        ASSERT_TRUE(WriteTextFile(Cfg(), kSavedSetting));
        Program p(cfg);
        ASSERT_TRUE(p.ok);
        const std::string settings = ReadTextFile(Cfg());
        sources.ClearLog();
        ClickButton(p.main, IDC_MAIN_TEST);
        // The scan's settings are under way: the indicators are switched off
        // first, the slow bit depth comes after.
        ASSERT_TRUE(WaitUntil([&] { return Find(sources.Log(), 0, {"SET CAP_INDICATORS"}) >= 0; }, kWait));
        if (c.message == WM_CLOSE) {
            PostMessageA(p.main, c.message, c.wParam, 0);
        } else {
            // Not "abort if hung": the program is inside a slow triplet.
            DWORD_PTR answer = 0;
            ASSERT_TRUE(SendMessageTimeoutA(p.main, c.message, c.wParam, 0, SMTO_NORMAL, kWait, &answer))
                << "handled";
            EXPECT_EQ(ReadTextFile(Profiles()), kStoredProfiles) << "put back before the process may end";
        }
        ASSERT_NO_FATAL_FAILURE(ExpectClosedWithFilesAsTheyWere(p, settings));
        std::vector<std::string> log = sources.Log();
        long closeDsm = -1;
        ASSERT_NO_FATAL_FAILURE(ExpectNoScanAndNothingAfterTheManagersClose(log, &closeDsm));
        EXPECT_GT(closeDsm, Find(log, 0, {"IDENTITY CLOSEDS"}));
    }
}

// A test scan that does not end as the standard has it is a failed scan,
// with its warning: a source that refuses MSG_ENDXFER or MSG_DISABLEDS (the
// session is then taken down as far as the manager allows: the reset, the
// source's and the manager's close are tried), and a memory transfer that
// the source ends with TWRC_XFERDONE before the image's last row. The
// profile is written with grade 1, no setting is added, the tested setting
// is not made valid, and the program stays usable.
TEST_F(Road, AScanThatDoesNotEndAsItShouldFailsTheTestWithItsWarning) {
    struct Case {
        const char* name;
        const char* faults;
        // Triplets tried after the refusal, in order (none for a short scan).
        std::vector<const char*> tried;
    } cases[] = {
        {"ENDXFER refused",
         "Fail=CONTROL/PENDINGXFERS/ENDXFER\r\n",
         {"PENDINGXFERS RESET", "IDENTITY CLOSEDS", "PARENT CLOSEDSM"}},
        {"DISABLEDS refused",
         "Fail=CONTROL/USERINTERFACE/DISABLEDS\r\n",
         {"IDENTITY CLOSEDS", "PARENT CLOSEDSM"}},
        {"a transfer ended early", "DoneAfterStrips=2\r\nStripRows=20\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sources.Add("flat", SmallFlat(c.faults)));
        DeleteFileA(Profiles().c_str());
        ASSERT_TRUE(WriteTextFile(Cfg(), ""));
        sources.ClearLog();
        Program p(cfg);
        ASSERT_TRUE(p.ok);
        Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
        ClickButton(p.main, IDC_MAIN_TEST);
        ASSERT_TRUE(p.boxes->WaitForBoxes(2, kWait));
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(p.main) && !StatusDialog(p); }, kWait));
        ASSERT_TRUE(Settle(p.main));
        EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START), Str(IDS_TEST_NOT_PROFILED)));
        std::vector<std::string> log = sources.Log();
        long transfer = Find(log, 0, {"IMAGEMEMXFER GET", "XFERDONE"});
        ASSERT_GE(transfer, 0) << "the transfer came to its end";
        if (std::string(c.faults).find("DoneAfterStrips") != std::string::npos) {
            long strips = 0;
            for (const std::string& line : log) strips += line.find("IMAGEMEMXFER GET") != std::string::npos;
            EXPECT_EQ(strips, 2) << "ended by the source at its second strip";
        }
        long at = transfer;
        for (const char* triplet : c.tried) {
            long next = Find(log, at + 1, {triplet});
            EXPECT_GT(next, at) << triplet << " is tried";
            if (next > at) at = next;
        }
        EXPECT_EQ(ListEntries(p.main, IDC_MAIN_SETTINGS).size(), 1u) << "a failed scan makes no settings";
        std::vector<std::string> profiles = SectionNames(Profiles());
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(Key(Profiles(), profiles[0], "Grade"), "1");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p.main, IDC_MAIN_RESOLUTION))) << "not a valid setting";
        ClickButton(p.main, IDC_MAIN_SAVE_ALL_CLOSE);
        DWORD code = 1;
        ASSERT_TRUE(p.child.Wait(kWait, &code));
        EXPECT_EQ(code, 0u);
    }
}

// After a Test, finished or declined, the Test button has the keyboard
// focus: Space and then Enter on it start the next Test.
TEST_F(Road, AfterATestTheFocusIsOnTestAndItsKeysWork) {
    struct Case {
        const char* name;
        int answer;
    } cases[] = {
        {"finished", IDYES},
        {"declined", IDNO},
    };
    ASSERT_TRUE(sources.Add("flat", SmallFlat("")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(Profiles().c_str());
        ASSERT_TRUE(WriteTextFile(Cfg(), ""));
        Program p(cfg, c.answer);
        ASSERT_TRUE(p.ok);
        Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
        HWND test = GetDlgItem(p.main, IDC_MAIN_TEST);
        ClickButton(p.main, IDC_MAIN_TEST);
        size_t entries = 1;
        struct Key {
            UINT vk;
            LPARAM down, up;
        } const keys[] = {{VK_SPACE, 0x00390001, (LPARAM)0xC0390001},
                          {VK_RETURN, 0x001C0001, (LPARAM)0xC01C0001}};
        for (size_t round = 0; round <= 2; ++round) {
            SCOPED_TRACE("Test " + std::to_string(round + 1));
            ASSERT_TRUE(p.boxes->WaitForBoxes(round + 1, kWait));
            // A finished Test adds the flatbed's setting (numbered from the second on).
            if (c.answer == IDYES) entries = round + 2;
            ASSERT_TRUE(WaitForTestEnd(p, entries));
            ASSERT_TRUE(Settle(p.main));
            // Another program on the shared display may have taken the
            // foreground since: the dialog gets its focus back as it is
            // activated again.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    if (FocusOf(p.main) == test) return true;
                    SetForegroundWindow(p.main);
                    Settle(p.main);
                    return FocusOf(p.main) == test;
                },
                5000))
                << "focus " << FocusOf(p.main);
            if (round == 2) break;
            PostMessageA(test, WM_KEYDOWN, keys[round].vk, keys[round].down);
            PostMessageA(test, WM_KEYUP, keys[round].vk, keys[round].up);
        }
        EXPECT_EQ(p.Texts().size(), 3u) << "three Tests, one by the button and one by each key";
    }
}

namespace {

const WPARAM kHelpCommand = MAKEWPARAM(0xE146, BN_CLICKED);  // the dialog's Help

struct HelpBoxLook {
    DWORD own, program;
    HWND found;
};
BOOL CALLBACK LookForHelpBox(HWND h, LPARAM l) {
    HelpBoxLook& k = *reinterpret_cast<HelpBoxLook*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != k.own && pid != k.program && IsWindowVisible(h) && ClassName(h) == "#32770" &&
        ControlText(h, 0xFFFF).find("sorvane.hlp") != std::string::npos)
        k.found = h;
    return k.found == nullptr;
}

// The help viewer's box that says it cannot find the program's help file:
// a dialog of another process than the program's and the test's.
HWND FindHelpBox(const Program& p) {
    HelpBoxLook look = {GetCurrentProcessId(), p.child.pid(), nullptr};
    EnumWindows(LookForHelpBox, (LPARAM)&look);
    return look.found;
}

// A dialog of the program other than its main window, its status dialog and
// its message boxes (the start question, which the watcher answers).
HWND FindOtherDialog(const Program& p) {
    for (HWND h : TopWindows(p.child.pid()))
        if (h != p.main && !GetDlgItem(h, IDC_STATUS_PERCENT) && !GetDlgItem(h, halvohook::kBoxIconId))
            return h;
    return nullptr;
}

HWND ActiveOf(HWND main) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) ? info.hwndActive : nullptr;
}

}  // namespace

// Help shows the help viewer (under Wine its box saying that the file
// cannot be found); once that box is answered the main dialog is active
// again, its control with the focus as before, so a keyboard user goes on.
TEST_F(Road, AfterHelpTheMainDialogIsActiveAgain) {
    ASSERT_TRUE(sources.Add("flat", SmallFlat("")));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    HWND list = GetDlgItem(p.main, IDC_MAIN_SETTINGS);
    PostMessageA(p.main, WM_NEXTDLGCTL, (WPARAM)list, TRUE);
    ASSERT_TRUE(Settle(p.main));
    ASSERT_EQ(FocusOf(p.main), list);
    PostMessageA(p.main, WM_COMMAND, kHelpCommand, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindHelpBox(p)) != nullptr; }, kWait));
    PostMessageA(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, kWait));
    ASSERT_TRUE(Settle(p.main));
    EXPECT_TRUE(WaitUntil([&] { return ActiveOf(p.main) == p.main && FocusOf(p.main) == list; }, kWait))
        << "active " << ActiveOf(p.main) << ", focus " << FocusOf(p.main) << ", foreground "
        << GetForegroundWindow() << " " << ClassName(GetForegroundWindow()) << " '"
        << WindowText(GetForegroundWindow()) << "' visible " << IsWindowVisible(GetForegroundWindow());
}

// The About item and Help, posted while a Test runs (inside its profile,
// and again in the test scan's last triplet, where they wait until the
// Test has ended), are refused: no About box and no help viewer while the
// scanner is open, none after the Test, and the Test ends as ever. Both
// slow triplets are in the one list the source reads (a second "Slow" key
// would not count), and take two seconds, so that the second posts arrive
// inside the last one even on a machine loaded past its cores.
TEST_F(Road, AboutAndHelpAreRefusedWhileATestRuns) {
    ASSERT_TRUE(sources.Add(
        "flat", SmallFlat("Slow=IMAGE/IMAGELAYOUT/GET,CONTROL/PENDINGXFERS/ENDXFER\r\nSlowMs=2000\r\n")));
    Program p(cfg);
    ASSERT_TRUE(p.ok);
    Choose(p.main, IDC_MAIN_SCANNER, "Road Flatbed");
    sources.ClearLog();
    int helpBoxes = 0, dialogs = 0;
    // Answers what should never come, so that a fault shows as a count.
    auto answerStrays = [&] {
        if (HWND box = FindHelpBox(p)) {
            ++helpBoxes;
            PostMessageA(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
            WaitUntil([&] { return !IsWindow(box); }, kWait);
        }
        if (HWND dialog = FindOtherDialog(p)) {
            ++dialogs;
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            WaitUntil([&] { return !IsWindow(dialog); }, kWait);
        }
    };
    ClickButton(p.main, IDC_MAIN_TEST);
    ASSERT_TRUE(WaitForStep(p, IDS_TEST_LAYOUT));
    PostMessageA(p.main, WM_SYSCOMMAND, 0x10, 0);
    PostMessageA(p.main, WM_COMMAND, kHelpCommand, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            answerStrays();
            return Find(sources.Log(), 0, {"IMAGEMEMXFER GET", "XFERDONE"}) >= 0;
        },
        kWait));
    PostMessageA(p.main, WM_SYSCOMMAND, 0x10, 0);
    PostMessageA(p.main, WM_COMMAND, kHelpCommand, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            answerStrays();
            return IsWindowEnabled(p.main) && !StatusDialog(p) &&
                   ListEntries(p.main, IDC_MAIN_SETTINGS).size() == 2;
        },
        kWait));
    ASSERT_TRUE(Settle(p.main));
    // Time for a viewer that was started to show its box.
    Sleep(1000);
    answerStrays();
    EXPECT_EQ(helpBoxes, 0) << "no help viewer";
    EXPECT_EQ(dialogs, 0) << "no About box";
    EXPECT_THAT(p.Texts(), ElementsAre(Str(IDS_TEST_START)));
}
