// The wizard's sheet with every answer of its pages, the paper-path flags
// made from them, and the printer settings file "halvoprn.ini" where they
// are kept: two sections keyed by the printer's device name, "PagePath
// Configurations" (digits F0 F1 F2 F8 F7) and "PagePath Section" (digits F3
// to F9), each digit "1" or "0".
#pragma once
#include "duplex/resource.h"
#include "platform/afx/afxdlgs.h"
#include <string>

// Device names are stored as keys of at most this many characters.
enum { DUP_MAX_PRINTER_NAME = 39 };

// Why a device name cannot be a key of the settings file. An INI line reads
// as its key only up to the first "=", with blanks around it dropped; a line
// that starts with "[" is a section and one that starts with ";" a comment.
// Such names are printer names all the same, so they come from the system.
enum class PrinterNameProblem { None, TooLong, NotAKey };
PrinterNameProblem CheckPrinterName(const char* name);
// A printer name as a message quotes it: whole up to kWholeNameShown bytes,
// else its first kCutNameShown (cut between characters) and "...", so that a
// name of any length leaves the message box narrower than the screen.
const size_t kWholeNameShown = 64, kCutNameShown = 40;
std::string ShownPrinterName(const char* name);
// The stop box that names the printer and says why it cannot be set up.
void ShowPrinterNameProblem(const char* name, PrinterNameProblem problem);

// The full path of "halvoprn.ini" in the configuration directory. Loads the
// configuration (with its messages) when it is not loaded. 0 with an empty
// buffer when there is no configuration or the path does not fit.
int GetPrinterIniPath(char* buffer, int size);
// The printer has a non-empty value in section "PagePath Section".
bool IsPrinterConfigured(const char* deviceName);

// A stop box of text.
void ShowWizardMessage(const std::string& text);
// A stop box of the wizard's format string Id, formatted with args as its
// declaration in duplex/resource.h says.
template <unsigned Id, class... Args>
void ShowWizardError(Args... args) {
    ShowWizardMessage(FormatResource<Id>(args...));
}

class CDupWiz : public CPropertySheet {
public:
    CDupWiz(const char* caption, CWnd* parent, UINT selectPage);

    // The text after the program name, which names the printer. false, with
    // nothing taken, when it names no printer that can be stored
    // (CheckPrinterName); an empty text names none.
    bool SetCommandLine(const char* text);
    // The printer being set up or disabled. false, with the printer emptied,
    // when its name cannot be stored (CheckPrinterName).
    bool SetPrinter(const char* name);

    // Builds the fifteen pages, runs the sheet and returns its result
    // (ID_WIZFINISH when the answers were stored or removed).
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // Finish: stores the flags of the answers (or, on the removal path,
    // removes the printer's entries). Shows what went wrong and gives false
    // when the file was not written or does not read back as it should; the
    // wizard then stays open.
    bool StorePagePath();
    // The flags F0 to F9 of the answers (steps before the file is written).
    void ComputePagePathFlags();
    int GetPagePathIndex() const;
    // F3 to F6 and F9 from F0, F1, F2 and F8.
    void DerivePagePathFlags();
    // The two digit strings: 5 digits and 7 digits, terminated.
    void FormatPagePath(char configurations[6], char section[8]) const;
    // Writes both keys of the printer; false when a write failed.
    bool WritePagePath();
    // Both keys of the printer read back from the file as the answers'
    // digit strings.
    bool PagePathReadsBack() const;
    // Deletes both keys of the printer, every copy of each; false when a
    // write failed or the file still holds one.
    bool RemovePagePath();

    char m_szCmdLine[100];
    char m_szPrinter[40];
    int m_nTopPage;
    int m_nArrowPage;
    int m_nBPage;
    int m_nABPages;
    int m_bFaceDown;
    int m_bPathFlag[10];
    int m_bEnable;
    int m_bBothSides;
    HICON m_hBigIcon;

protected:
    // The class library's own handling of these does not run for the sheet.
    LRESULT OnCreateMessage(WPARAM, LPARAM) { return Default(); }
    LRESULT OnActivateMessage(WPARAM, LPARAM) { return Default(); }
    DECLARE_MESSAGE_MAP()
};

// The one-hot code of (F0 xor F2, F1 xor F8) in F3, F4 and F5, by index.
extern const int PagePathTable[16][3];
