#include "scanner/protocol/scanprotocol.h"
#include "scanner/protocol/scankinds.h"
#include <new>

CScanProtocol::CScanProtocol(int kind, CProtocolErrorObject* errorSink)
    : m_kind(kind), m_errorSink(errorSink) {}

CScanProtocol::~CScanProtocol() {
    // Slot 22 cannot be reached from here: the records are plain blocks.
    POSITION pos = m_identities.GetStartPosition();
    while (pos) {
        CString name;
        void* identity = nullptr;
        m_identities.GetNextAssoc(pos, name, identity);
        delete static_cast<TW_IDENTITY*>(identity);
    }
    m_identities.RemoveAll();
}

void CScanProtocol::FreeIdentities() {
    POSITION pos = m_identities.GetStartPosition();
    while (pos) {
        CString name;
        void* identity = nullptr;
        m_identities.GetNextAssoc(pos, name, identity);
        FreeIdentity(static_cast<TW_IDENTITY*>(identity));
    }
    m_identities.RemoveAll();
}

int CScanProtocol::Open() {
    if (!OpenProtocol()) return 0;
    m_opened = 1;
    return 1;
}

int CScanProtocol::Close() {
    if (!CloseProtocol()) return 0;
    m_sourceNames.RemoveAll();
    FreeIdentities();
    m_opened = 0;
    return 1;
}

int CScanProtocol::AddSource(const char* name, TW_IDENTITY* identity) {
    // Two sources of one product name would share one setting list and one
    // map entry: the first keeps the name.
    if (FindIdentity(name)) {
        FreeIdentity(identity);
        return 0;
    }
    m_sourceNames.Add(name);
    m_identities.SetAt(name, identity);
    return 1;
}

TW_IDENTITY* CScanProtocol::FindIdentity(const char* name) const {
    void* identity = nullptr;
    return name && m_identities.Lookup(name, identity) ? static_cast<TW_IDENTITY*>(identity) : nullptr;
}

int CScanProtocol::SelectSource(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < m_sourceNames.GetSize(); ++i) {
        if (m_sourceNames[i] == name) {
            m_currentSource = m_sourceNames[i];
            OnSourceSelected();
            return 1;
        }
    }
    return 0;
}

namespace {

CScanProtocol* MakeIsisProtocol(CProtocolErrorObject* errorSink, HWND, HWND) {
    return new (std::nothrow) CISISProtocol(errorSink);
}

struct ProtocolMaker {
    ScanProtocolKind kind;
    CScanProtocol* (*make)(CProtocolErrorObject* errorSink, HWND parent, HWND second);
};
const ProtocolMaker kProtocolMakers[] = {{kScanTwain, MakeTwainProtocol}, {kScanIsis, MakeIsisProtocol}};

}  // namespace

CScanProtocol* CreateProtocol(int kind, CProtocolErrorObject* errorSink, HWND parent, HWND second) {
    for (const ProtocolMaker& maker : kProtocolMakers)
        if (maker.kind == kind) return maker.make(errorSink, parent, second);
    return nullptr;
}
