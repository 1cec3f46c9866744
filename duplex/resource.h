// Numbers of the wizard's own resources: page templates, controls, strings,
// the icon and the side pictures (resource type "DIB"). A string that is a
// printf format is declared with the conversions its callers pass.
#pragma once
#include "base/resfmt.h"

// Page templates, in the order of their classes.
#define IDD_DUP_WELCOME 135
#define IDD_DUP_ENABLE_OR_REMOVE 136
#define IDD_DUP_ADD 137
#define IDD_DUP_REMOVE 138
#define IDD_DUP_NEXT_TO_PRINT 139
#define IDD_DUP_FACE_DOWN 140
#define IDD_DUP_FLIP 141
#define IDD_DUP_FIRST_A1 142
#define IDD_DUP_BOTH_SIDES 143
#define IDD_DUP_SECOND_A1 144
#define IDD_DUP_4B_SIDES 145
#define IDD_DUP_8AB_SIDES 146
#define IDD_DUP_END_SELECT 147
#define IDD_DUP_END_REMOVE 148
#define IDD_DUP_REINSERT 149

// Controls.
#define IDC_DUP_ADD_LIST 1001
#define IDC_DUP_PICTURE_1 1003  // picture buttons; answer 1
#define IDC_DUP_PICTURE_2 1004
#define IDC_DUP_PICTURE_3 1005
#define IDC_DUP_PICTURE_4 1006
#define IDC_DUP_PICTURE_A2B1R 1007
#define IDC_DUP_PICTURE_A2B1 1009
#define IDC_DUP_PICTURE_A2B2R 1010
#define IDC_DUP_PICTURE_A2B2 1011
#define IDC_DUP_PICTURE_PLACE 1023  // hidden: where the side picture goes
#define IDC_DUP_STATUS 1025
#define IDC_DUP_ENABLE 1026
#define IDC_DUP_DISABLE 1027
#define IDC_DUP_REMOVE_LIST 1028
#define IDC_DUP_FACE_DOWN_YES 1029
#define IDC_DUP_FACE_DOWN_NO 1030
#define IDC_DUP_BOTH_SIDES_YES 1031
#define IDC_DUP_BOTH_SIDES_NO 1032
#define IDC_DUP_PICTURE_WND 1177  // the side picture window

#define IDI_DUP_WIZARD 128

// Side pictures.
#define IDB_DUP_WELCOME 1100
#define IDB_DUP_BOTH_SIDES 142
#define IDB_DUP_ADD 143
#define IDB_DUP_REMOVE 144
#define IDB_DUP_ENABLE_OR_REMOVE 145
#define IDB_DUP_FACE_DOWN 146
#define IDB_DUP_FLIP 148
#define IDB_DUP_END_SELECT 149
#define IDB_DUP_SECOND_A1 151
#define IDB_DUP_NEXT_TO_PRINT 153
#define IDB_DUP_REINSERT 154
#define IDB_DUP_4B_SIDES 155
#define IDB_DUP_8AB_SIDES 156
#define IDB_DUP_FIRST_A1 157

// Strings.
#define IDS_DUP_APP_TITLE 0xE000     // the application's name, which the class library loads
#define IDS_DUP_PRINT_LINE_1 59142   // printed under the arrows of pass A, upper line
#define IDS_DUP_PRINT_LINE_2 59143   // lower line
#define IDS_DUP_NOT_SET_UP 59152     // status of a printer without stored flags
#define IDS_DUP_SET_UP 59153         // status of a printer with stored flags
#define IDS_DUP_CAPTION 59154        // the sheet's caption
#define IDS_DUP_NAME_TOO_LONG 59160  // the printer name
HALVO_RESOURCE_FORMAT(IDS_DUP_NAME_TOO_LONG, "s")
#define IDS_DUP_PRINT_FAILED 59161  // the printer name
HALVO_RESOURCE_FORMAT(IDS_DUP_PRINT_FAILED, "s")
#define IDS_DUP_STORE_FAILED 59162  // the settings file
HALVO_RESOURCE_FORMAT(IDS_DUP_STORE_FAILED, "s")
#define IDS_DUP_NO_CONFIG 59163
#define IDS_DUP_REMOVE_FAILED 59164  // the settings file
HALVO_RESOURCE_FORMAT(IDS_DUP_REMOVE_FAILED, "s")
#define IDS_DUP_NAME_NOT_A_KEY 59165  // the printer name
HALVO_RESOURCE_FORMAT(IDS_DUP_NAME_NOT_A_KEY, "s")
#define IDS_DUP_STORE_MISMATCH 59166  // the printer name, the settings file
HALVO_RESOURCE_FORMAT(IDS_DUP_STORE_MISMATCH, "ss")
