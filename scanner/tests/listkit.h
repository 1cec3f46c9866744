// The entries of a dialog's list box or combo box, the selected one, and a
// choice as the user makes it; for dialogs of this process and of another.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace listkit {

std::vector<std::string> ListEntries(HWND dialog, int id);
// "<none>" without a selection.
std::string Selected(HWND dialog, int id);
// Selects the entry of that text, then sends the notification the control
// sends; a failure of the test when there is no such entry.
void Choose(HWND dialog, int id, const std::string& text);

}  // namespace listkit
