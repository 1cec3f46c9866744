// The colour library's Windows host: the system layer of clrfiles_win.cpp
// (the suite configuration's directories, files through the multimedia file
// functions, the warning box, the resource library's strings, the fatal box
// and the busy cursor) and the transform host of clrhost_win.cpp (the engine
// binding, the system colour profile, "Color.ini"). The portable library
// starts on its "none" host (no files, no boxes, no engine, no registry); a
// program installs this one at its start, before its first colour context.
#pragma once

#include "colour/clrplatform.h"
#include "colour/clrxform.h"

// Installs both tables of the Windows host (CLRSetSystem, CLRSetXformHost).
void CLRInstallWindowsHost();
// The two tables themselves.
const CLRSystem* CLRWindowsSystem();
const CLRXformHost* CLRWindowsXformHost();
