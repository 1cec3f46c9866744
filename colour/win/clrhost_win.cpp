// The Windows host's transform host: the engine binding, the system colour
// profile and "Color.ini" section "Color Calibration".
#include <windows.h>

#include "colour/win/clrcontext.h"
#include "colour/clrengine.h"
#include "colour/clrsysprof.h"
#include "colour/win/clrwinhost.h"
#include "colour/clrxform.h"

namespace {

const int kClasses[4] = {CLR_CLASS_SCANNER, CLR_CLASS_MONITOR, CLR_CLASS_COMPOSITE, CLR_CLASS_SEPARATIONS};

void Begin() {
    CLRCreateEngineLock();
    CLRResetSystemProfileFlags();
}
void Reset() {
    CLRClearProfileEngineFailed();
    CLRReadSystemProfileState();
    CLRSetAvailabilityFlags();
}
void EndEngine() {
    CLRFreeProfileEngine();
    CLRFreeSystemProfileState();
}
void EndState() { CLRDeleteEngineLock(); }
int Start() { return CLRInitProfileEngine(); }
int SystemRead() { return CLRSystemProfileRead(); }
int Copy(int device) { return device >= 0 && device < 4 ? CLREnsureDeviceProfile(kClasses[device]) : -2; }
int DeviceOn(int device) {
    switch (device) {
        case CLR_DEV_MONITOR:
            return CLRMonitorProfileOn();
        case CLR_DEV_COMPOSITE:
            return CLRCompositeProfileOn();
        case CLR_DEV_SEPARATIONS:
            return CLRSeparationsProfileOn();
        default:
            return 1;
    }
}
int ViaCMYK() { return CLRCompositeViaCMYK(); }
int ProfileCMYK() { return CLRCompositeProfileCMYK(); }
int DirPath(const char* name, char* out, int size) {
    const char* path = CLRColorDirPath(name);
    if (!path || lstrlenA(path) + 1 > size || path[0] == 0 || lstrcmpA(path, name) == 0) return 0;
    lstrcpynA(out, path, size);
    return 1;
}
const CLREngineApi* Api() { return CLREngine(); }
int Load(const char* path, SpProfile* profile) {
    const CLREngineApi* e = Api();
    return e && e->SpProfileLoadProfile ? e->SpProfileLoadProfile(CLREngineHandle(), path, 0, profile) : -1;
}
void FreeProfile(SpProfile* profile) {
    if (Api() && Api()->SpProfileFree) Api()->SpProfileFree(profile);
}
int GetLink(SpProfile profile, int mode, int kind, SpXform* xform) {
    const CLREngineApi* e = Api();
    return e && e->SpXformGet
               ? e->SpXformGet(profile, static_cast<uint32_t>(mode), static_cast<uint32_t>(kind), xform)
               : -1;
}
int Combine(SpXform first, SpXform second, SpXform* chain) {
    const CLREngineApi* e = Api();
    if (!e || !e->SpCombineXforms) return -1;
    SpXform pair[2] = {first, second};
    uint32_t failed = 0;
    return e->SpCombineXforms(2, pair, chain, &failed, 0, 0);
}
int FromData(const void* data, uint32_t size, SpXform* xform) {
    const CLREngineApi* e = Api();
    return e && e->SpXformCreateFromData ? e->SpXformCreateFromData(size, data, xform) : -1;
}
void FreeXform(SpXform* xform) {
    if (Api() && Api()->SpXformFree) Api()->SpXformFree(xform);
}
int Attach() { return CLRAttachEngineThread(); }
void Detach() { CLRDetachEngineThread(1); }
int Evaluate(SpXform xform, const SpBuffer* in, const SpBuffer* out) {
    return CLREvaluate(xform, in, out) ? 0 : -1;
}
int IniInt(const char* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntA("Color Calibration", key, fallback, CLRColorIniPath()));
}
void IniString(const char* key, const char* fallback, char* out, int size) {
    GetPrivateProfileStringA("Color Calibration", key, fallback, out, static_cast<DWORD>(size),
                             CLRColorIniPath());
}

CLRXformHost Make() {
    CLRXformHost h;
    ZeroMemory(&h, sizeof h);
    h.beginState = Begin;
    h.resetState = Reset;
    h.endEngine = EndEngine;
    h.endState = EndState;
    h.startEngine = Start;
    h.systemProfileRead = SystemRead;
    h.ensureDeviceCopy = Copy;
    h.deviceOn = DeviceOn;
    h.compositeViaCMYK = ViaCMYK;
    h.compositeProfileCMYK = ProfileCMYK;
    h.colorDirPath = DirPath;
    h.loadProfile = Load;
    h.freeProfile = FreeProfile;
    h.getLink = GetLink;
    h.combine = Combine;
    h.createFromData = FromData;
    h.freeXform = FreeXform;
    h.attachThread = Attach;
    h.detachThread = Detach;
    h.evaluate = Evaluate;
    h.iniInt = IniInt;
    h.iniString = IniString;
    return h;
}
const CLRXformHost kWindows = Make();

}  // namespace

const CLRXformHost* CLRWindowsXformHost() { return &kWindows; }

void CLRInstallWindowsHost() {
    CLRSetSystem(CLRWindowsSystem());
    CLRSetXformHost(CLRWindowsXformHost());
}
