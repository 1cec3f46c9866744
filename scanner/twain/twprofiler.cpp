/*
 * Probes an open source for its feeder, flatbed, bed sizes, resolutions, pixel types and layout,
 * and keeps the findings in a profile file section named after the source's identity. Run is the
 * writing path: a crash check, a copy of the file, the tests in fixed order with a Mark before
 * each, then WriteProfile or, on a cancel, PutFileBack. IsProfileFor is the reading path and takes
 * in what WriteProfile stored. The tests share the result members and m_grade, which starts at 3,
 * drops to 2 when defaults replace missing answers and to 1 when a test fails.
 */
#include "scanner/twain/twprofiler.h"
#include "platform/afx/afxhandle.h"
#include "platform/twain/twitem.h"
#include "scanner/twain/profilename.h"
#include "scanner/twain/twcontainer.h"
#include "shared/dialogs/sharedcfg.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kFileName[] = "twntest.cfg";
const char kVersionText[] = "Version 8";
const char kScanTypeOnly[] = "ScanTypeOnly";
const int kTextBuffer = 256;
// A profile file larger than this is not kept for a cancel to put back.
const DWORD kLargestKeptFile = 16u << 20;

// A text field of an identity, at most 33 characters whatever the field holds.
std::string Field(const TW_STR32& text) { return std::string(text, strnlen(text, sizeof text - 1)); }

// The version is part of the name, so another version of the same driver has its own section.
// Texts A, B and C with version 2.1 give "ABC,2.1" before cleaning; the prefix is put in front of
// the cleaned name.
std::string SectionName(const char* prefix, const TW_IDENTITY& id) {
    char numbers[32];
    snprintf(numbers, sizeof numbers, ",%d.%d", (int)id.Version.MajorNum, (int)id.Version.MinorNum);
    std::string name = Field(id.Manufacturer) + Field(id.ProductFamily) + Field(id.ProductName) + numbers;
    return prefix + std::string(CleanSectionName(name.c_str()).GetString());
}

std::string ReadText(const std::string& section, const char* key, const char* def) {
    char text[kTextBuffer] = "";
    GetPrivateProfileStringA(section.c_str(), key, def, text, sizeof text, TwainTestFilePath().c_str());
    return text;
}

// The default is a text that the file is not expected to hold, so getting it back means that the
// key is absent. A key with an empty value counts as present.
bool HasKey(const std::string& section, const char* key) {
    const char kMissing[] = "\x01missing";
    return ReadText(section, key, kMissing) != kMissing;
}

int ReadInt(const std::string& section, const char* key, int def) {
    return (int)GetPrivateProfileIntA(section.c_str(), key, def, TwainTestFilePath().c_str());
}

// A missing key and a text that is no number both give 0.
float ReadFloat(const std::string& section, const char* key) {
    std::string text = ReadText(section, key, "");
    return text.empty() ? 0.0f : (float)atof(text.c_str());
}

void WriteText(const std::string& section, const char* key, const char* value) {
    WritePrivateProfileStringA(section.c_str(), key, value, TwainTestFilePath().c_str());
}

void WriteInt(const std::string& section, const char* key, int value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    WriteText(section, key, text);
}

void WriteFloat(const std::string& section, const char* key, float value) {
    char text[64];
    snprintf(text, sizeof text, "%f", (double)value);
    WriteText(section, key, text);
}

// With a null key the Windows function removes the whole section.
void DeleteSection(const std::string& section) {
    WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, TwainTestFilePath().c_str());
}

// One number of a query.
bool QueryNumber(CTwDataSource& ds, TW_UINT16 cap, TW_UINT16 msg, float* value) {
    CTwCapability answer;
    if (!ds.GetCapability(answer, cap, msg)) return false;
    CContainerFloat v(msg);
    if (!v.Crack(answer.Container())) return false;
    *value = v.Value();
    return true;
}

bool AnswerIsOneValue(const CTwCapability& answer) {
    return answer.Container() && answer.Container()->GetContainerType() == TWON_ONEVALUE;
}

bool Contains(const CContainerLongArray& list, long v) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == v) return true;
    return false;
}

}  // namespace

std::string TwainTestFilePath() {
    char dir[MAX_PATH + 1] = "";
    GetConfigDir(dir, sizeof dir);
    std::string path = dir;
    if (path.empty()) return kFileName;
    // A drive root has three characters and ends in a backslash already.
    if (path.size() > 3 && path.back() != '\\') path += '\\';
    return path + kFileName;
}

std::string TwProfileSectionName(const TW_IDENTITY& id) { return SectionName("", id); }
std::string TwCrashSectionName(const TW_IDENTITY& id) { return SectionName("CrashKey", id); }

// ---- CTwProfiler -------------------------------------------------------------------

CTwProfiler::CTwProfiler() {
    Reset();
    m_source = new CTwDataSource;
    m_scanType = 0;
    m_runUnderWay = 0;
}

CTwProfiler::~CTwProfiler() { delete m_source; }

// Leaves the kept copy of the file and m_fileLeft alone; Run sets those itself.
void CTwProfiler::Reset() {
    m_backColor = 1;
    m_hasFeeder = m_hasFlatbed = m_feederSelected = m_scanType = 0;
    m_feederWidth = m_feederHeight = m_flatbedWidth = m_flatbedHeight = 0;
    m_feederOptX = m_feederOptY = m_flatbedOptX = m_flatbedOptY = 0;
    m_largestRes = m_smallestRes = 0;
    m_grade = 0;
    m_identity = {};
    m_pixelTypesDiffer = m_resolutionsDiffer = m_runUnderWay = 0;
    m_cancelled = 0;
}

void CTwProfiler::GetDefaultOpticalResolution(float& x, float& y) { x = y = 120; }

void CTwProfiler::GetDefaultBedSize(float& width, float& height) {
    width = 8.5f;
    height = 14;
}

// True means that the test may go on. A missing default or a failed reset is tolerated, while a
// failed MSG_GET, MSG_GETCURRENT or MSG_SET ends the test. The three hooks below answer through
// this one.
bool CTwProfiler::OnLayoutTestFailure(TW_UINT16 msg) { return msg == MSG_GETDEFAULT || msg == MSG_RESET; }
bool CTwProfiler::OnResolutionTestFailure(TW_UINT16 msg) { return OnLayoutTestFailure(msg); }
bool CTwProfiler::OnTestFailure(TW_UINT16 msg) { return OnLayoutTestFailure(msg); }
bool CTwProfiler::OnPixelTypeTestFailure(TW_UINT16 msg) { return OnLayoutTestFailure(msg); }

// Fills in sizes and resolutions that are still 0. A resolution above 600 is replaced too: 1200
// becomes 200, while 600 stays. Only units found present are touched.
void CTwProfiler::FillDefaults() {
    auto fix = [](float& w, float& h, float& ox, float& oy) {
        if (w == 0) w = 8.5f;
        if (h == 0) h = 14;
        if (ox == 0 || ox > 600) ox = 200;
        if (oy == 0 || oy > 600) oy = 200;
    };
    if (m_hasFeeder) fix(m_feederWidth, m_feederHeight, m_feederOptX, m_feederOptY);
    if (m_hasFlatbed) fix(m_flatbedWidth, m_flatbedHeight, m_flatbedOptX, m_flatbedOptY);
}

float CTwProfiler::MinNonZeroValueOf(const CContainerFloatArray& list) {
    if (list.GetSize() == 0) return 0;
    float v = list.GetAt(0);
    for (int i = 1; i < list.GetSize(); ++i)
        if (list.GetAt(i) < v && list.GetAt(i) != 0) v = list.GetAt(i);
    return v;
}

float CTwProfiler::MaxValueOf(const CContainerFloatArray& list) {
    if (list.GetSize() == 0) return 0;
    float v = list.GetAt(0);
    for (int i = 1; i < list.GetSize(); ++i) v = std::max(v, list.GetAt(i));
    return v;
}

// Notes the step about to run. If the process dies in it, the note stays in the file and
// CheckCrash finds it at the next run; a run that ends normally deletes it.
void CTwProfiler::Mark(const char* step) {
    if (!m_fileLeft) WriteText(TwCrashSectionName(m_identity), "TestNum", step);
}

void CTwProfiler::DeleteCrashSection() { DeleteSection(TwCrashSectionName(m_identity)); }

// Answer 2 gives up testing this source: a profile of grade 1 is written and Run returns at once.
// After any other answer the run starts as if no note had been found.
int CTwProfiler::CheckCrash() {
    if (!HasKey(TwCrashSectionName(m_identity), "TestNum")) return 0;
    if (AskAfterCrash() != 2) return 0;
    m_grade = 1;
    WriteProfile();
    m_runUnderWay = 0;
    return 1;
}

void CTwProfiler::WriteScanTypeOnly() {
    std::string section = TwProfileSectionName(m_identity);
    // ScanTypeOnly marks a section whose tests are not finished, and Run removes it before writing
    // the full profile. Once the file has been left as found, nothing is written here and the scan
    // type comes from what the file holds.
    if (!m_fileLeft) {
        WriteText(section, kScanTypeOnly, "1");
        WriteInt(section, "ScanType", GetScanType());
    }
    // Limits the value to 0 to 3: a 7 in the file becomes 3 and a -1 becomes 0.
    m_scanType = std::min(3, std::max(0, ReadInt(section, "ScanType", 0)));
}

// Ends in one of three ways: Missing when there was no file, Bytes when the whole content was
// read, and Unknown otherwise. With Unknown, PutFileBack neither deletes nor rewrites the file,
// since its former content is not known.
void CTwProfiler::KeepFileAsFound() {
    m_found = Found::Unknown;
    m_fileBefore.clear();
    const std::string path = TwainTestFilePath();
    CFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) m_found = Found::Missing;
        return;
    }
    DWORD high = 0;
    DWORD size = GetFileSize(file.Get(), &high);
    if (size != INVALID_FILE_SIZE && high == 0 && size <= kLargestKeptFile) {
        m_fileBefore.resize(size);
        DWORD got = 0;
        // An empty file counts as read in full. It is tested first because an empty buffer has no
        // first element to point to.
        if (size == 0 || (ReadFile(file.Get(), &m_fileBefore[0], size, &got, nullptr) && got == size))
            m_found = Found::Bytes;
    }
    if (m_found != Found::Bytes) m_fileBefore.clear();
}

// For an end in the middle of a run. The crash section is deleted after the file is put back,
// because the file as found may itself hold one from an earlier crash. m_fileLeft then keeps Mark,
// WriteScanTypeOnly and the closing step of Run from touching the file again.
void CTwProfiler::LeaveFileAsFound() {
    if (!m_runUnderWay || m_found == Found::Unknown) return;
    PutFileBack();
    DeleteCrashSection();
    m_fileLeft = true;
}

void CTwProfiler::PutFileBack() {
    const std::string path = TwainTestFilePath();
    if (m_found == Found::Missing) {
        // There was no file before, so the one that the run created is removed.
        DeleteFileA(path.c_str());
    } else if (m_found == Found::Bytes) {
        // CREATE_ALWAYS empties the file first, so nothing written during the run is left behind
        // the old bytes, and a file that was empty becomes empty again.
        CFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD put = 0;
        if (file && !m_fileBefore.empty())
            WriteFile(file.Get(), m_fileBefore.data(), (DWORD)m_fileBefore.size(), &put, nullptr);
    }
    // The profile functions may answer from their copy of the file they
    // wrote last (Wine's do): the next read must see the file.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

int CTwProfiler::ReadScanTypeOnly() {
    return HasKey(TwProfileSectionName(m_identity), kScanTypeOnly) ? 1 : 0;
}

bool CTwProfiler::SourceOpen() const { return m_source && CTwDsm::GetState() >= 4; }

// The hook's answer is worked out before this method runs, so a cancel or a closed source that
// came about during the hook is noticed here and stops the test.
bool CTwProfiler::GoOnAfter(bool answer) { return answer && !IsCancelled() && SourceOpen(); }

// A run that goes on after its source was closed under it (the program's
// end) sends nothing more.
int CTwProfiler::SetFeeder(bool on) {
    if (!SourceOpen()) return 0;
    int ok = m_source->SetOneValue(CAP_FEEDERENABLED, TWTY_BOOL, on ? 1 : 0);
    m_feederSelected = on ? 1 : 0;
    return ok;
}

int CTwProfiler::ReadFeeder(long* value) {
    return SourceOpen() && m_source->GetCurrentLong(CAP_FEEDERENABLED, value);
}

int CTwProfiler::SetPixelType(long type) {
    if (!SourceOpen()) return 0;
    return m_source->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, (TW_UINT16)type);
}

// Returns 1 on every way out; the outcome is in m_grade and m_cancelled. The source must be open,
// since the feeder and pixel type steps send nothing otherwise.
int CTwProfiler::Run(const TW_IDENTITY& source) {
    Reset();
    m_grade = 3;
    m_identity = source;
    m_runUnderWay = 1;
    m_found = Found::Unknown;
    m_fileLeft = false;
    if (CheckCrash()) return 1;
    // Must come before the first Mark, or the copy would hold the notes of this very run and a
    // cancel would bring them back.
    KeepFileAsFound();
    Mark("Start");
    AskStart();
    WriteScanTypeOnly();
    BeginProgress();
    bool complete = false;
    // Latches a cancel in m_cancelled, so that the code after the tests still sees it.
    auto poll = [&] {
        if (IsCancelled()) m_cancelled = 1;
        return m_cancelled != 0;
    };
    // The loop runs once; it exists so that break can skip the remaining tests. complete then
    // stays false, no profile is written, and the progress display and the file are still tidied
    // up below.
    do {
        if (IsCancelled()) {
            m_grade = 0;
            m_cancelled = 1;
            break;
        }
        // Read before TestFeeders switches the feeder on and off, so that the setting can be
        // restored after the tests.
        long feederBefore = 0;
        bool remembered = ReadFeeder(&feederBefore) != 0;
        // The sizes and frames below are taken as inches, as the default bed of 8.5 by 14 is, so
        // the unit is set before anything is measured.
        m_source->SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
        SetProgress(13, 0);
        Mark("AdfTest");
        if (poll()) break;
        TestFeeders();
        if (m_hasFlatbed) {
            // The same capabilities are asked for both units, so the feeder is switched off for
            // the flatbed's answers and on for its own.
            if (m_hasFeeder) SetFeeder(false);
            SetProgress(26, 3);
            Mark("NativeFB");
            if (poll()) break;
            TestNativeResolution(m_flatbedOptX, m_flatbedOptY);
            SetProgress(39, 4);
            Mark("PhysicalFB");
            if (poll()) break;
            TestPhysicalSize(m_flatbedWidth, m_flatbedHeight);
        }
        if (m_hasFeeder) {
            SetFeeder(true);
            SetProgress(52, 1);
            Mark("NativeAdf");
            if (poll()) break;
            TestNativeResolution(m_feederOptX, m_feederOptY);
            SetProgress(65, 2);
            Mark("PhysicalAdf");
            if (poll()) break;
            TestPhysicalSize(m_feederWidth, m_feederHeight);
        } else {
            // TestFeeders leaves at least one unit present, so a missing one can take over the
            // values of the other and both sets are filled.
            m_feederOptX = m_flatbedOptX;
            m_feederOptY = m_flatbedOptY;
            m_feederWidth = m_flatbedWidth;
            m_feederHeight = m_flatbedHeight;
        }
        if (!m_hasFlatbed) {
            m_flatbedOptX = m_feederOptX;
            m_flatbedOptY = m_feederOptY;
            m_flatbedWidth = m_feederWidth;
            m_flatbedHeight = m_feederHeight;
        }
        SetProgress(78, 5);
        Mark("PixTypeTest");
        if (poll()) break;
        // Each of the three tests runs only when the one before it passed. A failure does not stop
        // the run: complete still becomes true and a profile of grade 1 is written.
        bool failed = !TestPixelTypes();
        if (!failed) {
            Mark("ResTest");
            if (poll()) break;
            failed = !TestResolutions();
        }
        if (!failed) {
            SetProgress(100, 7);
            Mark("LayoutTest");
            if (poll()) break;
            failed = !TestLayout();
        }
        if (failed) m_grade = 1;
        if (m_hasFeeder) {
            // Back to the value found at the start (off when none was read).
            SetFeeder(remembered && feederBefore != 0);
        }
        // A cancel while the last test ran, or while its failure was shown,
        // stops the run before anything is written.
        if (poll()) break;
        complete = true;
    } while (false);
    EndProgress();
    if (complete) {
        if (m_grade != 1) {
            Mark("ScanTest");
            int scanned = RunScanTest();
            // A scan the user stopped is a cancel, not a failed scan.
            if (IsCancelled())
                m_cancelled = 1;
            else if (!scanned && !IgnoreScanFailure())
                m_grade = 1;
        }
        if (!m_cancelled) {
            std::string section = TwProfileSectionName(m_identity);
            // The scan type is taken from the file once more before the section goes. Deleting the
            // section removes the ScanTypeOnly mark and any keys of an older profile, which
            // WriteProfile might not overwrite.
            if (HasKey(section, kScanTypeOnly)) {
                m_scanType = ReadInt(section, "ScanType", m_scanType);
                DeleteSection(section);
            }
            FillDefaults();
            WriteProfile();
        }
    }
    // A file already left as it was found (the program's forced end) is not
    // written again: a later write could be cut short by the process's end.
    if (!m_fileLeft) {
        // The crash section goes last, since the restored file may contain one.
        if (m_cancelled) PutFileBack();
        DeleteCrashSection();
    }
    m_runUnderWay = 0;
    return 1;
}

// Switches the feeder on and off and believes the value read back, not the source's return code
// alone. A source with only a feeder accepts "off" but still reads 1, so it gets no flatbed; one
// with only a flatbed accepts "on" but reads 0. When a read fails, last keeps the earlier reading.
int CTwProfiler::TestFeeders() {
    long last = 0;
    auto readBack = [&] {
        long v = 0;
        if (ReadFeeder(&v)) last = v;
    };
    if (SetFeeder(true)) {
        readBack();
        if (last != 0) {
            m_hasFeeder = 1;
        } else {
            SetFeeder(false);
            m_hasFeeder = 0;
        }
    }
    if (SetFeeder(false)) {
        readBack();
        if (last != 0) {
            // The feeder cannot be switched off.
            SetFeeder(false);
            m_hasFlatbed = 0;
        } else {
            m_hasFlatbed = 1;
        }
    }
    m_feederSelected = 0;
    // A source that refuses the feeder capability altogether ends up here and is taken as a plain
    // flatbed.
    if (!m_hasFeeder && !m_hasFlatbed) m_hasFlatbed = 1;
    return 1;
}

void CTwProfiler::TestNativeResolution(float& x, float& y) {
    x = y = 0;
    // A resolution of 0 or less is one the source does not know.
    if (QueryNumber(*m_source, ICAP_XNATIVERESOLUTION, MSG_GET, &x) &&
        QueryNumber(*m_source, ICAP_YNATIVERESOLUTION, MSG_GET, &y) && x > 0 && y > 0)
        return;
    // A replaced value lowers the grade to 2, but a grade of 1 is never raised. Both axes are
    // replaced even when only one of them failed.
    if (m_grade == 3 || m_grade == 0) m_grade = 2;
    GetDefaultOpticalResolution(x, y);
}

void CTwProfiler::TestPhysicalSize(float& width, float& height) {
    width = height = 0;
    // A size of 0 or less is one the source does not know: it would give
    // the test scan no frame and the settings no bed.
    if (QueryNumber(*m_source, ICAP_PHYSICALWIDTH, MSG_GET, &width) &&
        QueryNumber(*m_source, ICAP_PHYSICALHEIGHT, MSG_GET, &height) && width > 0 && height > 0)
        return;
    if (m_grade == 3 || m_grade == 0) m_grade = 2;
    GetDefaultBedSize(width, height);
}

// The feeder is off for the first round, so with both units present that list is the flatbed's;
// the feeder's list is fetched afterwards and compared with it.
int CTwProfiler::TestPixelTypes() {
    if (m_hasFlatbed && m_hasFeeder) SetFeeder(false);
    CContainerLongArray flatbed;
    const TW_UINT16 msgs[] = {MSG_GET, MSG_GETDEFAULT, MSG_GETCURRENT};
    for (TW_UINT16 msg : msgs) {
        CTwCapability answer;
        if (!m_source->GetCapability(answer, ICAP_PIXELTYPE, msg)) {
            if (!GoOnAfter(OnPixelTypeTestFailure(msg))) return 0;
            continue;
        }
        if (msg == MSG_GET) flatbed.Crack(answer.Container());
        // GetCapability falls back to MSG_GET, so the answer may be a list or an enumeration. The
        // current item is then picked out and set outright.
        if (msg == MSG_GETCURRENT && !AnswerIsOneValue(answer)) {
            CContainerLong current(MSG_GETCURRENT);
            if (!current.Crack(answer.Container()) || !SetPixelType(current.Value()))
                if (!GoOnAfter(OnPixelTypeTestFailure(MSG_SET))) return 0;
        }
    }
    m_pixelTypesDiffer = 0;
    if (m_hasFeeder && m_hasFlatbed) {
        SetFeeder(true);
        CTwCapability answer;
        CContainerLongArray feeder;
        if (!m_source->GetCapability(answer, ICAP_PIXELTYPE, MSG_GET)) {
            if (!GoOnAfter(OnPixelTypeTestFailure(MSG_GET))) return 0;
        } else {
            feeder.Crack(answer.Container());
            // The order does not matter: lists 0, 1, 2 and 2, 0, 1 agree, while 0, 1 and 0, 2
            // differ although their sizes are equal.
            bool differ = feeder.GetSize() != flatbed.GetSize();
            for (int i = 0; i < feeder.GetSize() && !differ; ++i)
                if (!Contains(flatbed, feeder[i])) differ = true;
            m_pixelTypesDiffer = differ ? 1 : 0;
        }
    }
    return 1;
}

// Checks whether the resolutions offered depend on the pixel type. The list of the first type is
// the reference; each further type is set and its list compared. The smallest and largest
// resolutions are gathered on the way.
int CTwProfiler::TestResolutions() {
    SetProgress(0, 6);
    CContainerLongArray types;
    long original = 0;
    bool haveOriginal = false;
    {
        CTwCapability answer;
        if (m_source->GetCapability(answer, ICAP_PIXELTYPE, MSG_GET)) types.Crack(answer.Container());
        CTwCapability current;
        if (m_source->GetCapability(current, ICAP_PIXELTYPE, MSG_GETCURRENT)) {
            CContainerLong v(MSG_GETCURRENT);
            haveOriginal = v.Crack(current.Container()) != 0;
            original = v.Value();
            if (!AnswerIsOneValue(current) && types.GetSize() > 0) SetPixelType(types[0]);
        }
    }
    // Each pixel type is set in turn below; the type found here comes back
    // on every way out.
    struct Restore {
        CTwProfiler* self;
        bool have;
        long type;
        ~Restore() {
            if (have) self->SetPixelType(type);
        }
    } restore{this, false, original};
    // The reference list is that of the first type of the list.
    if (types.GetSize() > 0) {
        // Armed only when the type list is not empty, because only then is the pixel type changed.
        // Without a readable original there is nothing to restore.
        restore.have = haveOriginal;
        SetPixelType(types[0]);
    }
    CContainerFloatArray reference;
    const TW_UINT16 msgs[] = {MSG_GET, MSG_GETDEFAULT, MSG_GETCURRENT};
    float current = 0;
    for (TW_UINT16 msg : msgs) {
        CTwCapability answer;
        if (!m_source->GetCapability(answer, ICAP_XRESOLUTION, msg)) {
            if (!GoOnAfter(OnResolutionTestFailure(msg))) return 0;
            continue;
        }
        if (msg == MSG_GET) reference.Crack(answer.Container());
        if (msg == MSG_GETCURRENT) {
            CContainerFloat v(MSG_GETCURRENT);
            if (v.Crack(answer.Container())) current = v.Value();
        }
    }
    // Writes the current resolution back to see whether the source takes a set.
    if (!m_source->SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, CTwFix32(current).Raw()) &&
        !GoOnAfter(OnResolutionTestFailure(MSG_SET)))
        return 0;
    m_resolutionsDiffer = 0;
    if (reference.GetSize() == 0) {
        // Without a reference list there is nothing to compare, so this counts as a failed
        // MSG_GET. If the hook lets the run go on, m_resolutionsDiffer stays 0.
        if (!GoOnAfter(OnResolutionTestFailure(MSG_GET))) return 0;
        return 1;
    }
    m_smallestRes = MinNonZeroValueOf(reference);
    m_largestRes = MaxValueOf(reference);
    int n = reference.GetSize();
    int count = types.GetSize();
    // Starts at 1, since type 0 supplied the reference.
    for (int i = 1; i < count; ++i) {
        SetPixelType(types[i]);
        CContainerFloatArray list;
        CTwCapability answer;
        if (m_source->GetCapability(answer, ICAP_XRESOLUTION, MSG_GET)) list.Crack(answer.Container());
        if (list.GetSize() > 0) {
            float lo = MinNonZeroValueOf(list), hi = MaxValueOf(list);
            // Taken before the comparison, so the list that ends the loop still counts. A lo of 0
            // is ignored, and a smallest value that is still 0 is replaced.
            if (lo != 0 && (m_smallestRes == 0 || lo < m_smallestRes)) m_smallestRes = lo;
            m_largestRes = std::max(m_largestRes, hi);
        }
        // One difference settles the question: the types after this one are not asked.
        if (list.GetSize() != n) {
            m_resolutionsDiffer = 1;
            return 1;
        }
        for (int j = 0; j < n; ++j) {
            bool found = false;
            for (int k = 0; k < list.GetSize() && !found; ++k) found = list.GetAt(k) == reference.GetAt(j);
            if (!found) {
                m_resolutionsDiffer = 1;
                return 1;
            }
            // With 4 resolutions and 3 types, i = 1 and j = 2 give (2 + 4) / 12, which is 50
            // percent.
            SetProgress((int)((double)(j + n * i) / ((double)n * count) * 100), 6);
        }
    }
    return 1;
}

int CTwProfiler::TestLayout() {
    // Asks for the whole measured bed as the frame and takes what the source makes of it as the
    // true size. If 8.5 by 14 is asked for and 8.5 by 11 is read back, the height becomes 11. A
    // frame that does not start at 0, 0 counts as a failed query and leaves the size as it was.
    auto bed = [&](bool feeder, float& width, float& height) {
        SetFeeder(feeder);
        TW_IMAGELAYOUT layout = {};
        if (!m_source->GetImageLayout(&layout)) return GoOnAfter(OnLayoutTestFailure(MSG_GET));
        layout.Frame.Left = TwToFix32(0);
        layout.Frame.Top = TwToFix32(0);
        layout.Frame.Right = TwToFix32(width);
        layout.Frame.Bottom = TwToFix32(height);
        // The result is not checked here, because the frame read back next shows what the source
        // accepted.
        m_source->SetImageLayout(&layout);
        if (!m_source->GetImageLayout(&layout)) return GoOnAfter(OnLayoutTestFailure(MSG_GET));
        double left = TwFromFix32(layout.Frame.Left), top = TwFromFix32(layout.Frame.Top);
        if (left != 0 || top != 0) return GoOnAfter(OnLayoutTestFailure(MSG_GET));
        width = (float)(TwFromFix32(layout.Frame.Right) - left);
        height = (float)(TwFromFix32(layout.Frame.Bottom) - top);
        m_source->SetImageLayout(&layout);
        return true;
    };
    if (m_hasFeeder && !bed(true, m_feederWidth, m_feederHeight)) return 0;
    if (m_hasFlatbed && !bed(false, m_flatbedWidth, m_flatbedHeight)) return 0;
    return 1;
}

// A grade of 1 stores only the version, the grade and the scan type, since the measurements are
// incomplete. Callers must have set m_identity, which names the section.
void CTwProfiler::WriteProfile() {
    std::string s = TwProfileSectionName(m_identity);
    WriteText(s, "Version", kVersionText);
    WriteInt(s, "Grade", m_grade);
    WriteInt(s, "ScanType", m_scanType);
    if (m_grade == 1) return;
    WriteInt(s, "PixAdf", m_pixelTypesDiffer);
    WriteInt(s, "ResPix", m_resolutionsDiffer);
    WriteInt(s, "HasAdf", m_hasFeeder);
    WriteInt(s, "HasFB", m_hasFlatbed);
    if (m_hasFeeder) {
        WriteFloat(s, "AdfMaxX", m_feederWidth);
        WriteFloat(s, "AdfMaxY", m_feederHeight);
        WriteFloat(s, "AdfOptX", m_feederOptX);
        WriteFloat(s, "AdfOptY", m_feederOptY);
    }
    if (m_hasFlatbed) {
        WriteFloat(s, "FBMaxX", m_flatbedWidth);
        WriteFloat(s, "FBMaxY", m_flatbedHeight);
        WriteFloat(s, "FBOptX", m_flatbedOptX);
        WriteFloat(s, "FBOptY", m_flatbedOptY);
        WriteInt(s, "BackColor", m_backColor);
    }
}

// Returns 0 before changing any member when the grade is missing or the version text is not
// exactly the current one. After a profile of grade 1 both unit flags read -1 and the sizes 0, so
// m_grade has to be looked at first.
int CTwProfiler::ReadProfile() {
    std::string s = TwProfileSectionName(m_identity);
    if (ReadInt(s, "Grade", -1) == -1) return 0;
    if (ReadText(s, "Version", "") != kVersionText) return 0;
    m_grade = (TW_UINT16)ReadInt(s, "Grade", -1);
    m_pixelTypesDiffer = ReadInt(s, "PixAdf", -1);
    m_resolutionsDiffer = ReadInt(s, "ResPix", -1);
    m_hasFeeder = ReadInt(s, "HasAdf", -1);
    m_hasFlatbed = ReadInt(s, "HasFB", -1);
    m_scanType = ReadInt(s, "ScanType", 0);
    if (m_hasFlatbed != 0) {
        m_flatbedWidth = ReadFloat(s, "FBMaxX");
        m_flatbedHeight = ReadFloat(s, "FBMaxY");
        m_flatbedOptX = ReadFloat(s, "FBOptX");
        m_flatbedOptY = ReadFloat(s, "FBOptY");
        m_backColor = ReadInt(s, "BackColor", -1);
    }
    if (m_hasFeeder != 0) {
        m_feederWidth = ReadFloat(s, "AdfMaxX");
        m_feederHeight = ReadFloat(s, "AdfMaxY");
        m_feederOptX = ReadFloat(s, "AdfOptX");
        m_feederOptY = ReadFloat(s, "AdfOptY");
    } else {
        m_feederWidth = m_flatbedWidth;
        m_feederHeight = m_flatbedHeight;
        m_feederOptX = m_flatbedOptX;
        m_feederOptY = m_flatbedOptY;
    }
    if (m_hasFlatbed == 0) {
        m_flatbedWidth = m_feederWidth;
        m_flatbedHeight = m_feederHeight;
        m_flatbedOptX = m_feederOptX;
        m_flatbedOptY = m_feederOptY;
    }
    return 1;
}

// Makes the members describe the given source, from memory if they already do, else from the file.
// While a run is under way it answers 1 without looking at source, because a Reset would wipe the
// findings gathered so far.
int CTwProfiler::IsProfileFor(const TW_IDENTITY& source) {
    if (m_runUnderWay) return 1;
    // The whole record is compared, Id included; a mismatch costs only a fresh read of the file.
    if (memcmp(&m_identity, &source, sizeof source) == 0 && !ReadScanTypeOnly()) return 1;
    Reset();
    m_identity = source;
    if (ReadProfile()) return 1;
    // Clears m_identity as well. Otherwise the next call for this source would match in memory and
    // report a profile that was never read.
    Reset();
    return 0;
}
