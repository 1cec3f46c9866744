// What the kit and its hook library (halvohook.dll) say to each other.
//
// The kit installs the library's message hook on a thread (of another
// process or of its own) and posts one of the marker messages below to a
// window of that thread, with a cookie in wParam and a window of the kit's
// in lParam. When the thread takes the marker from its queue, the hook does
// the marker's work there, turns it into WM_NULL and posts the reply message
// to the kit's window: wParam the cookie, lParam the result.
#pragma once
#include <windows.h>

namespace halvohook {

// Registered message names (the same number in every process).
constexpr const char kSettleMessage[] = "HalvoKitSettle";  // result: OpenBoxOfThisThread()
constexpr const char kIconMessage[] = "HalvoKitBoxIcon";   // result: an IconCode of the box
constexpr const char kPaintMessage[] = "HalvoKitPaint";    // repaints the window now; result 1
constexpr const char kReplyMessage[] = "HalvoKitReply";

// The hook procedure's exported name and the library's file name.
constexpr const char kHookProc[] = "HalvoGetMessageHook";
constexpr const char kLibrary[] = "halvohook.dll";

// The controls of the system's message box: its icon static and its text
// static.
constexpr int kBoxIconId = 1088;
constexpr int kBoxTextId = 65535;

// A message box's icon; the numbers of testkit::IconKind.
enum IconCode : LPARAM {
    kIconNone = 0,
    kIconStop,
    kIconInformation,
    kIconWarning,
    kIconQuestion,
    kIconUnknown
};

// The icon of a message box, told from its icon static by handle:
// the system's icons are shared handles within one process, so this works
// only inside the box's own process.
inline IconCode BoxIconOf(HWND box, UINT timeoutMs) {
    HWND icon = GetDlgItem(box, kBoxIconId);
    if (!icon) return kIconNone;
    DWORD_PTR shown = 0;
    // Bounded by the time alone, not SMTO_ABORTIFHUNG: a thread that has not
    // read its queue for five seconds counts as hung at once, which a box's
    // thread on a loaded machine is just before its dialog loop reads it.
    if (!SendMessageTimeoutA(icon, STM_GETICON, 0, 0, SMTO_NORMAL, timeoutMs, &shown)) return kIconUnknown;
    // A box without an icon keeps an empty icon static.
    if (!shown) return kIconNone;
    struct Known {
        LPCSTR id;
        IconCode code;
    } const known[] = {{IDI_HAND, kIconStop},
                       {IDI_ASTERISK, kIconInformation},
                       {IDI_EXCLAMATION, kIconWarning},
                       {IDI_QUESTION, kIconQuestion}};
    for (const Known& k : known)
        if (reinterpret_cast<HICON>(shown) == LoadIconA(nullptr, k.id)) return k.code;
    return kIconUnknown;
}

// The system's message box: a dialog of only its icon static, its text
// static and buttons with the standard answer ids.
inline bool IsMessageBox(HWND h) {
    char cls[16] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0) return false;
    bool text = false;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        GetClassNameA(c, cls, sizeof cls);
        int id = GetDlgCtrlID(c);
        if (lstrcmpiA(cls, "Static") == 0) {
            if (id == kBoxTextId)
                text = true;
            else if (id != kBoxIconId)
                return false;
        } else if (lstrcmpiA(cls, "Button") == 0) {
            if (id < IDOK || id > IDCONTINUE) return false;
        } else {
            return false;
        }
    }
    return text;
}

inline BOOL CALLBACK FindOpenBox(HWND h, LPARAM found) {
    if (!IsWindowVisible(h) || !IsMessageBox(h)) return TRUE;
    *reinterpret_cast<HWND*>(found) = h;
    return FALSE;
}

// A message box of the calling thread that is open, or null: a marker taken
// while one is open came through the box's own loop.
inline HWND OpenBoxOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindOpenBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace halvohook
