// The numeric box's properties dialog: the box's range and step in its unit,
// and a value edit filtered like the box's own, set on the box with OK.
#pragma once
#include "shared/controls/nbxedit.h"
#include "shared/dialogs/proddlg.h"

class WNumbox;

class WNumboxPropDlg : public WProdDialog {
public:
    explicit WNumboxPropDlg(CWnd* parent);

    // The box whose properties are shown; set before DoModal.
    WNumbox* m_box = nullptr;

    // The value edit's value in internal units (divided by the box's scale);
    // text that is no length gives the dialog's value.
    double ReadValue();
    CString FormatValue(int unit, double value) const;
    void ShowLimits(int unit);
    double value() const { return value_; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnValueKillFocus();

private:
    double value_ = 0;
    double step_ = 0;
    int unit_ = 0;
    CStatic minimumText_, maximumText_, stepText_;
    WNbxBaseEdit valueEdit_;
    CString unitTexts_[4];
};
