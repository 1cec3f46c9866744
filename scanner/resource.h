// Numbers of the scanner program's resources: those of the resource library
// (its texts, dialog templates and their controls, the main dialog's icon)
// and those of the program module itself. The .rc files, the code and the
// tests use these names; a printf format is declared with the conversions its
// callers pass (base/resfmt.h).
#pragma once
#include "base/resfmt.h"
#include "scanner/protocol/scanres.h"

// Module: sorvres.dll

// Start-up boxes (their caption, IDS_SORVANE_CAPTION, is the protocol's
// boxes' too: scanner/protocol/scanres.h).
#define IDS_SORVANE_RUNNING 412        // another instance runs
#define IDS_SORVANE_NOT_LAUNCHED 413   // not started by the suite's scanning program
#define IDS_MAIN_DIALOG_MISSING 27544  // the template's number, the resource library's path
HALVO_RESOURCE_FORMAT(IDS_MAIN_DIALOG_MISSING, "ds")

// The main dialog.
#define IDD_SORVANE 113
#define IDI_SORVANE_DIALOG 128  // its icon
#define IDC_MAIN_ADF 1005       // check boxes that only show the values
#define IDC_MAIN_UI 1006
#define IDC_MAIN_PROTOCOL 1007
#define IDC_MAIN_SCANNER 1004
#define IDC_MAIN_COVER 1014
#define IDC_MAIN_TYPE 1015
#define IDC_MAIN_RESOLUTION 1017  // numeric boxes
#define IDC_MAIN_BED_WIDTH 1018
#define IDC_MAIN_BED_HEIGHT 1019
#define IDC_MAIN_PROFILE 1022
#define IDC_MAIN_SETTINGS 1024
#define IDC_MAIN_DELETE 1002
#define IDC_MAIN_REVERT 1003
#define IDC_MAIN_SAVE 1008
#define IDC_MAIN_TEST 1016
#define IDC_MAIN_COPY 1020
#define IDC_MAIN_SAVE_ALL 1021
#define IDC_MAIN_RENAME 1025
#define IDC_MAIN_SAVE_ALL_CLOSE 1031
#define IDC_MAIN_HELP 0xE146     // the framework's help command
#define IDS_ABOUT_MENU 101       // the system menu's About item; empty: none
#define IDS_TYPE_HANDHELD 102    // scanner type 3
#define IDS_TYPE_FILM 103        // 2
#define IDS_TYPE_SHEETFED 104    // 1
#define IDS_TYPE_FLATBED 105     // 0 and any other
#define IDS_COVER_BLACK 106      // cover colour 0
#define IDS_COVER_WHITE 107      // 1
#define IDS_STATUS_STARTING 410  // the status lines of the dialog's start
#define IDS_STATUS_READING 411
#define IDS_PROFILE_GENERIC 14796      // the profile list's first entry; reads like IDS_GENERIC_PROFILE
#define IDS_PROFILE_NONE 14837         // its last entry
#define IDS_PROFILE_NONE_STORED 27530  // what a setting stores when it shows the last entry

// The about box, the rename and copy questions.
#define IDD_ABOUT 100
#define IDD_COPY 118
#define IDC_COPY_NEW_NAME 1011
#define IDC_COPY_OLD_NAME 1028
#define IDD_RENAME 119
#define IDC_RENAME_NEW_NAME 1026
#define IDC_RENAME_OLD_NAME 1027

// The status dialog: an animation, a status line and a percent line.
#define IDD_STATUS 45
#define IDC_STATUS_TEXT 350
#define IDC_STATUS_ANIMATION 351
#define IDC_STATUS_PERCENT 391
#define IDS_STATUS_PERCENT 118  // after the number
#define IDS_STATUS_CANCELLED 404

// A scanner's default setting: "<scanner> (<suffix>)" with the generic profile.
#define IDS_DEFAULT_SUFFIX 27511
#define IDS_GENERIC_PROFILE 27527

// The settings file: the setting's name, then the file's path.
#define IDS_SAVE_FAILED 27540
HALVO_RESOURCE_FORMAT(IDS_SAVE_FAILED, "ss")
#define IDS_ERASE_FAILED 27541
HALVO_RESOURCE_FORMAT(IDS_ERASE_FAILED, "ss")
#define IDS_SAVE_UNSAVED 27542   // the plain question that stands in for dialog 120
#define IDS_NAME_TOO_LONG 27543  // the longest name a setting can have
HALVO_RESOURCE_FORMAT(IDS_NAME_TOO_LONG, "d")

// The question about one unsaved setting.
#define IDD_WARN_UNSAVED 120
#define IDC_UNSAVED_NAME 1029  // the setting's name
#define IDC_UNSAVED_SAVE 1030  // the default button
#define IDC_UNSAVED_LEAVE 1016
#define IDC_UNSAVED_SAVE_ALL 1002
#define IDC_UNSAVED_STOP 1008

// Module: sorvane.exe
#define IDI_SORVANE 128
#define IDA_SCANNING 101          // the status dialog's animation (type "AVI")
#define IDS_SORVANE_TITLE 0xE000  // the framework's application title
