// What the scanner test brings into the TWAIN layer's work: the scanner
// object of the test, its profiler (questions, the status dialog, the test
// scan) and the image acquisition that takes the test scan's one image and
// discards it.
#pragma once
#include "scanner/twain/twacquire.h"
#include "scanner/protocol/scantest.h"
#include "scanner/twain/twscanner.h"
#include <memory>

class CScanProgressSink;
class CTWAINConfigProfiler;

class CTWAINImage : public CSimpleImageAcquire {
public:
    void OnFileImage(const char* path) override;
    void OnNativeImage(HGLOBAL dib) override;
    // One image is taken.
    int CanAcceptImage() override;
    void ReportError(int code) override { m_failed = 1; }
    int GetTransferMechanism() override { return 2; }
    int IsCancelled() override;

    // Ready for a transfer from the source: flags cleared (the source's
    // cancel among them), no status window.
    void Reset(CTwDataSource* source);
    // Lets go of the source when its scanner object ends.
    void Detach();
    // The status window whose Cancel the transfer reads (not owned).
    void SetProgressSink(CScanProgressSink* sink) { m_progress = sink; }
    int HasFailed() const { return m_failed; }

private:
    int m_failed = 0;
    int m_firstImage = 0;
    CScanProgressSink* m_progress = nullptr;
};

// The one test image of the program.
CTWAINImage& TheTestImage();

class CTWAINConfigApp : public CHalvoScanner {
public:
    CTWAINConfigApp();

    HWND GetParentWindow() override;
    CTwainImageAcquire* GetImageAcquire() override;
    void OnImagesDone(CTwainImageAcquire* acquisition) override;
    void OnSourceEnabled() override;
    void OnSourceDisabled() override;
    void OnError(int code) override { m_transferSucceeded = 0; }
    void OnCancelled() override { m_transferFailed = 1; }
    bool MayEnableSource() override;
    CTwProfiler* CreateProfiler() override;

    CTWAINConfigProfiler* GetConfigProfiler() const { return m_configProfiler; }
    int IsTransferFinished() const { return m_transferFinished; }
    int HasTransferSucceeded() const { return m_transferSucceeded; }

private:
    CTWAINConfigProfiler* m_configProfiler = nullptr;
    int m_transferFinished = 0;
    int m_transferFailed = 0;
    int m_transferSucceeded = 0;
    int m_parentDisabled = 0;
};

class CTWAINConfigProfiler : public CTwProfiler {
public:
    explicit CTWAINConfigProfiler(CTWAINConfigApp* scanner) : m_scanner(scanner) {}
    ~CTWAINConfigProfiler() override;

    void GetDefaultOpticalResolution(float& x, float& y) override;
    void GetDefaultBedSize(float& width, float& height) override;
    bool OnLayoutTestFailure(TW_UINT16 msg) override;
    bool OnResolutionTestFailure(TW_UINT16 msg) override;
    bool OnTestFailure(TW_UINT16 msg) override;
    bool OnPixelTypeTestFailure(TW_UINT16 msg) override;
    int IsCancelled() override;
    void BeginProgress() override;
    void SetProgress(int percent, int step) override;
    void EndProgress() override;
    int AskAfterCrash() override;
    void FillDefaults() override {}
    int GetScanType() override { return m_settingScanType; }
    int RunScanTest() override;
    void AskStart() override;

    void SetSettingScanType(int type) { m_settingScanType = type; }
    // Where the run shows its progress (not owned); none: no status window.
    void SetProgressSink(CScanProgressSink* sink) { m_progress = sink; }
    // Stops the run as the status dialog's Cancel does (a close request of
    // the program while the test runs): the run ends at its next step and
    // writes nothing; a question not yet asked is not asked.
    void Stop();

private:
    // The failure box of a test: what failed, then the test.
    bool ShowFailure(TW_UINT16 msg, UINT testText);
    // A close request of the program's that waits for the main window is
    // handled at once (it stops the run), not once the test scan's wait
    // dispatches it with the source enabled.
    void TakeCloseRequests();

    int m_settingScanType = 0;
    CScanProgressSink* m_progress = nullptr;
    // The sink shows a status window of this run's.
    bool m_showing = false;
    CTWAINConfigApp* m_scanner;  // not owned
    int m_declined = 0;
    int m_stopped = 0;
    // The test scan ended by a cancel (the status dialog's, the source's,
    // a stop or the program's end), after its status dialog has gone.
    int m_scanCancelled = 0;
};

// The step texts of the progress lines, by the profiler's step numbers.
UINT TestStepTextId(int step);

// The scanner test of the TWAIN protocol.
class CTWAINTest : public CScanTest {
public:
    // Whether the profile of the protocol's current source is loaded or can
    // be read from the profile file.
    int IsProfiled(CScanProtocol* protocol) override;
    int Run(CScanProtocol* protocol, ScanSettingValues* setting) override;
    void Stop() override;
    void Abandon() override;

private:
    // Fills the tested setting and makes the flatbed and feeder settings.
    void FillFromProfile(ScanSettingValues& setting);
    std::unique_ptr<CTWAINConfigApp> m_scanner;
};
