// Texts of paths as the shared library's path targets compare them.
#pragma once
#include <windows.h>

#include <string>

// Lower case by the code page, as the path functions compare.
inline std::string Lower(std::string s) {
    if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

// Every "/" separator written as "\", as the library writes the forms it
// makes ("/" is never a trail byte).
inline std::string Slashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}
