// The settings store's roads: loading, default settings, selecting, renaming,
// copying, deleting, reverting, saving, the unsaved-settings question and the
// scanner test, against "sorvane.cfg" through the profile functions.
#include "scanner/resource.h"
#include "scanner/tests/storefixture.h"
#include "shared/base/loadstr.h"
#include <algorithm>
#include <set>

using namespace storetest;
using testkit::MsgBoxWatcher;
using testkit::ReadTextFile;
using testkit::WriteTextFile;

namespace {

using SettingsStore = StoreTest;

std::vector<std::string> AllNames() { return Names(theApp.GetSettingNameList()); }
std::vector<std::string> ScannerNames() { return Names(GetScannerSettingList()); }

std::string DefaultName(const std::string& scanner) { return scanner + " (" + Str(IDS_DEFAULT_SUFFIX) + ")"; }

// A section of a setting of a scanner, as the file holds it.
std::string Section(const std::string& name, const std::string& scanner, int protocol = 1,
                    const std::string& more = "") {
    return "[" + name + "]\r\nCoverColor=1\r\nOpticalRes=300.000000\r\nProtocol=" + std::to_string(protocol) +
           "\r\nDriverName=" + scanner + "\r\nBaseSetting=0\r\n" + more;
}

bool InFile(const std::string& path, const std::string& section) {
    std::vector<std::string> names = SectionNames(path);
    return std::find(names.begin(), names.end(), section) != names.end();
}

// A text of the resource library formatted with two strings.
template <unsigned Id>
std::string Format2(const std::string& a, const std::string& b) {
    return FormatResourceText<Id>(Str(Id).c_str(), a.c_str(), b.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

TEST_F(SettingsStore, LoadTakesEachSectionOnceAndLeavesOutEmptyNamesAndProtocols) {
    LoadFile("[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=A\r\n" + Section("A", "S1", 1, "ADFState=1\r\n") +
             "[]\r\nCoverColor=0\r\n[   ]\r\nCoverColor=0\r\n[a]\r\nCoverColor=0\r\n" + Section("B", "S1") +
             "[A]\r\nADFState=0\r\n[PROTOCOLS]\r\nCoverColor=0\r\n");
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"A", "B"}))
        << "a name that differs from an earlier one only in case is that same section; "
           "\"Protocols\" is not a setting";
    CScanSetting& a = Working("A");
    EXPECT_EQ(a.ADFState, 1) << "the first section of a name is the one the profile functions read";
    EXPECT_FALSE(a.IsDirty()) << "a loaded setting is saved";
    CScanSetting* undo = theApp.GetUndoSetting("A");
    ASSERT_TRUE(undo) << "every loaded setting has its undo copy";
    EXPECT_EQ(undo->ADFState, 1);
    EXPECT_EQ(undo->DriverName, "S1");
}

TEST_F(SettingsStore, MissingEmptyCutLockedAndGarbageFilesLoadWithoutHarm) {
    // Bytes of every value, from a fixed seed, with brackets and line breaks among them.
    std::string noise;
    unsigned seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        seed = seed * 1103515245u + 12345u;
        char c = (char)(seed >> 16);
        if (seed % 7 == 0) c = "[]=\r\n;"[seed % 6];
        noise += c;
    }
    struct Case {
        const char* what;
        bool write;
        std::string text;
        bool lock;
        std::vector<std::string> names;  // empty: any clean set of names
    } cases[] = {
        {"missing", false, "", false, {}},
        {"empty", true, "", false, {}},
        {"cut mid-line", true, "[A]\r\nCoverColor=0\r\nBedWid", false, {"A"}},
        {"cut in a header", true, "[A]\r\nCoverColor=0\r\n[B", false, {"A"}},
        {"locked", true, Section("A", "S"), true, {}},
        {"garbage", true, noise, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(File().c_str());
        if (c.write) {
            ASSERT_TRUE(WriteTextFile(File(), c.text));
        }
        {
            FileLock lock(c.lock ? File() : std::string());
            theApp.LoadSettings();
        }
        std::vector<std::string> names = AllNames();
        if (!c.names.empty() || c.lock || !c.write || c.text.empty()) {
            EXPECT_EQ(names, c.names);
        }
        std::set<std::string> upper;
        for (std::string n : names) {
            EXPECT_FALSE(n.empty());
            CharUpperBuffA(&n[0], (DWORD)n.size());
            EXPECT_NE(n, "PROTOCOLS");
            EXPECT_TRUE(upper.insert(n).second) << "names are unique without regard to case: " << n;
        }
        if (std::string(c.what) == "cut mid-line") {
            EXPECT_EQ(Working("A").BedWidth, -1.0);
        }
        theApp.FreeSettings();
    }
}

TEST_F(SettingsStore, LoadingAndSavingAgainLosesNothingOfTheFile) {
    const std::string original =
        "; written by hand\r\n"
        "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Office\r\n"
        "[Office]\r\nCoverColor=0\r\nADFState=1\r\nUIState=0\r\nBedHeight=14.000000\r\nBedWidth=8.500000\r\n"
        "OpticalRes=600.000000\r\nProtocol=1\r\nScannerType=2\r\nDriverName=Alpha\r\nEntryValid=1\r\n"
        "BaseSetting=0\r\nCurrColorPofile=Maker - Model\r\nProfileIsGeneric=0\r\n"
        "Comment=kept by other programs\r\n"
        "[Half]\r\nDriverName=Beta\r\nnot a key at all\r\n"
        "[Foreign]\r\nColour=Blue\r\n";
    LoadFile(original);
    ASSERT_EQ(AllNames(), (std::vector<std::string>{"Office", "Half", "Foreign"}));
    for (const std::string& n : AllNames()) Working(n.c_str()).SetDirty();
    ASSERT_TRUE(theApp.SaveAllSettings());

    std::vector<std::string> after = FileLines(File());
    for (const std::string& line : TextLines(original))
        EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << "lost: " << line;
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"Protocols", "Office", "Half", "Foreign"}));
}

TEST_F(SettingsStore, SectionNamesBeyondTheFirstBufferAreLoadedToo) {
    // 700 names of 100 characters: more than 61,440 bytes of section names.
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 700; ++i) {
        char name[128];
        snprintf(name, sizeof name, "%04d %s", i, std::string(95, 'n').c_str());
        expected.push_back(name);
        text += std::string("[") + name + "]\r\nProtocol=1\r\n";
    }
    LoadFile(text);
    EXPECT_EQ(AllNames(), expected) << "no section is left out, so none can be overwritten unseen";
}

TEST_F(SettingsStore, SectionsWithNamesTooLongForTheProfileFunctionsStayInTheFileUntouched) {
    // A name of 32,767 characters or more is taken by its length modulo
    // 32,768: this one would read and write "[Office]".
    const std::string alias = "Office" + std::string(65536, 'x');
    const std::string tooLong(kLongestSectionName + 1, 't');
    const std::string longest(kLongestSectionName, 'l');
    const std::string text = Section("Office", "Alpha") + "[" + alias + "]\r\nCoverColor=0\r\n[" + tooLong +
                             "]\r\nCoverColor=0\r\n" + Section(longest, "Alpha");
    LoadFile(text);
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"Office", longest}))
        << "the longest name that fits is loaded";
    auto expectLongSectionsKept = [&] {
        for (const std::string& name : {alias, tooLong})
            EXPECT_EQ(SectionLines(File(), name), std::vector<std::string>{"CoverColor=0"});
    };
    Working("Office").CoverColor = 0;
    for (const std::string& n : AllNames()) Working(n.c_str()).SetDirty();
    ASSERT_TRUE(theApp.SaveAllSettings());
    expectLongSectionsKept();
    std::vector<std::string> lines = SectionLines(File(), "Office");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CoverColor=0"), lines.end())
        << "[Office] is written as itself";

    Fakes().twainSources = {"Alpha"};
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    ASSERT_TRUE(SelectSettingByName(longest.c_str()));
    ASSERT_TRUE(DeleteSettingByName(longest.c_str()));
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"Office", alias, tooLong}));
    expectLongSectionsKept();
}

TEST_F(SettingsStore, NamesTooLongForASectionAreRefusedWithAMessage) {
    Fakes().twainSources = {"Alpha", std::string(kLongestSectionName, 's')};
    LoadFile(Section("A", "Alpha"));
    const std::string message =
        FormatResourceText<IDS_NAME_TOO_LONG>(Str(IDS_NAME_TOO_LONG).c_str(), kLongestSectionName);
    MsgBoxWatcher boxes(GetCurrentProcessId());
    Start();
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_EQ(boxes.Boxes()[0].text, message) << "a scanner whose default name would be too long";
    EXPECT_EQ(AllNames(), std::vector<std::string>{"A"}) << "Alpha had a setting; the other gets none";

    ASSERT_TRUE(SelectScanner("Alpha"));
    const std::string tooLong(kLongestSectionName + 1, 'r');
    EXPECT_FALSE(RenameCurrentSetting(tooLong.c_str()));
    ASSERT_TRUE(boxes.WaitForBoxes(2, 5000));
    EXPECT_EQ(boxes.Boxes()[1].text, message);
    EXPECT_EQ(GetCurrentSettingName(), "A") << "the setting keeps its name";

    const std::string longest(kLongestSectionName, 'r');
    EXPECT_TRUE(RenameCurrentSetting(longest.c_str())) << "the longest name that fits is taken";
    EXPECT_FALSE(CopyCurrentSetting()) << "its copy's numbered name would be too long";
    ASSERT_TRUE(boxes.WaitForBoxes(3, 5000));
    EXPECT_EQ(boxes.Boxes()[2].text, message);
    EXPECT_EQ(ScannerNames(), std::vector<std::string>{longest});
    ASSERT_TRUE(SaveCurrentSetting());
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{longest});
    EXPECT_EQ(boxes.Boxes().size(), 3u);
}

// ---------------------------------------------------------------------------
// Protocols and default settings

TEST_F(SettingsStore, EveryNewScannerGetsOneDefaultSettingWrittenAtOnce) {
    Fakes().twainSources = {"Alpha", "Beta"};
    LoadFile(Section("Mine", "Beta"));
    Start();
    EXPECT_EQ(GetProtocolKind(), 1);
    EXPECT_TRUE(HasProtocol());
    EXPECT_TRUE(IsTWAINOpen());
    EXPECT_FALSE(IsISISOpen()) << "a protocol that does not open is deleted";
    EXPECT_EQ(Names(GetSourceNameList()), (std::vector<std::string>{"Alpha", "Beta"}));

    const std::string def = DefaultName("Alpha");
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"Mine", def})) << "Beta has a setting already";
    CScanSetting& d = Working(def.c_str());
    EXPECT_FALSE(d.IsDirty()) << "the default is saved at once";
    EXPECT_EQ(SectionLines(File(), def),
              (std::vector<std::string>{
                  "CoverColor=1", "ADFState=0", "UIState=1", "BedHeight=11.000000", "BedWidth=8.500000",
                  "OpticalRes=300.000000", "Protocol=1", "ScannerType=0", "DriverName=Alpha", "EntryValid=0",
                  "BaseSetting=1", "CurrColorPofile=" + Str(IDS_GENERIC_PROFILE), "ProfileIsGeneric=1"}));
    ASSERT_TRUE(theApp.GetUndoSetting(def.c_str()));

    // The user renames the default and saves; the next start finds the
    // scanner's setting by its DriverName and adds no second one.
    ASSERT_TRUE(SelectScanner("Alpha"));
    EXPECT_TRUE(RenameCurrentSetting("Front Desk"));
    ASSERT_TRUE(SaveCurrentSetting());
    theApp.DeleteProtocols();
    theApp.FreeSettings();
    theApp.LoadSettings();
    Start();
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"Mine", "Front Desk"}));
}

TEST_F(SettingsStore, ADefaultNameAnotherSettingHoldsIsMadeUnique) {
    Fakes().twainSources = {"Alpha"};
    const std::string def = DefaultName("Alpha");
    LoadFile(Section(def, "Other", 1, "ADFState=1\r\n"));
    Start();
    EXPECT_EQ(AllNames(), (std::vector<std::string>{def, def + " (2)"}));
    EXPECT_EQ(Working((def + " (2)").c_str()).DriverName, "Alpha");
    CScanSetting other(File().c_str(), def.c_str());
    other.Load();
    EXPECT_EQ(other.DriverName, "Other") << "the other scanner's setting is not overwritten";
    EXPECT_EQ(other.ADFState, 1);
}

TEST_F(SettingsStore, ScannerNamesThatCouldBreakTheFileAreCleanedAndStillMatch) {
    const std::string scanner = "Scan[1]\r\nCoverColor=7 ";
    Fakes().twainSources = {scanner};
    Start();
    const std::string def = "Scan(1)  CoverColor=7 (" + Str(IDS_DEFAULT_SUFFIX) + ")";
    EXPECT_EQ(AllNames(), std::vector<std::string>{def});
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{def}) << "the file keeps its structure";
    ASSERT_TRUE(SelectScanner(scanner.c_str()));
    EXPECT_EQ(ScannerNames(), std::vector<std::string>{def}) << "the setting still belongs to its scanner";
    EXPECT_EQ(GetCoverColor(), 1);

    theApp.DeleteProtocols();
    theApp.FreeSettings();
    theApp.LoadSettings();
    Start();
    EXPECT_EQ(AllNames(), std::vector<std::string>{def}) << "and is found again at the next start";
}

TEST_F(SettingsStore, WithBothProtocolsOpenTWAINIsCurrentAndEachGetsItsDefaults) {
    Fakes().twainSources = {"Alpha"};
    Fakes().isisOpens = true;
    Fakes().isisSources = {"Gamma"};
    Start();
    EXPECT_EQ(GetProtocolKind(), 1);
    EXPECT_TRUE(IsISISOpen());
    EXPECT_EQ(Working(DefaultName("Alpha").c_str()).Protocol, 1);
    EXPECT_EQ(Working(DefaultName("Gamma").c_str()).Protocol, 2);
    EXPECT_EQ(Names(GetSourceNameList()), std::vector<std::string>{"Alpha"})
        << "the current protocol's sources";

    theApp.DeleteProtocols();
    EXPECT_FALSE(HasProtocol());
    EXPECT_TRUE(Names(GetSourceNameList()).empty()) << "no protocol, no sources";
    EXPECT_FALSE(SelectScanner("Alpha"));
}

// ---------------------------------------------------------------------------
// Selecting, renaming, copying, deleting

TEST_F(SettingsStore, SelectingAScannerListsItsSettingsOfTheCurrentProtocol) {
    Fakes().twainSources = {"Alpha", "Beta"};
    LoadFile(Section("One", "Alpha") + Section("Isis", "Alpha", 2) + Section("Else", "Beta") +
             Section("Two", "Alpha"));
    Start();
    EXPECT_FALSE(SelectScanner("alpha")) << "scanner names compare exactly";
    EXPECT_FALSE(SelectScanner("Delta"));
    ASSERT_TRUE(SelectScanner("Alpha"));
    EXPECT_EQ(GetCurrentScannerName(), "Alpha");
    EXPECT_EQ(ScannerNames(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(GetCurrentSettingName(), "One") << "the first of the list becomes current";
    EXPECT_TRUE(SelectSettingByName("Two"));
    EXPECT_FALSE(SelectSettingByName("Else")) << "only a setting of the scanner can be selected";
    EXPECT_FALSE(SelectSettingByName("two"));
    EXPECT_FALSE(SelectSettingByName(""));
    EXPECT_EQ(GetCurrentSettingName(), "Two");
}

TEST_F(SettingsStore, RenamedNamesStayUniqueWithoutRegardToCaseAndProtocolsIsTaken) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("A", "Alpha") + Section("B", "Alpha") + Section("C", "Alpha"));
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    struct Step {
        const char* select;
        const char* rename;
        const char* becomes;
        bool result;
    } steps[] = {
        {"A", "B", "B (2)", false},
        {"B (2)", "protocols", "protocols (2)", false},
        {"protocols (2)", "c", "c (2)", false},
        {"c (2)", "[New]\r\n", "(New)", false},
        {"C", "c", "c", true},  // its own name in other letter case
        {"c", "Fresh", "Fresh", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.rename);
        ASSERT_TRUE(SelectSettingByName(s.select));
        EXPECT_EQ(RenameCurrentSetting(s.rename), s.result);
        EXPECT_EQ(GetCurrentSettingName(), s.becomes);
        EXPECT_TRUE(theApp.GetWorkingSetting(s.becomes) && theApp.GetUndoSetting(s.becomes));
        EXPECT_FALSE(theApp.GetWorkingSetting(s.select) || theApp.GetUndoSetting(s.select));
        EXPECT_TRUE(IsCurrentSettingDirty()) << "a renamed setting is unsaved";
    }
    EXPECT_EQ(ScannerNames(), (std::vector<std::string>{"B", "(New)", "Fresh"})) << "renamed ones go last";
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"B", "(New)", "Fresh"}));

    // Until a renamed setting is saved its old section is still its own: no
    // other setting may take that name meanwhile.
    ASSERT_TRUE(SelectSettingByName("Fresh"));
    EXPECT_FALSE(RenameCurrentSetting("A")) << "section A still holds the values of (New)";
    EXPECT_EQ(GetCurrentSettingName(), "A (2)");
    ASSERT_TRUE(SelectSettingByName("(New)"));
    EXPECT_TRUE(RenameCurrentSetting("A")) << "a setting may take back its own old name";
    ASSERT_TRUE(theApp.SaveAllSettings());
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"A", "B", "A (2)"}))
        << "each saved setting has its own section and the old ones are gone";
}

TEST_F(SettingsStore, CopiesAreNumberedFromTwoAndStayOutOfTheFileUntilSaved) {
    Fakes().twainSources = {"Alpha"};
    Start();
    const std::string def = DefaultName("Alpha");
    ASSERT_TRUE(SelectScanner("Alpha"));
    const std::string before = ReadTextFile(File());
    SetOpticalRes(600);
    ASSERT_TRUE(CopyCurrentSetting());
    EXPECT_EQ(GetCurrentSettingName(), def + " (2)");
    EXPECT_EQ(GetOpticalRes(), 600.0);
    EXPECT_EQ(GetBaseSetting(), 0) << "a copy is never a scanner's default";
    EXPECT_EQ(GetUIState(), 1);
    EXPECT_TRUE(IsCurrentSettingDirty());
    ASSERT_TRUE(SelectSettingByName(def.c_str()));
    ASSERT_TRUE(CopyCurrentSetting());
    EXPECT_EQ(GetCurrentSettingName(), def + " (3)");
    EXPECT_EQ(ScannerNames(), (std::vector<std::string>{def, def + " (2)", def + " (3)"}));
    EXPECT_EQ(ReadTextFile(File()), before) << "copying writes nothing";

    theApp.DeleteProtocols();
    theApp.FreeSettings();
    EXPECT_FALSE(CopyCurrentSetting()) << "no current setting, nothing to copy";
}

TEST_F(SettingsStore, DeletingRemovesTheSectionsAndTheLastOneOfAScannerBringsItsDefault) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("Old", "Alpha") + Section("Keep", "Other"));
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    EXPECT_EQ(ScannerNames(), std::vector<std::string>{"Old"});
    EXPECT_FALSE(DeleteSettingByName("Nothing")) << "an unknown name deletes nothing";
    EXPECT_FALSE(DeleteSettingByName(""));

    // Renamed and not saved: both its sections go.
    ASSERT_TRUE(RenameCurrentSetting("Renamed"));
    ASSERT_TRUE(DeleteSettingByName("Renamed"));
    EXPECT_FALSE(InFile(File(), "Old")) << "the old section would come back at the next start";
    EXPECT_FALSE(theApp.GetWorkingSetting("Renamed") || theApp.GetUndoSetting("Renamed"));

    const std::string def = DefaultName("Alpha");
    EXPECT_EQ(ScannerNames(), std::vector<std::string>{def}) << "the scanner keeps a setting";
    EXPECT_EQ(GetCurrentSettingName(), def);
    EXPECT_EQ(GetBaseSetting(), 1);
    EXPECT_EQ(GetUIState(), 1);
    EXPECT_FALSE(IsCurrentSettingDirty()) << "the new default is saved at once";
    EXPECT_TRUE(InFile(File(), def));
    EXPECT_TRUE(InFile(File(), "Keep"));

    // The default itself replaced by a new one of the same name.
    ASSERT_TRUE(DeleteSettingByName(def.c_str()));
    EXPECT_EQ(ScannerNames(), std::vector<std::string>{def});
    EXPECT_EQ(AllNames(), (std::vector<std::string>{"Keep", def}));
}

TEST_F(SettingsStore, WithNoScannerChosenDeletingMakesNoDefault) {
    LoadFile(Section("A", "Alpha") + Section("B", "Beta"));
    ASSERT_TRUE(DeleteSettingByName("A"));
    EXPECT_EQ(AllNames(), std::vector<std::string>{"B"})
        << "a default for no scanner would be a setting of nothing";
    EXPECT_EQ(SectionNames(File()), std::vector<std::string>{"B"});
    EXPECT_EQ(GetCurrentSettingName(), "");
}

TEST_F(SettingsStore, ASectionThatCannotBeRemovedKeepsItsSetting) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("Old", "Alpha") + Section("Other", "Alpha"));
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    MsgBoxWatcher boxes(GetCurrentProcessId());
    {
        FileLock lock(File());
        EXPECT_FALSE(DeleteSettingByName("Old"));
    }
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_EQ(boxes.Boxes()[0].text, Format2<IDS_ERASE_FAILED>("Old", File()));
    EXPECT_EQ(ScannerNames(), (std::vector<std::string>{"Old", "Other"})) << "nothing is deleted";
    EXPECT_TRUE(InFile(File(), "Old"));
}

// ---------------------------------------------------------------------------
// Reverting and saving

TEST_F(SettingsStore, RevertReturnsToTheLastSingleSaveNotToASaveAll) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("S", "Alpha"));
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    SetOpticalRes(600);
    EXPECT_TRUE(theApp.AnySettingDirty());
    ASSERT_TRUE(theApp.SaveAllSettings());
    EXPECT_FALSE(theApp.AnySettingDirty());
    std::vector<std::string> lines = SectionLines(File(), "S");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OpticalRes=600.000000"), lines.end());
    SetOpticalRes(1200);
    ASSERT_TRUE(theApp.RevertSetting());
    EXPECT_EQ(GetOpticalRes(), 300.0) << "save all leaves the undo copies as they were";
    EXPECT_TRUE(IsCurrentSettingDirty()) << "a reverted setting differs from the file";

    SetOpticalRes(2400);
    ASSERT_TRUE(SaveCurrentSetting());
    ASSERT_TRUE(theApp.UpdateUndoCopy());
    SetOpticalRes(100);
    ASSERT_TRUE(theApp.RevertSetting());
    EXPECT_EQ(GetOpticalRes(), 2400.0) << "a single save with its undo refresh is the new point to return to";
}

TEST_F(SettingsStore, AFailedSaveIsReportedOnceAndKeepsTheChanges) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("A", "Alpha") + Section("B", "Alpha"));
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    const std::string before = ReadTextFile(File());
    ASSERT_TRUE(RenameCurrentSetting("Renamed"));
    SetCoverColor(0);
    ASSERT_TRUE(SelectSettingByName("B"));
    SetADFState(1);
    MsgBoxWatcher boxes(GetCurrentProcessId());
    {
        FileLock lock(File());
        EXPECT_FALSE(SaveCurrentSetting());
        ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
        EXPECT_FALSE(theApp.SaveAllSettings());
        ASSERT_TRUE(boxes.WaitForBoxes(2, 5000));
    }
    std::vector<testkit::SeenBox> seen = boxes.Boxes();
    ASSERT_EQ(seen.size(), 2u) << "one box per save command, however many settings failed";
    EXPECT_EQ(seen[0].text, Format2<IDS_SAVE_FAILED>("B", File()));
    EXPECT_EQ(seen[1].text, Format2<IDS_SAVE_FAILED>("B", File()))
        << "the first setting that failed, in list order";
    EXPECT_TRUE(Working("Renamed").IsDirty());
    EXPECT_TRUE(Working("B").IsDirty());
    EXPECT_EQ(ReadTextFile(File()), before) << "the old section of the renamed setting is still there";

    ASSERT_TRUE(theApp.SaveAllSettings());
    EXPECT_EQ(SectionNames(File()), (std::vector<std::string>{"B", "Renamed"}));
}

// ---------------------------------------------------------------------------
// The unsaved-settings question

TEST_F(SettingsStore, PromptUnsavedFollowsTheAnswers) {
    struct Case {
        const char* what;
        std::vector<int> commands;
        std::vector<std::string> asked;
        std::vector<bool> saved;
    } cases[] = {
        {"save this, leave, leave",
         {IDC_UNSAVED_SAVE, IDC_UNSAVED_LEAVE, IDC_UNSAVED_LEAVE},
         {"One", "Two", "Three"},
         {true, false, false}},
        {"leave, then save all from here",
         {IDC_UNSAVED_LEAVE, IDC_UNSAVED_SAVE_ALL},
         {"One", "Two"},
         {false, true, true}},
        {"save this, then stop", {IDC_UNSAVED_SAVE, IDC_UNSAVED_STOP}, {"One", "Two"}, {true, false, false}},
        {"stop at once", {IDC_UNSAVED_STOP}, {"One"}, {false, false, false}},
        {"OK leaves each", {IDOK, IDOK, IDOK}, {"One", "Two", "Three"}, {false, false, false}},
        {"Escape saves all", {IDCANCEL}, {"One"}, {true, true, true}},
    };
    Fakes().twainSources = {"Alpha"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(File().c_str());
        LoadFile(Section("One", "Alpha") + Section("Clean", "Alpha") + Section("Two", "Alpha") +
                 Section("Three", "Alpha"));
        Start();
        for (const char* n : {"One", "Two", "Three"}) Working(n).ScannerType = 2, Working(n).SetDirty();
        UnsavedDialogAnswerer answers(c.commands);
        theApp.PromptUnsaved();
        EXPECT_EQ(answers.Finish(), c.asked)
            << "each unsaved setting is named in list order; a clean one is not";
        const char* names[] = {"One", "Two", "Three"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(!Working(names[i]).IsDirty(), c.saved[i]) << names[i];
            std::vector<std::string> lines = SectionLines(File(), names[i]);
            EXPECT_EQ(std::find(lines.begin(), lines.end(), "ScannerType=2") != lines.end(), c.saved[i])
                << names[i] << " in the file";
        }
        theApp.DeleteProtocols();
        theApp.FreeSettings();
    }
}

TEST_F(SettingsStore, PromptUnsavedAsksNothingWhenNothingIsUnsaved) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("One", "Alpha"));
    Start();
    UnsavedDialogAnswerer answers({IDC_UNSAVED_SAVE});
    theApp.PromptUnsaved();
    EXPECT_TRUE(answers.Stop().empty()) << "a clean setting is not asked about";
}

TEST_F(SettingsStore, AQuestionEndedUnansweredByAPendingQuitLeavesTheSettingUnsaved) {
    // The close's second pass: the main window is gone and the quit is pending.
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("One", "Alpha") + Section("Two", "Alpha"));
    Start();
    Working("One").SetDirty();
    Working("Two").SetDirty();
    MsgBoxWatcher boxes(GetCurrentProcessId());
    PostQuitMessage(0);
    theApp.PromptUnsaved();
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is passed on";
    // A box would have been answered, and so recorded, before the call returned.
    EXPECT_TRUE(boxes.Boxes().empty()) << "a dialog that was shown is not replaced by the plain question";
    EXPECT_TRUE(Working("One").IsDirty());
    EXPECT_TRUE(Working("Two").IsDirty());
}

TEST_F(SettingsStore, WithoutItsDialogPromptUnsavedAsksOncePlainly) {
    Fakes().twainSources = {"Alpha"};
    for (int button : {IDYES, IDNO}) {
        SCOPED_TRACE(button == IDYES ? "yes" : "no");
        DeleteFileA(File().c_str());
        LoadFile(Section("One", "Alpha") + Section("Two", "Alpha"));
        Start();
        Working("One").SetDirty();
        Working("Two").SetDirty();
        // Dialog templates from a module that has none: the dialog cannot be shown.
        AfxSetResourceHandle(GetModuleHandleA(nullptr));
        MsgBoxWatcher boxes(GetCurrentProcessId(), button);
        theApp.PromptUnsaved();
        ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
        theApp.PromptUnsaved();  // the close's second pass: a box would be recorded by its return
        AfxSetResourceHandle(res_);
        std::vector<testkit::SeenBox> seen = boxes.Boxes();
        ASSERT_EQ(seen.size(), 1u) << "one question for all settings and for the whole close";
        EXPECT_EQ(seen[0].text, Str(IDS_SAVE_UNSAVED));
        EXPECT_EQ(theApp.AnySettingDirty(), button == IDNO) << "yes saves every unsaved setting, no none";
        theApp.DeleteProtocols();
        theApp.FreeSettings();
    }
}

// ---------------------------------------------------------------------------
// The scanner test

TEST_F(SettingsStore, TheRefusedScannerIsNeverTestedInAnyLetterCase) {
    Fakes().twainSources = {"SPRINTSCAN 35 (16-bit)"};
    Start();
    ASSERT_TRUE(SelectScanner("SPRINTSCAN 35 (16-bit)"));
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_FALSE(TestCurrentSetting());
    boxes.WaitForBoxes(1, 5000);
    std::vector<testkit::SeenBox> seen = boxes.Boxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, Format2<IDS_TEST_FAILED>(Str(IDS_TEST_GET_FAILED), Str(IDS_TEST_SCAN)));
    EXPECT_EQ(Fakes().runs, 0);
    EXPECT_EQ(Fakes().testsCreated, 1);
    EXPECT_EQ(Fakes().testsDeleted, 1) << "the test object is deleted on every road";
}

TEST_F(SettingsStore, ASuccessfulTestAddsItsSettingsUniqueAndUnsaved) {
    Fakes().twainSources = {"Alpha"};
    LoadFile(Section("Alpha (Flatbed)", "Other", 1, "ADFState=0\r\nBedWidth=9.000000\r\n"));
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    const std::string def = DefaultName("Alpha");
    ASSERT_TRUE(SelectSettingByName(def.c_str()));
    Fakes().onRun = [](ScanSettingValues& tested, std::vector<ScanSettingValues>& created) {
        tested.EntryValid = 1;
        tested.OpticalRes = 1200;
        tested.Dirty = 1;
        ScanSettingValues flatbed = tested;
        flatbed.Name = "Alpha (Flatbed)";
        flatbed.BedWidth = 8.5;
        created.push_back(flatbed);
        ScanSettingValues feeder = tested;
        feeder.Name = "Alpha [Feeder]";
        feeder.ADFState = 1;
        created.push_back(feeder);
        created.push_back(NewSetting("\r\n"));  // no name once cleaned: no section of its own, so none
    };
    const std::string before = ReadTextFile(File());
    EXPECT_TRUE(TestCurrentSetting());
    EXPECT_EQ(Fakes().sourceAtRun, "Alpha") << "the current scanner is the protocol's source";
    EXPECT_EQ(GetEntryValid(), 1);
    EXPECT_EQ(GetOpticalRes(), 1200.0);
    EXPECT_EQ(ScannerNames(), (std::vector<std::string>{def, "Alpha (Flatbed) (2)", "Alpha (Feeder)"}));
    for (const char* n : {"Alpha (Flatbed) (2)", "Alpha (Feeder)"}) {
        EXPECT_TRUE(Working(n).IsDirty()) << n;
        EXPECT_TRUE(theApp.GetUndoSetting(n)) << n;
    }
    EXPECT_EQ(ReadTextFile(File()), before) << "a test writes nothing";

    // Saving the new settings must leave the other setting's section alone.
    ASSERT_TRUE(theApp.SaveAllSettings());
    CScanSetting existing(File().c_str(), "Alpha (Flatbed)");
    existing.Load();
    EXPECT_EQ(existing.BedWidth, 9.0);
    EXPECT_TRUE(InFile(File(), "Alpha (Flatbed) (2)"));
    EXPECT_TRUE(InFile(File(), "Alpha (Feeder)"));
    EXPECT_EQ(Fakes().testsDeleted, 1);
}

TEST_F(SettingsStore, AFailedTestAddsNothingAndNoProtocolTestsNothing) {
    Fakes().twainSources = {"Alpha"};
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    Fakes().testResult = 0;
    Fakes().onRun = [](ScanSettingValues&, std::vector<ScanSettingValues>& created) {
        created.push_back(NewSetting("Leftover"));
    };
    EXPECT_FALSE(TestCurrentSetting());
    EXPECT_EQ(Fakes().runs, 1);
    EXPECT_EQ(AllNames(), std::vector<std::string>{DefaultName("Alpha")});

    Fakes().twainOpens = false;
    theApp.DeleteProtocols();
    Start();
    EXPECT_EQ(GetProtocolKind(), 0);
    EXPECT_FALSE(TestCurrentSetting());
    EXPECT_EQ(Fakes().testsCreated, 1) << "with no protocol no test is made";
}

// ---------------------------------------------------------------------------
// The dialog side without and with a current setting

TEST_F(SettingsStore, WithoutACurrentSettingSettersDoNothingAndGettersGiveNewValues) {
    SetOpticalRes(600);
    SetCoverColor(0);
    EXPECT_EQ(GetOpticalRes(), 300.0);
    EXPECT_EQ(GetBedWidth(), 8.5);
    EXPECT_EQ(GetBedHeight(), 11.0);
    EXPECT_EQ(GetCoverColor(), 1);
    EXPECT_EQ(GetADFState(), 0);
    EXPECT_EQ(GetScannerType(), 0);
    EXPECT_EQ(IsCurrentSettingDirty(), 0);
    CString name = "x";
    int generic = 7;
    GetColorProfile(name, generic);
    EXPECT_EQ(name, "");
    EXPECT_EQ(generic, 7) << "the generic flag is not written without a setting";
    EXPECT_FALSE(SaveCurrentSetting());

    Fakes().twainSources = {"Alpha"};
    Start();
    ASSERT_TRUE(SelectScanner("Alpha"));
    SetScannerType(0xFFFF);
    SetBedHeight(14);
    SetColorProfile("Maker - Model", 0);
    EXPECT_EQ(GetScannerType(), 0xFFFF);
    EXPECT_EQ(GetBedHeight(), 14.0);
    GetColorProfile(name, generic);
    EXPECT_EQ(name, "Maker - Model");
    EXPECT_EQ(generic, 0);
    EXPECT_EQ(IsCurrentSettingDirty(), 1);
}
