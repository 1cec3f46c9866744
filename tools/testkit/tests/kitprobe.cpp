// The kit's probe program: see probe.h. Command line: "kitprobe NAME", NAME
// the registered message that kBroadcast posts.
#include "tools/testkit/tests/probe.h"
#include "tools/testkit/hookproto.h"
#include <vector>

namespace {

// Set before the window is created, so the handlers use it without a check.
kitprobe::State* g_state = nullptr;
UINT g_broadcast = 0;
COLORREF g_colour = RGB(255, 255, 255);
std::vector<HBRUSH> g_brushes;
std::vector<HANDLE> g_events;

// Returns only when the box is closed. The box runs its own message loop, so the window still
// handles commands meanwhile.
void ShowBox(HWND wnd, UINT flags, bool owned) {
    LONG r =
        MessageBoxA(owned ? wnd : nullptr, kitprobe::BoxText(flags).c_str(), kitprobe::kBoxCaption, flags);
    // The result is stored before the count goes up: a test that sees boxesDone grow can then read
    // the matching result.
    InterlockedExchange(&g_state->lastBoxResult, r);
    InterlockedIncrement(&g_state->boxesDone);
}

void ShowUserIconBox(HWND wnd) {
    MSGBOXPARAMSA p = {};
    p.cbSize = sizeof p;
    p.hwndOwner = wnd;
    p.lpszText = "A box of its own icon";
    p.lpszCaption = kitprobe::kBoxCaption;
    p.dwStyle = MB_OK | MB_USERICON;
    // A stock system icon, so hInstance stays null.
    p.lpszIcon = IDI_APPLICATION;
    LONG r = MessageBoxIndirectA(&p);
    InterlockedExchange(&g_state->lastBoxResult, r);
    InterlockedIncrement(&g_state->boxesDone);
}

// Ends the process once a barrier's marker waits in the queue: the barrier
// is then waiting for a thread that goes away.
void ExitWhenMarked() {
    // The same string gives the same message number in every process, so this matches the marker
    // posted by the other side.
    UINT marker = RegisterWindowMessageA(halvohook::kSettleMessage);
    MSG m;
    // The filter looks for the marker alone and PM_NOREMOVE leaves it queued, so other posted
    // messages stay unhandled too. Peeking before waiting catches a marker that came earlier.
    while (!PeekMessageA(&m, nullptr, marker, marker, PM_NOREMOVE))
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE);
    ExitProcess(0);
}

LRESULT Held(std::vector<HBRUSH>& v) { return static_cast<LRESULT>(v.size()); }

LRESULT CALLBACK ProbeProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case kitprobe::kBox:
            ShowBox(wnd, static_cast<UINT>(wp), lp == 1);
            return 0;
        case kitprobe::kUserIconBox:
            ShowUserIconBox(wnd);
            return 0;
        case kitprobe::kSlow:
            // The slow handler itself: work that takes its time.
            Sleep(static_cast<DWORD>(wp));
            // Counted after the sleep, so slowDone tells of finished handlers, not started ones.
            InterlockedIncrement(&g_state->slowDone);
            return 0;
        case kitprobe::kGdi:
            // Zero empties the list, and the loop below then adds nothing, so the reply is 0.
            // Otherwise brushes add up: sending 3 and then 2 returns 3 and then 5.
            if (!wp) {
                for (HBRUSH b : g_brushes) DeleteObject(b);
                g_brushes.clear();
            }
            // The modulo keeps the red value within 0 to 255 for large counts.
            for (WPARAM i = 0; i < wp; ++i) g_brushes.push_back(CreateSolidBrush(RGB(i % 256, 7, 9)));
            return Held(g_brushes);
        case kitprobe::kHandles:
            // Works as for the brushes, but with kernel handles, so the two kinds of resource can
            // be grown separately.
            if (!wp) {
                for (HANDLE h : g_events) CloseHandle(h);
                g_events.clear();
            }
            for (WPARAM i = 0; i < wp; ++i) g_events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
            return static_cast<LRESULT>(g_events.size());
        case kitprobe::kBroadcast:
            // Reaches all top-level windows, this one included, where it falls through to
            // DefWindowProcA.
            for (WPARAM i = 0; i < wp; ++i) PostMessageA(HWND_BROADCAST, g_broadcast, 0, 0);
            return 0;
        case kitprobe::kExitWhenMarked:
            ExitWhenMarked();
            return 0;
        case kitprobe::kRecolour:
            // No invalidation: only a repaint from outside shows it.
            g_colour = static_cast<COLORREF>(wp);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(wnd, &ps);
            HBRUSH b = CreateSolidBrush(g_colour);
            FillRect(dc, &ps.rcPaint, b);
            DeleteObject(b);
            EndPaint(wnd, &ps);
            // Published after EndPaint, so a test that reads the new colour knows that the drawing
            // calls have been made.
            InterlockedExchange(&g_state->paintedColour, static_cast<LONG>(g_colour));
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the erasing as done, so WM_PAINT alone fills the window.
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::string cmd = GetCommandLineA();
    size_t space = cmd.find(' ');
    // Everything after the first space is the message name, further spaces included. Without a
    // space the default applies, the same as that of the Probe fixture.
    std::string name = space == std::string::npos ? "HalvoKitProbeBroadcast" : cmd.substr(space + 1);
    g_broadcast = RegisterWindowMessageA(name.c_str());

    // The name holds the process id, so several probes can run side by side. New pages start as
    // zeros, so all counters begin at 0. The handle stays open until the process ends.
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(kitprobe::State),
                           kitprobe::StateName(GetCurrentProcessId()).c_str());
    // Exit code 3 means no shared state, and 4 below means no window.
    if (!mapping) return 3;
    g_state =
        static_cast<kitprobe::State*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(kitprobe::State)));
    if (!g_state) return 3;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kitprobe::kClass;
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(0, kitprobe::kClass, "Kit probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               240, 120, nullptr, nullptr, instance, nullptr);
    if (!wnd) return 4;
    MSG m;
    // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
