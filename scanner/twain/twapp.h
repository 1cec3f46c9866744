// The application side of the TWAIN layer: its binding, the source manager
// object and one data source, the application identity taken from the
// program's version resource, and the notifications a scanning application
// receives (which the program's own classes override).
#pragma once
#include "platform/afx/afxstr.h"
#include "scanner/twain/twdatasource.h"
#include <memory>

class CTwainSimpleApp;

// The data source of an application: passes every event on to its owner.
class CTwAppDS : public CTwDataSource {
public:
    explicit CTwAppDS(CTwainSimpleApp* owner = nullptr) : m_owner(owner) {}
    void SetOwner(CTwainSimpleApp* owner) { m_owner = owner; }
    CTwainSimpleApp* GetOwner() const { return m_owner; }

    void OnImagesDone(CTwainImageAcquire* acquisition) override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnSourceClosed() override;
    void OnManagerClosed() override;
    void OnCloseRequest() override;

private:
    CTwainSimpleApp* m_owner;
};

// Error codes given to OnError.
enum {
    TWERR_NO_BINDING = 0,
    TWERR_MANAGER_NOT_OPENED = 1,
    TWERR_SOURCE_NOT_OPENED = 4,
    TWERR_SOURCE_NOT_ENABLED = 5,
    TWERR_FEEDER_REFUSED = 7,
};

class CTwainSimpleApp {
public:
    // readVersion: take the identity texts from the program's version resource.
    explicit CTwainSimpleApp(bool readVersion);
    // Disables, closes the source and the manager as far as the state goes,
    // then deletes the TWAIN parts.
    virtual ~CTwainSimpleApp();
    CTwainSimpleApp(const CTwainSimpleApp&) = delete;
    CTwainSimpleApp& operator=(const CTwainSimpleApp&) = delete;

    virtual HWND GetParentWindow() = 0;
    virtual CTwainImageAcquire* GetImageAcquire() = 0;
    virtual CString GetManufacturer() { return m_companyName; }
    virtual CString GetProductName() { return m_fileDescription; }
    virtual CString GetProductFamily() { return m_productName; }
    virtual TW_UINT16 GetVersionMajor() { return m_versionMajor; }
    virtual TW_UINT16 GetVersionMinor() { return m_versionMinor; }
    // The transfers of one MSG_XFERREADY have ended.
    virtual void OnImagesDone(CTwainImageAcquire* acquisition) {}
    virtual void OnSourceEnabled() {}
    virtual void OnSourceDisabled() {}
    virtual void OnError(int code) {}
    // The user cancelled in the source.
    virtual void OnCancelled() {}
    // The source asked to be closed.
    virtual void OnCloseRequest() {}
    virtual void OnSourceClosed() {}
    virtual void OnManagerClosed() {}

    // Fills the application identity and opens the manager with the parent
    // window. On failure (error 1) the object gives up its TWAIN parts.
    int OpenSourceManager();
    // 1 when the message belonged to the enabled source.
    int ProcessSourceEvent(const MSG& message);

    // Null once a failed OpenSourceManager gave the TWAIN parts up.
    CTwAppDS* GetDataSource() const { return m_dataSource.get(); }
    CTwSourceManager* GetSourceManager() const { return m_sourceManager.get(); }
    CTwDsm* GetDsm() const { return m_dsm.get(); }
    TW_IDENTITY* GetSelectedIdentity() { return &m_selectedIdentity; }
    int IsManagerOpened() const { return m_managerOpened; }

protected:
    // Reads the four texts of a module's version resource (the program's in
    // the constructor) and the version numbers from "ProductVersion".
    void ReadVersion(const char* moduleFile);

    std::unique_ptr<CTwAppDS> m_dataSource;
    std::unique_ptr<CTwSourceManager> m_sourceManager;
    std::unique_ptr<CTwDsm> m_dsm;
    TW_IDENTITY m_selectedIdentity = {};  // space for a source identity
    CString m_fileDescription;
    CString m_productName;
    CString m_companyName;
    CString m_productVersion;
    TW_UINT16 m_versionMajor = 0;
    TW_UINT16 m_versionMinor = 0;
    int m_managerOpened = 0;

private:
    // Releases the data source, the binding and the source manager, in
    // that order.
    void DropTwain();
};
