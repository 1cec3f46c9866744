// The Windows C runtime's own names that the fuzzed modules call, for the
// fuzz build (halvo_add_fuzzer's SHIM option includes this header ahead of
// every source: the runtime declares them in <string.h>, which the modules
// include for themselves).
#pragma once

#include <strings.h>

#ifdef __cplusplus
inline int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
inline int _strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
#endif
