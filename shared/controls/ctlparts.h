// What the library's own controls (the more button, the slider and the dial)
// share: the flat look's hover notices, the WM_COMMAND they send, their
// buddy edit field (made, the keys it hands on, the number typed into it),
// the width such a field takes, and the messages the dial and the slider
// answer alike.
#pragma once
#include <windows.h>

// Sent to a control of the flat look when the mouse comes over it or leaves
// it (by whoever tracks the mouse for the application; wParam and lParam 0).
#define WM_FLATMOUSEENTER 0x5403
#define WM_FLATMOUSELEAVE 0x5404

// 1 when the foreground window is wnd or a window of this process: hover
// notices while another program is in front change nothing.
int IsForegroundOfThisProcess(HWND wnd);
// WM_NOTIFY (wParam 0) to wnd's parent: sender wnd, code msg; the id is left
// 0, receivers tell the control by its window.
void RelayFlatNotice(HWND wnd, UINT msg);

// WM_COMMAND to wnd's parent with wnd's control id, 0 and wnd: the click of
// a button, a key or the mouse button coming up, a typed value taken.
void SendCommandToParent(HWND wnd);
// v clamped to [low, high]; the low bound wins when the owner set them the
// wrong way round.
int ClampToRange(long long v, int low, int high);
// The value a stepping key gives a control at value: Page Up and Page Down
// two steps, the arrows one (up and right up), Home and End the ends, held
// to [minimum, maximum]; 0 for any other key (*result untouched), else 1.
int SteppedByKey(WPARAM key, int value, int step, int minimum, int maximum, int* result);
// The font of wnd's parent, the one its buddy edit field takes.
HFONT ParentFont(HWND wnd);

// A buddy edit field for control: a bordered child "Edit" at rect, made for
// module, in the parent's font and subclassed with proc; the edit class's
// own procedure is kept in *original the first time. Null when it cannot be
// made.
HWND CreateBuddyEdit(HWND control, HINSTANCE module, const RECT& rect, WNDPROC proc, WNDPROC* original);
// 1 for the keys a buddy field hands to its control instead of taking them:
// Tab, Enter, Escape, Page Up, Page Down, End, Home, Up and Down.
int IsKeyForControl(WPARAM key);

// The edit field's text (its first 15 characters) into text, read as a
// decimal integer saturated at the int range so that a long run of digits
// cannot wrap; 0 when the field is empty (nothing read), else 1. Leading
// blanks and one sign are taken, reading stops at the first other character.
int ReadEditNumber(HWND edit, char (&text)[16], int* value);
// The same rule over a text.
void ParseSaturatedInt(const char* text, int* value);

// Width of an edit field that shows minimum and maximum in font: the wider of
// the two written in decimal, plus half a digit (a whole digit when the
// maximum has one digit).
int NumberFieldWidth(HWND wnd, HFONT font, int minimum, int maximum);

// Writes value in decimal into the edit field.
void ShowEditNumber(HWND edit, int value);

// The messages that the dial and the slider, controls with a focus mark and
// an optional buddy edit field, answer alike: the focus (handed on to the
// field with its text selected) and its loss repaint the control; a hide
// (WM_SHOWWINDOW FALSE, or a position change that hides) repaints the
// control's rectangle in the parent, grown by hideMargin on every side, so
// that nothing of it is left on the parent; the arrow keys are asked for; a
// key coming up is a WM_COMMAND to the parent. 1 with *result the answer
// when msg is answered here; 0 for every other message and after a hide,
// which goes on to DefWindowProc.
int BuddyControlMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, int* focused, HWND edit,
                        int hideMargin, LRESULT* result);
