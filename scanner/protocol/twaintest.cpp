#include "scanner/protocol/twaintest.h"
#include "scanner/protocol/scanres.h"
#include "scanner/protocol/twainloop.h"
#include "scanner/protocol/scanprogress.h"
#include "scanner/protocol/scankinds.h"
#include "scanner/protocol/scanprotocol.h"
#include "shared/base/loadstr.h"
#include <new>
#include <string>

namespace {
HWND MainWindow() {
    CWnd* main = AfxGetMainWnd();
    return main && IsWindow(main->m_hWnd) ? main->m_hWnd : nullptr;
}
}  // namespace

// ---- CTWAINImage -----------------------------------------------------------------

CTWAINImage& TheTestImage() {
    static CTWAINImage image;
    return image;
}

void CTWAINImage::OnFileImage(const char* path) {
    if (path) DeleteFileA(path);
}

void CTWAINImage::OnNativeImage(HGLOBAL dib) {
    // The test scan's image is discarded.
    CGlobalMemory discarded(dib);
}

int CTWAINImage::CanAcceptImage() {
    int take = m_firstImage;
    m_firstImage = 0;
    return take;
}

int CTWAINImage::IsCancelled() { return m_progress ? m_progress->IsCancelled() : 0; }

void CTWAINImage::Reset(CTwDataSource* source) {
    m_failed = 0;
    m_firstImage = 1;
    m_progress = nullptr;
    if (source) {
        SetDataSource(source);
        // A cancel of an earlier test would hide this one's failure.
        source->SetCancelled(0);
    }
}

void CTWAINImage::Detach() {
    if (!m_ownsSource) m_source = nullptr;
    m_progress = nullptr;
}

// ---- CTWAINConfigApp -------------------------------------------------------------

CTWAINConfigApp::CTWAINConfigApp() : CHalvoScanner(true) {
    // The test opens the source around the whole profile: reading the
    // capabilities must not close it.
    SetKeepSourceOpen(1);
}

HWND CTWAINConfigApp::GetParentWindow() { return MainWindow(); }

CTwainImageAcquire* CTWAINConfigApp::GetImageAcquire() {
    TheTestImage().Reset(GetDataSource());
    return &TheTestImage();
}

void CTWAINConfigApp::OnImagesDone(CTwainImageAcquire*) {
    if (m_dataSource && CTwDsm::GetState() > 4) m_dataSource->CloseAll();
    m_transferFinished = 1;
    // A source that would not end its transfer or be disabled has not
    // finished a good scan, whatever its image was.
    const bool endedAsItShould = m_dataSource && !m_dataSource->RefusedToEnd() && CTwDsm::GetState() <= 4;
    m_transferSucceeded = !TheTestImage().HasFailed() && !m_transferFailed && endedAsItShould ? 1 : 0;
}

void CTWAINConfigApp::OnSourceEnabled() {
    HWND parent = GetParentWindow();
    if (parent && IsWindowEnabled(parent)) {
        EnableWindow(parent, FALSE);
        m_parentDisabled = 1;
    }
    m_transferFinished = m_transferFailed = m_transferSucceeded = 0;
}

void CTWAINConfigApp::OnSourceDisabled() {
    HWND parent = GetParentWindow();
    if (parent) EnableWindow(parent, TRUE);
    m_parentDisabled = 0;
}

bool CTWAINConfigApp::MayEnableSource() {
    // A close request of the program's that came while the scan's settings
    // were sent (a close posted, the session's end sent) enables nothing.
    return !m_configProfiler || !m_configProfiler->IsCancelled();
}

CTwProfiler* CTWAINConfigApp::CreateProfiler() {
    m_configProfiler = new (std::nothrow) CTWAINConfigProfiler(this);
    return m_configProfiler;
}

// ---- CTWAINConfigProfiler --------------------------------------------------------

CTWAINConfigProfiler::~CTWAINConfigProfiler() { EndProgress(); }

void CTWAINConfigProfiler::GetDefaultOpticalResolution(float& x, float& y) {
    switch (m_settingScanType) {
        case 0:
        case 3:
            x = y = 300;
            break;
        case 2:
            x = y = 1200;
            break;
        default:
            x = y = 600;
            break;
    }
}

void CTWAINConfigProfiler::GetDefaultBedSize(float& width, float& height) {
    width = 8.5f;
    height = 11.0f;
}

bool CTWAINConfigProfiler::ShowFailure(TW_UINT16 msg, UINT testText) {
    UINT what = msg == MSG_GET   ? IDS_TEST_GET_FAILED
                : msg == MSG_SET ? IDS_TEST_SET_FAILED
                                 : IDS_TEST_OTHER_FAILED;
    const std::string whatText = LoadStr(what);
    const std::string testName = LoadStr(testText);
    AfxMessageBox(FormatResource<IDS_TEST_FAILED>(whatText.c_str(), testName.c_str()).c_str(), MB_OK);
    return false;
}

bool CTWAINConfigProfiler::OnLayoutTestFailure(TW_UINT16 msg) { return ShowFailure(msg, IDS_TEST_LAYOUT); }
bool CTWAINConfigProfiler::OnResolutionTestFailure(TW_UINT16 msg) {
    return ShowFailure(msg, IDS_TEST_RESOLUTION);
}
bool CTWAINConfigProfiler::OnTestFailure(TW_UINT16 msg) { return ShowFailure(msg, IDS_TEST_GENERAL); }
bool CTWAINConfigProfiler::OnPixelTypeTestFailure(TW_UINT16 msg) {
    return ShowFailure(msg, IDS_TEST_PIXEL_TYPES);
}

int CTWAINConfigProfiler::IsCancelled() {
    // Every answer takes what waits first: the status dialog's Cancel and a
    // close request of the main window, which stops the run.
    const int cancelled = m_showing ? m_progress->PollCancelled() : 0;
    TakeCloseRequests();
    if (m_declined || m_stopped || m_scanCancelled) return 1;
    return cancelled || (m_showing && m_progress->IsCancelled());
}

void CTWAINConfigProfiler::TakeCloseRequests() {
    HWND main = MainWindow();
    if (!main) return;
    // The close box's WM_CLOSE and the commands (Cancel among them; the main
    // window refuses those that change settings while a test runs).
    MSG msg;
    while (!m_stopped && (PeekMessageA(&msg, main, WM_CLOSE, WM_CLOSE, PM_REMOVE) ||
                          PeekMessageA(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE)))
        DispatchMessageA(&msg);
}

void CTWAINConfigProfiler::Stop() {
    m_stopped = 1;
    // The transfer under way asks the status window.
    if (m_showing) m_progress->Cancel();
}

void CTWAINConfigProfiler::BeginProgress() {
    EndProgress();
    m_showing = m_progress && m_progress->Begin();
}

UINT TestStepTextId(int step) {
    switch (step) {
        case 0:
            return IDS_TEST_STEP_FEEDER;
        case 1:
        case 3:
            return IDS_TEST_STEP_OPTICAL;
        case 2:
        case 4:
            return IDS_TEST_STEP_BED;
        case 5:
            return IDS_TEST_PIXEL_TYPES;
        case 6:
            return IDS_TEST_RESOLUTION;
        case 7:
            return IDS_TEST_LAYOUT;
        case 8:
            return IDS_TEST_SCAN;
        default:
            return 0;
    }
}

void CTWAINConfigProfiler::SetProgress(int percent, int step) {
    if (!m_showing) return;
    UINT id = TestStepTextId(step);
    const std::string stepText = id ? LoadStr(id) : "";
    m_progress->SetStatusText(FormatResource<IDS_TEST_STEP>(stepText.c_str()).c_str());
    m_progress->SetPercent(percent);
}

void CTWAINConfigProfiler::EndProgress() {
    if (!m_showing) return;
    TheTestImage().SetProgressSink(nullptr);
    m_progress->End();
    m_showing = false;
}

int CTWAINConfigProfiler::AskAfterCrash() {
    return AfxMessageBox(LoadStr(IDS_TEST_CRASHED), MB_YESNO | MB_ICONQUESTION) == IDYES ? 0 : 2;
}

void CTWAINConfigProfiler::AskStart() {
    m_declined = 0;
    if (m_stopped) return;
    const std::string text = LoadStr(IDS_TEST_START);
    const std::string caption = LoadStr(IDS_SORVANE_CAPTION);
    int answer = ::MessageBoxA(MainWindow(), text.c_str(), caption.c_str(),
                               MB_YESNO | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    if (answer != IDYES) m_declined = 1;
}

int CTWAINConfigProfiler::RunScanTest() {
    CTWAINConfigApp& scanner = *m_scanner;
    int result = 0;
    // A close taken since the last step enables nothing; nor one taken while
    // the scan's settings were read and sent (the last look comes just
    // before MSG_ENABLEDS, MayEnableSource).
    if (IsCancelled()) return 0;
    // The bed, frame, resolution and pixel type of the test scan.
    if (scanner.PrepareTestScan() && !IsCancelled() && scanner.EnableSource(false)) {
        if (scanner.AreIndicatorsOff()) {
            BeginProgress();
            SetProgress(0, 8);
            if (m_showing) TheTestImage().SetProgressSink(m_progress);
        }
        SourceLoopEnd end = RunSourceLoop(
            scanner, [&] { return scanner.IsTransferFinished() != 0; }, [&] { return IsCancelled() != 0; });
        // Cancel before the transfer began counts as a cancelled transfer:
        // no warning follows a scan the user stopped.
        if (end == SourceLoopEnd::Cancelled && scanner.GetDataSource())
            scanner.GetDataSource()->SetCancelled(1);
        result = scanner.HasTransferSucceeded();
        if (end == SourceLoopEnd::Cancelled || end == SourceLoopEnd::Quit ||
            TheTestImage().IsSourceCancelled() || IsCancelled())
            m_scanCancelled = 1;
    }
    TheTestImage().SetProgressSink(nullptr);
    EndProgress();
    return result;
}

// ---- CTWAINTest ------------------------------------------------------------------

CScanTest* MakeTwainTest() { return new (std::nothrow) CTWAINTest; }

int CTWAINTest::IsProfiled(CScanProtocol* protocol) {
    TW_IDENTITY* identity = protocol ? protocol->GetCurrentIdentity() : nullptr;
    if (!identity) return 0;
    std::unique_ptr<CTWAINConfigApp> own;
    CTWAINConfigApp* scanner = m_scanner.get();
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
    m_scanner.reset(new (std::nothrow) CTWAINConfigApp);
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
    m_scanner.reset();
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
