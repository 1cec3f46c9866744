// The main dialog and its small dialogs in real windows: the dialog runs
// modally on the test's thread against the fake protocols while a second
// thread drives it with messages, as a user's clicks and keys would.
#include "scanner/droplist.h"
#include "scanner/namedlg.h"
#include "scanner/resource.h"
#include "scanner/sorvanedlg.h"
#include "scanner/statusdlg.h"
#include "colour/clrsysprof.h"
#include "colour/tests/icctags.h"
#include "scanner/tests/colourconfig.h"
#include "scanner/tests/listkit.h"
#include "scanner/tests/storefixture.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numbox.h"
#include "shared/dialogs/sharedcfg.h"
#include <gmock/gmock.h>
#include <commctrl.h>
#include <algorithm>
#include <cstdlib>

using namespace listkit;
using namespace storetest;
using namespace testkit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Upper limit given to each WaitUntil in these tests. A window that fails to come or go then ends
// the wait with false, so the driver thread can report it.
const DWORD kWait = 10000;

// Two scanners; Alpha has two settings, the second the last one shown, and a
// setting whose name begins with the first one's.
const char kFile[] =
    "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Office\r\n"
    "[Photo]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\nBedHeight=11.000000\r\nBedWidth=8.500000\r\n"
    "OpticalRes=600.000000\r\nProtocol=1\r\nScannerType=2\r\nEntryValid=1\r\nDriverName=Alpha\r\n"
    "BaseSetting=1\r\nCurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n"
    "[Office]\r\nCoverColor=0\r\nADFState=1\r\nUIState=0\r\nBedHeight=14.000000\r\nBedWidth=8.500000\r\n"
    "OpticalRes=1200.000000\r\nProtocol=1\r\nScannerType=1\r\nEntryValid=1\r\nDriverName=Alpha\r\n"
    "BaseSetting=0\r\nCurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n"
    "[Office copy]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\nBedHeight=11.000000\r\nBedWidth=8.500000\r\n"
    "OpticalRes=300.000000\r\nProtocol=1\r\nScannerType=3\r\nEntryValid=1\r\nDriverName=Alpha\r\n"
    "BaseSetting=0\r\nCurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n"
    "[Film]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\nBedHeight=3.000000\r\nBedWidth=2.000000\r\n"
    "OpticalRes=4000.000000\r\nProtocol=1\r\nScannerType=2\r\nEntryValid=1\r\nDriverName=Beta\r\n"
    "BaseSetting=1\r\nCurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n";

// The main dialog once its start has run: visible, with its settings list.
HWND FindMainDialog() {
    // Windows gives its dialogs the class #32770, so the class alone cannot tell the main dialog
    // from the small ones; the two control ids can. A dialog that is still starting is not yet
    // visible and is passed over, so callers poll this function.
    for (HWND h : TopWindows(GetCurrentProcessId()))
        if (ClassName(h) == "#32770" && IsWindowVisible(h) && GetDlgItem(h, IDC_MAIN_SETTINGS) &&
            GetDlgItem(h, IDC_MAIN_SAVE_ALL_CLOSE))
            return h;
    return nullptr;
}

// A visible dialog of this process with the control, other than the main one.
HWND FindDialogWith(int id) {
    // A second dialog is told from the main one by the lack of the settings list. Without that
    // check, an id the two dialogs share would return the main dialog.
    for (HWND h : TopWindows(GetCurrentProcessId()))
        if (ClassName(h) == "#32770" && IsWindowVisible(h) && GetDlgItem(h, id) &&
            !GetDlgItem(h, IDC_MAIN_SETTINGS))
            return h;
    return nullptr;
}

// Polls FindDialogWith. The lambda stores each result in found, so the handle that ended the wait
// is the one returned. Null after the time limit, which callers check before they use it.
HWND WaitForDialogWith(int id) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindDialogWith(id)) != nullptr; }, kWait);
    return found;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// Clicks an enabled button and waits until its handler has run.
void Click(HWND dialog, int id) {
    // The command below is sent straight to the dialog and would reach the handler even if the
    // button were disabled, so the state is checked here. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_TRUE(Enabled(dialog, id)) << "button " << id << " is enabled";
    // Sent from the driver thread, the message returns only when the dialog's thread has handled
    // it. Callers can therefore read lists, button states and the file on the next line without
    // waiting.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// Clicks a button whose handler runs a modal dialog: it returns at once.
void ClickForDialog(HWND dialog, int id) {
    ASSERT_TRUE(Enabled(dialog, id)) << "button " << id << " is enabled";
    // Posted, not sent: the handler stays in the small dialog's modal loop until that dialog
    // closes, and it is this thread that has to close it. A sent message would leave both threads
    // waiting for each other. Follow the call with WaitForDialogWith.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// A numeric box is a window of its own with the edit control as its child, so text is read and
// typed one level below the dialog.
HWND BoxEdit(HWND dialog, int id) { return GetDlgItem(GetDlgItem(dialog, id), NUMBOX_EDIT_ID); }
std::string BoxText(HWND dialog, int id) { return WindowText(BoxEdit(dialog, id)); }

// Types a value into a numeric box and presses Enter.
void Type(HWND dialog, int id, const std::string& text) {
    HWND edit = BoxEdit(dialog, id);
    // Setting the text alone stands for the typing; Enter is what makes the box take the value. In
    // the key message, 0x1C is the scan code of Enter and the low word a repeat count of 1.
    SetWindowTextA(edit, text.c_str());
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
}

// Compares up to and including the equals sign, so a key that is only the beginning of a longer
// one does not match. An absent key gives "<missing>", which keeps it apart from a key with an
// empty value.
std::string Key(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines)
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return "<missing>";
}

// The keys whose lines differ between two versions of a section.
std::vector<std::string> ChangedKeys(const std::vector<std::string>& before,
                                     const std::vector<std::string>& after) {
    // Walks both versions, so a key that was dropped and a key that was added are found as well as
    // a changed one. For OpticalRes=1200.000000 before and OpticalRes=2400.000000 after, both
    // walks meet the key but it is listed once. A line without an equals sign reads as "<missing>"
    // on both sides and is not reported.
    std::vector<std::string> keys;
    for (const std::vector<std::string>* side : {&before, &after})
        for (const std::string& line : *side) {
            std::string key = line.substr(0, line.find('='));
            if (Key(before, key) != Key(after, key) && std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
    return keys;
}

// Fixture for tests of the main dialog. A test prepares the files first, since the dialog fills
// itself from them at its start, then passes its clicks to Run, and checks the file once Run has
// returned. Tests that loop over cases call theApp.FreeSettings before each new LoadFile.
class MainDialog : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The two names are the DriverName values in kFile, so each setting there belongs to a
        // scanner that the fake protocol offers.
        Fakes().twainSources = {"Alpha", "Beta"};
    }

    // Runs the main dialog until the driver has done its part; the dialog is
    // then closed with Cancel. An unsaved-settings question the test did not
    // expect is answered "don't save any" and counted.
    void Run(const std::function<void(HWND)>& drive, bool questionsExpected = false) {
        // Written by the driver thread and read by the test's thread only after the join, so it
        // needs no lock.
        int unexpected = 0;
        // DoModal holds the test's thread until the dialog closes, so the driver has to be started
        // before it and begins by polling for the window. It captures locals of Run by reference,
        // which is sound because Run joins it before returning.
        std::thread driver([&] {
            HWND main = nullptr;
            if (!WaitUntil([&] { return (main = FindMainDialog()) != nullptr; }, kWait)) {
                ADD_FAILURE() << "the main dialog appears";
                return;
            }
            Settle(main);
            // An ASSERT that fails inside drive returns from that lambda only. Control comes back
            // here, the dialog is still closed below, and the test's thread gets out of DoModal.
            drive(main);
            // The test may have closed the dialog itself; then there is no Cancel button left to
            // click.
            if (!IsWindow(main)) return;
            ClickButton(main, IDCANCEL);
            // A test that expects the question has its own answerer running. Going on to the loop
            // below would set two threads to answer the same dialog.
            if (questionsExpected) return;
            // Polls until the main dialog is gone and answers each unsaved-settings question that
            // comes up on the way. Without an answer the close would never finish, and DoModal
            // would never return.
            WaitUntil(
                [&] {
                    if (HWND q = FindDialogWith(IDC_UNSAVED_NAME)) {
                        ++unexpected;
                        ClickButton(q, IDC_UNSAVED_STOP);
                        // Waits for this question to disappear before the next poll, or the same
                        // window would be found again and counted twice.
                        WaitUntil([&] { return !IsWindow(q); }, kWait);
                    }
                    return !IsWindow(main);
                },
                kWait);
        });
        CSorvaneDlg dialog;
        // The application's main window points at a local object while the dialog runs, so it is
        // set back to null before that object goes out of scope.
        theApp.m_pMainWnd = &dialog;
        dialog.DoModal();
        theApp.m_pMainWnd = nullptr;
        // Has to come before the checks: only after the join is the count in unexpected final.
        driver.join();
        EXPECT_TRUE(dialog.WasShown());
        EXPECT_EQ(unexpected, 0) << "no unsaved-settings question";
        // MFC posts WM_QUIT when the application's main window is destroyed. Left in this thread's
        // queue, it would end the modal loop of the next dialog at once, which matters to tests
        // that call Run several times. If there is none, the call does nothing.
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    void TearDown() override {
        // Only tests that asked for the system profile have state to drop, and it is dropped
        // before the base fixture is taken down, the reverse of the order in which the two were
        // set up.
        if (colourRead_) CLRForgetSystemProfileForTesting();
        StoreTest::TearDown();
    }

    // The colour directory (the configuration's) with a scanner profile for
    // each pair of manufacturer and model texts, and the system profile read,
    // so that the main dialog lists them. Before LoadFile.
    void UseScannerProfiles(const std::vector<std::pair<std::string, std::string>>& texts) {
        // The order matters: the directory is prepared, the shared configuration is started afresh
        // on it, the profiles are written, and only then is the system profile state read. A
        // profile written after that read would not be part of it.
        MakeStandardWithColour(cfg_);
        ResetSharedConfigForTesting();
        ASSERT_EQ(InitSharedConfig(), 1);
        const std::vector<uint8_t> scanner = icctags::ReadFixture(ICC_FIXTURES, "Lexmark_X110.icc");
        ASSERT_FALSE(scanner.empty());
        // Each profile is the same fixture with two ICC text tags replaced: dmnd, the
        // manufacturer's description, and dmdd, the model's. The pair "Halvo" and "Slide Scanner"
        // so gives a profile whose two texts differ from those of the others, and the index in the
        // file name keeps the files apart.
        for (size_t i = 0; i < texts.size(); ++i) {
            std::vector<uint8_t> bytes =
                icctags::WithTextTags(scanner, {{"dmnd", texts[i].first}, {"dmdd", texts[i].second}});
            ASSERT_TRUE(WriteTextFile(cfg_.path("scanner" + std::to_string(i) + ".icm"),
                                      std::string(bytes.begin(), bytes.end())));
        }
        // Set before the read, so that TearDown forgets the colour state even when the read fails
        // and the ASSERT leaves this function.
        colourRead_ = true;
        ASSERT_TRUE(CLRReadSystemProfileState());
    }
    bool colourRead_ = false;

    // Replaces the whole units file by one section with one key. Call it before Run, because the
    // boxes take their units when the dialog starts.
    void WriteUnits(int units) {
        ASSERT_TRUE(WriteTextFile(cfg_.path("pelgrin.ini"),
                                  "[Main Settings]\r\nDefaultUnits=" + std::to_string(units) + "\r\n"));
    }
    // Reads the key back from the file, not from the dialog. An absent file, section or key gives
    // "<missing>", so it cannot be taken for a stored number.
    std::string UnitsKey() {
        char value[64] = "";
        GetPrivateProfileStringA("Main Settings", "DefaultUnits", "<missing>", value, sizeof value,
                                 cfg_.path("pelgrin.ini").c_str());
        return value;
    }
};

}  // namespace

// Office is the stored current setting and its DriverName is Alpha, so the start has to select
// Alpha first and then Office among Alpha's three settings. Film belongs to Beta and must not be
// listed until that scanner is chosen.
TEST_F(MainDialog, ListsTheSettingsAndFillsEveryControlFromTheSelectedOne) {
    LoadFile(kFile);
    Run([&](HWND main) {
        EXPECT_THAT(ListEntries(main, IDC_MAIN_PROTOCOL), ElementsAre("TWAIN"));
        EXPECT_EQ(Selected(main, IDC_MAIN_PROTOCOL), "TWAIN");
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SCANNER), ElementsAre("Alpha", "Beta"));
        EXPECT_EQ(Selected(main, IDC_MAIN_SCANNER), "Alpha") << "the scanner of the last setting shown";
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Photo", "Office", "Office copy"));
        EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), "Office")
            << "the last setting shown, not the copy whose name begins with it";
        EXPECT_THAT(ListEntries(main, IDC_MAIN_TYPE),
                    ElementsAre(Str(IDS_TYPE_FLATBED), Str(IDS_TYPE_HANDHELD), Str(IDS_TYPE_FILM),
                                Str(IDS_TYPE_SHEETFED)));
        EXPECT_THAT(ListEntries(main, IDC_MAIN_COVER),
                    ElementsAre(Str(IDS_COVER_WHITE), Str(IDS_COVER_BLACK)));
        EXPECT_THAT(ListEntries(main, IDC_MAIN_PROFILE),
                    ElementsAre(Str(IDS_PROFILE_GENERIC), Str(IDS_PROFILE_NONE)));

        // What each section of kFile has to look like in the controls. The stored scanner type is
        // not the position in the list: Office has type 1 and shows the sheet-fed entry, which is
        // last, while Office copy has type 3 and shows the handheld entry, which is second.
        // Likewise cover 0 is black and 1 is white, though white is listed first.
        struct Shown {
            const char* setting;
            std::string type, cover, resolution, width, height;
            int adf;
        } const cases[] = {
            {"Office", Str(IDS_TYPE_SHEETFED), Str(IDS_COVER_BLACK), "1200", "8.5", "14.0", BST_CHECKED},
            {"Photo", Str(IDS_TYPE_FILM), Str(IDS_COVER_WHITE), "600", "8.5", "11.0", BST_UNCHECKED},
            {"Office copy", Str(IDS_TYPE_HANDHELD), Str(IDS_COVER_WHITE), "300", "8.5", "11.0",
             BST_UNCHECKED},
        };
        for (const Shown& c : cases) {
            SCOPED_TRACE(c.setting);
            // Office comes first and is already selected, so its case checks the controls as the
            // start filled them; the other cases check them after a change of selection.
            if (Selected(main, IDC_MAIN_SETTINGS) != c.setting) Choose(main, IDC_MAIN_SETTINGS, c.setting);
            EXPECT_EQ(Selected(main, IDC_MAIN_TYPE), c.type);
            EXPECT_EQ(Selected(main, IDC_MAIN_COVER), c.cover);
            EXPECT_EQ(Selected(main, IDC_MAIN_PROFILE), Str(IDS_PROFILE_GENERIC));
            EXPECT_EQ(BoxText(main, IDC_MAIN_RESOLUTION), c.resolution);
            EXPECT_EQ(BoxText(main, IDC_MAIN_BED_WIDTH), c.width);
            EXPECT_EQ(BoxText(main, IDC_MAIN_BED_HEIGHT), c.height);
            EXPECT_EQ(SendDlgItemMessageA(main, IDC_MAIN_ADF, BM_GETCHECK, 0, 0), c.adf);
            EXPECT_EQ(SendDlgItemMessageA(main, IDC_MAIN_UI, BM_GETCHECK, 0, 0), BST_UNCHECKED);
            // A clean setting: only what needs no change is enabled.
            EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE));
            EXPECT_FALSE(Enabled(main, IDC_MAIN_REVERT));
            EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE_ALL));
            // Photo is the one of Alpha's settings stored with BaseSetting=1, so Delete is off for
            // it and on for the other two.
            EXPECT_EQ(Enabled(main, IDC_MAIN_DELETE), std::string(c.setting) != "Photo")
                << "a base setting stays";
            for (int id : {IDC_MAIN_TEST, IDC_MAIN_SCANNER, IDC_MAIN_TYPE, IDC_MAIN_SETTINGS, IDC_MAIN_COVER,
                           IDC_MAIN_RESOLUTION, IDC_MAIN_BED_WIDTH, IDC_MAIN_BED_HEIGHT, IDC_MAIN_COPY,
                           IDC_MAIN_RENAME, IDC_MAIN_SAVE_ALL_CLOSE})
                EXPECT_TRUE(Enabled(main, id)) << id;
            // Both boxes show the setting's values but cannot be changed here, not even for
            // Office, whose feeder box is checked.
            EXPECT_FALSE(Enabled(main, IDC_MAIN_ADF));
            EXPECT_FALSE(Enabled(main, IDC_MAIN_UI));
        }
        // Another scanner lists its own settings.
        Choose(main, IDC_MAIN_SCANNER, "Beta");
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Film"));
        EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), "Film");
        EXPECT_EQ(BoxText(main, IDC_MAIN_RESOLUTION), "4000");
    });
    // The last clean setting shown is remembered.
    EXPECT_EQ(Key(SectionLines(File(), "Protocols"), "CurrSetting"), "Film") << ReadTextFile(File());
}

// The width of a text in a control's own font.
int TextWidth(HWND control, const std::string& text) {
    // A fresh device context carries the system font, so the control's own font is selected first,
    // or the measured width would not be that of the text on screen. The old font goes back before
    // the context is released.
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(control, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

TEST_F(MainDialog, TheListsShowTheirEntriesWholeAndTheSettingsListScrollsToItsLongestName) {
    // A name as a scanner test makes them, wider than the list.
    const std::string made = "Demo Duplex Feeder 1200 (Document Feeder) (2)";
    std::string file = kFile;
    // Only the section's header changes; its values stay. The brackets are part of the search so
    // that just the header can match.
    file.replace(file.find("[Office copy]"), std::string("[Office copy]").size(), "[" + made + "]");
    LoadFile(file);
    Run([&](HWND main) {
        for (int id : {IDC_MAIN_TYPE, IDC_MAIN_COVER, IDC_MAIN_PROFILE}) {
            HWND combo = GetDlgItem(main, id);
            // The size member has to be filled in before the call, or GetComboBoxInfo fails. The
            // rcItem rectangle read below is the text field without the drop button, which is the
            // room an entry really has.
            COMBOBOXINFO info = {sizeof info};
            ASSERT_TRUE(GetComboBoxInfo(combo, &info));
            for (const std::string& entry : ListEntries(main, id))
                EXPECT_LE(TextWidth(combo, entry), info.rcItem.right - info.rcItem.left)
                    << "\"" << entry << "\" fits the field of list " << id;
        }
        HWND list = GetDlgItem(main, IDC_MAIN_SETTINGS);
        EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL);
        RECT client;
        GetClientRect(list, &client);
        // Guards the premise: if the list were wide enough for the name, the check of the scroll
        // extent below would prove nothing. A client rectangle starts at 0, so its right edge is
        // its width.
        ASSERT_GT(TextWidth(list, made), client.right) << "the name is wider than the list";
        EXPECT_GE((int)SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), TextWidth(list, made))
            << "the list scrolls as far as the name needs";

        // A longer name given in place widens the extent with it.
        const std::string longer = made + " for the letters of the office";
        // The next messages play the end of an edit in place: no selection, the new name as the
        // list's window text, and the loss of focus reported to the dialog. The dialog then
        // renames the current setting, so the right one has to be chosen first.
        Choose(main, IDC_MAIN_SETTINGS, made);
        SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0);
        SetWindowTextA(list, longer.c_str());
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, LBN_KILLFOCUS), (LPARAM)list);
        ASSERT_EQ(Selected(main, IDC_MAIN_SETTINGS), longer);
        EXPECT_GE((int)SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), TextWidth(list, longer));
        // The rename left the setting unsaved. Without this Save, closing would ask about it and
        // Run would count an unexpected question.
        Click(main, IDC_MAIN_SAVE);
        // Back to short names: no sideways scrolling left over.
        Choose(main, IDC_MAIN_SCANNER, "Beta");
        EXPECT_LE((int)SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), client.right);
    });
}

// Four profiles are made: two with descriptions wider than the closed box that differ in the last
// letter, and two with tabs and line breaks in their texts. Office is stored with one of the
// latter, tab included, to show that the stored text still finds the entry displayed with blanks.
TEST_F(MainDialog, TheProfileListDropsWideEnoughForItsLongestDescriptionAndShowsControlsAsBlanks) {
    const std::string maker = "Halvo Imaging Corporation of the Northern Counties";
    ASSERT_NO_FATAL_FAILURE(UseScannerProfiles({{maker, "Flatbed Colour Scanner 4800 Professional, glass A"},
                                                {maker, "Flatbed Colour Scanner 4800 Professional, glass B"},
                                                {"Tab\tMaker", "Model\tOne"},
                                                {"Line\nMaker", "Model\r\nTwo"}}));
    std::string file = kFile;
    // Photo's section comes first and holds the same profile lines, so the search starts at
    // Office's header. From the top of the file it would change the wrong setting.
    const size_t office = file.find("[Office]");
    const std::string generic = "CurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1";
    file.replace(file.find(generic, office), generic.size(),
                 "CurrColorPofile=Tab\tMaker - Model\tOne\r\nProfileIsGeneric=0");
    LoadFile(file);
    Run([&](HWND main) {
        std::vector<std::string> entries = ListEntries(main, IDC_MAIN_PROFILE);
        ASSERT_EQ(entries.size(), 6u) << "the generic entry, four profiles and the last entry";
        // Cuts off the generic entry at the top and the last entry, then sorts, because the order
        // of the profiles among themselves is not what is checked here.
        std::vector<std::string> profiles(entries.begin() + 1, entries.end() - 1);
        std::sort(profiles.begin(), profiles.end());
        // Blanks replace characters one for one. The model text with a carriage return and a line
        // feed therefore shows two blanks before "Two", while the single line feed in
        // "Line\nMaker" gives one.
        EXPECT_THAT(profiles, ElementsAre(maker + " - Flatbed Colour Scanner 4800 Professional, glass A",
                                          maker + " - Flatbed Colour Scanner 4800 Professional, glass B",
                                          "Line Maker - Model  Two", "Tab Maker - Model One"))
            << "each control character shows as a blank";
        EXPECT_EQ(Selected(main, IDC_MAIN_PROFILE), "Tab Maker - Model One")
            << "a profile stored with its tab finds its entry";
        EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE)) << "which changes nothing";

        HWND combo = GetDlgItem(main, IDC_MAIN_PROFILE);
        RECT closed;
        GetWindowRect(combo, &closed);
        const int dropped = (int)SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
        int widest = 0;
        for (const std::string& entry : entries) widest = std::max(widest, TextWidth(combo, entry));
        // Without this the dropped width could be that of the closed box, and the checks below
        // would pass with no widening at all.
        ASSERT_GT(widest, closed.right - closed.left) << "the descriptions are wider than the box";
        EXPECT_GE(dropped, widest + GetSystemMetrics(SM_CXVSCROLL)) << "the widest entry and the scroll bar";
        // Gives the width an upper bound as well, with room for the edges and 8 pixels more. With
        // a scroll bar of 17 pixels and edges of 2, a widest entry of 600 allows 617 to 629.
        EXPECT_LE(dropped, widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) + 8)
            << "and not much more";
        EXPECT_LE(dropped, GetSystemMetrics(SM_CXSCREEN));
        // Dropped, the list is that wide.
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info = {sizeof info};
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        RECT list;
        // The width the combo reports is only a wish; this measures the client area of the list
        // window that really opened.
        GetClientRect(info.hwndList, &list);
        EXPECT_GE(list.right, widest) << "the dropped list shows the widest entry whole";
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    });
}

// ---------------------------------------------------------------------------
// Where the profile list drops: wholly on the work area of the box's monitor,
// from the box's left edge where there is room, moved left where there is
// not, and no wider than the work area when its entries are wider still (a
// large font stands for a high DPI here).

// The screen rectangle of the profile list dropped, closed again after.
RECT DroppedListRect(HWND main) {
    // Opens the list, measures its window and closes it again, so each call starts from a closed
    // list. The rectangle is in screen coordinates, like the work area it is compared with. If the
    // list did not open, the rectangle stays empty, which the caller checks by comparing left and
    // right.
    HWND combo = GetDlgItem(main, IDC_MAIN_PROFILE);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info = {sizeof info};
    RECT list = {};
    if (GetComboBoxInfo(combo, &info) && IsWindowVisible(info.hwndList)) GetWindowRect(info.hwndList, &list);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    return list;
}

// Tests the placing rule as plain arithmetic on rectangles, without a dialog. The width is kept as
// long as it fits: 700 to 1200 is 500 wide and becomes 500 to 1000. From 700 to 2300 is 1600, more
// than the area's 1000, so the list gets the whole area.
TEST(DroppedListPlace, TheListIsMovedByAsLittleAsTakesItOntoTheArea) {
    const RECT area = {0, 0, 1000, 800};
    struct Case {
        RECT list, placed;
    } const cases[] = {
        {{100, 50, 600, 400}, {100, 50, 600, 400}},    // fits: stays
        {{700, 50, 1200, 400}, {500, 50, 1000, 400}},  // past the right edge: left by 200
        {{-30, 50, 100, 400}, {0, 50, 130, 400}},      // past the left edge: right
        {{700, 50, 2300, 400}, {0, 50, 1000, 400}},    // wider than the area: the area's width
        {{0, 790, 300, 900}, {0, 790, 300, 900}},      // top and bottom are the combo's business
    };
    for (const Case& c : cases) {
        const RECT placed = PlaceDroppedList(c.list, area);
        // Compares all four edges, so a changed top or bottom fails too, although the message
        // shows only left and right.
        EXPECT_TRUE(EqualRect(&placed, &c.placed))
            << c.list.left << ".." << c.list.right << " gave " << placed.left << ".." << placed.right;
    }
}

// Puts the dialog at the left and the right edge of the work area, each with the normal and with a
// huge font, and compares the opened list with the work area. Both the width and the place of the
// list have to follow a font and a position changed after the dialog's start.
TEST_F(MainDialog, TheDroppedProfileListStaysOnTheWorkAreaWhereverTheDialogIs) {
    const std::string maker = "Halvo Imaging Corporation of the Northern Counties";
    ASSERT_NO_FATAL_FAILURE(UseScannerProfiles(
        {{maker, "Flatbed Colour Scanner 4800 Professional, glass A"}, {"Halvo", "Slide Scanner"}}));
    LoadFile(kFile);
    Run([&](HWND main) {
        HWND combo = GetDlgItem(main, IDC_MAIN_PROFILE);
        const HFONT shown = (HFONT)SendMessageA(combo, WM_GETFONT, 0, 0);
        // A font in which the long entry is wider than any screen.
        HFONT large =
            CreateFontA(-90, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma");
        ASSERT_TRUE(large);
        MONITORINFO monitor = {sizeof monitor};
        // The work area leaves out the taskbar, and it need not start at 0 on every monitor, so
        // positions below are computed from its edges.
        ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT area = monitor.rcWork;
        RECT dialog;
        GetWindowRect(main, &dialog);
        const int dialogWidth = dialog.right - dialog.left;
        const std::string longest = maker + " - Flatbed Colour Scanner 4800 Professional, glass A";
        struct Case {
            const char* name;
            bool atRightEdge;
            bool largeFont;
        } const cases[] = {{"at the left edge", false, false},
                           {"at the right edge", true, false},
                           {"at the right edge, entries wider than the screen", true, true},
                           {"at the left edge, entries wider than the screen", false, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SendMessageA(combo, WM_SETFONT, (WPARAM)(c.largeFont ? large : shown), TRUE);
            // The size of the dialog is kept and only its place changes. With a work area from 0
            // to 1920 and a dialog 600 wide, the right-hand case puts its left edge at 1320.
            const int x = c.atRightEdge ? area.right - dialogWidth : area.left;
            SetWindowPos(main, nullptr, x, area.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_TRUE(Settle(main));
            RECT box;
            GetWindowRect(combo, &box);
            // Measured after the font was set, because TextWidth uses whatever font the combo has
            // at that moment.
            const int wanted = TextWidth(combo, longest) + GetSystemMetrics(SM_CXVSCROLL);
            const RECT list = DroppedListRect(main);
            ASSERT_GT(list.right, list.left) << "the list drops";
            EXPECT_GE(list.left, area.left);
            EXPECT_LE(list.right, area.right) << "the list ends on the work area";
            // Which check applies depends on the screen and not only on the case: where the entry
            // and the scroll bar fit, the list must show them whole, and otherwise it must fill
            // the work area exactly.
            if (wanted <= area.right - area.left) {
                EXPECT_GE(list.right - list.left, wanted) << "the widest entry shows whole";
            } else {
                EXPECT_EQ(list.right - list.left, area.right - area.left) << "as wide as the work area";
            }
            if (!c.atRightEdge && !c.largeFont) {
                EXPECT_EQ(list.left, box.left) << "with room, at the box";
            }
            if (c.atRightEdge && !c.largeFont) {
                // Guards the premise of this case: a list that would have fitted from the box's
                // left edge shows nothing about being moved.
                ASSERT_GT(box.left + wanted, area.right) << "from the box, the list would run off the screen";
                EXPECT_EQ(list.right, area.right) << "moved left only as far as it takes";
            }
        }
        // The combo does not own the font it was given. It gets its first font back before the
        // large one is deleted, or it would go on drawing with a deleted font.
        SendMessageA(combo, WM_SETFONT, (WPARAM)shown, TRUE);
        DeleteObject(large);
    });
}

TEST_F(MainDialog, TheCopyAndRenameDialogsShowTheNamesATestMakesWhole) {
    // A product name of the 32 characters a source may give, the bed, and the
    // numbers the names of its copies get.
    const std::string made = "Halvo Duplex Document Scanner 12 (Document Feeder) (2)";
    std::string file = kFile;
    file.replace(file.find("[Office]"), std::string("[Office]").size(), "[" + made + "]");
    // The stored current setting has to change along with the section's header; otherwise it would
    // name a section that no longer exists, and the long name would not be selected at the start.
    file.replace(file.find("CurrSetting=Office"), std::string("CurrSetting=Office").size(),
                 "CurrSetting=" + made);
    LoadFile(file);
    struct Case {
        int button, oldName, newName;
    } const cases[] = {{IDC_MAIN_RENAME, IDC_RENAME_OLD_NAME, IDC_RENAME_NEW_NAME},
                       // Last: a copy taken back leaves the scanner's first setting current.
                       {IDC_MAIN_COPY, IDC_COPY_OLD_NAME, IDC_COPY_NEW_NAME}};
    Run([&](HWND main) {
        ASSERT_EQ(Selected(main, IDC_MAIN_SETTINGS), made);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            ClickForDialog(main, c.button);
            HWND dialog = WaitForDialogWith(c.newName);
            ASSERT_TRUE(dialog);
            for (int id : {c.oldName, c.newName}) {
                HWND edit = GetDlgItem(dialog, id);
                const std::string text = ControlText(dialog, id);
                // A name that was cut off would fit the field easily, so the length is checked
                // before the width.
                EXPECT_GE(text.size(), made.size());
                RECT shown;
                // The formatting rectangle is where the edit control draws its text. It is smaller
                // than the window by the border and margins, so it is the right measure for a name
                // that must show whole.
                SendMessageA(edit, EM_GETRECT, 0, (LPARAM)&shown);
                EXPECT_LE(TextWidth(edit, text), shown.right - shown.left)
                    << "\"" << text << "\" shows whole";
            }
            ClickButton(dialog, IDCANCEL);
            // The main dialog goes on only after the small one has closed. Clicking the next
            // button earlier would meet a dialog that is still disabled by the modal one.
            WaitUntil([&] { return !IsWindow(dialog); }, kWait);
            ASSERT_TRUE(Settle(main));
        }
    });
}

// The fake protocol refuses to open, and this has to be set before Run, since the dialog looks for
// protocols at its start. The protocol list stays enabled even though it is empty.
TEST_F(MainDialog, WithoutAProtocolOnlyTheListsOfProtocolsAndProfilesAndNameButtonsStayEnabled) {
    Fakes().twainOpens = false;
    LoadFile(kFile);
    Run([&](HWND main) {
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), IsEmpty());
        EXPECT_THAT(ListEntries(main, IDC_MAIN_PROTOCOL), IsEmpty());
        for (int id : {IDC_MAIN_TEST, IDC_MAIN_SAVE, IDC_MAIN_REVERT, IDC_MAIN_SAVE_ALL, IDC_MAIN_DELETE,
                       IDC_MAIN_SCANNER, IDC_MAIN_TYPE, IDC_MAIN_COVER, IDC_MAIN_SETTINGS,
                       IDC_MAIN_RESOLUTION, IDC_MAIN_BED_WIDTH, IDC_MAIN_BED_HEIGHT})
            EXPECT_FALSE(Enabled(main, id)) << id;
        for (int id :
             {IDC_MAIN_PROTOCOL, IDC_MAIN_PROFILE, IDC_MAIN_COPY, IDC_MAIN_RENAME, IDC_MAIN_SAVE_ALL_CLOSE})
            EXPECT_TRUE(Enabled(main, id)) << id;
    });
}

// Each case makes one edit in a fresh dialog and compares Office's section before and after Save.
// The edit must turn on Save, Revert and Save all, leave the file alone until Save, and then
// change a single key.
TEST_F(MainDialog, EachEditMarksTheSettingUnsavedAndSaveWritesExactlyItsKey) {
    struct Edit {
        const char* what;
        int units;  // of the bed-size boxes
        std::function<void(HWND)> make;
        const char* key;
        // What the file must hold, in inches for the bed sizes whatever the box shows: 254 mm
        // divided by 25.4 is 10, and 50.8 cm divided by 2.54 is 20.
        double value;
    } const cases[] = {
        {"resolution", 1, [](HWND m) { Type(m, IDC_MAIN_RESOLUTION, "2400"); }, "OpticalRes", 2400},
        {"width in inches", 1, [](HWND m) { Type(m, IDC_MAIN_BED_WIDTH, "10"); }, "BedWidth", 10},
        {"width in millimetres", 2, [](HWND m) { Type(m, IDC_MAIN_BED_WIDTH, "254"); }, "BedWidth", 10},
        {"height in centimetres", 5, [](HWND m) { Type(m, IDC_MAIN_BED_HEIGHT, "50.8"); }, "BedHeight", 20},
        {"scanner type", 1, [](HWND m) { Choose(m, IDC_MAIN_TYPE, Str(IDS_TYPE_FLATBED)); }, "ScannerType",
         0},
        {"cover colour", 1, [](HWND m) { Choose(m, IDC_MAIN_COVER, Str(IDS_COVER_WHITE)); }, "CoverColor", 1},
    };
    for (const Edit& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the settings of the case before, so that this one starts from the file written
        // next and not from values already edited in memory.
        theApp.FreeSettings();
        WriteUnits(c.units);
        LoadFile(kFile);
        const std::vector<std::string> before = SectionLines(File(), "Office");
        Run([&](HWND main) {
            c.make(main);
            EXPECT_TRUE(Enabled(main, IDC_MAIN_SAVE)) << "the setting is unsaved";
            EXPECT_TRUE(Enabled(main, IDC_MAIN_REVERT));
            EXPECT_TRUE(Enabled(main, IDC_MAIN_SAVE_ALL));
            EXPECT_EQ(SectionLines(File(), "Office"), before) << "nothing is written before Save";
            Click(main, IDC_MAIN_SAVE);
            EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE)) << "saved";
        });
        const std::vector<std::string> after = SectionLines(File(), "Office");
        // Besides showing that the key was written, this shows that no other line of the section
        // was changed, added or dropped.
        EXPECT_THAT(ChangedKeys(before, after), ElementsAre(c.key));
        // Compared as numbers with a small tolerance, since a size converted from millimetres or
        // centimetres need not come out as an exact decimal.
        EXPECT_NEAR(atof(Key(after, c.key).c_str()), c.value, 1e-6);
    }
}

// Office is 8.5 inches wide: times 25.4 that is 215.9 mm, times 2.54 it is 21.59 cm. An absent
// file, the number 3 and a text that is no number all fall back to inches.
TEST_F(MainDialog, BedSizeBoxesShowTheUnitsOfTheConfigurationAndStoreInches) {
    struct Case {
        const char* ini;  // null: no file
        const char* width;
    } const cases[] = {{nullptr, "8.5"}, {"1", "8.5"}, {"2", "215.9"},
                       {"5", "21.59"},   {"3", "8.5"}, {"x", "8.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no pelgrin.ini");
        theApp.FreeSettings();
        // Removes the file of the case before; the first case needs there to be none.
        DeleteFileA(cfg_.path("pelgrin.ini").c_str());
        if (c.ini) {
            ASSERT_TRUE(WriteTextFile(cfg_.path("pelgrin.ini"),
                                      std::string("[Main Settings]\r\nDefaultUnits=") + c.ini + "\r\n"));
        }
        LoadFile(kFile);
        Run([&](HWND main) {
            EXPECT_EQ(BoxText(main, IDC_MAIN_BED_WIDTH), c.width);
            EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE)) << "showing a unit changes no setting";
        });
        // The case without a file must still have none after the dialog has run, so the fallback
        // to inches is not written down as if the user had chosen it.
        EXPECT_EQ(FileExists(cfg_.path("pelgrin.ini")), c.ini != nullptr) << "the start writes no units";
    }
}

// Office's bed is 8.5 by 14 inches, so millimetres give 215.9 and 355.6. The second change is made
// in the height box and read from the width box, which shows that the units pass in both
// directions.
TEST_F(MainDialog, AUnitChosenInOneBedBoxGoesToTheOtherAndIntoTheConfiguration) {
    WriteUnits(1);
    LoadFile(kFile);
    Run([&](HWND main) {
        HWND width = GetDlgItem(main, IDC_MAIN_BED_WIDTH);
        // The box's units menu ends in this call.
        SendMessageA(width, WM_COMMAND, UNIT_MILLIMETRE, 0);
        EXPECT_EQ(BoxText(main, IDC_MAIN_BED_WIDTH), "215.9");
        EXPECT_EQ(BoxText(main, IDC_MAIN_BED_HEIGHT), "355.6") << "the other box follows";
        EXPECT_EQ(UnitsKey(), "2");
        SendMessageA(GetDlgItem(main, IDC_MAIN_BED_HEIGHT), WM_COMMAND, UNIT_CENTIMETRE, 0);
        EXPECT_EQ(BoxText(main, IDC_MAIN_BED_WIDTH), "21.59");
        EXPECT_EQ(UnitsKey(), "5");
        EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE)) << "a unit is no change of the setting";
    });
}

// A path has to fit into MAX_PATH, 260 characters with the terminating null. The longest directory
// that works has 3 + 244 = 247 characters; a backslash and the 11 of pelgrin.ini make 259, and the
// null fills the last place. One character more gives an empty path. A backslash is added only
// where the directory does not end in one.
TEST_F(MainDialog, APathOfTheUnitsFileThatDoesNotFitIsNotUsed) {
    EXPECT_EQ(CSorvaneDlg::UnitsFilePath(), cfg_.path("pelgrin.ini"));
    struct Case {
        std::string dir, path;
    } const cases[] = {
        {"C:\\", "C:\\pelgrin.ini"},
        {"C:\\Cfg", "C:\\Cfg\\pelgrin.ini"},
        {"C:\\Cfg\\", "C:\\Cfg\\pelgrin.ini"},
        {"C:\\" + std::string(MAX_PATH - 16, 'd'),
         "C:\\" + std::string(MAX_PATH - 16, 'd') + "\\pelgrin.ini"},
        {"C:\\" + std::string(MAX_PATH - 15, 'd'), ""},  // one more: no room for the end of the text
        {"C:\\" + std::string(2 * MAX_PATH, 'd'), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CSorvaneDlg::UnitsFilePathIn(c.dir), c.path) << c.dir.size();
}

TEST_F(MainDialog, RevertGivesBackTheSavedValues) {
    LoadFile(kFile);
    // The store keeps a reverted setting marked unsaved.
    UnsavedDialogAnswerer answers({IDC_UNSAVED_STOP});
    Run(
        [&](HWND main) {
            Type(main, IDC_MAIN_RESOLUTION, "2400");
            Choose(main, IDC_MAIN_TYPE, Str(IDS_TYPE_FLATBED));
            Click(main, IDC_MAIN_REVERT);
            EXPECT_EQ(BoxText(main, IDC_MAIN_RESOLUTION), "1200");
            EXPECT_EQ(Selected(main, IDC_MAIN_TYPE), Str(IDS_TYPE_SHEETFED));
        },
        true);
    answers.Finish();
    // Looks at the stored setting as well as the controls: 1200 and type 1 are the values kFile
    // has for Office, so the edits are gone from memory too.
    EXPECT_EQ(Working("Office").OpticalRes, 1200.0);
    EXPECT_EQ(Working("Office").ScannerType, 1);
}

TEST_F(MainDialog, EnterInANumericBoxDoesNotCloseTheDialog) {
    LoadFile(kFile);
    UnsavedDialogAnswerer answers({IDC_UNSAVED_STOP});
    Run(
        [&](HWND main) {
            Type(main, IDC_MAIN_RESOLUTION, "2400");
            EXPECT_TRUE(IsWindowVisible(main));
            // After Save the focus is on "Save all and close", which must not be
            // what Enter presses.
            Click(main, IDC_MAIN_SAVE);
            Type(main, IDC_MAIN_BED_WIDTH, "9");
            // Lets messages that Enter may have left in the queue run first. Checked at once, the
            // dialog could still be visible with its closing already under way.
            ASSERT_TRUE(Settle(main));
            EXPECT_TRUE(IsWindowVisible(main)) << "Enter neither saved all nor closed";
            EXPECT_TRUE(Enabled(main, IDC_MAIN_SAVE)) << "the width is not saved";
            // The low word of the answer is the id of the default button, the one Enter would
            // press. After Save that must not have become the button that saves all and closes.
            EXPECT_NE(LOWORD(SendMessageA(main, DM_GETDEFID, 0, 0)), IDC_MAIN_SAVE_ALL_CLOSE);
        },
        true);
    // The resolution was saved earlier, so this one question is about the width alone, and it
    // proves that Enter did not save it.
    EXPECT_THAT(answers.Finish(), ElementsAre("Office")) << "closing asks about the unsaved width";
}

// Office is deleted with the button, Office copy with the key, and Photo, the base setting, has to
// survive an attempt with the key. After the first deletion the selection goes to the top of the
// list, which is Photo.
TEST_F(MainDialog, DeleteRemovesTheSettingAndItsSectionButNeverTheBaseSetting) {
    LoadFile(kFile);
    Run([&](HWND main) {
        Click(main, IDC_MAIN_DELETE);
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Photo", "Office copy"));
        EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), "Photo");
        EXPECT_FALSE(Enabled(main, IDC_MAIN_DELETE)) << "the base setting";
        // The Delete key in the list does what the button does, and nothing when it is disabled.
        HWND list = GetDlgItem(main, IDC_MAIN_SETTINGS);
        // This is the message a list box sends its parent for a key, with the key in the low word.
        // It is sent to the dialog directly, so the dialog's own handling of Delete is checked
        // without keyboard focus.
        SendMessageA(main, WM_VKEYTOITEM, MAKEWPARAM(VK_DELETE, 0), (LPARAM)list);
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Photo", "Office copy"));
        Choose(main, IDC_MAIN_SETTINGS, "Office copy");
        SendMessageA(main, WM_VKEYTOITEM, MAKEWPARAM(VK_DELETE, 0), (LPARAM)list);
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Photo"));
    });
    // Save is not clicked in this test and no question comes at the end, so a deletion reaches the
    // file on its own.
    EXPECT_THAT(SectionNames(File()), ElementsAre("Protocols", "Photo", "Film"));
}

TEST_F(MainDialog, TheKeysOfTheSettingsListMoveToTheSettingTheyName) {
    LoadFile(kFile);
    Run([&](HWND main) {
        HWND list = GetDlgItem(main, IDC_MAIN_SETTINGS);
        struct Case {
            const char* from;
            UINT key;
            const char* to;
        } const cases[] = {
            {"Office", VK_DOWN, "Office copy"},  {"Office", VK_UP, "Photo"},
            {"Photo", VK_END, "Office copy"},    {"Office copy", VK_HOME, "Photo"},
            {"Office copy", VK_PRIOR, "Photo"},  {"Photo", VK_NEXT, "Office copy"},
            {"Office copy", 'X', "Office copy"},  // a letter no entry begins with
            {"Office", VK_SHIFT, "Office"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.from) + ", key " + std::to_string(c.key));
            if (Selected(main, IDC_MAIN_SETTINGS) != c.from) Choose(main, IDC_MAIN_SETTINGS, c.from);
            SendMessageA(list, WM_KEYDOWN, c.key, 1);
            // Bits 30 and 31 are set as in a real key release: the key was down before and is now
            // going up.
            SendMessageA(list, WM_KEYUP, c.key, 0xC0000001);
            EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), c.to);
        }
        // The key makes the setting current, as a click does.
        Choose(main, IDC_MAIN_SETTINGS, "Office");
        SendMessageA(list, WM_KEYDOWN, VK_UP, 1);
        // A list box can move its selection without the dialog noticing. The resolution and type
        // changing to Photo's show that the dialog followed.
        EXPECT_EQ(BoxText(main, IDC_MAIN_RESOLUTION), "600") << "Photo's values are shown";
        EXPECT_EQ(Selected(main, IDC_MAIN_TYPE), Str(IDS_TYPE_FILM));
    });
}

// A typed character goes to the next setting whose name begins with it
// (from the caret, round to the top), and one that no name begins with
// leaves the list where it is: from entry 10, "d" goes to entry 11, the next
// "d" to entry 1, "x" nowhere. The setting reached is current. Characters
// come as the list gets them (WM_CHAR) and as keystrokes that the dialog's
// loop translates.
TEST_F(MainDialog, ATypedCharacterGoesToTheNextSettingBeginningWithIt) {
    const char* const names[] = {"Photo", "Daylight", "Bright", "Copy stand", "Dusk",  "Evening", "Fine",
                                 "Gloss", "Halftone", "Ink",    "Journal",    "Draft", "Kodak"};
    std::string file = "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Journal\r\n";
    // Each setting gets its own resolution, 100 times its place counted from 1, so the number in
    // the box tells which setting is current: Daylight 200, Dusk 500, Draft 1200. The first one,
    // with 100, becomes the base setting.
    int resolution = 100;
    for (const char* name : names) {
        file += std::string("[") + name +
                "]\r\nCoverColor=1\r\nADFState=0\r\nUIState=0\r\nBedHeight=11.000000\r\n"
                "BedWidth=8.500000\r\nOpticalRes=" +
                std::to_string(resolution) +
                ".000000\r\nProtocol=1\r\nScannerType=0\r\nEntryValid=1\r\nDriverName=Alpha\r\nBaseSetting=" +
                (resolution == 100 ? "1" : "0") +
                "\r\nCurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n";
        resolution += 100;
    }
    LoadFile(file);
    Run([&](HWND main) {
        HWND list = GetDlgItem(main, IDC_MAIN_SETTINGS);
        ASSERT_EQ(ListEntries(main, IDC_MAIN_SETTINGS).size(), 13u);
        ASSERT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 10) << "Journal, entry 10";
        struct Case {
            char typed;
            const char* to;
            const char* resolution;  // the current setting's, shown
        } const cases[] = {
            {'d', "Draft", "1200"},
            {'d', "Daylight", "200"},
            {'x', "Daylight", "200"},
            {'D', "Dusk", "500"},
        };
        for (bool keystrokes : {false, true}) {
            // Both passes run the same cases and need the same start, since each expected entry
            // depends on the one before.
            Choose(main, IDC_MAIN_SETTINGS, "Journal");
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(keystrokes ? "keystroke " : "WM_CHAR ") + c.typed);
                if (keystrokes) {
                    // A letter key, shifted for a capital, as the keyboard sends it.
                    const bool capital = c.typed >= 'A' && c.typed <= 'Z';
                    // The virtual key of a letter is the code of its capital, so "d" and "D" use
                    // the same key and differ only in the Shift messages around it.
                    const UINT vk = (UINT)toupper((unsigned char)c.typed);
                    const UINT scan = MapVirtualKeyA(vk, 0);
                    if (capital) PostMessageA(list, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
                    // Posted so that the messages pass through the dialog's modal loop, where
                    // TranslateMessage makes WM_CHAR out of the key. A sent key message goes
                    // straight to the list and would never become a character.
                    PostMessageA(list, WM_KEYDOWN, vk, 1 | (scan << 16));
                    PostMessageA(list, WM_KEYUP, vk, 0xC0000001 | (scan << 16));
                    if (capital) PostMessageA(list, WM_KEYUP, VK_SHIFT, 0xC02A0001);
                    // Posted messages are handled later, so the selection may be read only once
                    // the dialog has worked them off.
                    ASSERT_TRUE(Settle(main));
                } else {
                    SendMessageA(list, WM_CHAR, (WPARAM)(unsigned char)c.typed, 1);
                }
                EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), c.to);
                EXPECT_EQ(BoxText(main, IDC_MAIN_RESOLUTION), c.resolution) << "the setting is current";
            }
        }
    });
}

// The copy already exists while its dialog is open, so Cancel has to remove it. After OK the copy
// is last in the list and selected; after Cancel the selection is on the scanner's first setting,
// Photo, and not back on Office.
TEST_F(MainDialog, CopyKeepsTheCopyOnOkUnderTheNameInTheBoxAndCancelTakesItBack) {
    struct Case {
        const char* what;
        const char* typed;  // null: the proposed name as it stands
        int answer;
        std::vector<std::string> listed;
    } const cases[] = {
        {"OK with the proposed name", nullptr, IDOK, {"Photo", "Office", "Office copy", "<copy>"}},
        {"OK with a new name", "Evening", IDOK, {"Photo", "Office", "Office copy", "Evening"}},
        {"Cancel", "Evening", IDCANCEL, {"Photo", "Office", "Office copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        theApp.FreeSettings();
        LoadFile(kFile);
        std::string proposed, original;
        Run([&](HWND main) {
            ClickForDialog(main, IDC_MAIN_COPY);
            HWND copy = WaitForDialogWith(IDC_COPY_NEW_NAME);
            ASSERT_TRUE(copy);
            proposed = ControlText(copy, IDC_COPY_NEW_NAME);
            original = ControlText(copy, IDC_COPY_OLD_NAME);
            if (c.typed) SetDlgItemTextA(copy, IDC_COPY_NEW_NAME, c.typed);
            ClickButton(copy, c.answer);
            WaitUntil([&] { return !IsWindow(copy); }, kWait);
            ASSERT_TRUE(Settle(main));
            std::vector<std::string> listed = c.listed;
            // The proposed name is known only once the dialog has shown it, so the table holds a
            // placeholder that is filled in here.
            std::replace(listed.begin(), listed.end(), std::string("<copy>"), proposed);
            EXPECT_EQ(ListEntries(main, IDC_MAIN_SETTINGS), listed);
            EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), c.answer == IDOK ? listed.back() : "Photo");
            // Only a kept copy is unsaved. After Cancel nothing may be left to save, which Run
            // checks by counting questions.
            if (c.answer == IDOK) Click(main, IDC_MAIN_SAVE_ALL);
        });
        EXPECT_EQ(original, "Office");
        EXPECT_NE(proposed, "Office");
        std::vector<std::string> sections = SectionNames(File());
        const std::string kept = c.typed ? c.typed : proposed;
        EXPECT_EQ(std::count(sections.begin(), sections.end(), kept), c.answer == IDOK ? 1 : 0);
        if (c.answer == IDOK) {
            // 1200 is Office's resolution, so the copy took the values of its original and not the
            // defaults or those of another setting.
            EXPECT_EQ(Key(SectionLines(File(), kept), "OpticalRes"), "1200.000000");
        }
    }
}

TEST_F(MainDialog, RenameByTheDialogAndInPlaceRenamesTheEntryAndTheSection) {
    LoadFile(kFile);
    Run([&](HWND main) {
        ClickForDialog(main, IDC_MAIN_RENAME);
        HWND rename = WaitForDialogWith(IDC_RENAME_NEW_NAME);
        ASSERT_TRUE(rename);
        EXPECT_EQ(ControlText(rename, IDC_RENAME_OLD_NAME), "Office");
        EXPECT_EQ(ControlText(rename, IDC_RENAME_NEW_NAME), "Office");
        // The name box starts with the old name, so this replaces it whole.
        SetDlgItemTextA(rename, IDC_RENAME_NEW_NAME, "Letters");
        ClickButton(rename, IDOK);
        WaitUntil([&] { return !IsWindow(rename); }, kWait);
        ASSERT_TRUE(Settle(main));
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Photo", "Letters", "Office copy"));
        EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), "Letters");
        EXPECT_TRUE(Enabled(main, IDC_MAIN_SAVE)) << "a renamed setting is unsaved";

        // In place: the list loses its selection and its text is the new name.
        HWND list = GetDlgItem(main, IDC_MAIN_SETTINGS);
        SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0);
        SetWindowTextA(list, "Bills");
        // The dialog acts on this notification, not on the text by itself: at that moment it reads
        // the list's window text and, finding no selection, takes it as the new name of the
        // current setting.
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, LBN_KILLFOCUS), (LPARAM)list);
        EXPECT_THAT(ListEntries(main, IDC_MAIN_SETTINGS), ElementsAre("Photo", "Bills", "Office copy"));
        EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), "Bills");
        // An empty text renames nothing and selects the current entry again.
        SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0);
        SetWindowTextA(list, "");
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, LBN_KILLFOCUS), (LPARAM)list);
        EXPECT_EQ(Selected(main, IDC_MAIN_SETTINGS), "Bills");
        Click(main, IDC_MAIN_SAVE);
    });
    // In the list a renamed setting keeps its place, but in the file its section goes to the end.
    // Letters does not appear because the setting was saved only once, under its last name.
    EXPECT_THAT(SectionNames(File()), ElementsAre("Protocols", "Photo", "Office copy", "Film", "Bills"));
}

// The same edit, 1200 to 2400, is closed with each answer in turn, and the file shows whether it
// was written. Cancel in the question counts as saving: it expects 2400, like the two Save
// answers.
TEST_F(MainDialog, ClosingWithUnsavedChangesAsksAndEachAnswerDoesWhatItSays) {
    struct Case {
        int answer;
        const char* resolution;  // in the file afterwards
    } const cases[] = {{IDC_UNSAVED_SAVE, "2400.000000"},
                       {IDC_UNSAVED_LEAVE, "1200.000000"},
                       {IDC_UNSAVED_SAVE_ALL, "2400.000000"},
                       {IDC_UNSAVED_STOP, "1200.000000"},
                       {IDCANCEL, "2400.000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        theApp.FreeSettings();
        LoadFile(kFile);
        UnsavedDialogAnswerer answers({c.answer});
        Run([&](HWND main) { Type(main, IDC_MAIN_RESOLUTION, "2400"); }, true);
        EXPECT_THAT(answers.Finish(), ElementsAre("Office"));
        EXPECT_EQ(Key(SectionLines(File(), "Office"), "OpticalRes"), c.resolution);
    }
}

// Does by hand what Run does, because the result of DoModal is wanted here and the dialog is
// closed by its own button and not by Cancel.
TEST_F(MainDialog, SaveAllAndCloseSavesEverySettingAndEndsWithoutAQuestion) {
    LoadFile(kFile);
    int result = 0;
    std::thread driver([&] {
        HWND main = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (main = FindMainDialog()) != nullptr; }, kWait));
        Type(main, IDC_MAIN_RESOLUTION, "2400");
        // Leaves Office while it is still unsaved and then changes Photo, so two settings wait to
        // be saved. Saving only the current one would leave Office at 1200.
        Choose(main, IDC_MAIN_SETTINGS, "Photo");
        Choose(main, IDC_MAIN_COVER, Str(IDS_COVER_BLACK));
        ClickButton(main, IDC_MAIN_SAVE_ALL_CLOSE);
    });
    CSorvaneDlg dialog;
    theApp.m_pMainWnd = &dialog;
    result = (int)dialog.DoModal();
    theApp.m_pMainWnd = nullptr;
    driver.join();
    // Takes away the WM_QUIT left by the end of the main window, as Run does, so that it cannot
    // end a dialog of a later test.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Key(SectionLines(File(), "Office"), "OpticalRes"), "2400.000000");
    EXPECT_EQ(Key(SectionLines(File(), "Photo"), "CoverColor"), "0");
}

TEST_F(MainDialog, ASettingWithAnUnknownProfileShowsTheLastEntryAndIsMarkedOnlyOnce) {
    std::string file = kFile;
    const std::string generic = "[Office]";
    // The search starts at Office's header, since Photo's section before it has the same line.
    file.replace(file.find("CurrColorPofile=Generic scanner profile", file.find(generic)),
                 std::string("CurrColorPofile=Generic scanner profile").size(), "CurrColorPofile=Lost.icc");
    LoadFile(file);
    Run([&](HWND main) {
        EXPECT_EQ(Selected(main, IDC_MAIN_PROFILE), Str(IDS_PROFILE_NONE));
        // The start alone has changed the setting here: the profile Lost.icc has no entry, so the
        // last entry was selected and its stored form put in place of the name. That is why Save
        // is enabled without an edit.
        EXPECT_TRUE(Enabled(main, IDC_MAIN_SAVE)) << "its profile became the stored form of that entry";
        Click(main, IDC_MAIN_SAVE);
        // Shown again after another setting: no change, so nothing to save.
        Choose(main, IDC_MAIN_SETTINGS, "Photo");
        Choose(main, IDC_MAIN_SETTINGS, "Office");
        EXPECT_EQ(Selected(main, IDC_MAIN_PROFILE), Str(IDS_PROFILE_NONE));
        EXPECT_FALSE(Enabled(main, IDC_MAIN_SAVE)) << "the fallback marks a setting only when it changes it";
        // Choosing the generic entry stores it as generic.
        Choose(main, IDC_MAIN_PROFILE, Str(IDS_PROFILE_GENERIC));
        Click(main, IDC_MAIN_SAVE);
    });
    const std::vector<std::string> office = SectionLines(File(), "Office");
    EXPECT_EQ(Key(office, "CurrColorPofile"), Str(IDS_PROFILE_GENERIC));
    EXPECT_EQ(Key(office, "ProfileIsGeneric"), "1");
}

TEST_F(MainDialog, TheAboutItemOfTheSystemMenuOpensTheAboutBox) {
    LoadFile(kFile);
    Run([&](HWND main) {
        HMENU menu = GetSystemMenu(main, FALSE);
        char text[256] = "";
        // The item is looked up by its command and not by its position in the menu.
        GetMenuStringA(menu, CSorvaneDlg::kAboutCommand, text, sizeof text, MF_BYCOMMAND);
        EXPECT_EQ(std::string(text), Str(IDS_ABOUT_MENU));
        // Posted because the About box is modal and the handler returns only when it closes, which
        // is left to this thread.
        PostMessageA(main, WM_SYSCOMMAND, CSorvaneDlg::kAboutCommand, 0);
        HWND about = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                // The About box is found by what it has in common with other dialogs, a visible
                // window with an OK button, so the main dialog has to be left out by its handle.
                for (HWND h : TopWindows(GetCurrentProcessId()))
                    if (h != main && ClassName(h) == "#32770" && IsWindowVisible(h) && GetDlgItem(h, IDOK))
                        about = h;
                return about != nullptr;
            },
            kWait));
        EXPECT_EQ(GetWindow(about, GW_OWNER), main);
        ClickButton(about, IDOK);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, kWait));
    });
}

// The status dialog is modeless, so the test drives it from its own thread, without Run and
// without a second thread. SetStatus has to have updated the lines by the time it returns.
TEST_F(MainDialog, TheStatusDialogShowsItsLinesAndCancelLeavesItOpenWithoutItsButton) {
    CWnd owner;
    theApp.CreateStatusDialog();
    CStatusDialog* status = theApp.GetStatusDialog();
    ASSERT_TRUE(status);
    HWND window = status->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(window));
    theApp.SetStatus(25, "Looking");
    EXPECT_EQ(ControlText(window, IDC_STATUS_TEXT), "Looking");
    EXPECT_EQ(ControlText(window, IDC_STATUS_PERCENT), "25 " + Str(IDS_STATUS_PERCENT));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_STATUS_ANIMATION)));
    // Cancel only sets a flag for whoever runs the work: the window stays, its button goes and the
    // text changes. Later progress is still shown over that text.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(window, IDCANCEL));
    EXPECT_TRUE(status->IsCancelled());
    EXPECT_TRUE(IsWindow(window)) << "the owner closes it";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDCANCEL)));
    EXPECT_EQ(ControlText(window, IDC_STATUS_TEXT), Str(IDS_STATUS_CANCELLED));
    theApp.SetStatus(50, "Later");
    EXPECT_EQ(ControlText(window, IDC_STATUS_TEXT), "Later") << "later updates overwrite the line";
    // A text of 300 characters is cut to the first 256.
    theApp.SetStatus(60, std::string(300, 's').c_str());
    EXPECT_EQ(ControlText(window, IDC_STATUS_TEXT), std::string(256, 's')) << "the line holds 256 characters";
    // Compared whole and not bit by bit, so an additional style, such as one that centres the clip
    // or starts it by itself, fails as well.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(window, IDC_STATUS_ANIMATION), GWL_STYLE),
              WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT)
        << "the clip has exactly these styles";
    theApp.CloseStatusDialog();
    EXPECT_FALSE(IsWindow(window));
    // The pointer has to be cleared with the window, since SetStatus may still be called
    // afterwards, as the next line does.
    EXPECT_EQ(theApp.GetStatusDialog(), nullptr);
    theApp.SetStatus(75, "Nobody");  // without a status dialog: nothing
}
