// The library's code-page module: which GDI character set belongs to the
// ANSI code page, whether the system uses double-byte characters, and
// character stepping, cutting and case conversion by the rules of the system
// code page: the library's path functions walk paths with them, and every
// text cut to a buffer is cut with CodePageFit, never inside a character.
//
// Paths are byte strings of the ANSI code page. On a double-byte code page the
// trail byte of a character may have the value of "\" (0x5C), so a path must be
// walked character by character, never byte by byte, wherever a separator is
// looked for. The native build has no code page and uses single-byte ASCII
// rules.
#pragma once

#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

// The GDI character set of an ANSI code page (ANSI_CHARSET, 0, for every code
// page without one of its own).
int CharsetOfCodePage(unsigned codePage);

#ifdef _WIN32
// Remembers the system's ANSI code page for the library; 1.
int InitDbcsFont();
// The code page InitDbcsFont remembered; 0 before it ran.
unsigned GetLibraryCodePage();
// Non-zero on a system of double-byte characters.
int IsDbcsEnabled();
// The character set of the current ANSI code page, read from the system on
// every call, for the fonts the library makes.
int CharsetFromCodePage();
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

// How many bytes of text (length bytes long) fit in limit bytes without
// splitting a double-byte character: length itself when it fits.
inline size_t CodePageFit(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    const char* p = text;
    for (;;) {
        const char* next = CodePageNext(p);
        if (next == p || static_cast<size_t>(next - text) > limit) break;
        p = next;
    }
    return static_cast<size_t>(p - text);
}

// Copies text into out (outSize bytes, terminator included), cut at a
// character boundary when it is longer; the copied length. text may lie in
// out itself.
inline int CodePageCopyCut(char* out, int outSize, const char* text) {
    if (outSize <= 0) return 0;
    size_t n = CodePageFit(text, strlen(text), static_cast<size_t>(outSize - 1));
    memmove(out, text, n);
    out[n] = '\0';
    return static_cast<int>(n);
}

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
