// The resource library, numbered strings and the module that serves resources.
#pragma once
#include <windows.h>

// The resource library's module once the program has loaded it; null in a
// program that keeps its own resources.
extern HINSTANCE hResourceInstance;
// The program module; set by the program at start-up.
extern HINSTANCE hAppInstance;

// The full path of a file beside the program module (a bare name), or the
// caller's path as given; 0 when it does not fit in outSize - 1 characters.
int GetPathBesideProgram(const char* fileName, char* out, int outSize);

// Loads a resource library that lies beside the program (a bare name is never
// searched for elsewhere). Shows the start-up failure box and gives null when
// the library cannot be loaded.
HINSTANCE LoadResourceLibrary(const char* fileName);

// The program module: hAppInstance when set, else the class library's
// instance, else this process's module.
HINSTANCE GetProgramInstance();

// The resource library when set, else the class library's resource module.
HINSTANCE GetResourceInstance();

// String resource id from the resource module, else from the program module,
// in a ring of static storage: the text stays valid at least for the next
// nine calls. Callers that keep a text longer copy it. Never null: a string
// that exists nowhere gives "".
const char* LoadStr(UINT id);

// Ring geometry, for callers that size their own copies.
enum { LOADSTR_RING_SIZE = 2560, LOADSTR_WRAP_AFTER = 2304, LOADSTR_MAX_CHARS = 256 };
