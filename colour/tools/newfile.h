// The writing step of the generators: a file is written only when none is
// there (the demo configuration keeps what it has); false, with a line on
// stderr naming the tool, when it cannot be written.
#pragma once

#include <stdio.h>
#include <string>

inline bool WriteNewFile(const char* tool, const std::string& path, const void* data, size_t size) {
    if (FILE* existing = fopen(path.c_str(), "rb")) {
        fclose(existing);
        return true;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}
