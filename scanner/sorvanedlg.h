// The program's main window: a modal dialog.
#pragma once
#include "platform/afx/afxwin.h"

class CSorvaneDlg : public CDialog {
public:
    explicit CSorvaneDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Enter never ends the dialog.
    void OnOK() override {}
    // Cancel, Escape and the close box destroy the window directly.
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // Whether the window was created and started: without its template, or
    // with one that cannot be created, it never is.
    bool WasShown() const { return m_shown; }

protected:
    HICON m_icon;
    bool m_shown = false;

    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
