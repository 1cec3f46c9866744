/*
 * Supplies the steps, windows and quit handling that the tests share, and sets up and clears the
 * state around each test. Later files a step under its timer's id, and LaterProc runs it once from
 * whatever message loop dispatches the timer. A Watchdog's thread posts quits to the thread that
 * built it; TearDown fails the test if that happened, then drains the quits left over.
 */
#include "platform/afx/tests/testutil.h"
#include <map>

namespace afxtest {

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

namespace {

std::map<UINT_PTR, std::function<void()>>& laterSteps() {
    static std::map<UINT_PTR, std::function<void()>> m;
    return m;
}

void CALLBACK LaterProc(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    auto it = laterSteps().find(id);
    if (it == laterSteps().end()) return;
    // The step is moved out and its entry erased before it runs, so it may call Later itself, even
    // if the new timer gets the same id.
    std::function<void()> fn = std::move(it->second);
    laterSteps().erase(it);
    fn();
}

}  // namespace

void Later(UINT ms, std::function<void()> fn) {
    // With no window the id passed in is ignored and a new one is returned. The timer is
    // dispatched only by this thread's message loop, so the entry is stored before LaterProc can
    // look for it.
    UINT_PTR id = ::SetTimer(nullptr, 0, ms, LaterProc);
    ASSERT_NE(id, 0u) << "a thread timer is available";
    laterSteps()[id] = std::move(fn);
}

bool TakeQuit(int* code) {
    MSG msg;
    // Only a quit is looked for: other messages stay queued.
    if (!::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    if (code) *code = (int)msg.wParam;
    return true;
}

Watchdog::Watchdog(DWORD ms) : stop_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    // The id is taken here because inside the lambda the call would name the watchdog's own
    // thread.
    DWORD target = ::GetCurrentThreadId();
    thread_ = std::thread([this, ms, target] {
        // Again and again: a faulty layer may leave one stuck loop after another.
        for (DWORD wait = ms; ::WaitForSingleObject(stop_, wait) == WAIT_TIMEOUT; wait = 2000) {
            fired_ = true;
            ::PostThreadMessageA(target, WM_QUIT, kWatchdogCode, 0);
        }
    });
}

Watchdog::~Watchdog() {
    ::SetEvent(stop_);
    // The event wakes the thread at once, and the handle is closed only after the join because the
    // thread waits on it.
    thread_.join();
    ::CloseHandle(stop_);
}

HWND MakePlainWindow(HWND parent, int id) {
    static ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        wc.lpszClassName = "AfxTestPlain";
        return ::RegisterClassA(&wc);
    }();
    (void)atom;
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    return ::CreateWindowExA(0, "AfxTestPlain", "plain", style, 10, 10, 200, 150, parent,
                             parent ? (HMENU)(INT_PTR)id : nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

std::string TextOf(HWND h) {
    char buf[1024] = "";
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

void AfxTest::SetUp() { AfxSetResourceHandle(::GetModuleHandleA(nullptr)); }

void AfxTest::TearDown() {
    EXPECT_FALSE(watchdog.Fired()) << "every loop of the test ends by itself";
    app.m_pMainWnd = nullptr;
    while (TakeQuit()) {
    }
    AfxSetResourceHandle(nullptr);
}

}  // namespace afxtest
