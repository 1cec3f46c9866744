// The texts of a module's dialog templates as a user sees them: each dialog
// is made for real (hidden owner, a dialog procedure that does nothing), and
// every static text and button caption is measured with the font the dialog
// manager gave the control (the template's font as this system maps it)
// against the room its control leaves for text. Mnemonics ("&x") must not be
// shared by two controls of one dialog.
//
// A window class of the template that the process does not know (a control
// of a library the test does not start) is stood in for by a plain class for
// as long as the dialog exists; the common controls are started first.
//     EXPECT_THAT(CheckDialogTexts(module), IsEmpty());
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testkit {

// The problems of one template (by number or name), as sentences.
std::vector<std::string> CheckDialogTexts(HMODULE module, LPCSTR templateName);

// The problems of every dialog template of the module.
std::vector<std::string> CheckDialogTexts(HMODULE module);

// The mnemonic character of a control text ("&&" is a plain "&"), lower-cased;
// 0 when it has none.
char TextMnemonic(const std::string& text);

}  // namespace testkit
