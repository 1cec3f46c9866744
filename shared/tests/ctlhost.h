// A test dialog for the library's controls: a top-level window of the test's
// own that records what its controls send it (WM_COMMAND and WM_NOTIFY,
// with the values each carries), answers the look-flags question as the
// test sets it, and hosts the controls made with Add. The library is
// initialised with the resource library as its resource module. Pixels of a
// painted control are read back from its window into a Canvas.
#pragma once
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/afx/afxwin.h"

#include <ostream>
#include <string>
#include <vector>

#include "shared/dialogs/libinit.h"
#include "shared/tests/canvas.h"
#include "shared/draw/uifont.h"

namespace ctltest {

struct Notice {
    UINT msg;   // WM_COMMAND or WM_NOTIFY
    UINT id;    // control id (WM_COMMAND's low word, WM_NOTIFY's wParam)
    UINT code;  // WM_COMMAND's high word, the header's code
    HWND from;  // lParam of WM_COMMAND, the header's sender
    UINT headerId = 0;
    bool operator==(const Notice& o) const {
        return msg == o.msg && id == o.id && code == o.code && from == o.from;
    }
};

inline void PrintTo(const Notice& n, std::ostream* os) {
    *os << (n.msg == WM_COMMAND ? "WM_COMMAND(" : "WM_NOTIFY(") << n.id << ", " << n.code << ")";
}

inline std::string Describe(const std::vector<Notice>& list) {
    std::string out;
    for (const Notice& n : list) {
        out += n.msg == WM_COMMAND ? "WM_COMMAND(" : "WM_NOTIFY(";
        out += std::to_string(n.id) + ", " + std::to_string(n.code) + ") ";
    }
    return out.empty() ? "nothing" : out;
}

inline LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

class Host {
public:
    Host() : sorvres_("sorvres.dll"), app_("ControlTests") {
        lib_ = sorvres_.get() && InitUtilityLibrary();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "HalvoControlTestHost";
        RegisterClassA(&wc);
        wnd_ = CreateWindowExA(0, wc.lpszClassName, "controls",
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 10, 10, 500, 400, nullptr,
                               nullptr, wc.hInstance, this);
        main_.m_hWnd = wnd_;
        app_.m_pMainWnd = &main_;
        SetForegroundWindow(wnd_);
    }
    ~Host() {
        app_.m_pMainWnd = nullptr;
        DestroyWindow(wnd_);
        main_.m_hWnd = nullptr;
        if (lib_) TermUtilityLibrary();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool ok() const { return lib_ && wnd_; }
    HWND wnd() const { return wnd_; }
    HINSTANCE resources() const { return sorvres_.get(); }
    void SetLook(int flags) { look_ = flags; }

    HWND Add(const char* cls, DWORD style, int x, int y, int w, int h, int id, const char* text = "") {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, wnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                               nullptr);
    }

    std::vector<Notice>& notices() { return notices_; }
    std::vector<Notice> Take() {
        std::vector<Notice> out;
        out.swap(notices_);
        return out;
    }

    // Runs step while a window of this process is in front, and reports
    // whether it stayed in front throughout.
    template <typename Step>
    bool InFront(Step step) {
        return While(true, nullptr, step);
    }
    // The same while the window other, of another process, is in front.
    template <typename Step>
    bool Behind(HWND other, Step step) {
        return While(false, other, step);
    }

    // The control painted now, read back from its window.
    static void Snap(HWND control, drawtest::Canvas& canvas) {
        InvalidateRect(control, nullptr, TRUE);
        UpdateWindow(control);
        HDC dc = GetDC(control);
        BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), dc, 0, 0, SRCCOPY);
        ReleaseDC(control, dc);
    }

private:
    template <typename Step>
    bool While(bool ours, HWND front, Step step) {
        SetForegroundWindow(ours ? wnd_ : front);
        if (Ours(GetForegroundWindow()) != ours) return false;
        notices_.clear();
        step();
        return Ours(GetForegroundWindow()) == ours;
    }
    static bool Ours(HWND w) {
        DWORD pid = 0;
        if (w) GetWindowThreadProcessId(w, &pid);
        return w && pid == GetCurrentProcessId();
    }
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_NCCREATE)
            SetWindowLongPtrA(
                w, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
        Host* self = reinterpret_cast<Host*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        if (self) {
            switch (m) {
                case WM_GETLOOKFLAGS:
                    return self->look_;
                case WM_COMMAND:
                    self->notices_.push_back(
                        {WM_COMMAND, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
                    return 0;
                case WM_NOTIFY: {
                    const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
                    Notice n{WM_NOTIFY, static_cast<UINT>(wp), h->code, h->hwndFrom};
                    n.headerId = static_cast<UINT>(h->idFrom);
                    self->notices_.push_back(n);
                    return 0;
                }
            }
        }
        return DefWindowProcA(w, m, wp, lp);
    }

    drawtest::ResourceModule sorvres_;
    CWinApp app_;
    CWnd main_;
    bool lib_ = false;
    HWND wnd_ = nullptr;
    int look_ = 0;
    std::vector<Notice> notices_;
};

}  // namespace ctltest
