// Colour contexts: what a program holds to use the colour management library.
#pragma once
#include <windows.h>

struct CLRColorContext;

// Opens a context whose user palette key lives in iniPath; null on failure.
CLRColorContext* CLROpenColorContext(const char* iniPath, HWND window, int contextKind);
// Closes a context; null is ignored.
void CLRCloseColorContext(CLRColorContext* context);
// Number of contexts open in the process.
int CLROpenContextCount();
