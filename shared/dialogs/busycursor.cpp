#include "shared/dialogs/busycursor.h"

namespace {
HCURSOR g_wait = nullptr;
HCURSOR g_restore = nullptr;
int g_depth = 0;
int g_uses = 0;
}  // namespace

void InitBusyCursor() {
    g_wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    g_depth = 0;
    ++g_uses;
}

void TermBusyCursor() {
    // The wait cursor is the system's, shared: nothing to free.
    if (g_uses > 0) --g_uses;
}

void BeginBusyCursor() {
    if (!g_wait) g_wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    if (g_depth <= 0) {
        g_restore = GetCursor();
        g_depth = 1;
    } else {
        ++g_depth;
    }
    SetCursor(g_wait);
}

void EndBusyCursor() {
    if (g_depth <= 0) {
        g_depth = 0;
        return;
    }
    if (--g_depth == 0) SetCursor(g_restore);
}

void StepBusyCursor() {}

int GetBusyCursorDepth() { return g_depth; }
