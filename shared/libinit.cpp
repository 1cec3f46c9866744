#include "shared/libinit.h"
#include "shared/msgbox.h"
#include <windows.h>
#include <commctrl.h>

namespace {
int g_refCount = 0;
unsigned g_codePage = 0;
}  // namespace

int RegisterLibraryControls() {
    // The dial, slider and more-button classes register here as they come.
    return 1;
}

void UnregisterLibraryControls() {}

int InitUtilityLibrary() {
    if (g_refCount == 0) {
        InitErrorStrings();
        if (!RegisterLibraryControls()) return 0;
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_ANIMATE_CLASS};
        InitCommonControlsEx(&icc);
        g_codePage = GetACP();
    }
    ++g_refCount;
    return 1;
}

void TermUtilityLibrary() {
    if (g_refCount == 0 || --g_refCount != 0) return;
    UnregisterLibraryControls();
}

int IsUtilityLibraryInitialized() { return g_refCount != 0; }

unsigned GetLibraryCodePage() { return g_codePage; }
