// The numeric box control behind the window class "LTX60_Numbox": an edit
// field with a column of two spin arrows, the band between them for dragging,
// and a context menu with the units. Value, range and step are doubles in the
// internal unit of the units module and shown in the current unit.
#pragma once
#include <windows.h>

#include "platform/afx/afxwin.h"
#include "shared/controls/nbxedit.h"
#include "shared/base/units.h"

// Notification codes sent to the parent with WM_COMMAND (the box's id in the
// low word, the code in the high word, the box's window in lParam).
enum {
    NBN_CHANGED = 15,
    NBN_SPIN = 16,
    NBN_SPINEND = 17,
    NBN_UNITCHANGED = 18,
    NBN_EDITCHANGE = 19,
    NBN_KILLFOCUS = 20,
};

// Style bits of WNumbox::Init.
enum NumboxStyle : unsigned {
    NBS_NOFULLEDIT = 0x1,          // the context menu has no full-text item
    NBS_ABBREVLABEL = 0x2,         // the unit label shows the abbreviation
    NBS_NOARROWKEYS = 0x4,         // Up and Down do not spin
    NBS_NOHSCROLL = 0x8,           // the edit does not scroll horizontally
    NBS_NOUNITSMENU = 0x10,        // the context menu has no units submenu
    NBS_RESOLUTION = 0x20,         // SetRange's factor is the pixel resolution
    NBS_SCALE = 0x40,              // SetRange's factor is a display scale
    NBS_STEPMEDIUM = 0x100,        // default steps from the medium column
    NBS_STEPLARGE = 0x200,         // default steps from the large column
    NBS_CLAMP = 0x400,             // out-of-range values clamped silently
    NBS_CLAMPWARN = 0x800,         // clamped with a warning box
    NBS_NORANGE = 0x1000,          // no range check
    NBS_DEFAULTUNITITEM = 0x2000,  // the units submenu offers the default unit
    NBS_NOMENU = 0x4000,           // no context menu
    NBS_KEEPZEROS = 0x8000,        // trailing zero decimals are kept
};

// GetFactor's questions; the timers; the edit child's id.
enum { NUMBOX_FACTOR_SCALE = 30, NUMBOX_FACTOR_RESOLUTION = 31 };
enum { NUMBOX_TIMER_FIRST = 1013, NUMBOX_TIMER_REPEAT = 1014 };
enum { NUMBOX_FIRST_DELAY = 500, NUMBOX_REPEAT_DELAY = 100, NUMBOX_ACCELERATE_AFTER = 3000 };
enum { NUMBOX_EDIT_ID = 1 };
// Decimals: 0 is the unit's default, this value none.
enum { NUMBOX_NO_DECIMALS = 10000 };
// The pressed part.
enum { NUMBOX_PART_NONE = 0, NUMBOX_PART_UP = 1, NUMBOX_PART_DOWN = 2, NUMBOX_PART_BAND = 3 };

// Judges a value (in/out, in the current unit's terms as the box keeps it);
// the unit and the scale or resolution as an integer; non-zero: acceptable.
typedef int(CALLBACK* NumboxValidator)(double* value, int unit, int factor);

class WNumbox : public CWnd {
public:
    WNumbox();
    ~WNumbox() override;

    int Init(CWnd* parent, unsigned style, int labelId, int unitLabelId, int comboId,
             NumboxValidator validator);
    int SetRange(double minimum, double maximum, double value, const int* unitList, int unit, double factor,
                 double step, int valuesUnit);
    int SetValue(double value, int unit);
    double GetValue(int unit);
    double GetMinimum(int unit) const;
    double GetMaximum(int unit) const;
    double GetStep(int unit) const;
    double GetFactor(int which) const;
    int SetPrecision(int decimals);
    int SetUnit(int unit);
    int ApplyUnit(int unit);
    double GetDefaultStep(int unit) const;
    void NotifyParent(int code);
    // The label's text without "&", ":" and trailing blanks (on double-byte
    // systems cut before "("); 0 without a label.
    int GetLabelText(CString& text) const;

    virtual void RecalcLayout();
    virtual int CreateEdit(DWORD editStyle);
    virtual double ReadValue(int toInternal);
    virtual int PutValue(double value);

    // Interaction.
    void Step(int count);
    void DragTo(int x, int y);
    void EndSpin();
    void FillUnitsMenu(HMENU menu);
    // The context menu resource as the box shows it (its first popup holds
    // the items), or null under NBS_NOMENU or without the resource; the
    // caller destroys it.
    HMENU LoadContextMenu();
    void OnUnitsCommand(int id);
    int UseDefaultUnit(int unit);
    int UnitFromCombo(int controlId);
    void GetFullEditRect(RECT* rect);
    void OpenFullEdit();
    // The arrows and the band in client coordinates.
    void GetPartRects(RECT* up, RECT* down, RECT* band) const;
    void Paint(HDC dc);

    // State the owner and the edits read.
    int unit() const { return unit_; }
    unsigned style() const { return style_; }
    int decimals() const { return decimals_; }
    int textLimit() const { return textLimit_; }
    bool hasValidator() const { return validator_ != nullptr; }
    double storedValue() const { return value_; }
    bool outOfRange() const { return outOfRange_ != 0; }
    WNumboxEdit& edit() { return edit_; }
    WFullEdit* fullEdit() const { return fullEdit_; }
    const int* unitList() const { return unitList_; }
    int defaultUnit() const { return defaultUnit_; }
    bool followsDefaultUnit() const { return followDefault_ != 0; }
    // The text of an internal value (already scaled) as the box shows it.
    const char* FormatInternal(double value) const;
    // Parses a text of the box's edit kind in the current unit, to internal
    // units and divided by the scale when one is in force; false when the
    // text is no length.
    bool ParseText(const char* text, double* internal) const;
    void SelectAllText();

    bool autoDelete_ = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    int Validate();
    void DrawPressed(int part, bool pressed);
    void DrawFrame();
    void SetHovered(bool hovered);
    bool IsActive() const;
    bool FlatInactive() const;
    void OnLButtonDown(int x, int y);
    void OnLButtonUp();
    void OnMouseMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnKeyDown(UINT key, LPARAM lParam);
    void OnKeyUp(UINT key);
    void OnContextMenu(int x, int y);
    BOOL OnSetCursor();
    double Scale() const;

    CStatic* label_ = nullptr;
    CStatic* unitLabel_ = nullptr;
    WNumboxCombo* combo_ = nullptr;
    WNumboxEdit edit_;
    WFullEdit* fullEdit_ = nullptr;
    int tracking_ = 0;
    int keySpin_ = 0;
    int dragging_ = 0;
    int paused_ = 0;
    int followDefault_ = 1;
    int warningShown_ = 0;
    int direction_ = 0;
    unsigned style_ = 0;
    int textLimit_ = 0;
    int outOfRange_ = 0;
    double value_ = 0;
    double minimum_ = 0, maximum_ = 0;
    double resolution_ = 0;
    double scale_ = 1.0;
    double step_ = 0;
    int unit_ = 1;
    const int* unitList_ = nullptr;
    int decimals_ = 0;
    int defaultUnit_ = 1;
    POINT anchor_ = {0, 0};
    DWORD holdTime_ = 0;
    RECT editRect_ = {0, 0, 0, 0};
    RECT spinRect_ = {0, 0, 0, 0};
    NumboxValidator validator_ = nullptr;
    CWnd* editPtr_ = nullptr;
    int hovered_ = 0;
    int pressedPart_ = NUMBOX_PART_NONE;
};

// Registers the class unless one of that name exists (then 1); the class atom.
ATOM RegisterNumboxClass();
// Leaves the class registered until the process ends; 1.
int UnregisterNumboxClass();
LRESULT CALLBACK NumboxClassWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The box of a window of the class; null for any other window.
WNumbox* NumboxFromHandle(HWND wnd);
// Sets the text only when it differs (compared up to 256 characters).
void SetWindowTextIfChanged(HWND window, const char* text);
