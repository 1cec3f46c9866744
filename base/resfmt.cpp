#include "base/resfmt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The letter of one conversion: p points after its "%" and moves past it.
// Only what an argument of the letter's type is read safely by gives a
// letter: a length modifier that changes the size of the argument read
// (ll, j, z, t, L, I64), a wide character or string (%lc, %ls), a width or
// precision taken from the arguments, %n (it writes through a pointer), %p,
// positional arguments and everything unknown give '?'.
char ConversionLetter(const char*& p) {
    while (*p && strchr("-+ #0", *p)) ++p;
    bool fromArguments = false;
    for (; *p && strchr("0123456789.*", *p); ++p) {
        if (*p == '*') fromArguments = true;
    }
    // h and hh read an int (the argument is promoted); l reads a long, which
    // is an int where long has the size of an int, and changes nothing for
    // the floating-point conversions.
    int h = 0, l = 0;
    bool other = false;
    for (; *p && strchr("hlLqjztI", *p); ++p) {
        if (*p == 'h')
            ++h;
        else if (*p == 'l')
            ++l;
        else
            other = true;
    }
    char c = *p;
    if (c) ++p;
    if (fromArguments || other || h > 2 || l > 1 || (h && l)) return '?';
    bool longIsInt = sizeof(long) == sizeof(int);
    switch (c) {
        case 's':
        case 'c':
            return h || l ? '?' : c;
        case 'd':
        case 'i':
            return !l || longIsInt ? 'd' : '?';
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            return !l || longIsInt ? 'u' : '?';
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            return h ? '?' : 'f';
        default:
            return '?';
    }
}

}  // namespace

std::string ResourceConversions(const char* format) {
    std::string letters;
    for (const char* p = format ? format : ""; *p;) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        letters += ConversionLetter(p);
    }
    return letters;
}

namespace resfmt_detail {

std::string FormatChecked(const char* format, const char* conversions, ...) {
    if (!format) return std::string();
    if (ResourceConversions(format) != conversions) return format;
    va_list args;
    va_start(args, conversions);
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        vsnprintf(&text[0], text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

}  // namespace resfmt_detail
