#include "duplex/duppages.h"
#include "duplex/testprint.h"
#include "platform/afx/afxgdi.h"
#include "shared/base/loadstr.h"
#include "shared/base/utils.h"
#include "shared/base/winutils.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// CDupWizPage

CDupWizPage::CDupWizPage(UINT templateId, UINT pictureId)
    : CPropertyPage(templateId), m_nPictureId(pictureId) {}

BOOL CDupWizPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    SetPicture(m_nPictureId);
    OnFirstShow();
    return TRUE;
}

BOOL CDupWizPage::OnSetActive() {
    Wiz()->SetWizardButtons(WizardButtons());
    if (WizardButtons() & PSWIZB_FINISH) FocusFinish();
    return CPropertyPage::OnSetActive();
}

// Finish takes the place of Next, which is hidden with the focus it may have
// held: Finish becomes the default button and takes the focus, so that
// Enter, Tab and Shift+Tab work on the page.
void CDupWizPage::FocusFinish() {
    HWND finish = ::GetDlgItem(Wiz()->m_hWnd, ID_WIZFINISH);
    if (!finish) return;
    Wiz()->SendMessage(DM_SETDEFID, ID_WIZFINISH, 0);
    Wiz()->SendMessage(WM_NEXTDLGCTL, (WPARAM)finish, TRUE);
}

void CDupWizPage::SetPicture(UINT id) {
    if (m_picture.m_hWnd || !::GetDlgItem(m_hWnd, IDC_DUP_PICTURE_PLACE)) return;
    RECT r;
    GetControlRectInParent(m_hWnd, IDC_DUP_PICTURE_PLACE, &r);
    if (m_picture.Create(r, this)) m_picture.SetDib(id);
}

bool CDupWizPage::PrintPass(int pass) {
    if (PrintTestPages(Wiz()->m_szPrinter, pass)) return true;
    ShowWizardError<IDS_DUP_PRINT_FAILED>(Wiz()->m_szPrinter);
    return false;
}

// ---------------------------------------------------------------------------
// CDupRadioPage

CDupRadioPage::CDupRadioPage(UINT templateId, UINT pictureId, UINT firstId, UINT secondId,
                             int CDupWiz::*answer, UINT nextIfFirst, UINT nextIfSecond)
    : CDupWizPage(templateId, pictureId),
      m_nFirst(firstId),
      m_nSecond(secondId),
      m_answer(answer),
      m_nNextIfFirst(nextIfFirst),
      m_nNextIfSecond(nextIfSecond) {}

void CDupRadioPage::OnFirstShow() { ::CheckRadioButton(m_hWnd, m_nFirst, m_nSecond, m_nFirst); }

LRESULT CDupRadioPage::OnWizardNext() {
    Wiz()->*m_answer = ::IsDlgButtonChecked(m_hWnd, m_nFirst) == BST_CHECKED ? 1 : 0;
    return Wiz()->*m_answer ? m_nNextIfFirst : m_nNextIfSecond;
}

// ---------------------------------------------------------------------------
// CDupPrinterListPage

BEGIN_MESSAGE_MAP(CDupPrinterListPage, CDupWizPage)
    ON_LBN_SELCHANGE(IDC_DUP_ADD_LIST, OnSelChange)
    ON_LBN_SELCHANGE(IDC_DUP_REMOVE_LIST, OnSelChange)
END_MESSAGE_MAP()

CDupPrinterListPage::CDupPrinterListPage(UINT templateId, UINT pictureId, UINT listId, bool configuredOnly,
                                         UINT statusId, UINT nextId)
    : CDupWizPage(templateId, pictureId),
      m_szName(),
      m_nList(listId),
      m_bConfiguredOnly(configuredOnly),
      m_nStatus(statusId),
      m_nNext(nextId) {}

DWORD CDupPrinterListPage::WizardButtons() const {
    // Without a printer there is nothing to store flags under.
    return PSWIZB_BACK | (m_szName[0] ? PSWIZB_NEXT : 0);
}

void CDupPrinterListPage::OnFirstShow() {
    CenterWindowOnScreen(::GetParent(m_hWnd));
    m_list.SubclassDlgItem(m_nList, this);
    // The key names of WIN.INI's "Devices" section, read whole however long.
    ReadProfileList(
        4096,
        [](char* buffer, unsigned long size) {
            return GetProfileStringA("Devices", nullptr, "", buffer, size);
        },
        [this](const char* name) {
            if (!m_bConfiguredOnly || IsPrinterConfigured(name)) m_list.AddString(name);
        });
    m_list.SetCurSel(0);
    Choose(m_list.GetCurSel());
}

BOOL CDupPrinterListPage::OnSetActive() {
    // The other list page may have chosen a printer meanwhile: the one shown
    // selected here is the one the wizard goes on with.
    Wiz()->SetPrinter(m_szName);
    return CDupWizPage::OnSetActive();
}

LRESULT CDupPrinterListPage::OnWizardNext() { return m_szName[0] ? m_nNext : -1; }

void CDupPrinterListPage::OnSelChange() { Choose(m_list.GetCurSel()); }

void CDupPrinterListPage::Choose(int index) {
    CString name;
    if (index >= 0) m_list.GetText(index, name);
    m_szName[0] = '\0';
    PrinterNameProblem problem = CheckPrinterName(name);
    if (problem != PrinterNameProblem::None)
        ShowPrinterNameProblem(name, problem);
    else
        strcpy(m_szName, name);
    Wiz()->SetPrinter(m_szName);
    if (m_nStatus)
        SetDlgItemText(m_nStatus,
                       LoadStr(IsPrinterConfigured(m_szName) ? IDS_DUP_SET_UP : IDS_DUP_NOT_SET_UP));
    if (Wiz()->m_hWnd) Wiz()->SetWizardButtons(WizardButtons());
}

// ---------------------------------------------------------------------------
// CDupPicturePage

namespace {
// Posted by a picture page to itself when it becomes active.
const UINT WM_DUP_PAGE_SHOWN = WM_APP + 1;
}  // namespace

BEGIN_MESSAGE_MAP(CDupPicturePage, CDupWizPage)
    ON_COMMAND_RANGE(IDC_DUP_PICTURE_1, IDC_DUP_PICTURE_A2B2, OnPictureClicked)
    ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
    ON_MESSAGE(WM_DUP_PAGE_SHOWN, OnShown)
END_MESSAGE_MAP()

CDupPicturePage::CDupPicturePage(UINT templateId, UINT pictureId, int CDupWiz::*answer,
                                 const DupPictureButton* buttons, int count)
    : CDupWizPage(templateId, pictureId), m_answer(answer), m_buttons(buttons), m_nButtons(count) {}

void CDupPicturePage::OnFirstShow() {
    ::CheckDlgButton(m_hWnd, IDC_DUP_PICTURE_1, BST_CHECKED);
    Choose(IDC_DUP_PICTURE_1);
}

// The sheet gives the focus to the page's first control as it shows a page
// again: that would choose the first picture behind the user's back. The
// focus that comes with the activation chooses nothing; a focus on a
// picture then moves to the chosen one, as a radio group's does.
BOOL CDupPicturePage::OnSetActive() {
    m_bShowing = true;
    PostMessage(WM_DUP_PAGE_SHOWN);
    return CDupWizPage::OnSetActive();
}

LRESULT CDupPicturePage::OnShown(WPARAM, LPARAM) {
    m_bShowing = false;
    HWND focus = ::GetFocus();
    HWND chosen = m_nChosen ? ::GetDlgItem(m_hWnd, (int)m_nChosen) : nullptr;
    if (chosen && focus && focus != chosen && ::GetParent(focus) == m_hWnd &&
        FindButton((UINT)::GetDlgCtrlID(focus)))
        Wiz()->SendMessage(WM_NEXTDLGCTL, (WPARAM)chosen, TRUE);
    return 0;
}

BOOL CDupPicturePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The buttons have BS_NOTIFY: the focus chooses, so that the frame the
    // user sees is always the answer that Next or Enter goes on with.
    if (HIWORD(wParam) == BN_SETFOCUS && FindButton(LOWORD(wParam))) {
        if (!m_bShowing) Choose(LOWORD(wParam));
        return TRUE;
    }
    return CDupWizPage::OnCommand(wParam, lParam);
}

const DupPictureButton* CDupPicturePage::FindButton(UINT id) const {
    for (int i = 0; i < m_nButtons; ++i)
        if (m_buttons[i].id == id) return &m_buttons[i];
    return nullptr;
}

void CDupPicturePage::OnPictureClicked(UINT id) { Choose(id); }

void CDupPicturePage::Choose(UINT id) {
    const DupPictureButton* button = FindButton(id);
    if (!button) return;
    Wiz()->*m_answer = button->value;
    if (id == m_nChosen) return;
    const UINT before = m_nChosen;
    m_nChosen = id;
    for (UINT changed : {before, id})
        if (HWND control = changed ? ::GetDlgItem(m_hWnd, (int)changed) : nullptr)
            ::InvalidateRect(control, nullptr, FALSE);
}

LRESULT CDupPicturePage::OnDrawItem(WPARAM, LPARAM lParam) {
    const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item && item->CtlType == ODT_BUTTON)
        if (const DupPictureButton* button = FindButton(item->CtlID)) DrawButton(*item, *button);
    return Default();
}

namespace {

void MakeLabelFont(CFont& font, int height, int width, int escapement) {
    font.CreateFont(height, width, escapement, escapement, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                    "Courier New");
}

// Inside the two frames of a button: its border and, 2 pixels in, the focus frame.
const int kFrameMargin = 3;

// The line of dots and colons that stands for text under the arrows, as wide
// as fits in room pixels. Drawing clips it to the room inside the frames;
// in narrow buttons colons come out of its middle, so that it still ends in
// its dots instead of being cut off at both sides.
std::string TextLine(HDC dc, int room) {
    std::string line = "..::::::::::::::::::..";
    SIZE size;
    while (line.size() > 4 && GetTextExtentPoint32A(dc, line.c_str(), (int)line.size(), &size) &&
           size.cx > room)
        line.erase(line.size() / 2, 1);
    return line;
}

}  // namespace

void CDupPicturePage::DrawButton(const DRAWITEMSTRUCT& item, const DupPictureButton& button) {
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    int w = r.right - r.left, h = r.bottom - r.top;
    // Background mode, text colour and alignment go back with the DC's state;
    // the pens and fonts go back with their guards.
    int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);

    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FillRect(dc, &r, white);
    FrameRect(dc, &r, black);
    RECT inner = r;
    InflateRect(&inner, -2, -2);
    // The inner frame marks the chosen picture, with the focus or without.
    FrameRect(dc, &inner, button.id == m_nChosen ? black : white);

    // Page 145 shows only the B side: no A label, no arrows, no text line.
    bool bOnly = button.aLabel == nullptr;
    if (!bOnly) {
        RECT third = {r.left + w / 3, r.top + h / 3, r.right - w / 3, r.bottom - h / 3};
        CPen blackPen(PS_SOLID, 1, RGB(0, 0, 0)), navyPen(PS_SOLID, 1, RGB(0, 0, 128));
        {
            CSelectObject pen(dc, blackPen);
            DrawVerticalArrow(dc, third, false);
            pen.Select(navyPen);
            DrawLeftArrow(dc, third);
        }

        RECT line = {r.left + kFrameMargin, r.top, r.right - kFrameMargin, r.bottom - 5};
        SetTextColor(dc, RGB(0, 0, 0));
        std::string text = TextLine(dc, line.right - line.left);
        DrawTextA(dc, text.c_str(), -1, &line, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);

        CFont font;
        MakeLabelFont(font, h / 5, w / 5, 0);
        CSelectObject label(dc, font);
        TextOutA(dc, r.left + 5, r.top + 3, button.aLabel, (int)strlen(button.aLabel));
    }
    if (button.bLabel) {
        int fontWidth = bOnly ? w / 5 - 4 : w / 5;
        CFont font, turned;
        MakeLabelFont(font, h / 5, fontWidth, 0);
        if (button.rotated) MakeLabelFont(turned, h / 5, fontWidth, 1800);
        CSelectObject label(dc, font);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        int length = (int)strlen(button.bLabel);
        SIZE extent = {0, 0};
        GetTextExtentPoint32A(dc, button.bLabel, length, &extent);
        // A substitute for Courier New may have glyphs far wider than its
        // cells: the label is kept inside the button, where it can be read.
        int right = w - kFrameMargin;
        if (!button.rotated) {
            int x = std::min(2 * (int)tm.tmMaxCharWidth + 5, right - (int)extent.cx);
            TextOutA(dc, r.left + x, r.top + 3, button.bLabel, length);
        } else {
            // Turned by 180 degrees, the text runs leftwards from its point.
            int x = std::min(4 * (int)tm.tmMaxCharWidth + 5, right);
            label.Select(turned);
            SetTextAlign(dc, TA_BASELINE);
            TextOutA(dc, r.left + x, r.top + (bOnly ? 9 : 8), button.bLabel, length);
        }
    }
    RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------
// The pages

namespace {

const DupPictureButton kAPages[] = {
    {IDC_DUP_PICTURE_1, 1, "A1", nullptr, false},
    {IDC_DUP_PICTURE_2, 2, "A2", nullptr, false},
};

const DupPictureButton kBPages[] = {
    {IDC_DUP_PICTURE_1, 1, nullptr, "B1", false},
    {IDC_DUP_PICTURE_2, 2, nullptr, "B2", false},
    {IDC_DUP_PICTURE_3, 3, nullptr, "B1", true},
    {IDC_DUP_PICTURE_4, 4, nullptr, "B2", true},
};

const DupPictureButton kABPages[] = {
    {IDC_DUP_PICTURE_1, 1, "A1", "B1", false},    {IDC_DUP_PICTURE_2, 2, "A1", "B1", true},
    {IDC_DUP_PICTURE_3, 3, "A1", "B2", false},    {IDC_DUP_PICTURE_4, 4, "A1", "B2", true},
    {IDC_DUP_PICTURE_A2B1, 5, "A2", "B1", false}, {IDC_DUP_PICTURE_A2B1R, 6, "A2", "B1", true},
    {IDC_DUP_PICTURE_A2B2, 7, "A2", "B2", false}, {IDC_DUP_PICTURE_A2B2R, 8, "A2", "B2", true},
};

template <size_t N>
int CountOf(const DupPictureButton (&)[N]) {
    return (int)N;
}

}  // namespace

CDupWelcome_0::CDupWelcome_0() : CDupWizPage(IDD_DUP_WELCOME, IDB_DUP_WELCOME) {}

LRESULT CDupWelcome_0::OnWizardNext() {
    return Wiz()->m_szCmdLine[0] ? IDD_DUP_NEXT_TO_PRINT : IDD_DUP_ENABLE_OR_REMOVE;
}

CDupEnableOrRemove_1::CDupEnableOrRemove_1()
    : CDupRadioPage(IDD_DUP_ENABLE_OR_REMOVE, IDB_DUP_ENABLE_OR_REMOVE, IDC_DUP_ENABLE, IDC_DUP_DISABLE,
                    &CDupWiz::m_bEnable, IDD_DUP_ADD, IDD_DUP_REMOVE) {}

CDupRemove_2::CDupRemove_2()
    : CDupPrinterListPage(IDD_DUP_REMOVE, IDB_DUP_REMOVE, IDC_DUP_REMOVE_LIST, true, 0, IDD_DUP_END_REMOVE) {}

CDupAdd_3::CDupAdd_3()
    : CDupPrinterListPage(IDD_DUP_ADD, IDB_DUP_ADD, IDC_DUP_ADD_LIST, false, IDC_DUP_STATUS,
                          IDD_DUP_NEXT_TO_PRINT) {}

CDupNextToPrint_4::CDupNextToPrint_4() : CDupWizPage(IDD_DUP_NEXT_TO_PRINT, IDB_DUP_NEXT_TO_PRINT) {}

LRESULT CDupNextToPrint_4::OnWizardNext() {
    // Questions about pages that never printed cannot be answered: stay.
    return PrintPass(PRINT_PASS_A) ? IDD_DUP_FACE_DOWN : -1;
}

LRESULT CDupNextToPrint_4::OnWizardBack() { return Wiz()->m_szCmdLine[0] ? IDD_DUP_WELCOME : IDD_DUP_ADD; }

CDupFaceDown_5::CDupFaceDown_5()
    : CDupRadioPage(IDD_DUP_FACE_DOWN, IDB_DUP_FACE_DOWN, IDC_DUP_FACE_DOWN_YES, IDC_DUP_FACE_DOWN_NO,
                    &CDupWiz::m_bFaceDown, IDD_DUP_FLIP, IDD_DUP_FIRST_A1) {}

CDupFlip_6::CDupFlip_6() : CDupWizPage(IDD_DUP_FLIP, IDB_DUP_FLIP) {}

CDupFirstA1_7::CDupFirstA1_7()
    : CDupPicturePage(IDD_DUP_FIRST_A1, IDB_DUP_FIRST_A1, &CDupWiz::m_nTopPage, kAPages, CountOf(kAPages)) {}

LRESULT CDupFirstA1_7::OnWizardBack() { return Wiz()->m_bFaceDown ? IDD_DUP_FLIP : IDD_DUP_FACE_DOWN; }

CDupReinsert_8::CDupReinsert_8() : CDupWizPage(IDD_DUP_REINSERT, IDB_DUP_REINSERT) {}

LRESULT CDupReinsert_8::OnWizardNext() { return PrintPass(PRINT_PASS_B) ? IDD_DUP_BOTH_SIDES : -1; }

CDupBothSides_9::CDupBothSides_9()
    : CDupRadioPage(IDD_DUP_BOTH_SIDES, IDB_DUP_BOTH_SIDES, IDC_DUP_BOTH_SIDES_YES, IDC_DUP_BOTH_SIDES_NO,
                    &CDupWiz::m_bBothSides, IDD_DUP_SECOND_A1, IDD_DUP_8AB_SIDES) {}

CDupSecondA1_10::CDupSecondA1_10()
    : CDupPicturePage(IDD_DUP_SECOND_A1, IDB_DUP_SECOND_A1, &CDupWiz::m_nArrowPage, kAPages,
                      CountOf(kAPages)) {}

CDup4BSides_11::CDup4BSides_11()
    : CDupPicturePage(IDD_DUP_4B_SIDES, IDB_DUP_4B_SIDES, &CDupWiz::m_nBPage, kBPages, CountOf(kBPages)) {}

CDup8ABSides_12::CDup8ABSides_12()
    : CDupPicturePage(IDD_DUP_8AB_SIDES, IDB_DUP_8AB_SIDES, &CDupWiz::m_nABPages, kABPages,
                      CountOf(kABPages)) {}

CDupEndSelect_13::CDupEndSelect_13() : CDupWizPage(IDD_DUP_END_SELECT, IDB_DUP_END_SELECT) {}

BOOL CDupEndSelect_13::OnWizardFinish() { return Wiz()->StorePagePath(); }

LRESULT CDupEndSelect_13::OnWizardBack() {
    return Wiz()->m_bBothSides ? IDD_DUP_4B_SIDES : IDD_DUP_8AB_SIDES;
}

CDupEndRemove_14::CDupEndRemove_14() : CDupWizPage(IDD_DUP_END_REMOVE, IDB_DUP_REMOVE) {}

BOOL CDupEndRemove_14::OnWizardFinish() { return Wiz()->StorePagePath(); }
