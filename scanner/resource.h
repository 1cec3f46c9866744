// Numbers of the scanner program's resources: those of the resource library
// (its texts, dialog templates and their controls, the main dialog's icon)
// and those of the program module itself. The .rc files, the code and the
// tests use these names; a printf format is declared with the conversions its
// callers pass (shared/resfmt.h).
#pragma once
#include "shared/resfmt.h"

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

// The scanner test's message: what failed, then the step.
#define IDS_TEST_FAILED 27490
HALVO_RESOURCE_FORMAT(IDS_TEST_FAILED, "ss")
#define IDS_TEST_GET_FAILED 27493  // what failed: reading a value
#define IDS_TEST_SCAN 27505        // the step: the test scan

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
