// The native build's engine binding and system profile: no engine, no
// system profile, so every transform takes its formula. The lock is a real
// one, so that the library state behaves as in the Windows build.
#include "colour/clrengine.h"
#include "colour/clrsysprof.h"

#include <mutex>
#include <string.h>

namespace {
std::recursive_mutex* g_lock = nullptr;
char g_path[CLR_PATH_SIZE];
}  // namespace

int CLRProgramsDirPath(const char*, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
int CLRLoadProfileEngine() { return 0; }
int CLRInitProfileEngine() { return 0; }
int CLRProfileEngineReady() { return 0; }
void CLRFreeProfileEngine() {}
const CLREngineApi* CLREngine() { return nullptr; }
SpEngine CLREngineHandle() { return nullptr; }
int CLRProfileEngineFailed() { return 1; }
void CLRClearProfileEngineFailed() {}
void CLRCreateEngineLock() {
    if (!g_lock) g_lock = new std::recursive_mutex;
}
void CLRDeleteEngineLock() {
    delete g_lock;
    g_lock = nullptr;
}
int CLREngineLockExists() { return g_lock != nullptr; }
void CLREnterEngineLock() {
    if (g_lock) g_lock->lock();
}
void CLRLeaveEngineLock() {
    if (g_lock) g_lock->unlock();
}
int CLRAttachEngineThread() { return 0; }
void CLRDetachEngineThread(int) {}
int CLREvaluate(SpXform, const SpBuffer*, const SpBuffer*) { return 0; }
void CLRForgetProfileEngineForTesting() {}

int CLRGetSystemProfilePath(char* buffer) {
    if (buffer) buffer[0] = 0;
    return 0;
}
int CLROpenSystemProfile(const char*, CLRSysProfFile* fileOut, int* readOnlyOut) {
    if (fileOut) *fileOut = nullptr;
    if (readOnlyOut) *readOnlyOut = 0;
    return CLR_SP_MISSING;
}
void CLRCloseSystemProfile(CLRSysProfFile) {}
int CLRGetSystemProfileHeader(uint8_t*) { return 0; }
int CLRGetDeviceProfileName(int, char* buffer, int) {
    if (buffer) buffer[0] = 0;
    return 0;
}
int CLREnsureDeviceProfile(int) { return CLR_SP_COPY_FAILED; }
const char* CLRDeviceCopyName(int deviceClass) {
    switch (deviceClass) {
        case CLR_CLASS_SCANNER:
            return CLR_SCANNER_COPY;
        case CLR_CLASS_MONITOR:
            return CLR_MONITOR_COPY;
        case CLR_CLASS_COMPOSITE:
            return CLR_PRNRGB_COPY;
        case CLR_CLASS_SEPARATIONS:
            return CLR_PRNCMYK_COPY;
        default:
            return nullptr;
    }
}
const char* CLRDeviceKey(int deviceClass) {
    switch (deviceClass) {
        case CLR_CLASS_SCANNER:
            return "sICC";
        case CLR_CLASS_MONITOR:
            return "mICC";
        case CLR_CLASS_COMPOSITE:
            return "3ICC";
        case CLR_CLASS_SEPARATIONS:
            return "4ICC";
        default:
            return nullptr;
    }
}
int CLRCopyDeviceProfile(int, const char*) { return 0; }
const char* CLRColorDirPath(const char* fileName) {
    g_path[0] = 0;
    if (fileName && strlen(fileName) < sizeof g_path) strcpy(g_path, fileName);
    return g_path;
}
void CLRReadDeviceFlags() {}
int CLRMonitorProfileOn() { return 1; }
int CLRCompositeProfileOn() { return 1; }
int CLRSeparationsProfileOn() { return 1; }
int CLRPrinterProfileOn(int) { return 1; }
int CLRCompositeViaCMYK() { return 0; }
int CLRCompositeProfileCMYK() { return 0; }
void CLRResetSystemProfileFlags() {}
int CLRReadSystemProfileState() { return 0; }
int CLRSystemProfileRead() { return 0; }
int CLRSystemProfileReadOnce() { return 0; }
void CLRSetAvailabilityFlags() {}
int CLRSeparationsAvailable() { return 0; }
int CLRMonitorWithPrinterAvailable() { return 0; }
int CLRMonitorAvailable() { return 0; }
int CLRCompositeAvailable() { return 0; }
void CLRFreeSystemProfileState() {}
void CLRFailCopyWriteForTesting(int) {}
void CLRForgetSystemProfileForTesting() {}
