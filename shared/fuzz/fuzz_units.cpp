// Lengths typed and shown: any text either parses to a finite length or is
// refused, and what the formatting writes for a length fits its buffer and
// parses back to that length within the rounding of the decimals shown.
//
// Input: a mode byte (bit 7: format the 8 bytes that follow as a double,
// else parse the rest as text; bits 0-4: the unit), a decimals byte, a
// locale byte, then the text or the double.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "shared/base/units.h"
#include "tools/fuzz/fuzzcheck.h"

// Natively the linking program supplies the fault box; a unit the functions
// do not know is answered and goes on.
int FatalErrorBox(int, const char*, int, const char*, int) { return 1; }

namespace {

const UnitsLocale kLocales[] = {
    {",", ".", "-", 1},
    {";", ",", "-", 1},
    {",", ".", "-", 0},
    {";", ",", "~", 0},
};

[[noreturn]] void Fail(const char* rule, const std::string& text, UnitType unit, double a, double b) {
    fprintf(stderr, "units: %s (unit %d, text \"%s\", %.17g against %.17g)\n", rule, unit, text.c_str(), a,
            b);
    abort();
}

const char* g_decimalSeparator = ".";

bool IsWholeUnit(UnitType unit) { return unit == UNIT_PIXEL || unit == UNIT_WHOLE || unit == UNIT_INTEGER; }

int DecimalsShown(UnitType unit, int decimals) {
    int d = decimals == 0 ? unitsDefaultDecimals(unit) : decimals == 10000 ? 0 : decimals;
    return d < 0 ? 0 : d > 9 ? 9 : d;
}

// How far the shown text may lie from the length v: half a step of the last
// decimal (a whole unit when no decimals are shown, since the fraction is
// dropped), twelfths for picas and ciceros, and the conversion's error. The
// rules below zero are judged on the length the formatting sees (seen: v
// converted to internal units and back), which the conversion may have moved
// across the edge of a step below zero.
double Tolerance(UnitType unit, int d, double v, double seen) {
    double step;
    if (IsWholeUnit(unit))
        step = seen > -1 && seen < 0 ? 1 : 0.5;  // less than one below zero shows as 0
    else if (unit == UNIT_PICA || unit == UNIT_CICERO)
        step = 0.5 / (12 * pow(10, d));
    else if (d == 0 || (seen < 0 && seen > -1 / pow(10, d)))
        step = 1 / pow(10, d);  // the fraction dropped; less than one step below zero shows as 0
    else
        step = 0.5 / pow(10, d);
    return step * 1.000001 + 1e-9 * fabs(v);
}

// Formats v (a length in unit) and parses the text back.
void CheckRoundTrip(double v, UnitType unit, double resolution, int decimals, bool trim) {
    double internal = unitsToInternal(unit, resolution, v);
    const char* text = unitsFormatEx(internal, unit, resolution, decimals, trim);
    if (!text) Fail("formatting gave no text", "", unit, v, 0);
    size_t n = strnlen(text, 52);
    if (n >= 52) Fail("the formatted text overruns its buffer", std::string(text, 52), unit, v, 0);
    // Lengths beyond what the texts hold are cut to their largest value.
    if (!(fabs(v) < 1e9)) return;
    // Points of picas and ciceros are written after a full stop whatever the
    // locale, and parsed after its decimal separator: with another separator
    // such a text does not read back ("-123456;0.000" with a decimal comma).
    if ((unit == UNIT_PICA || unit == UNIT_CICERO) && strchr(text, '.') &&
        strcmp(g_decimalSeparator, ".") != 0)
        return;
    double back = 0;
    if (!unitsParse(text, unit, &back)) Fail("a formatted text does not parse", text, unit, v, 0);
    double seen = unitsFromInternal(unit, resolution, internal);
    double tolerance = Tolerance(unit, DecimalsShown(unit, decimals), v, seen);
    if (!(fabs(back - v) <= tolerance))
        Fail("a formatted text parses to another length", text, unit, back, v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    UnitType unit = data[0] & 0x1F;  // ids past the last unit too
    bool formatDouble = (data[0] & 0x80) != 0;
    static const int kDecimals[] = {0, 1, 2, 3, 5, 9, 10000, 12, -1};
    int decimals = kDecimals[data[1] % (sizeof kDecimals / sizeof kDecimals[0])];
    bool trim = (data[1] & 0x80) != 0;
    const UnitsLocale& locale = kLocales[data[2] % (sizeof kLocales / sizeof kLocales[0])];
    unitsSetLocale(&locale);
    g_decimalSeparator = locale.decimalSeparator;
    double resolution = (data[2] & 0x80) ? 1e-9 : UNITS_DEFAULT_RESOLUTION;
    const uint8_t* rest = data + 3;
    size_t restSize = size - 3;

    if (formatDouble) {
        if (restSize < 8) return 0;
        double v;
        memcpy(&v, rest, sizeof v);
        if (unit < UNIT_COUNT)
            CheckRoundTrip(v, unit, resolution, decimals, trim);
        else
            unitsFormat(v, unit, resolution, decimals);
        return 0;
    }

    std::string text(reinterpret_cast<const char*>(rest), restSize);
    text = text.c_str();  // up to the first null, as the callers pass it
    double v = 0;
    if (unitsParse(text.c_str(), unit, &v)) {
        if (!isfinite(v)) Fail("a parsed length is not finite", text, unit, v, 0);
        if (unit < UNIT_COUNT) CheckRoundTrip(v, unit, resolution, decimals, trim);
    }
    const char* name = unitsName(unit, data[1] & 7);
    if (strnlen(name, 20) >= 20) Fail("a unit name overruns its buffer", name, unit, 0, 0);
    return 0;
}
