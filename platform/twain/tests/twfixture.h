// Test helpers of the TWAIN stand-ins and of the TWAIN layer: a directory of
// virtual scanners of the test's own, the manager's log, a parent window,
// a message pump, and this test program run again as a child process for
// the roads that end or change the process.
#pragma once
#include "platform/twain/twitem.h"
#include <string>
#include <utility>
#include <vector>

namespace twtest {

// The device "Small": a bed of 1 x 0.5 inch, at 100 dpi a grey image of
// 100 x 50 pixels (5000 bytes).
extern const char kSmallScanner[];
// Its configuration with more sections after it.
std::string SmallScanner(const std::string& more);

// A directory of virtual scanners and a log file, named to the source
// manager through this process's environment (HALVO_TWAIN_DIR,
// HALVO_TWAIN_LOG) while the object lives.
class SourceDir {
public:
    SourceDir();
    ~SourceDir();
    SourceDir(const SourceDir&) = delete;
    SourceDir& operator=(const SourceDir&) = delete;

    // A device: virtscan.ds copied as <name>.ds with <name>.ini beside it;
    // a device already there keeps its copy and takes the new configuration.
    bool Add(const std::string& name, const std::string& ini);
    // Rewrites a device's configuration (read again when it is opened).
    bool Configure(const std::string& name, const std::string& ini);
    const std::string& dir() const { return dir_; }
    const std::string& logPath() const { return log_; }
    // The log's lines, and the lines after the first `from` ones.
    std::vector<std::string> Log() const;
    std::vector<std::string> LogFrom(size_t from) const;
    void ClearLog() const;
    // The two variables, for a child process.
    std::vector<std::pair<std::string, std::string>> Environment() const;

private:
    std::string dir_;
    std::string log_;
};

// A plain top-level window of this thread, hidden, to parent the manager.
class ParentWindow {
public:
    ParentWindow();
    ~ParentWindow();
    HWND hwnd() const { return wnd_; }

private:
    HWND wnd_;
};

// Pumps this thread's messages until done() holds, offering each to offer()
// first (true: taken, not dispatched); false when ms pass first. Between
// messages it sleeps until the next one comes (a timer's too) or the time
// is up.
template <class Offer, class Done>
bool Pump(Offer offer, Done done, DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!offer(msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (done()) return true;
        }
        if (done()) return true;
        DWORD spent = GetTickCount() - start;
        if (spent >= ms) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, ms - spent, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// The barrier before a "nothing happened" check: posts a marker to this
// thread and pumps, offering every message to offer() as Pump does, until
// the marker comes through. Messages are taken from the queue in the order
// they were posted, so everything posted to this thread's windows before
// the call has been offered by then. False when the marker did not come
// within ms.
template <class Offer>
bool PumpPostedSoFar(Offer offer, DWORD ms = 5000) {
    const UINT marker = WM_APP + 0x3F1;
    const WPARAM tag = (WPARAM)GetTickCount() ^ 0x5EA1;
    if (!PostThreadMessageA(GetCurrentThreadId(), marker, tag, 0)) return false;
    bool seen = false;
    return Pump(
        [&](MSG& m) {
            if (!m.hwnd && m.message == marker && m.wParam == tag) {
                seen = true;
                return true;
            }
            return offer(m);
        },
        [&] { return seen; }, ms);
}

// Whether this process is a child started by RunChild (or by a test that
// sets HALVO_TWAIN_CHILD itself).
bool IsChild();
// Ends a child's test: a child of RunChild exits with 42 when the test holds,
// so that a child that ran no test cannot pass; otherwise nothing happens.
void FinishChild();
// Runs this test program again with only the named test ("Suite.Name") and
// the extra variables; the child's exit code (42: FinishChild passed), or
// false when it did not end within ms. alone: from a copy of the program in
// a directory of its own, where no source manager lies beside it. (Under
// Wine a child cannot be given other DLL overrides than its parent's: the
// parent's WINEDLLOVERRIDES wins over the child's environment block.)
bool RunChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env, DWORD ms,
              DWORD* exitCode, bool alone = false);
// The running test as "Suite.Name".
std::string CurrentTestName();

}  // namespace twtest
