// The modeless progress dialog of the main dialog's start and of a scanner
// test: an animation, a status line, a percent line and a Cancel button.
#pragma once
#include "platform/afx/afxwin.h"
#include "scanner/protocol/scanprogress.h"

class CStatusDialog : public CDialog {
public:
    explicit CStatusDialog(CWnd* parent = nullptr);

    // Creates the window modeless from its template.
    BOOL Create();
    // The percent line becomes "<percent> <string>"; the lines are shown and
    // the dialog's waiting messages handled.
    void SetPercent(int percent);
    void SetStatusText(const char* text) { m_status = text; }
    int IsCancelled() const { return m_cancelled; }
    // The dialog's waiting messages handled first (a Cancel pressed since
    // the last percent), then whether it was cancelled.
    int PollCancelled() {
        PumpOwnMessages();
        return m_cancelled;
    }
    // As the Cancel button does.
    void Cancel() { OnCancel(); }

    CAnimateCtrl m_animation;
    CString m_status;   // at most 256 characters shown
    CString m_percent;  // likewise

protected:
    HCURSOR m_cursor;
    int m_cancelled = 0;
    CWnd* m_owner;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy();
    BOOL OnSetCursor(WPARAM, LPARAM);
    void PumpOwnMessages();
    DECLARE_MESSAGE_MAP()
};

// The scanner test's status window: a status dialog over the main window
// for each run of the progress.
class CStatusProgress : public CScanProgressSink {
public:
    CStatusProgress() = default;
    ~CStatusProgress() override { End(); }
    CStatusProgress(const CStatusProgress&) = delete;
    CStatusProgress& operator=(const CStatusProgress&) = delete;

    bool Begin() override;
    void End() override;
    void SetStatusText(const char* text) override;
    void SetPercent(int percent) override;
    int IsCancelled() const override { return m_dialog ? m_dialog->IsCancelled() : 0; }
    int PollCancelled() override { return m_dialog ? m_dialog->PollCancelled() : 0; }
    void Cancel() override;

private:
    CStatusDialog* m_dialog = nullptr;
};
