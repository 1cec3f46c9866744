#include "shared/dialogs/ctxhelp.h"

#include "platform/afx/afxwin.h"

namespace {
BOOL SendToWinHelp(HWND owner, const char* helpFile, UINT command, ULONG_PTR data) {
    return WinHelpA(owner, helpFile, command, data);
}
HelpRequestSender g_sender = SendToWinHelp;

// The dialog's table resource and how many whole pairs it holds; null
// without a table or a whole pair.
const DWORD* LockTable(HINSTANCE module, UINT dialogId, DWORD* count) {
    *count = 0;
    HRSRC found =
        FindResourceA(module, MAKEINTRESOURCEA(dialogId & 0xFFFF), MAKEINTRESOURCEA(HELP_ID_TABLE_TYPE));
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD* table = loaded ? static_cast<const DWORD*>(LockResource(loaded)) : nullptr;
    if (table) *count = SizeofResource(module, found) / (2 * sizeof(DWORD));
    return *count ? table : nullptr;
}

// The table's pairs of controls and how many whole pairs its resource holds
// from there. A first pair of key 0 with a help id is the dialog's own topic,
// not the end: the controls' pairs follow it.
const DWORD* FindTable(HINSTANCE module, UINT dialogId, DWORD* pairs) {
    DWORD count = 0;
    const DWORD* table = LockTable(module, dialogId, &count);
    if (!table) return nullptr;
    if (count >= 2 && table[0] == 0 && table[1] != 0) {
        table += 2;
        --count;
    }
    if (pairs) *pairs = count;
    return table;
}

bool IsLabel(HWND window) {
    char name[16];
    return GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, "Static") == 0;
}
}  // namespace

HelpRequestSender SetHelpRequestSender(HelpRequestSender sender) {
    HelpRequestSender old = g_sender;
    g_sender = sender ? sender : SendToWinHelp;
    return old;
}

const DWORD* LoadHelpIdTable(HINSTANCE module, UINT dialogId) { return FindTable(module, dialogId, nullptr); }

BOOL SendHelpRequest(HWND owner, const char* helpFile, UINT command, ULONG_PTR data) {
    return g_sender(owner, helpFile, command, data);
}

DWORD HelpTableTopic(HINSTANCE module, UINT dialogId) {
    DWORD count = 0;
    const DWORD* table = LockTable(module, dialogId, &count);
    return table && table[0] == 0 ? table[1] : 0;
}

int FindHelpId(UINT dialogId, UINT control, UINT kind, DWORD* helpId) {
    if (helpId) *helpId = 0;
    DWORD pairs = 0;
    const DWORD* table = FindTable(AfxGetResourceHandle(), dialogId, &pairs);
    if (!table) return 0;
    const DWORD key = control + kind * 65536;
    // The table ends at its zero key, and never beyond its resource.
    for (DWORD i = 0; i < pairs && table[2 * i] != 0; ++i) {
        if (table[2 * i] == key) {
            if (helpId) *helpId = table[2 * i + 1];
            return 1;
        }
    }
    return 0;
}

int ShowPopupHelp(HWND dialog, HINSTANCE module, const char* helpFile, const HELPINFO* helpInfo,
                  UINT dialogId) {
    if (!helpInfo) return 0;
    HWND item = static_cast<HWND>(helpInfo->hItemHandle);
    DWORD id = static_cast<DWORD>(helpInfo->dwContextId);
    if (id == 0) {
        if (dialogId == 0) return 0;
        HINSTANCE previous = AfxGetResourceHandle();
        if (module) AfxSetResourceHandle(module);
        UINT control = static_cast<UINT>(GetDlgCtrlID(item));
        if (!FindHelpId(dialogId, control, 0, &id)) {
            if (IsLabel(item)) {
                // A label names the control that follows it.
                HWND next = dialog ? GetNextDlgTabItem(dialog, item, FALSE) : nullptr;
                if (next) control = static_cast<UINT>(GetDlgCtrlID(next));
                if (!next || !FindHelpId(dialogId, control, 0, &id))
                    id = FallbackPopupHelpId(dialogId, control);
            } else {
                id = FallbackPopupHelpId(dialogId, control);
            }
        }
        if (module) AfxSetResourceHandle(previous);
    }
    g_sender(item, helpFile, HELP_CONTEXTPOPUP, id);
    return 1;
}

int ShowHelpInfoPopup(HINSTANCE module, const char* helpFile, const HELPINFO* helpInfo, UINT dialogId) {
    if (!helpInfo) return 0;
    return ShowPopupHelp(GetParent(static_cast<HWND>(helpInfo->hItemHandle)), module, helpFile, helpInfo,
                         dialogId);
}

int HandleWmHelp(HINSTANCE module, const char* helpFile, WPARAM, const HELPINFO* helpInfo, UINT dialogId) {
    return ShowHelpInfoPopup(module, helpFile, helpInfo, dialogId);
}

int ShowContextMenuHelp(HINSTANCE module, const char* helpFile, HWND window, int x, int y, UINT dialogId) {
    const DWORD* table = LoadHelpIdTable(module, dialogId);
    POINT point = {x, y};
    if (x == -1 && y == -1)
        point = POINT{1, 1};
    else
        ScreenToClient(window, &point);
    RECT client;
    GetClientRect(window, &client);
    if (!PtInRect(&client, point)) return 0;
    if (table) g_sender(window, helpFile, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
    return 1;
}

int HandleWmContextMenu(HINSTANCE module, const char* helpFile, HWND window, LPARAM packedPoint,
                        UINT dialogId) {
    int x = static_cast<short>(LOWORD(packedPoint)), y = static_cast<short>(HIWORD(packedPoint));
    return ShowContextMenuHelp(module, helpFile, window, x, y, dialogId);
}

BOOL ShowCommandHelp(const char* helpFile, HWND window, UINT dialogId) {
    DWORD id = GetWindowContextHelpId(window);
    if (id == 0) id = COMMAND_HELP_BASE + dialogId;
    return g_sender(window, helpFile, HELP_CONTEXT, id);
}
