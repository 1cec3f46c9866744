// The question about one unsaved setting when the program closes.
#pragma once
#include "platform/afx/afxwin.h"

class CWarnUnsavedDlg : public CDialog {
public:
    // DoModal's results.
    enum {
        kSaveThis = 0,
        kLeaveThis = 1,  // also the framework's OK
        kSaveAll = 2,    // also the framework's Cancel, Escape and the close box
        kStop = 3,
    };

    explicit CWarnUnsavedDlg(CWnd* parent = nullptr);

    CString m_settingName;

    // Whether the last DoModal got as far as showing the dialog: a run that
    // ends without it could not put the question.
    bool WasShown() const { return m_shown; }
    INT_PTR DoModal() override;

protected:
    bool m_shown = false;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSaveThis() { EndDialog(kSaveThis); }
    void OnLeaveThis() { EndDialog(kLeaveThis); }
    void OnSaveAll() { EndDialog(kSaveAll); }
    void OnStop() { EndDialog(kStop); }
    DECLARE_MESSAGE_MAP()
};
