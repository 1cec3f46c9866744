// The wizard's fifteen pages. Each writes its answer straight into the sheet,
// chooses the page that follows, and shows its side picture.
#pragma once
#include "duplex/bitmapwnd.h"
#include "duplex/dupwiz.h"
#include "duplex/resource.h"

class CDupWizPage : public CPropertyPage {
public:
    CDupWizPage(UINT templateId, UINT pictureId);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    // The picture window over the hidden placeholder IDC_DUP_PICTURE_PLACE,
    // showing DIB id.
    void SetPicture(UINT id);

protected:
    CDupWiz* Wiz() const { return static_cast<CDupWiz*>(GetSheet()); }
    // Prints one test pass on the wizard's printer; false, after telling the
    // user, when it did not print.
    bool PrintPass(int pass);
    // The wizard buttons while the page is shown.
    virtual DWORD WizardButtons() const { return PSWIZB_BACK | PSWIZB_NEXT; }
    // Runs once, when the page is first shown, after its picture.
    virtual void OnFirstShow() {}
    // Makes the sheet's Finish button the default one and gives it the focus.
    void FocusFinish();

    UINT m_nPictureId;
    CBitmapWnd m_picture;
};

// A page that asks with two radio buttons; the first is checked when the
// page is first shown. Next reads them into the answer (1 for the first, 0
// for the second) and goes to the page that follows that answer.
class CDupRadioPage : public CDupWizPage {
public:
    CDupRadioPage(UINT templateId, UINT pictureId, UINT firstId, UINT secondId, int CDupWiz::*answer,
                  UINT nextIfFirst, UINT nextIfSecond);
    LRESULT OnWizardNext() override;

protected:
    void OnFirstShow() override;
    UINT m_nFirst, m_nSecond;
    int CDupWiz::*m_answer;
    UINT m_nNextIfFirst, m_nNextIfSecond;
};

// A page that lists printers of WIN.INI section "Devices" and makes the
// selected one the wizard's printer. Next goes to page nextId, and stays
// disabled while no printer is chosen.
class CDupPrinterListPage : public CDupWizPage {
public:
    CDupPrinterListPage(UINT templateId, UINT pictureId, UINT listId, bool configuredOnly, UINT statusId,
                        UINT nextId);

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    CListBox m_list;
    char m_szName[40];

protected:
    DWORD WizardButtons() const override;
    void OnFirstShow() override;
    void OnSelChange();
    // Takes list item index as the chosen printer.
    void Choose(int index);

    UINT m_nList;
    bool m_bConfiguredOnly;
    UINT m_nStatus;
    UINT m_nNext;

    DECLARE_MESSAGE_MAP()
};

// One owner-drawn picture button: its id, the answer it gives, and what it shows.
struct DupPictureButton {
    UINT id;
    int value;
    const char* aLabel;  // "A1", "A2" or null
    const char* bLabel;  // "B1", "B2" or null
    bool rotated;        // the B label turned by 180 degrees
};

// A page that asks with picture buttons, which answer as radio buttons do:
// the picture that takes the focus (by Tab, an arrow key or a click) or is
// pressed (Space, a click) is chosen, its value written into the sheet at
// once, and the chosen picture shows the inner frame whether or not it has
// the focus. The answer is 1 when the page is first shown.
class CDupPicturePage : public CDupWizPage {
public:
    CDupPicturePage(UINT templateId, UINT pictureId, int CDupWiz::*answer, const DupPictureButton* buttons,
                    int count);

    BOOL OnSetActive() override;

protected:
    void OnFirstShow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Posted when the page becomes active, once the sheet has placed the
    // focus: a focus on a picture moves to the chosen one.
    LRESULT OnShown(WPARAM, LPARAM);
    // The button of control id; null when the page has none.
    const DupPictureButton* FindButton(UINT id) const;
    void OnPictureClicked(UINT id);
    // Makes the button of control id the answer and redraws the buttons
    // whose frame changes.
    void Choose(UINT id);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    void DrawButton(const DRAWITEMSTRUCT& item, const DupPictureButton& button);

    int CDupWiz::*m_answer;
    const DupPictureButton* m_buttons;
    int m_nButtons;
    // The control id of the chosen picture; 0 before the page is shown.
    UINT m_nChosen = 0;
    // From the page's activation to OnShown: the focus that the sheet gives
    // the page's first control does not choose.
    bool m_bShowing = false;

    DECLARE_MESSAGE_MAP()
};

class CDupWelcome_0 : public CDupWizPage {
public:
    CDupWelcome_0();
    LRESULT OnWizardNext() override;

protected:
    DWORD WizardButtons() const override { return PSWIZB_NEXT; }
};

class CDupEnableOrRemove_1 : public CDupRadioPage {
public:
    CDupEnableOrRemove_1();
    LRESULT OnWizardBack() override { return IDD_DUP_WELCOME; }
};

class CDupRemove_2 : public CDupPrinterListPage {
public:
    CDupRemove_2();
    LRESULT OnWizardBack() override { return IDD_DUP_ENABLE_OR_REMOVE; }
};

class CDupAdd_3 : public CDupPrinterListPage {
public:
    CDupAdd_3();
    LRESULT OnWizardBack() override { return IDD_DUP_ENABLE_OR_REMOVE; }
};

class CDupNextToPrint_4 : public CDupWizPage {
public:
    CDupNextToPrint_4();
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
};

class CDupFaceDown_5 : public CDupRadioPage {
public:
    CDupFaceDown_5();
    LRESULT OnWizardBack() override { return IDD_DUP_NEXT_TO_PRINT; }
};

class CDupFlip_6 : public CDupWizPage {
public:
    CDupFlip_6();
    LRESULT OnWizardNext() override { return IDD_DUP_FIRST_A1; }
    LRESULT OnWizardBack() override { return IDD_DUP_FACE_DOWN; }
};

class CDupFirstA1_7 : public CDupPicturePage {
public:
    CDupFirstA1_7();
    LRESULT OnWizardNext() override { return IDD_DUP_REINSERT; }
    LRESULT OnWizardBack() override;
};

class CDupReinsert_8 : public CDupWizPage {
public:
    CDupReinsert_8();
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override { return IDD_DUP_FIRST_A1; }
};

class CDupBothSides_9 : public CDupRadioPage {
public:
    CDupBothSides_9();
    LRESULT OnWizardBack() override { return IDD_DUP_REINSERT; }
};

class CDupSecondA1_10 : public CDupPicturePage {
public:
    CDupSecondA1_10();
    LRESULT OnWizardNext() override { return IDD_DUP_4B_SIDES; }
    LRESULT OnWizardBack() override { return IDD_DUP_BOTH_SIDES; }
};

class CDup4BSides_11 : public CDupPicturePage {
public:
    CDup4BSides_11();
    LRESULT OnWizardNext() override { return IDD_DUP_END_SELECT; }
    LRESULT OnWizardBack() override { return IDD_DUP_SECOND_A1; }
};

class CDup8ABSides_12 : public CDupPicturePage {
public:
    CDup8ABSides_12();
    LRESULT OnWizardNext() override { return IDD_DUP_END_SELECT; }
    LRESULT OnWizardBack() override { return IDD_DUP_BOTH_SIDES; }
};

class CDupEndSelect_13 : public CDupWizPage {
public:
    CDupEndSelect_13();
    BOOL OnWizardFinish() override;
    LRESULT OnWizardBack() override;

protected:
    DWORD WizardButtons() const override { return PSWIZB_BACK | PSWIZB_FINISH; }
};

class CDupEndRemove_14 : public CDupWizPage {
public:
    CDupEndRemove_14();
    BOOL OnWizardFinish() override;
    LRESULT OnWizardBack() override { return IDD_DUP_REMOVE; }

protected:
    DWORD WizardButtons() const override { return PSWIZB_BACK | PSWIZB_FINISH; }
};
