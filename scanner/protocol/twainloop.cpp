#include "scanner/protocol/twainloop.h"
#include "scanner/twain/twapp.h"

namespace {
void CloseDown(CTwainSimpleApp& app) {
    CTwAppDS* source = app.GetDataSource();
    if (!source) return;
    if (CTwDsm::GetState() > 3) source->CloseAll();
    // A source that refused to be disabled still holds the parent disabled;
    // the program must not stay unusable for it.
    if (source->IsParentDisabled() && IsWindow(CTwDsm::Shared().parent))
        EnableWindow(CTwDsm::Shared().parent, TRUE);
}
}  // namespace

SourceLoopEnd RunSourceLoop(CTwainSimpleApp& app, const std::function<bool()>& done,
                            const std::function<bool()>& cancelled) {
    for (;;) {
        if (done()) return SourceLoopEnd::Done;
        // State 5 is the enabled source before its transfer; 6 and 7 are a
        // transfer under way, whose own loop takes the cancel.
        if (CTwDsm::GetState() < 5) return SourceLoopEnd::SourceGone;
        if (CTwDsm::GetState() == 5 && cancelled()) {
            CloseDown(app);
            return SourceLoopEnd::Cancelled;
        }
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        if (msg.message == WM_QUIT) {
            CloseDown(app);
            PostQuitMessage((int)msg.wParam);
            return SourceLoopEnd::Quit;
        }
        if (!app.ProcessSourceEvent(msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}
