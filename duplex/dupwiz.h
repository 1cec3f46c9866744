// The wizard's sheet with every answer of its pages, the paper-path flags
// made from them, and the printer settings file "halvoprn.ini" where they
// are kept: two sections keyed by the printer's device name, "PagePath
// Configurations" (digits F0 F1 F2 F8 F7) and "PagePath Section" (digits F3
// to F9), each digit "1" or "0".
#pragma once
#include "platform/afx/afxdlgs.h"

// Device names are stored as keys of at most this many characters.
enum { DUP_MAX_PRINTER_NAME = 39 };

// The full path of "halvoprn.ini" in the configuration directory. Loads the
// configuration (with its messages) when it is not loaded. 0 with an empty
// buffer when there is no configuration or the path does not fit.
int GetPrinterIniPath(char* buffer, int size);
// The printer has a non-empty value in section "PagePath Section".
bool IsPrinterConfigured(const char* deviceName);
// A stop box of the wizard's format string formatId, whose one "%s" takes text.
void ShowWizardError(UINT formatId, const char* text);

class CDupWiz : public CPropertySheet {
public:
    CDupWiz(const char* caption, CWnd* parent, UINT selectPage);

    // The text after the program name, which names the printer. false, with
    // nothing taken, when it is longer than a device name may be.
    bool SetCommandLine(const char* text);
    // The printer being set up or disabled. false, with the printer emptied,
    // when the name is longer than a device name may be.
    bool SetPrinter(const char* name);

    // Builds the fifteen pages, runs the sheet and returns its result
    // (ID_WIZFINISH when the answers were stored or removed).
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // Finish: stores the flags of the answers (or, on the removal path,
    // removes the printer's entries). Shows what went wrong and gives false
    // when the file was not written; the wizard then stays open.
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
    // Deletes both keys of the printer; false when a write failed.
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
