// Test helpers for the Windows build: a suite configuration of one's own,
// starting the programs, answering their message boxes, barriers through a
// program's message loop, counting its GDI objects and handles, hearing its
// broadcasts, driving its dialogs from outside and checking a module's
// resource header against the module.
//
// How to use (link the target with testkit; halvohook.dll is built beside
// the tests and found beside the test program):
//
//     ChildProcess child;                              // a program of the tree
//     ASSERT_TRUE(StartSorvane(child, SORVANE_LAUNCH_TOKEN, &cfg));
//     MsgBoxWatcher boxes(child.pid(), IDYES);         // or GetCurrentProcessId()
//     HWND main = WaitForTopWindow(child.pid(), "#32770", "Caption", 15000);
//     ClickButton(main, IDC_SOMETHING);
//     ASSERT_TRUE(Settle(main));                       // every message posted before is handled
//     EXPECT_TRUE(boxes.Boxes().empty());              // so "no box" is a fact, not a guess
//     ASSERT_TRUE(boxes.WaitForBoxes(1, 15000));       // a box that is expected
//     SeenBox b = boxes.Boxes()[0];                    // caption, text, icon, owner
//
//     BroadcastListener done("SomeRegisteredMessage");
//     ...                                              // the program posts it, or not
//     ASSERT_TRUE(done.Settle());  EXPECT_EQ(done.Count(), 1);
//
//     int gdi = GdiObjectCount(child.handle()), handles = KernelHandleCount(child.pid());
//     ...                                              // warm up once, repeat a cycle
//     EXPECT_LE(GdiObjectCount(child.handle()), gdi);  // -1 means "cannot tell"
//
//     EXPECT_THAT(CheckResourceHeader(ModuleResourceText(nullptr, IDR_MY_HEADER),
//                                     {{"", dll}, {"prog.exe", exe}}, {{"IDB_", "DIB"}}),
//                 testing::IsEmpty());
#pragma once
#include <windows.h>
#include "tools/testkit/reswalk.h"
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testkit {

// Directory of the running test program, ending in a backslash.
std::string ProgramDir();
// A new empty directory under the temporary directory, ending in a backslash.
std::string MakeTempDir(const char* tag);
// A new empty directory whose whole path has 8.3 names, ending in a backslash.
std::string MakeShortTempDir();
void RemoveTree(const std::string& dir);
bool WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);
bool FileExists(const std::string& path);

// A configuration directory and a registry key of this test's own:
// HKLM\SOFTWARE\Halvo\<productKey>, value "ConfigDir".
class ConfigFixture {
public:
    // shortForm: a directory of 8.3 names only, the kind whose paths the
    // suite stores relative.
    explicit ConfigFixture(bool shortForm = false);
    ~ConfigFixture();
    ConfigFixture(const ConfigFixture&) = delete;
    ConfigFixture& operator=(const ConfigFixture&) = delete;

    const std::string& dir() const { return dir_; }
    const std::string& productKey() const { return productKey_; }
    std::string path(const std::string& name) const { return dir_ + name; }

    // "ConfigDir" = value (REG_SZ).
    void SetConfigDirValue(const std::string& value);
    void RemoveRegistryKey();
    // The usual set-up: the value names dir() and "halvoapp.ini" exists.
    void MakeStandard(const std::string& appIni = "[Config]\r\n");

private:
    std::string dir_;
    std::string productKey_;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts exe with exactly cmdLine as its command line (what the child's
    // GetCommandLineA gives) and extra environment variables.
    bool Start(const std::string& exe, const std::string& cmdLine,
               const std::vector<std::pair<std::string, std::string>>& env = {},
               const std::string& currentDir = "");
    // true when the process ended within ms; its exit code in *code.
    bool Wait(DWORD ms, DWORD* code = nullptr);
    // true once the program has started up and waits for input for the first
    // time (WaitForInputIdle: GUI programs only; it never waits again later,
    // so it is a start-up barrier, not one for messages sent afterwards).
    bool WaitIdle(DWORD ms);
    bool Running() const;
    void Kill();
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_; }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// Starts sorvane.exe (beside the test program unless exe is given) with the
// command line (the caller's: a launch token is the program's business) and
// the fixture's product key.
bool StartSorvane(ChildProcess& child, const std::string& cmdLine, const ConfigFixture* cfg,
                  const std::string& exe = "", const std::string& currentDir = "");

// ---------------------------------------------------------------------------
// Barriers through a thread's message loop.
//
// Settle returns true once the thread that owns wnd (of another process, of
// another thread of this one, or this very thread) has taken from its queue
// every message posted to it before the call, and every message that their
// handling posted (the characters TranslateMessage makes of posted keys): a
// marker posted to wnd after them is seen by the kit's message hook in that
// thread, and a second one after that. For this thread it
// dispatches this thread's messages until then (a quit seen meanwhile is
// posted again afterwards). false after ms, when the thread is gone or ends
// meanwhile, or when the hook cannot be installed.
//
// The one limit: a handler that runs a loop of its own lets the marker
// through that nested loop. For a message box Settle makes up for it: when
// the marker came through while a box of the thread is open, it waits until
// the box has gone (a MsgBoxWatcher answers it; else the time runs out) and
// posts the marker again, so the box is in the watcher's list and its
// handler has returned. For other nested loops (a modal dialog that a
// handler runs, a drag loop) Settle returns while that handler still runs:
// wait for the dialog's window instead.
bool Settle(HWND wnd, DWORD ms = 10000);

// Settle, then has the owning thread draw wnd and its children at once
// (RedrawWindow with RDW_UPDATENOW | RDW_ALLCHILDREN, in that thread) and pass
// the drawing on to the screen; true once that is done.
bool PaintNow(HWND wnd, DWORD ms = 10000);

// ---------------------------------------------------------------------------
// Message boxes

enum class IconKind { None, Stop, Information, Warning, Question, Unknown };

struct SeenBox {
    std::string caption;
    std::string text;
    // Told by the icon's handle (the system's stop, information, warning and
    // question icons); Unknown for any other icon, None for a box without one.
    IconKind icon = IconKind::None;
    HWND owner = nullptr;
};

// Watches for message boxes of one process (GetCurrentProcessId() for the
// test's own), records each box once (caption, text, icon, owner) and then
// presses the chosen button (IDOK, IDYES, ...; the box's default button when
// it has no such button). A box is in Boxes() before its answer is posted, so
// a caller whose box has returned finds it there. In another process the icon
// is read by the kit's hook in the box's thread.
class MsgBoxWatcher {
public:
    explicit MsgBoxWatcher(DWORD pid, int button = IDOK);
    ~MsgBoxWatcher();
    MsgBoxWatcher(const MsgBoxWatcher&) = delete;
    MsgBoxWatcher& operator=(const MsgBoxWatcher&) = delete;
    // Sets the button for the boxes still to come.
    void SetButton(int button) { button_ = button; }
    // true once count boxes have been seen in all.
    bool WaitForBoxes(size_t count, DWORD ms);
    std::vector<SeenBox> Boxes();

private:
    void Run();
    SeenBox Look(HWND box);
    DWORD pid_;
    std::atomic<int> button_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<SeenBox> boxes_;
    std::vector<HWND> answered_;
    std::thread thread_;
};

// A hidden top-level window on a thread of its own that counts a registered
// message posted to all top-level windows.
class BroadcastListener {
public:
    explicit BroadcastListener(const char* messageName);
    ~BroadcastListener();
    BroadcastListener(const BroadcastListener&) = delete;
    BroadcastListener& operator=(const BroadcastListener&) = delete;
    int Count() const { return count_; }
    // The listener's window (null when it could not be made).
    HWND wnd() const { return wnd_; }
    bool WaitForCount(int count, DWORD ms) const;
    // true once every message posted to the listener before the call has
    // been counted (a marker of its own went through its queue after them).
    bool Settle(DWORD ms = 5000);

private:
    // The listener's thread: its window, made before the constructor
    // returns (made is set then), and its loop.
    void Run(std::promise<void>* made);
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    UINT message_;
    UINT mark_;
    std::atomic<int> count_{0};
    std::atomic<long> marksSeen_{0};
    std::atomic<long> marksPosted_{0};
    std::atomic<HWND> wnd_{nullptr};
    std::thread thread_;
};

// ---------------------------------------------------------------------------
// What a process holds, for leak tests (warm up once, repeat a cycle, and the
// counts must not grow). -1 when it cannot be told.

// GDI objects of the process (a handle with PROCESS_QUERY_INFORMATION and
// PROCESS_VM_READ, or GetCurrentProcess()): GetGuiResources, or where that
// gives 0 (Wine) the used entries of the process's GDI handle table. A few
// objects of the system's own come and go there.
int GdiObjectCount(HANDLE process);
// Kernel handles of the process: GetProcessHandleCount, or where that gives 0
// (Wine) the handle values that name a handle of the process.
int KernelHandleCount(DWORD pid);

// A 32-bit top-down memory canvas whose pixels read as 0x00RRGGBB.
class Canvas {
public:
    // background: a brush to fill it with first, or null.
    Canvas(int w, int h, HBRUSH background = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    bool ok() const { return bits_ != nullptr; }
    unsigned At(int x, int y) const;
    // Every pixel, top row first.
    std::vector<unsigned> Pixels() const;

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

// The screen's pixels in r, top row first, as 0x00RRGGBB values. Other tests
// share the screen: their windows may cover r.
std::vector<unsigned> CaptureScreen(const RECT& r);

// Windows of another process.
// A visible top-level window of the process whose class (when given) and
// caption (when given) match; null after ms.
HWND WaitForTopWindow(DWORD pid, const char* className, const char* caption, DWORD ms);
// Visible top-level windows of the process.
std::vector<HWND> TopWindows(DWORD pid);
std::string WindowText(HWND wnd);
std::string ClassName(HWND wnd);
std::string ControlText(HWND dialog, int id);
// Presses a button of a dialog as a click would.
void ClickButton(HWND dialog, int id);
// Sends a message and waits at most ms for the answer.
LRESULT SendWithTimeout(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD ms = 5000);
// Waits until pred() holds or ms pass (looks again every 10 ms).
template <class Pred>
bool WaitUntil(Pred pred, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        if (pred()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(10);
    }
}

}  // namespace testkit
