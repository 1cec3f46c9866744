// Numbers of the scanner program's resources: those of the resource library
// (its texts, dialog templates and their controls, the main dialog's icon)
// and those of the program module itself. The .rc files, the code and the
// tests use these names; a printf format is declared with the conversions its
// callers pass (base/resfmt.h).
#pragma once
#include "base/resfmt.h"

// Module: sorvres.dll

// Start-up boxes.
#define IDS_SORVANE_CAPTION 409        // caption of the start-up boxes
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

// The scanner test's message: what failed, then the step.
#define IDS_TEST_FAILED 27490
HALVO_RESOURCE_FORMAT(IDS_TEST_FAILED, "ss")
#define IDS_TEST_GET_FAILED 27493    // what failed: reading a value
#define IDS_TEST_SCAN 27505          // the step: the test scan
#define IDS_TEST_SET_FAILED 27491    // what failed: setting a value
#define IDS_TEST_OTHER_FAILED 27494  // what failed: any other request
#define IDS_TEST_LAYOUT 27495        // the tests and steps of the profile
#define IDS_TEST_RESOLUTION 27496
#define IDS_TEST_GENERAL 27497
#define IDS_TEST_PIXEL_TYPES 27498
#define IDS_TEST_STEP_FEEDER 27502
#define IDS_TEST_STEP_OPTICAL 27503
#define IDS_TEST_STEP_BED 27504
#define IDS_TEST_STEP 27501  // the status line: the step's text
HALVO_RESOURCE_FORMAT(IDS_TEST_STEP, "s")
#define IDS_TEST_CRASHED 27499        // the question after a driver crashed the last test
#define IDS_TEST_START 27507          // the question before the test
#define IDS_TEST_NOT_PROFILED 414     // a flatbed that could not be profiled
#define IDS_TEST_FEEDER_SUFFIX 27512  // the new settings: "<scanner> (<suffix>)"
#define IDS_TEST_FLATBED_SUFFIX 27513

// The error sink's texts, by the codes of the protocols.
#define IDS_ERR_GENERAL 27510  // 0, 6 and every code not listed
#define IDS_ERR_MANAGER 27515  // 1 and 5
#define IDS_ERR_NOT_AVAILABLE 27516
#define IDS_ERR_BUSY 27517
#define IDS_ERR_MEMORY 27519
#define IDS_ERR_NO_IMAGE 27520
#define IDS_ERR_RECEIVE 27521   // 9 and 10
#define IDS_ERR_TRANSFER 27522  // 11 to 13
#define IDS_ERR_TRANSFER_MODE 27523
#define IDS_ERR_PIXEL_TYPE 27524
#define IDS_ERR_BIT_DEPTH 27525
#define IDS_ERR_OPEN 27526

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
