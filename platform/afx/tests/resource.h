// Numbers of the test program's own dialog templates, controls and strings.
#pragma once

#define IDD_DATA 100     // every kind of control the data exchange knows
#define IDD_SIMPLE 101   // an edit box, OK and Cancel
#define IDD_HELPBTN 102  // a Help button beside OK and Cancel

#define IDC_NAME 1001
#define IDC_COUNT 1002
#define IDC_FLAG 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_RADIO3 1006
#define IDC_AFTER 1007  // a check box right after the radio group, with no WS_GROUP of its own
#define IDC_COMBO 1008
#define IDC_LIST 1009
#define IDC_HELPBTN 0xE146

#define IDS_HELLO 200
#define IDS_FORMAT 201
#define IDS_MISSING 299  // no such string

// Three 16 x 16 images side by side (red, green, blue), each with a white
// first column, for image lists (res/strip3.bmp).
#define IDB_STRIP3 300
