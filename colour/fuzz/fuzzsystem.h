// The fuzz targets' system layer: one file whose bytes are the input, the
// rest missing; no boxes.
#pragma once

#include "colour/clrplatform.h"

#include <string.h>

namespace fuzzsys {

inline const uint8_t* g_data = nullptr;
inline size_t g_size = 0;
inline const char* g_name = "";

inline int Dir(char* out, int size) {
    if (size < 8) return 0;
    strcpy(out, "C:\\d\\");
    return 1;
}
inline int Exists(const char* path) { return strstr(path, g_name) != nullptr; }
inline int Read(const char* path, std::vector<uint8_t>* out) {
    if (!strstr(path, g_name)) return 0;
    out->assign(g_data, g_data + g_size);
    return 1;
}
inline int Write(const char*, const uint8_t*, size_t) { return 0; }
inline void Warn(int, const char*) {}
inline const char* NoString(unsigned) { return nullptr; }
inline void Fatal(int, const char*, int) {}
inline int GetPath(const char*, char*, int) { return 0; }
inline int SetPath(const char*, const char*) { return 0; }
inline const CLRSystem kTable = {Dir,   Dir,     Exists,  Read,    Write,   Warn,   NoString,
                                 Fatal, GetPath, SetPath, nullptr, nullptr, nullptr};

// Serves data as the file name (its last path part) until the next call.
inline void Serve(const char* name, const uint8_t* data, size_t size) {
    g_name = name;
    g_data = data;
    g_size = size;
    CLRSetSystem(&kTable);
}

}  // namespace fuzzsys
