// Property sheets and their pages, over the common controls' property sheet.
// The sheet runs modally in the common controls' own loop; a page is a dialog
// whose property-sheet notifications arrive as virtuals. Wizard mode is the
// header flag PSH_WIZARD, set before DoModal.
// The common controls size a sheet by its pages' dialog units in the sheet's
// own font, so a page in another font would be cut or padded: as the class
// library does, each page is made from a copy of its template in the sheet's
// font.
#pragma once
#include "platform/afx/afxwin.h"
#include <prsht.h>
#include <vector>

// The sheet's Apply button and the wizard's buttons, as the common controls
// number them.
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

// The common controls' own dialog templates (resources of comctl32.dll) of
// a property sheet and of a wizard: the pages take their font from them.
constexpr WORD kComctlSheetTemplate = 1006;
constexpr WORD kComctlWizardTemplate = 1020;

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId);

    // Filled in by the sheet when it runs; a page may set flags before.
    PROPSHEETPAGEA m_psp;

    // The sheet that the page was added to; null before.
    CPropertySheet* GetSheet() const { return m_pSheet; }

    // Notifications of the sheet. Each has a safe answer when it throws: the
    // sheet stays where it is.
    // TRUE: the page may become the active one.
    virtual BOOL OnSetActive() { return TRUE; }
    // TRUE: the page may be left; by default after taking its data.
    virtual BOOL OnKillActive();
    // 0: the next page of the order; -1: stay; otherwise the template id of
    // the page to show.
    virtual LRESULT OnWizardNext() { return 0; }
    // As OnWizardNext, for the previous page.
    virtual LRESULT OnWizardBack() { return 0; }
    // TRUE: the wizard ends with ID_WIZFINISH.
    virtual BOOL OnWizardFinish() { return TRUE; }
    // TRUE: the sheet may be cancelled.
    virtual BOOL OnQueryCancel() { return TRUE; }
    virtual void OnReset() {}
    virtual BOOL OnApply() { return TRUE; }

    // A page never ends a dialog of its own: the sheet ends.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The page's answer to one notification.
    LRESULT OnSheetNotify(UINT code);
    // A wizard handler's answer for the common controls: a template id
    // becomes the template that the page was made from.
    LRESULT MapWizardResult(LRESULT result) const;

    static INT_PTR CALLBACK PageDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    CPropertySheet* m_pSheet = nullptr;
    // The page's template in the sheet's font, while the sheet runs.
    std::vector<BYTE> m_template;
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);

    // The header that DoModal hands to the common controls; a program may add
    // flags (PSH_WIZARD) before.
    PROPSHEETHEADERA m_psh;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return (int)m_pages.size(); }
    CPropertyPage* GetPage(int index) const;
    // The page shown now, or null when the sheet does not run.
    CPropertyPage* GetActivePage() const;
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    void SetWizardButtons(DWORD flags) { SendMessage(PSM_SETWIZBUTTONS, 0, flags); }
    BOOL PressButton(int button) { return (BOOL)SendMessage(PSM_PRESSBUTTON, button, 0); }

    // Runs the sheet: ID_WIZFINISH when a wizard ended by Finish, IDOK when
    // a sheet ended by OK, IDCANCEL when it was cancelled, -1 when it could
    // not be created.
    virtual INT_PTR DoModal();
    // Runs once the common controls have set the sheet up (pages, buttons).
    virtual BOOL OnInitDialog() { return TRUE; }

    CWnd* m_pParentWnd;

protected:
    LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
    // Called by a page that let the wizard finish.
    void NoteFinished() { m_bFinished = true; }

    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEA> m_pageHeaders;
    bool m_bFinished = false;
    bool m_bRunning = false;

    friend class CPropertyPage;
    DECLARE_MESSAGE_MAP()
};
