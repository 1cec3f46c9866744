// A scanner protocol: one scanner interface standard on the machine and the
// scanners (data sources) it offers. Declared here as far as the settings
// store uses it; the protocols themselves come with the TWAIN glue.
#pragma once
#include "platform/afx/afxwin.h"

class CProtocolErrorObject;

class CScanProtocol {
public:
    CScanProtocol(int kind, CProtocolErrorObject* errorSink);
    virtual ~CScanProtocol() = default;
    CScanProtocol(const CScanProtocol&) = delete;
    CScanProtocol& operator=(const CScanProtocol&) = delete;

    // 1 when the protocol opened; its sources are then listed.
    int Open();
    // Drops the sources; 0 with nothing changed when the protocol would not close.
    int Close();
    // 1 when the sources hold the name (exactly); it becomes the current source.
    int SelectSource(const char* name);

    int GetKind() const { return m_kind; }
    int IsOpen() const { return m_opened; }
    // The source names in the order in which the sources were reported.
    const CStringArray& GetSourceNameList() const { return m_sourceNames; }
    const CString& GetCurrentSourceName() const { return m_currentSource; }

protected:
    virtual int OpenProtocol() = 0;
    virtual int CloseProtocol() = 0;
    virtual void OnSourceSelected() {}

    int m_kind;
    CProtocolErrorObject* m_errorSink;  // not owned
    int m_clientFlag = 0;
    int m_opened = 0;
    CStringArray m_sourceNames;
    CString m_currentSource;
};

// 1 TWAIN, 2 ISIS; null for any other kind or when the protocol is not there.
CScanProtocol* CreateProtocol(int kind, CProtocolErrorObject* errorSink, HWND parent, HWND second);
