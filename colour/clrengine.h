// The binding of the colour-profile engine "Sprof32.dll": loading it from
// the suite's programs directory by absolute path only, the one process-wide
// engine handle, attaching foreign threads for a call, the lock around
// evaluations and the one-time failure box after which the library works
// by its formulas.
#pragma once

#include "platform/sprof/sprof.h"

// The engine's entries, bound by name: a pointer an entry, in the order of
// the engine's list.
struct CLREngineApi {
#define CLR_ENGINE_POINTER(name, called, params) SpStatus(SPAPI* name) params;
    SP_ENTRIES(CLR_ENGINE_POINTER)
#undef CLR_ENGINE_POINTER
};

// The error a library that cannot be loaded counts as.
enum { CLR_ENGINE_NOT_LOADED = 510 };

// The programs directory (which must be an absolute path) joined with
// fileName into out; 0 with out empty when there is no such path. The
// library's outside modules are loaded only by such paths, never by a
// search.
int CLRProgramsDirPath(const char* fileName, char* out, int size);

// LoadLibrary of the programs directory joined with "Sprof32.dll" (an
// absolute path; an empty or relative programs directory loads nothing),
// then the 27 names; 1 when the library loaded with every entry the library
// calls.
int CLRLoadProfileEngine();
// 1 when the engine handle exists; when there is none and the engine has
// not failed, loads the library and creates it. On failure the engine is
// marked failed and the library's box (string IDS_CLR_ENGINE_FAILED,
// caption "Tintory") is shown once; the calling thread becomes the starting
// thread in both cases.
int CLRInitProfileEngine();
// For the catalogue: starts the engine when it has not failed and the system
// profile was read at the last reset (before any reset, when it can be read
// now); 1 only when both hold.
int CLRProfileEngineReady();
// Ends the engine handle and unloads the library.
void CLRFreeProfileEngine();

// The bound entries (null when the library is not loaded) and the handle
// (null when not started).
const CLREngineApi* CLREngine();
SpEngine CLREngineHandle();
// The failed flag; the reset of a fresh library state clears it.
int CLRProfileEngineFailed();
void CLRClearProfileEngineFailed();

// The lock around evaluations, created with the first mode table and
// deleted with the last. Without it there is no library state and so no
// engine: CLREvaluate then fails and callers take their formulas.
void CLRCreateEngineLock();
void CLRDeleteEngineLock();
int CLREngineLockExists();
void CLREnterEngineLock();
void CLRLeaveEngineLock();

// Attaches the calling thread to the engine when it is not the starting
// thread (for a build, outside the lock); gives 1 when it attached, which
// CLRDetachEngineThread then undoes.
int CLRAttachEngineThread();
void CLRDetachEngineThread(int attached);
// RAII form of the two.
class CLREngineThread {
public:
    CLREngineThread() : attached_(CLRAttachEngineThread()) {}
    ~CLREngineThread() { CLRDetachEngineThread(attached_); }
    CLREngineThread(const CLREngineThread&) = delete;
    CLREngineThread& operator=(const CLREngineThread&) = delete;

private:
    int attached_;
};

// One evaluation: under the lock, a foreign thread attached for the call.
// 1 when SpEvaluate succeeded; 0 without a lock, an engine or a transform.
int CLREvaluate(SpXform transform, const SpBuffer* input, const SpBuffer* output);

// For tests: forgets the failed flag, the starting thread and the library
// (unloading it) so that a test can start from nothing.
void CLRForgetProfileEngineForTesting();
