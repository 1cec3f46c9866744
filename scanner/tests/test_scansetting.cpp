// The setting records and "sorvane.cfg" through the system's profile functions.
#include "scanner/tests/storefixture.h"
#include "shared/dialogs/sharedcfg.h"
#include <algorithm>
#include <climits>
#include <cmath>

using namespace storetest;
using testkit::ReadTextFile;
using testkit::WriteTextFile;

namespace {

using SettingsFile = StoreTest;

// Every value differs from its default, so that a key read from the wrong
// place shows.
void FillDistinct(CScanSetting& s) {
    s.CoverColor = 0;
    s.ADFState = 1;
    s.UIState = 1;
    s.BedHeight = 14.25;
    s.BedWidth = 8.5;
    s.OpticalRes = 1200.0;
    s.Protocol = 1;
    s.ScannerType = 3;
    s.DriverName = "Flatbed 2400 [USB]";
    s.EntryValid = 1;
    s.BaseSetting = 1;
    s.CurrColorPofile = "Maker - Model = 2";
    s.ProfileIsGeneric = 1;
}

}  // namespace

TEST_F(SettingsFile, ASettingIsOneSectionWithEveryKeyInOrderAndFormat) {
    CScanSetting s(File().c_str(), "Office Scanner");
    FillDistinct(s);
    ASSERT_TRUE(s.IsDirty()) << "a new record is unsaved";
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(s.IsDirty());

    const std::vector<std::string> expected = {
        "CoverColor=0",        "ADFState=1",        "UIState=1",
        "BedHeight=14.250000", "BedWidth=8.500000", "OpticalRes=1200.000000",
        "Protocol=1",          "ScannerType=3",     "DriverName=Flatbed 2400 [USB]",
        "EntryValid=1",        "BaseSetting=1",     "CurrColorPofile=Maker - Model = 2",
        "ProfileIsGeneric=1",
    };
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"Office Scanner"});
    EXPECT_EQ(SectionLines(File(), "Office Scanner"), expected)
        << "keys in write order, integers as %d, numbers as %f with six decimals, the profile key spelled so";

    CScanSetting back(File().c_str(), "office scanner");
    back.Load();
    EXPECT_FALSE(back.IsDirty()) << "a loaded record is saved";
    ExpectSameValues(back, s);
}

TEST_F(SettingsFile, MissingEmptyAndNonNumberValuesRead) {
    ASSERT_TRUE(WriteTextFile(
        File(),
        "[Bare]\r\n"
        "[Empty]\r\nCoverColor=\r\nADFState=\r\nUIState=\r\nBedHeight=\r\nBedWidth=\r\n"
        "OpticalRes=\r\nProtocol=\r\nScannerType=\r\nDriverName=\r\nEntryValid=\r\n"
        "BaseSetting=\r\nCurrColorPofile=\r\nProfileIsGeneric=\r\n"
        "[Words]\r\nCoverColor=abc\r\nBedWidth=wide\r\nOpticalRes=600dpi\r\nUIState=  7  \r\n"));
    for (const char* name : {"Bare", "Empty", "Nowhere"}) {
        SCOPED_TRACE(name);
        CScanSetting s(File().c_str(), name);
        s.Load();
        EXPECT_EQ(s.CoverColor, -1) << "a missing or empty value gives the table's default, not 0";
        EXPECT_EQ(s.ADFState, -1);
        EXPECT_EQ(s.UIState, -1);
        EXPECT_EQ(s.BedHeight, -1.0);
        EXPECT_EQ(s.BedWidth, -1.0);
        EXPECT_EQ(s.OpticalRes, -1.0);
        EXPECT_EQ(s.Protocol, -1);
        EXPECT_EQ(s.ScannerType, -1);
        EXPECT_EQ(s.EntryValid, -1);
        EXPECT_EQ(s.BaseSetting, -1);
        EXPECT_EQ(s.ProfileIsGeneric, -1);
        EXPECT_EQ(s.DriverName, "");
        EXPECT_EQ(s.CurrColorPofile, "");
    }
    CScanSetting words(File().c_str(), "Words");
    words.Load();
    EXPECT_EQ(words.CoverColor, 0) << "text that is not a number reads as 0";
    EXPECT_EQ(words.BedWidth, 0.0);
    EXPECT_EQ(words.OpticalRes, 600.0) << "a number is read as far as it goes";
    EXPECT_EQ(words.UIState, 7) << "blanks around a value are not part of it";
}

TEST_F(SettingsFile, NumbersOutOfRangeReadAsTheyCanBeWrittenAndSurviveASave) {
    ASSERT_TRUE(WriteTextFile(File(),
                              "[Big]\r\nCoverColor=99999999999999999999\r\nADFState=-99999999999999999999\r\n"
                              "UIState=2147483648\r\nProtocol= -2147483649 \r\nScannerType=12abc\r\n"
                              "BedHeight=1e400\r\nBedWidth=-1e400\r\nOpticalRes=1e300\r\n"));
    CScanSetting s(File().c_str(), "Big");
    s.Load();
    EXPECT_EQ(s.CoverColor, INT_MAX) << "an integer beyond the range is held at its end, not wrapped";
    EXPECT_EQ(s.ADFState, INT_MIN);
    EXPECT_EQ(s.UIState, INT_MAX);
    EXPECT_EQ(s.Protocol, INT_MIN);
    EXPECT_EQ(s.ScannerType, 12) << "an integer is read as far as it goes";
    EXPECT_EQ(s.BedHeight, -1.0) << "a number beyond the range reads as the default, as an empty value does";
    EXPECT_EQ(s.BedWidth, -1.0);
    EXPECT_EQ(s.OpticalRes, -1.0) << "a number too long to come back from the file whole";

    s.SetDirty();
    ASSERT_TRUE(s.Save());
    CScanSetting back(File().c_str(), "Big");
    back.Load();
    ExpectSameValues(back, s);
    std::vector<std::string> lines = SectionLines(File(), "Big");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CoverColor=2147483647"), lines.end());

    // Numbers that could not come back are not written at all.
    CScanSetting odd(File().c_str(), "Odd");
    odd.BedHeight = INFINITY;
    odd.BedWidth = NAN;
    odd.OpticalRes = -1e300;
    ASSERT_TRUE(odd.Save());
    lines = SectionLines(File(), "Odd");
    for (const char* line : {"BedHeight=", "BedWidth=", "OpticalRes="})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    CScanSetting oddBack(File().c_str(), "Odd");
    oddBack.Load();
    EXPECT_EQ(oddBack.BedHeight, -1.0);
    EXPECT_EQ(oddBack.BedWidth, -1.0);
    EXPECT_EQ(oddBack.OpticalRes, -1.0);
}

TEST_F(SettingsFile, ARecordWithANameTooLongForASectionNeverTouchesTheFile) {
    // The profile functions take such a name by its length modulo 32,768:
    // this one would read and write "[Office]".
    const std::string alias = "Office" + std::string(65536, 'x');
    const std::string before = "[Office]\r\nCoverColor=0\r\n";
    for (const std::string& name : {alias, std::string(kLongestSectionName + 1, 'n')}) {
        ASSERT_TRUE(WriteTextFile(File(), before));
        CScanSetting s(File().c_str(), name.c_str());
        s.Load();
        EXPECT_EQ(s.CoverColor, -1) << "nothing of another section is read";
        s.CoverColor = 5;
        EXPECT_FALSE(s.Save());
        EXPECT_TRUE(s.IsDirty());
        EXPECT_FALSE(s.Erase());
        s.SetKey("CoverColor");
        EXPECT_FALSE(s.WriteInt(7));
        EXPECT_EQ(s.ReadInt(-1), -1);
        EXPECT_EQ(ReadTextFile(File()), before);
    }
    // The longest name that fits is a section like any other.
    const std::string longest(kLongestSectionName, 'l');
    CScanSetting s(File().c_str(), longest.c_str());
    s.CoverColor = 0;
    ASSERT_TRUE(s.Save());
    CScanSetting back(File().c_str(), longest.c_str());
    back.Load();
    EXPECT_EQ(back.CoverColor, 0);
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"Office", longest}));
    ASSERT_TRUE(back.Erase());
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"Office"});
}

TEST_F(SettingsFile, LongTextsComeBackCutTo259Characters) {
    CScanSetting s(File().c_str(), "Long");
    s.DriverName = std::string(300, 'd');
    ASSERT_TRUE(s.Save());
    CScanSetting back(File().c_str(), "Long");
    back.Load();
    EXPECT_EQ(back.DriverName, std::string(259, 'd'));
}

TEST_F(SettingsFile, SavingARenamedSettingRemovesItsOldSectionAndAFirstSaveRemovesNothing) {
    ASSERT_TRUE(WriteTextFile(File(), "[A]\r\nCoverColor=0\r\n[C]\r\nCoverColor=1\r\n"));
    CScanSetting renamed(File().c_str(), "A");
    renamed.Load();
    renamed.SetSectionName("B");
    EXPECT_EQ(renamed.GetSavedSectionName(), "A") << "a loaded record keeps the name it has in the file";
    ASSERT_TRUE(renamed.Save());
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"C", "B"})) << "B is written and A is gone";
    EXPECT_EQ(SectionLines(File(), "B").front(), "CoverColor=0");

    CScanSetting fresh(File().c_str(), "D");
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"C", "B", "D"}))
        << "a first save removes nothing";

    // A record that was never in the file has no old section: renaming it
    // before its first save must not remove the section it was built for.
    CScanSetting made(File().c_str(), "C");
    made.SetSectionName("E");
    EXPECT_EQ(made.GetSavedSectionName(), "E");
    ASSERT_TRUE(made.Save());
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"C", "B", "D", "E"}))
        << "section C belongs to another setting";
}

TEST_F(SettingsFile, ARenameInLetterCaseOnlyKeepsTheValuesUnderTheNewCase) {
    ASSERT_TRUE(WriteTextFile(File(), "[Scan]\r\nCoverColor=0\r\nADFState=1\r\n"));
    CScanSetting s(File().c_str(), "Scan");
    s.Load();
    s.SetSectionName("SCAN");
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"SCAN"})
        << "one section, under the new case; removing the old name must not remove what was written";
    CScanSetting back(File().c_str(), "SCAN");
    back.Load();
    EXPECT_EQ(back.CoverColor, 0);
    EXPECT_EQ(back.ADFState, 1);
}

TEST_F(SettingsFile, AFailedWriteKeepsTheSettingUnsavedAndItsOldSection) {
    const std::string before = "[A]\r\nCoverColor=0\r\n";
    ASSERT_TRUE(WriteTextFile(File(), before));
    CScanSetting s(File().c_str(), "A");
    s.Load();
    s.SetSectionName("B");
    s.SetDirty();
    {
        FileLock lock(File());
        ASSERT_TRUE(lock.Held());
        EXPECT_FALSE(s.Save()) << "a write that did not reach the file is reported";
        EXPECT_TRUE(s.IsDirty()) << "and the setting stays unsaved";
        EXPECT_EQ(s.GetSavedSectionName(), "A") << "its values are still under the old name";
    }
    EXPECT_EQ(ReadTextFile(File()), before) << "nothing was removed";
    ASSERT_TRUE(s.Save()) << "once the file can be written the save goes through";
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"B"});
    EXPECT_FALSE(s.IsDirty());

    CScanSetting nowhere("C:\\no such directory\\sorvane.cfg", "X");
    EXPECT_FALSE(nowhere.Save());
    EXPECT_TRUE(nowhere.IsDirty());
}

TEST_F(SettingsFile, ErasingARenamedUnsavedSettingRemovesItsOldSectionToo) {
    ASSERT_TRUE(WriteTextFile(File(), "[A]\r\nCoverColor=0\r\n[Other]\r\nCoverColor=1\r\n"));
    CScanSetting s(File().c_str(), "A");
    s.Load();
    s.SetSectionName("B");
    ASSERT_TRUE(s.Erase());
    EXPECT_TRUE(s.IsDirty());
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"Other"})
        << "A would come back at the next start";
}

TEST_F(SettingsFile, ErasingRemovesEverySectionOfTheNameInAnyCase) {
    // The profile functions read and remove only the first of them; the next
    // would come back with its old values at the next start.
    ASSERT_TRUE(WriteTextFile(
        File(), "[Scan]\r\nCoverColor=0\r\n[Other]\r\nCoverColor=1\r\n[SCAN]\r\nCoverColor=2\r\n"));
    CScanSetting s(File().c_str(), "Scan");
    s.Load();
    ASSERT_TRUE(s.Erase());
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"Other"});
}

TEST_F(SettingsFile, NamesAndValuesCannotRewriteTheFilesStructure) {
    CScanSetting s(File().c_str(), CleanSectionName("  Scan\r\n[Evil]\tx  "));
    EXPECT_EQ(s.GetSectionName(), "Scan  (Evil) x");
    s.DriverName = "Driver\r\nCoverColor=5";
    s.CoverColor = 0;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"Scan  (Evil) x"});
    CScanSetting back(File().c_str(), "Scan  (Evil) x");
    back.Load();
    EXPECT_EQ(back.CoverColor, 0) << "a line break in a value must not start a key of its own";
    EXPECT_EQ(back.DriverName, "Driver  CoverColor=5");
}

TEST_F(SettingsFile, CurrSettingRoundTripsInSectionProtocols) {
    ASSERT_TRUE(
        WriteTextFile(File(), "[Protocols]\r\nCurrProtocol=7\r\nCurrSetting=Old\r\n[A]\r\nCoverColor=1\r\n"));
    EXPECT_EQ(ReadCurrSetting(), "Old");
    ASSERT_TRUE(WriteCurrSetting("Office (2)"));
    EXPECT_EQ(SectionLines(File(), "Protocols"),
              (std::vector<std::string>{"CurrProtocol=1", "CurrSetting=Office (2)"}))
        << "CurrProtocol is always written as 1";
    EXPECT_EQ(ReadCurrSetting(), "Office (2)");
    EXPECT_EQ(SectionLines(File(), "A"), std::vector<std::string>{"CoverColor=1"});

    DeleteFileA(File().c_str());
    EXPECT_EQ(ReadCurrSetting(), "") << "no file, no setting";
}

TEST_F(SettingsFile, TheFileLiesInTheConfigurationDirectoryElseBesideTheProgram) {
    EXPECT_EQ(ConfigFilePath("sorvane.cfg").str(), cfg_.dir() + "sorvane.cfg");
    testkit::RemoveTree(cfg_.dir());
    EXPECT_EQ(ConfigFilePath("sorvane.cfg").str(), testkit::ProgramDir() + "sorvane.cfg")
        << "a configuration directory that does not exist is not used";
}

TEST(SettingNames, MakeUniqueNameCountsFromTwoWithoutRegardToCase) {
    struct Case {
        const char* name;
        std::vector<const char*> list;
        const char* expected;
    } cases[] = {
        {"Scan", {}, "Scan"},
        {"Scan", {"Other"}, "Scan"},
        {"Scan", {"Scan"}, "Scan (2)"},
        {"Scan", {"Scan", "Scan (2)"}, "Scan (3)"},
        {"Scan", {"Scan (2)", "Scan", "Scan (4)", "Scan (3)"}, "Scan (5)"},
        {"Scan", {"Scan (2)"}, "Scan"},
        // INI sections do not tell case apart: these would be one section.
        {"scan", {"Scan"}, "scan (2)"},
        {"Scan", {"SCAN", "scan (2)"}, "Scan (3)"},
    };
    for (const Case& c : cases) {
        CStringArray list;
        for (const char* n : c.list) list.Add(n);
        EXPECT_EQ(MakeUniqueName(c.name, list), c.expected)
            << c.name << " against " << c.list.size() << " names";
    }
}

TEST(SettingNames, IsNameInListComparesExactly) {
    CStringArray list;
    EXPECT_FALSE(IsNameInList(list, "")) << "an empty list holds nothing";
    list.Add("Scanner A");
    list.Add("Scanner B");
    EXPECT_TRUE(IsNameInList(list, "Scanner B"));
    EXPECT_FALSE(IsNameInList(list, "scanner b"));
    EXPECT_FALSE(IsNameInList(list, "Scanner"));
}

TEST(SettingNames, CleanNamesCanStandAsSections) {
    const std::pair<const char*, const char*> cases[] = {
        {"Office", "Office"}, {"  Office  ", "Office"}, {"\tOffice\r\n", "Office"},
        {"A\r\nB", "A  B"},   {"[A]", "(A)"},           {"Flatbed ]x[", "Flatbed )x("},
        {"\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanSectionName(c.first), c.second) << "from \"" << c.first << "\"";
}
