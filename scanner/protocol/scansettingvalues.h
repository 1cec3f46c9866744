// The values of a scanner setting that the scanner test reads and fills, as
// a plain record: the client converts its own settings to and from it.
#pragma once
#include "platform/afx/afxwin.h"

struct ScanSettingValues {
    // The setting's name; for a setting a test makes, the name it wants.
    CString Name;
    int CoverColor = 1;
    int ADFState = 0;
    int UIState = 0;
    int EntryValid = 0;
    double BedHeight = 11.0;
    double BedWidth = 8.5;
    double OpticalRes = 300.0;
    int Protocol = 0;
    int ScannerType = 0;
    CString DriverName;
    CString CurrColorPofile;
    int ProfileIsGeneric = 0;
    // Changed since the setting was last saved.
    int Dirty = 1;
};
