// The capability profiler: finds out once per scanner what its data source
// can really do (feeder and flatbed, their sizes and optical resolutions,
// whether pixel types differ between the beds and resolutions between the
// pixel types, whether a layout of the whole bed is taken), lets a subclass
// make a test scan, and keeps the result in the profile file "twntest.cfg"
// of the configuration directory, one section per source identity.
//
// Drivers may kill the process while they are probed: before each step the
// step's name goes into a crash section of the same file, which the end of a
// run deletes. A crash section found at the start of a run is a run that
// died; AskAfterCrash decides whether to probe again.
//
// A cancelled run (at any step, in the test scan too) writes nothing: the
// file is left byte for byte as the run found it.
#pragma once
#include "platform/twain/twain.h"
#include "scanner/twain/twdatasource.h"
#include <string>

// The profile file's path: the configuration directory and "twntest.cfg",
// or the bare name when there is no configuration directory.
std::string TwainTestFilePath();
// "<Manufacturer><ProductFamily><ProductName>,<major>.<minor>" and the same
// after "CrashKey", each text bounded to 33 characters and the name made fit
// to stand as a section (CleanSectionName).
std::string TwProfileSectionName(const TW_IDENTITY& id);
std::string TwCrashSectionName(const TW_IDENTITY& id);

class CTwProfiler {
public:
    CTwProfiler();
    virtual ~CTwProfiler();
    CTwProfiler(const CTwProfiler&) = delete;
    CTwProfiler& operator=(const CTwProfiler&) = delete;

    virtual void GetDefaultOpticalResolution(float& x, float& y);
    virtual void GetDefaultBedSize(float& width, float& height);
    // Whether to go on after the TWAIN message msg failed.
    virtual bool OnLayoutTestFailure(TW_UINT16 msg);
    virtual bool OnResolutionTestFailure(TW_UINT16 msg);
    virtual bool OnTestFailure(TW_UINT16 msg);
    virtual bool OnPixelTypeTestFailure(TW_UINT16 msg);
    virtual int IgnoreScanFailure() { return 0; }
    virtual int IsCancelled() { return 0; }
    virtual void BeginProgress() {}
    virtual void SetProgress(int percent, int step) {}
    virtual void EndProgress() {}
    // 0: test again; 2: skip the scanner with a minimal profile.
    virtual int AskAfterCrash() { return 2; }
    virtual void FillDefaults();
    virtual int GetScanType() { return 0; }
    virtual int RunScanTest() { return 1; }
    virtual void AskStart() {}

    // Profiles the open source (state 4); always 1.
    int Run(const TW_IDENTITY& source);
    // Whether the profile in memory is the source's or can be read for it.
    int IsProfileFor(const TW_IDENTITY& source);
    void Reset();
    int ReadProfile();
    void WriteProfile();
    // Whether the profile section holds the trace of an unfinished run.
    int ReadScanTypeOnly();
    // For a process that is about to end during a run (one of the run's
    // messages led here): the file as the run found it, without the run's
    // crash trace, as a cancel leaves it. Nothing before the run's first
    // write (a crash question still open keeps its trace).
    void LeaveFileAsFound();

    int GetBackColor() const { return m_backColor; }
    int HasFeeder() const { return m_hasFeeder; }
    int HasFlatbed() const { return m_hasFlatbed; }
    int IsFeederSelected() const { return m_feederSelected; }
    int GetStoredScanType() const { return m_scanType; }
    float FeederWidth() const { return m_feederWidth; }
    float FeederHeight() const { return m_feederHeight; }
    float FlatbedWidth() const { return m_flatbedWidth; }
    float FlatbedHeight() const { return m_flatbedHeight; }
    float FeederOpticalX() const { return m_feederOptX; }
    float FeederOpticalY() const { return m_feederOptY; }
    float FlatbedOpticalX() const { return m_flatbedOptX; }
    float FlatbedOpticalY() const { return m_flatbedOptY; }
    float LargestResolution() const { return m_largestRes; }
    float SmallestResolution() const { return m_smallestRes; }
    TW_UINT16 GetGrade() const { return m_grade; }
    const TW_IDENTITY& GetIdentity() const { return m_identity; }
    int PixelTypesDiffer() const { return m_pixelTypesDiffer; }
    int ResolutionsDiffer() const { return m_resolutionsDiffer; }
    int IsRunUnderWay() const { return m_runUnderWay; }
    int WasCancelled() const { return m_cancelled; }
    CTwDataSource* GetDataSource() { return m_source; }

protected:
    int TestFeeders();
    void TestNativeResolution(float& x, float& y);
    void TestPhysicalSize(float& width, float& height);
    int TestPixelTypes();
    int TestResolutions();
    int TestLayout();
    static float MinNonZeroValueOf(const class CContainerFloatArray& list);
    static float MaxValueOf(const class CContainerFloatArray& list);

    int m_backColor = 1;
    int m_hasFeeder = 0;
    int m_hasFlatbed = 0;
    int m_feederSelected = 0;
    int m_scanType = 0;
    float m_feederWidth = 0, m_feederHeight = 0;
    float m_flatbedWidth = 0, m_flatbedHeight = 0;
    float m_feederOptY = 0, m_feederOptX = 0;
    float m_flatbedOptY = 0, m_flatbedOptX = 0;
    float m_largestRes = 0, m_smallestRes = 0;
    CTwDataSource* m_source = nullptr;
    TW_UINT16 m_grade = 0;
    TW_IDENTITY m_identity = {};
    int m_pixelTypesDiffer = 0;
    int m_resolutionsDiffer = 0;
    int m_runUnderWay = 0;

private:
    // The step's name as the crash section's TestNum.
    void Mark(const char* step);
    void DeleteCrashSection();
    // 1 when the run stops here (a crash was found and skipped).
    int CheckCrash();
    void WriteScanTypeOnly();
    // The profile file as the run found it, and a cancelled run's way of
    // putting it back byte for byte: a cancel writes nothing.
    void KeepFileAsFound();
    void PutFileBack();
    // Whether the source is still open (a run whose source was closed under
    // it sends nothing more), and whether to go on after a failure's answer:
    // not once the run is cancelled or its source is gone.
    bool SourceOpen() const;
    bool GoOnAfter(bool answer);
    int SetFeeder(bool on);
    int ReadFeeder(long* value);
    int SetPixelType(long type);

    int m_cancelled = 0;
    // The file's bytes before the run's first write; known false when they
    // could not be read (a cancel then leaves the partial keys).
    enum class Found { Unknown, Missing, Bytes } m_found = Found::Unknown;
    std::string m_fileBefore;
    // LeaveFileAsFound ran: the run writes nothing more.
    bool m_fileLeft = false;
};
