// Test helpers for the Windows build: a suite configuration of one's own,
// starting the programs, answering their message boxes, hearing their
// broadcasts and driving their dialogs from outside.
#pragma once
#include <windows.h>
#include <atomic>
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
    bool Running() const;
    void Kill();
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_; }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// Starts sorvane.exe (beside the test program unless exe is given) with the
// command line and the fixture's product key.
bool StartSorvane(ChildProcess& child, const std::string& cmdLine, const ConfigFixture* cfg,
                  const std::string& exe = "", const std::string& currentDir = "");
// The launch token itself.
std::string LaunchToken();

enum class IconKind { None, Stop, Information, Warning, Question, Unknown };

struct SeenBox {
    std::string caption;
    std::string text;
    IconKind icon = IconKind::None;
};

// Watches for message boxes of one process, records each box once and presses
// the chosen button (IDOK, IDYES, ...; the default answer when the box has no
// such button).
class MsgBoxWatcher {
public:
    explicit MsgBoxWatcher(DWORD pid, int button = IDOK);
    ~MsgBoxWatcher();
    // Sets the button for the boxes still to come.
    void SetButton(int button) { button_ = button; }
    bool WaitForBoxes(size_t count, DWORD ms);
    std::vector<SeenBox> Boxes();

private:
    void Run();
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
    int Count() const { return count_; }
    bool WaitForCount(int count, DWORD ms) const;

private:
    void Run();
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    UINT message_;
    std::atomic<int> count_{0};
    std::atomic<HWND> wnd_{nullptr};
    std::thread thread_;
};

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

// The screen's pixels in r, top row first, as 0x00RRGGBB values.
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
// Waits until pred() holds or ms pass.
template <class Pred>
bool WaitUntil(Pred pred, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        if (pred()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(10);
    }
}

} // namespace testkit
