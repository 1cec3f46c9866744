#include "shared/controls/numboxprop.h"

#include "shared/base/loadstr.h"
#include "shared/controls/numbox.h"
#include "shared/base/resource.h"

WNumboxPropDlg::WNumboxPropDlg(CWnd* parent) : WProdDialog(IDD_NUMBOX_PROPERTIES, 0, nullptr, 0, parent) {}

void WNumboxPropDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_NUMBOX_PROP_MINIMUM, minimumText_);
    DDX_Control(pDX, IDC_NUMBOX_PROP_MAXIMUM, maximumText_);
    DDX_Control(pDX, IDC_NUMBOX_PROP_STEP, stepText_);
    DDX_Control(pDX, IDC_NUMBOX_PROP_VALUE, valueEdit_);
    DDX_Text(pDX, IDC_NUMBOX_PROP_VALUE_UNIT, unitTexts_[0]);
    DDX_Text(pDX, IDC_NUMBOX_PROP_MINIMUM_UNIT, unitTexts_[1]);
    DDX_Text(pDX, IDC_NUMBOX_PROP_MAXIMUM_UNIT, unitTexts_[2]);
    DDX_Text(pDX, IDC_NUMBOX_PROP_STEP_UNIT, unitTexts_[3]);
}

double WNumboxPropDlg::ReadValue() {
    CString text;
    valueEdit_.GetWindowText(text);
    double v = value_;
    // Text that is no length keeps the dialog's value and shows it again.
    if (!m_box->ParseText(text.GetString(), &v))
        valueEdit_.SetWindowText(FormatValue(m_box->unit(), value_ * m_box->GetFactor(NUMBOX_FACTOR_SCALE)));
    return v;
}

CString WNumboxPropDlg::FormatValue(int unit, double value) const {
    const char* text =
        unitsFormat(value, unit, m_box->GetFactor(NUMBOX_FACTOR_RESOLUTION), m_box->decimals());
    return CString(text ? text : "");
}

void WNumboxPropDlg::ShowLimits(int unit) {
    double scale = m_box->GetFactor(NUMBOX_FACTOR_SCALE);
    maximumText_.SetWindowText(FormatValue(unit, m_box->GetMaximum(-1) * scale));
    minimumText_.SetWindowText(FormatValue(unit, m_box->GetMinimum(-1) * scale));
    stepText_.SetWindowText(FormatValue(unit, m_box->GetStep(-1) * scale));
}

BOOL WNumboxPropDlg::OnInitDialog() {
    WProdDialog::OnInitDialog();
    // "<label> <properties>", or the word alone for a box without a label.
    CString label;
    std::string caption;
    if (m_box->GetLabelText(label) && !label.IsEmpty()) caption = std::string(label.GetString()) + " ";
    caption += LoadStr(IDS_NUMBOX_PROPERTIES);
    SetWindowText(caption.c_str());
    valueEdit_.SetOwner(m_box);
    valueEdit_.LimitText(m_box->textLimit());
    value_ = m_box->GetValue(-1);
    step_ = m_box->GetStep(-1);
    unit_ = m_box->unit();
    if (unit_ != UNIT_NUMBER && unit_ != UNIT_INTEGER) {
        for (CString& t : unitTexts_) t = unitsName(unit_, UNITS_NAME_ABBREV);
    }
    UpdateData(FALSE);
    ShowLimits(unit_);
    CString text;
    m_box->edit().GetWindowText(text);
    valueEdit_.SetWindowText(text);
    return TRUE;
}

void WNumboxPropDlg::OnValueKillFocus() {
    double v = ReadValue();
    double d = v;
    if (d < m_box->GetMinimum(-1)) d = m_box->GetMinimum(-1);
    if (d > m_box->GetMaximum(-1)) d = m_box->GetMaximum(-1);
    value_ = d;
    if (d != v)
        valueEdit_.SetWindowText(FormatValue(m_box->unit(), d * m_box->GetFactor(NUMBOX_FACTOR_SCALE)));
}

void WNumboxPropDlg::OnOK() {
    double v = ReadValue();
    m_box->SetValue(v, -1);
    m_box->NotifyParent(NBN_CHANGED);
    WProdDialog::OnOK();
}

LRESULT WNumboxPropDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_NUMBOX_PROP_VALUE && HIWORD(wParam) == EN_KILLFOCUS) {
        OnValueKillFocus();
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        ::SetFocus(m_hWnd);
        return Default();
    }
    return WProdDialog::WindowProc(message, wParam, lParam);
}
