#include "scanner/twain/profilename.h"
#include <windows.h>

namespace {

// Replaces control characters (line breaks above all) by blanks, character by
// character so that a trail byte of the code page is never taken for one (no
// lead byte is one either).
CString Clean(const char* text, bool section) {
    CString out(text ? text : "");
    char* p = out.GetBuffer(0);
    for (char* c = p; *c; c = CharNextA(c)) {
        if ((unsigned char)*c < 0x20)
            *c = ' ';
        else if (section && *c == '[')
            *c = '(';
        else if (section && *c == ']')
            *c = ')';
    }
    out.ReleaseBuffer();
    out.Trim();
    return out;
}

}  // namespace

CString CleanSectionName(const char* name) { return Clean(name, true); }
CString CleanProfileValue(const char* text) { return Clean(text, false); }
