// The maker's control library: window plug-ins. A plug-in client is a window
// class whose procedure offers every message to its attached plug-ins before
// and after its own handling (PLGINWndProcHelper with phase 1 and 2); the
// context-help plug-in answers the help requests of a window.
#pragma once
#include "platform/afx/afxwin.h"
#include <vector>

class WWndPlugInClient;

// The phases of PLGINWndProcHelper.
enum : int { PLGIN_PHASE_BEFORE = 1, PLGIN_PHASE_AFTER = 2 };
// Flags of AddPlugIn: 0, the client owns the plug-in and deletes it when it
// is removed or the client goes; PLGIN_NOTOWNED, the caller keeps it.
enum : UINT { PLGIN_NOTOWNED = 0x1 };

class WWndPlugIn : public CCmdTarget {
public:
    WWndPlugIn() = default;
    ~WWndPlugIn() override = default;
    WWndPlugIn(const WWndPlugIn&) = delete;
    WWndPlugIn& operator=(const WWndPlugIn&) = delete;

    // Before the window's own handling: TRUE when the plug-in handled the
    // message (its result in *result), and the window's handling is skipped.
    // The default offers the message to the plug-in's message map: commands
    // by id and code, other messages by message.
    virtual BOOL OnPreTrap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // After the window's handling (result holds its answer, which the
    // plug-in may change): TRUE when it did. The default does nothing.
    virtual BOOL OnPostTrap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return FALSE; }

    WWndPlugInClient* GetClient() const { return m_pClient; }
    // The client's window; null before the plug-in is added.
    CWnd* GetWnd() const;

private:
    friend class WWndPlugInClient;
    WWndPlugInClient* m_pClient = nullptr;
    UINT m_nAddFlags = 0;
};

class WWndPlugInClient {
public:
    WWndPlugInClient() = default;
    // Deletes the plug-ins that it owns.
    virtual ~WWndPlugInClient();
    WWndPlugInClient(const WWndPlugInClient&) = delete;
    WWndPlugInClient& operator=(const WWndPlugInClient&) = delete;

    // Appends the plug-in (offered messages after those added before);
    // FALSE for null or a plug-in already attached to a client.
    BOOL AddPlugIn(WWndPlugIn* plugin, UINT flags);
    // Detaches it, deleting it when owned; FALSE when it is not attached here.
    BOOL RemovePlugIn(WWndPlugIn* plugin);
    int GetPlugInCount() const { return (int)m_plugins.size(); }
    WWndPlugIn* GetPlugIn(int i) const { return m_plugins.at((size_t)i); }

    // Phase 1: each plug-in's OnPreTrap in turn until one handles the
    // message; TRUE then, with its result. Phase 2: every plug-in's
    // OnPostTrap; TRUE when one changed the result. A plug-in removed during
    // the walk is not called afterwards.
    BOOL PLGINWndProcHelper(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, int phase);

    // The default-procedure slot: the client's own handling of a message
    // when no plug-in took it.
    virtual LRESULT PLGINDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The client's window.
    virtual CWnd* PLGINGetWnd() = 0;

private:
    std::vector<WWndPlugIn*> m_plugins;
};

// Context help of one window: the help command (ID_HELP, the Help button
// IDHELP) asks the application's WinHelp for the window's help id; F1 (WM_HELP)
// asks for the item's own context id as a popup when it has one, else for the
// window's help id. Without a help id nothing is handled.
class WPlugInHelp : public WWndPlugIn {
public:
    explicit WPlugInHelp(UINT helpId) : m_nHelpId(helpId) {}

    BOOL OnPreTrap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    UINT m_nHelpId;
    DWORD m_dwReserved = 0;
};
