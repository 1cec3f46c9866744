// The catalogue of ICC device profiles of a directory, by device class and
// manufacturer, with readable manufacturer and model texts. What was read
// of each profile is kept in "icmprof.cat" beside the profiles, so that a
// profile goes through the engine again only when its file changed.
#pragma once

#include <stdint.h>

#include "colour/clrsysprof.h"

enum { CLR_CAT_TEXT = 68, CLR_CAT_RECORD_SIZE = 964, CLR_CAT_GROWTH = 16 };
// The manufacturer index of the "no profile" entry.
enum { CLR_CAT_NO_PROFILE_INDEX = 99999 };

// Results of the update and the getters.
enum { CLR_CAT_OK = 0, CLR_CAT_NO_MEMORY = 1, CLR_CAT_NONE = 2, CLR_CAT_NO_ENGINE = 4 };

struct CLRProfileModel {
    char model[CLR_CAT_TEXT];
    char fileName[CLR_PATH_SIZE];
    int32_t cmyk;       // 1 for a CMYK printer profile
    int32_t duplicate;  // the number the model text was made unique with, 0 for none
};

struct CLRProfileMfg {
    char manufacturer[CLR_CAT_TEXT];
    int32_t modelCount;
    CLRProfileModel* models;
};

struct CLRProfileCatalog {
    char directory[CLR_PATH_SIZE];  // with a trailing backslash
    int32_t monitorCount, compositeCount, separationsCount, scannerCount;
    CLRProfileMfg *monitors, *composites, *separations, *scanners;
};

// One record of "icmprof.cat" (964 bytes, little-endian).
struct CLRProfileCatalogRecord {
    uint8_t header[120];    // the profile header as the engine gives it
    uint8_t findData[320];  // the file's find data: last-write time at 20, name at 44
    char manufacturer[CLR_PATH_SIZE];
    char model[CLR_PATH_SIZE];
    int32_t found;
};
static_assert(sizeof(CLRProfileCatalogRecord) == CLR_CAT_RECORD_SIZE, "the file's record");

// Builds a catalogue of directory (null: the colour directory), reading the
// profiles that are new or changed; writeFile 0 writes "icmprof.cat" only on
// the first call of the process. CLR_CAT_OK with *catalogOut the new
// catalogue; CLR_CAT_NO_MEMORY with *catalogOut what the lists held by then
// (or null), which the caller frees too; CLR_CAT_NO_ENGINE (also other
// failures) with *catalogOut null.
int CLRUpdateProfileCatalog(CLRProfileCatalog** catalogOut, const char* directory, int writeFile);
// Frees the catalogue and nulls the pointer; CLR_CAT_NONE when there is none.
int CLRFreeProfileCatalog(CLRProfileCatalog** catalogIn);

int CLRGetScannerMfgCount(const CLRProfileCatalog* catalog);
int CLRGetMonitorMfgCount(const CLRProfileCatalog* catalog);
// class CLR_CLASS_COMPOSITE, otherwise the separations printers.
int CLRGetPrinterMfgCount(const CLRProfileCatalog* catalog, int deviceClass);
// The model count of one manufacturer; CLR_CAT_OK, or CLR_CAT_NONE for a
// null catalogue, another class or an index out of range.
int CLRGetProfileModelCount(const CLRProfileCatalog* catalog, int deviceClass, int mfgIndex, int* countOut);
// The texts of a scanner entry into two CLR_PATH_SIZE buffers (both emptied
// first); see the catalogue's rules for the indexes past the manufacturers.
void CLRGetScannerProfileText(const CLRProfileCatalog* catalog, int mfgIndex, int modelIndex, char* mfgText,
                              char* modelText);
const char* CLRGetDeviceClassName(int deviceClass);
// The manufacturer of a class by index; null when out of range.
const CLRProfileMfg* CLRGetProfileMfg(const CLRProfileCatalog* catalog, int deviceClass, int mfgIndex);

// For tests: makes the next update count as the first of the process.
void CLRForgetCatalogFirstCallForTesting();
