#include "scanner/protocol/scantest.h"
#include "scanner/protocol/scanres.h"
#include "scanner/protocol/scanprotocol.h"
#include "scanner/protocol/twaintest.h"
#include "shared/base/loadstr.h"
#include <memory>
#include <new>
#include <string>

int CScanTest::Start(CScanProtocol* protocol, ScanSettingValues* setting) {
    m_settingName = setting ? setting->Name : CString();
    return Run(protocol, setting);
}

CScanTest* CreateTest(int kind) {
    switch (kind) {
        case 1:
            return new (std::nothrow) CTWAINTest;
        case 2:
            return new (std::nothrow) CISISTest;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------

CTWAINTest::~CTWAINTest() { delete m_scanner; }

int CTWAINTest::IsProfiled(CScanProtocol* protocol) {
    TW_IDENTITY* identity = protocol ? protocol->GetCurrentIdentity() : nullptr;
    if (!identity) return 0;
    std::unique_ptr<CTWAINConfigApp> own;
    CTWAINConfigApp* scanner = m_scanner;
    if (!scanner) {
        own.reset(new (std::nothrow) CTWAINConfigApp);
        scanner = own.get();
    }
    return scanner && scanner->IsProfileFor(*identity);
}

namespace {
// A size or resolution of 0 or less was not reported.
bool Reported(float value) { return value > 0; }
}  // namespace

int CTWAINTest::Run(CScanProtocol* protocol, ScanSettingValues* setting) {
    TW_IDENTITY* identity = protocol ? protocol->GetCurrentIdentity() : nullptr;
    if (!setting || !identity) return 0;
    // The questions, the failure boxes and the wait for the test scan
    // dispatch messages: a run that one of them starts, or one during an
    // acquisition, would close and reopen the source under the running one.
    static bool running = false;
    if (running || CTwDsm::GetState() >= 5) return 0;
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    } under;
    delete m_scanner;
    m_scanner = new (std::nothrow) CTWAINConfigApp;
    if (!m_scanner) return 0;
    m_scanner->SelectIdentity(*identity, false, false);

    int result = 0;
    if (protocol->OpenSource()) {
        m_scanner->GetProfiler();
        if (CTWAINConfigProfiler* profiler = m_scanner->GetConfigProfiler()) {
            profiler->SetSettingScanType(setting->ScannerType);
            profiler->SetProgressSink(m_progress);
        }
        result = m_scanner->RunProfile();
        protocol->CloseSource();
    }

    CTWAINConfigProfiler* profiler = m_scanner->GetConfigProfiler();
    if (profiler && profiler->WasCancelled()) {
        // A cancelled test has found out nothing: the setting stays as it was.
    } else if (m_scanner->IsProfileValid() && result) {
        FillFromProfile(*setting);
    } else {
        if (setting->ScannerType == 0 && profiler && profiler->GetGrade() == 1 &&
            !TheTestImage().IsSourceCancelled()) {
            CWnd* main = AfxGetMainWnd();
            const std::string text = LoadStr(IDS_TEST_NOT_PROFILED);
            const std::string caption = LoadStr(IDS_SORVANE_CAPTION);
            ::MessageBoxA(main ? main->m_hWnd : nullptr, text.c_str(), caption.c_str(),
                          MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
        }
        setting->EntryValid = 0;
    }
    TheTestImage().Detach();
    delete m_scanner;
    m_scanner = nullptr;
    return result;
}

void CTWAINTest::Stop() {
    if (CTWAINConfigProfiler* profiler = m_scanner ? m_scanner->GetConfigProfiler() : nullptr)
        profiler->Stop();
}

void CTWAINTest::Abandon() {
    Stop();
    if (!m_scanner) return;
    if (CTWAINConfigProfiler* profiler = m_scanner->GetConfigProfiler()) profiler->LeaveFileAsFound();
    // Handled inside a triplet of a source that pumps: the source's code is
    // under way below, and closing it would unload it under itself. The run
    // ends at the triplet's return as a cancel and closes the source then.
    if (CTwDsm::InTriplet()) return;
    // Disabled, closed and the manager closed; the run, should it go on,
    // finds the states gone and ends as the cancel it is.
    if (CTwAppDS* source = m_scanner->GetDataSource())
        if (CTwDsm::GetState() >= 5) source->CloseAll();
    m_scanner->CloseSourceAndManager();
}

void CTWAINTest::FillFromProfile(ScanSettingValues& setting) {
    CTWAINConfigApp& scanner = *m_scanner;
    setting.EntryValid = 1;
    float x = 0, y = 0;
    if (scanner.GetOpticalResolution(x, y) && Reported(x)) setting.OpticalRes = x < y ? x : y;
    float width = 0, height = 0;
    if (scanner.GetBedSize(width, height) && Reported(width) && Reported(height)) {
        setting.BedWidth = width;
        setting.BedHeight = height;
    }
    setting.ADFState = 0;
    setting.CoverColor = scanner.GetCoverColor();
    setting.Dirty = 1;

    struct Bed {
        bool present;
        bool feeder;
        UINT suffix;
    } beds[] = {{scanner.HasFlatbed() != 0, false, IDS_TEST_FLATBED_SUFFIX},
                {scanner.HasFeeder() != 0, true, IDS_TEST_FEEDER_SUFFIX}};
    for (const Bed& bed : beds) {
        if (!bed.present) continue;
        scanner.SelectFeeder(bed.feeder);
        float w = 0, h = 0;
        scanner.GetBedSize(w, h);
        ScanSettingValues made = setting;
        made.Name.Format("%s (%s)", setting.DriverName.GetString(), LoadStr(bed.suffix));
        made.UIState = 0;
        made.ADFState = bed.feeder ? 1 : 0;
        if (Reported(w) && Reported(h)) {
            made.BedWidth = w;
            made.BedHeight = h;
        }
        made.Dirty = 1;
        m_createdSettings.push_back(made);
    }
}
