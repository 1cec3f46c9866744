#include "shared/resfmt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shared/loadstr.h"

std::string ResourceConversions(const char* format) {
    std::string letters;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && strchr("-+ #0", *p)) ++p;
        bool fromArguments = false;
        for (; *p && (strchr("0123456789.", *p) || *p == '*'); ++p) fromArguments = fromArguments || *p == '*';
        while (*p && strchr("hlLqjzt", *p)) ++p;
        char letter = '?';
        switch (*p) {
            case 's': letter = 's'; break;
            case 'c': letter = 'c'; break;
            case 'd':
            case 'i': letter = 'd'; break;
            case 'u':
            case 'x':
            case 'X':
            case 'o': letter = 'u'; break;
            case 'f':
            case 'e':
            case 'E':
            case 'g':
            case 'G': letter = 'f'; break;
            default: break;
        }
        letters += fromArguments ? '?' : letter;
        if (!*p) break;
    }
    return letters;
}

namespace resfmt_detail {

const char* LoadFormatText(unsigned id) { return LoadStr(id); }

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
