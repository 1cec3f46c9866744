// The kit's hook library: a message hook that the kit installs on a thread of
// a program under test, where it answers the kit's markers (hookproto.h) in
// that thread, as that thread takes them from its queue.
#include "tools/testkit/hookproto.h"

namespace {

struct Messages {
    UINT settle, icon, paint, reply;
};

const Messages& messages() {
    static const Messages m = {
        RegisterWindowMessageA(halvohook::kSettleMessage), RegisterWindowMessageA(halvohook::kIconMessage),
        RegisterWindowMessageA(halvohook::kPaintMessage), RegisterWindowMessageA(halvohook::kReplyMessage)};
    return m;
}

// Draws the window and its children now and hands the drawing on to the
// screen: Wine passes a thread's window surfaces on when the thread waits,
// which a wait of no time does.
void PaintNow(HWND wnd) {
    RedrawWindow(wnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    HalvoGetMessageHook(int code, WPARAM removal, LPARAM lParam) {
    if (code == HC_ACTION && removal == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        const Messages& m = messages();
        if (msg->message == m.settle || msg->message == m.icon || msg->message == m.paint) {
            LPARAM result = 1;
            if (msg->message == m.settle)
                result = reinterpret_cast<LPARAM>(halvohook::OpenBoxOfThisThread());
            else if (msg->message == m.icon)
                result = halvohook::BoxIconOf(msg->hwnd, 2000);
            else if (msg->message == m.paint)
                PaintNow(msg->hwnd);
            HWND replyTo = reinterpret_cast<HWND>(msg->lParam);
            WPARAM cookie = msg->wParam;
            // The marker is used up here: later hooks and the window see nothing.
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
            PostMessageA(replyTo, m.reply, cookie, result);
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
