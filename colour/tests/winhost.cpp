// The Windows test programs of the colour library run it as the programs do:
// on the Windows host, installed before the first test (a test's own system
// layer or transform host goes back to it when the test ends).
#include "colour/win/clrwinhost.h"

namespace {
const bool kInstalled = (CLRInstallWindowsHost(), true);
}  // namespace
