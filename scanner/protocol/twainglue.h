// The TWAIN protocol's way into the TWAIN layer: the glue application (a
// scanner object of the layer that maps the layer's notifications to the
// protocol's error sink and its windows) and the glue image (an acquisition
// of the layer that hands the scanned rows to the client's image sink).
#pragma once
#include "scanner/protocol/scanimagesink.h"
#include "scanner/twain/twacquire.h"
#include "scanner/twain/twscanner.h"

class CProtocolErrorObject;
class CTWAINGlueImage;

class CTWAINGlueApp : public CHalvoScanner {
public:
    CTWAINGlueApp(CProtocolErrorObject* errorSink, HWND parent, HWND second);
    ~CTWAINGlueApp() override;

    HWND GetParentWindow() override { return m_parent; }
    // Clears the current image's error flag.
    CTwainImageAcquire* GetImageAcquire() override;
    void OnImagesDone(CTwainImageAcquire* acquisition) override;
    void OnSourceEnabled() override;
    void OnSourceDisabled() override;
    void OnError(int code) override;
    void OnCancelled() override { m_cancelled = 1; }
    // The plain profiler made by the constructor; no other is made.
    CTwProfiler* CreateProfiler() override { return m_plainProfiler; }
    void DeleteProfiler(CTwProfiler* profiler) override;
    virtual HWND GetSecondWindow() { return IsWindow(m_second) ? m_second : nullptr; }
    virtual void SetSecondWindow(HWND wnd) {
        if (IsWindow(wnd)) m_second = wnd;
    }

    // Enables again the windows that this object disabled. A source that
    // refuses to be disabled never says so itself, and the windows must not
    // stay disabled after the wait for it has ended.
    void EnableWindowsAgain();

    void SetImage(CTWAINGlueImage* image) { m_image = image; }
    void SetCloseAfterTransfer(int close) { m_closeAfterTransfer = close; }
    int IsDone() const { return m_done; }
    int GetResult() const { return m_result; }

    // The error sink code of a layer error code.
    static int ErrorSinkCode(int layerCode);

private:
    int m_done = 0;
    int m_result = 0;
    CTWAINGlueImage* m_image = nullptr;  // not owned
    CTwProfiler* m_plainProfiler = nullptr;
    CProtocolErrorObject* m_errorSink;  // not owned
    int m_closeAfterTransfer = 1;
    int m_cancelled = 0;
    HWND m_parent;
    HWND m_second;
    int m_parentDisabled = 0;
    int m_secondDisabled = 0;
};

class CTWAINGlueImage : public CTwainImageAcquire {
public:
    explicit CTWAINGlueImage(CProtocolErrorObject* errorSink);
    // Unlocks the sink when this image locked it.
    ~CTWAINGlueImage() override;

    // Locks the sink and keeps it as the image's client sink.
    void AttachSink(CScanImageSink* sink);

    void OnFileImage(const char* path) override;
    void OnNativeImage(HGLOBAL dib) override;
    void OnMemoryTransferDone() override;
    int BeginMemoryImage(TW_IMAGEMEMXFER& xfer) override;
    int OnMemoryStrip(TW_IMAGEMEMXFER& xfer) override;
    void OnStripDone(TW_IMAGEMEMXFER& xfer) override;
    void FreeMemoryImage() override;
    void SetProgress(int percent) override;
    void OnCancelled() override {}
    int CanAcceptImage() override { return 1; }
    int ValidateImage(const TW_IMAGEINFO& info, TW_UINT32 bufferSize) override;
    TW_UINT16 GetFileFormat() override { return TWFF_BMP; }
    CString GetTempDirectory() override;
    void ReportError(int code) override;
    int GetTransferMechanism() override { return 2; }
    int IsCancelled() override { return m_sink ? m_sink->cancelled : 0; }

    int HasError() const { return m_error; }
    void ClearError() { m_error = 0; }
    // The error sink code of an image error code.
    static int ErrorSinkCode(int imageCode);
    const ScanImageDesc& GetImageDesc() const { return m_image; }

private:
    void Fail(int sinkCode);

    int m_error = 0;
    CScanImageSink* m_sink = nullptr;
    int m_ownsSink = 0;
    CProtocolErrorObject* m_errorSink;  // not owned
    ScanMemDesc m_memory;
    ScanStrip m_strip;
    ScanImageDesc m_image;
    DWORD m_imageBytes = 0;
    DWORD m_secondBytes = 0;
    int m_firstBlock = 1;
};
