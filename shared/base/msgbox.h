// The system-modal box for internal faults of the shared and colour libraries.
#pragma once

// Error codes of the callers.
enum {
    FATAL_NO_MEMORY = 1000,     // an allocation failed
    FATAL_NO_DATA = 1001,       // a handle gave no data
    FATAL_RESIZE = 1002,        // growing or shrinking a block failed
    FATAL_UNKNOWN_UNIT = 5002,  // a units function was given a unit it does not know
};

// Loads the box's texts from the resource module; until then they are empty.
void InitErrorStrings();

// Names the code, the source module (upper case, without extension) and the
// line; the text says whether the colour library (flag set) or another part
// failed. The program goes on after the box: the result is the box's answer.
int FatalErrorBox(int code, const char* sourceFile, int line, const char* moduleName, int flag);

// The source module of the calling file, without its directories.
#define FATAL_SOURCE __FILE_NAME__
