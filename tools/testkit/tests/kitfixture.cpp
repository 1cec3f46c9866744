/*
 * Gives tests a window in another process and one on another thread. Probe starts the program,
 * finds its window and maps its state read-only, so results can be read while the probe is busy.
 * WindowThread runs a message loop that two events can halt and resume, and its shutdown relies on
 * releasing the loop before asking it to quit.
 */
#include "tools/testkit/tests/kitfixture.h"

namespace kittest {

Probe::Probe(const std::string& broadcastName) {
    // On failure the window and state stay null, so ok() is false. Check it before calling
    // state(), which dereferences the pointer.
    if (!child_.Start(testkit::ProgramDir() + "kitprobe.exe", "kitprobe " + broadcastName)) return;
    child_.WaitIdle(15000);
    wnd_ = testkit::WaitForTopWindow(child_.pid(), kitprobe::kClass, nullptr, 15000);
    // The probe makes its state before its window.
    mapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, kitprobe::StateName(child_.pid()).c_str());
    if (mapping_)
        state_ = static_cast<kitprobe::State*>(
            MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, sizeof(kitprobe::State)));
}

Probe::~Probe() {
    // The probe may have ended already, as some commands make it do.
    if (wnd_ && child_.Running()) {
        PostMessageA(wnd_, WM_CLOSE, 0, 0);
        child_.Wait(10000);
    }
    if (state_) UnmapViewOfFile(state_);
    if (mapping_) CloseHandle(mapping_);
}

namespace {

// Lies above the probe's commands, WM_APP + 1 to + 8, so that the two cannot be confused.
const UINT kBlock = WM_APP + 100;

LRESULT SlowHandler(WPARAM ms, std::atomic<int>* done) {
    // The slow handler itself: work that takes its time.
    Sleep(static_cast<DWORD>(ms));
    ++*done;
    return 0;
}

LRESULT CALLBACK SlowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* done = reinterpret_cast<std::atomic<int>*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (msg == kitprobe::kSlow && done) return SlowHandler(wp, done);
    return DefWindowProcA(h, msg, wp, lp);
}

const char* SlowClass() {
    static const char kClass[] = "HalvoKitTestSlow";
    // A static initialiser runs once even with several threads, so the class is registered a
    // single time.
    static const ATOM atom = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = SlowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        return RegisterClassA(&wc);
    }();
    (void)atom;
    return kClass;
}

}  // namespace

HWND MakeSlowWindow(std::atomic<int>* slowDone) {
    HWND h = CreateWindowExA(0, SlowClass(), "slow", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // Messages sent during creation arrive before the counter is set and go to DefWindowProc.
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(slowDone));
    return h;
}

WindowThread::WindowThread()
    : blocked_(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      release_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] {
        HWND h = MakeSlowWindow(&slowDone_);
        tid_ = GetCurrentThreadId();
        wnd_ = h;
        // Signalled after the handle and thread id are stored, so both are valid once the
        // constructor's wait succeeds.
        SetEvent(ready);
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) {
            // Handled in the loop itself, so the thread dispatches nothing while it waits.
            if (m.message == kBlock) {
                SetEvent(blocked_);
                WaitForSingleObject(release_, INFINITE);
                continue;
            }
            DispatchMessageA(&m);
        }
        // Only the thread that created a window can destroy it.
        DestroyWindow(h);
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
}

WindowThread::~WindowThread() {
    // The thread waits on these events, so it must have ended before they are closed.
    End();
    CloseHandle(blocked_);
    CloseHandle(release_);
}

void WindowThread::Block() {
    // Queued behind messages posted earlier, which are therefore handled before the thread blocks.
    PostMessageA(wnd_, kBlock, 0, 0);
    WaitForSingleObject(blocked_, 10000);
}

void WindowThread::End() {
    if (!thread_.joinable()) return;
    // A blocked thread would never fetch WM_QUIT, and join would hang.
    Release();
    PostThreadMessageA(tid_, WM_QUIT, 0, 0);
    thread_.join();
}

}  // namespace kittest
