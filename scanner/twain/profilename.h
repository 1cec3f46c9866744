// Texts that the profile functions store as section names and values: the
// settings file and the TWAIN layer's profile file make them the one way.
#pragma once
#include "platform/afx/afxstr.h"

// A name that can stand as a section: line breaks and other control
// characters become blanks, brackets become parentheses, and the blanks
// around it go, as the profile functions drop them. "=" and ";" stay: the
// line of a section begins with "[", so they neither end the name nor make
// the line a comment, and a section stored under them stays reachable.
CString CleanSectionName(const char* name);
// A value as the profile functions give it back: one line, no blanks around it.
CString CleanProfileValue(const char* text);
