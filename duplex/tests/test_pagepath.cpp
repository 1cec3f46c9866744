// The paper-path flags made from the answers, and the printer settings file
// that keeps them: every combination of answers, storing and removing in
// configuration directories of the tests' own, and the ways a write fails.
#include <gtest/gtest.h>
#include "duplex/dupwiz.h"
#include "duplex/resource.h"
#include "duplex/tests/dupfixture.h"
#include "shared/dialogs/sharedcfg.h"
#include "tools/testkit/testkit.h"
#include <cstring>

using namespace testkit;

namespace {

struct Answers {
    int faceDown, topPage, bothSides, arrowPage, bPage, abPages;
    const char* configurations;  // "PagePath Configurations": F0 F1 F2 F8 F7
    const char* section;         // "PagePath Section": F3 to F9
};

// Every combination of the answers that the pages can give, with the two
// strings that must be stored for it. Answers of pages off the path are 0.
// clang-format off
const Answers kAnswers[] = {
    // face down, top page, both sides, arrow page, B page, AB pages; the two strings
    {0, 1, 1, 1, 1, 0, "01110", "0101010"},
    {0, 1, 1, 1, 2, 0, "00110", "0011011"},
    {0, 1, 1, 1, 3, 0, "01111", "0101110"},
    {0, 1, 1, 1, 4, 0, "00111", "0011111"},
    {0, 1, 1, 2, 1, 0, "00110", "0011011"},
    {0, 1, 1, 2, 2, 0, "01110", "0101010"},
    {0, 1, 1, 2, 3, 0, "00111", "0011111"},
    {0, 1, 1, 2, 4, 0, "01111", "0101110"},
    {0, 1, 0, 0, 0, 1, "00100", "0101000"},
    {0, 1, 0, 0, 0, 2, "00101", "0101100"},
    {0, 1, 0, 0, 0, 3, "00100", "0101000"},
    {0, 1, 0, 0, 0, 4, "00101", "0101100"},
    {0, 1, 0, 0, 0, 5, "01100", "0011001"},
    {0, 1, 0, 0, 0, 6, "01101", "0011101"},
    {0, 1, 0, 0, 0, 7, "01100", "0011001"},
    {0, 1, 0, 0, 0, 8, "01101", "0011101"},
    {0, 2, 1, 1, 1, 0, "10110", "1000011"},
    {0, 2, 1, 1, 2, 0, "11110", "0000010"},
    {0, 2, 1, 1, 3, 0, "10111", "1000111"},
    {0, 2, 1, 1, 4, 0, "11111", "0000110"},
    {0, 2, 1, 2, 1, 0, "11110", "0000010"},
    {0, 2, 1, 2, 2, 0, "10110", "1000011"},
    {0, 2, 1, 2, 3, 0, "11111", "0000110"},
    {0, 2, 1, 2, 4, 0, "10111", "1000111"},
    {0, 2, 0, 0, 0, 1, "11100", "1000000"},  // index 14: F9 stays 0
    {0, 2, 0, 0, 0, 2, "11101", "1000100"},  // index 14: F9 stays 0
    {0, 2, 0, 0, 0, 3, "11100", "1000000"},  // index 14: F9 stays 0
    {0, 2, 0, 0, 0, 4, "11101", "1000100"},  // index 14: F9 stays 0
    {0, 2, 0, 0, 0, 5, "10100", "0000000"},
    {0, 2, 0, 0, 0, 6, "10101", "0000100"},
    {0, 2, 0, 0, 0, 7, "10100", "0000000"},
    {0, 2, 0, 0, 0, 8, "10101", "0000100"},
    {1, 1, 1, 1, 1, 0, "11010", "0101010"},
    {1, 1, 1, 1, 2, 0, "10010", "0011011"},
    {1, 1, 1, 1, 3, 0, "11011", "0101110"},
    {1, 1, 1, 1, 4, 0, "10011", "0011111"},
    {1, 1, 1, 2, 1, 0, "10010", "0011011"},
    {1, 1, 1, 2, 2, 0, "11010", "0101010"},
    {1, 1, 1, 2, 3, 0, "10011", "0011111"},
    {1, 1, 1, 2, 4, 0, "11011", "0101110"},
    {1, 1, 0, 0, 0, 1, "10000", "0101000"},
    {1, 1, 0, 0, 0, 2, "10001", "0101100"},
    {1, 1, 0, 0, 0, 3, "10000", "0101000"},
    {1, 1, 0, 0, 0, 4, "10001", "0101100"},
    {1, 1, 0, 0, 0, 5, "11000", "0011001"},
    {1, 1, 0, 0, 0, 6, "11001", "0011101"},
    {1, 1, 0, 0, 0, 7, "11000", "0011001"},
    {1, 1, 0, 0, 0, 8, "11001", "0011101"},
    {1, 2, 1, 1, 1, 0, "00010", "1000011"},
    {1, 2, 1, 1, 2, 0, "01010", "0000010"},  // the worked example
    {1, 2, 1, 1, 3, 0, "00011", "1000111"},
    {1, 2, 1, 1, 4, 0, "01011", "0000110"},
    {1, 2, 1, 2, 1, 0, "01010", "0000010"},
    {1, 2, 1, 2, 2, 0, "00010", "1000011"},
    {1, 2, 1, 2, 3, 0, "01011", "0000110"},
    {1, 2, 1, 2, 4, 0, "00011", "1000111"},
    {1, 2, 0, 0, 0, 1, "01000", "1000001"},
    {1, 2, 0, 0, 0, 2, "01001", "1000101"},
    {1, 2, 0, 0, 0, 3, "01000", "1000001"},
    {1, 2, 0, 0, 0, 4, "01001", "1000101"},
    {1, 2, 0, 0, 0, 5, "00000", "0000000"},
    {1, 2, 0, 0, 0, 6, "00001", "0000100"},
    {1, 2, 0, 0, 0, 7, "00000", "0000000"},
    {1, 2, 0, 0, 0, 8, "00001", "0000100"},
};
// clang-format on
static_assert(sizeof kAnswers / sizeof kAnswers[0] == 64,
              "2 face-down x 2 top-page x (8 both-sides + 8 one-side) rows");

void Apply(CDupWiz& wiz, const Answers& a) {
    wiz.m_bFaceDown = a.faceDown;
    wiz.m_nTopPage = a.topPage;
    wiz.m_bBothSides = a.bothSides;
    // A page off the path may have been shown before the user went back:
    // its answer must not count.
    wiz.m_nArrowPage = a.bothSides ? a.arrowPage : 2;
    wiz.m_nBPage = a.bothSides ? a.bPage : 3;
    wiz.m_nABPages = a.bothSides ? 6 : a.abPages;
}

std::string Describe(const Answers& a) {
    char buf[128];
    snprintf(buf, sizeof buf,
             "face down %d, top page A%d, both sides %d, arrow page A%d, B page %d, AB pages %d", a.faceDown,
             a.topPage, a.bothSides, a.arrowPage, a.bPage, a.abPages);
    return buf;
}

TEST(PagePathFlags, EveryCombinationOfAnswersGivesItsTwoDigitStrings) {
    for (const Answers& a : kAnswers) {
        CDupWiz wiz("", nullptr, 0);
        Apply(wiz, a);
        wiz.ComputePagePathFlags();
        char configurations[6], section[8];
        wiz.FormatPagePath(configurations, section);
        EXPECT_STREQ(configurations, a.configurations) << Describe(a);
        EXPECT_STREQ(section, a.section) << Describe(a);
    }
}

TEST(PagePathFlags, TheWorkedExampleGoesThroughIndex5) {
    CDupWiz wiz("", nullptr, 0);
    wiz.m_bBothSides = 1;
    wiz.m_bFaceDown = 1;
    wiz.m_nTopPage = 2;
    wiz.m_nArrowPage = 1;
    wiz.m_nBPage = 2;
    wiz.ComputePagePathFlags();
    const int expected[10] = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(wiz.m_bPathFlag[i], expected[i]) << "flag F" << i;
    EXPECT_EQ(wiz.GetPagePathIndex(), 5) << "the index is 8 F0 + 4 F1 + 2 F2 + F8";
}

TEST(PagePathFlags, TheDerivedFlagsAreTheOneHotCodeOfTwoDifferences) {
    for (int i = 0; i < 16; ++i) {
        CDupWiz wiz("", nullptr, 0);
        int f0 = (i >> 3) & 1, f1 = (i >> 2) & 1, f2 = (i >> 1) & 1, f8 = i & 1;
        wiz.m_bPathFlag[0] = f0;
        wiz.m_bPathFlag[1] = f1;
        wiz.m_bPathFlag[2] = f2;
        wiz.m_bPathFlag[8] = f8;
        ASSERT_EQ(wiz.GetPagePathIndex(), i);
        wiz.DerivePagePathFlags();
        int a = f0 ^ f2, b = f1 ^ f8;
        EXPECT_EQ(wiz.m_bPathFlag[3], !a && b) << "F3 marks (0, 1) at index " << i;
        EXPECT_EQ(wiz.m_bPathFlag[4], a && !b) << "F4 marks (1, 0) at index " << i;
        EXPECT_EQ(wiz.m_bPathFlag[5], a && b) << "F5 marks (1, 1) at index " << i;
        EXPECT_EQ(wiz.m_bPathFlag[6], a) << "F6 is F0 xor F2 at index " << i;
        EXPECT_EQ(wiz.m_bPathFlag[9], i == 14 ? 0 : b) << "F9 is F1 xor F8, but 0 at index 14; index " << i;
    }
}

// Names that the settings file cannot keep as keys, and names it can.
struct NameCase {
    const char* name;
    PrinterNameProblem problem;
};
const NameCase kNames[] = {
    {"Office Laser", PrinterNameProblem::None},
    {"Lab]Printer", PrinterNameProblem::None},
    {"L[ab] Printer", PrinterNameProblem::None},
    {"#Lab", PrinterNameProblem::None},
    {"Lab;Printer", PrinterNameProblem::None},
    {"\"Office Laser\" 2", PrinterNameProblem::None},
    {"Lab\tPrinter", PrinterNameProblem::None},
    {"Lab=Printer", PrinterNameProblem::NotAKey},    // the key ends at "="
    {"Lab Printer=", PrinterNameProblem::NotAKey},   // and an empty one
    {"[Lab] Printer", PrinterNameProblem::NotAKey},  // a section
    {";Lab Printer", PrinterNameProblem::NotAKey},   // a comment
    {" Lab Printer", PrinterNameProblem::NotAKey},   // blanks around a key are dropped
    {"Lab Printer ", PrinterNameProblem::NotAKey},
    {"\tLab Printer", PrinterNameProblem::NotAKey},
    {"Lab\r\nPrinter", PrinterNameProblem::NotAKey},  // two lines
    {"Lab\nPrinter", PrinterNameProblem::NotAKey},
};

TEST(PrinterNames, ANameOfUpTo39CharactersIsTakenAndALongerOneRefused) {
    CDupWiz wiz("", nullptr, 0);
    std::string name39(39, 'p'), name40(40, 'p');
    EXPECT_TRUE(wiz.SetPrinter(name39.c_str()));
    EXPECT_EQ(std::string(wiz.m_szPrinter), name39);
    EXPECT_FALSE(wiz.SetPrinter(name40.c_str())) << "a cut name would be another printer's key";
    EXPECT_STREQ(wiz.m_szPrinter, "") << "a refused name leaves no printer chosen";

    EXPECT_TRUE(wiz.SetCommandLine("\"Office Laser\" 2")) << "the command line is taken whole";
    EXPECT_STREQ(wiz.m_szCmdLine, "\"Office Laser\" 2") << "quotes stay in it";
    EXPECT_FALSE(wiz.SetCommandLine(name40.c_str()));
    EXPECT_STREQ(wiz.m_szCmdLine, "\"Office Laser\" 2") << "a refused command line takes nothing";
}

TEST(PrinterNames, NamesThatAreNoKeysAreRefusedAsPrinterAndCommandLine) {
    for (const NameCase& c : kNames) {
        CDupWiz wiz("", nullptr, 0);
        EXPECT_EQ(CheckPrinterName(c.name), c.problem) << "[" << c.name << "]";
        bool storable = c.problem == PrinterNameProblem::None;
        EXPECT_EQ(wiz.SetPrinter(c.name), storable) << "[" << c.name << "]";
        EXPECT_EQ(std::string(wiz.m_szPrinter), storable ? c.name : "") << "[" << c.name << "]";
        EXPECT_EQ(wiz.SetCommandLine(c.name), storable) << "[" << c.name << "]";
    }
    EXPECT_EQ(CheckPrinterName(std::string(40, 'p').c_str()), PrinterNameProblem::TooLong);
    EXPECT_EQ(CheckPrinterName(""), PrinterNameProblem::None) << "no printer is no wrong name";
}

TEST(PrinterNames, AMessageQuotesALongNameByItsBeginning) {
    const std::string most(kWholeNameShown, 'p');
    EXPECT_EQ(ShownPrinterName(most.c_str()), most);
    EXPECT_EQ(ShownPrinterName((most + "q").c_str()), std::string(kCutNameShown, 'p') + "...");
    EXPECT_EQ(ShownPrinterName(std::string(5000, 'r').c_str()), std::string(kCutNameShown, 'r') + "...");
    EXPECT_EQ(ShownPrinterName(nullptr), "");
}

// ---------------------------------------------------------------------------
// The settings file

class PrinterIniTest : public InProcessConfig {
protected:
    // A wizard whose answers are the worked example's, for printer name.
    void Answer(CDupWiz& wiz, const char* name) {
        ASSERT_TRUE(wiz.SetPrinter(name));
        wiz.m_bEnable = 1;
        wiz.m_bBothSides = 1;
        wiz.m_bFaceDown = 1;
        wiz.m_nTopPage = 2;
        wiz.m_nArrowPage = 1;
        wiz.m_nBPage = 2;
    }
};

TEST_F(PrinterIniTest, FinishStoresBothKeysUnderThePrinterName) {
    cfg.MakeStandard();
    CDupWiz wiz("", nullptr, 0);
    Answer(wiz, "Office Laser");
    EXPECT_TRUE(wiz.StorePagePath());
    EXPECT_EQ(Value("PagePath Configurations", "Office Laser"), "01010");
    EXPECT_EQ(Value("PagePath Section", "Office Laser"), "0000010");
    EXPECT_TRUE(IsPrinterConfigured("Office Laser"));
    EXPECT_FALSE(IsPrinterConfigured("Office Laser 2")) << "only the printer's own key counts";
}

TEST_F(PrinterIniTest, RemovalDeletesOnlyThePrintersTwoKeys) {
    cfg.MakeStandard();
    WriteTextFile(cfg.path("halvoprn.ini"),
                  "[PagePath Configurations]\r\nOffice Laser=01010\r\nPhoto Jet=10110\r\n"
                  "[PagePath Section]\r\nOffice Laser=0000010\r\nPhoto Jet=1000011\r\n");
    CDupWiz wiz("", nullptr, 0);
    ASSERT_TRUE(wiz.SetPrinter("Office Laser"));
    wiz.m_bEnable = 0;
    EXPECT_TRUE(wiz.StorePagePath()) << "Finish on the removal path removes";
    EXPECT_EQ(Value("PagePath Configurations", "Office Laser"), "");
    EXPECT_EQ(Value("PagePath Section", "Office Laser"), "");
    EXPECT_FALSE(IsPrinterConfigured("Office Laser"));
    EXPECT_EQ(Value("PagePath Configurations", "Photo Jet"), "10110") << "other printers keep their flags";
    EXPECT_EQ(Value("PagePath Section", "Photo Jet"), "1000011");
    EXPECT_TRUE(IsPrinterConfigured("Photo Jet"));
}

TEST_F(PrinterIniTest, TheRefusedNamesAreExactlyThoseTheFileDoesNotGiveBack) {
    // Written with the profile functions themselves and read back from the
    // file: a storable name comes back as the key of its value, a refused
    // one as another key, another line or nothing.
    cfg.MakeStandard();
    const std::string path = cfg.path("halvoprn.ini");
    for (const NameCase& c : kNames) {
        DeleteFileA(path.c_str());
        ASSERT_TRUE(WritePrivateProfileStringA("PagePath Section", c.name, "0000010", path.c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // the file, not a cached copy
        char keys[256] = "";
        GetPrivateProfileStringA("PagePath Section", nullptr, "", keys, sizeof keys, path.c_str());
        bool listed = std::string(keys) == c.name && keys[strlen(keys) + 1] == '\0';
        bool readsBack = ReadIni(path, "PagePath Section", c.name) == "0000010";
        EXPECT_EQ(listed && readsBack, c.problem == PrinterNameProblem::None)
            << "[" << c.name << "] listed as [" << keys << "], reads back " << readsBack;
    }
}

TEST_F(PrinterIniTest, ANameTheFileCannotKeepIsReportedNotStored) {
    cfg.MakeStandard();
    MsgBoxWatcher boxes(GetCurrentProcessId());
    CDupWiz wiz("", nullptr, 0);
    Answer(wiz, "Office Laser");
    strcpy(wiz.m_szPrinter, "Lab=Printer");  // past the name check, as a name from elsewhere would be
    EXPECT_FALSE(wiz.StorePagePath()) << "flags that do not read back are not stored";
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_NE(boxes.Boxes()[0].text.find("\"Lab=Printer\""), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_NE(boxes.Boxes()[0].text.find(cfg.path("halvoprn.ini")), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].icon, IconKind::Stop);

    wiz.SetPrinter("Office Laser");
    EXPECT_TRUE(wiz.StorePagePath());
    EXPECT_TRUE(wiz.PagePathReadsBack());
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(PrinterIniTest, RemovalDeletesEveryCopyOfThePrintersKeys) {
    cfg.MakeStandard();
    WriteTextFile(
        cfg.path("halvoprn.ini"),
        "[PagePath Configurations]\r\nOffice Laser=01010\r\nPhoto Jet=10110\r\nOffice Laser=11111\r\n"
        "[PagePath Section]\r\nOffice Laser=0000010\r\nPhoto Jet=1000011\r\nOffice Laser=1111111\r\n"
        "office laser=0101010\r\n");
    CDupWiz wiz("", nullptr, 0);
    ASSERT_TRUE(wiz.SetPrinter("Office Laser"));
    wiz.m_bEnable = 0;
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_TRUE(wiz.StorePagePath());
    EXPECT_FALSE(IsPrinterConfigured("Office Laser")) << "no later copy makes the printer configured again";
    std::string file = ReadTextFile(cfg.path("halvoprn.ini"));
    EXPECT_EQ(file.find("ffice "), std::string::npos) << "every copy, in either spelling, is gone:\n" << file;
    EXPECT_EQ(Value("PagePath Configurations", "Photo Jet"), "10110") << "other printers keep their flags";
    EXPECT_EQ(Value("PagePath Section", "Photo Jet"), "1000011");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PrinterIniTest, APrinterCountsAsConfiguredOnlyWithAValueInPagePathSection) {
    cfg.MakeStandard();
    EXPECT_FALSE(IsPrinterConfigured("Office Laser")) << "no file";
    struct Case {
        const char* file;
        bool configured;
    } cases[] = {
        {"[PagePath Section]\r\nOffice Laser=\r\nPhoto Jet=0000010\r\n", false},
        {"[PagePath Configurations]\r\nOffice Laser=01010\r\n", false},
        {"[PagePath Section]\r\n", false},
        {"[PagePath Section]\r\nOffice Laser=0000010\r\n", true},
    };
    for (const Case& c : cases) {
        WriteTextFile(cfg.path("halvoprn.ini"), c.file);
        EXPECT_EQ(IsPrinterConfigured("Office Laser"), c.configured) << c.file;
    }
}

TEST_F(PrinterIniTest, ALongConfigurationDirectoryIsWrittenWhereItIsRead) {
    // Longer than the 100 and 127 characters the settings path was once cut to.
    std::string dir = cfg.dir() + std::string(150 - cfg.dir().size() % 150, 'd') + "\\";
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    cfg.SetConfigDirValue(dir);
    WriteTextFile(dir + "halvoapp.ini", "[Config]\r\n");
    ASSERT_GT(dir.size() + strlen("halvoprn.ini"), 127u);

    char path[MAX_PATH];
    ASSERT_TRUE(GetPrinterIniPath(path, sizeof path));
    EXPECT_EQ(std::string(path), dir + "halvoprn.ini");
    char small[100];
    EXPECT_FALSE(GetPrinterIniPath(small, sizeof small)) << "a path that does not fit is refused, not cut";
    EXPECT_STREQ(small, "");

    CDupWiz wiz("", nullptr, 0);
    Answer(wiz, "Office Laser");
    EXPECT_TRUE(wiz.StorePagePath());
    EXPECT_EQ(ReadIni(dir + "halvoprn.ini", "PagePath Section", "Office Laser"), "0000010");
    EXPECT_TRUE(IsPrinterConfigured("Office Laser")) << "the check reads the file that Finish wrote";
}

TEST_F(PrinterIniTest, FinishWithoutAConfigurationStoresNothingAndSaysSo) {
    // No registry value: the configuration cannot be loaded.
    MsgBoxWatcher boxes(GetCurrentProcessId());
    CDupWiz wiz("", nullptr, 0);
    Answer(wiz, "Office Laser");
    EXPECT_FALSE(wiz.StorePagePath()) << "nothing stored is no success";
    ASSERT_TRUE(boxes.WaitForBoxes(2, 5000));
    std::vector<SeenBox> seen = boxes.Boxes();
    EXPECT_NE(seen[0].text.find("not found in the Registry"), std::string::npos)
        << "the configuration's own message comes first: " << seen[0].text;
    EXPECT_EQ(seen[1].text, WizardString(IDS_DUP_NO_CONFIG))
        << "then the wizard says that nothing was stored";
    EXPECT_EQ(seen[1].icon, IconKind::Stop);
}

TEST_F(PrinterIniTest, AFailedWriteIsReportedAndNotTakenForSuccess) {
    cfg.MakeStandard();
    // A directory where the file should be: every write to it fails.
    ASSERT_TRUE(CreateDirectoryA(cfg.path("halvoprn.ini").c_str(), nullptr));
    CDupWiz wiz("", nullptr, 0);
    Answer(wiz, "Office Laser");
    EXPECT_FALSE(wiz.WritePagePath());
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_FALSE(wiz.StorePagePath());
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_NE(boxes.Boxes()[0].text.find(cfg.path("halvoprn.ini")), std::string::npos)
        << "the message names the file: " << boxes.Boxes()[0].text;

    wiz.m_bEnable = 0;
    EXPECT_FALSE(wiz.RemovePagePath()) << "a removal that cannot write fails as well";
}

TEST_F(PrinterIniTest, NoPrinterMeansNothingIsWritten) {
    cfg.MakeStandard();
    CDupWiz wiz("", nullptr, 0);
    Answer(wiz, "");
    EXPECT_FALSE(wiz.WritePagePath()) << "flags under an empty key belong to no printer";
    EXPECT_FALSE(FileExists(cfg.path("halvoprn.ini")));
}

}  // namespace
