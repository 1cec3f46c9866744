#include "scanner/tests/listkit.h"
#include "tools/testkit/testkit.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace listkit {

namespace {
bool IsCombo(HWND list) { return testkit::ClassName(list) == "ComboBox"; }

// Item texts come through as wide text also from another process, where
// the narrow form of the message is not carried across.
std::string ItemText(HWND list, bool combo, int i) {
    wchar_t wide[512] = L"";
    SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, (LPARAM)wide);
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}
}  // namespace

std::vector<std::string> ListEntries(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    const bool combo = IsCombo(list);
    std::vector<std::string> out;
    int n = (int)SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) out.push_back(ItemText(list, combo, i));
    return out;
}

std::string Selected(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    const bool combo = IsCombo(list);
    int i = (int)SendMessageA(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    return i < 0 ? "<none>" : ItemText(list, combo, i);
}

void Choose(HWND dialog, int id, const std::string& text) {
    HWND list = GetDlgItem(dialog, id);
    const bool combo = IsCombo(list);
    std::vector<std::string> entries = ListEntries(dialog, id);
    auto at = std::find(entries.begin(), entries.end(), text);
    ASSERT_NE(at, entries.end()) << text;
    SendMessageA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, at - entries.begin(), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE), (LPARAM)list);
}

}  // namespace listkit
