// The main dialog's way into the settings store of the application object.
// Each function works on theApp's current setting, looked up on every call:
// without one, a setter does nothing and a getter gives the value shown by a
// new setting.
#pragma once
#include "platform/afx/afxwin.h"

class CProtocolErrorObject;
class CScanProtocol;
class CScanTest;

BOOL HasProtocol();
BOOL IsTWAINOpen();
BOOL IsISISOpen();
const CStringArray& GetSourceNameList();
int GetProtocolKind();
BOOL TestCurrentSetting();
// Asks a test under way to end as a cancel (nothing written, the setting left
// as it was); nothing happens when none runs.
void StopTest();
// For a process about to end during a test: the test is stopped and its
// scanner closed down at once, the profile file as it was.
void AbandonTest();
// TRUE when the current setting name now equals the name.
BOOL SelectSettingByName(const char* name);
// TRUE when the current setting name now equals the name (FALSE when it had
// to be made unique).
BOOL RenameCurrentSetting(const char* name);
BOOL DeleteSettingByName(const char* name);
BOOL CopyCurrentSetting();
// FALSE when no protocol is open or it lists no such scanner.
BOOL SelectScanner(const char* name);

void SetADFState(int value);
void SetUIState(int value);
void SetCoverColor(int value);
void SetScannerType(WORD value);
void SetOpticalRes(double value);
void SetBedWidth(double value);
void SetBedHeight(double value);
int GetADFState();
int GetUIState();
WORD GetScannerType();
int GetEntryValid();
int GetBaseSetting();
int GetCoverColor();
double GetOpticalRes();
double GetBedWidth();
double GetBedHeight();
int IsCurrentSettingDirty();
const CString& GetCurrentSettingName();
const CString& GetCurrentScannerName();
const CStringArray& GetScannerSettingList();
// FALSE, after telling the user, when the setting could not be written.
BOOL SaveCurrentSetting();
// Without a current setting the name is empty and generic is left alone.
void GetColorProfile(CString& name, int& generic);
void SetColorProfile(const char* name, int generic);

// Tests put fakes of the protocols and the scanner test in place of the
// program's own; null restores those.
typedef CScanProtocol* (*ProtocolFactory)(int kind, CProtocolErrorObject* errorSink, HWND parent,
                                          HWND second);
typedef CScanTest* (*ScanTestFactory)(int kind);
void SetStoreFactoriesForTesting(ProtocolFactory protocols, ScanTestFactory tests);
