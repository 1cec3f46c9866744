#include "colour/tests/fakesystem.h"
#include "colour/clrinks.h"
#include "colour/clrpalette.h"

#include <string.h>

FakeSystem* FakeSystem::current = nullptr;

namespace {
int Dir(const std::string& d, char* out, int size) {
    if (d.empty() || d.size() + 1 > static_cast<size_t>(size)) return 0;
    memcpy(out, d.c_str(), d.size() + 1);
    return 1;
}
int DataDir(char* out, int size) { return Dir(FakeSystem::current->dataDir, out, size); }
int CustomDir(char* out, int size) { return Dir(FakeSystem::current->customDir, out, size); }
int Exists(const char* path) { return FakeSystem::current->files.count(path) != 0; }
int Read(const char* path, std::vector<uint8_t>* out) {
    FakeSystem* s = FakeSystem::current;
    auto it = s->files.find(path);
    if (s->busyDepth > 0) s->cursor.push_back("read");
    if (it == s->files.end() || s->unreadable.count(path)) return 0;
    *out = it->second;
    return 1;
}
int Write(const char* path, const uint8_t* data, size_t size) {
    FakeSystem* s = FakeSystem::current;
    if (s->unwritable.count(path)) return 0;
    s->files[path].assign(data, data + size);
    s->writes.push_back(path);
    return 1;
}
void Warn(int kind, const char* path) {
    FakeSystem* s = FakeSystem::current;
    if (s->busyDepth > 0) s->cursor.push_back("warn");
    s->warnings.push_back(std::to_string(kind) + ":" + path);
}
void BeginBusy() {
    ++FakeSystem::current->busyDepth;
    FakeSystem::current->cursor.push_back("begin");
}
void StepBusy() { FakeSystem::current->cursor.push_back("step"); }
void EndBusy() {
    --FakeSystem::current->busyDepth;
    FakeSystem::current->cursor.push_back("end");
}
const char* NoString(unsigned) { return nullptr; }
void Fatal(int code, const char*, int) { FakeSystem::current->fatals.push_back(code); }
int GetPath(const char* ini, char* out, int size) {
    auto it = FakeSystem::current->palettePaths.find(ini);
    return it != FakeSystem::current->palettePaths.end() && Dir(it->second, out, size);
}
int SetPath(const char* ini, const char* path) {
    FakeSystem::current->palettePaths[ini] = path;
    return 1;
}
}  // namespace

FakeSystem::FakeSystem() {
    table_ = {DataDir, CustomDir, Exists,  Read,      Write,    Warn,   NoString,
              Fatal,   GetPath,   SetPath, BeginBusy, StepBusy, EndBusy};
    current = this;
    CLRFreeBooks();
    CLRReleaseUserInks();
    before_ = CLRSetSystem(&table_);
}

FakeSystem::~FakeSystem() {
    CLRFreeBooks();
    CLRReleaseUserInks();
    CLRSetSystem(before_);
    current = nullptr;
}
