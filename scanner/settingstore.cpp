#include "scanner/settingstore.h"
#include "scanner/scansetting.h"
#include "scanner/sorvane.h"

// The dialog side of the settings store: plain functions on the application
// object (its members are in scanner/sorvane.cpp).

namespace {

CScanSetting* Current() { return theApp.GetCurrentSetting(); }

template <class T>
void SetMember(T CScanSetting::*member, T value) {
    if (CScanSetting* setting = Current()) {
        setting->*member = value;
        setting->SetDirty();
    }
}

template <class T>
T GetMember(T CScanSetting::*member, T none) {
    CScanSetting* setting = Current();
    return setting ? setting->*member : none;
}

}  // namespace

BOOL HasProtocol() { return theApp.GetTwainProtocol() || theApp.GetIsisProtocol(); }
BOOL IsTWAINOpen() { return theApp.GetTwainProtocol() != nullptr; }
BOOL IsISISOpen() { return theApp.GetIsisProtocol() != nullptr; }
const CStringArray& GetSourceNameList() { return theApp.GetSourceNames(); }
int GetProtocolKind() { return theApp.GetProtocolKind(); }
BOOL TestCurrentSetting() { return theApp.TestCurrentScanner(theApp.GetCurrentSettingName()); }
void StopTest() { theApp.StopTest(); }
void AbandonTest() { theApp.AbandonTest(); }

BOOL SelectSettingByName(const char* name) {
    if (!name || !*name) return FALSE;
    const CString wanted = name;
    theApp.SelectSetting(wanted);
    return theApp.GetCurrentSettingName() == wanted;
}

BOOL RenameCurrentSetting(const char* name) {
    if (!name || !*name) return FALSE;
    const CString wanted = name;
    theApp.RenameSetting(wanted);
    return theApp.GetCurrentSettingName() == wanted;
}

BOOL DeleteSettingByName(const char* name) { return name && *name ? theApp.DeleteSetting(name) : FALSE; }
BOOL CopyCurrentSetting() { return theApp.CopySetting(); }

BOOL SelectScanner(const char* name) {
    if (!HasProtocol() || !name || !IsNameInList(GetSourceNameList(), name)) return FALSE;
    theApp.SetCurrentScanner(CString(name));
    return TRUE;
}

void SetADFState(int value) { SetMember(&CScanSetting::ADFState, value); }
void SetUIState(int value) { SetMember(&CScanSetting::UIState, value); }
void SetCoverColor(int value) { SetMember(&CScanSetting::CoverColor, value); }
void SetScannerType(WORD value) { SetMember(&CScanSetting::ScannerType, (int)value); }
void SetOpticalRes(double value) { SetMember(&CScanSetting::OpticalRes, value); }
void SetBedWidth(double value) { SetMember(&CScanSetting::BedWidth, value); }
void SetBedHeight(double value) { SetMember(&CScanSetting::BedHeight, value); }

int GetADFState() { return GetMember(&CScanSetting::ADFState, 0); }
int GetUIState() { return GetMember(&CScanSetting::UIState, 0); }
WORD GetScannerType() { return (WORD)GetMember(&CScanSetting::ScannerType, 0); }
int GetEntryValid() { return GetMember(&CScanSetting::EntryValid, 0); }
int GetBaseSetting() { return GetMember(&CScanSetting::BaseSetting, 0); }
int GetCoverColor() { return GetMember(&CScanSetting::CoverColor, 1); }
double GetOpticalRes() { return GetMember(&CScanSetting::OpticalRes, 300.0); }
double GetBedWidth() { return GetMember(&CScanSetting::BedWidth, 8.5); }
double GetBedHeight() { return GetMember(&CScanSetting::BedHeight, 11.0); }

int IsCurrentSettingDirty() {
    CScanSetting* setting = Current();
    return setting ? setting->IsDirty() : 0;
}

const CString& GetCurrentSettingName() { return theApp.GetCurrentSettingName(); }
const CString& GetCurrentScannerName() { return theApp.GetCurrentScannerName(); }
const CStringArray& GetScannerSettingList() { return theApp.GetScannerSettingList(); }

BOOL SaveCurrentSetting() {
    CScanSetting* setting = Current();
    return setting ? theApp.SaveSettingOrReport(setting) : FALSE;
}

void GetColorProfile(CString& name, int& generic) {
    CScanSetting* setting = Current();
    if (!setting) {
        name.Empty();
        return;
    }
    name = setting->CurrColorPofile;
    generic = setting->ProfileIsGeneric;
}

void SetColorProfile(const char* name, int generic) {
    if (CScanSetting* setting = Current()) {
        setting->ProfileIsGeneric = generic;
        setting->SetDirty();
        setting->CurrColorPofile = name ? name : "";
    }
}
