#include "shared/controls/numbox.h"

#include <string.h>

#include <string>

#include "platform/afx/afxgdi.h"
#include "platform/darize/halvoapp.h"
#include "shared/base/codepage.h"
#include "shared/draw/gdikit.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numboxcmd.h"
#include "shared/controls/numboxprop.h"
#include "base/resfmt.h"
#include "shared/base/resource.h"
#include "shared/draw/uifont.h"
#include "shared/base/utils.h"

static const char kNumboxClass[] = "LTX60_Numbox";
// The window property that marks a box as active from outside.
static const char kActiveProperty[] = "HLVPROPS";

#define WM_FLATMOUSEENTER 0x5403
#define WM_FLATMOUSELEAVE 0x5404

ATOM RegisterNumboxClass() {
    WNDCLASSA existing;
    if (GetClassInfoA(GetProgramInstance(), kNumboxClass, &existing)) return 1;
    WNDCLASSA wc = {};
    wc.style = CS_GLOBALCLASS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = NumboxClassWndProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = kNumboxClass;
    return RegisterClassA(&wc);
}

int UnregisterNumboxClass() { return 1; }

LRESULT CALLBACK NumboxClassWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CWnd::FromHandlePermanent(wnd)) return AfxWndProc(wnd, msg, wParam, lParam);
    WNumbox* box = new (std::nothrow) WNumbox;
    if (!box) return DefWindowProcA(wnd, msg, wParam, lParam);
    box->Attach(wnd);
    box->autoDelete_ = true;
    SetWindowLongPtrA(wnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    SetWindowLongA(wnd, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    return AfxWndProc(wnd, msg, wParam, lParam);
}

WNumbox* NumboxFromHandle(HWND wnd) { return dynamic_cast<WNumbox*>(CWnd::FromHandlePermanent(wnd)); }

void SetWindowTextIfChanged(HWND window, const char* text) {
    char old[257];
    int n = GetWindowTextA(window, old, sizeof old);
    if (n == (int)strlen(text) && strncmp(old, text, 256) == 0) return;
    SetWindowTextA(window, text);
}

WNumbox::WNumbox() { editPtr_ = &edit_; }

WNumbox::~WNumbox() {
    delete label_;
    delete unitLabel_;
    delete combo_;
    delete fullEdit_;
}

void WNumbox::PostNcDestroy() {
    if (autoDelete_) delete this;
}

double WNumbox::Scale() const {
    return (style_ & NBS_SCALE) && scale_ != 1.0 && scale_ != 0.0 ? scale_ : 1.0;
}

int WNumbox::Init(CWnd*, unsigned style, int labelId, int unitLabelId, int comboId,
                  NumboxValidator validator) {
    if (!(style & (NBS_CLAMPWARN | NBS_NORANGE))) style |= NBS_CLAMP;
    style_ = style;
    validator_ = validator;
    RecalcLayout();
    if (!CreateEdit(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL)) return 0;
    CWnd* parent = GetParent();
    if (!parent) return 1;
    if (comboId > 0) {
        combo_ = new (std::nothrow) WNumboxCombo(this);
        if (!combo_) return 0;
        combo_->SubclassDlgItem(comboId, parent);
    }
    if (unitLabelId > 0) {
        unitLabel_ = new (std::nothrow) CStatic;
        if (!unitLabel_) return 0;
        unitLabel_->SubclassDlgItem(unitLabelId, parent);
    }
    if (labelId > 0) {
        label_ = new (std::nothrow) CStatic;
        if (!label_) return 0;
        label_->SubclassDlgItem(labelId, parent);
    }
    return 1;
}

int WNumbox::SetRange(double minimum, double maximum, double value, const int* unitList, int unit,
                      double factor, double step, int valuesUnit) {
    if (factor != 0.0 && (style_ & NBS_SCALE))
        scale_ = factor;
    else if (style_ & NBS_RESOLUTION)
        resolution_ = factor;
    auto in = [&](double v) { return valuesUnit == -1 ? v : unitsToInternal(valuesUnit, resolution_, v); };
    minimum_ = in(minimum);
    maximum_ = in(maximum);
    value_ = in(value);
    step_ = in(step);
    if (!unitList) {
        unitList = unitsList(UNITS_LIST_NUMBER);
        if (unit != UNIT_INTEGER) unit = UNIT_NUMBER;
    }
    unitList_ = unitList;
    defaultUnit_ = unit;
    if (combo_ && combo_->m_hWnd) {
        HWND parent = ::GetParent(combo_->m_hWnd);
        int id = combo_->GetDlgCtrlID();
        unitsFillControl(parent, id, unitList_, UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG);
        unitsSelectInControl(parent, id, UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG, unit);
    }
    if (unit < 1 || unit > 37) return 0;
    return ApplyUnit(unit);
}

int WNumbox::SetValue(double value, int unit) {
    if (unit != -1) value = unitsToInternal(unit, resolution_, value);
    return PutValue(value);
}

double WNumbox::GetValue(int unit) {
    if (!(style_ & NBS_NORANGE) && edit_.m_hWnd) {
        double v = ReadValue(1);
        if (v < minimum_) v = minimum_;
        if (v > maximum_) v = maximum_;
        value_ = v;
    }
    return unit == -1 ? value_ : unitsFromInternal(unit, resolution_, value_);
}

double WNumbox::GetMinimum(int unit) const {
    return unit == -1 ? minimum_ : unitsFromInternal(unit, resolution_, minimum_);
}

double WNumbox::GetMaximum(int unit) const {
    return unit == -1 ? maximum_ : unitsFromInternal(unit, resolution_, maximum_);
}

double WNumbox::GetStep(int unit) const {
    if (step_ == 0.0) return unitsToInternal(unit_, resolution_, GetDefaultStep(unit_));
    return unit == -1 ? step_ : unitsFromInternal(unit, resolution_, step_);
}

double WNumbox::GetFactor(int which) const {
    if (which == NUMBOX_FACTOR_SCALE) return scale_;
    if (which == NUMBOX_FACTOR_RESOLUTION) return resolution_;
    return -1.0;
}

int WNumbox::SetPrecision(int decimals) {
    decimals_ = decimals == 0 ? NUMBOX_NO_DECIMALS : decimals;
    return PutValue(value_);
}

int WNumbox::SetUnit(int unit) {
    if (unit < 1 || unit > 36) return 0;
    return ApplyUnit(unit);
}

int WNumbox::ApplyUnit(int unit) {
    unit_ = unit;
    PutValue(value_);
    if (unitLabel_ && unitLabel_->m_hWnd)
        unitLabel_->SetWindowText(
            unitsName(unit, (style_ & NBS_ABBREVLABEL) ? UNITS_NAME_ABBREV : UNITS_NAME_LONG));
    if (combo_ && combo_->m_hWnd)
        unitsSelectInControl(::GetParent(combo_->m_hWnd), combo_->GetDlgCtrlID(),
                             UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG, unit);
    return 1;
}

double WNumbox::GetDefaultStep(int unit) const {
    int column = (style_ & NBS_STEPLARGE) ? 2 : (style_ & NBS_STEPMEDIUM) ? 1 : 0;
    return unitsStep(unit, column, 1);
}

void WNumbox::NotifyParent(int code) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), (LPARAM)m_hWnd);
}

int WNumbox::GetLabelText(CString& text) const {
    if (!label_ || !label_->m_hWnd) return 0;
    char buffer[256] = "";
    ::GetWindowTextA(label_->m_hWnd, buffer, sizeof buffer);
    if (IsDbcsEnabled()) {
        if (char* paren = strchr(buffer, '(')) *paren = '\0';
    } else {
        for (char c : {'&', ':'}) {
            if (char* p = strchr(buffer, c)) memmove(p, p + 1, strlen(p));
        }
        TrimTrailingBlanks(buffer);
    }
    text = buffer;
    return 1;
}

void WNumbox::RecalcLayout() {
    ::GetClientRect(m_hWnd, &editRect_);
    spinRect_ = editRect_;
    spinRect_.left = spinRect_.right - GetSystemMetrics(SM_CXVSCROLL);
    editRect_.right = spinRect_.left;
}

int WNumbox::CreateEdit(DWORD editStyle) {
    if (!HasNewShell()) editStyle |= WS_BORDER;
    if (style_ & NBS_NOHSCROLL) editStyle &= ~(DWORD)ES_AUTOHSCROLL;
    HWND h = ::CreateWindowExA(0, "EDIT", "", editStyle, editRect_.left, editRect_.top,
                               editRect_.right - editRect_.left, editRect_.bottom - editRect_.top, m_hWnd,
                               (HMENU)(INT_PTR)NUMBOX_EDIT_ID,
                               (HINSTANCE)GetWindowLongPtrA(m_hWnd, GWLP_HINSTANCE), nullptr);
    if (!h) return 0;
    edit_.SubclassWindow(h);
    edit_.SetOwner(this);
    CopyParentFont(&edit_, m_hWnd);
    return 1;
}

const char* WNumbox::FormatInternal(double value) const {
    return unitsFormatEx(value, unit_, resolution_, decimals_, (style_ & NBS_KEEPZEROS) ? 0 : 1);
}

// The text, lowered to small letters, as a length of the unit.
static bool ParseInUnit(const char* text, int unit, double* v) {
    std::string lowered(text);
    CodePageLower(&lowered[0], (int)lowered.size());
    return unitsParse(lowered.c_str(), unit, v) != 0;
}

bool WNumbox::ParseText(const char* text, double* internal) const {
    double v = 0;
    if (!ParseInUnit(text, unit_, &v)) return false;
    *internal = unitsToInternal(unit_, resolution_, v) / Scale();
    return true;
}

double WNumbox::ReadValue(int toInternal) {
    CString text;
    edit_.GetWindowText(text);
    double v = 0;
    if (!ParseInUnit(text.GetString(), unit_, &v)) {
        // Text that is no length (set from outside the filter) does not
        // become a value: the stored one stays and is shown again.
        if (const char* shown = FormatInternal(value_ * Scale())) SetWindowTextIfChanged(edit_.m_hWnd, shown);
        return toInternal ? value_ : unitsFromInternal(unit_, resolution_, value_);
    }
    if (toInternal) v = unitsToInternal(unit_, resolution_, v);
    return v / Scale();
}

int WNumbox::PutValue(double value) {
    value_ = value;
    if (!(style_ & NBS_NORANGE)) Validate();
    if (const char* text = FormatInternal(value_ * Scale())) {
        if (edit_.m_hWnd) SetWindowTextIfChanged(edit_.m_hWnd, text);
    }
    return 1;
}

int WNumbox::Validate() {
    if (validator_) {
        double copy = value_;
        double factor = (style_ & NBS_SCALE) ? scale_ : (style_ & NBS_RESOLUTION) ? resolution_ : 0.0;
        outOfRange_ = validator_(&copy, unit_, (int)factor) ? 0 : 1;
        value_ = copy;
    } else {
        double v = value_;
        if (v < minimum_) v = minimum_;
        if (v > maximum_) v = maximum_;
        outOfRange_ = v != value_ ? 1 : 0;
        value_ = v;
    }
    if (outOfRange_ && !warningShown_ && (style_ & NBS_CLAMPWARN) && !tracking_ && !keySpin_ && !dragging_) {
        std::string caption = LoadStr(IDS_NUMBOX_RANGE_CAPTION);
        CString label;
        if (GetLabelText(label)) caption += label.GetString();
        int trim = (style_ & NBS_KEEPZEROS) ? 0 : 1;
        auto text = [&](double v) {
            const char* t = unitsFormatEx(v, unit_, resolution_, decimals_, trim);
            return std::string(t ? t : "");
        };
        std::string minText = text(minimum_), maxText = text(maximum_), valueText = text(value_);
        std::string name = unitsName(unit_, UNITS_NAME_LONG);
        std::string message = FormatResource<IDS_NUMBOX_RANGE>(minText.c_str(), maxText.c_str(), name.c_str(),
                                                               valueText.c_str(), name.c_str());
        warningShown_ = 1;
        ::MessageBoxA(::GetParent(m_hWnd), message.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        warningShown_ = 0;
    }
    return outOfRange_ ? 0 : 1;
}

void WNumbox::GetPartRects(RECT* up, RECT* down, RECT* band) const {
    RECT s = spinRect_;
    int h = s.bottom - s.top;
    RECT u = s, d = s;
    u.bottom = s.top + h / 2 - 1;
    d.top = u.bottom + 2;
    if (u.bottom - u.top > u.right - u.left) {
        u.bottom -= 1;
        d.top += 1;
    }
    if (h % 2) d.top += 1;
    RECT b = s;
    b.top = u.bottom;
    b.bottom = d.top;
    if (up) *up = u;
    if (down) *down = d;
    if (band) *band = b;
}

bool WNumbox::IsActive() const {
    if (HANDLE p = ::GetPropA(m_hWnd, kActiveProperty)) {
        if (*static_cast<const int*>(p)) return true;
    }
    HWND focus = ::GetFocus();
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) return true;
    return hovered_ != 0;
}

bool WNumbox::FlatInactive() const { return IsFlatLookEnabled() && !IsActive(); }

static unsigned ArrowFlags(unsigned arrow, bool pressed, bool disabled, bool flatInactive) {
    unsigned f = arrow;
    if (pressed) f |= GDIKIT_PUSHED;
    if (disabled) f |= GDIKIT_DISABLED;
    if (flatInactive) f |= GDIKIT_THIN;
    return f;
}

void WNumbox::Paint(HDC dc) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int width = GetSystemMetrics(SM_CXVSCROLL);
    if (spinRect_.right - spinRect_.left != width) {
        spinRect_.left = spinRect_.right - width;
        editRect_.right = spinRect_.left;
        if (edit_.m_hWnd)
            ::MoveWindow(edit_.m_hWnd, editRect_.left, editRect_.top, editRect_.right - editRect_.left,
                         editRect_.bottom - editRect_.top, TRUE);
    }
    bool flatInactive = FlatInactive();
    bool disabled = !::IsWindowEnabled(m_hWnd);
    ::FillRect(dc, &spinRect_, (HBRUSH)GetSysGdiObject(SYSGDI_BRUSH_BTNFACE));
    RECT up, down, band;
    GetPartRects(&up, &down, &band);
    up.left += 1;
    down.left += 1;
    bool bandPressed = pressedPart_ == NUMBOX_PART_BAND;
    DrawButtonFace(
        dc, up,
        ArrowFlags(GDIKIT_ARROW_UP, pressedPart_ == NUMBOX_PART_UP || bandPressed, disabled, flatInactive));
    DrawButtonFace(dc, down,
                   ArrowFlags(GDIKIT_ARROW_DOWN, pressedPart_ == NUMBOX_PART_DOWN || bandPressed, disabled,
                              flatInactive));
    if (bandPressed) {
        ::FillRect(dc, &band, GetSysColorBrush(COLOR_WINDOWFRAME));
        RECT inner = band;
        InflateRect(&inner, -1, -1);
        ::FillRect(dc, &inner, (HBRUSH)GetSysGdiObject(SYSGDI_BRUSH_BTNSHADOW));
    } else {
        if (IsActive()) band.left += 1;
        ::FillRect(dc, &band, (HBRUSH)GetSysGdiObject(SYSGDI_BRUSH_BTNSHADOW));
    }
}

// The frame and the children again: WM_NCPAINT hides the sunken edge while
// the box is flat and inactive.
void WNumbox::DrawFrame() {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WNumbox::SetHovered(bool hovered) {
    hovered_ = hovered ? 1 : 0;
    DrawFrame();
}

void WNumbox::DrawPressed(int part, bool pressed) {
    pressedPart_ = pressed ? part : NUMBOX_PART_NONE;
    ::InvalidateRect(m_hWnd, &spinRect_, FALSE);
    ::UpdateWindow(m_hWnd);
}

void WNumbox::Step(int count) {
    double v = ReadValue(0);
    double s = step_ == 0.0 ? GetDefaultStep(unit_) : unitsFromInternal(unit_, resolution_, step_);
    double change;
    if (dragging_)
        change = count * s;
    else
        change = direction_ * (holdTime_ >= NUMBOX_ACCELERATE_AFTER ? 10 : 1) * s;
    PutValue(unitsToInternal(unit_, resolution_, v + change));
    if (!dragging_) NotifyParent(NBN_SPIN);
}

void WNumbox::DragTo(int, int y) {
    RECT band;
    GetPartRects(nullptr, nullptr, &band);
    int e = (band.bottom - band.top) / 2;
    if (e < 1) e = 1;
    int n = anchor_.y / e - y / e;
    if (n != 0) {
        anchor_.y = y;
        Step(n);
    }
}

void WNumbox::EndSpin() {
    direction_ = 0;
    holdTime_ = 0;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    KillTimer(NUMBOX_TIMER_REPEAT);
    KillTimer(NUMBOX_TIMER_FIRST);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    NotifyParent(NBN_CHANGED);
    NotifyParent(NBN_SPINEND);
}

void WNumbox::OnLButtonDown(int x, int y) {
    ::SetFocus(m_hWnd);
    if (::GetKeyState(VK_LBUTTON) & 0x8000) {
        RECT up, down, band;
        GetPartRects(&up, &down, &band);
        POINT pt = {x, y};
        if (PtInRect(&band, pt)) {
            dragging_ = 1;
            anchor_ = pt;
            direction_ = 0;
            DrawPressed(NUMBOX_PART_BAND, true);
        } else if (PtInRect(&up, pt)) {
            direction_ = 1;
            DrawPressed(NUMBOX_PART_UP, true);
        } else if (PtInRect(&down, pt)) {
            direction_ = -1;
            DrawPressed(NUMBOX_PART_DOWN, true);
        }
    }
    tracking_ = 1;
    paused_ = 0;
    holdTime_ = 0;
    Step(0);
    if (!dragging_) SetTimer(NUMBOX_TIMER_FIRST, NUMBOX_FIRST_DELAY);
    ::SetCapture(m_hWnd);
}

void WNumbox::OnLButtonUp() {
    if (tracking_) {
        tracking_ = 0;
        dragging_ = 0;
        EndSpin();
    }
    pressedPart_ = NUMBOX_PART_NONE;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void WNumbox::OnMouseMove(int x, int y) {
    if (dragging_) {
        DragTo(x, y);
        return;
    }
    if (!tracking_ || direction_ == 0) return;
    RECT up, down;
    GetPartRects(&up, &down, nullptr);
    POINT pt = {x, y};
    int part = direction_ > 0 ? NUMBOX_PART_UP : NUMBOX_PART_DOWN;
    bool over = PtInRect(direction_ > 0 ? &up : &down, pt) != 0;
    if (over) {
        paused_ = 0;
    } else {
        paused_ = 1;
        holdTime_ = 0;
    }
    if ((pressedPart_ == part) != over) DrawPressed(part, over);
}

void WNumbox::OnTimer(UINT_PTR id) {
    if (id == NUMBOX_TIMER_FIRST) {
        KillTimer(NUMBOX_TIMER_FIRST);
        SetTimer(NUMBOX_TIMER_REPEAT, NUMBOX_REPEAT_DELAY);
    } else if (id == NUMBOX_TIMER_REPEAT) {
        holdTime_ += NUMBOX_REPEAT_DELAY;
        if (!paused_) Step(0);
    }
}

void WNumbox::OnKeyDown(UINT key, LPARAM lParam) {
    if ((key != VK_UP && key != VK_DOWN) || (style_ & NBS_NOARROWKEYS)) return;
    if (lParam & (1 << 30)) return;
    direction_ = key == VK_UP ? 1 : -1;
    DrawPressed(key == VK_UP ? NUMBOX_PART_UP : NUMBOX_PART_DOWN, true);
    keySpin_ = 1;
    holdTime_ = 0;
    paused_ = 0;
    Step(0);
    SetTimer(NUMBOX_TIMER_FIRST, NUMBOX_FIRST_DELAY);
}

void WNumbox::OnKeyUp(UINT key) {
    if ((key != VK_UP && key != VK_DOWN) || (style_ & NBS_NOARROWKEYS)) return;
    keySpin_ = 0;
    pressedPart_ = NUMBOX_PART_NONE;
    EndSpin();
}

BOOL WNumbox::OnSetCursor() {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    RECT band;
    GetPartRects(nullptr, nullptr, &band);
    if (dragging_ || PtInRect(&band, pt)) {
        if (HCURSOR c = ::LoadCursorA(GetResourceInstance(), MAKEINTRESOURCEA(IDCUR_NUMBOX_DRAG))) {
            ::SetCursor(c);
            return TRUE;
        }
    }
    return FALSE;
}

void WNumbox::SelectAllText() {
    if (!edit_.m_hWnd) return;
    edit_.SetSel(0, -1);
    edit_.SendMessage(EM_SCROLLCARET);
}

void WNumbox::FillUnitsMenu(HMENU menu) {
    while (::GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION);
    bool defaultItem = (style_ & NBS_DEFAULTUNITITEM) != 0;
    if (defaultItem) {
        ::AppendMenuA(menu, MF_STRING, ID_NUMBOX_DEFAULTUNIT, LoadStr(IDS_NUMBOX_DEFAULT_UNIT));
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    for (const int* u = unitList_; u && *u != -1; ++u)
        ::AppendMenuA(menu, MF_STRING, *u, unitsName(*u, UNITS_NAME_LONG));
    if (defaultItem && (unit_ == defaultUnit_ || followDefault_)) {
        followDefault_ = 1;
        ::CheckMenuItem(menu, ID_NUMBOX_DEFAULTUNIT, MF_BYCOMMAND | MF_CHECKED);
    } else {
        if (defaultItem) followDefault_ = 0;
        ::CheckMenuItem(menu, unit_, MF_BYCOMMAND | MF_CHECKED);
    }
}

int WNumbox::UseDefaultUnit(int unit) {
    if (unit < 1 || unit > 36) return 0;
    if (followDefault_) return ApplyUnit(unit);
    defaultUnit_ = unit;
    return 1;
}

void WNumbox::OnUnitsCommand(int id) {
    int changed = 0;
    if (id == ID_NUMBOX_DEFAULTUNIT) {
        followDefault_ = 1;
        changed = UseDefaultUnit(defaultUnit_);
    } else {
        changed = SetUnit(id);
        if (changed) followDefault_ = 0;
    }
    if (changed) NotifyParent(NBN_UNITCHANGED);
    SelectAllText();
}

int WNumbox::UnitFromCombo(int controlId) {
    HWND parent = ::GetParent(m_hWnd);
    int id = controlId ? controlId : (combo_ && combo_->m_hWnd ? combo_->GetDlgCtrlID() : 0);
    if (!id) return 0;
    int unit = unitsGetFromControl(parent, id, unitList_, UNITS_CTL_COMBO);
    if (unit < 1 || unit > 36) return 0;
    return ApplyUnit(unit);
}

void WNumbox::GetFullEditRect(RECT* rect) {
    HWND parent = ::GetParent(m_hWnd);
    RECT r, client;
    ::GetWindowRect(edit_.m_hWnd, &r);
    ::MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    ::GetClientRect(parent, &client);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (r.right + width > client.right) {
        OffsetRect(&r, spinRect_.right - spinRect_.left, 0);
        r.left -= width;
        if (r.left < client.left) r.left = client.left + 4;
    } else {
        r.right += width;
    }
    if (r.bottom + height > client.bottom)
        OffsetRect(&r, 0, -(height + 1));
    else
        OffsetRect(&r, 0, height + 1);
    ::MapWindowPoints(parent, nullptr, (POINT*)&r, 2);
    *rect = r;
}

void WNumbox::OpenFullEdit() {
    if (fullEdit_) {
        if (fullEdit_->popup()) ::DestroyWindow(fullEdit_->popup());
        delete fullEdit_;
        fullEdit_ = nullptr;
    }
    fullEdit_ = new (std::nothrow) WFullEdit;
    if (!fullEdit_) return;
    fullEdit_->SetOwner(this);
    RECT r;
    GetFullEditRect(&r);
    fullEdit_->Create(r, GetParent());
}

static bool IsSeparator(HMENU menu, int pos) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    return ::GetMenuItemInfoA(menu, pos, TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

// The separators that separate nothing once items are gone: at the top, at
// the bottom, and each second one of a pair.
static void DropLoneSeparators(HMENU menu) {
    for (int pos = ::GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
        int count = ::GetMenuItemCount(menu);
        if (IsSeparator(menu, pos) && (pos == 0 || pos == count - 1 || IsSeparator(menu, pos - 1)))
            ::DeleteMenu(menu, pos, MF_BYPOSITION);
    }
}

HMENU WNumbox::LoadContextMenu() {
    if (style_ & NBS_NOMENU) return nullptr;
    HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_NUMBOX));
    if (!menu) return nullptr;
    HMENU popup = ::GetSubMenu(menu, 0);
    if ((style_ & NBS_NOUNITSMENU) || unit_ == UNIT_NUMBER || unit_ == UNIT_INTEGER)
        ::DeleteMenu(popup, 2, MF_BYPOSITION);
    else
        FillUnitsMenu(::GetSubMenu(popup, 2));
    if (style_ & NBS_NOFULLEDIT) ::DeleteMenu(popup, ID_NUMBOX_FULLEDIT, MF_BYCOMMAND);
    DropLoneSeparators(popup);
    return menu;
}

void WNumbox::OnContextMenu(int x, int y) {
    if (::GetCapture()) return;
    ::SetFocus(m_hWnd);
    HMENU menu = LoadContextMenu();
    if (!menu) return;
    HMENU popup = ::GetSubMenu(menu, 0);
    if ((x & 0xFFFF) == 0xFFFF || (y & 0xFFFF) == 0xFFFF) {
        RECT r;
        ::GetWindowRect(edit_.m_hWnd, &r);
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

static bool IsUnitsCommand(WPARAM wParam) {
    return (wParam >= 1 && wParam <= 10) || (wParam >= 12 && wParam <= 16) || wParam == ID_NUMBOX_DEFAULTUNIT;
}

LRESULT WNumbox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            Paint(dc);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint((HDC)wParam);
            return 0;
        case WM_NCPAINT: {
            LRESULT r = Default();
            if (FlatInactive()) {
                CWindowDC dc(m_hWnd);
                RECT w;
                ::GetWindowRect(m_hWnd, &w);
                OffsetRect(&w, -w.left, -w.top);
                HBRUSH face = (HBRUSH)GetSysGdiObject(SYSGDI_BRUSH_BTNFACE);
                ::FrameRect(dc, &w, face);
                InflateRect(&w, -1, -1);
                ::FrameRect(dc, &w, face);
            }
            return r;
        }
        case WM_SIZE:
            Default();
            RecalcLayout();
            if (edit_.m_hWnd)
                ::MoveWindow(edit_.m_hWnd, editRect_.left, editRect_.top, editRect_.right - editRect_.left,
                             editRect_.bottom - editRect_.top, TRUE);
            return 0;
        case WM_SHOWWINDOW:
            if (edit_.m_hWnd) edit_.ShowWindow(wParam ? SW_SHOW : SW_HIDE);
            return Default();
        case WM_ENABLE:
            if (edit_.m_hWnd) ::EnableWindow(edit_.m_hWnd, (BOOL)wParam);
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
            if (IsFlatLookEnabled()) SetHovered(true);
            if (edit_.m_hWnd) {
                ::SetFocus(edit_.m_hWnd);
                SelectAllText();
            }
            return 0;
        case WM_LBUTTONDOWN:
            OnLButtonDown((short)LOWORD(lParam), (short)HIWORD(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp();
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove((short)LOWORD(lParam), (short)HIWORD(lParam));
            return 0;
        case WM_TIMER:
            OnTimer((UINT_PTR)wParam);
            return Default();
        case WM_KEYDOWN:
            OnKeyDown((UINT)wParam, lParam);
            return 0;
        case WM_KEYUP:
            OnKeyUp((UINT)wParam);
            return 0;
        case WM_SETCURSOR:
            if ((HWND)wParam == m_hWnd && OnSetCursor()) return TRUE;
            return Default();
        case WM_CONTEXTMENU:
            OnContextMenu((short)LOWORD(lParam), (short)HIWORD(lParam));
            return 0;
        case WM_HELP: {
            HELPINFO* info = reinterpret_cast<HELPINFO*>(lParam);
            if (info) {
                info->iCtrlId = GetDlgCtrlID();
                info->hItemHandle = m_hWnd;
            }
            ::SendMessageA(::GetParent(m_hWnd), WM_HELP, wParam, lParam);
            return 0;
        }
        case WM_FLATMOUSEENTER:
        case WM_FLATMOUSELEAVE:
            if (IsFlatLookEnabled()) SetHovered(message == WM_FLATMOUSEENTER);
            return Default();
        case WM_NOTIFY: {
            const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
            if (nm && (nm->code == WM_FLATMOUSEENTER || nm->code == WM_FLATMOUSELEAVE) && IsFlatLookEnabled())
                SetHovered(nm->code == WM_FLATMOUSEENTER);
            break;
        }
        case WM_COMMAND:
            if (IsUnitsCommand(wParam)) {
                OnUnitsCommand((int)wParam);
                return 0;
            }
            if (wParam == ID_NUMBOX_FULLEDIT) {
                OpenFullEdit();
                return 0;
            }
            if (wParam == ID_NUMBOX_HELP) {
                HELPINFO info = {};
                info.cbSize = sizeof info;
                info.iContextType = HELPINFO_WINDOW;
                SendMessage(WM_HELP, 0, (LPARAM)&info);
                return 0;
            }
            if (wParam == ID_NUMBOX_PROPERTIES) {
                WNumboxPropDlg dialog(nullptr);
                dialog.m_box = this;
                if (dialog.DoModal() == IDOK) SelectAllText();
                return 0;
            }
            if (LOWORD(wParam) == NUMBOX_EDIT_ID && HIWORD(wParam) == EN_KILLFOCUS) {
                if (tracking_ || keySpin_ || dragging_ || direction_) {
                    tracking_ = keySpin_ = dragging_ = 0;
                    pressedPart_ = NUMBOX_PART_NONE;
                    EndSpin();
                }
                if (::GetFocus() != m_hWnd) {
                    if (IsFlatLookEnabled()) SetHovered(false);
                    NotifyParent(NBN_KILLFOCUS);
                }
                return 0;
            }
            break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
