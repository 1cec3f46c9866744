#include "scanner/twain/twapp.h"
#include "scanner/twain/twacquire.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---- CTwAppDS ----------------------------------------------------------------------

void CTwAppDS::OnImagesDone(CTwainImageAcquire* acquisition) {
    if (!m_owner) return;
    if (acquisition && acquisition->IsSourceCancelled()) m_owner->OnCancelled();
    m_owner->OnImagesDone(acquisition);
}

void CTwAppDS::OnEnabled() {
    if (m_owner) m_owner->OnSourceEnabled();
}

void CTwAppDS::OnDisabled() {
    if (m_owner) m_owner->OnSourceDisabled();
}

void CTwAppDS::OnSourceClosed() {
    if (!m_owner) return;
    if (HWND parent = m_owner->GetParentWindow()) {
        BringWindowToTop(parent);
        SetForegroundWindow(parent);
    }
    m_owner->OnSourceClosed();
}

void CTwAppDS::OnManagerClosed() {
    if (m_owner) m_owner->OnManagerClosed();
}

void CTwAppDS::OnCloseRequest() {
    if (m_owner) m_owner->OnCloseRequest();
}

// ---- CTwainSimpleApp ---------------------------------------------------------------

CTwainSimpleApp::CTwainSimpleApp(bool readVersion) {
    // The binding first: it loads the manager when it is the first holder.
    m_dsm.reset(new CTwDsm);
    m_sourceManager.reset(new CTwSourceManager);
    m_dataSource.reset(new CTwAppDS(this));
    if (readVersion) {
        char module[MAX_PATH + 1] = "";
        DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
        if (n > 0 && n < MAX_PATH) ReadVersion(module);
    }
}

CTwainSimpleApp::~CTwainSimpleApp() {
    TW_UINT16 state = CTwDsm::GetState();
    if (m_dataSource && state > 4) m_dataSource->Disable();
    if (m_sourceManager) {
        if (CTwDsm::GetState() > 3) m_sourceManager->CloseSource();
        if (CTwDsm::GetState() > 2) m_sourceManager->CloseManager();
    }
    DropTwain();
}

void CTwainSimpleApp::DropTwain() {
    m_dataSource.reset();
    m_dsm.reset();
    m_sourceManager.reset();
}

void CTwainSimpleApp::ReadVersion(const char* moduleFile) {
    m_versionMajor = 0;
    m_versionMinor = 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(moduleFile, &handle);
    if (size == 0) return;
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(moduleFile, 0, size, info.data())) return;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* tr = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", (void**)&tr, &len) || !tr ||
        len < sizeof *tr)
        return;
    // Eight upper-case hexadecimal digits: language x 65536 + code page.
    char prefix[64];
    snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%08lX\\",
             (unsigned long)tr->language * 65536UL + tr->codePage);
    struct Field {
        const char* name;
        CString* value;
    };
    const Field fields[] = {{"CompanyName", &m_companyName},
                            {"ProductName", &m_productName},
                            {"FileDescription", &m_fileDescription},
                            {"ProductVersion", &m_productVersion}};
    bool haveVersion = false;
    for (const Field& f : fields) {
        std::string path = std::string(prefix) + f.name;
        char* value = nullptr;
        UINT n = 0;
        if (!VerQueryValueA(info.data(), path.c_str(), (void**)&value, &n) || !value) continue;
        // The value's length counts its terminator when there is one; never
        // read past what the block gave.
        *f.value = CString(value, (int)strnlen(value, n));
        if (f.value == &m_productVersion) haveVersion = true;
    }
    if (!haveVersion) return;
    const char* text = m_productVersion;
    m_versionMajor = (TW_UINT16)strtoul(text, nullptr, 10);
    const char* dot = strchr(text, '.');
    m_versionMinor = dot ? (TW_UINT16)strtoul(dot + 1, nullptr, 10) : 0;
}

int CTwainSimpleApp::OpenSourceManager() {
    if (m_dsm) {
        m_dsm->SetVersionMajor(GetVersionMajor());
        m_dsm->SetVersionMinor(GetVersionMinor());
        m_dsm->SetManufacturer(GetManufacturer());
        m_dsm->SetProductFamily(GetProductFamily());
        m_dsm->SetProductName(GetProductName());
    }
    m_managerOpened = 1;
    if (m_sourceManager && m_sourceManager->OpenManager(GetParentWindow())) return 1;
    OnError(TWERR_MANAGER_NOT_OPENED);
    DropTwain();
    return 0;
}

int CTwainSimpleApp::ProcessSourceEvent(const MSG& message) {
    if (!m_dataSource || CTwDsm::GetState() <= 4) return 0;
    return m_dataSource->ProcessEvent(message.hwnd, message.message, message.wParam, message.lParam);
}
