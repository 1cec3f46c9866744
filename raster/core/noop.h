// The shared empty function. It takes whatever arguments it is called with,
// reads none and changes nothing. Kernel tables hold this one function for
// modes that do nothing, and the engine compares cells with its address to
// skip whole operations, so no table may use a private empty kernel instead.
// It belongs to the shared utility library; it lives here until that library
// builds natively.
#pragma once

void NoOperation(...);
