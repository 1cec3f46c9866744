// The dialog base of the suite's dockable panels: a class-library dialog that
// is also a plug-in client of the control library. Every message passes the
// attached plug-ins before and after the dialog's own handling, and the
// context-help plug-in is attached on the first message. The dialog makes its
// windows through a dialog procedure of its own, takes its template from a
// module that subclasses can choose, relays mouse messages to its tooltip
// control and sends the commands it does not handle (ids 0x8000 to 0xEFFF)
// to its owner and then the application.
#pragma once
#include "platform/afx/afxcmn.h"
#include "platform/afx/afxwin.h"
#include "platform/darize/plugin.h"

// The dialog procedure's result for a dialog whose start (OnInitDialog or
// OnSetFont) threw: the dialog ends with it.
enum : int { WDIALOG_INIT_FAILED = 3 };

class WDialog : public CDialog, public WWndPlugInClient {
    DECLARE_DYNAMIC(WDialog)
public:
    WDialog();
    explicit WDialog(UINT templateId, CWnd* parent = nullptr);
    explicit WDialog(const char* templateName, CWnd* parent = nullptr);
    // Destroys the window, then deletes the tooltip object.
    ~WDialog() override;

    // Modeless: the window from the template with WDialog::DlgProc, owned by
    // parent (null: the main window of the thread); initParam reaches
    // WM_INITDIALOG. TRUE when a window was made. When the window was never
    // made, PostNcDestroy runs (so a self-deleting dialog is gone).
    BOOL Create(const char* templateName, CWnd* parent = nullptr, LPARAM initParam = 0);
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    BOOL Create(UINT templateId, CWnd* parent, LPARAM initParam);
    // Modal in the system's dialog box loop, from the template name or the
    // in-memory template; the dialog's result, -1 when it could not be made.
    INT_PTR DoModal() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, UINT nMsg, UINT nCode, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalRelease() override { delete this; }

    // The module of the dialog's templates; null (the default) lets the class
    // library find the module that holds the template.
    virtual HINSTANCE GetResourceHandle() { return nullptr; }

    // Attaches the help plug-in with the dialog's help id, once.
    void InstallHelpPlugIn();
    BOOL IsHelpInstalled() const { return m_bHelpInstalled; }

    // The caption of the dialog's template into m_strCaption; string
    // IDS_PANEL_UNTITLED when the template has none or cannot be read. The
    // template is read no further than its resource's size.
    void LoadCaption();

    // The dialog procedure of the dialog's windows: WM_INITDIALOG and
    // WM_SETFONT, with the thread's current message set to the one handled.
    static INT_PTR CALLBACK DlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Between pixels and quarter dialog base units of the system: left and
    // top stay, width and height are scaled (integer division toward zero).
    static void PixelsToDialogUnits(RECT& rect);
    static void DialogUnitsToPixels(RECT& rect);

    // The plug-in client's slots.
    LRESULT PLGINDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return CDialog::WindowProc(message, wParam, lParam);
    }
    CWnd* PLGINGetWnd() override { return this; }

    CString m_strCaption;
    // Owned; its window exists from OnInitDialog to WM_DESTROY. A subclass
    // may put its own tooltip object in place before the window is made.
    CToolTipCtrl* m_pToolTip;
    // Texts a subclass keeps for its window; emptied when the window goes.
    CStringArray m_strings;

protected:
    void OnDestroy();
    // The module for a template name: GetResourceHandle, else the class
    // library's search.
    HINSTANCE TemplateModule(const char* templateName);

    BOOL m_bHelpInstalled = FALSE;
    int m_nReserved = 0;
    DECLARE_MESSAGE_MAP()
};
