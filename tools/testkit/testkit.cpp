#include "tools/testkit/testkit.h"
#include "tools/testkit/hookproto.h"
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
}  // namespace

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
    snprintf(
        name, sizeof name, "%07lx",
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
                        currentDir.empty() ? nullptr : currentDir.c_str(), &si, &pi))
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

bool ChildProcess::WaitIdle(DWORD ms) { return process_ && WaitForInputIdle(process_, ms) == 0; }

bool ChildProcess::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void ChildProcess::Kill() {
    if (!process_) return;
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
}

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

// The button that answers a box: the wanted one when the box has it, else
// the box's default: the push button drawn as the default one (the dialog's
// DM_GETDEFID names IDOK in a box without it), else the first button.
int AnswerOf(HWND box, int wanted) {
    if (GetDlgItem(box, wanted)) return wanted;
    int first = 0;
    for (HWND c : Children(box)) {
        if (ClassName(c) != "Button") continue;
        int id = GetDlgCtrlID(c);
        if (!first) first = id;
        if ((GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return id;
    }
    LRESULT def = SendWithTimeout(box, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID && GetDlgItem(box, LOWORD(def))) return LOWORD(def);
    return first ? first : IDOK;
}

}  // namespace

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
    // Through the message, with a bound of time: the owner may be busy.
    // Not SMTO_ABORTIFHUNG, which gives up at once on a thread that has not
    // read its queue for five seconds, as a loaded machine's program may
    // not have just before it answers.
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(wnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL, 3000,
                             &got))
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
    // Bounded by the time alone (see WindowText).
    SendMessageTimeoutA(wnd, msg, wParam, lParam, SMTO_NORMAL, ms, &result);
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

// Barriers: the kit's hook in the target thread answers a marker posted
// after everything the caller wants handled (hookproto.h).

namespace {

struct HookLibrary {
    HMODULE module = nullptr;
    HOOKPROC proc = nullptr;
    UINT reply = 0;
};

const HookLibrary& hookLibrary() {
    static const HookLibrary lib = [] {
        HookLibrary l;
        l.module = LoadLibraryA((ProgramDir() + halvohook::kLibrary).c_str());
        if (l.module) l.proc = reinterpret_cast<HOOKPROC>(GetProcAddress(l.module, halvohook::kHookProc));
        if (!l.proc)
            fprintf(stderr,
                    "testkit: %s%s or its hook is missing: no barriers, no icons of other processes\n",
                    ProgramDir().c_str(), halvohook::kLibrary);
        l.reply = RegisterWindowMessageA(halvohook::kReplyMessage);
        return l;
    }();
    return lib;
}

// A message-only window of the calling thread that takes the hook's reply
// to one cookie, from whatever loop dispatches it (a box that the caller's
// own thread shows meanwhile dispatches it too).
class ReplyWindow {
public:
    explicit ReplyWindow(WPARAM cookie) : cookie_(cookie) {
        static const char kClass[] = "HalvoKitReplyWindow";
        static const ATOM registered = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = kClass;
            return RegisterClassA(&wc);
        }();
        (void)registered;
        wnd_ = CreateWindowExA(0, kClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
        if (wnd_) SetWindowLongPtrA(wnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ReplyWindow() {
        if (wnd_) DestroyWindow(wnd_);
    }
    ReplyWindow(const ReplyWindow&) = delete;
    ReplyWindow& operator=(const ReplyWindow&) = delete;
    HWND wnd() const { return wnd_; }
    bool done() const { return done_; }
    LPARAM result() const { return result_; }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<ReplyWindow*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (self && msg == hookLibrary().reply && wp == self->cookie_) {
            self->result_ = lp;
            self->done_ = true;
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    WPARAM cookie_;
    HWND wnd_;
    bool done_ = false;
    LPARAM result_ = 0;
};

std::atomic<unsigned> g_cookie{0};

// Posts the marker to target and waits for the hook's reply from the
// target's thread; the reply's value in *result.
bool ThroughHook(HWND target, const char* markerName, DWORD ms, LPARAM* result) {
    DWORD start = GetTickCount();
    DWORD tid = GetWindowThreadProcessId(target, nullptr);
    const HookLibrary& lib = hookLibrary();
    if (!tid || !lib.proc) return false;
    bool own = tid == GetCurrentThreadId();
    HANDLE thread = own ? nullptr : OpenThread(SYNCHRONIZE, FALSE, tid);
    WPARAM cookie = ++g_cookie;
    ReplyWindow reply(cookie);
    HHOOK hook = reply.wnd() ? SetWindowsHookExA(WH_GETMESSAGE, lib.proc, lib.module, tid) : nullptr;
    bool posted = hook && PostMessageA(target, RegisterWindowMessageA(markerName), cookie,
                                       reinterpret_cast<LPARAM>(reply.wnd()));
    bool quit = false, threadEnded = false;
    int quitCode = 0;
    while (posted && !reply.done()) {
        MSG m;
        // This thread's own loop is the target: run it until the marker is through.
        while (!reply.done() && PeekMessageA(&m, own ? nullptr : reply.wnd(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(m.wParam);
                continue;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (reply.done() || threadEnded) break;
        DWORD spent = GetTickCount() - start;
        if (ms != INFINITE && spent >= ms) break;
        DWORD r = MsgWaitForMultipleObjects(thread ? 1 : 0, &thread, FALSE,
                                            ms == INFINITE ? INFINITE : ms - spent, QS_ALLINPUT);
        // The thread is gone: look once more for a reply it sent before it went.
        if (thread && r == WAIT_OBJECT_0) threadEnded = true;
    }
    if (hook) UnhookWindowsHookEx(hook);
    if (thread) CloseHandle(thread);
    if (quit) PostQuitMessage(quitCode);
    if (reply.done() && result) *result = reply.result();
    return reply.done();
}

}  // namespace

namespace {

// What is left of ms since start (INFINITE stays so).
DWORD Left(DWORD start, DWORD ms) {
    if (ms == INFINITE) return INFINITE;
    DWORD spent = GetTickCount() - start;
    return spent >= ms ? 0 : ms - spent;
}

}  // namespace

bool Settle(HWND wnd, DWORD ms) {
    DWORD start = GetTickCount();
    // Through twice: what the handling of the messages before the first
    // marker posted lies behind it (the characters that TranslateMessage
    // makes of posted keys), and before the second.
    for (int clear = 0;;) {
        // The hook answers with the message box of the thread that is open, if any.
        LPARAM box = 0;
        if (!ThroughHook(wnd, halvohook::kSettleMessage, Left(start, ms), &box)) return false;
        if (!box && ++clear == 2) return true;
        if (!box) continue;
        clear = 0;
        // The marker came through that box's loop while the handler that
        // showed it still runs: once the box has gone, through again.
        HWND open = reinterpret_cast<HWND>(box);
        if (!WaitUntil([&] { return !IsWindow(open); }, Left(start, ms))) return false;
    }
}

bool PaintNow(HWND wnd, DWORD ms) {
    DWORD start = GetTickCount();
    return Settle(wnd, ms) && ThroughHook(wnd, halvohook::kPaintMessage, Left(start, ms), nullptr);
}

// ---------------------------------------------------------------------------

static_assert(static_cast<LPARAM>(IconKind::None) == halvohook::kIconNone &&
                  static_cast<LPARAM>(IconKind::Stop) == halvohook::kIconStop &&
                  static_cast<LPARAM>(IconKind::Information) == halvohook::kIconInformation &&
                  static_cast<LPARAM>(IconKind::Warning) == halvohook::kIconWarning &&
                  static_cast<LPARAM>(IconKind::Question) == halvohook::kIconQuestion &&
                  static_cast<LPARAM>(IconKind::Unknown) == halvohook::kIconUnknown,
              "the hook reports icons in the numbers of IconKind");

MsgBoxWatcher::MsgBoxWatcher(DWORD pid, int button) : pid_(pid), button_(button) {
    thread_ = std::thread([this] { Run(); });
}

MsgBoxWatcher::~MsgBoxWatcher() {
    stop_ = true;
    thread_.join();
}

SeenBox MsgBoxWatcher::Look(HWND h) {
    SeenBox box;
    box.caption = WindowText(h);
    box.text = ControlText(h, 65535);
    box.owner = GetWindow(h, GW_OWNER);
    // The system's icons are handles shared within a process: compared here
    // for a box of this process, by the hook inside the box's process else.
    LPARAM icon = halvohook::kIconUnknown;
    if (pid_ == GetCurrentProcessId())
        icon = halvohook::BoxIconOf(h, 5000);
    else if (!ThroughHook(h, halvohook::kIconMessage, 5000, &icon))
        icon = halvohook::kIconUnknown;
    box.icon = static_cast<IconKind>(icon);
    return box;
}

void MsgBoxWatcher::Run() {
    while (!stop_) {
        for (HWND h : TopWindows(pid_)) {
            // A box is looked at once it shows: until its dialog has been
            // initialised its caption and text are still empty.
            if (!IsWindowVisible(h) || !halvohook::IsMessageBox(h)) continue;
            {
                std::lock_guard<std::mutex> g(lock_);
                bool seen = false;
                for (HWND a : answered_) seen = seen || a == h;
                if (seen) continue;
                answered_.push_back(h);
            }
            SeenBox box = Look(h);
            int id = AnswerOf(h, button_);
            // Recorded before it is answered: a caller whose box has returned
            // finds it in the list.
            {
                std::lock_guard<std::mutex> g(lock_);
                boxes_.push_back(box);
            }
            PostMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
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
    : message_(RegisterWindowMessageA(messageName)), mark_(RegisterWindowMessageA("HalvoKitListenerMark")) {
    std::promise<void> made;
    std::future<void> ready = made.get_future();
    thread_ = std::thread([this, &made] { Run(&made); });
    ready.wait();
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
    // Only the listener's own marks: another process may broadcast the name.
    if (self && msg == self->mark_ && lp == reinterpret_cast<LPARAM>(h)) {
        self->marksSeen_ = static_cast<long>(wp);
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(h, msg, wp, lp);
}

bool BroadcastListener::Settle(DWORD ms) {
    HWND h = wnd_.load();
    long mark = ++marksPosted_;
    if (!h || !PostMessageA(h, mark_, static_cast<WPARAM>(mark), reinterpret_cast<LPARAM>(h))) return false;
    return WaitUntil([&] { return marksSeen_.load() >= mark; }, ms);
}
void BroadcastListener::Run(std::promise<void>* made) {
    static const char kClass[] = "HalvoTestBroadcastListener";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);  // fails harmlessly when a listener registered it before
    HWND h = CreateWindowExA(0, kClass, "listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             wc.hInstance, nullptr);
    if (h) SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    wnd_ = h;
    made->set_value();
    // Without a window nothing would end the loop: the thread ends now, and
    // the listener counts nothing and does not settle.
    if (!h) return;
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
}

bool BroadcastListener::WaitForCount(int count, DWORD ms) const {
    return WaitUntil([&] { return count_ >= count; }, ms);
}

}  // namespace testkit
