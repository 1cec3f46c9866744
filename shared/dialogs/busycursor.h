// The nested busy cursor: the first begin remembers the cursor shown, the
// last end shows it again.
#pragma once
#include <windows.h>

// Loads the wait cursor and resets the depth (counted).
void InitBusyCursor();
void TermBusyCursor();
void BeginBusyCursor();
void EndBusyCursor();
// Called inside long loops; the wait cursor has no frames to step.
void StepBusyCursor();
// How deep the begins are nested.
int GetBusyCursorDepth();
