#include "scanner/sourceloop.h"
#include "scanner/twain/twapp.h"

namespace {
void CloseDown(CTwainSimpleApp& app) {
    if (CTwDsm::GetState() > 3 && app.GetDataSource()) app.GetDataSource()->CloseAll();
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
