// The capability profiler against the virtual scanner: the profiles of a
// flatbed, a feeder-only and a flatbed-and-feeder scanner written to
// "twntest.cfg" and read back, the triplets of each road, the crash section
// of a run whose driver killed the process, cancels, and the section names.
#include "scanner/twain/tests/acquirekit.h"
#include "scanner/twain/twprofiler.h"
#include "shared/dialogs/sharedcfg.h"
#include "tools/testkit/testkit.h"
#include <gmock/gmock.h>

using namespace twtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One configuration directory for the whole program: the shared
// configuration is loaded once per process. A child started by RunChild
// uses its parent's (named by the product key it inherits).
class ConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char key[256] = "";
        if (!IsChild() || !GetEnvironmentVariableA("HALVO_PRODUCT_KEY", key, sizeof key)) {
            cfg_.reset(new testkit::ConfigFixture);
            cfg_->MakeStandard();
            SetEnvironmentVariableA("HALVO_PRODUCT_KEY", cfg_->productKey().c_str());
        }
        LoadSharedConfig(0);
    }
    void TearDown() override { cfg_.reset(); }

private:
    std::unique_ptr<testkit::ConfigFixture> cfg_;
};

::testing::Environment* const g_configEnvironment =
    ::testing::AddGlobalTestEnvironment(new ConfigEnvironment);

const char kFlatbedOnly[] =
    "[Device]\r\nFlatbed=1\r\nFeeder=0\r\n"
    "[Flatbed]\r\nWidth=8.5\r\nHeight=11.5\r\nXNative=600\r\nYNative=1200\r\nPixelTypes=0,1,2\r\n"
    "Resolutions=enum:75,150,300,600\r\n";
const char kFeederOnly[] =
    "[Device]\r\nFlatbed=0\r\nFeeder=1\r\n"
    "[Flatbed]\r\nWidth=8.5\r\nHeight=11.5\r\nXNative=600\r\nYNative=600\r\nPixelTypes=0,1,2\r\n"
    "Resolutions=enum:75,150,300,600\r\n"
    "[Feeder]\r\nWidth=8.5\r\nHeight=14\r\nXNative=300\r\nYNative=300\r\nPixelTypes=0,1\r\n"
    "Resolutions=enum:100,200,300\r\n";
const char kBoth[] =
    "[Device]\r\nFlatbed=1\r\nFeeder=1\r\n"
    "[Flatbed]\r\nWidth=8.5\r\nHeight=11.5\r\nXNative=600\r\nYNative=600\r\nPixelTypes=0,1,2\r\n"
    "Resolutions=enum:75,150,300,600\r\n"
    "[Feeder]\r\nWidth=8.5\r\nHeight=14\r\nXNative=300\r\nYNative=300\r\nPixelTypes=0,1\r\n"
    "Resolutions=enum:100,200,300\r\n";

// The file's sections as "key=value" lines.
std::vector<std::string> SectionLines(const std::string& section) {
    std::vector<char> buf(32768);
    DWORD n = GetPrivateProfileSectionA(section.c_str(), buf.data(), (DWORD)buf.size(),
                                        TwainTestFilePath().c_str());
    std::vector<std::string> out;
    for (const char* p = buf.data(); p < buf.data() + n && *p; p += strlen(p) + 1) out.push_back(p);
    return out;
}

// A profiler whose questions a test answers.
class TestProfiler : public CTwProfiler {
public:
    int AskAfterCrash() override {
        ++crashQuestions;
        return crashAnswer;
    }
    int GetScanType() override { return scanType; }
    int IsCancelled() override {
        return cancelledInScan || left || (cancelAtPoll >= 0 && ++polls > cancelAtPoll);
    }
    void SetProgress(int percent, int step) override {
        progress.push_back(percent);
        // As a handler would whose process is about to end.
        if (percent == leaveAtPercent) {
            LeaveFileAsFound();
            left = true;
            fileWhenLeft = testkit::ReadTextFile(TwainTestFilePath());
        }
    }
    int RunScanTest() override {
        ++scanTests;
        // The user's Cancel during the scan: the scan fails, and the cancel
        // holds from then on.
        if (cancelInScan) cancelledInScan = true;
        return cancelInScan ? 0 : 1;
    }

    int crashAnswer = 2;
    int crashQuestions = 0;
    int scanType = 0;
    int cancelAtPoll = -1;
    int polls = 0;
    int scanTests = 0;
    bool cancelInScan = false;
    bool cancelledInScan = false;
    int leaveAtPercent = -1;
    bool left = false;
    std::string fileWhenLeft;
    std::vector<int> progress;
};

// A device "Small" open in state 4.
struct Opened {
    explicit Opened(const std::string& ini) : session(Device(ini)) {
        DeleteFileA(TwainTestFilePath().c_str());
        ok = session.Open();
    }
    AcquireSession session;
    bool ok = false;
};

}  // namespace

TEST(Profiler, AFlatbedScannerSendsItsRoadAndWritesEveryKey) {
    Opened o(kFlatbedOnly);
    ASSERT_TRUE(o.ok);
    size_t mark = o.session.dir.Log().size();
    TestProfiler p;
    EXPECT_EQ(p.Run(o.session.identity), 1);
    EXPECT_EQ(CTwDsm::GetState(), 4) << "the source stays open for its owner";
    EXPECT_THAT(
        Triplets(o.session.dir.LogFrom(mark)),
        ElementsAre("CAPABILITY GETCURRENT CAP_FEEDERENABLED", "CAPABILITY GET CAP_FEEDERENABLED",
                    "CAPABILITY SET ICAP_UNITS",
                    // the feeder test: neither value is taken
                    "CAPABILITY SET CAP_FEEDERENABLED", "CAPABILITY SET CAP_FEEDERENABLED",
                    "CAPABILITY GET ICAP_XNATIVERESOLUTION", "CAPABILITY GET ICAP_YNATIVERESOLUTION",
                    "CAPABILITY GET ICAP_PHYSICALWIDTH", "CAPABILITY GET ICAP_PHYSICALHEIGHT",
                    // pixel types
                    "CAPABILITY GET ICAP_PIXELTYPE", "CAPABILITY GETDEFAULT ICAP_PIXELTYPE",
                    "CAPABILITY GETCURRENT ICAP_PIXELTYPE",
                    // resolutions: each pixel type in turn, the first one put back
                    "CAPABILITY GET ICAP_PIXELTYPE", "CAPABILITY GETCURRENT ICAP_PIXELTYPE",
                    "CAPABILITY SET ICAP_PIXELTYPE", "CAPABILITY GET ICAP_XRESOLUTION",
                    "CAPABILITY GETDEFAULT ICAP_XRESOLUTION", "CAPABILITY GETCURRENT ICAP_XRESOLUTION",
                    "CAPABILITY SET ICAP_XRESOLUTION", "CAPABILITY SET ICAP_PIXELTYPE",
                    "CAPABILITY GET ICAP_XRESOLUTION", "CAPABILITY SET ICAP_PIXELTYPE",
                    "CAPABILITY GET ICAP_XRESOLUTION", "CAPABILITY SET ICAP_PIXELTYPE",
                    // the layout of the whole bed
                    "CAPABILITY SET CAP_FEEDERENABLED", "IMAGELAYOUT GET", "IMAGELAYOUT SET",
                    "IMAGELAYOUT GET", "IMAGELAYOUT SET"));
    EXPECT_EQ(p.scanTests, 1);
    EXPECT_EQ(TwProfileSectionName(o.session.identity), "Halvo TestVirtual ScannerSmall,1.0");
    EXPECT_THAT(SectionLines(TwProfileSectionName(o.session.identity)),
                ElementsAre("Version=Version 8", "Grade=3", "ScanType=0", "PixAdf=0", "ResPix=0", "HasAdf=0",
                            "HasFB=1", "FBMaxX=8.500000", "FBMaxY=11.500000", "FBOptX=600.000000",
                            "FBOptY=200.000000", "BackColor=1"))
        << "an optical resolution above 600 becomes 200";
    EXPECT_THAT(SectionLines(TwCrashSectionName(o.session.identity)), IsEmpty()) << "the crash section went";
    EXPECT_THAT(p.progress, ElementsAre(13, 26, 39, 78, 0, 33, 41, 50, 58, 66, 75, 83, 91, 100));
}

TEST(Profiler, EachKindOfScannerIsProfiledAndReadBack) {
    struct Case {
        const char* name;
        const char* ini;
        int hasFeeder, hasFlatbed, pixAdf;
        float fbWidth, fbHeight, fbOpt, adfWidth, adfHeight, adfOpt;
    } cases[] = {
        {"flatbed", kFlatbedOnly, 0, 1, 0, 8.5f, 11.5f, 600, 8.5f, 11.5f, 600},
        // The flatbed values of a feeder-only scanner are the feeder's.
        {"feeder only", kFeederOnly, 1, 0, 0, 8.5f, 14, 300, 8.5f, 14, 300},
        {"both", kBoth, 1, 1, 1, 8.5f, 11.5f, 600, 8.5f, 14, 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Opened o(k.ini);
        ASSERT_TRUE(o.ok);
        TestProfiler p;
        p.Run(o.session.identity);
        EXPECT_EQ(p.GetGrade(), 3);
        EXPECT_EQ(p.HasFeeder(), k.hasFeeder);
        EXPECT_EQ(p.HasFlatbed(), k.hasFlatbed);
        EXPECT_EQ(p.PixelTypesDiffer(), k.pixAdf);
        std::vector<std::string> lines = SectionLines(TwProfileSectionName(o.session.identity));
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("Adf", 0) == 0; }),
                  k.hasFeeder ? 4 : 0);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("FB", 0) == 0; }),
                  k.hasFlatbed ? 4 : 0);
        CTwProfiler read;
        ASSERT_TRUE(read.IsProfileFor(o.session.identity));
        EXPECT_EQ(read.GetGrade(), 3);
        EXPECT_EQ(read.HasFeeder(), k.hasFeeder);
        EXPECT_EQ(read.HasFlatbed(), k.hasFlatbed);
        EXPECT_EQ(read.PixelTypesDiffer(), k.pixAdf);
        EXPECT_EQ(read.FlatbedWidth(), k.fbWidth);
        EXPECT_EQ(read.FlatbedHeight(), k.fbHeight);
        EXPECT_EQ(read.FlatbedOpticalX(), k.fbOpt);
        EXPECT_EQ(read.FeederWidth(), k.adfWidth);
        EXPECT_EQ(read.FeederHeight(), k.adfHeight);
        EXPECT_EQ(read.FeederOpticalX(), k.adfOpt);
        EXPECT_EQ(read.GetBackColor(), 1);
    }
}

TEST(Profiler, ResolutionsThatDifferByPixelTypeAreFoundByTryingEachType) {
    struct Case {
        const char* extra;
        int differ;
        float smallest, largest;
    } cases[] = {
        {"", 0, 75, 600},
        {"Resolutions2=enum:75,150,300,600,1200\r\n", 1, 75, 1200},
        {"Resolutions0=enum:75,150,300,500\r\n", 1, 75, 600},
        {"Resolutions1=enum:50,150,300,600\r\n", 1, 50, 600},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.extra);
        Opened o(std::string(kFlatbedOnly) + k.extra);
        ASSERT_TRUE(o.ok);
        TestProfiler p;
        p.Run(o.session.identity);
        EXPECT_EQ(p.GetGrade(), 3);
        EXPECT_EQ(p.ResolutionsDiffer(), k.differ);
        EXPECT_EQ(p.SmallestResolution(), k.smallest);
        EXPECT_EQ(p.LargestResolution(), k.largest);
        // The pixel type the source had before is its type again.
        CTwCapability cap;
        ASSERT_TRUE(o.session.source.GetCapability(cap, ICAP_PIXELTYPE, MSG_GETCURRENT));
        CContainerLong type;
        ASSERT_TRUE(type.Crack(cap.Container()));
        EXPECT_EQ(type.Value(), TWPT_BW);
    }
}

// Sizes and resolutions the source does not answer, and those it answers as
// 0 (a width of 0 would leave the test scan without a frame), are not
// reported: the defaults stand in and the grade is 2.
TEST(Profiler, UnansweredSizesTakeTheDefaultsAndGradeTwo) {
    struct Case {
        const char* faults;
        float width, height;
    } cases[] = {
        {"RefuseCaps=ICAP_XNATIVERESOLUTION,ICAP_YNATIVERESOLUTION\r\n", 8.5f, 11.5f},
        // The defaults (8.5 x 14) stand in; the layout test then finds the
        // largest frame the source takes.
        {"ZeroSizes=1\r\n", 8.5f, 11.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Opened o(std::string(kFlatbedOnly) + "[Faults]\r\n" + c.faults);
        ASSERT_TRUE(o.ok);
        TestProfiler p;
        p.Run(o.session.identity);
        EXPECT_EQ(p.GetGrade(), 2);
        EXPECT_EQ(p.FlatbedOpticalX(), 120);
        EXPECT_EQ(p.FlatbedOpticalY(), 120) << "FillDefaults keeps 120";
        EXPECT_EQ(p.FlatbedWidth(), c.width);
        EXPECT_EQ(p.FlatbedHeight(), c.height);
    }
}

// A cancel at any step, after the last test and in the test scan writes
// nothing: the file is as it was, byte for byte, also one that the profile
// functions would write otherwise (a comment, blanks, an empty line).
TEST(Profiler, ACancelLeavesTheOlderProfileAsItWas) {
    Opened o(kFlatbedOnly);
    ASSERT_TRUE(o.ok);
    TestProfiler first;
    first.scanType = 2;
    first.Run(o.session.identity);
    const std::string section = TwProfileSectionName(o.session.identity);
    ASSERT_THAT(SectionLines(section), ::testing::Contains("ScanType=2"));
    const std::string path = TwainTestFilePath();
    ASSERT_TRUE(testkit::WriteTextFile(
        path, testkit::ReadTextFile(path) + "\r\n; the user's own note\r\n[Other]\r\nkey = value\r\n\r\n"));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    const std::string before = testkit::ReadTextFile(path);
    struct Case {
        const char* when;
        int cancelAtPoll;
        bool inScan;
        int scanTests;
    } cases[] = {
        {"before the tests", 0, false, 0},
        {"during the tests", 3, false, 0},
        // Polls: the start, the feeder, two flatbed steps, three tests, then
        // the one after the tests.
        {"after the last test", 7, false, 0},
        {"in the test scan", -1, true, 1},
        {"left at the flatbed's size", -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        TestProfiler cancelled;
        cancelled.scanType = 3;
        cancelled.cancelAtPoll = c.cancelAtPoll;
        cancelled.cancelInScan = c.inScan;
        if (c.cancelAtPoll < 0 && !c.inScan) cancelled.leaveAtPercent = 39;
        cancelled.Run(o.session.identity);
        if (cancelled.leaveAtPercent >= 0) {
            EXPECT_TRUE(cancelled.left);
            EXPECT_EQ(cancelled.fileWhenLeft, before) << "as it was at once, and nothing written after";
        }
        EXPECT_TRUE(cancelled.WasCancelled());
        EXPECT_EQ(cancelled.scanTests, c.scanTests);
        EXPECT_EQ(testkit::ReadTextFile(path), before) << "no partial keys, no grade, no crash section";
        EXPECT_THAT(SectionLines(section), ::testing::Contains("Grade=3"));
    }
    // Without an older profile a cancelled run leaves no section behind.
    DeleteFileA(TwainTestFilePath().c_str());
    TestProfiler cancelled;
    cancelled.cancelAtPoll = 1;
    cancelled.Run(o.session.identity);
    EXPECT_THAT(SectionLines(section), IsEmpty());
    CTwProfiler read;
    EXPECT_FALSE(read.IsProfileFor(o.session.identity));
}

TEST(Profiler, ADriverThatKillsTheProcessIsFoundOnTheNextRun) {
    const std::string crashing = std::string(kFlatbedOnly) +
                                 "[Faults]\r\nCrash=CONTROL/CAPABILITY/GET/ICAP_PIXELTYPE\r\nCrashAt=1\r\n";
    if (IsChild()) {
        // The directory of the parent's devices, named by the environment.
        ParentWindow parent;
        CTwSourceManager manager;
        ASSERT_TRUE(manager.OpenManager(parent.hwnd()));
        TW_IDENTITY id = {};
        TwSetText(id.ProductName, "Small");
        ASSERT_TRUE(manager.OpenSource(&id));
        TestProfiler p;
        p.Run(id);
        FinishChild();  // reached only when the driver did not kill the process
        return;
    }
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", Device(crashing)));
    DeleteFileA(TwainTestFilePath().c_str());
    std::vector<std::pair<std::string, std::string>> env = dir.Environment();
    char key[256] = "";
    GetEnvironmentVariableA("HALVO_PRODUCT_KEY", key, sizeof key);
    env.push_back({"HALVO_PRODUCT_KEY", key});
    DWORD code = 0;
    ASSERT_TRUE(RunChild(CurrentTestName(), env, 60000, &code));
    EXPECT_EQ(code, (DWORD)EXCEPTION_ACCESS_VIOLATION) << "the process died in the driver";
    // The identity the manager gives the device.
    ParentWindow parent;
    CTwSourceManager manager;
    ASSERT_TRUE(dir.Configure("small", Device(kFlatbedOnly)));
    ASSERT_TRUE(manager.OpenManager(parent.hwnd()));
    TW_IDENTITY id = {};
    TwSetText(id.ProductName, "Small");
    ASSERT_TRUE(manager.OpenSource(&id));
    const std::string crashSection = TwCrashSectionName(id), section = TwProfileSectionName(id);
    EXPECT_THAT(SectionLines(crashSection), ElementsAre("TestNum=PixTypeTest")) << "the step it died in";
    EXPECT_THAT(SectionLines(section), ElementsAre("ScanTypeOnly=1", "ScanType=0")) << "the partial profile";
    const std::string fileAfterCrash = testkit::ReadTextFile(TwainTestFilePath());

    // Skipped: a minimal profile, no triplet to the driver, the marker kept.
    size_t mark = dir.Log().size();
    TestProfiler skip;
    skip.Run(id);
    EXPECT_EQ(skip.crashQuestions, 1);
    EXPECT_EQ(skip.GetGrade(), 1);
    EXPECT_THAT(Triplets(dir.LogFrom(mark)), IsEmpty());
    EXPECT_THAT(SectionLines(section),
                ElementsAre("ScanTypeOnly=1", "ScanType=0", "Version=Version 8", "Grade=1"));
    EXPECT_THAT(SectionLines(crashSection), ElementsAre("TestNum=PixTypeTest")) << "asked again next time";
    CTwProfiler minimal;
    EXPECT_TRUE(minimal.IsProfileFor(id));
    EXPECT_EQ(minimal.GetGrade(), 1) << "a profile, but not a usable one";

    // Tested again: a whole profile, and the marker gone.
    testkit::WriteTextFile(TwainTestFilePath(), fileAfterCrash);
    TestProfiler again;
    again.crashAnswer = 0;
    again.Run(id);
    EXPECT_EQ(again.crashQuestions, 1);
    EXPECT_EQ(again.GetGrade(), 3);
    EXPECT_THAT(SectionLines(crashSection), IsEmpty());
    EXPECT_THAT(SectionLines(section), ::testing::Not(::testing::Contains("ScanTypeOnly=1")));
    EXPECT_THAT(SectionLines(section), ::testing::Contains("Grade=3"));
    manager.CloseSource();
    manager.CloseManager();
}

TEST(Profiler, SectionNamesComeFromTheIdentityCleanedAndBounded) {
    struct Case {
        const char *manufacturer, *family, *product;
        TW_UINT16 major, minor;
        const char* section;
    } cases[] = {
        {"Acme", "Scan", "X1", 2, 1, "AcmeScanX1,2.1"},
        {"[Acme]", "Sc\r\nan", "X=1;", 10, 0, "(Acme)Sc  anX=1;,10.0"},
        {"  Lead", "", "Trail  ", 1, 0, "LeadTrail  ,1.0"},
    };
    for (const Case& k : cases) {
        TW_IDENTITY id = {};
        TwSetText(id.Manufacturer, k.manufacturer);
        TwSetText(id.ProductFamily, k.family);
        TwSetText(id.ProductName, k.product);
        id.Version.MajorNum = k.major;
        id.Version.MinorNum = k.minor;
        EXPECT_EQ(TwProfileSectionName(id), k.section);
        EXPECT_EQ(TwCrashSectionName(id), std::string("CrashKey") + k.section);
    }
    // Fields without a terminator give 33 characters each.
    TW_IDENTITY full;
    memset(&full, 'M', sizeof full);
    full.Version.MajorNum = 1;
    full.Version.MinorNum = 2;
    EXPECT_EQ(TwProfileSectionName(full), std::string(99, 'M') + ",1.2");
}

// "=" and ";" stay in a section name: the line of a section begins with "[",
// so neither ends the name nor makes the line a comment, and sections the
// file holds under such names are found again.
TEST(Profiler, SectionsOfIdentitiesWithEqualsAndSemicolonsAreFoundAgain) {
    // More keys of the device's [Identity].
    Opened o(std::string("Manufacturer=;Scan=Works\r\nProductFamily=A;B=C\r\n") + kFlatbedOnly);
    ASSERT_TRUE(o.ok);
    const TW_IDENTITY& id = o.session.identity;
    const std::string section = ";Scan=WorksA;B=CSmall,1.0";
    ASSERT_EQ(TwProfileSectionName(id), section);
    TestProfiler p;
    p.Run(id);
    ASSERT_EQ(p.GetGrade(), 3);
    EXPECT_NE(testkit::ReadTextFile(TwainTestFilePath()).find("[" + section + "]\r\n"), std::string::npos);
    std::vector<char> names(4096);
    GetPrivateProfileSectionNamesA(names.data(), (DWORD)names.size(), TwainTestFilePath().c_str());
    EXPECT_STREQ(names.data(), section.c_str()) << "the only section, named whole";
    CTwProfiler read;
    ASSERT_TRUE(read.IsProfileFor(id));
    EXPECT_EQ(read.GetGrade(), 3);
    EXPECT_EQ(read.FlatbedWidth(), 8.5f);

    // A crash section written by hand under such a name is found too.
    testkit::WriteTextFile(TwainTestFilePath(), "[CrashKey" + section + "]\r\nTestNum=ResTest\r\n");
    TestProfiler after;
    after.Run(id);
    EXPECT_EQ(after.crashQuestions, 1);
    EXPECT_EQ(after.GetGrade(), 1);
    EXPECT_THAT(SectionLines("CrashKey" + section), ElementsAre("TestNum=ResTest"));
}

TEST(Profiler, AProfileOfAnotherVersionCountsAsAbsent) {
    TW_IDENTITY id = {};
    TwSetText(id.ProductName, "Old");
    DeleteFileA(TwainTestFilePath().c_str());
    const std::string section = TwProfileSectionName(id);
    const std::string path = TwainTestFilePath();
    struct Case {
        const char* version;
        const char* grade;
        bool found;
    } cases[] = {{"Version 8", "3", true},
                 {"Version 7", "3", false},
                 {nullptr, "3", false},
                 {"Version 8", nullptr, false}};
    for (const Case& k : cases) {
        WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
        if (k.version) WritePrivateProfileStringA(section.c_str(), "Version", k.version, path.c_str());
        if (k.grade) WritePrivateProfileStringA(section.c_str(), "Grade", k.grade, path.c_str());
        WritePrivateProfileStringA(section.c_str(), "HasFB", "1", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "HasAdf", "0", path.c_str());
        WritePrivateProfileStringA(section.c_str(), "FBOptX", "300", path.c_str());
        CTwProfiler p;
        EXPECT_EQ(p.IsProfileFor(id) != 0, k.found) << (k.version ? k.version : "(none)");
        if (k.found) {
            EXPECT_EQ(p.FlatbedOpticalX(), 300);
            EXPECT_EQ(p.FeederOpticalX(), 300) << "no feeder: its values are the flatbed's";
        }
    }
}
