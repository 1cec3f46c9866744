// String resources that are printf formats, checked against their callers.
// A module's resource header declares each format with the conversions that
// its callers pass, one letter per argument ('s' a string, 'd' an int, 'u' an
// unsigned int, 'c' a character, 'f' a double), below the id's #define
// (shared/resource.h):
//
//     HALVO_RESOURCE_FORMAT(IDS_CFG_INI_MISSING, "sss")
//
// FormatResource<IDS_CFG_INI_MISSING>(path, key, value) compiles only with
// three strings, a text that is not declared cannot be formatted at all, and
// a loaded text whose conversions differ from its declaration (a foreign or
// damaged resource library) comes back as it is instead of being formatted
// past its arguments. The tests check every declaration against the module's
// own texts.
#pragma once

#ifdef RC_INVOKED
#define HALVO_RESOURCE_FORMAT(id, conversions)
#else
#include <string>
#include <type_traits>

template <unsigned Id>
struct ResourceFormat;  // only declared formats have one

#define HALVO_RESOURCE_FORMAT(id, conversions)                     \
    template <>                                                    \
    struct ResourceFormat<(id)> {                                  \
        static constexpr const char* kConversions = (conversions); \
    };

// The conversions of a printf format in the letters above ("" for none; %% is
// text). Flags, a width and a precision may stand in a conversion, and the
// length modifiers that read an argument of the letter's own size (h and hh
// for the integers, l for the integers where a long is an int and for the
// floating-point conversions). Anything else (a width or precision taken from
// the arguments, ll, L, j, z, t, I64, %lc, %ls, %n, %p, a "%" that ends the
// text) gives '?', which no declaration uses.
std::string ResourceConversions(const char* format);

namespace resfmt_detail {

template <class T>
constexpr char LetterOf() {
    using U = std::remove_cv_t<std::decay_t<T> >;
    if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return 's';
    else if constexpr (std::is_same_v<U, char>)
        return 'c';
    else if constexpr (std::is_same_v<U, int> || std::is_same_v<U, short> ||
                       (std::is_same_v<U, long> && sizeof(long) == sizeof(int)))
        return 'd';
    else if constexpr (std::is_same_v<U, unsigned> || std::is_same_v<U, unsigned short> ||
                       (std::is_same_v<U, unsigned long> && sizeof(long) == sizeof(int)))
        return 'u';
    else if constexpr (std::is_floating_point_v<U>)
        return 'f';
    else
        return '?';
}

template <class... Args>
constexpr bool Takes(const char* conversions) {
    constexpr char have[] = {LetterOf<Args>()..., '\0'};
    size_t i = 0;
    for (; conversions[i] && have[i]; ++i)
        if (conversions[i] != have[i]) return false;
    return conversions[i] == have[i];
}

// The loaded text of a resource string: defined by the string loader of the
// shared library (LoadStr), which a program that formats resources links.
const char* LoadFormatText(unsigned id);
std::string FormatChecked(const char* format, const char* conversions, ...);

}  // namespace resfmt_detail

// The string resource Id formatted with args, as the declaration says.
template <unsigned Id, class... Args>
std::string FormatResource(Args... args) {
    static_assert(resfmt_detail::Takes<Args...>(ResourceFormat<Id>::kConversions),
                  "the arguments differ from the conversions declared for this format");
    return resfmt_detail::FormatChecked(resfmt_detail::LoadFormatText(Id), ResourceFormat<Id>::kConversions,
                                        args...);
}

// The same with a format text the caller loaded itself (kept from an earlier
// load, or from another module).
template <unsigned Id, class... Args>
std::string FormatResourceText(const char* format, Args... args) {
    static_assert(resfmt_detail::Takes<Args...>(ResourceFormat<Id>::kConversions),
                  "the arguments differ from the conversions declared for this format");
    return resfmt_detail::FormatChecked(format, ResourceFormat<Id>::kConversions, args...);
}
#endif
