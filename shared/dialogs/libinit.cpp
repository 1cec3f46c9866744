#include "shared/dialogs/libinit.h"

#include <commctrl.h>
#include <windows.h>

#include "shared/dialogs/busycursor.h"
#include "shared/base/codepage.h"
#include "shared/controls/dial.h"
#include "shared/base/loadstr.h"
#include "shared/controls/morebtn.h"
#include "shared/base/msgbox.h"
#include "shared/draw/ownermenu.h"
#include "shared/controls/slider.h"
#include "shared/draw/uifont.h"

namespace {
int g_refCount = 0;
GdiKit g_kit = nullptr;

typedef WNDCLASSA (*ClassInfo)();
const ClassInfo kControls[] = {MoreBtnClassInfo, SliderClassInfo, DialClassInfo};

// The modules a control class is registered for: the resource module, and
// the program module when it is another one. A class registered for no
// module belongs to the program's, so a missing resource module is that one.
int ControlModules(HINSTANCE modules[2]) {
    modules[1] = GetProgramInstance();
    modules[0] = GetResourceInstance() ? GetResourceInstance() : GetModuleHandleA(nullptr);
    return modules[1] != modules[0] ? 2 : 1;
}
}  // namespace

int RegisterLibraryControls() {
    HINSTANCE modules[2];
    int count = ControlModules(modules);
    for (ClassInfo info : kControls) {
        for (int i = 0; i < count; ++i) {
            WNDCLASSA wc = info();
            wc.hInstance = modules[i];
            if (!RegisterClassA(&wc)) return 0;
        }
    }
    return 1;
}

void UnregisterLibraryControls() {
    HINSTANCE modules[2];
    int count = ControlModules(modules);
    for (ClassInfo info : kControls) {
        for (int i = 0; i < count; ++i) UnregisterClassA(info().lpszClassName, modules[i]);
    }
}

GdiKit GetLibraryGdiKit() { return g_kit; }

int InitUtilityLibrary() {
    if (g_refCount == 0) {
        InitFontsAndBrushes();
        InitErrorStrings();
        if (!g_kit) g_kit = InitGdiKit(GetResourceInstance());
        if (!g_kit) return 0;
        if (!RegisterLibraryControls()) return 0;
        InitBusyCursor();
        InitOwnerDrawMenus();
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_ANIMATE_CLASS};
        InitCommonControlsEx(&icc);
        InitDbcsFont();
    }
    ++g_refCount;
    return 1;
}

void TermUtilityLibrary() {
    if (g_refCount == 0 || --g_refCount != 0) return;
    TermOwnerDrawMenus();
    TermBusyCursor();
    UnregisterLibraryControls();
    TermGdiKit(g_kit);
    g_kit = nullptr;
}

int IsUtilityLibraryInitialized() { return g_refCount != 0; }
