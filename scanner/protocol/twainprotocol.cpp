#include "scanner/protocol/twainprotocol.h"
#include "scanner/protocol/scanimagesink.h"
#include "scanner/protocol/twainloop.h"
#include "scanner/protocol/twainglue.h"
#include "scanner/twain/twdsm.h"
#include <cstring>
#include <new>

namespace {

CString Text(const TW_STR32& text) { return CString(text, (int)strnlen(text, sizeof text - 1)); }

TW_IDENTITY* NewIdentity() {
    TW_IDENTITY* identity = new (std::nothrow) TW_IDENTITY;
    if (identity) memset(identity, 0, sizeof *identity);
    return identity;
}

// The sink's (kind, bits) pairs and their TWAIN pixel types.
const struct {
    int kind, bits;
    TW_UINT16 type;
} kPixelPairs[] = {
    {SCAN_KIND_BW, 1, TWPT_BW},
    {SCAN_KIND_GREY, 8, TWPT_GRAY},
    {SCAN_KIND_RGB, 24, TWPT_RGB},
    {SCAN_KIND_PALETTE, 8, TWPT_PALETTE},
};

}  // namespace

int SinkKindOfPixelType(int twainType) {
    for (const auto& p : kPixelPairs)
        if (p.type == twainType) return p.kind;
    return 0;
}

CTWAINProtocol::CTWAINProtocol(CProtocolErrorObject* errorSink, HWND parent, HWND second)
    : CScanProtocol(kScanTwain, errorSink), m_parent(parent), m_second(second) {}

CTWAINProtocol::~CTWAINProtocol() {
    m_glue.reset();
    m_manager.reset();
}

bool CTWAINProtocol::Usable() { return m_glue && m_glue->IsProfileValid(); }

int CTWAINProtocol::OpenProtocol() {
    if (!m_glue) m_glue.reset(new (std::nothrow) CTWAINGlueApp(m_errorSink, m_parent, m_second));
    m_manager.reset(new (std::nothrow) CTwSourceManager);
    if (!m_manager) return 0;
    // The glue application names the program to the manager and reports a
    // manager that does not open.
    if (!m_glue || !m_glue->OpenSourceManager()) return 0;

    TW_IDENTITY* record = NewIdentity();
    bool first = record && m_manager->GetFirstSource(record);
    if (first) {
        for (;;) {
            AddSource(Text(record->ProductName), record);
            record = NewIdentity();
            if (!record || !m_manager->GetNextSource(record)) break;
        }
        if (record && m_manager->GetDefaultSource(record)) SelectSource(Text(record->ProductName));
    }
    delete record;
    m_manager->CloseManager();
    return 1;
}

int CTWAINProtocol::CloseProtocol() {
    if (!m_manager) return 0;
    m_manager.reset();
    return 1;
}

int CTWAINProtocol::OpenSource() {
    TW_IDENTITY* identity = GetCurrentIdentity();
    if (!m_manager || !identity) return 0;
    if (CTwDsm::GetState() < 3 && !m_manager->OpenManager(m_parent)) return 0;
    if (CTwDsm::GetState() >= 4) m_manager->CloseSource();
    if (m_manager->OpenSource(identity)) return 1;
    m_manager->CloseManager();
    return 0;
}

int CTWAINProtocol::CloseSource() {
    if (!m_manager) return 0;
    if (CTwDsm::GetState() >= 4 && !m_manager->CloseSource()) return 0;
    if (CTwDsm::GetState() >= 3 && !m_manager->CloseManager()) return 0;
    return 1;
}

void CTWAINProtocol::OnSourceSelected() {
    TW_IDENTITY* identity = GetCurrentIdentity();
    if (!m_glue || !identity) return;
    m_glue->SelectIdentity(*identity, false, false);
    m_glue->IsProfileLoaded();
}

int CTWAINProtocol::Acquire(CScanImageSink* sink, BOOL showUI) {
    TW_IDENTITY* identity = GetCurrentIdentity();
    if (!m_glue || !identity) return 0;
    // An enabled source belongs to an acquisition or a test under way, whose
    // wait dispatched the message that led here: a second one would take
    // the source's transfer away from it.
    if (CTwDsm::GetState() >= 5) return 0;
    std::unique_ptr<CTWAINGlueImage> image(new (std::nothrow) CTWAINGlueImage(m_errorSink));
    if (!image) return 0;
    if (sink) image->AttachSink(sink);
    m_glue->SetImage(image.get());
    m_glue->SelectIdentity(*identity, false, false);
    image->SetDataSource(m_glue->GetDataSource());
    m_glue->SetCloseAfterTransfer(m_clientFlag);
    // Outside an acquisition a query opens the source and the manager for its
    // reading and closes them again; inside, the source opened for the scan
    // must stay open while the settings read for it.
    struct KeepOpen {
        CTWAINGlueApp& glue;
        explicit KeepOpen(CTWAINGlueApp& g) : glue(g) { glue.SetKeepSourceOpen(1); }
        ~KeepOpen() { glue.SetKeepSourceOpen(0); }
    } keepOpen(*m_glue);
    int result = 0;
    if (m_glue->EnableSource(showUI != FALSE)) {
        RunSourceLoop(
            *m_glue, [&] { return m_glue->IsDone() != 0; }, [] { return false; });
        m_glue->EnableWindowsAgain();
        result = m_glue->GetResult();
    } else {
        // A source that would not be enabled can be left open, and the
        // manager with it.
        CloseSource();
    }
    m_glue->SetImage(nullptr);
    // The layer may still hold the image as its acquisition.
    CTwDsm::SetCurrentAcquisition(nullptr);
    image.reset();
    return result;
}

int CTWAINProtocol::GetSourceNames(CString& manufacturer, CString& product) {
    TW_IDENTITY* identity = GetCurrentIdentity();
    if (!m_manager || !identity) return 0;
    manufacturer = Text(identity->Manufacturer);
    product = Text(identity->ProductName);
    return 1;
}

int CTWAINProtocol::GetPhysicalSize(double& width, double& height) {
    if (!Usable()) return 0;
    float w = 0, h = 0;
    if (!m_glue->GetBedSize(w, h)) return 0;
    width = w;
    height = h;
    return 1;
}

int CTWAINProtocol::GetOpticalResolution(double& x, double& y) {
    if (!Usable()) return 0;
    float fx = 0, fy = 0;
    if (!m_glue->GetOpticalResolution(fx, fy)) return 0;
    x = fx;
    y = fy;
    return 1;
}

// Succeeds like every other query (the interface leaves the result open; no
// client relies on a 0).
int CTWAINProtocol::GetScanType(int& type) {
    if (!Usable()) return 0;
    type = m_glue->GetScanType();
    return 1;
}

int CTWAINProtocol::GetResolutionList(CDoubleArray& x, CDoubleArray& y) {
    if (!Usable()) return 0;
    const CContainerFloatArray* list = m_glue->GetResolutionList();
    if (!list || list->GetSize() == 0) return 0;
    for (int i = 0; i < list->GetSize(); ++i) {
        x.Add(list->GetAt(i));
        y.Add(list->GetAt(i));
    }
    return 1;
}

// Every pixel type the scanner offers, not only the first one listed.
int CTWAINProtocol::GetPixelTypes(CDoubleArray& kinds) {
    if (!Usable()) return 0;
    const CContainerLongArray* list = m_glue->GetPixelTypes();
    if (!list || list->GetSize() == 0) return 0;
    for (int i = 0; i < list->GetSize(); ++i)
        if (int kind = SinkKindOfPixelType((int)(*list)[i])) kinds.Add(kind);
    return 1;
}

int CTWAINProtocol::GetBitDepths(int kind, CDoubleArray& depths) {
    if (!Usable()) return 0;
    switch (kind) {
        case 1:
            depths.Add(24);
            break;
        case SCAN_KIND_BW:
            depths.Add(1);
            break;
        case SCAN_KIND_GREY:
            depths.Add(8);
            depths.Add(16);
            break;
        case SCAN_KIND_RGB:
            depths.Add(24);
            depths.Add(48);
            break;
        case SCAN_KIND_PALETTE:
            depths.Add(8);
            break;
        default:
            break;
    }
    return !depths.IsEmpty();
}

// Succeeds like every other query.
int CTWAINProtocol::GetUnitsList(CDoubleArray& units) {
    if (!Usable()) return 0;
    units.Add(1);
    return 1;
}

int CTWAINProtocol::GetFeeder(int& adf) {
    if (!Usable()) return 0;
    adf = m_glue->IsFeederSelected();
    return 1;
}

int CTWAINProtocol::GetResolution(double& x, double& y) {
    if (!Usable()) return 0;
    x = y = m_glue->GetResolution();
    return 1;
}

int CTWAINProtocol::GetPixelType(int& kind, int& bits) {
    if (!Usable()) return 0;
    int type = m_glue->GetPixelType();
    for (const auto& p : kPixelPairs) {
        if (p.type == type) {
            kind = p.kind;
            bits = p.bits;
            return 1;
        }
    }
    return 0;
}

int CTWAINProtocol::GetUnits(int& unit) {
    if (!Usable()) return 0;
    unit = 1;
    return 1;
}

int CTWAINProtocol::GetFrame(double& left, double& top, double& right, double& bottom) {
    if (!Usable()) return 0;
    float l = 0, t = 0, r = 0, b = 0;
    if (!m_glue->GetFrame(l, t, r, b)) return 0;
    left = l, top = t, right = r, bottom = b;
    return 1;
}

int CTWAINProtocol::SelectFeeder(int adf) { return Usable() ? m_glue->SelectFeeder(adf != 0) : 0; }

int CTWAINProtocol::SetResolution(double value) { return Usable() ? m_glue->SetResolution((float)value) : 0; }

int CTWAINProtocol::SetPixelType(int kind, int bits) {
    if (!Usable()) return 0;
    for (const auto& p : kPixelPairs) {
        if (p.kind == kind && p.bits == bits) {
            m_glue->SetPixelType(p.type);
            return 1;
        }
    }
    return 0;
}

int CTWAINProtocol::SetUnits(int unit) { return Usable() && unit == 1 ? 1 : 0; }

int CTWAINProtocol::SetFrame(double left, double top, double right, double bottom) {
    return Usable() ? m_glue->SetFrame((float)left, (float)top, (float)right, (float)bottom) : 0;
}

CScanProtocol* MakeTwainProtocol(CProtocolErrorObject* errorSink, HWND parent, HWND second) {
    return new (std::nothrow) CTWAINProtocol(errorSink, parent, second);
}
