// Engines that do not start, for the binding's tests: "Sprof32.dll" builds
// whose SpInitializeEx makes a handle and then fails (FailEngineTerminated
// tells whether the caller released that handle), and one that lacks
// SpEvaluate. Every other entry refuses.
#include "platform/sprof/sprof.h"

#include <windows.h>

namespace {
int g_terminated = 0;
SpEngineRecord* const kHalfMade = reinterpret_cast<SpEngineRecord*>(0x5350);
}  // namespace

extern "C" {
__declspec(dllexport) int FailEngineTerminated() { return g_terminated; }

SpStatus SPAPI SpInitializeEx(SpEngine* engine, uint32_t, uint32_t, const SpInitPair*) {
    *engine = kHalfMade;
    return SP_ERR_MEMORY;
}
SpStatus SPAPI SpTerminate(SpEngine* engine) {
    if (*engine == kHalfMade) ++g_terminated;
    *engine = nullptr;
    return SP_OK;
}
SpStatus SPAPI SpInitThread(SpEngine, uint32_t, uint32_t) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpTermThread(SpEngine) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileLoadProfile(SpEngine, const char*, uint32_t, SpProfile*) {
    return SP_ERR_UNSUPPORTED;
}
SpStatus SPAPI SpProfileFree(SpProfile*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileGetHeader(SpProfile, SpHeader*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpTagGetById(SpProfile, uint32_t, SpTag**) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpTagFree(SpTag**) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpXformGet(SpProfile, uint32_t, uint32_t, SpXform*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpCombineXforms(uint32_t, const SpXform*, SpXform*, uint32_t*, uint32_t, uint32_t) {
    return SP_ERR_UNSUPPORTED;
}
SpStatus SPAPI SpXformCreateFromData(uint32_t, const void*, SpXform*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpXformFree(SpXform*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpEvaluate(SpXform, const SpBuffer*, const SpBuffer*, uint32_t, uint32_t) {
    return SP_ERR_UNSUPPORTED;
}
SpStatus SPAPI SpInitialize(SpEngine*, uint32_t, uint32_t) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpGetErrorText(SpStatus, char*, uint32_t) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpGetInfo(SpEngine, uint32_t, void*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileCreate(SpEngine, SpProfile*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileSetHeader(SpProfile, const SpHeader*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpTagSet(SpProfile, const SpTag*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileSaveProfile(SpProfile, const char*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileSaveToDisk(SpProfile, const char*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpProfileSaveToDiskEx(SpProfile, const char*, uint32_t) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpXformSet(SpXform, uint32_t, const void*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpXformSetData(SpXform, uint32_t, const void*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpXformGenerateDisplay(SpProfile, uint32_t, SpXform*) { return SP_ERR_UNSUPPORTED; }
SpStatus SPAPI SpXformGetDesc(SpXform, char*, uint32_t) { return SP_ERR_UNSUPPORTED; }
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
