/*
 * Passes a window's messages through a list of attached plug-ins. A client walks its list in the
 * order of attachment, and a plug-in that does not override OnPreTrap answers from its message
 * map. The tie runs both ways: the client lists the plug-in and the plug-in points back to the
 * client, so attaching, removing and destroying change both sides. The flags stored at attachment
 * decide later whether the client deletes the plug-in.
 */
#include "platform/darize/plugin.h"
#include <algorithm>

BOOL WWndPlugIn::OnPreTrap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // Without a control window in lParam the code is taken as 0. An accelerator sends 1 in the
        // high word, which would miss a map entry made for code 0.
        UINT code = lParam ? HIWORD(wParam) : 0;
        return OnCmdMsg(LOWORD(wParam), WM_COMMAND, code, wParam, lParam, result);
    }
    if (message == WM_NOTIFY) {
        const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
        return nm && OnCmdMsg((UINT)nm->idFrom, WM_NOTIFY, nm->code, wParam, lParam, result);
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, 0, 0);
    if (!e) return FALSE;
    LRESULT r = e->pfn(this, wParam, lParam);
    if (result) *result = r;
    return TRUE;
}

CWnd* WWndPlugIn::GetWnd() const { return m_pClient ? m_pClient->PLGINGetWnd() : nullptr; }

WWndPlugInClient::~WWndPlugInClient() {
    std::vector<WWndPlugIn*> plugins;
    // Swapped out first, so the client's list is already empty while the plug-ins' destructors
    // run.
    plugins.swap(m_plugins);
    for (WWndPlugIn* p : plugins) {
        p->m_pClient = nullptr;
        if (!(p->m_nAddFlags & PLGIN_NOTOWNED)) delete p;
    }
}

BOOL WWndPlugInClient::AddPlugIn(WWndPlugIn* plugin, UINT flags) {
    if (!plugin || plugin->m_pClient) return FALSE;
    plugin->m_pClient = this;
    plugin->m_nAddFlags = flags;
    m_plugins.push_back(plugin);
    return TRUE;
}

BOOL WWndPlugInClient::RemovePlugIn(WWndPlugIn* plugin) {
    auto it = std::find(m_plugins.begin(), m_plugins.end(), plugin);
    if (it == m_plugins.end()) return FALSE;
    // Erased and unlinked before the delete, so a walk that is under way no longer finds the
    // pointer in the list.
    m_plugins.erase(it);
    plugin->m_pClient = nullptr;
    if (!(plugin->m_nAddFlags & PLGIN_NOTOWNED)) delete plugin;
    return TRUE;
}

BOOL WWndPlugInClient::PLGINWndProcHelper(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          int phase) {
    // A copy: a plug-in may add or remove plug-ins while it runs. Each one is
    // called only while it is still attached.
    std::vector<WWndPlugIn*> plugins = m_plugins;
    BOOL any = FALSE;
    for (WWndPlugIn* p : plugins) {
        // Compares pointer values only, so a plug-in deleted meanwhile is skipped without being
        // touched. One added during the walk waits for the next call.
        if (std::find(m_plugins.begin(), m_plugins.end(), p) == m_plugins.end()) continue;
        if (phase == PLGIN_PHASE_BEFORE) {
            if (p->OnPreTrap(message, wParam, lParam, &result)) return TRUE;
        } else if (phase == PLGIN_PHASE_AFTER) {
            if (p->OnPostTrap(message, wParam, lParam, &result)) any = TRUE;
        }
    }
    return any;
}

BOOL WPlugInHelp::OnPreTrap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    // A control's command counts only as a click; from a menu or accelerator lParam is 0 and the
    // code is ignored.
    if (message == WM_COMMAND && (LOWORD(wParam) == ID_HELP || LOWORD(wParam) == IDHELP) &&
        (!lParam || HIWORD(wParam) == BN_CLICKED)) {
        if (!m_nHelpId) return FALSE;
        app->WinHelp(m_nHelpId, HELP_CONTEXT);
        if (result) *result = 0;
        return TRUE;
    }
    if (message == WM_HELP && lParam) {
        const HELPINFO* info = reinterpret_cast<const HELPINFO*>(lParam);
        if (info->dwContextId) {
            app->WinHelp(info->dwContextId, HELP_CONTEXTPOPUP);
        } else if (m_nHelpId) {
            app->WinHelp(m_nHelpId, HELP_CONTEXT);
        } else {
            return FALSE;
        }
        if (result) *result = TRUE;
        return TRUE;
    }
    return FALSE;
}
