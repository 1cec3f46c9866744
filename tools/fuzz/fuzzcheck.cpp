#include "tools/fuzz/fuzzcheck.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

namespace {

bool Allowed(const char* name) {
    const char* list = getenv("HALVO_FUZZ_ALLOW");
    if (!list) return false;
    std::string all = std::string(",") + list + ",";
    return all.find(std::string(",") + name + ",") != std::string::npos;
}

void Print(const char* head, const char* format, va_list args) {
    fputs(head, stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
}

}  // namespace

void FuzzFail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Print("fuzz check failed: ", format, args);
    va_end(args);
    abort();
}

void FuzzKnown(const char* name, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!Allowed(name)) {
        fprintf(stderr, "fuzz check failed (known fault \"%s\"): ", name);
        vfprintf(stderr, format, args);
        fputc('\n', stderr);
        va_end(args);
        abort();
    }
    static std::set<std::string> seen;
    if (seen.insert(name).second) {
        fprintf(stderr, "known fault \"%s\" (allowed by HALVO_FUZZ_ALLOW): ", name);
        vfprintf(stderr, format, args);
        fputc('\n', stderr);
    }
    va_end(args);
}

bool FuzzAllowed(const char* name, const char* what) {
    if (!Allowed(name)) return false;
    static std::set<std::string> seen;
    if (seen.insert(name).second)
        fprintf(stderr, "known fault \"%s\" (allowed by HALVO_FUZZ_ALLOW): left out: %s\n", name, what);
    return true;
}
