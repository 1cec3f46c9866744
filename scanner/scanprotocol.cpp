#include "scanner/scanprotocol.h"

CScanProtocol::CScanProtocol(int kind, CProtocolErrorObject* errorSink)
    : m_kind(kind), m_errorSink(errorSink) {}

int CScanProtocol::Open() {
    if (!OpenProtocol()) return 0;
    m_opened = 1;
    return 1;
}

int CScanProtocol::Close() {
    if (!CloseProtocol()) return 0;
    m_sourceNames.RemoveAll();
    m_opened = 0;
    return 1;
}

int CScanProtocol::SelectSource(const char* name) {
    for (int i = 0; i < m_sourceNames.GetSize(); ++i) {
        if (m_sourceNames[i] == name) {
            m_currentSource = name;
            OnSourceSelected();
            return 1;
        }
    }
    return 0;
}

// No protocol is built into the program yet: with none, the store lists no
// scanners and the main dialog keeps its scanner controls disabled.
CScanProtocol* CreateProtocol(int kind, CProtocolErrorObject* errorSink, HWND parent, HWND second) {
    return nullptr;
}
