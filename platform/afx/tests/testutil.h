// Helpers of the layer's tests: an application object per test, steps run
// later from whatever message loop is running, a watchdog that ends a stuck
// loop. Message boxes are answered by the test kit's MsgBoxWatcher.
#pragma once
#include <gtest/gtest.h>
#include "platform/afx/afxwin.h"
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace afxtest {

constexpr const char* kAppName = "AfxTests";
// The quit code of a watchdog's quit; no test posts it itself.
constexpr int kWatchdogCode = 0x5D06;

// The application object of the tests: its map takes ID_HELP.
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(kAppName) {}
    int helpCommands = 0;
    void OnHelpCommand() { ++helpCommands; }
    DECLARE_MESSAGE_MAP()
};

// Runs fn on this thread after ms, from whatever message loop runs then
// (a thread timer, dispatched by any message loop of the thread).
void Later(UINT ms, std::function<void()> fn);

// True when a quit is pending; takes it off the queue, its code in *code.
bool TakeQuit(int* code = nullptr);

// After ms, and every two seconds after that, posts a quit of kWatchdogCode
// to the thread that made it, which ends the layer's modal loops; Fired()
// tells whether it had to.
class Watchdog {
public:
    explicit Watchdog(DWORD ms);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    bool Fired() const { return fired_; }

private:
    HANDLE stop_;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// A dialog that counts how it starts and ends. Fill runs in OnInitDialog
// after the layer's own start, then onInit.
template <class Self>
class CountingDialogOf : public CDialog {
public:
    explicit CountingDialogOf(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    int inits = 0, oks = 0, cancels = 0;
    std::function<void(Self&)> onInit;

    BOOL OnInitDialog() override {
        ++inits;
        CDialog::OnInitDialog();
        Fill();
        if (onInit) onInit(static_cast<Self&>(*this));
        return TRUE;
    }
    void OnOK() override {
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }

protected:
    virtual void Fill() {}
};

// A window of a test class whose procedure is DefWindowProcA; not attached.
HWND MakePlainWindow(HWND parent = nullptr, int id = 0);

// The text of a window, read with the Win32 call.
std::string TextOf(HWND h);

// Every test: an application object, the test program as the resource
// module, a watchdog, and no quit or main window left behind.
class AfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TestApp app;
    Watchdog watchdog{8000};
};

}  // namespace afxtest
