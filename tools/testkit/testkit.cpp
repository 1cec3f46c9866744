#include "tools/testkit/testkit.h"
#include "scanner/launchtoken.h"
#include <cstdio>
#include <cstring>
#include <map>

namespace testkit {

namespace {
std::atomic<int> g_counter{0};

// Process ids come back soon under Wine: names also carry the time.
std::string Unique(const char* tag) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char buf[96];
    snprintf(buf, sizeof buf, "%s%lu-%lx-%d", tag, (unsigned long)GetCurrentProcessId(),
             (unsigned long)(now.QuadPart & 0xFFFFFFF), ++g_counter);
    return buf;
}
} // namespace

std::string ProgramDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string MakeTempDir(const char* tag) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + Unique(tag) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string MakeShortTempDir() {
    char name[16];
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    snprintf(name, sizeof name, "%07lx",
             (unsigned long)((GetCurrentProcessId() * 7919u + (unsigned long)now.QuadPart * 31u + ++g_counter) &
                             0xFFFFFFF));
    CreateDirectoryA("C:\\htest", nullptr);
    std::string dir = std::string("C:\\htest\\h") + name + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void RemoveTree(const std::string& dir) {
    if (dir.size() < 4) return;
    std::string base = dir;
    if (base.back() != '\\') base += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, "..")) continue;
            std::string p = base + fd.cFileName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p);
            } else {
                SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(p.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(base.c_str());
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

std::string ReadTextFile(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------------------

ConfigFixture::ConfigFixture(bool shortForm)
    : dir_(shortForm ? MakeShortTempDir() : MakeTempDir("halvocfg")), productKey_("Test\\" + Unique("k")) {}

ConfigFixture::~ConfigFixture() {
    RemoveRegistryKey();
    RemoveTree(dir_);
}

void ConfigFixture::SetConfigDirValue(const std::string& value) {
    std::string key = "SOFTWARE\\Halvo\\" + productKey_;
    HKEY h;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(h, "ConfigDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       (DWORD)value.size() + 1);
        RegCloseKey(h);
    }
}

void ConfigFixture::RemoveRegistryKey() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Halvo\\" + productKey_).c_str());
}

void ConfigFixture::MakeStandard(const std::string& appIni) {
    SetConfigDirValue(dir_);
    WriteTextFile(path("halvoapp.ini"), appIni);
}

// ---------------------------------------------------------------------------

ChildProcess::~ChildProcess() {
    if (process_) {
        if (Running()) Kill();
        CloseHandle(process_);
    }
}

bool ChildProcess::Start(const std::string& exe, const std::string& cmdLine,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& currentDir) {
    // The parent's environment with the given variables set.
    std::map<std::string, std::string> vars;
    std::vector<std::string> order;
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* p = block; *p; p += strlen(p) + 1) {
            std::string entry(p);
            size_t eq = entry.find('=', 1);
            if (eq == std::string::npos) continue;
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        FreeEnvironmentStringsA(block);
    }
    for (const auto& kv : env) vars[kv.first] = kv.second;
    std::string block;
    for (const auto& kv : vars) {
        block += kv.first + "=" + kv.second;
        block += '\0';
    }
    block += '\0';

    std::vector<char> cmd(cmdLine.begin(), cmdLine.end());
    cmd.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, &block[0],
                        currentDir.empty() ? nullptr : currentDir.c_str(), &si,
                        &pi))
        return false;
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    return true;
}

bool ChildProcess::Wait(DWORD ms, DWORD* code) {
    if (!process_) return false;
    if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return false;
    if (code) GetExitCodeProcess(process_, code);
    return true;
}

bool ChildProcess::Running() const {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void ChildProcess::Kill() {
    if (!process_) return;
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
}

std::string LaunchToken() { return SORVANE_LAUNCH_TOKEN; }

bool StartSorvane(ChildProcess& child, const std::string& cmdLine, const ConfigFixture* cfg,
                  const std::string& exe, const std::string& currentDir) {
    std::vector<std::pair<std::string, std::string>> env;
    if (cfg) env.emplace_back("HALVO_PRODUCT_KEY", cfg->productKey());
    return child.Start(exe.empty() ? ProgramDir() + "sorvane.exe" : exe, cmdLine, env, currentDir);
}

// ---------------------------------------------------------------------------
// Windows of a process

namespace {

struct EnumState {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND h, LPARAM lp) {
    auto* st = reinterpret_cast<EnumState*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == st->pid && IsWindowVisible(h)) st->found.push_back(h);
    return TRUE;
}

BOOL CALLBACK CollectChildren(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> v;
    EnumChildWindows(parent, CollectChildren, reinterpret_cast<LPARAM>(&v));
    return v;
}

// The system's message box: a dialog of only its icon, its text (control
// 65535) and buttons with the standard answer ids.
bool IsMessageBox(HWND h) {
    if (ClassName(h) != "#32770") return false;
    bool text = false;
    for (HWND c : Children(h)) {
        std::string cls = ClassName(c);
        int id = GetDlgCtrlID(c);
        if (cls == "Static") {
            if (id == 65535) text = true;
            else if (id != 1088) return false;
        } else if (cls == "Button") {
            if (id < IDOK || id > IDCONTINUE) return false;
        } else {
            return false;
        }
    }
    return text;
}

// Tells the icon apart by its colours as drawn on the screen: the stop icon is
// red, the information and question icons blue (the question mark has no
// white dot stem), the warning icon yellow.
IconKind ClassifyIcon(HWND box) {
    HWND icon = GetDlgItem(box, 1088);
    if (!icon || !IsWindowVisible(icon)) return IconKind::None;
    // A box without an icon keeps an empty, visible icon control.
    if (!SendWithTimeout(icon, STM_GETICON, 0, 0)) return IconKind::None;
    RECT r;
    GetWindowRect(icon, &r);
    int w = r.right - r.left, hgt = r.bottom - r.top;
    if (w <= 0 || hgt <= 0) return IconKind::None;
    // One copy of the screen area: single-pixel reads of the screen are slow.
    int red = 0, blue = 0, yellow = 0;
    for (unsigned px : CaptureScreen(r)) {
        int R = (px >> 16) & 0xFF, G = (px >> 8) & 0xFF, B = px & 0xFF;
        if (R > 150 && G < 110 && B < 110) ++red;
        else if (B > 140 && R < 120 && B > G) ++blue;
        else if (R > 170 && G > 140 && B < 90) ++yellow;
    }
    int total = w * hgt;
    if (red > total / 10 && red >= blue && red >= yellow) return IconKind::Stop;
    if (yellow > total / 10 && yellow >= blue) return IconKind::Warning;
    if (blue > total / 10) return IconKind::Information;
    return IconKind::Unknown;
}

// Tests run in parallel on one screen, where their boxes open over each other.
// One box at a time, across processes, goes to the screen's lower right
// corner, where no other window opens, on top of everything; its icon counts
// once two looks in a row agree (the box may not have painted yet).
IconKind LookAtIcon(HWND box) {
    HANDLE turn = CreateMutexA(nullptr, FALSE, "HalvoTestIconLook");
    if (turn) WaitForSingleObject(turn, 10000);
    RECT r;
    GetWindowRect(box, &r);
    int x = GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left) - 4;
    int y = GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top) - 4;
    SetWindowPos(box, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    IconKind kind = IconKind::Unknown, last = IconKind::Unknown;
    for (int i = 0; i < 40; ++i) {
        Sleep(40);
        kind = ClassifyIcon(box);
        if (kind == IconKind::None) break;
        if (kind != IconKind::Unknown && kind == last) break;
        last = kind;
    }
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    return kind;
}

} // namespace

Canvas::Canvas(int w, int h, HBRUSH background) : w_(w), h_(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
    if (background) {
        RECT all = {0, 0, w, h};
        FillRect(dc_, &all, background);
    }
}

Canvas::~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
}

unsigned Canvas::At(int x, int y) const {
    GdiFlush();
    return static_cast<const unsigned*>(bits_)[y * w_ + x] & 0xFFFFFF;
}

std::vector<unsigned> Canvas::Pixels() const {
    GdiFlush();
    const unsigned* p = static_cast<const unsigned*>(bits_);
    return p ? std::vector<unsigned>(p, p + (size_t)w_ * h_) : std::vector<unsigned>();
}

std::vector<unsigned> CaptureScreen(const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return {};
    Canvas canvas(w, h);
    if (!canvas.ok()) return {};
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.Pixels();
}

std::vector<HWND> TopWindows(DWORD pid) {
    EnumState st{pid, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&st));
    return st.found;
}

std::string WindowText(HWND wnd) {
    char buf[1024] = "";
    // Through the message, with a bound: the owner may be busy.
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf),
                             SMTO_ABORTIFHUNG, 3000, &got))
        return std::string();
    return std::string(buf, got);
}

std::string ClassName(HWND wnd) {
    char buf[128] = "";
    int n = GetClassNameA(wnd, buf, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::string ControlText(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    return c ? WindowText(c) : std::string();
}

void ClickButton(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    if (b) PostMessageA(b, BM_CLICK, 0, 0);
}

LRESULT SendWithTimeout(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD ms) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(wnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, ms, &result);
    return (LRESULT)result;
}

HWND WaitForTopWindow(DWORD pid, const char* className, const char* caption, DWORD ms) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : TopWindows(pid)) {
                if (className && ClassName(h) != className) continue;
                if (caption && WindowText(h) != caption) continue;
                found = h;
                return true;
            }
            return false;
        },
        ms);
    return found;
}

// ---------------------------------------------------------------------------

MsgBoxWatcher::MsgBoxWatcher(DWORD pid, int button) : pid_(pid), button_(button) {
    thread_ = std::thread([this] { Run(); });
}

MsgBoxWatcher::~MsgBoxWatcher() {
    stop_ = true;
    thread_.join();
}

void MsgBoxWatcher::Run() {
    while (!stop_) {
        for (HWND h : TopWindows(pid_)) {
            if (!IsMessageBox(h)) continue;
            {
                std::lock_guard<std::mutex> g(lock_);
                bool seen = false;
                for (HWND a : answered_) seen = seen || a == h;
                if (seen) continue;
                answered_.push_back(h);
            }
            SeenBox box;
            box.caption = WindowText(h);
            box.text = ControlText(h, 65535);
            box.icon = LookAtIcon(h);
            int id = button_;
            HWND b = GetDlgItem(h, id);
            if (!b) {
                LRESULT def = SendWithTimeout(h, DM_GETDEFID, 0, 0);
                id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                b = GetDlgItem(h, id);
            }
            // Recorded before it is answered: a caller whose box has returned
            // finds it in the list.
            {
                std::lock_guard<std::mutex> g(lock_);
                boxes_.push_back(box);
            }
            PostMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
        }
        Sleep(20);
    }
}

bool MsgBoxWatcher::WaitForBoxes(size_t count, DWORD ms) {
    return WaitUntil(
        [&] {
            std::lock_guard<std::mutex> g(lock_);
            return boxes_.size() >= count;
        },
        ms);
}

std::vector<SeenBox> MsgBoxWatcher::Boxes() {
    std::lock_guard<std::mutex> g(lock_);
    return boxes_;
}

// ---------------------------------------------------------------------------

BroadcastListener::BroadcastListener(const char* messageName)
    : message_(RegisterWindowMessageA(messageName)) {
    thread_ = std::thread([this] { Run(); });
    WaitUntil([this] { return wnd_.load() != nullptr; }, 5000);
}

BroadcastListener::~BroadcastListener() {
    if (HWND h = wnd_.load()) PostMessageA(h, WM_CLOSE, 0, 0);
    thread_.join();
}

LRESULT CALLBACK BroadcastListener::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<BroadcastListener*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (self && msg == self->message_) {
        ++self->count_;
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(h, msg, wp, lp);
}

void BroadcastListener::Run() {
    static const char kClass[] = "HalvoTestBroadcastListener";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);  // fails harmlessly when a listener registered it before
    HWND h = CreateWindowExA(0, kClass, "listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             wc.hInstance, nullptr);
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    wnd_ = h;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
}

bool BroadcastListener::WaitForCount(int count, DWORD ms) const {
    return WaitUntil([&] { return count_ >= count; }, ms);
}

} // namespace testkit
