// One TWAIN scanner as the program sees it: the application object of the
// layer that knows which source it stands for, keeps that source's profile,
// reads the source's pixel types, resolutions and layout once the profile is
// usable, snaps requested values to what the source supports, and applies
// them when it enables the source for a scan. Lengths are in inches (the
// object sets ICAP_UNITS so whenever it opens its source), resolutions in
// dots per inch.
#pragma once
#include "scanner/twain/twapp.h"
#include "scanner/twain/twcontainer.h"
#include "scanner/twain/twprofiler.h"
#include <memory>

class CHalvoScanner : public CTwainSimpleApp {
public:
    explicit CHalvoScanner(bool readVersion = true);
    ~CHalvoScanner() override;

    virtual CTwProfiler* CreateProfiler() { return new CTwProfiler; }
    // Asked just before MSG_ENABLEDS, after the scan's settings were sent:
    // false leaves the source open and not enabled (EnableSource gives 0).
    virtual bool MayEnableSource() { return true; }
    virtual void DeleteProfiler(CTwProfiler* profiler) { delete profiler; }

    int IsProfileFor(const TW_IDENTITY& identity);
    int IsProfileLoaded();
    // Runs the profiler on the selected identity; the source must be open.
    int RunProfile();
    int IsProfileValid();
    int SelectIdentity(const TW_IDENTITY& identity, bool force, bool runProfile);
    int EnsureCapabilities();
    int ReadCapabilities();

    int HasFlatbed();
    int HasFeeder();
    int GetCoverColor();
    int IsFeederSelected();
    int GetBedSize(float& width, float& height);
    int GetScanType();
    int GetOpticalResolution(float& x, float& y);
    // Null without capabilities.
    const CContainerLongArray* GetPixelTypes();
    int GetPixelTypeCount();
    int GetPixelType();
    // 0 with nothing changed when the source named no pixel type.
    int SetPixelType(TW_UINT16 type);
    // Null without capabilities, or for a pixel type whose list is not kept.
    const CContainerFloatArray* GetResolutionList();
    int GetResolutionCount();
    float GetResolution();
    // 0 with nothing changed when the list is empty.
    int SetResolution(float value);
    int SetFrame(float left, float top, float right, float bottom);
    int GetFrame(float& left, float& top, float& right, float& bottom);
    int SelectFeeder(bool feeder);
    int EnableSource(bool showUI);
    int ApplySettings();

    // The settings of the small test scan: the flatbed when there is one
    // (else the feeder), a quarter of the bed's width by a quarter of its
    // height from the top left corner, 1000 / the frame's width in inches
    // dots per inch (at least 100, then the nearest the scanner offers), and
    // the pixel type nearest to RGB. 0 when any of them cannot be set.
    int PrepareTestScan();

    float NearestResolution(float value);
    // The value itself when the list holds it, else the list's last entry;
    // the value itself when the list is empty.
    TW_UINT16 NearestPixelType(TW_UINT16 type);

    int OpenSelectedSource();
    int CloseSourceAndManager();
    // 1 when either is missing or they differ.
    static int CompareIdentity(const TW_IDENTITY* a, const TW_IDENTITY* b);
    int SetFeederCap(bool feeder);
    int SetPixelTypeCap(TW_UINT16 type);
    int SetUnitsCap(TW_UINT16 units);

    void SetKeepSourceOpen(int keep) { m_keepSourceOpen = keep; }
    int AreIndicatorsOff() const { return m_indicatorsOff; }
    int GetShowUserInterface() const { return m_showUI; }
    int AreCapabilitiesStale() const { return m_capabilitiesStale; }
    CTwProfiler* GetProfiler();

    // Resolution lists are kept for the pixel-type codes 0 to 3 (BW, grey,
    // RGB, palette), the only ones the acquisition takes.
    enum { kResolutionSlots = 4 };

protected:
    // The slot of the list of a pixel type (0 when resolutions do not differ
    // by pixel type); -1 for a type without one.
    int ResolutionSlot(int type);
    // The bed whose pixel types are in use: 1 the feeder's.
    int PixelTypeBed();
    bool Usable();

    int m_capabilitiesStale = 1;
    CTwProfiler* m_profiler = nullptr;
    int m_keepSourceOpen = 0;
    CContainerFloatArray m_resolutions[kResolutionSlots];
    float m_currentResolution[kResolutionSlots] = {};
    CContainerLongArray m_pixelTypes[2];
    int m_currentPixelType[2] = {};
    TW_IMAGELAYOUT m_layout = {};
    int m_feederSelected = 0;
    int m_indicatorsOff = 0;
    int m_showUI = 1;
};
