// The TWAIN protocol: the sources of the TWAIN source manager, reached
// through the glue application (a scanner object of the TWAIN layer).
#pragma once
#include "scanner/protocol/scanprotocol.h"
#include <memory>

class CTWAINGlueApp;
class CTwSourceManager;

class CTWAINProtocol : public CScanProtocol {
public:
    // parent: the window the source manager and the sources are parented
    // to; second: a further window kept disabled while a source is enabled.
    CTWAINProtocol(CProtocolErrorObject* errorSink, HWND parent, HWND second);
    ~CTWAINProtocol() override;

    int Acquire(CScanImageSink* sink, BOOL showUI) override;
    int GetSourceNames(CString& manufacturer, CString& product) override;
    int GetPhysicalSize(double& width, double& height) override;
    int GetOpticalResolution(double& x, double& y) override;
    int GetScanType(int& type) override;
    int GetResolutionList(CDoubleArray& x, CDoubleArray& y) override;
    int GetPixelTypes(CDoubleArray& kinds) override;
    int GetBitDepths(int kind, CDoubleArray& depths) override;
    int GetUnitsList(CDoubleArray& units) override;
    int GetFeeder(int& adf) override;
    int GetResolution(double& x, double& y) override;
    int GetPixelType(int& kind, int& bits) override;
    int GetUnits(int& unit) override;
    int GetFrame(double& left, double& top, double& right, double& bottom) override;
    int SelectFeeder(int adf) override;
    int SetResolution(double value) override;
    int SetPixelType(int kind, int bits) override;
    int SetUnits(int unit) override;
    int SetFrame(double left, double top, double right, double bottom) override;
    int OpenProtocol() override;
    int CloseProtocol() override;
    void FreeIdentity(TW_IDENTITY* identity) override { delete identity; }
    int OpenSource() override;
    int CloseSource() override;
    void OnSourceSelected() override;

    CTWAINGlueApp* GetGlueApp() const { return m_glue.get(); }

private:
    // The glue application exists and the current source's profile is usable.
    bool Usable();

    std::unique_ptr<CTwSourceManager> m_manager;
    std::unique_ptr<CTWAINGlueApp> m_glue;
    HWND m_parent;
    HWND m_second;
};

// The sink kind of a TWAIN pixel type (black and white 2, grey 3, RGB 4,
// palette 6), 0 for any other.
int SinkKindOfPixelType(int twainType);
