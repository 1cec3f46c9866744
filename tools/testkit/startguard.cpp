// The wait at a test program's exit for every thread of the process to have
// started. At a process's exit Wine 8 stops the process's other threads with
// a signal; a thread still inside Wine's own thread start (before the thread
// data of its Unix side are set up) faults in that signal's handler, and the
// whole process dies of a segmentation fault after its tests have passed.
// The test framework starts such a thread late: its thread-local values have
// a watcher thread, made on their first use in a test body.
//
// A thread counts as started once it has run the program's thread-attach
// callbacks, which the loader calls in the new thread before its start
// routine. This file adds one (a TLS callback of the program) that keeps the
// ids of the running threads, and a function run at exit that waits until
// every thread the system lists for the process is among them: at most two
// seconds, after which it says how many had not started and lets the
// process end.
//
// Linked into every Windows test program as objects of their own (the
// object library halvostartguard, through halvo_add_tests): nothing refers
// to them, so a static library's member would never be taken in.
#include "tools/testkit/startguard.h"

#include <stdio.h>
#include <stdlib.h>
#include <tlhelp32.h>

namespace {

// The ids of the threads that have started and not ended; 0 is a free slot
// (no thread has id 0). Slots are taken and given back with interlocked
// exchanges, so that the callback needs no lock that the loader's lock could
// meet.
constexpr int kSlots = 4096;
volatile LONG g_started[kSlots];

void NoteStarted(DWORD id) {
    for (volatile LONG& slot : g_started)
        if (InterlockedCompareExchange(&slot, static_cast<LONG>(id), 0) == 0) return;
}

void NoteEnded(DWORD id) {
    for (volatile LONG& slot : g_started)
        if (InterlockedCompareExchange(&slot, 0, static_cast<LONG>(id)) == static_cast<LONG>(id)) return;
}

bool HasStarted(DWORD id) {
    for (volatile LONG& slot : g_started)
        if (static_cast<DWORD>(slot) == id) return true;
    return false;
}

void NTAPI OnThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_THREAD_ATTACH) NoteStarted(GetCurrentThreadId());
    if (reason == DLL_THREAD_DETACH) NoteEnded(GetCurrentThreadId());
}

const DWORD kExitLimit = 2000;

void AtExit() {
    int waiting = testkit::WaitForThreadsToStart(kExitLimit);
    if (waiting > 0)
        fprintf(stderr, "start guard: %d threads of the process had not started after %lu ms\n", waiting,
                static_cast<unsigned long>(kExitLimit));
}

// Registered while the program's statics are made, so that it runs when
// main has returned (or exit is called), before the process ends.
struct Registration {
    Registration() { atexit(AtExit); }
} g_registration;

// The loader calls the callbacks between the markers of the C runtime's TLS
// directory (sections .CRT$XLA to .CRT$XLZ, in name order).
__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK g_onThread = OnThread;

}  // namespace

namespace testkit {

int NotStartedThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    DWORD process = GetCurrentProcessId();
    int waiting = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process && !HasStarted(entry.th32ThreadID)) ++waiting;
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
    return waiting;
}

int WaitForThreadsToStart(DWORD ms) {
    DWORD begin = GetTickCount();
    int waiting;
    while ((waiting = NotStartedThreadCount()) > 0 && GetTickCount() - begin < ms) Sleep(1);
    return waiting;
}

}  // namespace testkit
