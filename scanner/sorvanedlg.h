// The program's main window: a modal dialog in which the user picks a
// scanner, picks or manages one of its settings, edits the setting's values,
// tests the scanner and saves. Every value lives in the settings store.
#pragma once
#include "platform/afx/afxwin.h"
#include "scanner/droplist.h"
#include <string>

class WNumbox;

class CSorvaneDlg : public CDialog {
public:
    // The system menu's About item.
    static const UINT kAboutCommand = 0x10;

    explicit CSorvaneDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Enter never ends the dialog.
    void OnOK() override {}
    // While a Test runs, the commands that would change, delete, copy,
    // rename, revert, save or test settings, and the selection changes of
    // the lists that choose them, are refused.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Cancel, Escape and the close box destroy the window directly.
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // Whether the window was created and started: without its template, or
    // with one that cannot be created, it never is.
    bool WasShown() const { return m_shown; }
    // The length unit of the bed-size boxes.
    int GetUnits() const { return m_units; }

    // The path of "pelgrin.ini" in the configuration directory; empty when
    // there is no configuration or the path would not fit in MAX_PATH.
    static std::string UnitsFilePath();
    // The same for a given directory.
    static std::string UnitsFilePathIn(const std::string& dir);

    CComboBox m_profileList;
    CComboBox m_protocolList;
    CComboBox m_scannerList;
    CComboBox m_typeList;
    CComboBox m_coverList;
    CListBox m_settingsList;
    int m_uiState = 0;
    int m_adfState = 0;

protected:
    // A Test runs (its boxes and its wait dispatch messages), and a request
    // to close came meanwhile: the window goes once the test has ended.
    bool m_testing = false;
    bool m_closeHeld = false;
    int m_units = 1;
    // The units are written back only to a "pelgrin.ini" whose path was settled.
    bool m_unitsWritable = false;
    HICON m_icon;
    bool m_shown = false;
    // After Help: the control that had the focus, and the timer's ticks left
    // in which a stranded keyboard comes back to the dialog.
    HWND m_helpFocus = nullptr;
    int m_helpTicks = 0;
    static const UINT_PTR kHelpTimer = 0x5A1;
    static const UINT kHelpTickMs = 100;
    static const int kHelpTicks = 50;

    void DoDataExchange(CDataExchange* pDX) override;
    WNumbox* Box(int id) const;

    // Parts of the start and of every change.
    void ReadUnits();
    void InitNumboxes();
    void FillProtocolList();
    void FillScannerList();
    void SelectCurrentScanner();
    void FillTypeList();
    void FillSettingsList();
    // The entry of the name becomes the current setting's name, selected.
    void ReplaceSettingEntry(const CString& name);
    // The list scrolls sideways as far as its widest name needs.
    void FitSettingsListExtent();
    void FillCoverList();
    void FillProfileList();
    // The dropped list shows its widest entry whole (within the work area).
    void FitProfileListWidth();
    // The profile list drops: its width is fitted again for the monitor the
    // box is on now, and its list kept on that monitor's work area.
    void OnProfileDropDown();
    CDropListKeeper m_profileDrop;
    void AddCatalogueProfiles();
    void ShowSettingValues();
    void SelectProfileInList();
    void Refresh();
    // The lists and boxes show the store's current choice and values again
    // (after a refused change), writing nothing.
    void ShowCurrentChoice();
    void UpdateEnabling();
    void FocusSaveAllAndClose();
    // Renames the current setting, as Rename and rename in place do.
    void RenameTo(const CString& newName);
    CString SelectedSettingText() const;

    // Message handlers.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnDestroy();
    LRESULT OnQueryEndSession(WPARAM, LPARAM);
    LRESULT OnEndSession(WPARAM ending, LPARAM);
    // A close request during a Test: the test is stopped as a cancel and the
    // close waits for its end. True when the request was held.
    bool HoldCloseForTest();
    void OnPaint();
    HCURSOR OnQueryDragIcon() { return (HCURSOR)m_icon; }
    void OnSave();
    void OnSaveAll();
    void OnRename();
    void OnTest();
    // Takes from the queue the input that reached the window and its
    // controls while a Test ran.
    void DropInputOfTheTest();
    void OnSaveAllAndClose();
    void OnAdfClicked();
    void OnUiClicked();
    void OnSettingSelected();
    void OnScannerSelected();
    void OnDelete();
    void OnRevert();
    void OnSettingsFocusLost();
    void OnTypeSelected();
    void OnCopy();
    void OnCoverSelected();
    void OnResolutionChanged();
    void OnBedWidthChanged();
    void OnBedHeightChanged();
    void OnHeightUnitChanged();
    void OnWidthUnitChanged();
    void OnProtocolSelected() {}
    void OnProfileSelected();
    int OnVKeyToItem(UINT key, CListBox* list, UINT caret);
    int OnCharToItem(UINT ch, CListBox* list, UINT caret);
    BOOL OnHelpInfo(HELPINFO* info);
    void OnContextMenu(CWnd* window, CPoint point);
    void OnHelp();
    // The main dialog takes the activation and its focus back after Help.
    void TakeKeyboardBack();
    void OnTimer(UINT_PTR id);
    void UnitChange(int from, int to);
    DECLARE_MESSAGE_MAP()
};
