// A roll-up: a small modeless tool panel that lives inside a group window
// (shared/wgroup.h). It keeps its template, its command for the frame when it
// has no window, its rectangles for storing, and an optional window callback
// that handles its messages.
#pragma once

#include "shared/dialogs/wdialog.h"

class WGroup;

// A roll-up's window callback: called like a window procedure; a result of
// ROLLUP_CB_UNHANDLED leaves the message to the dialog's own handling.
typedef LRESULT (*RollupCallback)(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
#define ROLLUP_CB_UNHANDLED ((LRESULT)0x80000000)

class WRollup : public WDialog {
    DECLARE_SERIAL(WRollup)

public:
    WRollup();
    WRollup(int id, int templateId, int commandId, RollupCallback callback = nullptr);
    ~WRollup() override;

    void Serialize(CArchive& ar) override;
    HINSTANCE GetResourceHandle() override;
    // The group's context menu before it is shown.
    virtual void OnGroupMenu(CMenu* menu) {}
    // Asks the roll-up about a system command of its group; its answer.
    virtual LRESULT OnGroupSysCommand(UINT command, LPARAM lParam);

    // The caption, else the template's caption without a marking second line.
    CString GetTitle();
    void ReturnFocus();
    WGroup* Group() const { return m_group; }
    void SetGroup(WGroup* group);

    int m_id = 0;
    int m_templateId = 0;
    int m_commandId = 0;
    BOOL m_created = FALSE;
    int m_extraWord = 0;
    BOOL m_resizable = FALSE;
    RECT m_rect{};
    RECT m_savedRect{};
    BOOL m_keepsFocus = TRUE;
    BOOL m_markedTitle = FALSE;
    BOOL m_destroyOnClose = TRUE;
    RollupCallback m_callback = nullptr;
    BOOL m_hold = FALSE;
    CDWordArray m_creationWords;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    BOOL OnNcCreateRollup(CREATESTRUCTA* create);
    void OnCloseCommand();
    void OnDestroyRollup();
    // The roll-up's own messages (hold, release, menu items, the left
    // button's release), then WDialog's procedure; with a callback only what
    // the callback left.
    LRESULT DialogProcedure(UINT message, WPARAM wParam, LPARAM lParam);

    WGroup* m_group = nullptr;
};
