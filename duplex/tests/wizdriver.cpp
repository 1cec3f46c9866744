#include "duplex/tests/wizdriver.h"
#include "duplex/resource.h"

using namespace testkit;

namespace {

// The sheet's pages in their order.
const int kOrder[] = {IDD_DUP_WELCOME,       IDD_DUP_ENABLE_OR_REMOVE, IDD_DUP_REMOVE,    IDD_DUP_ADD,
                      IDD_DUP_NEXT_TO_PRINT, IDD_DUP_FACE_DOWN,        IDD_DUP_FLIP,      IDD_DUP_FIRST_A1,
                      IDD_DUP_REINSERT,      IDD_DUP_BOTH_SIDES,       IDD_DUP_SECOND_A1, IDD_DUP_4B_SIDES,
                      IDD_DUP_8AB_SIDES,     IDD_DUP_END_SELECT,       IDD_DUP_END_REMOVE};

// The sheet, not one of its message boxes: the top-level dialog with the
// wizard's Next button.
HWND SheetOf(DWORD pid) {
    for (HWND h : TopWindows(pid))
        if (ClassName(h) == "#32770" && GetDlgItem(h, DUP_ID_WIZNEXT)) return h;
    return nullptr;
}

}  // namespace

WizardRun::~WizardRun() {
    if (child_.Running()) child_.Kill();
}

bool WizardRun::Launch(const ConfigFixture& cfg, const std::string& printer) {
    std::string cmdLine = "dupwizard.exe";
    if (!printer.empty()) cmdLine += " " + printer;
    return child_.Start(ProgramDir() + "dupwizard.exe", cmdLine, {{"HALVO_PRODUCT_KEY", cfg.productKey()}});
}

bool WizardRun::Start(const ConfigFixture& cfg, const std::string& printer) {
    return Launch(cfg, printer) && FindSheet(child_.pid());
}

bool SheetDriver::FindSheet(DWORD pid, DWORD ms) {
    WaitUntil([this, pid] { return (sheet_ = SheetOf(pid)) != nullptr; }, ms);
    return sheet_ != nullptr;
}

HWND SheetDriver::PageWindow() const {
    return sheet_ ? (HWND)SendWithTimeout(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0) : nullptr;
}

int SheetDriver::Page() const {
    HWND page = PageWindow();
    if (!page) return 0;
    LRESULT index = SendWithTimeout(sheet_, PSM_HWNDTOINDEX, (WPARAM)page, 0);
    return index >= 0 && index < (LRESULT)(sizeof kOrder / sizeof kOrder[0]) ? kOrder[index] : 0;
}

bool SheetDriver::WaitPage(int id, DWORD ms) const {
    return WaitUntil([&] { return Page() == id; }, ms);
}

void SheetDriver::Press(int button) const {
    // Posted: a page's handler may print or show a box before it answers.
    PostMessageA(sheet_, PSM_PRESSBUTTON, button, 0);
}

bool SheetDriver::PressAndWait(int button, int expected) {
    Press(button);
    return WaitPage(expected);
}

bool SheetDriver::Usable(int buttonId) const {
    HWND b = GetDlgItem(sheet_, buttonId);
    return b && IsWindowVisible(b) && IsWindowEnabled(b);
}

HWND SheetDriver::Control(int id) const { return GetDlgItem(PageWindow(), id); }

bool SheetDriver::Checked(int id) const {
    return SendWithTimeout(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string SheetDriver::Text(int id) const { return WindowText(Control(id)); }

void SheetDriver::Click(int id) const {
    HWND b = Control(id);
    SendWithTimeout(b, BM_CLICK, 0, 0);
}

void SheetDriver::Select(int listId, int index) const {
    HWND list = Control(listId);
    SendWithTimeout(list, LB_SETCURSEL, index, 0);
    // What a click on the item sends to the page.
    SendWithTimeout(GetParent(list), WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), (LPARAM)list);
}

std::vector<std::string> SheetDriver::Items(int listId) const {
    HWND list = Control(listId);
    std::vector<std::string> items;
    LRESULT n = SendWithTimeout(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // The common controls make the pages' lists as Unicode windows: ask
        // in their own terms, the text's length first.
        DWORD_PTR len = 0;
        SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_NORMAL, 5000, &len);
        std::wstring wide(len + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(list, LB_GETTEXT, i, (LPARAM)&wide[0], SMTO_NORMAL, 5000, &got);
        wide.resize(got <= len ? got : 0);
        char text[512] = "";
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
        items.push_back(text);
    }
    return items;
}

int SheetDriver::Selection(int listId) const {
    return (int)SendWithTimeout(Control(listId), LB_GETCURSEL, 0, 0);
}

bool WizardRun::FinishAndWait(DWORD* code) {
    Press(PSBTN_FINISH);
    return child_.Wait(10000, code);
}

bool WizardRun::CancelAndWait(DWORD* code) {
    Press(PSBTN_CANCEL);
    return child_.Wait(10000, code);
}
