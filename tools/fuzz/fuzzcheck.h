// How the fuzz targets report a broken rule. FuzzFail prints the rule and
// the input's values and ends the run, so that libFuzzer keeps the input.
// FuzzKnown does the same for a fault that is known and being mended,
// unless its name is listed in the environment variable HALVO_FUZZ_ALLOW
// (names separated by commas; the tests of the fuzz tree list the ones each
// target still meets, see halvo_add_fuzzer's ALLOW): then the first such
// finding of a run is printed and the run goes on. FuzzAllowed tells a
// target that a known fault is allowed, for a fault the target cannot see
// itself (one that the sanitizers end the run on): it then leaves out the
// inputs of that shape, and notes the first.
#pragma once

[[noreturn]] void FuzzFail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FuzzKnown(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool FuzzAllowed(const char* name, const char* what);
