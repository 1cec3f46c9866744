// The names of the units 0 to 16 in their three forms: the long name of lists
// and menus, the short name, and the abbreviation that typed lengths may
// carry. Abbreviations hold at most three characters and begin with a letter:
// typed unit text that names no unit is dropped, so one beginning with "/"
// would make "3/4" read as 3 + 4, and one beginning with a digit "3 14" as 3.
// Names hold at most 19 characters; a comma in one becomes the locale's list
// separator, so names with a comma stay within 16.
//
// The resource library's string table is made from this list, unit u's
// three strings from IDS_UNIT_NAMES + 3 * u on (shared/resource.h); the
// native build, which has no resources, reads it directly.
//
// UNIT_NAME(id, long name, short name, abbreviation)
#pragma once

#define UNIT_NAMES(UNIT_NAME)                                \
    UNIT_NAME(0, "None", "none", "")                         \
    UNIT_NAME(1, "Inches", "inch", "in")                     \
    UNIT_NAME(2, "Millimetres", "millimetre", "mm")          \
    UNIT_NAME(3, "Picas,Points", "pica", "pc")               \
    UNIT_NAME(4, "Points", "point", "pt")                    \
    UNIT_NAME(5, "Centimetres", "centimetre", "cm")          \
    UNIT_NAME(6, "Pixels", "pixel", "px")                    \
    UNIT_NAME(7, "Feet", "foot", "ft")                       \
    UNIT_NAME(8, "Miles", "mile", "mi")                      \
    UNIT_NAME(9, "Metres", "metre", "m")                     \
    UNIT_NAME(10, "Kilometres", "kilometre", "km")           \
    UNIT_NAME(11, "None", "none", "")                        \
    UNIT_NAME(12, "Ciceros,Didots", "cicero", "cc")          \
    UNIT_NAME(13, "Didot points", "didot point", "dd")       \
    UNIT_NAME(14, "Fourteenths of inch", "1/14 inch", "i14") \
    UNIT_NAME(15, "Tenths of inch", "1/10 inch", "i10")      \
    UNIT_NAME(16, "Yards", "yard", "yd")
