// Where the user left a dialog or property sheet, and its active tab, kept in
// the INI section "DlgPosition" of a file that a module registers. Positions
// are stored on a virtual screen of 640 x 480 so that they survive a change
// of resolution: "left;top;tab;" (with the size flag also "right;bottom;")
// followed by up to 39 characters of the caption, which only documents the
// entry.
#pragma once
#include <windows.h>

#include <string>

struct DlgPositionEntry {
    HINSTANCE instance;
    std::string iniPath;
    DlgPositionEntry* next;
};

// Puts {instance, iniPath} at the head of the list (an earlier entry of the
// instance is replaced) and sets the size flag; 1.
int RegisterDlgPositionFile(HINSTANCE instance, const char* iniPath, int sizeFlag);
// Takes the instance's entry out of the list; 1 when there was one.
int UnregisterDlgPositionFile(HINSTANCE instance);
const DlgPositionEntry* FindDlgPositionEntry(HINSTANCE instance);

// 0 when the instance has no entry, else the result of writing the key.
int SaveDlgPosition(HINSTANCE instance, HWND window, const char* key);
int SaveDlgPositionById(HINSTANCE instance, HWND window, UINT id);
// Moves the window to the stored place (kept wholly on the screen) and gives
// 1; without an entry or a value centres it on its parent and gives 0.
int RestoreDlgPosition(HINSTANCE instance, HWND window, const char* key);
int RestoreDlgPositionById(HINSTANCE instance, HWND window, UINT id);
// 0 without an entry; the stored tab, or -1 when the key has no value.
int GetDlgPositionTab(HINSTANCE instance, const char* key);
int GetDlgPositionTabById(HINSTANCE instance, UINT id);
// Field n of a stored value (fields end at ";"); 0 when missing.
int DlgPositionField(const char* value, int n);
