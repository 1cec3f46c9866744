// The seam of the Windows build, on the kernel's own calls: a critical
// section and files written and read at their offsets (the list is
// imgseam.cpp's). The engine has no window code, so it takes nothing from
// the class library.
#include "raster/core/imgseam.h"

#include <windows.h>

#include <cstdio>
#include <string>

struct IMGCriticalSection::Impl {
    CRITICAL_SECTION section;
};

IMGCriticalSection::IMGCriticalSection() : impl_(new Impl) { InitializeCriticalSection(&impl_->section); }
IMGCriticalSection::~IMGCriticalSection() {
    DeleteCriticalSection(&impl_->section);
    delete impl_;
}
void IMGCriticalSection::Lock() { EnterCriticalSection(&impl_->section); }
void IMGCriticalSection::Unlock() { LeaveCriticalSection(&impl_->section); }

struct IMGSwapFile::Impl {
    HANDLE file;
    std::string path;
};

namespace {

// Moves the file pointer to offset from the start; false on failure.
bool SeekTo(HANDLE file, uint32_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

IMGSwapFile* IMGSwapFile::Create() {
    static LONG counter = 0;
    char dir[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof(dir), dir);
    if (n == 0 || n > MAX_PATH) return nullptr;
    if (IMGFileFaultRequested(IMG_FILE_CREATE)) return nullptr;
    // A name of this process that no other file has: CREATE_NEW refuses an
    // existing one, and the next number is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        // snprintf, not wsprintfA: the engine takes nothing from USER32.
        snprintf(name, sizeof name, "imgswap%lx-%lx.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                 static_cast<unsigned long>(InterlockedIncrement(&counter)));
        std::string path = std::string(dir) + name;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            IMGSwapFile* swap = new IMGSwapFile;
            swap->impl_ = new Impl{h, path};
            return swap;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return nullptr;
    }
    return nullptr;
}

// Closing the handle deletes the file (FILE_FLAG_DELETE_ON_CLOSE).
IMGSwapFile::~IMGSwapFile() {
    if (impl_) CloseHandle(impl_->file);
    delete impl_;
}

// A write that moves fewer bytes than asked (a full disk) fails.
bool IMGSwapFile::Write(uint32_t offset, const void* data, uint32_t bytes) {
    if (IMGFileFaultRequested(IMG_FILE_WRITE)) return false;
    if (!SeekTo(impl_->file, offset)) return false;
    if (bytes == 0) return true;
    DWORD done = 0;
    return WriteFile(impl_->file, data, bytes, &done, nullptr) && done == bytes;
}

// A read that finds fewer bytes than asked (the end of the file) fails.
bool IMGSwapFile::Read(uint32_t offset, void* data, uint32_t bytes) {
    if (IMGFileFaultRequested(IMG_FILE_READ)) return false;
    if (!SeekTo(impl_->file, offset)) return false;
    if (bytes == 0) return true;
    DWORD done = 0;
    return ReadFile(impl_->file, data, bytes, &done, nullptr) && done == bytes;
}

const char* IMGSwapFile::Path() const { return impl_->path.c_str(); }
