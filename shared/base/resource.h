// Numbers of the shared library's resources: strings of the resource library
// (the wizard carries the configuration's two as its own). The .rc files, the
// code and the tests use these names; a printf format is declared with the
// conversions its callers pass (shared/resfmt.h).
#pragma once
#include "base/resfmt.h"

// Suite configuration: the module that serves a program's strings holds
// these, the resource library in the scanner program, the wizard's own
// module in the wizard (shared/config.rc in both).
#define IDS_CFG_CAPTION 20648      // caption of the missing-INI box, read into 30 characters
#define IDS_CFG_INI_MISSING 20775  // the INI path, the registry key, the value name
HALVO_RESOURCE_FORMAT(IDS_CFG_INI_MISSING, "sss")

// Module: sorvres.dll

// Fatal error box: caption format, text with and without the colour flag,
// the module named when the caller names none.
#define IDS_FATAL_CAPTION 20848  // module, error code, source, line
HALVO_RESOURCE_FORMAT(IDS_FATAL_CAPTION, "sdsd")
#define IDS_FATAL_TEXT_COLOUR 20849
#define IDS_FATAL_TEXT 20850
#define IDS_FATAL_DEFAULT_MODULE 20851

// Names of the units of measure (shared/unitnames.h): unit u has its long
// name, short name and abbreviation at IDS_UNIT_NAMES + 3 * u, + 1 and + 2.
#define IDS_UNIT_NAMES 20854       // the long name of unit 0
#define IDS_UNIT_NAMES_LAST 20904  // the abbreviation of the last unit

// The drawing foundation: the template whose font is the UI font, and the
// check marks of the owner-drawn menus (the radio bullet for radio items).
#define IDD_UI_FONT 20528
#define IDB_MENU_CHECK 20640
#define IDB_MENU_RADIO 20641

// The dial: its faces for a full circle, a half (maximum 180) and a quarter
// (maximum 90), and its two knobs (the second for the dial style 0x1000).
#define IDB_DIAL_FULL 20608
#define IDB_DIAL_HALF 20609
#define IDB_DIAL_QUARTER 20610
#define IDI_DIAL_KNOB 20496
#define IDI_DIAL_KNOB_ALT 20497
// The numeric box: its context menu (the units submenu at position 2), the
// drag cursor, the range warning (minimum, maximum, unit, value, unit) and its
// caption's start, the default-unit item's text, the properties dialog and
// the end of its caption.
#define IDM_NUMBOX 21761
#define IDCUR_NUMBOX_DRAG 21762
#define IDS_NUMBOX_RANGE 21762
HALVO_RESOURCE_FORMAT(IDS_NUMBOX_RANGE, "sssss")
#define IDS_NUMBOX_RANGE_CAPTION 21763
#define IDS_NUMBOX_DEFAULT_UNIT 21764
#define IDS_NUMBOX_PROPERTIES 21765
#define IDD_NUMBOX_PROPERTIES 21761
#define IDC_NUMBOX_PROP_STEP 1001
#define IDC_NUMBOX_PROP_VALUE 1002
#define IDC_NUMBOX_PROP_MINIMUM 1003
#define IDC_NUMBOX_PROP_MAXIMUM 1004
#define IDC_NUMBOX_PROP_VALUE_UNIT 1005
#define IDC_NUMBOX_PROP_MINIMUM_UNIT 1006
#define IDC_NUMBOX_PROP_STEP_UNIT 1007
#define IDC_NUMBOX_PROP_MAXIMUM_UNIT 1008
// The product dialogs: the Help button's text on tracking sheets and the
// What's-This item of the context menus.
#define IDS_SHEET_HELP_BUTTON 21903
#define IDS_WHATS_THIS 21904
// The panels (plug-in dialogs, groups and roll-ups): the caption of a panel
// whose template has none.
#define IDS_PANEL_UNTITLED 21941
// Groups and roll-ups: the group window's template (control 100 is its tree
// of roll-ups), its context menu, the tree's images and the caption buttons
// (unroll, roll up, close, pin with its unpinned and pinned halves), the
// caption font (face, a line break, a point size), the refused-name message
// of the tree, the second caption line that marks a roll-up's title, the
// text between the group name and a roll-up's title, and the base of new
// group names (formatted with a number).
#define IDD_GROUP 21710
#define IDC_GROUP_TREE 100
#define IDM_GROUP 21771
#define IDB_GROUP_TREE 21767
#define IDB_GROUP_UNROLL 21768
#define IDB_GROUP_ROLLUP 21769
#define IDB_GROUP_CLOSE 21770
#define IDB_GROUP_PIN 21771
#define IDS_GROUP_CAPTION_FONT 62003
#define IDS_GROUP_NAME_REFUSED 21905
#define IDS_ROLLUP_MARKED_TITLE 21906
#define IDS_GROUP_TITLE_SEPARATOR 21912
#define IDS_GROUP_NAME_BASE 21913
