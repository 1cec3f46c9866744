#include "scanner/sorvanedlg.h"
#include "colour/win/clrcatalog.h"
#include "platform/afx/afxgdi.h"
#include "scanner/namedlg.h"
#include "scanner/resource.h"
#include "scanner/scansetting.h"
#include "scanner/settingstore.h"
#include "scanner/sorvane.h"
#include "shared/dialogs/busycursor.h"
#include "shared/dialogs/ctxhelp.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numbox.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/units.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kUnitsFile[] = "pelgrin.ini";
const char kUnitsSection[] = "Main Settings";
const char kUnitsKey[] = "DefaultUnits";

// The units of the bed-size boxes, ended as the numeric box's lists are.
const int kBedUnits[] = {UNIT_INCH, UNIT_MILLIMETRE, UNIT_CENTIMETRE, -1};

bool IsBedUnit(int unit) { return unit == UNIT_INCH || unit == UNIT_MILLIMETRE || unit == UNIT_CENTIMETRE; }

// The scanner types by the strings of their entries.
struct TypeEntry {
    int type;
    UINT text;
};
// In the order the list gets them.
const TypeEntry kTypes[] = {
    {0, IDS_TYPE_FLATBED}, {3, IDS_TYPE_HANDHELD}, {2, IDS_TYPE_FILM}, {1, IDS_TYPE_SHEETFED}};

UINT TypeText(int type) {
    for (const TypeEntry& e : kTypes)
        if (e.type == type) return e.text;
    return IDS_TYPE_FLATBED;
}

CString ComboText(const CComboBox& list, int index) {
    CString text;
    if (index >= 0) list.GetLBText(index, text);
    return text;
}

// The entry whose text equals the text exactly; -1 when there is none. The
// lists' own searches would also take an entry that only begins with it.
int FindExact(const CComboBox& list, const char* text) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (ComboText(list, i) == text) return i;
    return -1;
}

int FindExact(const CListBox& list, const char* text) {
    for (int i = 0; i < list.GetCount(); ++i) {
        CString entry;
        list.GetText(i, entry);
        if (entry == text) return i;
    }
    return -1;
}

// The width of the widest of a control's count texts in the control's font.
template <class TextOf>
int WidestText(const CWnd& control, int count, TextOf textOf) {
    int widest = 0;
    CClientDC dc(control.m_hWnd);
    CSelectObject font(dc, control.GetFont());
    for (int i = 0; i < count; ++i) {
        const CString text = textOf(i);
        SIZE size = {};
        if (::GetTextExtentPoint32A(dc, text.GetString(), text.GetLength(), &size) && size.cx > widest)
            widest = size.cx;
    }
    return widest;
}

// A profile description as the profile list shows it: the list would draw a
// control character (a tab, a line break) as it is, so each is a blank.
CString ShownDescription(const char* text) {
    std::string shown = text ? text : "";
    for (char& c : shown)
        if ((unsigned char)c < 0x20 || c == 0x7F) c = ' ';
    return CString(shown.c_str());
}

// The commands that change, delete, copy, rename, revert, save or test
// settings, by control and notification (buttons, and menu or accelerator
// commands, come with code 0).
struct SettingCommand {
    UINT id;
    UINT code;
};
const SettingCommand kSettingCommands[] = {
    {IDC_MAIN_SAVE, BN_CLICKED},
    {IDC_MAIN_SAVE_ALL, BN_CLICKED},
    {IDC_MAIN_RENAME, BN_CLICKED},
    {IDC_MAIN_TEST, BN_CLICKED},
    {IDC_MAIN_SAVE_ALL_CLOSE, BN_CLICKED},
    {IDC_MAIN_ADF, BN_CLICKED},
    {IDC_MAIN_UI, BN_CLICKED},
    {IDC_MAIN_DELETE, BN_CLICKED},
    {IDC_MAIN_REVERT, BN_CLICKED},
    {IDC_MAIN_COPY, BN_CLICKED},
    {IDC_MAIN_SETTINGS, LBN_SELCHANGE},
    {IDC_MAIN_SETTINGS, LBN_KILLFOCUS},
    {IDC_MAIN_SCANNER, CBN_SELCHANGE},
    {IDC_MAIN_TYPE, CBN_SELCHANGE},
    {IDC_MAIN_COVER, CBN_SELCHANGE},
    {IDC_MAIN_PROFILE, CBN_SELCHANGE},
    {IDC_MAIN_RESOLUTION, NBN_CHANGED},
    {IDC_MAIN_BED_WIDTH, NBN_CHANGED},
    {IDC_MAIN_BED_HEIGHT, NBN_CHANGED},
};

bool ChangesSettings(UINT id, UINT code) {
    for (const SettingCommand& c : kSettingCommands)
        if (c.id == id && c.code == code) return true;
    return false;
}

// The commands a Test refuses: those that change settings, and Help, whose
// viewer would hold the program while the scanner waits.
bool RefusedDuringTest(UINT id, UINT code) { return ChangesSettings(id, code) || id == ID_HELP; }

BOOL CALLBACK CollectChild(HWND child, LPARAM windows) {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(child);
    return TRUE;
}

// Takes from the queue what waits for a window in the ranges: keys, clicks
// and pointer moves, a posted BM_CLICK.
void DropQueued(HWND window) {
    struct Range {
        UINT first, last;
    } const ranges[] = {
        {WM_KEYFIRST, WM_KEYLAST},
        {WM_MOUSEFIRST, WM_MOUSELAST},
        {WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK},
        {BM_CLICK, BM_CLICK},
    };
    MSG msg;
    for (const Range& r : ranges)
        while (PeekMessageA(&msg, window, r.first, r.last, PM_REMOVE | PM_NOYIELD)) {
        }
}

bool SelectExact(CComboBox& list, const char* text) {
    int i = FindExact(list, text);
    list.SetCurSel(i);
    return i >= 0;
}

bool SelectExact(CListBox& list, const char* text) {
    int i = FindExact(list, text);
    list.SetCurSel(i);
    return i >= 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSorvaneDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
    ON_MESSAGE(WM_ENDSESSION, OnEndSession)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_MAIN_SAVE, OnSave)
    ON_BN_CLICKED(IDC_MAIN_SAVE_ALL, OnSaveAll)
    ON_BN_CLICKED(IDC_MAIN_RENAME, OnRename)
    ON_BN_CLICKED(IDC_MAIN_TEST, OnTest)
    ON_BN_CLICKED(IDC_MAIN_SAVE_ALL_CLOSE, OnSaveAllAndClose)
    ON_BN_CLICKED(IDC_MAIN_ADF, OnAdfClicked)
    ON_BN_CLICKED(IDC_MAIN_UI, OnUiClicked)
    ON_LBN_SELCHANGE(IDC_MAIN_SETTINGS, OnSettingSelected)
    ON_CBN_SELCHANGE(IDC_MAIN_SCANNER, OnScannerSelected)
    ON_BN_CLICKED(IDC_MAIN_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_MAIN_REVERT, OnRevert)
    ON_LBN_KILLFOCUS(IDC_MAIN_SETTINGS, OnSettingsFocusLost)
    ON_CBN_SELCHANGE(IDC_MAIN_TYPE, OnTypeSelected)
    ON_BN_CLICKED(IDC_MAIN_COPY, OnCopy)
    ON_CBN_SELCHANGE(IDC_MAIN_COVER, OnCoverSelected)
    ON_CONTROL(NBN_CHANGED, IDC_MAIN_RESOLUTION, OnResolutionChanged)
    ON_CONTROL(NBN_CHANGED, IDC_MAIN_BED_WIDTH, OnBedWidthChanged)
    ON_CONTROL(NBN_CHANGED, IDC_MAIN_BED_HEIGHT, OnBedHeightChanged)
    ON_CONTROL(NBN_UNITCHANGED, IDC_MAIN_BED_HEIGHT, OnHeightUnitChanged)
    ON_CONTROL(NBN_UNITCHANGED, IDC_MAIN_BED_WIDTH, OnWidthUnitChanged)
    ON_CBN_SELCHANGE(IDC_MAIN_PROTOCOL, OnProtocolSelected)
    ON_CBN_SELCHANGE(IDC_MAIN_PROFILE, OnProfileSelected)
    ON_CONTROL(CBN_DROPDOWN, IDC_MAIN_PROFILE, OnProfileDropDown)
    ON_WM_VKEYTOITEM()
    ON_WM_CHARTOITEM()
    ON_WM_HELPINFO()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_HELP, OnHelp)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSorvaneDlg::CSorvaneDlg(CWnd* parent)
    : CDialog(IDD_SORVANE, parent), m_icon(theApp.LoadIcon(IDI_SORVANE_DIALOG)) {}

void CSorvaneDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_MAIN_PROFILE, m_profileList);
    DDX_Control(pDX, IDC_MAIN_PROTOCOL, m_protocolList);
    DDX_Control(pDX, IDC_MAIN_SCANNER, m_scannerList);
    DDX_Control(pDX, IDC_MAIN_TYPE, m_typeList);
    DDX_Control(pDX, IDC_MAIN_COVER, m_coverList);
    DDX_Control(pDX, IDC_MAIN_SETTINGS, m_settingsList);
    DDX_Check(pDX, IDC_MAIN_UI, m_uiState);
    DDX_Check(pDX, IDC_MAIN_ADF, m_adfState);
}

WNumbox* CSorvaneDlg::Box(int id) const { return NumboxFromHandle(::GetDlgItem(m_hWnd, id)); }

BOOL CSorvaneDlg::OnInitDialog() {
    m_shown = true;
    CDialog::OnInitDialog();
    theApp.CreateStatusDialog();
    theApp.SetStatus(25, LoadStr(IDS_STATUS_STARTING));
    theApp.StartProtocols();
    ReadUnits();
    InitNumboxes();
    FillProtocolList();

    // The setting shown last, with its scanner.
    const CString last = ReadCurrSetting();
    if (!last.IsEmpty()) {
        CScanSetting remembered(ConfigFilePath(kSettingsFile), last);
        remembered.Load();
        SelectScanner(remembered.DriverName);
        SelectSettingByName(last);
    }

    FillScannerList();
    FillTypeList();
    FillSettingsList();
    FillCoverList();
    FillProfileList();
    ShowSettingValues();
    theApp.SetStatus(75, LoadStr(IDS_STATUS_READING));
    SelectProfileInList();

    const char* about = LoadStr(IDS_ABOUT_MENU);
    if (*about) {
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
            ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuA(menu, MF_STRING, kAboutCommand, about);
        }
    }
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    UpdateData(FALSE);
    UpdateEnabling();
    theApp.CloseStatusDialog();
    return TRUE;
}

std::string CSorvaneDlg::UnitsFilePath() {
    if (!InitSharedConfig()) return std::string();
    // Read into more room than a path may have, so that a directory that
    // leaves no room for the file's name is seen, not cut.
    char dir[4 * MAX_PATH] = "";
    if (GetConfigDir(dir, sizeof dir) == 0) return std::string();
    return UnitsFilePathIn(dir);
}

std::string CSorvaneDlg::UnitsFilePathIn(const std::string& dir) {
    std::string path = dir;
    if (path.size() > 3 && path.back() != '\\') path += '\\';
    path += kUnitsFile;
    if (path.size() >= MAX_PATH) return std::string();
    return path;
}

void CSorvaneDlg::ReadUnits() {
    m_units = UNIT_INCH;
    const std::string path = UnitsFilePath();
    // Without the file's place the units stay inches and are not written.
    if (path.empty()) return;
    AfxReplaceString(theApp.m_pszProfileName, path.c_str());
    int units = (int)theApp.GetProfileInt(kUnitsSection, kUnitsKey, UNIT_INCH);
    m_units = IsBedUnit(units) ? units : UNIT_INCH;
    m_unitsWritable = true;
}

void CSorvaneDlg::InitNumboxes() {
    if (WNumbox* res = Box(IDC_MAIN_RESOLUTION)) {
        res->Init(this, 0, 0, 0, 0, nullptr);
        res->SetRange(100, 50000, 100, nullptr, UNIT_NUMBER, 1.0, 1, -1);
        res->SetPrecision(NUMBOX_NO_DECIMALS);
    }
    for (int id : {IDC_MAIN_BED_WIDTH, IDC_MAIN_BED_HEIGHT}) {
        WNumbox* box = Box(id);
        if (!box) continue;
        box->Init(this, NBS_ABBREVLABEL | NBS_RESOLUTION, 0, 0, 0, nullptr);
        box->SetRange(1, id == IDC_MAIN_BED_WIDTH ? 14 : 72, 1, kBedUnits, m_units, 1.0, 0.01, UNIT_INCH);
        box->SetPrecision(2);
    }
}

void CSorvaneDlg::FillProtocolList() {
    m_protocolList.ResetContent();
    if (IsTWAINOpen()) m_protocolList.SetItemData(m_protocolList.AddString("TWAIN"), 1);
    if (IsISISOpen()) m_protocolList.SetItemData(m_protocolList.AddString("ISIS"), 2);
    m_protocolList.SetCurSel(-1);
    for (int i = 0; i < m_protocolList.GetCount(); ++i)
        if ((int)m_protocolList.GetItemData(i) == GetProtocolKind()) m_protocolList.SetCurSel(i);
}

void CSorvaneDlg::FillScannerList() {
    m_scannerList.ResetContent();
    const CStringArray& names = GetSourceNameList();
    for (int i = 0; i < names.GetSize(); ++i) m_scannerList.AddString(names[i]);
    SelectCurrentScanner();
}

void CSorvaneDlg::SelectCurrentScanner() {
    if (SelectExact(m_scannerList, GetCurrentScannerName())) return;
    if (m_scannerList.SetCurSel(0) == 0) SelectScanner(ComboText(m_scannerList, 0));
}

void CSorvaneDlg::FillTypeList() {
    m_typeList.ResetContent();
    for (const TypeEntry& e : kTypes) m_typeList.SetItemData(m_typeList.AddString(LoadStr(e.text)), e.type);
    SelectExact(m_typeList, LoadStr(TypeText(GetScannerType())));
}

void CSorvaneDlg::FillSettingsList() {
    m_settingsList.ResetContent();
    const CStringArray& names = GetScannerSettingList();
    for (int i = 0; i < names.GetSize(); ++i) m_settingsList.AddString(names[i]);
    FitSettingsListExtent();
    SelectExact(m_settingsList, GetCurrentSettingName());
}

void CSorvaneDlg::ReplaceSettingEntry(const CString& name) {
    int i = FindExact(m_settingsList, name);
    if (i >= 0) {
        m_settingsList.DeleteString(i);
        m_settingsList.InsertString(i, GetCurrentSettingName());
        FitSettingsListExtent();
    }
    SelectExact(m_settingsList, GetCurrentSettingName());
}

void CSorvaneDlg::FitSettingsListExtent() {
    if (!m_settingsList.m_hWnd) return;
    int widest = WidestText(m_settingsList, m_settingsList.GetCount(), [this](int i) {
        CString entry;
        m_settingsList.GetText(i, entry);
        return entry;
    });
    // The list draws its texts a few pixels in from the item's edges.
    m_settingsList.SendMessage(LB_SETHORIZONTALEXTENT,
                               widest ? widest + 2 * ::GetSystemMetrics(SM_CXEDGE) + 2 : 0);
}

void CSorvaneDlg::FillCoverList() {
    m_coverList.ResetContent();
    m_coverList.SetItemData(m_coverList.AddString(LoadStr(IDS_COVER_WHITE)), 1);
    m_coverList.SetItemData(m_coverList.AddString(LoadStr(IDS_COVER_BLACK)), 0);
    SelectExact(m_coverList, LoadStr(GetCoverColor() ? IDS_COVER_WHITE : IDS_COVER_BLACK));
}

void CSorvaneDlg::FillProfileList() {
    m_profileList.ResetContent();
    m_profileList.AddString(LoadStr(IDS_PROFILE_GENERIC));
    AddCatalogueProfiles();
    m_profileList.AddString(LoadStr(IDS_PROFILE_NONE));
    FitProfileListWidth();
}

// The dropped list is as wide as its widest entry needs, so that a long
// description shows whole down to the model that tells one maker's profiles
// apart: the text in the list's font, the list's borders, its scroll bar and
// the margins an entry is drawn in; at least the closed box's width, at most
// the width of the work area of the box's monitor. Where it drops, the list
// is kept on that work area (`CDropListKeeper`).
void CSorvaneDlg::FitProfileListWidth() {
    if (!m_profileList.m_hWnd) return;
    const int widest = WidestText(m_profileList, m_profileList.GetCount(),
                                  [this](int i) { return ComboText(m_profileList, i); });
    const int kEntryMargins = 8;
    int width = widest + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL) + kEntryMargins;
    RECT closed = {};
    ::GetWindowRect(m_profileList.m_hWnd, &closed);
    width = std::max(width, (int)(closed.right - closed.left));
    const RECT area = WorkAreaOf(m_profileList.m_hWnd);
    if (area.right > area.left) width = std::min(width, (int)(area.right - area.left));
    m_profileList.SendMessage(CB_SETDROPPEDWIDTH, width);
}

void CSorvaneDlg::OnProfileDropDown() {
    FitProfileListWidth();
    m_profileDrop.Keep(m_profileList.m_hWnd);
}

// The scanner profiles of the colour library's catalogue of the colour
// directory go between the generic entry and the last one, each as its
// manufacturer's and its model's texts joined by " - ". Without a catalogue
// the list keeps those two.
void CSorvaneDlg::AddCatalogueProfiles() {
    BeginBusyCursor();
    CLRProfileCatalog* catalog = nullptr;
    if (CLRUpdateProfileCatalog(&catalog, nullptr, 0) == CLR_CAT_OK) {
        char mfg[CLR_PATH_SIZE], model[CLR_PATH_SIZE];
        for (int m = 0; m < CLRGetScannerMfgCount(catalog); ++m) {
            int models = 0;
            if (CLRGetProfileModelCount(catalog, CLR_CLASS_SCANNER, m, &models) != CLR_CAT_OK) continue;
            for (int i = 0; i < models; ++i) {
                CLRGetScannerProfileText(catalog, m, i, mfg, model);
                m_profileList.AddString(ShownDescription(CString(mfg) + " - " + model));
            }
        }
    }
    CLRFreeProfileCatalog(&catalog);
    EndBusyCursor();
}

void CSorvaneDlg::ShowSettingValues() {
    m_uiState = GetUIState();
    m_adfState = GetADFState();
    if (WNumbox* res = Box(IDC_MAIN_RESOLUTION)) res->SetValue(GetOpticalRes(), -1);
    if (WNumbox* width = Box(IDC_MAIN_BED_WIDTH)) width->SetValue(GetBedWidth(), UNIT_INCH);
    if (WNumbox* height = Box(IDC_MAIN_BED_HEIGHT)) height->SetValue(GetBedHeight(), UNIT_INCH);
}

void CSorvaneDlg::SelectProfileInList() {
    CString name;
    int generic = 0;
    GetColorProfile(name, generic);
    const CString none = LoadStr(IDS_PROFILE_NONE);
    // A name stored with control characters finds the entry that shows them
    // as blanks.
    if (!name.IsEmpty() && name != none && m_profileList.GetCount() > 0 &&
        SelectExact(m_profileList, ShownDescription(name)))
        return;
    m_profileList.SetCurSel(m_profileList.FindString(-1, none));
    // The setting takes the stored form of the last entry; it becomes unsaved
    // only when that is a change, or every refresh would mark it again (with
    // no current setting the store keeps nothing).
    const CString stored = LoadStr(IDS_PROFILE_NONE_STORED);
    if (name != stored || generic != 0) SetColorProfile(stored, 0);
    UpdateEnabling();
}

void CSorvaneDlg::Refresh() {
    const CString current = GetCurrentSettingName();
    if (SelectedSettingText() != current && !SelectExact(m_settingsList, current)) {
        if (m_settingsList.SetCurSel(0) == 0) SelectSettingByName(SelectedSettingText());
    }
    if (!IsCurrentSettingDirty()) WriteCurrSetting(GetCurrentSettingName());
    ShowSettingValues();
    SelectExact(m_typeList, LoadStr(TypeText(GetScannerType())));
    SelectExact(m_coverList, LoadStr(GetCoverColor() ? IDS_COVER_WHITE : IDS_COVER_BLACK));
    SelectProfileInList();
    UpdateData(FALSE);
}

void CSorvaneDlg::ShowCurrentChoice() {
    SelectExact(m_settingsList, GetCurrentSettingName());
    SelectExact(m_scannerList, GetCurrentScannerName());
    SelectExact(m_typeList, LoadStr(TypeText(GetScannerType())));
    SelectExact(m_coverList, LoadStr(GetCoverColor() ? IDS_COVER_WHITE : IDS_COVER_BLACK));
    CString profile;
    int generic = 0;
    GetColorProfile(profile, generic);
    if (!profile.IsEmpty()) SelectExact(m_profileList, profile);
    ShowSettingValues();
    UpdateData(FALSE);
}

void CSorvaneDlg::UpdateEnabling() {
    const BOOL open = HasProtocol();
    const BOOL dirty = open && IsCurrentSettingDirty();
    const BOOL editable = GetUIState() == 0 && open && GetEntryValid();
    struct {
        int id;
        BOOL enabled;
    } const table[] = {
        {IDC_MAIN_TEST, open},
        {IDC_MAIN_ADF, FALSE},
        {IDC_MAIN_UI, FALSE},
        {IDC_MAIN_SAVE, dirty},
        {IDC_MAIN_REVERT, dirty},
        {IDC_MAIN_SAVE_ALL, open && theApp.AnySettingDirty()},
        {IDC_MAIN_DELETE, open && !GetBaseSetting()},
        {IDC_MAIN_SCANNER, open},
        {IDC_MAIN_TYPE, open},
        {IDC_MAIN_SETTINGS, open},
        {IDC_MAIN_COVER, editable},
        {IDC_MAIN_RESOLUTION, editable},
        {IDC_MAIN_BED_WIDTH, editable},
        {IDC_MAIN_BED_HEIGHT, editable},
    };
    for (const auto& row : table)
        if (HWND control = ::GetDlgItem(m_hWnd, row.id)) ::EnableWindow(control, row.enabled);
}

void CSorvaneDlg::FocusSaveAllAndClose() {
    // Active, not the default: Enter in a numeric box must not save and close.
    if (HWND button = ::GetDlgItem(m_hWnd, IDC_MAIN_SAVE_ALL_CLOSE)) ::SetFocus(button);
}

CString CSorvaneDlg::SelectedSettingText() const {
    CString text;
    int i = m_settingsList.GetCurSel();
    if (i >= 0) m_settingsList.GetText(i, text);
    return text;
}

// --- Message handlers -------------------------------------------------------

void CSorvaneDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == kAboutCommand) {
        // Not while a Test runs: its modal loop would hold the test's end
        // with the scanner open.
        if (m_testing) return;
        CAboutDlg about(this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CSorvaneDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, (WPARAM)dc, 0);
    RECT client;
    GetClientRect(&client);
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc, (client.right - client.left - cx + 1) / 2, (client.bottom - client.top - cy + 1) / 2,
               m_icon);
    ::EndPaint(m_hWnd, &ps);
}

void CSorvaneDlg::OnSave() {
    UpdateData(TRUE);
    WriteCurrSetting(SelectedSettingText());
    SaveCurrentSetting();
    theApp.UpdateUndoCopy();
    UpdateEnabling();
    FocusSaveAllAndClose();
}

void CSorvaneDlg::OnSaveAll() {
    UpdateData(TRUE);
    theApp.SaveAllSettings();
    UpdateEnabling();
    FocusSaveAllAndClose();
}

void CSorvaneDlg::RenameTo(const CString& newName) {
    if (newName == GetCurrentSettingName()) return;
    const CString old = GetCurrentSettingName();
    if (RenameCurrentSetting(newName)) {
        ReplaceSettingEntry(old);
    } else {
        FillSettingsList();
        Refresh();
    }
}

void CSorvaneDlg::OnRename() {
    CRenameDlg dialog(this);
    dialog.m_newName = dialog.m_oldName = SelectedSettingText();
    if (dialog.DoModal() == IDOK) RenameTo(dialog.m_newName);
    UpdateEnabling();
}

void CSorvaneDlg::OnSettingsFocusLost() {
    UpdateData(TRUE);
    if (m_settingsList.GetCurSel() < 0) {
        CString text;
        m_settingsList.GetWindowText(text);
        if (text.IsEmpty())
            SelectExact(m_settingsList, GetCurrentSettingName());
        else
            RenameTo(text);
    }
    UpdateEnabling();
}

BOOL CSorvaneDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The test's questions, boxes and waits dispatch messages; another
    // program can still send the disabled window its commands. The setting
    // under test and the lists stay as the test found them.
    if (m_testing && RefusedDuringTest(LOWORD(wParam), lParam ? HIWORD(wParam) : 0)) {
        ShowCurrentChoice();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSorvaneDlg::OnTest() {
    m_testing = true;
    BOOL tested = TestCurrentSetting();
    // What reached the window while the test ran (keys, clicks, commands
    // that wait in the queue) belongs to the test's time: none of it acts
    // on the setting just tested.
    DropInputOfTheTest();
    m_testing = false;
    if (tested) {
        FillSettingsList();
        Refresh();
    }
    UpdateEnabling();
    if (m_closeHeld) {
        m_closeHeld = false;
        OnCancel();
        return;
    }
    // The window was disabled while the source was enabled and no control
    // kept the focus: the keyboard goes on from the Test button.
    if (HWND test = ::GetDlgItem(m_hWnd, IDC_MAIN_TEST))
        if (::IsWindowEnabled(test)) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)test, TRUE);
}

void CSorvaneDlg::DropInputOfTheTest() {
    std::vector<HWND> windows{m_hWnd};
    ::EnumChildWindows(m_hWnd, CollectChild, reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) DropQueued(w);
    // Commands and the About item posted to the window: those refused during
    // a test go, the others (a close among them) are posted again in order.
    std::vector<MSG> kept;
    MSG msg;
    while (PeekMessageA(&msg, m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE | PM_NOYIELD))
        if (!RefusedDuringTest(LOWORD(msg.wParam), msg.lParam ? HIWORD(msg.wParam) : 0)) kept.push_back(msg);
    while (PeekMessageA(&msg, m_hWnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE | PM_NOYIELD))
        if ((msg.wParam & 0xFFF0) != kAboutCommand) kept.push_back(msg);
    while (PeekMessageA(&msg, m_hWnd, WM_HELP, WM_HELP, PM_REMOVE | PM_NOYIELD)) {
    }
    while (PeekMessageA(&msg, m_hWnd, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE | PM_NOYIELD)) {
    }
    for (const MSG& m : kept) ::PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
}

void CSorvaneDlg::OnSaveAllAndClose() {
    theApp.SaveAllSettings();
    CDialog::OnOK();
}

void CSorvaneDlg::OnAdfClicked() {
    UpdateData(TRUE);
    SetADFState(m_adfState);
    UpdateEnabling();
}

void CSorvaneDlg::OnUiClicked() {
    UpdateData(TRUE);
    SetUIState(m_uiState);
    UpdateEnabling();
}

void CSorvaneDlg::OnSettingSelected() {
    UpdateData(TRUE);
    if (SelectSettingByName(SelectedSettingText()))
        Refresh();
    else
        SelectExact(m_settingsList, GetCurrentSettingName());
    UpdateEnabling();
}

void CSorvaneDlg::OnScannerSelected() {
    if (!SelectScanner(ComboText(m_scannerList, m_scannerList.GetCurSel()))) SelectCurrentScanner();
    FillSettingsList();
    Refresh();
    UpdateEnabling();
}

void CSorvaneDlg::OnDelete() {
    // Also reached by the list's Delete key, past the refused commands.
    if (m_testing) return;
    UpdateData(TRUE);
    const CString name = SelectedSettingText();
    if (!name.IsEmpty() && DeleteSettingByName(name)) FillSettingsList();
    Refresh();
    UpdateEnabling();
    FocusSaveAllAndClose();
}

void CSorvaneDlg::OnRevert() {
    UpdateData(TRUE);
    theApp.RevertSetting();
    Refresh();
    UpdateEnabling();
}

void CSorvaneDlg::OnTypeSelected() {
    const CString text = ComboText(m_typeList, m_typeList.GetCurSel());
    WORD type = 0;
    if (text == LoadStr(IDS_TYPE_SHEETFED))
        type = 1;
    else if (text == LoadStr(IDS_TYPE_FILM))
        type = 2;
    else if (text == LoadStr(IDS_TYPE_HANDHELD))
        type = 3;
    SetScannerType(type);
    UpdateEnabling();
}

void CSorvaneDlg::OnCopy() {
    const CString original = GetCurrentSettingName();
    if (!CopyCurrentSetting()) return;
    const CString copy = GetCurrentSettingName();
    CCopyDlg dialog(this);
    dialog.m_newName = copy;
    dialog.m_oldName = original;
    if (dialog.DoModal() == IDOK) {
        // OK keeps the copy, under the new name when one was given.
        if (dialog.m_newName != copy && RenameCurrentSetting(dialog.m_newName)) ReplaceSettingEntry(copy);
    } else {
        DeleteSettingByName(copy);
    }
    FillSettingsList();
    Refresh();
    UpdateEnabling();
}

void CSorvaneDlg::OnCoverSelected() {
    int i = m_coverList.GetCurSel();
    if (i < 0) {
        m_coverList.SetCurSel(0);
    } else {
        SetCoverColor(ComboText(m_coverList, i) == LoadStr(IDS_COVER_WHITE) ? 1 : 0);
    }
    UpdateEnabling();
}

void CSorvaneDlg::OnResolutionChanged() {
    if (WNumbox* box = Box(IDC_MAIN_RESOLUTION)) {
        SetOpticalRes(box->GetValue(-1));
        box->SetValue(GetOpticalRes(), -1);
    }
    UpdateEnabling();
}

void CSorvaneDlg::OnBedWidthChanged() {
    if (WNumbox* box = Box(IDC_MAIN_BED_WIDTH)) {
        SetBedWidth(box->GetValue(UNIT_INCH));
        box->SetValue(GetBedWidth(), UNIT_INCH);
    }
    UpdateEnabling();
}

void CSorvaneDlg::OnBedHeightChanged() {
    if (WNumbox* box = Box(IDC_MAIN_BED_HEIGHT)) {
        SetBedHeight(box->GetValue(UNIT_INCH));
        box->SetValue(GetBedHeight(), UNIT_INCH);
    }
    UpdateEnabling();
}

void CSorvaneDlg::UnitChange(int from, int to) {
    WNumbox* source = Box(from);
    if (!source) return;
    m_units = source->unit();
    if (WNumbox* other = Box(to)) other->SetUnit(m_units);
    if (m_unitsWritable) theApp.WriteProfileInt(kUnitsSection, kUnitsKey, m_units);
}

void CSorvaneDlg::OnHeightUnitChanged() { UnitChange(IDC_MAIN_BED_HEIGHT, IDC_MAIN_BED_WIDTH); }
void CSorvaneDlg::OnWidthUnitChanged() { UnitChange(IDC_MAIN_BED_WIDTH, IDC_MAIN_BED_HEIGHT); }

void CSorvaneDlg::OnProfileSelected() {
    int i = m_profileList.GetCurSel();
    SetColorProfile(ComboText(m_profileList, i), i == 0 ? 1 : 0);
    SelectProfileInList();
    UpdateEnabling();
}

int CSorvaneDlg::OnVKeyToItem(UINT key, CListBox* list, UINT caret) {
    if (key == VK_DELETE && list && list->m_hWnd == m_settingsList.m_hWnd) {
        if (::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_MAIN_DELETE))) OnDelete();
        return -2;
    }
    // Every other key does what the list itself does with it (-1); the
    // default answer, 0, would make the first entry current.
    (void)caret;
    return -1;
}

int CSorvaneDlg::OnCharToItem(UINT ch, CListBox* list, UINT caret) {
    // The list goes to the next entry that begins with the character, and
    // stays where it is when none does (-1); the default answer, 0, would
    // make the first entry current.
    (void)ch;
    (void)list;
    (void)caret;
    return -1;
}

BOOL CSorvaneDlg::OnHelpInfo(HELPINFO* info) {
    if (m_testing) return TRUE;
    return HandleWmHelp(GetResourceInstance(), theApp.m_pszHelpFilePath, 0, info, IDD_SORVANE);
}

void CSorvaneDlg::OnContextMenu(CWnd*, CPoint point) {
    if (m_testing) return;
    HandleWmContextMenu(GetResourceInstance(), theApp.m_pszHelpFilePath, m_hWnd,
                        MAKELPARAM((WORD)point.x, (WORD)point.y), IDD_SORVANE);
}

void CSorvaneDlg::OnHelp() {
    if (m_testing) return;
    m_helpFocus = ::GetFocus();
    ShowCommandHelp(theApp.m_pszHelpFilePath, m_hWnd, IDD_SORVANE);
    if (!::IsWindow(m_hWnd)) return;
    // The viewer (or its box telling that the file cannot be shown) took the
    // activation, and may give it up to nobody only as it closes, after it
    // has answered: for a while the dialog takes the keyboard back whenever
    // no window has it.
    TakeKeyboardBack();
    m_helpTicks = kHelpTicks;
    SetTimer(kHelpTimer, kHelpTickMs);
}

void CSorvaneDlg::TakeKeyboardBack() {
    ::SetForegroundWindow(m_hWnd);
    ::SetActiveWindow(m_hWnd);
    if (m_helpFocus && ::IsWindow(m_helpFocus) && ::IsChild(m_hWnd, m_helpFocus))
        ::SetFocus(m_helpFocus);
    else
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
}

void CSorvaneDlg::OnTimer(UINT_PTR id) {
    if (id != kHelpTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // A visible window of its own (the viewer's, another program's) keeps
    // the activation; none, or the desktop, strands the keyboard.
    HWND foreground = ::GetForegroundWindow();
    if ((!foreground || foreground == ::GetDesktopWindow() || !::IsWindowVisible(foreground)) &&
        ::IsWindowEnabled(m_hWnd))
        TakeKeyboardBack();
    if (--m_helpTicks <= 0) KillTimer(kHelpTimer);
}

// --- Closing -------------------------------------------------------------

bool CSorvaneDlg::HoldCloseForTest() {
    if (!m_testing) return false;
    // The test's objects, its source and the protocol under it must not go
    // while it runs: it ends first, writing nothing, and the close follows.
    m_closeHeld = true;
    StopTest();
    return true;
}

void CSorvaneDlg::OnCancel() {
    if (HoldCloseForTest()) return;
    DestroyWindow();
}

LRESULT CSorvaneDlg::OnQueryEndSession(WPARAM, LPARAM) {
    // The session may end once the test has; the program closes after it.
    return HoldCloseForTest() ? FALSE : TRUE;
}

LRESULT CSorvaneDlg::OnEndSession(WPARAM ending, LPARAM) {
    // The session ends all the same (forced): the process may end as soon
    // as this returns, under the running test, which cannot finish first.
    if (ending && HoldCloseForTest()) AbandonTest();
    return 0;
}

BOOL CSorvaneDlg::DestroyWindow() {
    theApp.PromptUnsaved();
    theApp.DeleteProtocols();
    return CDialog::DestroyWindow();
}

void CSorvaneDlg::OnDestroy() {
    WinHelp(0, HELP_QUIT);
    CDialog::OnDestroy();
    // For a window that never got as far as its start the application
    // broadcasts after its box.
    if (m_shown) PostDoneMessage();
}
