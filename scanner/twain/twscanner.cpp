/*
 * Keeps one selected scanner's settings between its TWAIN source and the callers. Choosing an
 * identity marks the cached capabilities stale; the first getter or setter that needs them then
 * opens the source, reads the pixel types, resolutions, feeder state and layout in one go, and
 * closes it again unless m_keepSourceOpen is set. Setters change only the cached values, and
 * EnableSource sends them to the source when it runs without the source's own dialog. The stored
 * profile decides how the caches are indexed: by bed when pixel types differ, and by pixel type
 * code when resolutions differ. Callers should therefore choose the feeder first, then the pixel
 * type, then the resolution.
 */
#include "scanner/twain/twscanner.h"
#include "scanner/twain/twacquire.h"
#include <cstring>

CHalvoScanner::CHalvoScanner(bool readVersion) : CTwainSimpleApp(readVersion) {}

CHalvoScanner::~CHalvoScanner() {
    if (m_profiler) DeleteProfiler(m_profiler);
    m_profiler = nullptr;
}

// Made on first use. A null from CreateProfiler is not remembered as a failure, so the next call
// tries again, and callers check for null.
CTwProfiler* CHalvoScanner::GetProfiler() {
    if (!m_profiler) m_profiler = CreateProfiler();
    return m_profiler;
}

int CHalvoScanner::IsProfileFor(const TW_IDENTITY& identity) {
    CTwProfiler* p = GetProfiler();
    return p && p->IsProfileFor(identity);
}

int CHalvoScanner::IsProfileLoaded() { return IsProfileFor(m_selectedIdentity); }

int CHalvoScanner::RunProfile() {
    CTwProfiler* p = GetProfiler();
    return p ? p->Run(m_selectedIdentity) : 0;
}

int CHalvoScanner::IsProfileValid() {
    CTwProfiler* p = GetProfiler();
    return p && (p->GetGrade() == 2 || p->GetGrade() == 3);
}

// The order matters: IsProfileLoaded may bring the profile for the selected identity into memory,
// and only then does the grade tested by IsProfileValid belong to that scanner.
bool CHalvoScanner::Usable() { return IsProfileLoaded() && IsProfileValid(); }

// Returns 0 only when a profile run was needed and the source could not be opened; the grade the
// run arrives at does not change the result. With force the profiler runs even if a profile
// exists.
int CHalvoScanner::SelectIdentity(const TW_IDENTITY& identity, bool force, bool runProfile) {
    bool quiet = !force && (!runProfile || IsProfileLoaded());
    // The caches go stale when the identity changes, and also when a profile run may follow, since
    // a new profile can change how they are indexed.
    if (CompareIdentity(&identity, &m_selectedIdentity) || !quiet) {
        // The caller may pass m_selectedIdentity itself, which needs no copy.
        if (&identity != &m_selectedIdentity) m_selectedIdentity = identity;
        m_capabilitiesStale = 1;
    }
    // Asked again rather than reusing quiet, because the profile must now be looked up for the
    // newly stored identity.
    if (!force && (!runProfile || IsProfileLoaded())) return 1;
    if (!OpenSelectedSource()) return 0;
    RunProfile();
    CloseSourceAndManager();
    return 1;
}

int CHalvoScanner::EnsureCapabilities() {
    if (!Usable()) return 0;
    if (m_capabilitiesStale) return ReadCapabilities();
    return 1;
}

// Answers like memcmp: 0 means equal, and a null on either side counts as different. The text
// fields are compared over their whole arrays, so bytes after the terminator count too.
int CHalvoScanner::CompareIdentity(const TW_IDENTITY* a, const TW_IDENTITY* b) {
    if (!a || !b) return 1;
    if (a->Id != b->Id || a->Version.MajorNum != b->Version.MajorNum ||
        a->Version.MinorNum != b->Version.MinorNum || a->Version.Language != b->Version.Language ||
        a->Version.Country != b->Version.Country ||
        memcmp(a->Version.Info, b->Version.Info, sizeof a->Version.Info) != 0 ||
        a->ProtocolMajor != b->ProtocolMajor || a->ProtocolMinor != b->ProtocolMinor ||
        a->SupportedGroups != b->SupportedGroups ||
        memcmp(a->Manufacturer, b->Manufacturer, sizeof a->Manufacturer) != 0 ||
        memcmp(a->ProductFamily, b->ProductFamily, sizeof a->ProductFamily) != 0 ||
        memcmp(a->ProductName, b->ProductName, sizeof a->ProductName) != 0)
        return 1;
    return 0;
}

// Returns 1 with the selected source open. If it is open already it is left in whatever state it
// has, and the units are not sent again.
int CHalvoScanner::OpenSelectedSource() {
    if (!m_sourceManager) return 0;
    if (CTwDsm::GetState() < 3) OpenSourceManager();
    if (!m_sourceManager) return 0;
    if (CTwDsm::GetState() >= 4) {
        const TW_IDENTITY* open = CTwDsm::Shared().sourceIdentity.get();
        if (open && !CompareIdentity(open, &m_selectedIdentity)) return 1;
        // Another source is open and has to be stepped down before it can close: pending transfers
        // end first, then state 5 is disabled to reach 4. The state is read afresh each time
        // because the step before may have changed it.
        if (m_dataSource && CTwDsm::GetState() >= 5) m_dataSource->EndTransfers();
        if (m_dataSource && CTwDsm::GetState() == 5) m_dataSource->Disable();
        if (!m_sourceManager->CloseSource()) return 0;
    }
    if (m_sourceManager->OpenSource(&m_selectedIdentity)) {
        // Frames, bed sizes and resolutions are all handled in inches here, so the source must use
        // the same unit before any of them is exchanged.
        SetUnitsCap(TWUN_INCHES);
        return 1;
    }
    OnError(TWERR_SOURCE_NOT_OPENED);
    return 0;
}

// The source closes before its manager. If the source refuses, the manager stays open and the
// result is 0.
int CHalvoScanner::CloseSourceAndManager() {
    if (!m_sourceManager) return 0;
    if (CTwDsm::GetState() > 3 && !m_sourceManager->CloseSource()) return 0;
    if (CTwDsm::GetState() > 2) m_sourceManager->CloseManager();
    return 1;
}

int CHalvoScanner::SetFeederCap(bool feeder) {
    return m_dataSource ? m_dataSource->SetOneValue(CAP_FEEDERENABLED, TWTY_BOOL, feeder ? 1 : 0) : 0;
}

int CHalvoScanner::SetPixelTypeCap(TW_UINT16 type) {
    return m_dataSource ? m_dataSource->SetOneValue(ICAP_PIXELTYPE, TWTY_UINT16, type) : 0;
}

int CHalvoScanner::SetUnitsCap(TW_UINT16 units) {
    return m_dataSource ? m_dataSource->SetOneValue(ICAP_UNITS, TWTY_UINT16, units) : 0;
}

// Fills the caches from the source. It relies on the caller having found the profile usable, so
// GetProfiler is not null here. A failure leaves m_capabilitiesStale as it was, so a stale cache
// is read again at the next request.
int CHalvoScanner::ReadCapabilities() {
    auto fail = [&] {
        if (!m_keepSourceOpen) CloseSourceAndManager();
        return 0;
    };
    if (!OpenSelectedSource() || !m_dataSource) return fail();
    CTwDataSource& ds = *m_dataSource;
    CTwProfiler& profile = *GetProfiler();
    m_feederSelected = 0;
    if (profile.HasFeeder()) {
        long feeder = 0;
        if (!ds.GetCurrentLong(CAP_FEEDERENABLED, &feeder)) return fail();
        // The feeder setting is remembered before being switched off, so that index 0 is read with
        // the feeder off; it is put back after the resolutions.
        m_feederSelected = feeder != 0;
        SetFeederCap(false);
    }
    // Index 1 is filled with the feeder on, and only when its pixel types differ. Otherwise both
    // beds share index 0, as PixelTypeBed expects.
    int beds = profile.HasFeeder() && profile.PixelTypesDiffer() ? 2 : 1;
    for (int bed = 0; bed < beds; ++bed) {
        if (bed == 1) SetFeederCap(true);
        CTwCapability list;
        long current = 0;
        if (!ds.GetCapability(list, ICAP_PIXELTYPE, MSG_GET) || !m_pixelTypes[bed].Crack(list.Container()))
            return fail();
        if (!ds.GetCurrentLong(ICAP_PIXELTYPE, &current)) return fail();
        m_currentPixelType[bed] = (TW_UINT16)current;
    }
    if (beds == 2) SetFeederCap(false);
    // Slots not filled below must not keep the lists of a scanner read earlier.
    for (auto& list : m_resolutions) list.RemoveAll();
    for (float& r : m_currentResolution) r = 0;
    // Keyed by the pixel type's code, whatever order the source lists them in.
    const CContainerLongArray& types = m_pixelTypes[0];
    for (int j = 0; j < types.GetSize(); ++j) {
        int slot = profile.ResolutionsDiffer() ? ResolutionSlot(types[j]) : 0;
        if (slot < 0) continue;
        // The resolutions offered may depend on the pixel type in force, so it is set before
        // asking. If they do not differ, the first type fills slot 0 and the loop ends.
        SetPixelTypeCap((TW_UINT16)types[j]);
        CTwCapability list;
        // A failed query does not fail the whole read: the slot stays empty, and SetResolution
        // refuses an empty slot.
        if (ds.GetCapability(list, ICAP_XRESOLUTION, MSG_GET) &&
            m_resolutions[slot].Crack(list.Container())) {
            CTwCapability current;
            CContainerFloat v(MSG_GETCURRENT);
            if (ds.GetCapability(current, ICAP_XRESOLUTION, MSG_GETCURRENT) && v.Crack(current.Container()))
                m_currentResolution[slot] = v.Value();
        }
        if (!profile.ResolutionsDiffer()) break;
    }
    if (profile.HasFeeder()) SetFeederCap(m_feederSelected != 0);
    m_layout = {};
    ds.GetImageLayout(&m_layout);
    if (!m_keepSourceOpen) CloseSourceAndManager();
    m_capabilitiesStale = 0;
    return 1;
}

// Slot 0 serves every type when resolutions do not differ. Otherwise the type's code is the slot,
// and a code outside 0 to kResolutionSlots - 1 gives -1, which callers must test before indexing.
int CHalvoScanner::ResolutionSlot(int type) {
    CTwProfiler* p = GetProfiler();
    if (!p || !p->ResolutionsDiffer()) return 0;
    return type >= 0 && type < kResolutionSlots ? type : -1;
}

// Must agree with the indexing in ReadCapabilities. Index 1 needs a selected feeder, which is only
// possible when the profile has one, so that list has been read.
int CHalvoScanner::PixelTypeBed() {
    CTwProfiler* p = GetProfiler();
    return p && p->PixelTypesDiffer() && m_feederSelected ? 1 : 0;
}

int CHalvoScanner::HasFlatbed() { return Usable() ? GetProfiler()->HasFlatbed() : 0; }
int CHalvoScanner::HasFeeder() { return Usable() ? GetProfiler()->HasFeeder() : 0; }

// The profile's own colour counts only for stored scan type 0; any other type, or a scanner that
// can't be used, gives 1.
int CHalvoScanner::GetCoverColor() {
    if (!Usable() || !EnsureCapabilities()) return 1;
    CTwProfiler* p = GetProfiler();
    return p->GetStoredScanType() != 0 ? 1 : p->GetBackColor();
}

int CHalvoScanner::IsFeederSelected() {
    if (Usable() && !EnsureCapabilities()) return 0;
    return m_feederSelected;
}

// Follows the cached feeder choice without reading the source. On 0 the caller's variables are
// left untouched.
int CHalvoScanner::GetBedSize(float& width, float& height) {
    if (!Usable()) return 0;
    CTwProfiler* p = GetProfiler();
    if (m_feederSelected) {
        width = p->FeederWidth();
        height = p->FeederHeight();
    } else {
        width = p->FlatbedWidth();
        height = p->FlatbedHeight();
    }
    return 1;
}

int CHalvoScanner::GetScanType() { return m_profiler ? m_profiler->GetStoredScanType() : -1; }

// Both axes get the smaller value, so 600 by 1200 gives 600 for each. Without a usable profile the
// result is 0, x keeps the caller's value and y is set to it, so x must be initialised beforehand.
int CHalvoScanner::GetOpticalResolution(float& x, float& y) {
    int result = 0;
    if (Usable()) {
        CTwProfiler* p = GetProfiler();
        float ox = m_feederSelected ? p->FeederOpticalX() : p->FlatbedOpticalX();
        float oy = m_feederSelected ? p->FeederOpticalY() : p->FlatbedOpticalY();
        x = ox < oy ? ox : oy;
        result = 1;
    }
    y = x;
    return result;
}

// The pointer leads into this object's cache, whose contents the next capability read replaces.
const CContainerLongArray* CHalvoScanner::GetPixelTypes() {
    if (!EnsureCapabilities()) return nullptr;
    return &m_pixelTypes[PixelTypeBed()];
}

int CHalvoScanner::GetPixelTypeCount() {
    const CContainerLongArray* list = GetPixelTypes();
    return list ? list->GetSize() : 0;
}

int CHalvoScanner::GetPixelType() {
    if (!EnsureCapabilities()) return 0;
    return m_currentPixelType[PixelTypeBed()];
}

// Not a numeric match: a type missing from the list is replaced by the last one listed, so asking
// for 2 from {0, 1} gives 1.
TW_UINT16 CHalvoScanner::NearestPixelType(TW_UINT16 type) {
    const CContainerLongArray& list = m_pixelTypes[PixelTypeBed()];
    if (list.GetSize() == 0) return type;
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == type) return type;
    return (TW_UINT16)list[list.GetSize() - 1];
}

int CHalvoScanner::SetPixelType(TW_UINT16 type) {
    if (!EnsureCapabilities()) return 0;
    if (m_pixelTypes[PixelTypeBed()].GetSize() == 0) return 0;
    m_currentPixelType[PixelTypeBed()] = NearestPixelType(type);
    return 1;
}

const CContainerFloatArray* CHalvoScanner::GetResolutionList() {
    if (!EnsureCapabilities()) return nullptr;
    int slot = ResolutionSlot(m_currentPixelType[PixelTypeBed()]);
    return slot < 0 ? nullptr : &m_resolutions[slot];
}

int CHalvoScanner::GetResolutionCount() {
    const CContainerFloatArray* list = GetResolutionList();
    return list ? list->GetSize() : 0;
}

float CHalvoScanner::GetResolution() {
    if (!EnsureCapabilities()) return 0;
    int slot = ResolutionSlot(m_currentPixelType[PixelTypeBed()]);
    return slot < 0 ? 0 : m_currentResolution[slot];
}

// Takes the first listed value past x in list order, not the closest one. With 100, 200, 300 a
// request for 110 gives 200, and 400 gives the last, 300. In the descending list 300, 200, 100 a
// request for 150 gives 100.
float CHalvoScanner::NearestResolution(float x) {
    const CContainerFloatArray* list = GetResolutionList();
    if (!list || list->GetSize() == 0) return x;
    int n = list->GetSize();
    // Finding the direction takes two entries, so a single one is answered first.
    if (n == 1) return list->GetAt(0);
    bool ascending = list->GetAt(1) > list->GetAt(0);
    for (int i = 0; i < n; ++i) {
        float v = list->GetAt(i);
        if (v == x) return x;
        if (ascending ? v > x : v < x) return v;
    }
    return ascending ? list->GetAt(n - 1) : list->GetAt(0);
}

// The value goes into the current pixel type's slot, so a later change of pixel type can bring
// another resolution into force.
int CHalvoScanner::SetResolution(float value) {
    if (!EnsureCapabilities()) return 0;
    int slot = ResolutionSlot(m_currentPixelType[PixelTypeBed()]);
    if (slot < 0 || m_resolutions[slot].GetSize() == 0) return 0;
    m_currentResolution[slot] = NearestResolution(value);
    return 1;
}

int CHalvoScanner::SetFrame(float left, float top, float right, float bottom) {
    if (!EnsureCapabilities()) return 0;
    m_layout.Frame.Left = TwToFix32(left);
    m_layout.Frame.Top = TwToFix32(top);
    m_layout.Frame.Right = TwToFix32(right);
    m_layout.Frame.Bottom = TwToFix32(bottom);
    return 1;
}

int CHalvoScanner::GetFrame(float& left, float& top, float& right, float& bottom) {
    if (!EnsureCapabilities()) return 0;
    left = (float)TwFromFix32(m_layout.Frame.Left);
    top = (float)TwFromFix32(m_layout.Frame.Top);
    right = (float)TwFromFix32(m_layout.Frame.Right);
    bottom = (float)TwFromFix32(m_layout.Frame.Bottom);
    return 1;
}

// Without a feeder, asking for the flatbed succeeds and asking for the feeder gives 0. The choice
// also switches which bed size and pixel type list the other methods use.
int CHalvoScanner::SelectFeeder(bool feeder) {
    if (!EnsureCapabilities()) return 0;
    if (GetProfiler()->HasFeeder()) {
        m_feederSelected = feeder ? 1 : 0;
        return 1;
    }
    m_feederSelected = 0;
    return feeder ? 0 : 1;
}

int CHalvoScanner::EnableSource(bool showUI) {
    if (!OpenSelectedSource()) return 0;
    if (!m_dsm || !CTwDsm::Shared().entry) {
        OnError(TWERR_NO_BINDING);
        return 0;
    }
    m_showUI = showUI ? 1 : 0;
    // Set before Enable, so the acquisition is in place when the source begins to offer images.
    CTwDsm::SetCurrentAcquisition(GetImageAcquire());
    if (!m_dataSource) return 1;
    m_indicatorsOff = showUI ? 0 : 1;
    if (!showUI) {
        // m_indicatorsOff stays 1 only if the source accepted the change.
        if (!m_dataSource->SetOneValue(CAP_INDICATORS, TWTY_BOOL, 0)) m_indicatorsOff = 0;
        if (!ApplySettings()) return 0;
    }
    // The settings' triplets may have let messages through (a source that
    // pumps): the source may be closed or the caller no longer want it.
    if (CTwDsm::GetState() != 4 || !MayEnableSource()) return 0;
    if (m_dataSource->Enable(showUI ? 1 : 0)) return 1;
    OnError(TWERR_SOURCE_NOT_ENABLED);
    m_sourceManager->CloseSource();
    return 0;
}

// Sends the cached settings, bed first, then pixel type, then resolution and layout, because each
// may limit what the next can be. It needs capabilities already read: its getters would otherwise
// read them, which closes the source unless m_keepSourceOpen is set.
int CHalvoScanner::ApplySettings() {
    CTwProfiler* p = GetProfiler();
    if (p && p->HasFeeder() && !SetFeederCap(IsFeederSelected() != 0)) {
        OnError(TWERR_FEEDER_REFUSED);
        return 0;
    }
    TW_UINT16 type = (TW_UINT16)GetPixelType();
    // A refused pixel type only skips the bit depth, while a refused feeder, resolution or layout
    // makes the result 0.
    if (SetPixelTypeCap(type)) {
        TW_UINT16 depth = type;
        switch (type) {
            case TWPT_BW:
                m_dataSource->SetOneValue(ICAP_BITDEPTHREDUCTION, TWTY_UINT16, TWBR_THRESHOLD);
                depth = 1;
                break;
            case TWPT_RGB:
                depth = 24;
                break;
            case TWPT_GRAY:
            case TWPT_PALETTE:
                depth = 8;
                break;
            default:
                break;
        }
        m_dataSource->SetOneValue(ICAP_BITDEPTH, TWTY_UINT16, depth);
    }
    CTwFix32 res(GetResolution());
    if (m_dataSource->SetOneValue(ICAP_XRESOLUTION, TWTY_FIX32, res.Raw()) &&
        m_dataSource->SetOneValue(ICAP_YRESOLUTION, TWTY_FIX32, res.Raw()))
        return m_dataSource->SetImageLayout(&m_layout);
    return 0;
}

// Only prepares cached values for a quarter of the bed in each direction. The feeder choice comes
// first because it decides which bed size is returned.
int CHalvoScanner::PrepareTestScan() {
    // A scanner whose feeder cannot be switched off has no flatbed to scan
    // from: it scans from the feeder.
    if (HasFeeder()) SelectFeeder(!HasFlatbed());
    float width = 0, height = 0;
    if (!GetBedSize(width, height)) return 0;
    float frameWidth = width / 4, frameHeight = height / 4;
    // Aims at about 1000 pixels across, but never below 100 per inch. A bed 8.5 wide gives a frame
    // of 2.125 and about 471, which SetResolution then fits to the list; a width of 0 gives 100
    // instead of a division by zero.
    float res = frameWidth > 0 ? 1000 / frameWidth : 100;
    if (res < 100) res = 100;
    if (!SetPixelType(NearestPixelType(TWPT_RGB))) return 0;
    if (!SetResolution(res)) return 0;
    return SetFrame(0, 0, frameWidth, frameHeight);
}
