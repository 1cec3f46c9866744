// The seam of the native build: a recursive std::mutex and files written
// and read at their offsets (the list is imgseam.cpp's).
#include "raster/core/imgseam.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <string>

struct IMGCriticalSection::Impl {
    std::recursive_mutex mutex;
};

IMGCriticalSection::IMGCriticalSection() : impl_(new Impl) {}
IMGCriticalSection::~IMGCriticalSection() { delete impl_; }
void IMGCriticalSection::Lock() { impl_->mutex.lock(); }
void IMGCriticalSection::Unlock() { impl_->mutex.unlock(); }

struct IMGSwapFile::Impl {
    int fd = -1;
    std::string path;
};

IMGSwapFile* IMGSwapFile::Create() {
    if (IMGFileFaultRequested(IMG_FILE_CREATE)) return nullptr;
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/imgswapXXXXXX";
    // mkstemp makes the name unique and the file private (mode 0600, opened
    // exclusively); removing the name at once leaves no file behind.
    int fd = mkstemp(&path[0]);
    if (fd < 0) return nullptr;
    unlink(path.c_str());
    IMGSwapFile* swap = new IMGSwapFile;
    swap->impl_ = new Impl{fd, path};
    return swap;
}

IMGSwapFile::~IMGSwapFile() {
    if (impl_ && impl_->fd >= 0) close(impl_->fd);
    delete impl_;
}

namespace {

// Positioned transfers straight to the file (no stream buffer to copy
// through or flush on every seek), repeated until all bytes moved; a
// transfer that moves nothing (end of file on a read) fails.
template <typename Byte, typename Move>
bool TransferAll(int fd, Byte* p, uint32_t bytes, off_t at, Move move) {
    while (bytes > 0) {
        ssize_t n = move(fd, p, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += n;
        bytes -= static_cast<uint32_t>(n);
    }
    return true;
}

}  // namespace

bool IMGSwapFile::Write(uint32_t offset, const void* data, uint32_t bytes) {
    if (IMGFileFaultRequested(IMG_FILE_WRITE)) return false;
    return TransferAll(impl_->fd, static_cast<const char*>(data), bytes, offset, pwrite);
}

bool IMGSwapFile::Read(uint32_t offset, void* data, uint32_t bytes) {
    if (IMGFileFaultRequested(IMG_FILE_READ)) return false;
    return TransferAll(impl_->fd, static_cast<char*>(data), bytes, offset, pread);
}

const char* IMGSwapFile::Path() const { return impl_->path.c_str(); }
