// The maker's control library: the suite's base application class and the
// flat look switch.
#pragma once
#include "platform/afx/afxwin.h"

class WHalvoWinApp : public CWinApp {
public:
    explicit WHalvoWinApp(const char* appName = nullptr) : CWinApp(appName) {}
    // Initialises the suite's common look; the result tells whether it did.
    BOOL InitInstance() override;
    // The class library's exit; its result is the program's exit code.
    int ExitInstance() override;
};

// Flat look of the suite's controls: a process-wide switch.
void EnableFlatLook(BOOL enable);
BOOL IsFlatLookEnabled();
