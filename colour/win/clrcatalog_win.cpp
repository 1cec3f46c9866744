// The ICC profile catalogue of the Windows build: the directory's "*.ICM"
// files, "icmprof.cat" beside them, the engine for new and changed profiles.
#include "colour/win/clrcatalog.h"
#include "colour/clrengine.h"
#include "colour/resource.h"
#include "platform/icccodes/icccodes.h"
#include "shared/dialogs/busycursor.h"
#include "base/bytes.h"
#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

static_assert(sizeof(WIN32_FIND_DATAA) == 320, "the record keeps the find data as the system gives it");

namespace {

const char kCatalogFile[] = "icmprof.cat";
bool g_firstCallDone = false;

using halvo::FourCC;
constexpr uint32_t kMonitor = FourCC("mntr"), kPrinter = FourCC("prtr"), kScanner = FourCC("scnr"),
                   kRgb = FourCC("RGB "), kCmyk = FourCC("CMYK");
constexpr uint32_t kTagDmnd = FourCC("dmnd"), kTagDmdd = FourCC("dmdd"), kTagDesc = FourCC("desc");

using Records = std::vector<CLRProfileCatalogRecord>;

uint32_t HeaderWord(const CLRProfileCatalogRecord& r, int at) {
    uint32_t v;
    memcpy(&v, r.header + at, sizeof v);
    return v;
}

WIN32_FIND_DATAA* FindData(CLRProfileCatalogRecord& r) {
    return reinterpret_cast<WIN32_FIND_DATAA*>(r.findData);
}

// Copies at most size - 1 characters of a text that may not be ended.
void CopyBounded(char* out, size_t size, const char* text) {
    size_t i = 0;
    if (text)
        for (; i + 1 < size && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
}

// The find data of a file into a zeroed record, field by field: a copy of
// the structure need not carry its padding, which would reach the file as
// whatever the memory held.
void StoreFindData(CLRProfileCatalogRecord& r, const WIN32_FIND_DATAA& f) {
    WIN32_FIND_DATAA* d = FindData(r);
    d->dwFileAttributes = f.dwFileAttributes;
    d->ftCreationTime = f.ftCreationTime;
    d->ftLastAccessTime = f.ftLastAccessTime;
    d->ftLastWriteTime = f.ftLastWriteTime;
    d->nFileSizeHigh = f.nFileSizeHigh;
    d->nFileSizeLow = f.nFileSizeLow;
    d->dwReserved0 = f.dwReserved0;
    d->dwReserved1 = f.dwReserved1;
    CopyBounded(d->cFileName, sizeof d->cFileName, f.cFileName);
    CopyBounded(d->cAlternateFileName, sizeof d->cAlternateFileName, f.cAlternateFileName);
}

// What a record read from the file may hold: every text ended within its
// field.
void EndTexts(CLRProfileCatalogRecord& r) {
    r.manufacturer[sizeof r.manufacturer - 1] = 0;
    r.model[sizeof r.model - 1] = 0;
    WIN32_FIND_DATAA* f = FindData(r);
    f->cFileName[sizeof f->cFileName - 1] = 0;
    f->cAlternateFileName[sizeof f->cAlternateFileName - 1] = 0;
}

// The records of "icmprof.cat"; false when the file is missing, foreign or
// truncated. The count must fit in the file's size before anything is
// allocated for it.
bool ReadCatalogFile(const char* path, Records* out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    bool ok = false;
    int32_t head[2];
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    if (size >= 8 && fseek(f, 0, SEEK_SET) == 0 && fread(head, sizeof head, 1, f) == 1 &&
        head[0] == CLR_CAT_RECORD_SIZE && head[1] >= 0 && head[1] <= (size - 8) / CLR_CAT_RECORD_SIZE) {
        try {
            out->resize(static_cast<size_t>(head[1]));
            ok = head[1] == 0 || fread(out->data(), CLR_CAT_RECORD_SIZE, out->size(), f) == out->size();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    fclose(f);
    if (!ok) out->clear();
    for (CLRProfileCatalogRecord& r : *out) EndTexts(r);
    return ok;
}

// Writes the file; a file that cannot be written whole is deleted.
void WriteCatalogFile(const char* path, const Records& records) {
    FILE* f = fopen(path, "wb");
    if (!f) {
        DeleteFileA(path);
        return;
    }
    int32_t head[2] = {CLR_CAT_RECORD_SIZE, static_cast<int32_t>(records.size())};
    bool ok =
        fwrite(head, sizeof head, 1, f) == 1 &&
        (records.empty() || fwrite(records.data(), CLR_CAT_RECORD_SIZE, records.size(), f) == records.size());
    if (fclose(f) != 0) ok = false;
    if (!ok) DeleteFileA(path);
}

// The profile files of the directory, in the order the system lists them.
void ListProfiles(const char* dir, std::vector<WIN32_FIND_DATAA>* files) {
    char pattern[CLR_PATH_SIZE + 8];
    snprintf(pattern, sizeof pattern, "%s*.ICM", dir);
    // Each file's find data starts zeroed: the system fills only the fields
    // and the names' characters, not the names' tails (which could hold a
    // longer name of the previous file).
    WIN32_FIND_DATAA found;
    memset(&found, 0, sizeof found);
    HANDLE h = FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    for (;;) {
        found.cFileName[sizeof found.cFileName - 1] = 0;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files->push_back(found);
        memset(&found, 0, sizeof found);
        if (!FindNextFileA(h, &found)) break;
    }
    FindClose(h);
}

bool OnCdRom(const char* dir) {
    char root[4] = {dir[0], ':', '\\', 0};
    return dir[0] && dir[1] == ':' && GetDriveTypeA(root) == DRIVE_CDROM;
}

int DeviceKind(uint32_t deviceClass) {
    switch (deviceClass) {
        case kMonitor:
            return KP_DEVICE_MONITOR;
        case kPrinter:
            return KP_DEVICE_PRINTER;
        default:
            return KP_DEVICE_SCANNER;
    }
}

// "ICCCODES.dll" from the programs directory (by absolute path, like the
// engine), bound on first use; its look-ups give empty texts without it.
typedef int(KPAPI* KpMfgFn)(uint32_t, uint32_t, char*, uint32_t);
typedef int(KPAPI* KpMdlFn)(uint32_t, uint32_t, uint32_t, char*, uint32_t);
HMODULE g_codes = nullptr;
bool g_codesTried = false;
KpMfgFn g_mfgText = nullptr;
KpMdlFn g_mdlText = nullptr;

void BindCodes() {
    if (g_codesTried) return;
    g_codesTried = true;
    char path[CLR_PATH_SIZE];
    if (!CLRProgramsDirPath("ICCCODES.dll", path, sizeof path)) return;
    g_codes = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!g_codes) return;
    g_mfgText = reinterpret_cast<KpMfgFn>(GetProcAddress(g_codes, "KpIccGetDescFromMfg"));
    g_mdlText = reinterpret_cast<KpMdlFn>(GetProcAddress(g_codes, "KpIccGetDescFromMdl"));
}

// The text of one of the profile's text tags into out (at most size - 1
// characters); false when the profile has no such tag or it holds no text.
bool TagText(const CLREngineApi& api, SpProfile profile, uint32_t signature, char* out, size_t size) {
    SpTag* tag = nullptr;
    if (api.SpTagGetById(profile, signature, &tag) != SP_OK || !tag) return false;
    bool ok = tag->text != nullptr;
    if (ok) CopyBounded(out, size, tag->text);
    api.SpTagFree(&tag);
    return ok;
}

// The manufacturer and model texts of a record just read from its profile.
void BuildTexts(const CLREngineApi& api, SpProfile profile, CLRProfileCatalogRecord& r) {
    r.manufacturer[0] = r.model[0] = 0;
    bool haveMfg = TagText(api, profile, kTagDmnd, r.manufacturer, CLR_CAT_TEXT);
    bool haveModel = TagText(api, profile, kTagDmdd, r.model, CLR_CAT_TEXT);
    char desc[CLR_PATH_SIZE];
    if ((!haveMfg || !haveModel) && TagText(api, profile, kTagDesc, desc, sizeof desc)) {
        char* blank = strchr(desc, ' ');
        if (!haveModel) CopyBounded(r.model, sizeof r.model, blank ? blank + 1 : "");
        if (blank) *blank = 0;
        if (!haveMfg) CopyBounded(r.manufacturer, sizeof r.manufacturer, desc);
        haveMfg = haveModel = true;
    }
    if (!haveMfg || !haveModel) {
        const int kind = DeviceKind(HeaderWord(r, 8));
        BindCodes();
        if (!haveMfg && g_mfgText) g_mfgText(kind, HeaderWord(r, 40), r.manufacturer, sizeof r.manufacturer);
        if (!haveModel && g_mdlText)
            g_mdlText(kind, HeaderWord(r, 40), HeaderWord(r, 44), r.model, sizeof r.model);
        r.manufacturer[sizeof r.manufacturer - 1] = r.model[sizeof r.model - 1] = 0;
    }
    if (!r.manufacturer[0]) {
        CopyBounded(r.manufacturer, sizeof r.manufacturer, FindData(r)->cFileName);
        if (char* dot = strrchr(r.manufacturer, '.')) *dot = 0;
    }
    if (!r.model[0]) CopyBounded(r.model, sizeof r.model, LoadStr(IDS_CLR_CAT_UNKNOWN));
}

// Reads the profile of a record's file through the engine: its header and
// texts. false when the engine cannot read it.
bool ReadProfile(const char* dir, CLRProfileCatalogRecord& r) {
    const CLREngineApi* api = CLREngine();
    char path[CLR_PATH_SIZE * 2];
    snprintf(path, sizeof path, "%s%s", dir, FindData(r)->cFileName);
    SpProfile profile = nullptr;
    if (!api || api->SpProfileLoadProfile(CLREngineHandle(), path, 0, &profile) != SP_OK || !profile)
        return false;
    SpHeader header;
    bool ok = api->SpProfileGetHeader(profile, &header) == SP_OK;
    if (ok) {
        memcpy(r.header, &header, sizeof r.header);
        BuildTexts(*api, profile, r);
    }
    api->SpProfileFree(&profile);
    return ok;
}

// The list of a device class and where its count lives; null for a class
// the catalogue keeps no list of.
CLRProfileMfg** ClassList(const CLRProfileCatalog* c, int deviceClass, int32_t** count) {
    CLRProfileCatalog* m = const_cast<CLRProfileCatalog*>(c);
    switch (deviceClass) {
        case CLR_CLASS_MONITOR:
            *count = &m->monitorCount;
            return &m->monitors;
        case CLR_CLASS_COMPOSITE:
            *count = &m->compositeCount;
            return &m->composites;
        case CLR_CLASS_SEPARATIONS:
            *count = &m->separationsCount;
            return &m->separations;
        case CLR_CLASS_SCANNER:
            *count = &m->scannerCount;
            return &m->scanners;
        default:
            return nullptr;
    }
}

// Grows an array of n elements to n + 1, in steps of CLR_CAT_GROWTH.
template <typename T>
bool Append(T*& array, int32_t n, const T& value) {
    if (n % CLR_CAT_GROWTH == 0) {
        T* grown = static_cast<T*>(realloc(array, sizeof(T) * (n + CLR_CAT_GROWTH)));
        if (!grown) return false;
        array = grown;
    }
    array[n] = value;
    return true;
}

// The numbered form "%s (%d)" of a model text, the text cut between
// characters so that the number always fits in the catalogue's length: a
// number cut off would leave two entries of one text.
void FormatDuplicate(char* out, const char* text, int number) {
    char suffix[16];
    const int suffixLength = snprintf(suffix, sizeof suffix, " (%d)", number);
    const size_t kept = CodePageFit(text, strlen(text), CLR_CAT_TEXT - 1 - (size_t)suffixLength);
    memcpy(out, text, kept);
    memcpy(out + kept, suffix, (size_t)suffixLength + 1);
}

// The model of this text (without regard to case) a manufacturer lists; null
// when it lists none.
const CLRProfileModel* Listed(const CLRProfileMfg& mfg, const char* text) {
    for (int32_t i = 0; i < mfg.modelCount; ++i)
        if (lstrcmpiA(mfg.models[i].model, text) == 0) return &mfg.models[i];
    return nullptr;
}

// Lists one record under a class; false when out of memory.
bool Enter(CLRProfileCatalog* c, int deviceClass, CLRProfileCatalogRecord& r, int cmyk) {
    int32_t* count = nullptr;
    CLRProfileMfg*& list = *ClassList(c, deviceClass, &count);
    char mfgText[CLR_CAT_TEXT], read[CLR_CAT_TEXT], text[CLR_CAT_TEXT], candidate[CLR_CAT_TEXT];
    CopyBounded(mfgText, sizeof mfgText, r.manufacturer);
    CopyBounded(read, sizeof read, r.model);
    const char* fileName = FindData(r)->cFileName;
    CLRProfileMfg* mfg = nullptr;
    for (int32_t i = 0; i < *count; ++i)
        if (lstrcmpiA(list[i].manufacturer, mfgText) == 0) mfg = &list[i];
    if (!mfg) {
        CLRProfileMfg fresh = {};
        memcpy(fresh.manufacturer, mfgText, sizeof mfgText);
        if (!Append(list, *count, fresh)) return false;
        mfg = &list[(*count)++];
    }
    strcpy(text, read);
    int32_t d = 0;
    for (int32_t i = 0; i < mfg->modelCount; ++i) {
        const CLRProfileModel& m = mfg->models[i];
        FormatDuplicate(candidate, read, d + 1);
        if (lstrcmpiA(m.model, text) != 0 && !(m.duplicate > 0 && lstrcmpiA(m.model, candidate) == 0))
            continue;
        if (lstrcmpiA(m.fileName, fileName) == 0) return true;
        d = m.duplicate + 1;
        FormatDuplicate(text, read, m.duplicate + 2);
    }
    // A model whose own text reads like a numbered one ("Model (2)"), met
    // before or after the number was given, would show one text for two
    // files: the number goes on until the text is the manufacturer's only
    // one. Every number gives another text, so this ends within the count
    // of models.
    while (const CLRProfileModel* clash = d > 0 ? Listed(*mfg, text) : nullptr) {
        if (lstrcmpiA(clash->fileName, fileName) == 0) return true;
        ++d;
        FormatDuplicate(text, read, d + 1);
    }
    CLRProfileModel model = {};
    memcpy(model.model, text, sizeof text);
    CopyBounded(model.fileName, sizeof model.fileName, fileName);
    model.cmyk = cmyk;
    model.duplicate = d;
    if (!Append(mfg->models, mfg->modelCount, model)) return false;
    ++mfg->modelCount;
    return true;
}

bool EnterRecord(CLRProfileCatalog* c, CLRProfileCatalogRecord& r) {
    const uint32_t cls = HeaderWord(r, 8), space = HeaderWord(r, 12);
    if (cls == kMonitor && space == kRgb) return Enter(c, CLR_CLASS_MONITOR, r, 0);
    if (cls == kPrinter && space == kRgb) return Enter(c, CLR_CLASS_COMPOSITE, r, 0);
    if (cls == kPrinter && space == kCmyk)
        return Enter(c, CLR_CLASS_SEPARATIONS, r, 1) && Enter(c, CLR_CLASS_COMPOSITE, r, 1);
    if (cls == kScanner && space == kRgb) return Enter(c, CLR_CLASS_SCANNER, r, 0);
    return true;
}

void FreeLists(CLRProfileMfg* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) free(list[i].models);
    free(list);
}

const CLRProfileMfg* List(const CLRProfileCatalog* c, int deviceClass, int32_t* count) {
    int32_t* where = nullptr;
    CLRProfileMfg** list = ClassList(c, deviceClass, &where);
    *count = list ? *where : 0;
    return list ? *list : nullptr;
}

int Update(CLRProfileCatalog* c, int writeFile) {
    const char* dir = c->directory;
    std::vector<WIN32_FIND_DATAA> files;
    Records records;
    try {
        ListProfiles(dir, &files);
        const bool cdrom = OnCdRom(dir);
        char catPath[CLR_PATH_SIZE * 2];
        snprintf(catPath, sizeof catPath, "%s%s", dir, kCatalogFile);
        Records stored;
        ReadCatalogFile(catPath, &stored);
        // Room for the profiles on disk and for every record of the file.
        records.reserve((files.size() + 2 > stored.size() ? files.size() + 2 : stored.size()));
        for (CLRProfileCatalogRecord& r : stored) {
            r.found = 0;
            for (const WIN32_FIND_DATAA& f : files)
                if (lstrcmpiA(FindData(r)->cFileName, f.cFileName) == 0) r.found = 1;
            if (r.found) records.push_back(r);
        }
        const bool matched = !records.empty();
        CLRProfileCatalogRecord fresh;
        for (const WIN32_FIND_DATAA& f : files) {
            CLRProfileCatalogRecord* r = nullptr;
            for (CLRProfileCatalogRecord& have : records)
                if (lstrcmpiA(FindData(have)->cFileName, f.cFileName) == 0) r = &have;
            if (r && CompareFileTime(&FindData(*r)->ftLastWriteTime, &f.ftLastWriteTime) == 0) continue;
            // On a CD-ROM whose catalogue matched, what it says stands.
            if (cdrom && matched) continue;
            CLRProfileCatalogRecord& target = r ? *r : fresh;
            memset(&target, 0, sizeof target);
            StoreFindData(target, f);
            target.found = 1;
            if (!ReadProfile(dir, target)) {
                if (r) r->found = 0;  // a changed profile the engine cannot read any more
                continue;
            }
            if (!r) {
                if (records.size() == records.capacity()) records.reserve(records.size() + CLR_CAT_GROWTH);
                records.push_back(fresh);
            }
        }
        Records kept;
        kept.reserve(records.size());
        for (CLRProfileCatalogRecord& r : records)
            if (r.found) kept.push_back(r);
        records.swap(kept);
        for (CLRProfileCatalogRecord& r : records)
            if (!EnterRecord(c, r)) return CLR_CAT_NO_MEMORY;
        if (!cdrom && writeFile) WriteCatalogFile(catPath, records);
    } catch (const std::bad_alloc&) {
        return CLR_CAT_NO_MEMORY;
    }
    return CLR_CAT_OK;
}

}  // namespace

int CLRUpdateProfileCatalog(CLRProfileCatalog** catalogOut, const char* directory, int writeFile) {
    if (catalogOut) *catalogOut = nullptr;
    if (!g_firstCallDone) writeFile = 1;
    g_firstCallDone = true;
    if (!catalogOut || !CLRProfileEngineReady()) return CLR_CAT_NO_ENGINE;
    if (!directory) directory = CLRColorDirPath(nullptr);
    size_t n = strlen(directory);
    if (!n || n + 2 > CLR_PATH_SIZE) return CLR_CAT_NO_ENGINE;
    CLRProfileCatalog* c = static_cast<CLRProfileCatalog*>(calloc(1, sizeof(CLRProfileCatalog)));
    if (!c) return CLR_CAT_NO_MEMORY;
    memcpy(c->directory, directory, n + 1);
    if (directory[n - 1] != '\\' && directory[n - 1] != '/') strcat(c->directory, "\\");
    BeginBusyCursor();
    int result;
    {
        CLREngineThread attach;
        result = Update(c, writeFile);
    }
    EndBusyCursor();
    *catalogOut = c;
    return result;
}

int CLRFreeProfileCatalog(CLRProfileCatalog** catalogIn) {
    if (!catalogIn || !*catalogIn) return CLR_CAT_NONE;
    CLRProfileCatalog* c = *catalogIn;
    FreeLists(c->monitors, c->monitorCount);
    FreeLists(c->composites, c->compositeCount);
    FreeLists(c->separations, c->separationsCount);
    FreeLists(c->scanners, c->scannerCount);
    free(c);
    *catalogIn = nullptr;
    return CLR_CAT_OK;
}

int CLRGetScannerMfgCount(const CLRProfileCatalog* c) { return c ? c->scannerCount : 0; }
int CLRGetMonitorMfgCount(const CLRProfileCatalog* c) { return c ? c->monitorCount : 0; }
int CLRGetPrinterMfgCount(const CLRProfileCatalog* c, int deviceClass) {
    if (!c) return 0;
    return deviceClass == CLR_CLASS_COMPOSITE ? c->compositeCount : c->separationsCount;
}

const CLRProfileMfg* CLRGetProfileMfg(const CLRProfileCatalog* c, int deviceClass, int mfgIndex) {
    if (!c) return nullptr;
    int32_t count = 0;
    const CLRProfileMfg* list = List(c, deviceClass, &count);
    return list && mfgIndex >= 0 && mfgIndex < count ? &list[mfgIndex] : nullptr;
}

int CLRGetProfileModelCount(const CLRProfileCatalog* c, int deviceClass, int mfgIndex, int* countOut) {
    const CLRProfileMfg* mfg = CLRGetProfileMfg(c, deviceClass, mfgIndex);
    if (!mfg || !countOut) return CLR_CAT_NONE;
    *countOut = mfg->modelCount;
    return CLR_CAT_OK;
}

void CLRGetScannerProfileText(const CLRProfileCatalog* c, int mfgIndex, int modelIndex, char* mfgText,
                              char* modelText) {
    if (!mfgText || !modelText) return;
    mfgText[0] = modelText[0] = 0;
    const int count = CLRGetScannerMfgCount(c);
    if (mfgIndex == CLR_CAT_NO_PROFILE_INDEX) {
        CopyBounded(mfgText, CLR_PATH_SIZE, LoadStr(IDS_CLR_CAT_UNKNOWN));
        CopyBounded(modelText, CLR_PATH_SIZE, LoadStr(IDS_CLR_CAT_UNCALIBRATED));
    } else if (mfgIndex == -2 && modelIndex == -2) {
        CopyBounded(mfgText, CLR_PATH_SIZE, CLRGetDeviceClassName(CLR_CLASS_SCANNER));
        CopyBounded(modelText, CLR_PATH_SIZE, LoadStr(IDS_CLR_CAT_UNKNOWN));
    } else if (mfgIndex >= 0 && mfgIndex < count) {
        const CLRProfileMfg& mfg = c->scanners[mfgIndex];
        CopyBounded(mfgText, CLR_PATH_SIZE, mfg.manufacturer);
        if (modelIndex >= 0 && modelIndex < mfg.modelCount)
            CopyBounded(modelText, CLR_PATH_SIZE, mfg.models[modelIndex].model);
    } else if (mfgIndex == count) {
        CopyBounded(mfgText, CLR_PATH_SIZE, LoadStr(IDS_CLR_CAT_OTHER));
    } else if (mfgIndex == count + 1) {
        CopyBounded(mfgText, CLR_PATH_SIZE, LoadStr(IDS_CLR_CAT_CUSTOM));
    }
}

const char* CLRGetDeviceClassName(int deviceClass) {
    if (deviceClass == CLR_CLASS_COMPOSITE) return LoadStr(IDS_CLR_CLASS_COMPOSITE);
    if (deviceClass == CLR_CLASS_SEPARATIONS) return LoadStr(IDS_CLR_CLASS_SEPARATIONS);
    return LoadStr(IDS_CLR_CLASS_DEVICE);
}

void CLRForgetCatalogFirstCallForTesting() { g_firstCallDone = false; }
