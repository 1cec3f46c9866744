#include "shared/base/units.h"
#include "shared/base/msgbox.h"
#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "shared/base/resource.h"
#include "shared/base/unitnames.h"

#ifdef _WIN32
#include "shared/base/loadstr.h"
#endif

namespace {

#define UNIT_NAME_COUNT(id, longName, shortName, abbreviation) +1
static_assert(IDS_UNIT_NAMES + 3 * (0 UNIT_NAMES(UNIT_NAME_COUNT)) - 1 == IDS_UNIT_NAMES_LAST,
              "the resource header names the last of the units' strings");
#undef UNIT_NAME_COUNT

struct UnitRow {
    double factor;  // internal units per unit; pixels have their own rule
    int decimals;
    double steps[3];
};

const double kInch = 254000.0;

const UnitRow kUnits[UNIT_COUNT] = {
    /*  0 none         */ {1, 3, {1.0, 1.0, 1.0}},
    /*  1 inch         */ {kInch, 5, {0.01, 0.05000000074505806, 0.1}},
    /*  2 millimetre   */ {10000, 3, {0.1, 0.5, 1}},
    /*  3 pica         */ {42333.333333333336, 0, {0.1, 0.5, 1}},
    /*  4 point        */ {3527.777777777778, 3, {0.1, 0.5, 1}},
    /*  5 centimetre   */ {100000, 4, {0.1, 0.5, 1}},
    /*  6 pixel        */ {1, 0, {1, 2, 5}},
    /*  7 foot         */ {3048000, 6, {0.1, 0.5, 1}},
    /*  8 mile         */ {1.609344e10, 9, {0.1, 0.5, 1}},
    /*  9 metre        */ {10000000, 6, {0.1, 0.5, 1}},
    /* 10 kilometre    */ {1e10, 9, {1, 2, 5}},
    /* 11 plain        */ {1, 0, {1, 2, 5}},
    /* 12 cicero       */ {45118.7, 0, {0.08333, 0.5, 1}},
    /* 13 didot point  */ {3759.2, 3, {0.1, 0.5, 1}},
    /* 14 1/14 inch    */ {kInch * (1.0 / 14), 3, {1, 2, 5}},
    /* 15 1/10 inch    */ {kInch * 0.1, 1, {1, 2, 5}},
    /* 16 yard         */ {9144000, 6, {0.1, 0.5, 1}},
    /* 17 whole        */ {1, 0, {1, 2, 5}},
    /* 18 1/10 inch    */ {kInch * 0.1, 0, {0.1, 0.5, 1}},
    /* 19 1/100 inch   */ {kInch * 0.01, 0, {0.01, 0.1, 1}},
    /* 20 1/1000 inch  */ {kInch * 0.001, 0, {0.001, 0.1, 1}},
    /* 21 internal     */ {1, 0, {0.001, 0.1, 1}},
    /* 22 number       */ {1, 0, {1, 2, 5}},
    /* 23 integer      */ {1, 0, {1, 2, 5}},
};

bool IsUnit(UnitType unit) { return unit >= 0 && unit < UNIT_COUNT; }

bool ConvertsNothing(UnitType unit) {
    return unit == UNIT_NONE || unit == UNIT_PLAIN || unit == UNIT_WHOLE || unit == UNIT_NUMBER ||
           unit == UNIT_INTEGER;
}

// The parts of an inch of the inch fractions, which convert from internal
// units through the inch.
double InchParts(UnitType unit) {
    switch (unit) {
        case UNIT_INCH_14TH:
            return 14;
        case UNIT_INCH_10TH:
        case UNIT_INCH_10TH_WHOLE:
            return 10;
        case UNIT_INCH_100TH:
            return 100;
        case UNIT_INCH_1000TH:
            return 1000;
        default:
            return 0;
    }
}

// Internal units per pixel are 1 / (resolution x 1e-10).
double PixelsPerInternal(double resolution) {
    return (resolution > 1e-6 ? resolution : UNITS_DEFAULT_RESOLUTION) * 1e-10;
}

// 10^-d is 1 / kPow10[d]: the division rounds as the literal would.
const double kPow10[10] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// The fraction is kept as an integer of at most this many digits.
const int kMaxDecimals = 9;
// The largest whole part written; larger values are written as the largest
// text that fits (the result buffer holds 52 characters, and whole numbers up
// to here are exact in a double).
const double kMaxWhole = 999999999999999.0;

// --- Locale values

const UnitsLocale kDefaultLocale = {",", ".", "-", 1};
UnitsLocale g_locale = kDefaultLocale;
bool g_localeRead = false;
bool g_localeGiven = false;
UnitsLocale g_givenLocale;

void CopyLocaleText(char (&to)[4], const char* from) {
    size_t n = strnlen(from, sizeof to - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}

bool Usable(const UnitsLocale& l) { return l.listSeparator[0] && l.decimalSeparator[0] && l.negativeSign[0]; }

#ifdef _WIN32
bool ReadLocaleText(LCTYPE type, char (&to)[4]) {
    char text[16];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) <= 0) return false;
    CopyLocaleText(to, text);
    return true;
}

bool ReadUserLocale(UnitsLocale* out) {
    char leadingZero[4];
    if (!ReadLocaleText(LOCALE_SLIST, out->listSeparator) ||
        !ReadLocaleText(LOCALE_SDECIMAL, out->decimalSeparator) ||
        !ReadLocaleText(LOCALE_SNEGATIVESIGN, out->negativeSign) ||
        !ReadLocaleText(LOCALE_ILZERO, leadingZero))
        return false;
    out->leadingZero = strcmp(leadingZero, "1") == 0;
    return true;
}

void ReportInitFailure() { OutputDebugStringA("UNIT initialization failed!"); }

// The name strings come from the resource library.
void LoadNameString(int id, char* out, int size) {
    if (LoadStringA(GetResourceInstance(), id, out, size) <= 0) out[0] = '\0';
}
#else
bool ReadUserLocale(UnitsLocale* out) {
    *out = kDefaultLocale;
    return true;
}

void ReportInitFailure() { fputs("UNIT initialization failed!\n", stderr); }

struct NameStrings {
    const char* forms[3];
};
#define UNIT_NAME_ROW(id, longName, shortName, abbreviation) {{longName, shortName, abbreviation}},
const NameStrings kNames[] = {UNIT_NAMES(UNIT_NAME_ROW)};
#undef UNIT_NAME_ROW

void LoadNameString(int id, char* out, int size) {
    int index = id - IDS_UNIT_NAMES;
    const char* text = "";
    if (index >= 0 && index < 3 * int(sizeof kNames / sizeof kNames[0]))
        text = kNames[index / 3].forms[index % 3];
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = '\0';
}
#endif

// --- Formatting

char g_lengthText[52];
char g_nameText[20];

// A bounded writer into a result buffer.
class TextWriter {
public:
    TextWriter(char* buffer, size_t size) : p_(buffer), end_(buffer + size - 1) { *p_ = '\0'; }
    void Put(const char* text) {
        while (*text && p_ < end_) *p_++ = *text++;
        *p_ = '\0';
    }
    void PutWhole(double whole) {
        char digits[24];
        snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(whole));
        Put(digits);
    }
    // n with exactly width digits, leading zeros included.
    void PutDigits(uint64_t n, int width) {
        char digits[24];
        snprintf(digits, sizeof digits, "%0*llu", width, static_cast<unsigned long long>(n));
        Put(digits);
    }

private:
    char* p_;
    char* end_;
};

// Text of v with d decimals, 0 to 9 (0: the fraction is dropped, not
// rounded); trailing zero decimals are dropped but one when trim is set.
void unitsFormatDecimal(TextWriter& out, double v, int d, bool trim) {
    bool negative = v < 0;
    double a = isnan(v) ? 0 : fabs(v);
    if (d == 0) {
        double whole = fmin(floor(a), kMaxWhole);
        if (negative && whole != 0) out.Put(g_locale.negativeSign);
        out.PutWhole(whole);
        return;
    }
    a += 0.5 / kPow10[d];
    double whole = floor(a);
    uint64_t fraction;
    if (whole > kMaxWhole) {
        whole = kMaxWhole;
        fraction = static_cast<uint64_t>(kPow10[d]) - 1;
    } else {
        fraction = static_cast<uint64_t>(floor((a - whole) * kPow10[d]));
    }
    if (trim) {
        while (fraction > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --d;
        }
        if (fraction == 0) d = 1;
    }
    if (negative && (whole != 0 || fraction != 0)) out.Put(g_locale.negativeSign);
    if (whole != 0 || g_locale.leadingZero) out.PutWhole(whole);
    out.Put(g_locale.decimalSeparator);
    out.PutDigits(fraction, d);
}

// Whole units, the list separator and twelfths with exactly d decimals (0 to
// 9) after a full stop: picas and points, ciceros and didot points.
void unitsFormatPica(TextWriter& out, double v, int d) {
    double a = isnan(v) ? 0 : fabs(v);
    double whole = floor(a);
    const uint64_t scale = static_cast<uint64_t>(kPow10[d]);
    uint64_t points;  // twelfths times 10^d
    if (whole > kMaxWhole) {
        whole = kMaxWhole;
        points = 12 * scale - 1;
    } else {
        points = static_cast<uint64_t>(floor((a - whole) * 12 * kPow10[d] + 0.5));
        if (points >= 12 * scale) {
            points -= 12 * scale;
            whole += 1;
        }
    }
    if (v < 0 && (whole != 0 || points != 0)) out.Put(g_locale.negativeSign);
    out.PutWhole(whole);
    out.Put(g_locale.listSeparator);
    out.PutWhole(static_cast<double>(points / scale));
    if (d > 0) {
        out.Put(".");
        out.PutDigits(points % scale, d);
    }
}

// line: where the caller's fault is reported.
const char* FormatLength(double value, UnitType unit, double resolution, int decimals, bool trim, int line) {
    if (!unitsInit()) return nullptr;
    int d = decimals == 0 ? unitsDefaultDecimals(unit) : decimals == 10000 ? 0 : decimals;
    if (d < 0) d = 0;
    if (d > kMaxDecimals) d = kMaxDecimals;
    double v = unitsFromInternal(unit, resolution, value);
    if (!IsUnit(unit)) {
        FatalErrorBox(FATAL_UNKNOWN_UNIT, FATAL_SOURCE, line, "", 0);
        return g_lengthText;
    }
    TextWriter out(g_lengthText, sizeof g_lengthText);
    if (unit == UNIT_PICA || unit == UNIT_CICERO) {
        unitsFormatPica(out, v, d);
    } else if (unit == UNIT_PIXEL || unit == UNIT_WHOLE || unit == UNIT_INTEGER) {
        if (v > -1 && v < 0) v = 0;
        unitsFormatDecimal(out, floor(v + 0.5), 0, false);
    } else {
        if (v < 0 && v > -1 / kPow10[d]) v = 0;
        unitsFormatDecimal(out, v, d, trim);
    }
    return g_lengthText;
}

// --- Parsing

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c && isspace(static_cast<unsigned char>(c)); }
bool IsMark(char c) { return c == '\'' || c == '"'; }
char Lower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// text (n characters) begins prefix (m characters), letters in either case.
bool IsPrefixOf(const char* text, size_t n, const char* word) {
    if (n > strlen(word)) return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(text[i]) != Lower(word[i])) return false;
    }
    return true;
}

// The abbreviations of units 1 to 16, read when a typed text first needs them.
class Abbreviations {
public:
    const char* Of(UnitType unit) {
        if (!loaded_) {
            for (UnitType u = 1; u <= 16; ++u)
                LoadNameString(IDS_UNIT_NAMES + 3 * u + 2, text_[u], sizeof text_[u]);
            loaded_ = true;
        }
        return text_[unit];
    }
    // Some abbreviation begins with these n characters.
    bool Continue(const char* text, size_t n) {
        for (UnitType u = 1; u <= 16; ++u) {
            if (*Of(u) && IsPrefixOf(text, n, Of(u))) return true;
        }
        return false;
    }

private:
    bool loaded_ = false;
    char text_[17][20] = {};
};

struct ParseCursor {
    const char* p;
    bool negative = false;
    bool pica = false;  // the rest is twelfths
};

// The unit that unit text names: the first abbreviation, in id order, that
// it begins with, else a foot or inch mark; 0 when it names none.
UnitType unitsParseName(Abbreviations& names, const char* text, size_t n) {
    for (UnitType u = 1; u <= 16; ++u) {
        size_t m = strlen(names.Of(u));
        if (m && m <= n && IsPrefixOf(text, m, names.Of(u))) return u;
    }
    if (n && text[0] == '\'') return UNIT_FOOT;
    if (n && text[0] == '"') return UNIT_INCH;
    return 0;
}

bool AtListSeparator(const ParseCursor& c) { return StartsWith(c.p, g_locale.listSeparator); }

// One number with its unit text. The first part takes the sign (which holds
// for both) and may end at the list separator of a pica value.
bool unitsParsePart(ParseCursor& c, UnitType unit, bool first, Abbreviations& names, double* value) {
    *value = 0;
    c.p = SkipSpace(c.p);
    if (!*c.p) return true;
    if (first) {
        if (StartsWith(c.p, g_locale.negativeSign)) {
            c.negative = true;
            c.p += strlen(g_locale.negativeSign);
            if (IsSpace(*c.p)) ++c.p;
        } else if (*c.p == '+') {
            ++c.p;
            if (IsSpace(*c.p)) ++c.p;
        }
    }
    if (!*c.p) return true;
    if (!IsDigit(*c.p) && *c.p != g_locale.decimalSeparator[0] && *c.p != g_locale.listSeparator[0])
        return false;

    // The whole part is a double: a long run of digits must not wrap.
    double whole = 0;
    const char* begin = c.p;
    while (IsDigit(*c.p)) whole = whole * 10 + (*c.p++ - '0');
    bool beganWithDecimal = c.p == begin && StartsWith(c.p, g_locale.decimalSeparator);
    double fraction = 0;
    if (StartsWith(c.p, g_locale.decimalSeparator)) {
        c.p += strlen(g_locale.decimalSeparator);
        if (*c.p) {
            if (!IsDigit(*c.p)) return false;
            // Digits past what a double holds weigh nothing.
            double digits = 0, scale = 1;
            for (; IsDigit(*c.p); ++c.p) {
                if (scale < 1e18) {
                    digits = digits * 10 + (*c.p - '0');
                    scale *= 10;
                }
            }
            fraction = digits / scale;
        }
    }

    auto takeListSeparator = [&]() {
        if (!first || beganWithDecimal || !AtListSeparator(c)) return 0;
        if (unit != UNIT_PICA && unit != UNIT_CICERO) return -1;
        c.pica = true;
        c.p += strlen(g_locale.listSeparator);
        return 1;
    };
    if (takeListSeparator() < 0) return false;

    const char* unitText = nullptr;
    size_t unitLength = 0;
    if (!c.pica) {
        c.p = SkipSpace(c.p);
        const char* q = c.p;
        size_t n = 0;
        while (n < 3 && q[n] && (IsMark(q[n]) || names.Continue(q, n + 1))) ++n;
        if (n) {
            unitText = q;
            unitLength = n;
            // Units that convert nothing leave the unit text to fail the
            // second part.
            if (unit != UNIT_NONE && unit != UNIT_WHOLE && unit != UNIT_NUMBER && unit != UNIT_INTEGER)
                c.p += n;
        }
        if (takeListSeparator() < 0) return false;
    }
    if (!first && *SkipSpace(c.p)) return false;

    double v = whole + fraction;
    if (c.negative) v = -v;
    if (unitText) {
        UnitType found = unitsParseName(names, unitText, unitLength);
        if (found && found != unit) v = unitsConvert(unit, found, 0, v);
    }
    *value = v;
    return true;
}

}  // namespace

double unitsToInternal(UnitType unit, double resolution, double value) {
    if (!IsUnit(unit)) return value;
    if (unit == UNIT_PIXEL) return value / PixelsPerInternal(resolution);
    return value * kUnits[unit].factor;
}

double unitsFromInternal(UnitType unit, double resolution, double value) {
    if (!IsUnit(unit)) return value;
    if (unit == UNIT_PIXEL) return value * PixelsPerInternal(resolution);
    if (double parts = InchParts(unit)) return value * (1.0 / kInch) * parts;
    return value * (1.0 / kUnits[unit].factor);
}

double unitsConvert(UnitType toUnit, UnitType fromUnit, double resolution, double value) {
    if (ConvertsNothing(toUnit) || ConvertsNothing(fromUnit)) return value;
    return unitsFromInternal(toUnit, resolution, unitsToInternal(fromUnit, resolution, value));
}

int unitsInit() {
    if (g_localeRead) return 1;
    UnitsLocale values;
    bool read = g_localeGiven ? (values = g_givenLocale, true) : ReadUserLocale(&values);
    if (!read || !Usable(values)) {
        ReportInitFailure();
        return 0;
    }
    g_locale = values;
    g_localeRead = true;
    return 1;
}

void unitsSetLocale(const UnitsLocale* locale) {
    g_localeGiven = locale != nullptr;
    if (locale) {
        CopyLocaleText(g_givenLocale.listSeparator, locale->listSeparator);
        CopyLocaleText(g_givenLocale.decimalSeparator, locale->decimalSeparator);
        CopyLocaleText(g_givenLocale.negativeSign, locale->negativeSign);
        g_givenLocale.leadingZero = locale->leadingZero;
    }
    g_localeRead = false;
}

// The lines name the two callers in fault reports.
const char* unitsFormat(double value, UnitType unit, double resolution, int decimals) {
    return FormatLength(value, unit, resolution, decimals, false, 714);
}

const char* unitsFormatEx(double value, UnitType unit, double resolution, int decimals, int trim) {
    return FormatLength(value, unit, resolution, decimals, trim != 0, 813);
}

int unitsParse(const char* text, UnitType unit, double* result) {
    if (!unitsInit() || !text) return 0;
    Abbreviations names;
    ParseCursor c{text};
    double first, second;
    if (!unitsParsePart(c, unit, true, names, &first) || !unitsParsePart(c, unit, false, names, &second))
        return 0;
    double v = c.pica ? first + second / 12 : first + second;
    // A run of digits too long for a double is no length.
    if (!isfinite(v)) return 0;
    if (result) *result = v;
    return 1;
}

const char* unitsName(UnitType unit, int form) {
    int index = form & UNITS_NAME_LONG ? 0 : form & UNITS_NAME_ABBREV ? 2 : form & UNITS_NAME_SHORT ? 1 : -1;
    g_nameText[0] = '\0';
    if (index < 0 || unit < 0 || unit > 16) return g_nameText;
    LoadNameString(IDS_UNIT_NAMES + 3 * unit + index, g_nameText, sizeof g_nameText);
    char* comma = strchr(g_nameText, ',');
    if (comma && strlen(g_nameText) <= 16 && unitsInit()) {
        char rest[20];
        snprintf(rest, sizeof rest, "%s", comma + 1);
        *comma = '\0';
        TextWriter out(comma, sizeof g_nameText - (comma - g_nameText));
        out.Put(g_locale.listSeparator);
        out.Put(rest);
    }
    return g_nameText;
}

const UnitType* unitsList(int flags) {
    static const UnitType print[] = {1, 2, 3, 4, 12, 13, -1};
    static const UnitType printScreen[] = {1, 2, 3, 4, 5, 6, 12, 13, -1};
    static const UnitType number[] = {22, -1};
    static const UnitType lengths[] = {1, 2, 3, 4, 12, 13, 7, 16, 8, 5, 9, 10, -1};
    static const UnitType lengthsPixel[] = {1, 2, 3, 4, 6, 12, 13, 7, 16, 8, 5, 9, 10, -1};
    if (flags & UNITS_LIST_PRINT) return print;
    if (flags & UNITS_LIST_PRINT_SCREEN) return printScreen;
    if (flags & UNITS_LIST_NUMBER) return number;
    if (flags & UNITS_LIST_LENGTHS) return lengths;
    if (flags & UNITS_LIST_LENGTHS_PIXEL) return lengthsPixel;
    return nullptr;
}

// Ids that are no units step as no unit does.
double unitsStep(UnitType unit, int column, int direction) {
    if (!IsUnit(unit) || unit == UNIT_NONE) return 1.0;
    if (column < 0) column = 0;
    if (column > 2) column = 2;
    double step = kUnits[unit].steps[column];
    return direction == 0 ? -step : step;
}

int unitsDefaultDecimals(UnitType unit) { return IsUnit(unit) ? kUnits[unit].decimals : 0; }

#ifdef _WIN32

namespace {

int NameFormOf(int flags) {
    if (flags & UNITS_CTL_NAME_LONG) return UNITS_NAME_LONG;
    if (flags & UNITS_CTL_NAME_SHORT) return UNITS_NAME_SHORT;
    return UNITS_NAME_ABBREV;
}

struct ListMessages {
    UINT reset, add, getSelection, find, select;
};

// The messages of a combo box or a list box; null for any other kind.
const ListMessages* MessagesOf(int flags) {
    static const ListMessages combo = {CB_RESETCONTENT, CB_ADDSTRING, CB_GETCURSEL, CB_FINDSTRING,
                                       CB_SETCURSEL};
    static const ListMessages list = {LB_RESETCONTENT, LB_ADDSTRING, LB_GETCURSEL, LB_FINDSTRING,
                                      LB_SETCURSEL};
    if (flags & UNITS_CTL_COMBO) return &combo;
    if (flags & UNITS_CTL_LISTBOX) return &list;
    return nullptr;
}

}  // namespace

int unitsFillControl(HWND dialog, int controlId, const UnitType* list, int flags) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !list) return 0;
    int form = NameFormOf(flags);
    if (const ListMessages* m = MessagesOf(flags)) {
        SendMessageA(control, m->reset, 0, 0);
        for (const UnitType* u = list; *u != -1; ++u)
            SendMessageA(control, m->add, 0, reinterpret_cast<LPARAM>(unitsName(*u, form)));
        return 1;
    }
    if (!(flags & UNITS_CTL_STATIC)) return 0;
    SetWindowTextA(control, *list != -1 ? unitsName(*list, form) : "");
    return 1;
}

UnitType unitsGetFromControl(HWND dialog, int controlId, const UnitType* list, int flags) {
    if (!list || *list == -1) return 0;
    const ListMessages* m = MessagesOf(flags);
    if (!m) return list[0];
    LRESULT selected = SendDlgItemMessageA(dialog, controlId, m->getSelection, 0, 0);
    if (selected < 0) return list[0];
    for (LRESULT i = 0; list[i] != -1; ++i) {
        if (i == selected) return list[i];
    }
    return list[0];
}

int unitsSelectInControl(HWND dialog, int controlId, int flags, UnitType unit) {
    const ListMessages* m = MessagesOf(flags);
    if (!m) return 0;
    const char* name = unitsName(unit, NameFormOf(flags));
    // An empty name would match every item.
    LRESULT found =
        *name ? SendDlgItemMessageA(dialog, controlId, m->find, 0, reinterpret_cast<LPARAM>(name)) : -1;
    if (found < 0) found = -1;
    SendDlgItemMessageA(dialog, controlId, m->select, static_cast<WPARAM>(found), 0);
    return found >= 0;
}

#endif
