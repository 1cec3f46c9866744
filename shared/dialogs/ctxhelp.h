// Context help of the library's dialogs: popup help for a control (WM_HELP),
// the What's-This menu (WM_CONTEXTMENU) and command help, through WinHelp and
// the help-ID tables that live beside the dialogs' templates.
#pragma once
#include <windows.h>

#include "shared/dialogs/helptable.h"

// Help context ids of controls without a table entry.
enum : DWORD {
    COMMAND_HELP_BASE = 0x20000,  // + the dialog's template id
    POPUP_HELP_DIALOG_BIT = 0x8000,
};
inline DWORD FallbackPopupHelpId(UINT dialogId, UINT controlId) {
    return ((static_cast<DWORD>(dialogId | POPUP_HELP_DIALOG_BIT) & 0xFFFF) << 16) | (controlId & 0xFFFF);
}

// Every help request of the library goes to WinHelp through this function;
// a test may put another in its place (null puts WinHelp back).
typedef BOOL (*HelpRequestSender)(HWND owner, const char* helpFile, UINT command, ULONG_PTR data);
HelpRequestSender SetHelpRequestSender(HelpRequestSender sender);
// One request through the sending function.
BOOL SendHelpRequest(HWND owner, const char* helpFile, UINT command, ULONG_PTR data);
// The dialog's own topic: the value of a leading pair of key 0 in its table;
// 0 when the table has none or there is no table.
DWORD HelpTableTopic(HINSTANCE module, UINT dialogId);

int HandleWmHelp(HINSTANCE module, const char* helpFile, WPARAM wParam, const HELPINFO* helpInfo,
                 UINT dialogId);
int ShowHelpInfoPopup(HINSTANCE module, const char* helpFile, const HELPINFO* helpInfo, UINT dialogId);
// Popup help for the item of helpInfo; 1 when WinHelp was asked, 0 when there
// is nothing to show (no context id and no dialog id).
int ShowPopupHelp(HWND dialog, HINSTANCE module, const char* helpFile, const HELPINFO* helpInfo,
                  UINT dialogId);
// packedPoint: the message's screen point, x and y signed 16-bit.
int HandleWmContextMenu(HINSTANCE module, const char* helpFile, HWND window, LPARAM packedPoint,
                        UINT dialogId);
// The What's-This menu of the window's table; 0 when the point lies outside
// the window's client area (the message goes on), else 1.
int ShowContextMenuHelp(HINSTANCE module, const char* helpFile, HWND window, int x, int y, UINT dialogId);
// WinHelp's answer to a HELP_CONTEXT request for the window's own context
// help id, or COMMAND_HELP_BASE + dialogId.
BOOL ShowCommandHelp(const char* helpFile, HWND window, UINT dialogId);
// The help-ID table of a dialog in module (null: the program module), from its
// first control's pair (a leading pair of key 0 with a help id, the dialog's
// own topic, is passed over); null when there is none.
const DWORD* LoadHelpIdTable(HINSTANCE module, UINT dialogId);
// The help id of a control in the table of dialogId in the class library's
// resource module; 1 when found, else 0 with helpId 0.
int FindHelpId(UINT dialogId, UINT control, UINT kind, DWORD* helpId);
