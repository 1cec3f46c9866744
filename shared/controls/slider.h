// The window class "LTX60_Slider", the library's slider: a sunken groove with
// a pointed thumb and tick marks, horizontal or vertical, that picks an
// integer between a minimum and a maximum in steps, with an optional edit
// field in which the value can be typed. The parent hears of changes through
// WM_COMMAND (the slider's id, 0, the slider).
#pragma once
#include <windows.h>

enum SliderStyle : unsigned {
    SLIDER_VERTICAL = 0x1,        // the maximum at the top
    SLIDER_EDIT_RIGHT = 0x100,    // an edit field at the right (horizontal)
    SLIDER_EDIT_TOP = 0x200,      // an edit field at the top (vertical)
    SLIDER_NO_EDIT_ROOM = 0x400,  // no room set aside for the field
    SLIDER_NO_TICKS = 0x800,
    SLIDER_STEP_TICKS = 0x1000,  // a tick per step instead of per tick spacing
};

// The slider's record, hung off the window data. The owner sets range, step
// and tick spacing by writing it, then calls UpdateSliderLayout.
struct SliderRecord {
    int minimum = 0;
    int maximum = 100;
    int value = 50;
    int step = 10;
    int tickSpacing = 10;
    int focused = 0;
    HWND edit = nullptr;
    int tracking = 0;           // 1 while the thumb is dragged
    RECT area = {};             // where the thumb moves; a press outside it does nothing
    RECT channel = {};          // the line along which the thumb's centre moves
    int h = 0;                  // thumb half-length
    int w = 0;                  // thumb half-thickness
    int stepTicksOverride = 0;  // set: SLIDER_STEP_TICKS is ignored
    int hover = 0;              // 1 while the mouse is over it under the flat look
};

// The class as the library registers it, without its module.
WNDCLASSA SliderClassInfo();
LRESULT CALLBACK SliderWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The procedure of the subclassed edit field.
LRESULT CALLBACK SliderEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);

SliderRecord* GetSliderRecord(HWND wnd);
// Clamps the value to the range, stores it, writes it into the edit field
// when showInEdit, and repaints the slider at once. No notification.
void SetSliderValue(HWND wnd, int value, int showInEdit);
// Places the edit field, the area, the channel and the thumb's size for the
// client rectangle and the record's range.
void UpdateSliderLayout(HWND wnd);
// The thumb's rectangle for the current value.
RECT SliderThumbRect(HWND wnd);
// The value under a point along the slider (mouse coordinates), at the
// nearest step, clamped and mirrored for a vertical slider.
int SliderValueAtPoint(HWND wnd, int x, int y);
// Where the ticks fall along the slider (x of a horizontal one, y of a
// vertical one), first and last included; empty when none are drawn.
int SliderTickPositions(HWND wnd, int* out, int capacity);
