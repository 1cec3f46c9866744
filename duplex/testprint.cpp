#include "duplex/testprint.h"
#include "duplex/resource.h"
#include "platform/afx/afxgdi.h"
#include "platform/afx/afxwin.h"
#include "shared/base/loadstr.h"
#include <winspool.h>
#include <float.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Printer drivers may change the floating-point control word; every way out
// of printing restores it.
class SavedControlWord {
public:
    SavedControlWord() : word_(_controlfp(0, 0)) {}
    ~SavedControlWord() { Restore(); }
    void Restore() { _controlfp(word_, _MCW_EM | _MCW_RC | _MCW_PC | _MCW_IC); }

private:
    unsigned word_;
};

typedef int(WINAPI* ExtDeviceModeProc)(HWND, HINSTANCE, DEVMODEA*, LPSTR, LPSTR, DEVMODEA*, LPSTR, WORD);

// Win32s: the 16-bit driver named by the device's "Devices" value makes the
// device mode. The driver stays loaded.
HDC CreateWin32sDC(const char* deviceName, std::vector<BYTE>& devMode) {
    char value[501];
    GetProfileStringA("Devices", deviceName, ".", value, sizeof value);
    if (value[0] == '.') return nullptr;  // not listed
    char* comma = strchr(value, ',');
    const char* port = "";
    if (comma) {
        *comma = '\0';
        port = comma + 1;
    }
    char driverFile[600];
    wsprintfA(driverFile, "%s.drv", value);
    HINSTANCE driver = LoadLibraryA(driverFile);
    if (!driver) return nullptr;
    auto extDeviceMode = reinterpret_cast<ExtDeviceModeProc>(GetProcAddress(driver, "ExtDeviceMode"));
    if (!extDeviceMode) {
        GetProcAddress(driver, "DevMode");
        return nullptr;
    }
    char device[40], portCopy[500];
    lstrcpynA(device, deviceName, sizeof device);
    lstrcpynA(portCopy, port, sizeof portCopy);
    int size = extDeviceMode(nullptr, driver, nullptr, device, portCopy, nullptr, nullptr, 0);
    if (size <= 0) return nullptr;
    devMode.assign((size_t)size, 0);
    DEVMODEA* dm = reinterpret_cast<DEVMODEA*>(devMode.data());
    if (extDeviceMode(nullptr, driver, dm, device, portCopy, nullptr, nullptr, DM_COPY) < 0) return nullptr;
    return CreateDCA(value, deviceName, port, dm);
}

// The spooler makes the device mode, always asking for portrait pages.
HDC CreateSpoolerDC(const char* deviceName, std::vector<BYTE>& devMode) {
    char value[81];
    GetProfileStringA("Devices", deviceName, "", value, sizeof value);
    if (char* comma = strchr(value, ',')) *comma = '\0';
    char device[260];
    lstrcpynA(device, deviceName, sizeof device);
    HANDLE printer = nullptr;
    if (!OpenPrinterA(device, &printer, nullptr)) return nullptr;
    LONG size = DocumentPropertiesA(nullptr, printer, device, nullptr, nullptr, 0);
    bool ok = size > 0;
    if (ok) {
        devMode.assign((size_t)size, 0);
        DEVMODEA* dm = reinterpret_cast<DEVMODEA*>(devMode.data());
        ok = DocumentPropertiesA(nullptr, printer, device, dm, nullptr, DM_OUT_BUFFER) == IDOK;
        if (ok) {
            dm->dmFields |= DM_ORIENTATION;
            dm->dmOrientation = DMORIENT_PORTRAIT;
            DocumentPropertiesA(nullptr, printer, device, dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER);
        }
    }
    ClosePrinter(printer);
    if (!ok) return nullptr;
    return CreateDCA(value, deviceName, nullptr, reinterpret_cast<DEVMODEA*>(devMode.data()));
}

// The two instruction lines of pass A, from the program's own strings; both
// pages print the same.
struct Instructions {
    char first[141] = "";
    char second[141] = "";

    void Load() {
        HINSTANCE program = GetProgramInstance();
        if (LoadStringA(program, IDS_DUP_PRINT_LINE_1, first, sizeof first) <= 0) first[0] = '\0';
        if (LoadStringA(program, IDS_DUP_PRINT_LINE_2, second, sizeof second) <= 0) second[0] = '\0';
    }
    // Centred at the bottom of the page: the second on the last line, the
    // first one and a half text heights above.
    void Draw(HDC dc, int w, int h) const {
        RECT r = {0, 0, w, h};
        DrawTextA(dc, second, -1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        r.bottom -= tm.tmHeight * 3 / 2;
        DrawTextA(dc, first, -1, &r, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    }
};

bool PrintPages(HDC dc, int pass) {
    int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    CFont big;
    big.CreateFont(h / 5, w / 5, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 50, "Courier New");
    CPen black(PS_SOLID, 3, RGB(0, 0, 0));
    CPen blue(PS_DASHDOT, 3, RGB(0, 0, 255));
    RECT arrow = {w / 3, h / 3, w - w / 3, h - h / 3};
    Instructions instructions;
    if (pass == PRINT_PASS_A) instructions.Load();

    DOCINFOA doc = {sizeof doc};
    doc.lpszDocName = "";
    bool ok = big.GetSafeHandle() && black.GetSafeHandle() && blue.GetSafeHandle() && StartDocA(dc, &doc) > 0;
    if (!ok) return false;
    ok = StartPage(dc) > 0;
    {
        // Deselected before the pens and the font are deleted.
        CSelectObject pen(dc, black);
        for (int page = 1; ok && page <= 2; ++page) {
            if (page == 2) {
                ok = EndPage(dc) > 0 && StartPage(dc) > 0;
                if (!ok) break;
            }
            const char* label = pass == PRINT_PASS_A ? (page == 1 ? "A1" : "A2") : (page == 1 ? "B1" : "B2");
            if (pass == PRINT_PASS_A) {
                pen.Select(black);
                if (page == 1) {
                    instructions.Draw(dc, w, h);
                    CSelectObject font(dc, big);
                    DrawVerticalArrow(dc, arrow, false);
                    TextOutA(dc, offsetX, offsetY, label, 2);
                } else {
                    DrawVerticalArrow(dc, arrow, false);
                    instructions.Draw(dc, w, h);
                    CSelectObject font(dc, big);
                    TextOutA(dc, offsetX, offsetY, label, 2);
                }
                pen.Select(blue);
                DrawLeftArrow(dc, arrow);
            } else {
                {
                    CSelectObject font(dc, big);
                    TEXTMETRICA tm;
                    GetTextMetricsA(dc, &tm);
                    SIZE extent = {0, 0};
                    GetTextExtentPoint32A(dc, label, 2, &extent);
                    int x = offsetX + 2 * tm.tmMaxCharWidth;
                    // A substitute for Courier New may have glyphs far wider
                    // than its cells; the label must stay on the page to be read.
                    if (x + extent.cx > w) x = std::max(offsetX, (int)(w - extent.cx));
                    TextOutA(dc, x, offsetY, label, 2);
                }
                SetTextColor(dc, RGB(0, 0, 255));
                TextOutA(dc, 0, 0, ".", 1);
                SetTextColor(dc, RGB(0, 0, 0));
            }
        }
        if (ok) ok = EndPage(dc) > 0;
    }
    if (ok)
        ok = EndDoc(dc) > 0;
    else
        AbortDoc(dc);
    return ok;
}

}  // namespace

bool IsWin32s() {
    OSVERSIONINFOA v = {sizeof v};
    return GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32s;
}

BusyWindow::BusyWindow(HWND wnd) : m_wnd(wnd), m_cursor(SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT))) {
    if (m_wnd) ::EnableWindow(m_wnd, FALSE);
}

BusyWindow::~BusyWindow() {
    // Taken off the queue while the window is still disabled: input that
    // arrives now is not the window's either.
    MSG msg;
    const UINT input[][2] = {
        {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK}};
    for (const auto& range : input)
        while (PeekMessageA(&msg, nullptr, range[0], range[1], PM_REMOVE)) {
        }
    if (m_wnd) ::EnableWindow(m_wnd, TRUE);
    SetCursor(m_cursor);
}

bool PrintTestPages(const char* deviceName, int pass) {
    if (!deviceName || !deviceName[0]) return false;
    CWnd* main = AfxGetMainWnd();
    BusyWindow busy(main ? main->m_hWnd : nullptr);
    SavedControlWord controlWord;
    std::vector<BYTE> devMode;
    HDC dc = IsWin32s() ? CreateWin32sDC(deviceName, devMode) : CreateSpoolerDC(deviceName, devMode);
    controlWord.Restore();
    if (!dc) return false;
    bool ok = PrintPages(dc, pass);
    DeleteDC(dc);
    return ok;
}

void DrawVerticalArrow(HDC dc, const RECT& r, bool down) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int tip = down ? r.bottom : r.top;
    int tail = down ? r.top : r.bottom;
    // One past the tail's end, so that the line reaches it.
    int last = down ? r.top + 1 : r.bottom + 1;
    POINT pts[7] = {{cx, tail}, {cx, cy}, {r.left, cy}, {cx, tip}, {r.right, cy}, {cx, cy}, {cx, last}};
    Polyline(dc, pts, 7);
}

void DrawLeftArrow(HDC dc, const RECT& r) {
    int y = r.bottom - (r.bottom - r.top) / 4;
    int d = (r.bottom - r.top) / 16;
    int x = r.left + (r.right - r.left) / 4;
    POINT pts[7] = {{r.right, y}, {x, y}, {x, y - d}, {r.left, y}, {x, y + d}, {x, y}, {r.right, y}};
    Polyline(dc, pts, 7);
}
