// Fixtures of the kit's own tests: the probe program in a process of its own,
// and a window on a thread of this process.
#pragma once
#include <gtest/gtest.h>
#include "tools/testkit/testkit.h"
#include "tools/testkit/tests/probe.h"
#include <atomic>
#include <thread>

namespace kittest {

// kitprobe.exe, started and shown; its state read from shared memory.
class Probe {
public:
    explicit Probe(const std::string& broadcastName = "HalvoKitProbeBroadcast");
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    bool ok() const { return wnd_ && state_; }
    HWND wnd() const { return wnd_; }
    testkit::ChildProcess& process() { return child_; }
    const kitprobe::State& state() const { return *state_; }
    void Post(UINT command, WPARAM wp = 0, LPARAM lp = 0) const { PostMessageA(wnd_, command, wp, lp); }
    LRESULT Send(UINT command, WPARAM wp = 0) const {
        return testkit::SendWithTimeout(wnd_, command, wp, 0, 10000);
    }

private:
    testkit::ChildProcess child_;
    HWND wnd_ = nullptr;
    HANDLE mapping_ = nullptr;
    kitprobe::State* state_ = nullptr;
};

// A window on a thread of its own. Posted kSlow works as the probe's does;
// Block() makes the thread wait, taking no messages, until Release().
class WindowThread {
public:
    WindowThread();
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;
    HWND wnd() const { return wnd_; }
    int slowDone() const { return slowDone_; }
    // Posts the blocking message and returns once the thread is blocked.
    void Block();
    void Release() { SetEvent(release_); }
    // Ends the thread (its window goes with it) and waits for it.
    void End();

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    std::atomic<HWND> wnd_{nullptr};
    std::atomic<DWORD> tid_{0};
    std::atomic<int> slowDone_{0};
    HANDLE blocked_, release_;
    std::thread thread_;
};

// A window of this thread whose posted kSlow works as the probe's does.
HWND MakeSlowWindow(std::atomic<int>* slowDone);

}  // namespace kittest
