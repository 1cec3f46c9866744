// Units of measure: conversions, formatting, parsing, names, lists and steps.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "shared/base/msgbox.h"
#include "shared/tests/fatal_boxes.h"
#include "shared/base/unitnames.h"
#include "shared/base/units.h"

namespace {

UnitsLocale MakeLocale(const char* list, const char* decimal, const char* negative, int leadingZero) {
    UnitsLocale l;
    snprintf(l.listSeparator, sizeof l.listSeparator, "%s", list);
    snprintf(l.decimalSeparator, sizeof l.decimalSeparator, "%s", decimal);
    snprintf(l.negativeSign, sizeof l.negativeSign, "%s", negative);
    l.leadingZero = leadingZero;
    return l;
}

const UnitsLocale kEnglish = MakeLocale(",", ".", "-", 1);
const UnitsLocale kGerman = MakeLocale(";", ",", "-", 1);

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources_.ok()) << "the resource library is beside the tests";
        Use(kEnglish);
    }
    void TearDown() override { unitsSetLocale(nullptr); }
    static void Use(const UnitsLocale& l) { unitsSetLocale(&l); }
    ResourceLibraryScope resources_;
};

// Internal units per unit, written from the units' definitions.
struct Factor {
    UnitType unit;
    double perUnit;  // 0: the unit converts nothing
} const kFactors[] = {
    {0, 0},
    {1, 254000},
    {2, 10000},
    {3, 254000.0 / 6},
    {4, 254000.0 / 72},
    {5, 100000},
    {7, 254000.0 * 12},
    {8, 254000.0 * 12 * 5280},
    {9, 1e7},
    {10, 1e10},
    {11, 0},
    {12, 45118.7},
    {13, 3759.2},
    {14, 254000.0 / 14},
    {15, 25400},
    {16, 254000.0 * 36},
    {17, 0},
    {18, 25400},
    {19, 2540},
    {20, 254},
    {21, 1},
    {22, 0},
    {23, 0},
};

bool Near(double a, double b, double relative = 1e-12) {
    return fabs(a - b) <= relative * fmax(fabs(a), fabs(b));
}

TEST_F(UnitsTest, EveryUnitConvertsAgainstTheInchAndTheMillimetre) {
    for (const Factor& f : kFactors) {
        SCOPED_TRACE(f.unit);
        if (!f.perUnit) {
            EXPECT_EQ(unitsConvert(f.unit, 1, 0, 3.25), 3.25) << "a unit without conversion passes the value";
            EXPECT_EQ(unitsConvert(2, f.unit, 0, 3.25), 3.25) << "on either side";
            EXPECT_EQ(unitsToInternal(f.unit, 0, 3.25), 3.25);
            continue;
        }
        EXPECT_TRUE(Near(unitsToInternal(f.unit, 0, 2.5), 2.5 * f.perUnit))
            << "to internal multiplies by the factor";
        EXPECT_TRUE(Near(unitsFromInternal(f.unit, 0, f.perUnit), 1));
        EXPECT_TRUE(Near(unitsConvert(f.unit, 1, 0, 1), 254000 / f.perUnit)) << "one inch in this unit";
        EXPECT_TRUE(Near(unitsConvert(f.unit, 2, 0, 1), 10000 / f.perUnit)) << "one millimetre in this unit";
        for (double x : {0.001, 1.0, 123.456, -7.0, 1e6}) {
            EXPECT_TRUE(Near(unitsConvert(1, f.unit, 0, unitsConvert(f.unit, 1, 0, x)), x))
                << "round trip via inch " << x;
            EXPECT_TRUE(Near(unitsConvert(2, f.unit, 0, unitsConvert(f.unit, 2, 0, x)), x))
                << "round trip via mm " << x;
        }
    }
    for (UnitType notAUnit : {24, 99, -1}) {
        EXPECT_EQ(unitsToInternal(notAUnit, 0, 5.5), 5.5) << "id " << notAUnit << " is no unit";
        EXPECT_EQ(unitsFromInternal(notAUnit, 0, 5.5), 5.5);
        EXPECT_EQ(unitsConvert(notAUnit, 2, 0, 5.5),
                  unitsFromInternal(notAUnit, 0, unitsToInternal(2, 0, 5.5)));
    }
}

TEST_F(UnitsTest, PixelsFollowTheResolutionInPixelsPerKilometre) {
    struct Case {
        double resolution;
        double pixelsPerInch;
    } cases[] = {
        {0, 300.0000096},         // no resolution: 300 to the inch
        {1e-6, 300.0000096},      // not above 1e-6 counts as none
        {-5, 300.0000096},        //
        {23622048, 600.0000192},  //
        {1e12 / 254000, 100},     // 100 dpi
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(unitsFromInternal(6, c.resolution, 254000), c.pixelsPerInch, 1e-6) << c.resolution;
        EXPECT_NEAR(unitsToInternal(6, c.resolution, c.pixelsPerInch), 254000, 1e-6) << c.resolution;
        EXPECT_NEAR(unitsConvert(6, 1, c.resolution, 1), c.pixelsPerInch, 1e-6) << c.resolution;
    }
}

struct FormatCase {
    double internal;
    UnitType unit;
    int decimals;
    int trim;
    const char* text;
    const char* rule;
    double resolution = 0;
};

void ExpectFormats(const FormatCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const FormatCase& c = cases[i];
        const char* text = c.trim ? unitsFormatEx(c.internal, c.unit, c.resolution, c.decimals, c.trim)
                                  : unitsFormat(c.internal, c.unit, c.resolution, c.decimals);
        ASSERT_TRUE(text) << c.rule;
        EXPECT_STREQ(text, c.text) << c.rule << " (value " << c.internal << ", unit " << c.unit << ")";
        if (!c.trim) {
            EXPECT_STREQ(unitsFormatEx(c.internal, c.unit, c.resolution, c.decimals, 0), c.text)
                << "without trimming both forms agree: " << c.rule;
        }
    }
}

TEST_F(UnitsTest, DecimalTextRoundsTrimsAndDropsTinyNegatives) {
    const FormatCase cases[] = {
        {254000, 2, 2, 0, "25.40", "two decimals"},
        {254000, 2, 0, 0, "25.400", "decimals 0 is the unit's default"},
        {254000, 2, 10000, 0, "25", "decimals 10000 is none"},
        {254000, 2, 3, 1, "25.4", "trimming drops trailing zeros"},
        {25000, 2, 3, 1, "2.5", "2.5 trimmed shows one decimal"},
        {20000, 2, 3, 1, "2.0", "a whole value trimmed keeps one zero decimal"},
        {-40, 2, 2, 0, "0.00", "a negative value that rounds to zero loses its sign"},
        {-100, 2, 2, 0, "-0.01", "-0.01 keeps its sign"},
        {19950, 2, 2, 0, "2.00", "rounding carries into the whole part"},
        {19996, 2, 3, 1, "2.0", "rounding then trimming"},
        {17, 2, 10000, 0, "0", "no decimals, nothing left"},
        {-19999, 2, 10000, 0, "-1", "without decimals the fraction is dropped, not rounded"},
        {-5000, 2, 10000, 0, "0", "a part of one below zero shows as 0"},
        {254000, 1, 0, 0, "1.00000", "inches show five decimals"},
        {254000, 1, 12, 0, "1.000000000", "decimals stop at nine"},
        {254000 * 1.123456789, 1, 9, 0, "1.123456789", "nine decimals are exact"},
        {1.5, 0, 0, 0, "1.500", "unit 0 passes the value and shows three decimals"},
        {1.5, 22, 0, 0, "1", "unit 22 shows none"},
        {254000, 21, 0, 0, "254000", "the internal unit"},
        {254000, 18, 0, 0, "10", "tenths of an inch, whole"},
        {254000, 18, 2, 0, "10.00", "tenths of an inch with decimals"},
        {254000, 14, 0, 0, "14.000", "fourteenths of an inch"},
        {254000, 20, 0, 0, "1000", "thousandths of an inch"},
        {1e18, 2, 0, 0, "100000000000000.000", "a large whole part"},
    };
    ExpectFormats(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(UnitsTest, WholeNumberUnitsRoundHalfUp) {
    const FormatCase cases[] = {
        {254000, 6, 0, 0, "300", "one inch at the default resolution"},
        {254000, 6, 0, 0, "600", "one inch at 600 dpi", 23622048},
        {254000, 6, 4, 0, "300", "pixels take no decimals"},
        {2.5, 17, 0, 0, "3", "half rounds up"},
        {-2.5, 17, 0, 0, "-2", "half rounds up below zero too"},
        {-0.5, 17, 0, 0, "0", "between -1 and 0 is 0"},
        {-1.5, 23, 0, 0, "-1", "the nearest whole number"},
        {7.49, 23, 3, 1, "7", "no decimals even when asked"},
    };
    ExpectFormats(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(UnitsTest, PicaTextIsWholeUnitsAndTwelfths) {
    const double pica = 254000.0 / 6, cicero = 45118.7;
    const FormatCase cases[] = {
        {3.5 * pica, 3, 0, 0, "3,6", "three picas six points"},
        {2.999 * pica, 3, 0, 0, "3,0", "twelve points carry over"},
        {3.5 * pica, 3, 2, 0, "3,6.00", "points with exactly the decimals asked"},
        {3.5 * pica, 3, 2, 1, "3,6.00", "trimming does not touch points"},
        {(3 + 6.26 / 12) * pica, 3, 1, 0, "3,6.3", "points round at their decimals"},
        {-3.5 * pica, 3, 0, 0, "-3,6", "the sign"},
        {-0.01 * pica, 3, 0, 0, "0,0", "no sign when nothing is left"},
        {pica / 12, 3, 0, 0, "0,1", "one point"},
        {2.25 * cicero, 12, 0, 0, "2,3", "ciceros and didot points"},
        {3.5 * pica, 3, 10000, 0, "3,6", "decimals 10000 is none"},
    };
    ExpectFormats(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(UnitsTest, TheLocaleGivesSeparatorsSignAndLeadingZero) {
    Use(MakeLocale(";", ",", "-", 1));
    EXPECT_STREQ(unitsFormat(254000, 2, 0, 2), "25,40") << "the decimal separator";
    EXPECT_STREQ(unitsFormat(3.5 * 254000 / 6, 3, 0, 0), "3;6")
        << "the list separator between picas and points";
    Use(MakeLocale(",", ".", "-", 0));
    EXPECT_STREQ(unitsFormat(2500, 2, 0, 2), ".25")
        << "without a leading zero the text starts at the separator";
    EXPECT_STREQ(unitsFormat(-2500, 2, 0, 2), "-.25");
    EXPECT_STREQ(unitsFormat(12500, 2, 0, 2), "1.25") << "a whole part other than 0 is written";
    Use(MakeLocale(",", ".", "~", 1));
    EXPECT_STREQ(unitsFormat(-12500, 2, 0, 2), "~1.25") << "the locale's negative sign";
}

TEST_F(UnitsTest, ValuesTooLargeForTheTextAreClamped) {
    const FormatCase cases[] = {
        {1e300, 2, 3, 0, "999999999999999.999", "the largest text that fits"},
        {-1e300, 2, 3, 0, "-999999999999999.999", "below zero too"},
        {INFINITY, 2, 10000, 0, "999999999999999", "infinity, no decimals"},
        {1e300, 3, 0, 0, "999999999999999,11", "picas"},
        {NAN, 2, 3, 0, "0.000", "not a number shows as 0"},
        {NAN, 3, 0, 0, "0,0", "in picas too"},
    };
    ExpectFormats(cases, sizeof cases / sizeof cases[0]);
    Use(MakeLocale("|||", ":::", "~~~", 1));
    EXPECT_STREQ(unitsFormat(-1e300, 2, 0, 20), "~~~999999999999999:::999999999")
        << "every text at its longest";
    EXPECT_STREQ(unitsFormat(-1e300, 3, 0, 20), "~~~999999999999999|||11.999999999");
}

TEST_F(UnitsTest, AnUnknownUnitIsReportedAndTheLastTextStays) {
    FatalBoxes boxes;
    const char* last = unitsFormat(10000, 2, 0, 1);
    ASSERT_STREQ(last, "1.0");
    EXPECT_EQ(unitsFormat(10000, 24, 0, 1), last) << "the result buffer comes back";
    EXPECT_STREQ(last, "1.0") << "unchanged";
    EXPECT_EQ(unitsFormatEx(10000, -3, 0, 1, 1), last);
    EXPECT_STREQ(last, "1.0");
    std::vector<FatalCall> calls = boxes.Calls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].code, FATAL_UNKNOWN_UNIT);
    EXPECT_EQ(calls[0].source, "UNITS");
    EXPECT_EQ(calls[0].line, 714) << "the plain form reports line 714";
    EXPECT_EQ(calls[0].module, "") << "the units module names an empty module";
    EXPECT_EQ(calls[1].code, FATAL_UNKNOWN_UNIT);
    EXPECT_EQ(calls[1].line, 813) << "the trimming form reports line 813";
}

TEST_F(UnitsTest, WithoutUsableLocaleValuesNothingIsFormattedOrParsed) {
    Use(MakeLocale(",", "", "-", 1));
    EXPECT_EQ(unitsInit(), 0);
    EXPECT_EQ(unitsFormat(10000, 2, 0, 1), nullptr);
    EXPECT_EQ(unitsFormatEx(10000, 2, 0, 1, 1), nullptr);
    double result = 42;
    EXPECT_EQ(unitsParse("5", 2, &result), 0);
    EXPECT_EQ(result, 42) << "a failed parse writes nothing";
    Use(kEnglish);
    EXPECT_EQ(unitsInit(), 1) << "a later call tries again";
    EXPECT_STREQ(unitsFormat(10000, 2, 0, 1), "1.0");
}

struct ParseCase {
    const char* text;
    UnitType unit;
    bool valid;
    double value;
};

void ExpectParses(const ParseCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const ParseCase& c = cases[i];
        double result = -12345;
        EXPECT_EQ(unitsParse(c.text, c.unit, &result), c.valid ? 1 : 0)
            << "[" << c.text << "] in unit " << c.unit << " must be " << (c.valid ? "valid" : "invalid");
        EXPECT_EQ(unitsParse(c.text, c.unit, nullptr), c.valid ? 1 : 0)
            << "validation alone agrees: " << c.text;
        if (c.valid) {
            EXPECT_NEAR(result, c.value, 1e-9 * fmax(1, fabs(c.value)))
                << "[" << c.text << "] in unit " << c.unit;
        } else {
            EXPECT_EQ(result, -12345) << "an invalid text writes no result: " << c.text;
        }
    }
}

TEST_F(UnitsTest, ParsingNumbersSignsAndTwoParts) {
    const ParseCase cases[] = {
        {"", 2, true, 0},
        {" \t ", 2, true, 0},
        {"-", 2, true, 0},
        {"+", 2, true, 0},
        {".", 2, true, 0},
        {"12.5", 2, true, 12.5},
        {"  7  ", 2, true, 7},
        {"3 4", 2, true, 7},
        {"1.", 2, true, 1},
        {".5", 2, true, 0.5},
        {"1.x", 2, false, 0},
        {"1. 5", 2, false, 0},
        {"- 2", 2, true, -2},
        {"+ 2", 2, true, 2},
        {"-  2", 2, false, 0},
        {"--2", 2, false, 0},
        {"2-", 2, false, 0},
        {"-3 4", 2, true, -7},
        {"abc", 2, false, 0},
        {"5 5 5", 2, false, 0},
        {"1e5", 2, false, 0},
        {"5 x", 2, false, 0},
        {"4294967296123", 21, true, 4294967296123.0},
        {"0.0000000000000000000000000001", 2, true, 0},
        {"3.14159265358979323846264338327950288", 2, true, 3.14159265358979323846},
    };
    ExpectParses(cases, sizeof cases / sizeof cases[0]);
    std::string huge(400, '9');
    EXPECT_EQ(unitsParse(huge.c_str(), 2, nullptr), 0) << "a number beyond any double is no length";
}

TEST_F(UnitsTest, ParsingUnitTextMarksAndPicas) {
    const double inchInPixels = 300.0000096;
    const ParseCase cases[] = {
        {"5mm", 2, true, 5},
        {"5 mm", 2, true, 5},
        {"5MM", 2, true, 5},
        {"5mm", 0, false, 0},
        {"5mm", 17, false, 0},
        {"5mm", 22, false, 0},
        {"5mm", 23, false, 0},
        {"5", 23, true, 5},
        {"5mm", 11, true, 5},
        {"1in", 6, true, inchInPixels},
        {"1\"", 6, true, inchInPixels},
        {"1px", 1, true, 1 / inchInPixels},
        {"2.54cm", 1, true, 1},
        {"72pt", 1, true, 1},
        {"1pc", 4, true, 12},
        {"1 yd", 1, true, 36},
        {"2 km", 9, true, 2000},
        {"1 mi", 7, true, 5280},
        {"3 m", 2, true, 3000},
        {"1cc", 13, true, 45118.7 / 3759.2},
        {"14 i14", 1, true, 1},
        {"5i10", 1, true, 0.5},
        {"5' 3\"", 1, true, 63},
        {"5'3\"", 1, true, 63},
        {"5'", 1, true, 60},
        {"-5' 3\"", 1, true, -63},
        {"1'", 2, true, 304.8},
        {"1 ft 6 in", 1, true, 18},
        {"1mm 1cm", 2, true, 11},
        {"5 f", 2, true, 5},
        {"3,6", 2, false, 0},
        {"3,6", 3, true, 3.5},
        {"3,6", 12, true, 3.5},
        {"-3,6", 3, true, -3.5},
        {",6", 3, true, 0.5},
        {"3,", 3, true, 3},
        {"3pc,6", 3, true, 3.5},
        {"3 ,6", 3, true, 3.5},
        {"3,6pc", 3, false, 0},
        {"3,6 7", 3, false, 0},
        {"3.5", 3, true, 3.5},
        {"1in", 3, true, 6},
    };
    ExpectParses(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(UnitsTest, ParsingFollowsTheLocalesSeparatorsAndSign) {
    Use(kGerman);
    const ParseCase german[] = {
        {"2,5", 2, true, 2.5}, {"2,5mm", 2, true, 2.5}, {",5", 2, true, 0.5}, {"1,", 2, true, 1},
        {"2.5", 2, false, 0},  {"3;6", 3, true, 3.5},   {"3;6", 2, false, 0},
    };
    ExpectParses(german, sizeof german / sizeof german[0]);
    Use(MakeLocale(",", ".", "~", 1));
    const ParseCase tilde[] = {{"~5", 2, true, -5}, {"-5", 2, false, 0}, {"~ 3,6", 3, true, -3.5}};
    ExpectParses(tilde, sizeof tilde / sizeof tilde[0]);
}

struct NameRow {
    int id;
    const char* forms[3];
};
#define UNIT_NAME_TEST_ROW(id, longName, shortName, abbreviation) {id, {longName, shortName, abbreviation}},
const NameRow kNames[] = {UNIT_NAMES(UNIT_NAME_TEST_ROW)};
#undef UNIT_NAME_TEST_ROW

TEST_F(UnitsTest, NamesFitTheirBuffersAndAbbreviationsBeginWithALetter) {
    ASSERT_EQ(sizeof kNames / sizeof kNames[0], 17u) << "units 0 to 16 have names";
    for (const NameRow& row : kNames) {
        for (const char* name : row.forms) {
            EXPECT_LE(strlen(name), 19u) << name;
            if (strchr(name, ',')) {
                EXPECT_LE(strlen(name), 16u) << "a name with a comma leaves room for the separator";
            }
        }
        const char* abbreviation = row.forms[2];
        if (row.id == 0 || row.id == 11) continue;
        EXPECT_LE(strlen(abbreviation), 3u) << row.id;
        EXPECT_TRUE(isalpha(static_cast<unsigned char>(abbreviation[0])))
            << "abbreviation of unit " << row.id;
    }
}

TEST_F(UnitsTest, NamesComeInThreeForms) {
    for (const NameRow& row : kNames) {
        EXPECT_STREQ(unitsName(row.id, UNITS_NAME_LONG), row.forms[0]) << row.id;
        EXPECT_STREQ(unitsName(row.id, UNITS_NAME_SHORT), row.forms[1]) << row.id;
        EXPECT_STREQ(unitsName(row.id, UNITS_NAME_ABBREV), row.forms[2]) << row.id;
    }
    EXPECT_STREQ(unitsName(1, UNITS_NAME_LONG | UNITS_NAME_ABBREV), "Inches") << "form 1 wins";
    EXPECT_STREQ(unitsName(1, UNITS_NAME_SHORT | UNITS_NAME_ABBREV), "in") << "then form 3";
    EXPECT_STREQ(unitsName(1, 0), "") << "no form, no name";
    EXPECT_STREQ(unitsName(1, 8), "");
    for (UnitType noName : {17, 23, 24, -1}) EXPECT_STREQ(unitsName(noName, UNITS_NAME_LONG), "") << noName;
    Use(MakeLocale(";", ",", "-", 1));
    EXPECT_STREQ(unitsName(3, UNITS_NAME_LONG), "Picas;Points") << "the comma becomes the list separator";
    Use(MakeLocale("|||", ",", "-", 1));
    EXPECT_STREQ(unitsName(12, UNITS_NAME_LONG), "Ciceros|||Didots");
}

TEST_F(UnitsTest, EveryAbbreviationIsReadBackAsItsUnit) {
    for (const NameRow& row : kNames) {
        if (!*row.forms[2]) continue;
        for (UnitType target : {1, 2}) {
            std::string text = std::string("2") + row.forms[2];
            double value = 0;
            ASSERT_EQ(unitsParse(text.c_str(), target, &value), 1) << text;
            EXPECT_TRUE(Near(value, unitsConvert(target, row.id, 0, 2))) << text << " in unit " << target;
        }
    }
}

TEST_F(UnitsTest, ListsStepsAndDecimalsAreTheTables) {
    struct ListCase {
        int flags;
        std::vector<UnitType> units;  // empty: no list
    } lists[] = {
        {1, {1, 2, 3, 4, 12, 13}},
        {2, {1, 2, 3, 4, 5, 6, 12, 13}},
        {4, {22}},
        {8, {1, 2, 3, 4, 12, 13, 7, 16, 8, 5, 9, 10}},
        {16, {1, 2, 3, 4, 6, 12, 13, 7, 16, 8, 5, 9, 10}},
        {3, {1, 2, 3, 4, 12, 13}},  // the first bit wins
        {12, {22}},
        {0, {}},
        {32, {}},
    };
    for (const ListCase& c : lists) {
        const UnitType* list = unitsList(c.flags);
        if (c.units.empty()) {
            EXPECT_EQ(list, nullptr) << c.flags;
            continue;
        }
        ASSERT_TRUE(list) << c.flags;
        std::vector<UnitType> got;
        for (const UnitType* u = list; *u != -1; ++u) got.push_back(*u);
        EXPECT_EQ(got, c.units) << "list of flags " << c.flags;
    }

    struct StepRow {
        UnitType unit;
        double steps[3];
        int decimals;
    } const rows[] = {
        {1, {0.01, 0.05000000074505806, 0.1}, 5},
        {2, {0.1, 0.5, 1}, 3},
        {3, {0.1, 0.5, 1}, 0},
        {4, {0.1, 0.5, 1}, 3},
        {5, {0.1, 0.5, 1}, 4},
        {6, {1, 2, 5}, 0},
        {7, {0.1, 0.5, 1}, 6},
        {8, {0.1, 0.5, 1}, 9},
        {9, {0.1, 0.5, 1}, 6},
        {10, {1, 2, 5}, 9},
        {11, {1, 2, 5}, 0},
        {12, {0.08333, 0.5, 1}, 0},
        {13, {0.1, 0.5, 1}, 3},
        {14, {1, 2, 5}, 3},
        {15, {1, 2, 5}, 1},
        {16, {0.1, 0.5, 1}, 6},
        {17, {1, 2, 5}, 0},
        {18, {0.1, 0.5, 1}, 0},
        {19, {0.01, 0.1, 1}, 0},
        {20, {0.001, 0.1, 1}, 0},
        {21, {0.001, 0.1, 1}, 0},
        {22, {1, 2, 5}, 0},
        {23, {1, 2, 5}, 0},
    };
    for (const StepRow& r : rows) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(unitsStep(r.unit, column, 1), r.steps[column])
                << "unit " << r.unit << " column " << column;
            EXPECT_EQ(unitsStep(r.unit, column, 0), -r.steps[column]) << "direction 0 steps down";
        }
        EXPECT_EQ(unitsDefaultDecimals(r.unit), r.decimals) << r.unit;
    }
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(unitsStep(0, column, 0), 1.0) << "unit 0 steps by 1 in every case";
        EXPECT_EQ(unitsStep(0, column, 1), 1.0);
    }
    EXPECT_EQ(unitsDefaultDecimals(0), 3);
    EXPECT_EQ(unitsStep(30, 1, 0), 1.0) << "an id that is no unit steps as unit 0";
}

}  // namespace
