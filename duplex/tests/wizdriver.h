// Drives the wizard's sheet as a user would, from outside its thread: the
// wizard's buttons through PSM_PRESSBUTTON, radio and picture buttons
// through BM_CLICK, list selections with the notification a click sends.
// Pages are known by their template id, from their place in the sheet's
// order. WizardRun drives dupwizard.exe; SheetDriver alone drives a sheet of
// this process from another thread.
#pragma once
#include <gtest/gtest.h>
#include "duplex/tests/dupfixture.h"
#include "tools/testkit/testkit.h"
#include <windows.h>
#include <prsht.h>
#include <string>
#include <vector>

#define DUP_ID_WIZBACK 0x3023
#define DUP_ID_WIZNEXT 0x3024
#define DUP_ID_WIZFINISH 0x3025

class SheetDriver {
public:
    // Waits for the sheet among the top-level windows of process pid.
    bool FindSheet(DWORD pid, DWORD ms = 15000);
    HWND sheet() const { return sheet_; }

    // The template id of the page shown, 0 when none.
    int Page() const;
    HWND PageWindow() const;
    bool WaitPage(int id, DWORD ms = 10000) const;
    // Presses a wizard button (PSBTN_NEXT, ...) and waits for the page.
    bool Next(int expected) { return PressAndWait(PSBTN_NEXT, expected); }
    bool Back(int expected) { return PressAndWait(PSBTN_BACK, expected); }
    void Press(int button) const;
    bool PressAndWait(int button, int expected);

    // A wizard button (DUP_ID_WIZNEXT, ...) that is shown and enabled.
    bool Usable(int buttonId) const;
    bool Checked(int id) const;
    std::string Text(int id) const;
    void Click(int id) const;
    void Select(int listId, int index) const;
    std::vector<std::string> Items(int listId) const;
    int Selection(int listId) const;

protected:
    HWND Control(int id) const;
    HWND sheet_ = nullptr;
};

class WizardRun : public SheetDriver {
public:
    ~WizardRun();
    // Starts dupwizard.exe with "dupwizard.exe" and, when printer is given,
    // a blank and the printer's name as its command line, in the fixture's
    // configuration; waits for the sheet.
    bool Start(const testkit::ConfigFixture& cfg, const std::string& printer = std::string());
    // Starts without waiting for the sheet.
    bool Launch(const testkit::ConfigFixture& cfg, const std::string& printer);
    DWORD pid() const { return child_.pid(); }

    // Presses Finish (or Cancel) and waits for the program to end; its exit
    // code in *code.
    bool FinishAndWait(DWORD* code = nullptr);
    bool CancelAndWait(DWORD* code = nullptr);
    bool Wait(DWORD ms, DWORD* code = nullptr) { return child_.Wait(ms, code); }
    bool Running() const { return child_.Running(); }

private:
    testkit::ChildProcess child_;
};
