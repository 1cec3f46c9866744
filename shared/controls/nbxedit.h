// The numeric box's edits and units combo: the character filter every edit
// of the box shares, the box's own edit (commits on Enter and focus loss,
// passes the arrow keys to the box), the full-text edit in its popup, and
// the combo that lists the box's units.
#pragma once
#include "platform/afx/afxwin.h"

class WNumbox;

class WNbxBaseEdit : public CEdit {
public:
    // 0 for a null box, else 1.
    int SetOwner(WNumbox* box);
    WNumbox* owner() const { return box_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A typed character, filtered: text that is no length of the box's unit,
    // or a minus sign where the minimum is not below 0, is put back with a
    // beep. True when the character was taken (Ctrl+V goes to OnPaste).
    bool OnChar(WPARAM wParam, LPARAM lParam);
    // A paste, filtered the same way: the clipboard's text must leave a
    // length in the edit, and bring a minus sign only where the minimum is
    // below 0, else the edit keeps its text and beeps.
    void OnPaste();
    // Notified when a typed key was accepted.
    virtual void OnAccepted() {}

    WNumbox* box_ = nullptr;
};

class WNumboxEdit : public WNbxBaseEdit {
public:
    // Reads, sets and reports the edit's value (focus loss and Enter).
    void Commit();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAccepted() override;

private:
    void OnKeyDown(UINT key, LPARAM lParam);
    void PressButton(int id, bool useDefault);
};

class WFullEdit : public WNbxBaseEdit {
public:
    ~WFullEdit() override;
    // The popup at rect (screen coordinates) owned by parent, the edit inside.
    BOOL Create(const RECT& rect, CWnd* parent);
    void Commit();
    HWND popup() const { return popup_.m_hWnd; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd popup_;
    int commit_ = 1;
};

class WNumboxCombo : public CComboBox {
public:
    explicit WNumboxCombo(WNumbox* box) : box_(box) {}

protected:
    // A new selection of the list makes its unit the box's (no
    // notification); other commands go on to the parent's map.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    WNumbox* box_;
};

// Gives the edit the font of the box's parent when it has one.
void CopyParentFont(CWnd* edit, HWND box);
