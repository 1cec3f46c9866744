// The library's dialog classes: tracking dialogs and sheets remember their
// place and active tab (shared/dlgpos.h); product dialogs, sheets and pages
// add the suite's context help (the "?" button, F1, a right-click menu per
// control with a What's-This item, the Help button) through WinHelp and the
// help-ID table stored under the dialog's id.
#pragma once
#include "platform/afx/afxdlgs.h"
#include "platform/afx/afxwin.h"

// Remembers a dialog's place by its template id or a key text.
class WDlgTracker {
public:
    WDlgTracker() = default;  // not valid: restores and saves nothing
    WDlgTracker(UINT id, int fixedTab = -1) : valid_(1), id_(id), fixedTab_(fixedTab) {}
    WDlgTracker(const char* key, int fixedTab = -1);
    ~WDlgTracker();
    WDlgTracker(const WDlgTracker&) = delete;
    WDlgTracker& operator=(const WDlgTracker&) = delete;

    void Track(HWND window) { window_ = window; }
    void RestoreTab();
    void RestorePosition();
    // Once: later calls do nothing.
    void Save();
    bool saved() const { return saved_ != 0; }

private:
    int byId_ = 1;
    char* key_ = nullptr;
    int valid_ = 0;
    UINT id_ = 0;
    int saved_ = 0;
    HWND window_ = nullptr;
    int fixedTab_ = -1;
    int restoredTab_ = -1;
};

class WTrackingDlg : public CDialog {
public:
    WTrackingDlg(UINT templateId, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    WDlgTracker& tracker() { return tracker_; }

protected:
    WDlgTracker tracker_;
};

class WProdDialog : public WTrackingDlg {
public:
    // menuId 0 and no map give the plain What's-This menu; map: pairs
    // {control id, submenu position} ended by a zero control id.
    WProdDialog(UINT templateId, UINT menuId = 0, const DWORD* submenuMap = nullptr, DWORD value = 0,
                CWnd* parent = nullptr);
    // Called before a control's menu shows; 0.
    virtual int PrepareContextMenu(int x, int y, int controlId, HMENU submenu) { return 0; }
    void SetPendingSubmenu(int position) { pendingSubmenu_ = position; }
    UINT templateId() const { return templateId_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnContextMenu(HWND clicked, int x, int y);
    // Help through the table: HELP_WM_HELP for a window, HELP_CONTEXT for the
    // dialog's topic. 0 without a table.
    int HelpForWindow(HWND window);
    int HelpContext(HWND owner);

    UINT templateId_;
    UINT menuId_;
    const DWORD* submenuMap_;
    DWORD value_;
    int menuControlId_ = 0;
    HWND menuControl_ = nullptr;
    int pendingSubmenu_ = 0;
};

class WTrackingPropSheet : public CPropertySheet {
public:
    WTrackingPropSheet(const char* caption = "", CWnd* parent = nullptr, UINT selectPage = 0);
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    WDlgTracker tracker_;
};

class WPropertySheet : public WTrackingPropSheet {
public:
    using WTrackingPropSheet::WTrackingPropSheet;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class WProdSheet : public WTrackingPropSheet {
public:
    WProdSheet(const char* caption = "", CWnd* parent = nullptr, UINT helpId = 0)
        : WTrackingPropSheet(caption, parent), helpId_(helpId) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT helpId_;
};

class WProdPage : public CPropertyPage {
public:
    explicit WProdPage(UINT templateId) : CPropertyPage(templateId), templateId_(templateId) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT templateId_;
};

// The messages whose answers a tracking sheet ANDs over its pages.
int IsSheetResultMessage(UINT message);
// Sends the message to every page that has a window: the AND of the answers
// (from 1) for IsSheetResultMessage's messages, else 0.
LRESULT SendToAllPages(CPropertySheet* sheet, UINT message, WPARAM wParam, LPARAM lParam);
