// Process-wide resources of the library's user-interface services, counted.
#pragma once

// 1 on success, 0 when a step failed (nothing is shown).
int InitUtilityLibrary();
// Drops one reference; the last one releases.
void TermUtilityLibrary();
int IsUtilityLibraryInitialized();
// Window classes of the library's custom controls, for the resource module
// and the program module; 1 only when every registration succeeded.
int RegisterLibraryControls();
void UnregisterLibraryControls();
// The ANSI code page remembered at initialisation.
unsigned GetLibraryCodePage();
