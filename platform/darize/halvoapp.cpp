/*
 * Keeps the flat look as one process-wide flag, off at start, and stores it as TRUE or FALSE.
 */
#include "platform/darize/halvoapp.h"

namespace {
BOOL g_flatLook = FALSE;
}

BOOL WHalvoWinApp::InitInstance() { return TRUE; }

int WHalvoWinApp::ExitInstance() { return CWinApp::ExitInstance(); }

void EnableFlatLook(BOOL enable) { g_flatLook = enable ? TRUE : FALSE; }

BOOL IsFlatLookEnabled() { return g_flatLook; }
