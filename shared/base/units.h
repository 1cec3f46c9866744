// Lengths in the suite's units of measure. Every length is kept in one
// internal unit of 0.1 micrometre (254,000 to the inch) and shown, typed and
// stepped in the unit the user chose. Not re-entrant: the result texts and the
// locale values are static; UI thread only.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

typedef int UnitType;

enum {
    UNIT_NONE = 0,  // no conversion
    UNIT_INCH = 1,
    UNIT_MILLIMETRE = 2,
    UNIT_PICA = 3,  // shown as picas and points
    UNIT_POINT = 4,
    UNIT_CENTIMETRE = 5,
    UNIT_PIXEL = 6,  // at a resolution in pixels per kilometre
    UNIT_FOOT = 7,
    UNIT_MILE = 8,
    UNIT_METRE = 9,
    UNIT_KILOMETRE = 10,
    UNIT_PLAIN = 11,   // no conversion
    UNIT_CICERO = 12,  // shown as ciceros and didot points
    UNIT_DIDOT = 13,
    UNIT_INCH_14TH = 14,
    UNIT_INCH_10TH = 15,
    UNIT_YARD = 16,
    UNIT_WHOLE = 17,  // no conversion, whole numbers
    UNIT_INCH_10TH_WHOLE = 18,
    UNIT_INCH_100TH = 19,
    UNIT_INCH_1000TH = 20,
    UNIT_INTERNAL = 21,
    UNIT_NUMBER = 22,   // no conversion, plain number
    UNIT_INTEGER = 23,  // no conversion, whole numbers
    UNIT_COUNT = 24,    // ids from here on are no units
};

// Name forms of unitsName (the first bit set of 1, 4, 2 wins).
enum { UNITS_NAME_LONG = 1, UNITS_NAME_SHORT = 2, UNITS_NAME_ABBREV = 4 };

// Built-in unit lists of unitsList, ended by -1 (the first bit set wins).
enum {
    UNITS_LIST_PRINT = 1,          // inch, mm, pica, point, cicero, didot
    UNITS_LIST_PRINT_SCREEN = 2,   // those with cm and pixels
    UNITS_LIST_NUMBER = 4,         // the plain number
    UNITS_LIST_LENGTHS = 8,        // the print units with the long lengths
    UNITS_LIST_LENGTHS_PIXEL = 16  // those with pixels
};

// The values the locale gives to formatting and parsing; texts of at most
// three characters.
struct UnitsLocale {
    char listSeparator[4];
    char decimalSeparator[4];
    char negativeSign[4];
    int leadingZero;  // a whole part of 0 is written
};

// Resolution (pixels per kilometre) and the fallback used for resolutions
// not above 1e-6: 300 pixels to the inch.
const double UNITS_DEFAULT_RESOLUTION = 11811024.0;

double unitsToInternal(UnitType unit, double resolution, double value);
double unitsFromInternal(UnitType unit, double resolution, double value);
// The value unchanged when either unit converts nothing; otherwise through
// the internal unit.
double unitsConvert(UnitType toUnit, UnitType fromUnit, double resolution, double value);

// Reads the locale values once; 1 when they are there. A failed read is
// tried again at the next call.
int unitsInit();
// Gives the formatting and parsing these values in place of the user's
// locale (natively, the locale always comes in this way); null goes back to
// the user's locale (natively: list ",", decimal ".", leading zero, "-").
// Values with an empty text cannot be used: unitsInit then fails.
void unitsSetLocale(const UnitsLocale* locale);

// Text of an internal-unit value in unit: decimals 0 is the unit's default,
// 10000 none, others that many (at most 9). Null without locale values. The
// text lives in a static buffer until the next formatting call.
const char* unitsFormat(double value, UnitType unit, double resolution, int decimals);
// As unitsFormat; a non-zero trim drops trailing zero decimals but one.
const char* unitsFormatEx(double value, UnitType unit, double resolution, int decimals, int trim);
// 1 when the whole text is a length for unit: a number with an optional sign,
// unit abbreviation, foot or inch mark, or a second number added to it ("5' 3"")
// or, for picas and ciceros, points after the list separator ("3,6"). The
// length in unit goes to *result when result is given; an invalid text
// writes nothing.
int unitsParse(const char* text, UnitType unit, double* result);

// A unit's name in the form asked for; empty for ids above 16 and for no
// form. A static buffer until the next call.
const char* unitsName(UnitType unit, int form);
// One of the built-in lists, or null.
const UnitType* unitsList(int flags);
// The step of the numeric box for a unit: column 0, 1 or 2; negative when
// direction is 0.
double unitsStep(UnitType unit, int column, int direction);
// The decimals a unit shows by default; 0 for ids that are no units.
int unitsDefaultDecimals(UnitType unit);

#ifdef _WIN32
// Control kinds and name forms of the control functions.
enum {
    UNITS_CTL_NAME_LONG = 1,  // else 2: short names; else abbreviations
    UNITS_CTL_NAME_SHORT = 2,
    UNITS_CTL_COMBO = 8,
    UNITS_CTL_LISTBOX = 16,
    UNITS_CTL_STATIC = 32,
};
// A combo or list box gets the names of the list (emptied first), a static
// the name of the list's first unit. 1 when a control was filled.
int unitsFillControl(HWND dialog, int controlId, const UnitType* list, int flags);
// The unit of the selected item; the list's first unit for a static, for no
// selection and for a selection past the list's end; 0 without a list.
UnitType unitsGetFromControl(HWND dialog, int controlId, const UnitType* list, int flags);
// Selects the item that begins with the unit's name, searching from the
// second item on; clears the selection when none does. 1 when one was selected.
int unitsSelectInControl(HWND dialog, int controlId, int flags, UnitType unit);
#endif
