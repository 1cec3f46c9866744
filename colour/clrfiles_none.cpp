// The portable library's own system layer: no configuration, no files, no
// boxes, no strings (CLRString gives the English texts); the Windows host or
// a test's installs another.
#include "colour/clrplatform.h"

namespace {
int NoDir(char*, int) { return 0; }
int NoFile(const char*) { return 0; }
int NoRead(const char*, std::vector<uint8_t>*) { return 0; }
int NoWrite(const char*, const uint8_t*, size_t) { return 0; }
void NoWarn(int, const char*) {}
const char* NoString(unsigned) { return nullptr; }
void NoFatal(int, const char*, int) {}
int NoGetPath(const char*, char*, int) { return 0; }
int NoSetPath(const char*, const char*) { return 0; }
// No busy cursor either.
const CLRSystem kNone = {NoDir,   NoDir,     NoFile,    NoRead,  NoWrite, NoWarn, NoString,
                         NoFatal, NoGetPath, NoSetPath, nullptr, nullptr, nullptr};
}  // namespace

const CLRSystem* CLRDefaultSystem() { return &kNone; }
