// Numbers of the shared library tests' own resources: the test resource
// library "testres.dll" and the test program's module, which string loading
// falls back to.
#pragma once
#include "base/resfmt.h"

// Module: testres.dll
// Ten strings of the longest length a ring slot holds, one letter each ("a"
// to "j"), at consecutive numbers.
#define IDS_TEST_LONG_A 1
#define IDS_TEST_LONG_B 2
#define IDS_TEST_LONG_C 3
#define IDS_TEST_LONG_D 4
#define IDS_TEST_LONG_E 5
#define IDS_TEST_LONG_F 6
#define IDS_TEST_LONG_G 7
#define IDS_TEST_LONG_H 8
#define IDS_TEST_LONG_I 9
#define IDS_TEST_LONG_J 10
#define IDS_TEST_LIBRARY_STRING 100  // the program holds another text at this number
// Context help: a dialog whose table names the edit field and the list but
// not the button, and a second one whose table starts with the dialog's own
// topic; both with the same controls.
#define IDD_TEST_HELP 113
#define IDD_TEST_HELP_TOPIC 114
#define IDD_TEST_HELP_NONE 115  // no table
#define IDC_TEST_HELP_LABEL 1025
#define IDC_TEST_HELP_BUTTON 1026
#define IDC_TEST_HELP_EDIT 1027
#define IDC_TEST_HELP_LIST 1028

// Module: shared_tests.exe
#define IDS_TEST_PROGRAM_COPY 100  // the program's text at the library string's number
#define IDS_TEST_PROGRAM_ONLY 200
#define IDS_TEST_FORMAT 300  // a name, a count, a rest, a mark, a share
HALVO_RESOURCE_FORMAT(IDS_TEST_FORMAT, "sducf")
// Bitmaps of the drawing kit's tests (shared/draw/mkbitmaps.py writes them).
#define IDB_TEST_BITS1 500        // 1 bit, 32 x 2, rows of 0xC0 bytes
#define IDB_TEST_BITS4_SHORT 501  // 4 bits, a table of 3 entries
#define IDB_TEST_BITS8 502        // 8 bits, black at entries 0 and 20
#define IDB_TEST_BITS24 503       // 24 bits, three pixels
#define IDB_TEST_BITS24_CUT 504   // 24 bits, pixels cut short
#define IDB_TEST_FACE16 505       // 16 x 16 face: white top row, black square
// The resource headers as text, for the test that checks them.
#define IDR_SHARED_HEADER 400        // shared/base/resource.h
#define IDR_SHARED_TESTS_HEADER 401  // shared/tests/resource.h
// The numeric box's test dialog: a label, a box of one line's height, a tall
// box whose band is several pixels high, a default button other than OK.
#define IDD_TEST_NUMBOX 600
#define IDC_TEST_NUMBOX_LABEL 1100
#define IDC_TEST_NUMBOX 1101
#define IDC_TEST_NUMBOX_TALL 1102
#define IDC_TEST_NUMBOX_DEFAULT 1103
#define IDC_TEST_NUMBOX_UNITS 1104       // a units combo
#define IDC_TEST_NUMBOX_UNIT_LABEL 1105  // a unit label
// A tracking dialog for the position memory.
#define IDD_TEST_TRACKING 601
// A product dialog: a group box over a check box, a label without an id
// before an edit; its menu's second popup is the controls' menu, and its
// help table starts with the dialog's own topic.
#define IDD_TEST_PROD 602
#define IDC_TEST_PROD_GROUP 1110
#define IDC_TEST_PROD_CHECK 1111
#define IDC_TEST_PROD_EDIT 1112
#define IDM_TEST_PROD 603
// Roll-ups of the group tests: a fixed-size one with a button and an edit
// field, one whose caption's second line marks its title, and a third; all
// from the test program through the roll-ups' callback.
#define IDD_TEST_ROLLUP_A 610
#define IDD_TEST_ROLLUP_B 611
#define IDD_TEST_ROLLUP_C 612
// A roll-up whose marked title runs past the 253 bytes kept: 252 letters and
// a double-byte character (U+8868) across the cut.
#define IDD_TEST_ROLLUP_LONG 613
#define IDC_TEST_ROLLUP_BUTTON 1120
#define IDC_TEST_ROLLUP_EDIT 1121
