// A standard test configuration in which the program's colour context opens
// without a box.
#pragma once
#include "tools/testkit/testkit.h"

// The standard configuration with the colour library's files in it (its
// custom, data and colour directories are the configuration directory): the
// books, the user palette and inks, and a system colour profile that names no
// device profiles, and the colour-profile engine in the programs directory
// (the test program's), so that opening the colour context and listing the
// profiles show no box.
void MakeStandardWithColour(testkit::ConfigFixture& cfg);
