// Process-wide resources of the library's user-interface services, counted:
// the UI font and button brushes, the fatal-error texts, the drawing kit, the
// custom control classes, the busy cursor, the menu check marks, the common
// controls and the ANSI code page.
#pragma once
#include "shared/draw/gdikit.h"

// 1 on success, 0 when a step failed (nothing is shown). Only the first
// call creates; the later ones count.
int InitUtilityLibrary();
// Drops one reference; the last one releases the menu bitmaps, the busy
// cursor, the control classes and the drawing kit. The fonts and brushes stay
// until the process ends.
void TermUtilityLibrary();
int IsUtilityLibraryInitialized();
// The window classes "LTX60_MoreBtn", "LTX60_Slider" and "LTX60_Circle", in
// this order, for the resource module and (when it differs) the program
// module; stops at the first failure; 1 only when every registration
// succeeded.
int RegisterLibraryControls();
void UnregisterLibraryControls();
// The library's drawing kit, for the resource module; null while the library
// is not initialised.
GdiKit GetLibraryGdiKit();
