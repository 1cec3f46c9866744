// The colour-profile engine binding of the Windows build.
#include "colour/clrengine.h"
#include "colour/clrsysprof.h"
#include "colour/resource.h"
#include "shared/base/loadstr.h"
#include "shared/dialogs/sharedcfg.h"

#include <windows.h>

#include <string.h>

namespace {

const char kEngineFile[] = "Sprof32.dll";

// The library handle, g_api and g_bound belong together: g_bound is set only once the called
// entries have resolved, and Unload clears all three. g_engine is made through g_api, so it has to
// end before the library goes.
HMODULE g_library = nullptr;
CLREngineApi g_api;
bool g_bound = false;
SpEngine g_engine = nullptr;
// Latches the first failed start, so later calls neither retry nor show the box again until the
// flag is cleared.
bool g_failed = false;
// The thread that made the engine; it evaluates without attaching.
DWORD g_startThread = 0;
CRITICAL_SECTION g_lock;
bool g_lockMade = false;

// The entries the library calls; a library without one of them is no engine.
bool CallsAreBound(const CLREngineApi& a) {
    bool bound = true;
// An entry marked as not called may stay null; a null entry that is called makes the result false.
#define CLR_ENGINE_CALLED(name, called, params) bound = bound && (!(called) || a.name);
    SP_ENTRIES(CLR_ENGINE_CALLED)
#undef CLR_ENGINE_CALLED
    return bound;
}

// "X:\..." or "\\server\...".
bool IsAbsolute(const char* path) {
    // The tests run left to right, so a short string stops at its terminator. "C:\x" passes, while
    // the drive-relative "C:x" fails on its third character.
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
        (path[2] == '\\' || path[2] == '/'))
        return true;
    return path[0] == '\\' && path[1] == '\\' && path[2];
}

}  // namespace

int CLRProgramsDirPath(const char* fileName, char* out, int size) {
    char dir[MAX_PATH];
    if (!out || size <= 0) return 0;
    // Emptied before the checks, so a refusal on the next line leaves an empty string.
    out[0] = 0;
    if (!fileName || GetProgramsDir(dir, sizeof dir) <= 0 || !IsAbsolute(dir)) return 0;
    return BuildIniPath(dir, fileName, out, size);
}

namespace {

void Unload() {
    if (g_library) FreeLibrary(g_library);
    g_library = nullptr;
    g_bound = false;
    // The pointers lead into the freed module and must not outlive it.
    memset(&g_api, 0, sizeof g_api);
}

void ShowFailure() {
    const char* text = LoadStr(IDS_CLR_ENGINE_FAILED);
    MessageBoxA(GetActiveWindow(), text, "Tintory", MB_OK);
}

}  // namespace

int CLRLoadProfileEngine() {
    if (g_bound) return 1;
    char path[MAX_PATH];
    if (!CLRProgramsDirPath(kEngineFile, path, sizeof path)) return 0;
    // The altered search order finds the engine's own dependencies beside
    // it, never an engine of the current directory.
    g_library = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!g_library) return 0;
// Each member's name is also the exported name looked up, and the member's own type supplies the
// cast.
#define CLR_ENGINE_BIND(name, called, params) \
    g_api.name = reinterpret_cast<decltype(g_api.name)>(GetProcAddress(g_library, #name));
    SP_ENTRIES(CLR_ENGINE_BIND)
#undef CLR_ENGINE_BIND
    if (!CallsAreBound(g_api)) {
        Unload();
        return 0;
    }
    g_bound = true;
    return 1;
}

int CLRInitProfileEngine() {
    if (g_engine) return 1;
    if (!g_failed) {
        // The engine's own status, or the library's when the engine cannot be loaded.
        int status = CLR_ENGINE_NOT_LOADED;
        if (CLRLoadProfileEngine()) status = SP_OK;
        if (status == SP_OK) {
            SpInitPair pair = {8, GetResourceInstance()};
            SpEngine made = nullptr;
            status = g_api.SpInitializeEx(&made, 0, 0, &pair);
            if (status == SP_OK && made) {
                g_engine = made;
            } else {
                // A handle that came with an error status is still given back. Success without a
                // handle becomes SP_ERR_ENGINE, so it latches as a failure too.
                if (made) g_api.SpTerminate(&made);
                if (status == SP_OK) status = SP_ERR_ENGINE;
            }
        }
        if (status != SP_OK) {
            g_failed = true;
            ShowFailure();
        }
    }
    g_startThread = GetCurrentThreadId();
    return g_engine != nullptr;
}

void CLRFreeProfileEngine() {
    // SpTerminate is code of the library, so this must come before Unload. g_failed is left as it
    // was.
    if (g_engine && g_bound) g_api.SpTerminate(&g_engine);
    g_engine = nullptr;
    Unload();
}

const CLREngineApi* CLREngine() { return g_bound ? &g_api : nullptr; }
SpEngine CLREngineHandle() { return g_engine; }
int CLRProfileEngineFailed() { return g_failed; }
void CLRClearProfileEngineFailed() { g_failed = false; }

void CLRCreateEngineLock() {
    if (g_lockMade) return;
    InitializeCriticalSection(&g_lock);
    g_lockMade = true;
}
void CLRDeleteEngineLock() {
    if (!g_lockMade) return;
    DeleteCriticalSection(&g_lock);
    g_lockMade = false;
}
int CLREngineLockExists() { return g_lockMade; }
void CLREnterEngineLock() {
    if (g_lockMade) EnterCriticalSection(&g_lock);
}
void CLRLeaveEngineLock() {
    if (g_lockMade) LeaveCriticalSection(&g_lock);
}

// Returns 1 only if this call attached the thread. The caller hands that result to
// CLRDetachEngineThread, so the start thread, which gets 0, is never detached.
int CLRAttachEngineThread() {
    if (!g_engine || GetCurrentThreadId() == g_startThread) return 0;
    return g_api.SpInitThread(g_engine, 0, 0) == SP_OK;
}

void CLRDetachEngineThread(int attached) {
    if (attached && g_engine) g_api.SpTermThread(g_engine);
}

int CLREvaluate(SpXform transform, const SpBuffer* input, const SpBuffer* output) {
    // Unlike the enter and leave functions, which do nothing without the lock, evaluation refuses
    // to run without it.
    if (!g_lockMade || !g_engine || !transform) return 0;
    EnterCriticalSection(&g_lock);
    // A result of 0 does not stop the evaluation, because the start thread gets it as well.
    int attached = CLRAttachEngineThread();
    SpStatus status = g_api.SpEvaluate(transform, input, output, 0, 0);
    CLRDetachEngineThread(attached);
    LeaveCriticalSection(&g_lock);
    return status == SP_OK;
}

void CLRForgetProfileEngineForTesting() {
    CLRFreeProfileEngine();
    g_failed = false;
    g_startThread = 0;
}

int CLRProfileEngineReady() {
    // The engine is started only after the system profile read reports success; a latched failure
    // skips both.
    if (!g_failed && CLRSystemProfileReadOnce()) CLRInitProfileEngine();
    return g_engine && CLRSystemProfileRead();
}
