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
//
// With faces, each dialog's font must also be drawn in the face the layouts
// were made for, by the template's face name: a dialog that this system
// draws in another (a substitute the prefix lost, a fallback for a font it
// does not have) is a problem too, whether or not a text is cut by it.
//     EXPECT_THAT(CheckDialogTexts(module, {{"MS Shell Dlg", "Tahoma"}}), IsEmpty());
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>

namespace testkit {

// Template face name -> the face it must be drawn in.
using DialogFaces = std::map<std::string, std::string>;

// The problems of one template (by number or name), as sentences.
std::vector<std::string> CheckDialogTexts(HMODULE module, LPCSTR templateName, const DialogFaces& faces = {});

// The problems of every dialog template of the module.
std::vector<std::string> CheckDialogTexts(HMODULE module, const DialogFaces& faces = {});

// The mnemonic character of a control text ("&&" is a plain "&"), lower-cased;
// 0 when it has none.
char TextMnemonic(const std::string& text);

}  // namespace testkit
