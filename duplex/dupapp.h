// The duplex printing wizard's application object: runs the wizard once and
// ends.
#pragma once
#include "platform/afx/afxwin.h"

class CDuplexApp : public CWinApp {
public:
    CDuplexApp() : CWinApp(nullptr) {}
    // Runs the wizard; always FALSE, so that the program ends with it.
    BOOL InitInstance() override;
};

extern CDuplexApp theApp;
