// Numbers of the wizard tests' own resources: the pictures of the DIB tests
// (resource type "DIB", whole BMP files written by duplex/mkpictures.py) and
// the resource headers that the walker checks.
#pragma once

// Pictures that load.
#define IDB_TEST_EIGHT_BIT 901    // 4 x 3 at 8 bits: red, green, blue rows, white last column
#define IDB_TEST_TOP_DOWN 902     // the same stored top-down (a negative height)
#define IDB_TEST_TRUE_COLOUR 903  // 2 x 2 at 24 bits: red, white over blue, black
#define IDB_TEST_CORE 904         // a core header, 2 x 1 at 8 bits, 256 colours
#define IDB_TEST_RLE8 906         // the 4 x 3 picture run-length coded at 8 bits
#define IDB_TEST_RLE4 907         // and at 4 bits
#define IDB_TEST_BIT_FIELDS 908   // 2 x 2 at 16 bits with 5-6-5 masks: red, white over blue, black

// Pictures that promise more than their resource holds.
#define IDB_TEST_TRUNCATED 905
#define IDB_TEST_RLE8_OVERSIZE 920
#define IDB_TEST_RLE8_NO_SIZE 921
#define IDB_TEST_RLE4_EIGHT_BIT 922
#define IDB_TEST_BIT_FIELDS_NO_MASKS 923
#define IDB_TEST_BIT_FIELDS_CUT 924
#define IDB_TEST_HUGE 925

#define IDB_TEST_MISSING 999  // no such resource

// The headers as text.
#define IDR_TEST_WIZARD_HEADER 950  // duplex/resource.h
#define IDR_TEST_OWN_HEADER 951     // this one
