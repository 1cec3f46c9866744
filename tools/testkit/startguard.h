#pragma once
// The wait at a test program's exit for every thread of the process to have
// started (startguard.cpp, linked into every Windows test program by
// halvo_add_tests). A thread has started once it has run the program's
// thread-attach callbacks.
#include <windows.h>

namespace testkit {

// The threads of this process that the system lists and that have not
// started yet; -1 when the system's thread list cannot be had.
int NotStartedThreadCount();

// Waits until every thread of the process has started, at most ms; the
// count that had not started by then (0: all had), -1 as above.
int WaitForThreadsToStart(DWORD ms);

}  // namespace testkit
