// The window class "LTX60_Circle", the library's angle dial: a circular face
// with a needle and a knob turned with the mouse or the keyboard to pick an
// angle in whole degrees, snapped to a step, with an optional edit field in
// which the angle can be typed. Changes by mouse and keyboard reach the
// parent as WM_NOTIFY (wParam the id, the header's code the new angle); a
// key or button coming up as WM_COMMAND (the id, 0, the dial).
#pragma once
#include <windows.h>

#include "shared/draw/gdikit.h"

enum DialStyle : unsigned {
    DIAL_EDIT_RIGHT = 0x100,  // an edit field at the right
    DIAL_EDIT_LEFT = 0x200,   // an edit field at the left
    DIAL_ALT_KNOB = 0x1000,   // the second knob
};

// The timer of the edit field that writes the snapped angle back once the
// user has stopped typing for a second.
enum { DIAL_TYPING_TIMER = 2000, DIAL_TYPING_DELAY = 1000 };

// The dial's record, hung off the window data. The owner sets the range and
// the step by writing it.
struct DialRecord {
    int minimum = 0;
    int maximum = 360;
    int value = 0;
    int step = 45;
    int focused = 0;
    HWND edit = nullptr;
    GdiKit kit = nullptr;  // the dial's own, for the resource module
};

// The class as the library registers it, without its module.
WNDCLASSA DialClassInfo();
LRESULT CALLBACK DialWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The procedure of the subclassed edit field.
LRESULT CALLBACK DialEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);

DialRecord* GetDialRecord(HWND wnd);
// 360 becomes 0; stores it, writes it into the edit field, repaints, and
// with notify sends WM_NOTIFY to the parent.
void SetDialValue(HWND wnd, int value, int notify);

// cos(angle) x 10,000 from the dial's table of 91 entries, for any angle.
int DialCos(int angle);
// sin(angle) x 10,000 from the same table.
int DialSin(int angle);
// The angle of a point of a client area width x height, 0 to 359 (0 at the
// centre), before snapping. Far points are computed in 64 bits.
int DialAngleAt(int width, int height, int x, int y);
// The angle snapped to the range and step; rangeCheck moves an angle
// outside a partial dial to the nearer end (mouse only).
int SnapDialAngle(int angle, int minimum, int maximum, int step, int rangeCheck);
// The rectangle of the face: the client area less the edit field.
RECT DialFaceRect(HWND wnd);
