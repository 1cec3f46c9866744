// What the program's dialogs and the settings store hold: opened, closed,
// loaded and saved over and over, they give back every GDI object and handle
// they took.
#include "scanner/resource.h"
#include "scanner/sorvanedlg.h"
#include "scanner/tests/storefixture.h"
#include <thread>
#include <vector>

using namespace storetest;

namespace {

using StoreLeaks = StoreTest;

const char kMainCaption[] = "Scanner Configuration";

struct Held {
    int gdi, handles;
};

Held Now() {
    return {testkit::GdiObjectCount(GetCurrentProcess()), testkit::KernelHandleCount(GetCurrentProcessId())};
}

// Takes many drawing contexts at once and gives them back.
void FillDrawingContextCache() {
    const int kContexts = 64;
    std::vector<HWND> windows;
    std::vector<HDC> contexts;
    for (int i = 0; i < kContexts; ++i) {
        windows.push_back(
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
        contexts.push_back(GetDC(windows.back()));
    }
    for (int i = 0; i < kContexts; ++i) ReleaseDC(windows[i], contexts[i]);
    for (HWND w : windows) DestroyWindow(w);
}

// Starts many threads at once and joins them. The threads library makes an
// event for one of its own locks the first time two threads meet on it and
// keeps it for the process (one handle, made once); the round's threads
// (this one, the closer, the answerer) meet there only now and then, more
// often on a busy machine.
void MeetOnTheThreadLibrarysLocks() {
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 16; ++i) threads.emplace_back([] {});
        for (std::thread& t : threads) t.join();
    }
}

}  // namespace

TEST_F(StoreLeaks, DialogsAndLoadSaveRoundsGiveBackWhatTheyTake) {
    Fakes().twainSources = {"Alpha", "Beta"};
    const std::string file =
        "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=One\r\n"
        "[One]\r\nProtocol=1\r\nDriverName=Alpha\r\n[Two]\r\nProtocol=1\r\nDriverName=Alpha\r\n";
    auto round = [&] {
        ASSERT_TRUE(testkit::WriteTextFile(File(), file));
        theApp.LoadSettings();
        Working("One").ScannerType = 2;
        Working("One").SetDirty();
        {
            // The main dialog starts the protocols; closing it asks about the
            // unsaved setting.
            UnsavedDialogAnswerer answers({IDC_UNSAVED_SAVE});
            std::thread closer([] {
                HWND main = testkit::WaitForTopWindow(GetCurrentProcessId(), "#32770", kMainCaption, 5000);
                // Painted whole before it closes, so that every round draws
                // the same and the first one makes every cached pen, brush
                // and picture the drawing takes.
                if (main) testkit::PaintNow(main);
                if (main) testkit::ClickButton(main, IDCANCEL);
            });
            CSorvaneDlg dialog;
            theApp.m_pMainWnd = &dialog;
            dialog.DoModal();
            theApp.m_pMainWnd = nullptr;
            closer.join();
            EXPECT_TRUE(dialog.WasShown());
            EXPECT_EQ(answers.Finish(), std::vector<std::string>{"One"});
            // The end of the main window asks for the end of the program.
            MSG quit;
            PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        }
        EXPECT_FALSE(theApp.AnySettingDirty());
        // Settings made, renamed, saved, deleted and given up.
        theApp.StartProtocols();
        ASSERT_TRUE(SelectScanner("Alpha"));
        ASSERT_TRUE(CopyCurrentSetting());
        ASSERT_TRUE(RenameCurrentSetting("Copied"));
        ASSERT_TRUE(theApp.SaveAllSettings());
        ASSERT_TRUE(DeleteSettingByName("Copied"));
        theApp.DeleteProtocols();
        theApp.FreeSettings();
    };
    // Windows draw through drawing contexts that the system keeps in a cache
    // which grows to the most ever in use at once, and how many that is
    // depends on when the dialogs paint: fill it first, so that what it keeps
    // is not counted as ours. The same for the threads library's lock.
    FillDrawingContextCache();
    MeetOnTheThreadLibrarysLocks();
    round();  // what the first round takes once: fonts, classes, caches
    Held before = Now();
    ASSERT_GE(before.gdi, 0);
    ASSERT_GE(before.handles, 0);
    for (int i = 0; i < 3; ++i) round();
    Held after = Now();
    // A leak grows with every round. Under a heavy load the system's own
    // caches took one object more now and then (seen once in several full
    // runs, never alone): a growth is measured again over three further
    // rounds from where it ended, and only one that comes back every time
    // fails.
    for (int again = 0; again < 2 && (after.gdi > before.gdi || after.handles > before.handles); ++again) {
        before = after;
        for (int i = 0; i < 3; ++i) round();
        after = Now();
    }
    EXPECT_LE(after.gdi, before.gdi) << "GDI objects after three more rounds";
    EXPECT_LE(after.handles, before.handles) << "handles after three more rounds";
    RecordProperty("gdi_objects", after.gdi);
    RecordProperty("handles", after.handles);
}
