// The fuzz build's stand-in for the class-library layer's header: the part
// that the fuzzed modules use (the object base class and the two module
// handles). It lies first on a fuzz target's include path, ahead of the real
// platform/afx/afxwin.h, whose windows and dialogs need all of Win32.
#pragma once
#include <windows.h>

class CObject {
public:
    virtual ~CObject() = default;
};

// The program module (as GetModuleHandleA(nullptr) gives it).
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
