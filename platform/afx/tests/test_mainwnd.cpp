// The rules of the main window and of quit requests that the programs rely
// on: the main window's end asks to quit, every modal loop passes a quit on,
// a dialog destroyed in its run ends the run, and boxes and dialogs opened
// while a quit is pending return at once.
#include "platform/afx/tests/testutil.h"
#include "platform/afx/tests/resource.h"
#include "tools/testkit/testkit.h"

using namespace afxtest;

namespace {

// Set from a modal loop once it has run dry: a timer's message is made only
// when no sent, posted, input or paint message waits. A message sent from
// another thread after that finds the loop waiting in GetMessage.
class LoopIdle {
public:
    LoopIdle() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~LoopIdle() { ::CloseHandle(event_); }
    LoopIdle(const LoopIdle&) = delete;
    LoopIdle& operator=(const LoopIdle&) = delete;
    // From the loop's thread, before the loop runs.
    void Arm() {
        HANDLE e = event_;
        Later(1, [e] { ::SetEvent(e); });
    }
    bool Wait() const { return ::WaitForSingleObject(event_, 5000) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

// The boxes of this process that the layer captioned with the application's name.
std::vector<testkit::SeenBox> AppBoxes(testkit::MsgBoxWatcher& watcher) {
    std::vector<testkit::SeenBox> mine;
    for (const testkit::SeenBox& b : watcher.Boxes())
        if (b.caption == kAppName) mine.push_back(b);
    return mine;
}

class CountingDialog : public CountingDialogOf<CountingDialog> {
public:
    explicit CountingDialog(CWnd* parent = nullptr, UINT templateId = IDD_SIMPLE)
        : CountingDialogOf(templateId, parent) {}
    int destroyCalls = 0;
    std::vector<bool> windowAtDestroyCall;

    BOOL DestroyWindow() override {
        ++destroyCalls;
        windowAtDestroyCall.push_back(m_hWnd != nullptr);
        return CDialog::DestroyWindow();
    }
};

TEST_F(AfxTest, DestroyingTheMainWindowAsksToQuitAndForgetsIt) {
    enum Kind { kPlainWindow, kModelessDialog, kModalDialog };
    for (Kind kind : {kPlainWindow, kModelessDialog, kModalDialog}) {
        SCOPED_TRACE(kind);
        CWnd plain;
        CountingDialog dlg;
        if (kind == kPlainWindow) {
            ASSERT_TRUE(plain.SubclassWindow(MakePlainWindow()));
            app.m_pMainWnd = &plain;
            ::DestroyWindow(plain.m_hWnd);
        } else if (kind == kModelessDialog) {
            ASSERT_TRUE(dlg.Create(IDD_SIMPLE));
            app.m_pMainWnd = &dlg;
            dlg.DestroyWindow();
        } else {
            // A dialog program: the dialog is the main window and its end is the program's.
            app.m_pMainWnd = &dlg;
            dlg.onInit = [](CountingDialog& d) { d.PostMessage(WM_COMMAND, IDOK); };
            EXPECT_EQ(dlg.DoModal(), IDOK);
        }
        EXPECT_EQ(app.m_pMainWnd, nullptr) << "the main window's end clears m_pMainWnd";
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        int code = -1;
        EXPECT_TRUE(TakeQuit(&code)) << "the main window's end posts a quit";
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(TakeQuit()) << "one quit";
    }
}

TEST_F(AfxTest, DestroyingAnotherWindowLeavesTheApplicationRunning) {
    CWnd main, other;
    ASSERT_TRUE(main.SubclassWindow(MakePlainWindow()));
    ASSERT_TRUE(other.SubclassWindow(MakePlainWindow()));
    app.m_pMainWnd = &main;
    ::DestroyWindow(other.m_hWnd);
    EXPECT_EQ(app.m_pMainWnd, &main) << "only the main window's end touches m_pMainWnd";
    EXPECT_FALSE(TakeQuit()) << "only the main window's end posts a quit";
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(main.m_hWnd);
    EXPECT_FALSE(TakeQuit());
}

TEST_F(AfxTest, AModalLoopThatSeesAQuitEndsAndPassesItOn) {
    struct Case {
        bool nested;
        bool quitBeforeInit;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nested ? "nested" : c.quitBeforeInit ? "quit pending before DoModal" : "single");
        CountingDialog outer;
        INT_PTR innerResult = 0;
        bool innerQuitSeen = false;
        CountingDialog inner(&outer);
        if (c.quitBeforeInit) ::PostQuitMessage(5);
        outer.onInit = [&](CountingDialog& d) {
            if (c.quitBeforeInit) return;
            if (!c.nested) {
                Later(20, [] { ::PostQuitMessage(5); });
                return;
            }
            Later(20, [&] {
                inner.onInit = [](CountingDialog&) { Later(20, [] { ::PostQuitMessage(5); }); };
                innerResult = inner.DoModal();
                // The outer loop has yet to see the quit that was passed on.
                MSG msg;
                innerQuitSeen = ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
            });
        };
        DWORD start = ::GetTickCount();
        EXPECT_EQ(outer.DoModal(), -1) << "a modal loop that receives WM_QUIT ends with -1";
        EXPECT_LT(::GetTickCount() - start, 3000u) << "it ends at once";
        if (c.nested) {
            EXPECT_EQ(innerResult, -1) << "the inner loop ends first";
            EXPECT_TRUE(innerQuitSeen) << "the inner loop passes the quit on to the outer one";
        }
        EXPECT_EQ(outer.oks + outer.cancels, 0) << "a quit ends the loop without OK or Cancel";
        EXPECT_EQ(outer.m_hWnd, nullptr) << "DoModal still destroys the dialog";
        int code = -1;
        EXPECT_TRUE(TakeQuit(&code)) << "the quit is posted again for the outermost loop";
        EXPECT_EQ(code, 5) << "with its code";
        EXPECT_FALSE(TakeQuit());
    }
}

TEST_F(AfxTest, AMessageBoxOpenedWhileAQuitIsPendingReturnsAtOnce) {
    for (bool insideDialog : {false, true}) {
        SCOPED_TRACE(insideDialog ? "from a modal dialog" : "from the program");
        DWORD elapsed = 0;
        auto box = [&] {
            ::PostQuitMessage(3);
            DWORD start = ::GetTickCount();
            AfxMessageBox("nobody answers this");
            elapsed = ::GetTickCount() - start;
        };
        if (insideDialog) {
            CountingDialog dlg;
            dlg.onInit = [&](CountingDialog&) { Later(20, box); };
            EXPECT_EQ(dlg.DoModal(), -1) << "the dialog's loop then sees the quit the box passed on";
        } else {
            box();
        }
        EXPECT_LT(elapsed, 3000u) << "a message box opened while a quit is pending returns at once";
        int code = -1;
        EXPECT_TRUE(TakeQuit(&code)) << "the quit stays pending for the program's loop";
        EXPECT_EQ(code, 3);
    }
}

// Destroys itself from a message handler, as a program's dialog may on a fault.
class SelfDestroying : public CountingDialog {
public:
    LRESULT OnDestroyMe(WPARAM, LPARAM) {
        DestroyWindow();
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfDestroying, CountingDialog)
    ON_MESSAGE(WM_APP, OnDestroyMe)
END_MESSAGE_MAP()

TEST_F(AfxTest, ADialogDestroyedInItsRunEndsTheRun) {
    enum How { kPostedHere, kSentFromAnotherThread };
    for (How how : {kPostedHere, kSentFromAnotherThread}) {
        SCOPED_TRACE(how == kPostedHere ? "from a message of its own thread"
                                        : "from a message sent by another thread");
        SelfDestroying dlg;
        std::thread sender;
        LoopIdle idle;
        bool sent = false;
        dlg.onInit = [&](CountingDialog& d) {
            HWND h = d.m_hWnd;
            if (how == kPostedHere) {
                Later(20, [h] { ::PostMessageA(h, WM_APP, 0, 0); });
            } else {
                idle.Arm();
                sender = std::thread([h, &idle, &sent] {
                    if (!idle.Wait()) return;
                    sent = true;
                    ::SendMessageA(h, WM_APP, 0, 0);
                });
            }
        };
        DWORD start = ::GetTickCount();
        dlg.DoModal();
        DWORD elapsed = ::GetTickCount() - start;
        if (sender.joinable()) sender.join();
        EXPECT_EQ(sent, how == kSentFromAnotherThread)
            << "the message was sent to a loop waiting in GetMessage";
        EXPECT_LT(elapsed, 3000u) << "a dialog destroyed during its modal run ends the run at once";
        EXPECT_EQ(dlg.destroyCalls, 2) << "DoModal offers DestroyWindow() once more after the handler's";
        ASSERT_EQ(dlg.windowAtDestroyCall.size(), 2u);
        EXPECT_TRUE(dlg.windowAtDestroyCall[0]);
        EXPECT_FALSE(dlg.windowAtDestroyCall[1]) << "the second call comes when the window is gone";
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_EQ(dlg.oks + dlg.cancels, 0);
    }
}

TEST_F(AfxTest, AnEndFromAMessageSentByAnotherThreadEndsTheRun) {
    // No edit box: a caret's blink would wake a stuck loop and hide the fault.
    CountingDialog dlg(nullptr, IDD_HELPBTN);
    std::thread sender;
    LoopIdle idle;
    bool sent = false;
    dlg.onInit = [&](CountingDialog& d) {
        HWND h = d.m_hWnd;
        idle.Arm();
        sender = std::thread([h, &idle, &sent] {
            if (!idle.Wait()) return;
            sent = true;
            ::SendMessageA(h, WM_COMMAND, IDOK, 0);
        });
    };
    DWORD start = ::GetTickCount();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_LT(::GetTickCount() - start, 3000u) << "EndDialog in a sent message wakes the modal loop";
    sender.join();
    EXPECT_TRUE(sent) << "the message was sent to a loop waiting in GetMessage";
    EXPECT_EQ(dlg.destroyCalls, 1) << "a dialog that ends normally is destroyed once, by DoModal";
}

TEST_F(AfxTest, AModalDialogOpenedWhileAQuitIsPendingReturnsAtOnce) {
    ::PostQuitMessage(8);
    CountingDialog dlg;
    DWORD start = ::GetTickCount();
    EXPECT_EQ(dlg.DoModal(), -1) << "a modal dialog opened while a quit is pending ends with -1";
    EXPECT_LT(::GetTickCount() - start, 3000u);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    int code = -1;
    EXPECT_TRUE(TakeQuit(&code)) << "and leaves the quit pending";
    EXPECT_EQ(code, 8);
}

TEST_F(AfxTest, AfxMessageBoxIsOwnedByTheMainWindowAndCaptionedWithTheAppName) {
    CWnd main;
    ASSERT_TRUE(main.SubclassWindow(MakePlainWindow()));
    ::ShowWindow(main.m_hWnd, SW_SHOW);
    app.m_pMainWnd = &main;
    testkit::MsgBoxWatcher watcher(::GetCurrentProcessId(), IDOK);
    EXPECT_EQ(AfxMessageBox("plain text", MB_OK), IDOK) << "the box's answer comes back";
    EXPECT_EQ(AfxMessageBox(IDS_HELLO, MB_OK | MB_ICONINFORMATION), IDOK);
    std::vector<testkit::SeenBox> boxes = AppBoxes(watcher);
    ASSERT_EQ(boxes.size(), 2u) << "each call shows a box captioned with the application's name";
    EXPECT_EQ(boxes[0].text, "plain text");
    EXPECT_EQ(boxes[0].owner, main.m_hWnd) << "the main window owns the box";
    EXPECT_EQ(boxes[1].text, "Hello from the resource handle")
        << "a string id is loaded from the resource handle";
    EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd)) << "the owner is enabled again after the box";
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(main.m_hWnd);
}

TEST_F(AfxTest, AfxMessageBoxDuringAModalDialogIsOwnedByThatDialog) {
    CWnd main;
    ASSERT_TRUE(main.SubclassWindow(MakePlainWindow()));
    ::ShowWindow(main.m_hWnd, SW_SHOW);
    app.m_pMainWnd = &main;
    testkit::MsgBoxWatcher watcher(::GetCurrentProcessId(), IDOK);
    CountingDialog dlg;
    HWND dialogWnd = nullptr;
    dlg.onInit = [&](CountingDialog& d) {
        dialogWnd = d.m_hWnd;
        Later(20, [&] {
            AfxMessageBox("over the dialog", MB_OK);
            d.EndDialog(IDOK);
        });
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    std::vector<testkit::SeenBox> boxes = AppBoxes(watcher);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, dialogWnd)
        << "the running modal dialog, not the disabled main window, owns the box";
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(main.m_hWnd);
}

// The program's entry: InitInstance makes the main window, Run ends with it.
class EntryApp : public CWinApp {
public:
    EntryApp() : CWinApp("Entry") {}
    bool init = true;
    int quitCode = 0;
    bool ran = false;
    CDialog dlg;
    BOOL InitInstance() override {
        if (!init) return FALSE;
        if (!dlg.Create(IDD_SIMPLE)) return FALSE;
        dlg.ShowWindow(SW_SHOW);
        m_pMainWnd = &dlg;
        int code = quitCode;
        HWND h = dlg.m_hWnd;
        Later(20, [h, code] {
            if (code)
                ::PostQuitMessage(code);
            else
                ::DestroyWindow(h);
        });
        return TRUE;
    }
    int Run() override {
        ran = true;
        return CWinApp::Run();
    }
};

TEST(AfxWinMainTest, RunsUntilTheMainWindowEndsAndGivesTheQuitCode) {
    Watchdog watchdog(8000);
    struct Case {
        bool init;
        int quitCode;
        int result;
    } cases[] = {{true, 0, 0}, {true, 9, 9}, {false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quitCode);
        EntryApp entry;
        entry.init = c.init;
        entry.quitCode = c.quitCode;
        ASSERT_EQ(AfxGetApp(), &entry);
        int r = AfxWinMain(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>("-x"), SW_SHOW);
        EXPECT_EQ(r, c.result) << "the program's code is the quit's code";
        EXPECT_EQ(entry.ran, c.init) << "Run only follows a successful InitInstance";
        EXPECT_STREQ(entry.m_lpCmdLine, "-x");
        EXPECT_STREQ(entry.m_pszExeName, "afx_tests") << "the module's name without its extension";
        EXPECT_STREQ(entry.m_pszProfileName, "afx_tests.INI");
        EXPECT_STREQ(entry.m_pszAppName, "Entry") << "a name given to the constructor is kept";
        if (entry.dlg.m_hWnd) entry.dlg.DestroyWindow();
        while (TakeQuit()) {
        }
    }
    EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
