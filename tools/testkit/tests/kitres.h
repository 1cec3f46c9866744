// Resources of the kit's own tests, one of each kind that the resource walker
// looks up; the walker's tests check this header against the test program.
#pragma once
#include "base/resfmt.h"

#define IDD_KIT_CLASSIC 400     // a DIALOG template
#define IDD_KIT_EXTENDED 0x191  // a DIALOGEX template

#define IDC_KIT_EDIT 4001     // in both templates
#define IDC_KIT_ONLY_EX 4002  // only in the extended one
#define IDC_KIT_BOX 0xFA5     // only in the classic one

#define IDM_KIT_MENU 410
#define IDB_KIT_PICTURE 420  // of type "DIB"
#define IDR_KIT_HEADER 430   // this header
#define IDR_KIT_DATA 431

#define IDS_KIT_PLAIN 4100
#define IDS_KIT_PERCENT 4101  // a text with %% in it is no format
#define IDS_KIT_FORMAT 4102   // a count of pages of a file
HALVO_RESOURCE_FORMAT(IDS_KIT_FORMAT, "sd")
#define IDS_KIT_WIDE 4130  // in another block of the string table

// A template whose texts the dialog-text check must fault: a label, a check
// box and a button too narrow for their texts, two controls of one mnemonic,
// and a control of a class the process does not know.
#define IDD_KIT_TEXTS 440
#define IDC_KIT_CUT_LABEL 4010
#define IDC_KIT_WHOLE_LABEL 4011
#define IDC_KIT_LONG_BOX 4012
#define IDC_KIT_STRANGE 4013
#define IDC_KIT_NO_PREFIX 4014
