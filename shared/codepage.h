// Character stepping and case conversion by the rules of the system code page,
// for the path functions of this library. Private to shared/.
//
// Paths are byte strings of the ANSI code page. On a double-byte code page the
// trail byte of a character may have the value of "\" (0x5C), so a path must be
// walked character by character, never byte by byte, wherever a separator is
// looked for. The native build has no code page and uses single-byte ASCII
// rules.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// The character before pos in the string that starts at start; start itself
// when pos is at the start.
inline const char* CodePagePrev(const char* start, const char* pos) {
#ifdef _WIN32
    return CharPrevA(start, pos);
#else
    return pos > start ? pos - 1 : start;
#endif
}

// The character after p; p itself at the terminator.
inline const char* CodePageNext(const char* p) {
#ifdef _WIN32
    return CharNextA(p);
#else
    return *p ? p + 1 : p;
#endif
}

inline char* CodePageNext(char* p) { return const_cast<char*>(CodePageNext(static_cast<const char*>(p))); }

// Lower-cases length bytes of text in place.
inline void CodePageLower(char* text, int length) {
#ifdef _WIN32
    if (length > 0) CharLowerBuffA(text, static_cast<DWORD>(length));
#else
    for (int i = 0; i < length; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
#endif
}
