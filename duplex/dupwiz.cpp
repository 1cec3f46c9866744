#include "duplex/dupwiz.h"
#include "duplex/duppages.h"
#include "duplex/resource.h"
#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kConfigurationsSection[] = "PagePath Configurations";
const char kPathSection[] = "PagePath Section";

// The configuration's own copy of the settings path, loading the
// configuration (with its messages) when it is not loaded; "" without one.
const char* PrinterIni() { return LoadSharedConfig(1) ? GetPrinterIniPath() : ""; }

// The profile functions keep the file they used last in a copy of their own
// and answer reads from it: a key written as "[Lab] Printer" reads back
// from the copy but not from the file. Dropping the copy makes the next
// read parse the file, as every later reader will.
void DropProfileCopy(const char* path) { WritePrivateProfileStringA(nullptr, nullptr, nullptr, path); }

// The value of key as the file holds it; false when the section has no such
// key (an empty value is a key all the same).
bool ReadKey(const char* section, const char* key, const char* path, std::string* value) {
    DropProfileCopy(path);
    // A missing key gives each read its own default.
    char first[64], second[64];
    GetPrivateProfileStringA(section, key, "a", first, sizeof first, path);
    GetPrivateProfileStringA(section, key, "b", second, sizeof second, path);
    if (strcmp(first, second) != 0) return false;
    if (value) *value = first;
    return true;
}

// The number of keys in the section, copies counted.
size_t KeyCount(const char* section, const char* path) {
    size_t count = 0;
    ReadProfileList(
        1024,
        [&](char* buffer, DWORD size) {
            return GetPrivateProfileStringA(section, nullptr, "", buffer, size, path);
        },
        [&](const char*) { ++count; });
    return count;
}

// Deletes every copy of key from section: one deletion takes only the first.
// false when a deletion failed or a copy is still there.
bool RemoveKey(const char* section, const char* key, const char* path) {
    // Each deletion that works takes one of the section's keys away.
    for (size_t left = KeyCount(section, path) + 1; left > 0; --left) {
        if (!WritePrivateProfileStringA(section, key, nullptr, path)) return false;
        if (!ReadKey(section, key, path, nullptr)) return true;
    }
    return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

PrinterNameProblem CheckPrinterName(const char* name) {
    size_t length = name ? strlen(name) : 0;
    if (length > DUP_MAX_PRINTER_NAME) return PrinterNameProblem::TooLong;
    if (length == 0) return PrinterNameProblem::None;
    // None of these bytes is the second byte of a double-byte character.
    if (IsBlank(name[0]) || IsBlank(name[length - 1]) || name[0] == '[' || name[0] == ';' ||
        strpbrk(name, "=\r\n"))
        return PrinterNameProblem::NotAKey;
    return PrinterNameProblem::None;
}

std::string ShownPrinterName(const char* name) {
    const size_t length = name ? strlen(name) : 0;
    if (length <= kWholeNameShown) return name ? name : "";
    return std::string(name, CodePageFit(name, length, kCutNameShown)) + "...";
}

void ShowPrinterNameProblem(const char* name, PrinterNameProblem problem) {
    switch (problem) {
        case PrinterNameProblem::TooLong:
            // A cut name would be another printer's key; the message only
            // has to tell the user which printer it means.
            ShowWizardError<IDS_DUP_NAME_TOO_LONG>(ShownPrinterName(name).c_str());
            break;
        case PrinterNameProblem::NotAKey:
            ShowWizardError<IDS_DUP_NAME_NOT_A_KEY>(ShownPrinterName(name).c_str());
            break;
        case PrinterNameProblem::None:
            break;
    }
}

void ShowWizardMessage(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP); }

int GetPrinterIniPath(char* buffer, int size) {
    if (size <= 0) return 0;
    buffer[0] = '\0';
    const char* path = PrinterIni();
    // A cut path would name another file: the whole path or none.
    if (!path[0] || strlen(path) > (size_t)size - 1) return 0;
    strcpy(buffer, path);
    return 1;
}

bool IsPrinterConfigured(const char* deviceName) {
    if (!deviceName || !deviceName[0]) return false;
    const char* path = PrinterIni();
    if (!path[0]) return false;
    // A missing or empty section gives the empty default as well: one read.
    char value[10];
    GetPrivateProfileStringA(kPathSection, deviceName, "", value, sizeof value, path);
    return value[0] != '\0';
}

const int PagePathTable[16][3] = {
    {0, 0, 0},  // 0
    {1, 0, 0},  // 1
    {0, 1, 0},  // 2
    {0, 0, 1},  // 3
    {1, 0, 0},  // 4
    {0, 0, 0},  // 5
    {0, 0, 1},  // 6
    {0, 1, 0},  // 7
    {0, 1, 0},  // 8
    {0, 0, 1},  // 9
    {0, 0, 0},  // 10
    {1, 0, 0},  // 11
    {0, 0, 1},  // 12
    {0, 1, 0},  // 13
    {1, 0, 0},  // 14
    {0, 0, 0},  // 15
};

BEGIN_MESSAGE_MAP(CDupWiz, CPropertySheet)
    ON_MESSAGE(WM_CREATE, OnCreateMessage)
    ON_MESSAGE(WM_ACTIVATE, OnActivateMessage)
END_MESSAGE_MAP()

CDupWiz::CDupWiz(const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage),
      m_szCmdLine(),
      m_szPrinter(),
      m_nTopPage(0),
      m_nArrowPage(0),
      m_nBPage(0),
      m_nABPages(0),
      m_bFaceDown(0),
      m_bPathFlag(),
      m_bEnable(0),
      m_bBothSides(0),
      m_hBigIcon(nullptr) {}

bool CDupWiz::SetCommandLine(const char* text) {
    if (!text) text = "";
    if (CheckPrinterName(text) != PrinterNameProblem::None) return false;
    strcpy(m_szCmdLine, text);
    return true;
}

bool CDupWiz::SetPrinter(const char* name) {
    if (!name || CheckPrinterName(name) != PrinterNameProblem::None) {
        m_szPrinter[0] = '\0';
        return false;
    }
    strcpy(m_szPrinter, name);
    return true;
}

INT_PTR CDupWiz::DoModal() {
    std::unique_ptr<CPropertyPage> pages[] = {
        std::make_unique<CDupWelcome_0>(),     std::make_unique<CDupEnableOrRemove_1>(),
        std::make_unique<CDupRemove_2>(),      std::make_unique<CDupAdd_3>(),
        std::make_unique<CDupNextToPrint_4>(), std::make_unique<CDupFaceDown_5>(),
        std::make_unique<CDupFlip_6>(),        std::make_unique<CDupFirstA1_7>(),
        std::make_unique<CDupReinsert_8>(),    std::make_unique<CDupBothSides_9>(),
        std::make_unique<CDupSecondA1_10>(),   std::make_unique<CDup4BSides_11>(),
        std::make_unique<CDup8ABSides_12>(),   std::make_unique<CDupEndSelect_13>(),
        std::make_unique<CDupEndRemove_14>(),
    };
    m_pages.clear();
    for (auto& page : pages) AddPage(page.get());

    if (m_szCmdLine[0]) {
        SetPrinter(m_szCmdLine);
        m_bEnable = 1;
    }
    m_hBigIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_DUP_WIZARD));
    INT_PTR result = CPropertySheet::DoModal();
    m_pages.clear();
    return result;
}

BOOL CDupWiz::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)m_hBigIcon);
    ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_SYSMENU);
    return result;
}

void CDupWiz::ComputePagePathFlags() {
    int t = m_nTopPage == 2;
    int* f = m_bPathFlag;
    f[0] = t ^ (m_bFaceDown == 1);
    f[2] = m_bFaceDown == 0;
    f[8] = m_bBothSides != 0;
    int x;
    if (m_bBothSides) {
        f[7] = m_nBPage > 2;
        x = (m_nBPage % 2 == 0 && m_nArrowPage == 1) || (m_nBPage % 2 == 1 && m_nArrowPage == 2);
    } else {
        f[7] = m_nABPages % 2 == 0;
        x = m_nABPages < 5;
    }
    f[1] = x == t;
    DerivePagePathFlags();
}

int CDupWiz::GetPagePathIndex() const {
    return 8 * m_bPathFlag[0] + 4 * m_bPathFlag[1] + 2 * m_bPathFlag[2] + m_bPathFlag[8];
}

void CDupWiz::DerivePagePathFlags() {
    int i = GetPagePathIndex();
    int* f = m_bPathFlag;
    f[3] = PagePathTable[i][0];
    f[4] = PagePathTable[i][1];
    f[5] = PagePathTable[i][2];
    f[6] = f[0] ^ f[2];
    // Index 14 keeps F9 clear although F1 and F8 differ there.
    f[9] = i == 14 ? 0 : f[1] ^ f[8];
}

void CDupWiz::FormatPagePath(char configurations[6], char section[8]) const {
    static const int conf[5] = {0, 1, 2, 8, 7};
    static const int sect[7] = {3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 5; ++i) configurations[i] = m_bPathFlag[conf[i]] ? '1' : '0';
    configurations[5] = '\0';
    for (int i = 0; i < 7; ++i) section[i] = m_bPathFlag[sect[i]] ? '1' : '0';
    section[7] = '\0';
}

bool CDupWiz::WritePagePath() {
    if (!m_szPrinter[0]) return false;
    const char* path = PrinterIni();
    if (!path[0]) return false;
    char configurations[6], section[8];
    FormatPagePath(configurations, section);
    return WritePrivateProfileStringA(kConfigurationsSection, m_szPrinter, configurations, path) &&
           WritePrivateProfileStringA(kPathSection, m_szPrinter, section, path);
}

bool CDupWiz::PagePathReadsBack() const {
    const char* path = PrinterIni();
    if (!m_szPrinter[0] || !path[0]) return false;
    char configurations[6], section[8];
    FormatPagePath(configurations, section);
    std::string readConfigurations, readSection;
    return ReadKey(kConfigurationsSection, m_szPrinter, path, &readConfigurations) &&
           readConfigurations == configurations && ReadKey(kPathSection, m_szPrinter, path, &readSection) &&
           readSection == section;
}

bool CDupWiz::RemovePagePath() {
    if (!m_szPrinter[0]) return false;
    const char* path = PrinterIni();
    if (!path[0]) return false;
    bool removed = RemoveKey(kPathSection, m_szPrinter, path);
    return RemoveKey(kConfigurationsSection, m_szPrinter, path) && removed;
}

bool CDupWiz::StorePagePath() {
    const char* path = PrinterIni();
    if (!path[0]) {
        AfxMessageBox(LoadStr(IDS_DUP_NO_CONFIG), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (!m_bEnable) {
        if (RemovePagePath()) return true;
        ShowWizardError<IDS_DUP_REMOVE_FAILED>(path);
        return false;
    }
    ComputePagePathFlags();
    if (!WritePagePath()) {
        ShowWizardError<IDS_DUP_STORE_FAILED>(path);
        return false;
    }
    // A name the file cannot keep as a key would be stored as another key
    // or none at all.
    if (!PagePathReadsBack()) {
        ShowWizardError<IDS_DUP_STORE_MISMATCH>(m_szPrinter, path);
        return false;
    }
    return true;
}
