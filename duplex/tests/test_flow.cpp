// The wizard end to end in real windows: each path through its pages, the
// buttons on each page, the printer lists, and what lands in "halvoprn.ini"
// (or stays out of it) when the wizard ends or refuses to.
#include "duplex/tests/wizdriver.h"
#include "duplex/resource.h"
#include "tools/testkit/testprinter.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace testkit;

namespace {

const char kLaser[] = "Halvo Office Laser";
const char kPhoto[] = "Halvo Photo Jet";
const char kInk[] = "Halvo Ink Tank";
const char kConfigurations[] = "PagePath Configurations";
const char kSection[] = "PagePath Section";

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override { cfg.MakeStandard(); }

    // Exactly these printers, each printing into a directory of its own.
    void UsePrinters(const std::vector<std::string>& names) {
        printers = std::make_unique<TestPrinters>(names);
        ASSERT_EQ(printers->error(), "");
        std::vector<std::string> seen = DeviceNames(), wanted = names;
        std::sort(seen.begin(), seen.end());
        std::sort(wanted.begin(), wanted.end());
        ASSERT_EQ(seen, wanted) << "the test sees exactly its own printers";
    }
    std::string Ini(const char* section, const char* key) const {
        return ReadIni(cfg.path("halvoprn.ini"), section, key);
    }
    // Stored flags for these printers, the same for each.
    void Configure(const std::vector<std::string>& names) {
        std::string conf = "[PagePath Configurations]\r\n", sect = "[PagePath Section]\r\n";
        for (const std::string& name : names) {
            conf += name + "=01010\r\n";
            sect += name + "=0000010\r\n";
        }
        WriteTextFile(cfg.path("halvoprn.ini"), conf + sect);
    }
    // The wizard started without a printer, on its removal list.
    void StartOnTheRemovalPage() {
        ASSERT_TRUE(run.Start(cfg));
        ASSERT_TRUE(run.Next(IDD_DUP_ENABLE_OR_REMOVE));
        run.Click(IDC_DUP_DISABLE);
        ASSERT_TRUE(run.Next(IDD_DUP_REMOVE));
    }
    size_t Printed(const char* name) const { return printers->Jobs(name).size(); }

    ConfigFixture cfg;
    std::unique_ptr<TestPrinters> printers;
    WizardRun run;
};

// The window with the keyboard focus in the thread of the sheet.
HWND FocusOf(HWND sheet) {
    GUITHREADINFO info = {sizeof info};
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(sheet, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// The focus in the sheet's thread while the sheet is in front.
HWND FocusInFront(HWND sheet) {
    if (GetForegroundWindow() != sheet) SetForegroundWindow(sheet);
    Settle(sheet);
    EXPECT_EQ(GetForegroundWindow(), sheet) << "the sheet is in front";
    return FocusOf(sheet);
}

// A key pressed in the window with the focus, through the sheet's loop.
void PressKey(HWND sheet, UINT key) {
    HWND focus = FocusInFront(sheet);
    ASSERT_TRUE(focus) << "a window has the focus";
    PostMessageA(focus, WM_KEYDOWN, key, 1);
    PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

TEST_F(FlowTest, TheListPathWithPrintingOnBothSidesStoresTheWorkedExample) {
    UsePrinters({kLaser, kPhoto});
    ASSERT_TRUE(run.Start(cfg));
    MsgBoxWatcher boxes(run.pid());
    std::vector<HWND> pages;  // each page the path shows
    ASSERT_TRUE(run.WaitPage(IDD_DUP_WELCOME));
    pages.push_back(run.PageWindow());
    EXPECT_EQ(WindowText(run.sheet()), WizardString(IDS_DUP_CAPTION));
    EXPECT_TRUE(run.Usable(DUP_ID_WIZNEXT));
    EXPECT_FALSE(run.Usable(DUP_ID_WIZBACK)) << "the welcome page offers Next only";

    ASSERT_TRUE(run.Next(IDD_DUP_ENABLE_OR_REMOVE))
        << "without a printer on the command line, the choice comes next";
    pages.push_back(run.PageWindow());
    EXPECT_TRUE(run.Checked(IDC_DUP_ENABLE)) << "enabling is the first choice";
    EXPECT_TRUE(run.Usable(DUP_ID_WIZBACK) && run.Usable(DUP_ID_WIZNEXT));

    ASSERT_TRUE(run.Next(IDD_DUP_ADD));
    pages.push_back(run.PageWindow());
    EXPECT_EQ(run.Items(IDC_DUP_ADD_LIST), DeviceNames()) << "every printer of \"Devices\", in its order";
    ASSERT_EQ(run.Items(IDC_DUP_ADD_LIST)[1], kPhoto);
    EXPECT_EQ(run.Selection(IDC_DUP_ADD_LIST), 0) << "the first printer is chosen at first";
    EXPECT_EQ(run.Text(IDC_DUP_STATUS), WizardString(IDS_DUP_NOT_SET_UP));
    run.Select(IDC_DUP_ADD_LIST, 1);

    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    pages.push_back(run.PageWindow());
    ASSERT_TRUE(run.Next(IDD_DUP_FACE_DOWN)) << "Next prints the first pass and goes on";
    pages.push_back(run.PageWindow());
    EXPECT_EQ(Printed(kPhoto), 1u) << "the first pass goes to the chosen printer";
    EXPECT_EQ(Printed(kLaser), 0u);
    EXPECT_TRUE(run.Checked(IDC_DUP_FACE_DOWN_YES));
    ASSERT_TRUE(run.Next(IDD_DUP_FLIP)) << "face down: the pages are flipped next";
    pages.push_back(run.PageWindow());
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1));
    pages.push_back(run.PageWindow());
    run.Click(IDC_DUP_PICTURE_2);  // top page A2
    ASSERT_TRUE(run.Next(IDD_DUP_REINSERT));
    pages.push_back(run.PageWindow());
    ASSERT_TRUE(run.Next(IDD_DUP_BOTH_SIDES)) << "Next prints the second pass and goes on";
    pages.push_back(run.PageWindow());
    EXPECT_EQ(Printed(kPhoto), 2u);
    ASSERT_TRUE(run.Next(IDD_DUP_SECOND_A1)) << "printing on both sides: the arrow page comes next";
    pages.push_back(run.PageWindow());
    ASSERT_TRUE(run.Next(IDD_DUP_4B_SIDES));  // arrow page left at A1
    pages.push_back(run.PageWindow());
    run.Click(IDC_DUP_PICTURE_2);  // B2
    ASSERT_TRUE(run.Next(IDD_DUP_END_SELECT));
    pages.push_back(run.PageWindow());
    EXPECT_TRUE(run.Usable(DUP_ID_WIZFINISH) && run.Usable(DUP_ID_WIZBACK))
        << "the last page offers Back and Finish";
    EXPECT_FALSE(run.Usable(DUP_ID_WIZNEXT));
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(FocusInFront(run.sheet()), GetDlgItem(run.sheet(), DUP_ID_WIZFINISH)) << "Finish has the focus";
    for (HWND page : pages) {
        HWND picture = GetDlgItem(page, IDC_DUP_PICTURE_WND);
        // The pages left behind are hidden, their pictures marked visible.
        EXPECT_TRUE(picture && (GetWindowLongA(picture, GWL_STYLE) & WS_VISIBLE) &&
                    ClassName(picture) == "VQB_CBitmapWnd")
            << "every page shows its side picture";
    }

    DWORD code = 1;
    ASSERT_TRUE(run.FinishAndWait(&code)) << "Finish ends the wizard";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Ini(kConfigurations, kPhoto), "01010");
    EXPECT_EQ(Ini(kSection, kPhoto), "0000010");
    EXPECT_EQ(Ini(kSection, kLaser), "") << "nothing is stored for the printer that was not chosen";
    EXPECT_TRUE(boxes.Boxes().empty()) << "a good path shows no message";
}

// Presses Tab in the sheet until the control id of the page shown has the
// focus; false when ten presses did not bring it there.
bool TabTo(WizardRun& run, int id) {
    HWND target = GetDlgItem(run.PageWindow(), id);
    for (int presses = 0; target && presses < 10; ++presses) {
        if (FocusInFront(run.sheet()) == target) return true;
        PressKey(run.sheet(), VK_TAB);
        Settle(run.sheet());
    }
    return target && FocusInFront(run.sheet()) == target;
}

// The keyboard's road through the picture pages stores what the same road
// by clicks stores (the worked example): the focus chooses a picture, by
// Tab or an arrow key, and Enter goes on with the one that shows the frame.
TEST_F(FlowTest, ThePicturesAnswerAsTheFocusChoosesThemAndEnterGoesOnWithTheFramedOne) {
    UsePrinters({kPhoto});
    ASSERT_TRUE(run.Start(cfg, kPhoto));
    MsgBoxWatcher boxes(run.pid());
    ASSERT_TRUE(run.WaitPage(IDD_DUP_WELCOME));
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    ASSERT_TRUE(run.Next(IDD_DUP_FACE_DOWN));
    ASSERT_TRUE(run.Next(IDD_DUP_FLIP));
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1));
    // Tab passes over A1 on its way to A2: the answer is the last one framed.
    ASSERT_TRUE(TabTo(run, IDC_DUP_PICTURE_2)) << "Tab reaches Page A2";
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_RETURN));
    ASSERT_TRUE(run.WaitPage(IDD_DUP_REINSERT)) << "Enter goes on";
    // Shown again, the page keeps its answer: the focus the sheet gives it
    // lands on the chosen picture, not on the first.
    ASSERT_TRUE(run.Back(IDD_DUP_FIRST_A1));
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_NE(FocusInFront(run.sheet()), GetDlgItem(run.PageWindow(), IDC_DUP_PICTURE_1));
    ASSERT_TRUE(run.Next(IDD_DUP_REINSERT));
    ASSERT_TRUE(run.Next(IDD_DUP_BOTH_SIDES));
    ASSERT_TRUE(run.Next(IDD_DUP_SECOND_A1));
    // Arrow keys move the choice within the pictures and back.
    ASSERT_TRUE(TabTo(run, IDC_DUP_PICTURE_1));
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_RIGHT));
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(FocusInFront(run.sheet()), GetDlgItem(run.PageWindow(), IDC_DUP_PICTURE_2));
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_LEFT));
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(FocusInFront(run.sheet()), GetDlgItem(run.PageWindow(), IDC_DUP_PICTURE_1));
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_RETURN));
    ASSERT_TRUE(run.WaitPage(IDD_DUP_4B_SIDES));
    // B2 by Tab and Space, then the focus leaves the pictures: the answer
    // stays with the picture chosen last.
    ASSERT_TRUE(TabTo(run, IDC_DUP_PICTURE_2));
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_SPACE));
    ASSERT_TRUE(Settle(run.sheet()));
    ASSERT_TRUE(run.Next(IDD_DUP_END_SELECT));
    ASSERT_TRUE(run.FinishAndWait());
    EXPECT_EQ(Ini(kConfigurations, kPhoto), "01010") << "as the worked example by clicks";
    EXPECT_EQ(Ini(kSection, kPhoto), "0000010");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FlowTest, APrinterOnTheCommandLineSkipsTheListsAndOneSidedPagesAreStored) {
    const std::string name = "Halvo Office Laser 4000 on Floor Twelve";
    ASSERT_EQ(name.size(), 39u) << "the longest name a key may have";
    UsePrinters({kLaser, name});
    ASSERT_TRUE(run.Start(cfg, name));
    ASSERT_TRUE(run.WaitPage(IDD_DUP_WELCOME));
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT)) << "a printer on the command line goes straight to printing";
    ASSERT_TRUE(run.Back(IDD_DUP_WELCOME)) << "and Back returns to the welcome page";
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    ASSERT_TRUE(run.Next(IDD_DUP_FACE_DOWN));
    EXPECT_EQ(Printed(name.c_str()), 1u) << "the printer of the command line prints";
    run.Click(IDC_DUP_FACE_DOWN_NO);
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1)) << "face up: the flip page is skipped";
    ASSERT_TRUE(run.Back(IDD_DUP_FACE_DOWN)) << "and Back skips it too";
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1));
    ASSERT_TRUE(run.Next(IDD_DUP_REINSERT));  // top page left at A1
    ASSERT_TRUE(run.Next(IDD_DUP_BOTH_SIDES));
    run.Click(IDC_DUP_BOTH_SIDES_NO);
    ASSERT_TRUE(run.Next(IDD_DUP_8AB_SIDES)) << "one side only: the eight pictures come next";
    run.Click(IDC_DUP_PICTURE_A2B2R);
    ASSERT_TRUE(run.Next(IDD_DUP_END_SELECT));
    ASSERT_TRUE(run.Back(IDD_DUP_8AB_SIDES)) << "Back from the end returns to the page that was asked";
    ASSERT_TRUE(run.Next(IDD_DUP_END_SELECT));
    ASSERT_TRUE(run.FinishAndWait());
    EXPECT_EQ(Printed(name.c_str()), 2u) << "going back and forth prints nothing more";
    EXPECT_EQ(Ini(kConfigurations, name.c_str()), "01101");
    EXPECT_EQ(Ini(kSection, name.c_str()), "0011101");
}

TEST_F(FlowTest, TheRemovalPathListsConfiguredPrintersAndDeletesTheChosenOnesKeys) {
    UsePrinters({kLaser, kPhoto, kInk});
    Configure({kLaser, kInk});
    ASSERT_NO_FATAL_FAILURE(StartOnTheRemovalPage());
    std::vector<std::string> configured;
    for (const std::string& name : DeviceNames())
        if (name != kPhoto) configured.push_back(name);
    EXPECT_EQ(run.Items(IDC_DUP_REMOVE_LIST), configured)
        << "only printers with stored flags, in their order";
    ASSERT_EQ(configured[0], kInk);
    run.Select(IDC_DUP_REMOVE_LIST, 0);
    ASSERT_TRUE(run.Next(IDD_DUP_END_REMOVE));
    EXPECT_TRUE(run.Usable(DUP_ID_WIZFINISH));
    ASSERT_TRUE(run.Back(IDD_DUP_REMOVE));
    ASSERT_TRUE(run.Next(IDD_DUP_END_REMOVE));
    ASSERT_TRUE(run.FinishAndWait());
    EXPECT_EQ(Ini(kConfigurations, kInk), "");
    EXPECT_EQ(Ini(kSection, kInk), "");
    EXPECT_EQ(Ini(kConfigurations, kLaser), "01010") << "the other printer keeps its flags";
    EXPECT_EQ(Ini(kSection, kLaser), "0000010");
    EXPECT_EQ(Printed(kInk) + Printed(kLaser) + Printed(kPhoto), 0u) << "removing prints nothing";
}

TEST_F(FlowTest, OnTheLastPageFinishHasTheFocusAndTabAndEnterWork) {
    UsePrinters({kLaser, kPhoto});
    Configure({kLaser});
    ASSERT_NO_FATAL_FAILURE(StartOnTheRemovalPage());
    ASSERT_TRUE(run.Next(IDD_DUP_END_REMOVE));
    ASSERT_TRUE(Settle(run.sheet()));
    HWND finish = GetDlgItem(run.sheet(), DUP_ID_WIZFINISH);
    EXPECT_EQ(FocusInFront(run.sheet()), finish) << "Finish has the focus";
    EXPECT_EQ(LOWORD(SendMessageA(run.sheet(), DM_GETDEFID, 0, 0)), DUP_ID_WIZFINISH)
        << "and is the default button";
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_TAB));
    ASSERT_TRUE(Settle(run.sheet()));
    HWND next = FocusInFront(run.sheet());
    EXPECT_TRUE(next && next != finish && IsWindowVisible(next)) << "Tab goes on to another control";
    // Back and forth: the page shown again gives Finish the focus again.
    ASSERT_TRUE(run.Back(IDD_DUP_REMOVE));
    ASSERT_TRUE(run.Next(IDD_DUP_END_REMOVE));
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(FocusInFront(run.sheet()), finish);
    ASSERT_NO_FATAL_FAILURE(PressKey(run.sheet(), VK_RETURN));
    DWORD code = 1;
    ASSERT_TRUE(run.Wait(10000, &code)) << "Enter finishes the wizard";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Ini(kSection, kLaser), "") << "as Finish does, the chosen printer's flags are removed";
}

TEST_F(FlowTest, EachListPageGoesOnWithThePrinterItShows) {
    UsePrinters({kLaser, kPhoto});
    Configure({kLaser, kPhoto});
    ASSERT_NO_FATAL_FAILURE(StartOnTheRemovalPage());  // shows the first printer selected
    ASSERT_TRUE(run.Back(IDD_DUP_ENABLE_OR_REMOVE));
    run.Click(IDC_DUP_ENABLE);
    ASSERT_TRUE(run.Next(IDD_DUP_ADD));
    ASSERT_EQ(run.Items(IDC_DUP_ADD_LIST), std::vector<std::string>({kLaser, kPhoto}));
    run.Select(IDC_DUP_ADD_LIST, 1);
    EXPECT_EQ(run.Text(IDC_DUP_STATUS), WizardString(IDS_DUP_SET_UP))
        << "a printer with stored flags says so";
    ASSERT_TRUE(run.Back(IDD_DUP_ENABLE_OR_REMOVE));
    run.Click(IDC_DUP_DISABLE);
    ASSERT_TRUE(run.Next(IDD_DUP_REMOVE));
    EXPECT_EQ(run.Selection(IDC_DUP_REMOVE_LIST), 0);
    ASSERT_TRUE(run.Next(IDD_DUP_END_REMOVE));
    ASSERT_TRUE(run.FinishAndWait());
    EXPECT_EQ(Ini(kSection, kLaser), "") << "the printer selected on the removal page is the one removed";
    EXPECT_EQ(Ini(kSection, kPhoto), "0000010") << "not the one chosen on the other list page";
}

TEST_F(FlowTest, WithoutPrintersTheListsStayEmptyAndNextStaysDisabled) {
    UsePrinters({});
    ASSERT_TRUE(run.Start(cfg));
    ASSERT_TRUE(run.Next(IDD_DUP_ENABLE_OR_REMOVE));
    ASSERT_TRUE(run.Next(IDD_DUP_ADD));
    EXPECT_TRUE(run.Items(IDC_DUP_ADD_LIST).empty());
    EXPECT_EQ(run.Text(IDC_DUP_STATUS), WizardString(IDS_DUP_NOT_SET_UP));
    EXPECT_FALSE(run.Usable(DUP_ID_WIZNEXT)) << "no printer, no Next";
    EXPECT_TRUE(run.Usable(DUP_ID_WIZBACK));
    run.Press(PSBTN_NEXT);
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(run.Page(), IDD_DUP_ADD) << "pressing Next anyway goes nowhere";
    ASSERT_TRUE(run.Back(IDD_DUP_ENABLE_OR_REMOVE));
    run.Click(IDC_DUP_DISABLE);
    ASSERT_TRUE(run.Next(IDD_DUP_REMOVE));
    EXPECT_TRUE(run.Items(IDC_DUP_REMOVE_LIST).empty());
    EXPECT_FALSE(run.Usable(DUP_ID_WIZNEXT));
    DWORD code = 1;
    ASSERT_TRUE(run.CancelAndWait(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(FileExists(cfg.path("halvoprn.ini"))) << "Cancel stores nothing";
}

// Entries of WIN.INI's "Devices" section that are no printers of the
// prefix, there while the object lives.
class ExtraDevices {
public:
    explicit ExtraDevices(const std::vector<std::string>& names) : names_(names) {
        for (const std::string& name : names_)
            WriteProfileStringA("Devices", name.c_str(), "winspool,HALVO:");
    }
    ~ExtraDevices() {
        for (const std::string& name : names_) WriteProfileStringA("Devices", name.c_str(), nullptr);
    }

private:
    std::vector<std::string> names_;
};

TEST_F(FlowTest, TheAddListShowsEveryNameOfADevicesSectionLongerThanFourKilobytes) {
    UsePrinters({kLaser});
    std::vector<std::string> more;
    size_t bytes = strlen(kLaser) + 1;
    for (int i = 1; bytes <= 6000; ++i) {
        char name[64];
        snprintf(name, sizeof name, "Halvo Listed Printer %03d on Floor", i);
        more.push_back(name);
        bytes += more.back().size() + 1;
    }
    ExtraDevices extra(more);
    const std::vector<std::string> devices = DeviceNames();
    ASSERT_EQ(devices.size(), more.size() + 1) << "the section holds the printer and every extra name";
    ASSERT_TRUE(run.Start(cfg));
    ASSERT_TRUE(run.Next(IDD_DUP_ENABLE_OR_REMOVE));
    ASSERT_TRUE(run.Next(IDD_DUP_ADD));
    EXPECT_EQ(run.Items(IDC_DUP_ADD_LIST), devices) << "every name whole, none cut, none left out";
    ASSERT_TRUE(run.CancelAndWait());
}

TEST_F(FlowTest, AListedNameLongerThanAKeyIsRefusedWithAMessage) {
    const std::string longName = "Halvo Office Laser 4000 on Floor Twelve West";
    UsePrinters({kLaser, longName});
    ASSERT_TRUE(run.Start(cfg));
    MsgBoxWatcher boxes(run.pid());
    ASSERT_TRUE(run.Next(IDD_DUP_ENABLE_OR_REMOVE));
    ASSERT_TRUE(run.Next(IDD_DUP_ADD));
    EXPECT_TRUE(run.Usable(DUP_ID_WIZNEXT));
    run.Select(IDC_DUP_ADD_LIST, 1);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
    EXPECT_NE(boxes.Boxes()[0].text.find(longName), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_FALSE(run.Usable(DUP_ID_WIZNEXT)) << "a refused name leaves no printer to go on with";
    run.Select(IDC_DUP_ADD_LIST, 0);
    EXPECT_TRUE(run.Usable(DUP_ID_WIZNEXT));
    ASSERT_TRUE(run.CancelAndWait());
}

TEST_F(FlowTest, APrinterThatIsNotInDevicesPrintsNothingAndKeepsThePage) {
    UsePrinters({kLaser});
    ASSERT_TRUE(run.Start(cfg, "Nowhere Printer"));
    MsgBoxWatcher boxes(run.pid());
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    run.Press(PSBTN_NEXT);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 10000)) << "a pass that cannot print says so";
    SeenBox box = boxes.Boxes()[0];
    EXPECT_NE(box.text.find("\"Nowhere Printer\""), std::string::npos) << box.text;
    EXPECT_EQ(box.icon, IconKind::Stop);
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(run.Page(), IDD_DUP_NEXT_TO_PRINT) << "the wizard stays: the pages to ask about never printed";
    EXPECT_EQ(Printed(kLaser), 0u);
    ASSERT_TRUE(run.CancelAndWait());
    EXPECT_FALSE(FileExists(cfg.path("halvoprn.ini")));
}

TEST_F(FlowTest, AListedNameThatIsNoKeyIsRefusedWithAMessage) {
    // Printer names that the system takes and the settings file cannot.
    const std::vector<std::string> odd = {"Lab=Printer", "[Lab] Printer", "Lab Printer "};
    std::vector<std::string> names = odd;
    names.push_back(kLaser);
    UsePrinters(names);
    ASSERT_TRUE(run.Start(cfg));
    MsgBoxWatcher boxes(run.pid());
    ASSERT_TRUE(run.Next(IDD_DUP_ENABLE_OR_REMOVE));
    ASSERT_TRUE(run.Next(IDD_DUP_ADD));
    std::vector<std::string> items = run.Items(IDC_DUP_ADD_LIST);
    auto indexOf = [&items](const std::string& name) {
        return (int)(std::find(items.begin(), items.end(), name) - items.begin());
    };
    ASSERT_LT(indexOf(kLaser), (int)items.size());
    // The first printer is chosen when the page is first shown.
    size_t shown = std::find(odd.begin(), odd.end(), items[0]) != odd.end() ? 1 : 0;
    ASSERT_TRUE(boxes.WaitForBoxes(shown, 5000));
    for (size_t i = 0; i < odd.size(); ++i) {
        SCOPED_TRACE("[" + odd[i] + "]");
        ASSERT_LT(indexOf(odd[i]), (int)items.size()) << "the list shows the name as the system spells it";
        run.Select(IDC_DUP_ADD_LIST, indexOf(kLaser));
        ASSERT_TRUE(run.Usable(DUP_ID_WIZNEXT));
        run.Select(IDC_DUP_ADD_LIST, indexOf(odd[i]));
        ASSERT_TRUE(boxes.WaitForBoxes(shown + i + 1, 5000));
        SeenBox box = boxes.Boxes()[shown + i];
        EXPECT_NE(box.text.find("\"" + odd[i] + "\""), std::string::npos)
            << "the message names the printer: " << box.text;
        EXPECT_EQ(box.icon, IconKind::Stop);
        EXPECT_FALSE(run.Usable(DUP_ID_WIZNEXT)) << "a refused name leaves no printer to go on with";
    }
    ASSERT_TRUE(run.CancelAndWait());
    EXPECT_FALSE(FileExists(cfg.path("halvoprn.ini")));
}

TEST_F(FlowTest, ACommandLineThatNamesNoStorablePrinterIsRefusedBeforeTheWizardOpens) {
    UsePrinters({kLaser});
    const std::string longName = "Halvo Office Laser 4000 on Floor Twelves";
    ASSERT_EQ(longName.size(), 40u);
    for (const std::string& name : {longName, std::string("Lab=Printer"), std::string("[Lab] Printer")}) {
        SCOPED_TRACE("[" + name + "]");
        WizardRun refused;
        ASSERT_TRUE(refused.Launch(cfg, name));
        MsgBoxWatcher boxes(refused.pid());
        ASSERT_TRUE(boxes.WaitForBoxes(1, 10000));
        EXPECT_NE(boxes.Boxes()[0].text.find("\"" + name + "\""), std::string::npos) << boxes.Boxes()[0].text;
        DWORD code = 1;
        ASSERT_TRUE(refused.Wait(10000, &code)) << "the program ends after the message";
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
    }
    EXPECT_FALSE(FileExists(cfg.path("halvoprn.ini")));
}

// A name far longer than a key is quoted by its beginning, so that the box
// stays narrower than the screen; names a little too long are quoted whole
// (above).
TEST_F(FlowTest, ARefusedNameOfAnyLengthIsQuotedByItsBeginning) {
    UsePrinters({kLaser});
    std::string name;
    while (name.size() < 200) name += "Halvo Office Laser " + std::to_string(name.size()) + " ";
    name.resize(200);
    WizardRun refused;
    ASSERT_TRUE(refused.Launch(cfg, name));
    MsgBoxWatcher boxes(refused.pid());
    ASSERT_TRUE(boxes.WaitForBoxes(1, 10000));
    const std::string text = boxes.Boxes()[0].text;
    EXPECT_NE(text.find("\"" + name.substr(0, 40) + "...\""), std::string::npos) << text;
    EXPECT_EQ(text.find(name.substr(0, 41)), std::string::npos) << "no more of the name: " << text;
    ASSERT_TRUE(refused.Wait(10000));
    EXPECT_FALSE(FileExists(cfg.path("halvoprn.ini")));
}

// Walks a printer of the command line to the last page of the enable path.
void WalkToTheEnd(WizardRun& run) {
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    ASSERT_TRUE(run.Next(IDD_DUP_FACE_DOWN));
    ASSERT_TRUE(run.Next(IDD_DUP_FLIP));
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1));
    ASSERT_TRUE(run.Next(IDD_DUP_REINSERT));
    ASSERT_TRUE(run.Next(IDD_DUP_BOTH_SIDES));
    ASSERT_TRUE(run.Next(IDD_DUP_SECOND_A1));
    ASSERT_TRUE(run.Next(IDD_DUP_4B_SIDES));
    ASSERT_TRUE(run.Next(IDD_DUP_END_SELECT));
}

TEST_F(FlowTest, FinishWithoutAConfigurationSaysSoAndKeepsTheWizardOpen) {
    cfg.RemoveRegistryKey();
    UsePrinters({kLaser});
    ASSERT_TRUE(run.Start(cfg, kLaser));
    MsgBoxWatcher boxes(run.pid());
    WalkToTheEnd(run);
    run.Press(PSBTN_FINISH);
    ASSERT_TRUE(boxes.WaitForBoxes(2, 10000));
    std::vector<SeenBox> seen = boxes.Boxes();
    EXPECT_NE(seen[0].text.find("not found in the Registry"), std::string::npos) << seen[0].text;
    EXPECT_EQ(seen[1].text, WizardString(IDS_DUP_NO_CONFIG))
        << "the wizard does not claim the flags were stored";
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_TRUE(run.Running()) << "the wizard stays open";
    EXPECT_EQ(run.Page(), IDD_DUP_END_SELECT);
    ASSERT_TRUE(run.CancelAndWait());
}

TEST_F(FlowTest, AFailedWriteKeepsTheWizardOpenUntilFinishCanStore) {
    UsePrinters({kLaser});
    ASSERT_TRUE(CreateDirectoryA(cfg.path("halvoprn.ini").c_str(), nullptr));
    ASSERT_TRUE(run.Start(cfg, kLaser));
    MsgBoxWatcher boxes(run.pid());
    WalkToTheEnd(run);
    run.Press(PSBTN_FINISH);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 10000));
    EXPECT_NE(boxes.Boxes()[0].text.find(cfg.path("halvoprn.ini")), std::string::npos)
        << boxes.Boxes()[0].text;
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(run.Page(), IDD_DUP_END_SELECT) << "the answers are kept for another try";

    ASSERT_TRUE(RemoveDirectoryA(cfg.path("halvoprn.ini").c_str()));
    ASSERT_TRUE(run.FinishAndWait()) << "once the file can be written, Finish stores and ends";
    EXPECT_EQ(Ini(kConfigurations, kLaser), "11010");
    EXPECT_EQ(Ini(kSection, kLaser), "0101010");
}

TEST_F(FlowTest, APassThatTheSpoolerFailsKeepsThePage) {
    UsePrinters({});
    const char broken[] = "Halvo Broken Printer";
    std::string error;
    ASSERT_TRUE(AddCommandPrinter(broken, "cat >/dev/null; exit 1", &error)) << error;
    ASSERT_TRUE(run.Start(cfg, broken));
    MsgBoxWatcher boxes(run.pid());
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    run.Press(PSBTN_NEXT);
    bool shown = boxes.WaitForBoxes(1, 10000);
    EXPECT_TRUE(Settle(run.sheet()));
    int page = run.Page();
    ASSERT_TRUE(run.CancelAndWait());
    RemovePrinter(broken);
    ASSERT_TRUE(shown) << "a document that the spooler refused is reported";
    EXPECT_NE(boxes.Boxes()[0].text.find(broken), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_EQ(page, IDD_DUP_NEXT_TO_PRINT);
}

// A printer whose passes last until the test lets them end: its command
// takes the job, marks that it started and waits for the gate file.
class GatedPrinter {
public:
    explicit GatedPrinter(const char* name) : name_(name), dir_(MakeTempDir("gate")) {
        std::string started = ShellQuote(UnixPath(dir_ + "started")),
                    gate = ShellQuote(UnixPath(dir_ + "gate"));
        std::string command =
            "cat >/dev/null; : > " + started + "; while [ ! -e " + gate + " ]; do sleep 0.05; done";
        ok_ = AddCommandPrinter(name_, command, &error_);
    }
    ~GatedPrinter() {
        Open();
        RemovePrinter(name_);
        RemoveTree(dir_);
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The next pass waits at the gate.
    void Close() {
        DeleteFileA((dir_ + "gate").c_str());
        DeleteFileA((dir_ + "started").c_str());
    }
    bool WaitStarted() const {
        return WaitUntil([this] { return FileExists(dir_ + "started"); }, 10000);
    }
    void Open() const { WriteTextFile(dir_ + "gate", ""); }

private:
    std::string name_, dir_, error_;
    bool ok_ = false;
};

// A click on one of the sheet's buttons as the mouse gives it: down and up
// in its client area (a double click adds a second pair).
void PostClick(HWND button, bool twice = false) {
    LPARAM at = MAKELPARAM(4, 4);
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(button, WM_LBUTTONUP, 0, at);
    if (twice) {
        PostMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(button, WM_LBUTTONUP, 0, at);
    }
}

TEST_F(FlowTest, ClicksAndKeysGivenWhileAPassPrintsDoNotAnswerTheNextPage) {
    UsePrinters({});
    const char slow[] = "Halvo Slow Printer";
    GatedPrinter printer(slow);
    ASSERT_TRUE(printer.ok()) << printer.error();
    ASSERT_TRUE(run.Start(cfg, slow));
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    HWND next = GetDlgItem(run.sheet(), DUP_ID_WIZNEXT);

    // A second Next and Enter while the first pass prints.
    printer.Close();
    run.Press(PSBTN_NEXT);
    ASSERT_TRUE(printer.WaitStarted()) << "the first pass prints";
    PostClick(next);
    PostMessageA(run.sheet(), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(run.sheet(), WM_KEYUP, VK_RETURN, 0xC0000001);
    printer.Open();
    ASSERT_TRUE(run.WaitPage(IDD_DUP_FACE_DOWN));
    ASSERT_TRUE(Settle(run.sheet())) << "the input posted during the pass is taken";
    EXPECT_EQ(run.Page(), IDD_DUP_FACE_DOWN) << "page 140 is not answered by the clicks during the pass";

    ASSERT_TRUE(run.Next(IDD_DUP_FLIP));
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1));
    ASSERT_TRUE(run.Next(IDD_DUP_REINSERT));

    // A double click on Next of the page that prints the second pass.
    printer.Close();
    run.Press(PSBTN_NEXT);
    ASSERT_TRUE(printer.WaitStarted()) << "the second pass prints";
    PostClick(next, true);
    printer.Open();
    ASSERT_TRUE(run.WaitPage(IDD_DUP_BOTH_SIDES));
    ASSERT_TRUE(Settle(run.sheet()));
    EXPECT_EQ(run.Page(), IDD_DUP_BOTH_SIDES) << "the question of page 143 is not skipped";
    EXPECT_TRUE(run.Usable(DUP_ID_WIZNEXT)) << "the sheet is usable again";
    ASSERT_TRUE(run.CancelAndWait());
}

}  // namespace
