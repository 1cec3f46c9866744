// A scanner protocol: one scanner interface standard on the machine and the
// scanners (data sources) it offers. The queries and settings of the
// selected scanner (slots 3 to 19) and the acquisition are a service for
// clients with an image sink; the program itself lists the sources, selects
// one and opens and closes it for the scanner test. Lengths are in inches,
// resolutions in dots per inch. Lists come as CDoubleArray.
#pragma once
#include "platform/afx/afxwin.h"
#include "platform/twain/twain.h"
#include "scanner/protocol/doublearray.h"
#include "scanner/protocol/scankinds.h"

class CProtocolErrorObject;
class CScanImageSink;

class CScanProtocol {
public:
    CScanProtocol(int kind, CProtocolErrorObject* errorSink);
    // Frees the identities.
    virtual ~CScanProtocol();
    CScanProtocol(const CScanProtocol&) = delete;
    CScanProtocol& operator=(const CScanProtocol&) = delete;

    virtual int Acquire(CScanImageSink* sink, BOOL showUI) = 0;
    virtual int GetSourceNames(CString& manufacturer, CString& product) = 0;
    virtual int GetPhysicalSize(double& width, double& height) { return 0; }
    virtual int GetOpticalResolution(double& x, double& y) { return 0; }
    virtual int GetScanType(int& type) { return 0; }
    virtual int GetResolutionList(CDoubleArray& x, CDoubleArray& y) { return 0; }
    virtual int GetPixelTypes(CDoubleArray& kinds) { return 0; }
    virtual int GetBitDepths(int kind, CDoubleArray& depths) { return 0; }
    virtual int GetUnitsList(CDoubleArray& units) { return 0; }
    virtual int GetFeeder(int& adf) { return 0; }
    virtual int GetResolution(double& x, double& y) { return 0; }
    virtual int GetPixelType(int& kind, int& bits) { return 0; }
    virtual int GetUnits(int& unit) { return 0; }
    virtual int GetFrame(double& left, double& top, double& right, double& bottom) { return 0; }
    virtual int SelectFeeder(int adf) { return 0; }
    virtual int SetResolution(double value) { return 0; }
    virtual int SetPixelType(int kind, int bits) { return 0; }
    virtual int SetUnits(int unit) { return 0; }
    virtual int SetFrame(double left, double top, double right, double bottom) { return 0; }
    virtual int OpenProtocol() = 0;
    virtual int CloseProtocol() = 0;
    virtual void FreeIdentity(TW_IDENTITY* identity) = 0;
    virtual int OpenSource() = 0;
    virtual int CloseSource() = 0;
    virtual void OnSourceSelected() {}

    // 1 when the protocol opened; its sources are then listed.
    int Open();
    // Drops the sources; 0 with nothing changed when the protocol would not close.
    int Close();
    // Appends the name and maps it to the identity, which the protocol then
    // owns. A name already listed keeps its first identity: the new one is
    // freed and the result is 0.
    int AddSource(const char* name, TW_IDENTITY* identity);
    TW_IDENTITY* FindIdentity(const char* name) const;
    // 1 when the sources hold the name (exactly); it becomes the current source.
    int SelectSource(const char* name);

    int GetKind() const { return m_kind; }
    int IsOpen() const { return m_opened; }
    // The source names in the order in which the sources were reported.
    const CStringArray& GetSourceNameList() const { return m_sourceNames; }
    const CString& GetCurrentSourceName() const { return m_currentSource; }
    TW_IDENTITY* GetCurrentIdentity() const { return FindIdentity(m_currentSource); }
    CProtocolErrorObject* GetErrorSink() const { return m_errorSink; }
    int GetClientFlag() const { return m_clientFlag; }

protected:
    void FreeIdentities();

    int m_kind;
    CProtocolErrorObject* m_errorSink;  // not owned
    int m_clientFlag = 0;
    int m_opened = 0;
    CStringArray m_sourceNames;
    CMapStringToPtr m_identities{10};  // name -> TW_IDENTITY*, owned
    CString m_currentSource;
};

// The stand-by for ISIS: nothing of it works, so it never opens.
class CISISProtocol : public CScanProtocol {
public:
    explicit CISISProtocol(CProtocolErrorObject* errorSink) : CScanProtocol(kScanIsis, errorSink) {}
    int Acquire(CScanImageSink*, BOOL) override { return 0; }
    int GetSourceNames(CString&, CString&) override { return 0; }
    int OpenProtocol() override { return 0; }
    int CloseProtocol() override { return 0; }
    void FreeIdentity(TW_IDENTITY*) override {}
    int OpenSource() override { return 0; }
    int CloseSource() override { return 0; }
};

// The protocol of a ScanProtocolKind; null for any other kind or when memory
// cannot be had.
CScanProtocol* CreateProtocol(int kind, CProtocolErrorObject* errorSink, HWND parent, HWND second);
