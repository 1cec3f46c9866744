// What the tile cache and the block stores take from the platform: the
// cache's critical section, the block lists and the swap files. The list is
// one linked list for both builds (imgseam.cpp); on Windows the section and
// the files are the kernel's own (imgseam_win.cpp), natively a recursive
// std::mutex and POSIX files (imgseam_host.cpp). No Windows header here:
// the cache and the stores build and run natively under the sanitizers.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Re-entrant for the owning thread: the cache's public operations call each
// other under it.
class IMGCriticalSection {
public:
    IMGCriticalSection();
    ~IMGCriticalSection();
    IMGCriticalSection(const IMGCriticalSection&) = delete;
    IMGCriticalSection& operator=(const IMGCriticalSection&) = delete;

    void Lock();
    void Unlock();

private:
    struct Impl;
    Impl* impl_;
};

// Holds a critical section for its lifetime.
class IMGSectionLock {
public:
    explicit IMGSectionLock(IMGCriticalSection& section) : section_(section) { section_.Lock(); }
    ~IMGSectionLock() { section_.Unlock(); }
    IMGSectionLock(const IMGSectionLock&) = delete;
    IMGSectionLock& operator=(const IMGSectionLock&) = delete;

private:
    IMGCriticalSection& section_;
};

// A list of pointers with constant-time append and removal at the tail. A
// position names one entry and stays valid until that entry is removed.
class IMGPtrList {
public:
    typedef void* Position;

    IMGPtrList();
    ~IMGPtrList();
    IMGPtrList(const IMGPtrList&) = delete;
    IMGPtrList& operator=(const IMGPtrList&) = delete;

    int GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    void AddTail(void* item);
    // The list must not be empty.
    void* GetTail() const;
    void* RemoveTail();
    void RemoveAll();
    // Walk: Position pos = list.GetHeadPosition(); while (pos) item = list.GetNext(pos);
    Position GetHeadPosition() const;
    void* GetNext(Position& pos) const;

private:
    struct Impl;
    Impl* impl_;
};

// The file operations a test can make fail. A failed operation behaves as
// a file error of the platform would: the operation returns false.
enum IMGFileOp {
    IMG_FILE_CREATE = 0,
    IMG_FILE_WRITE = 1,
    IMG_FILE_READ = 2,
};

// Asked before every swap-file operation; true makes that operation fail.
// Null (the default) lets every operation through. Set by tests only, while
// no other thread uses the files.
typedef bool (*IMGFileFaultHook)(void* context, IMGFileOp op);
void IMGSetFileFaultHook(IMGFileFaultHook hook, void* context);

// A swap file of a disk store: a new file of a unique name in the user's
// temporary directory, opened for reading and writing with no sharing, that
// disappears when it is closed (and when the process ends). Every failure
// comes back as false; the file stays usable for later operations.
class IMGSwapFile {
public:
    // Null when no file could be made.
    static IMGSwapFile* Create();
    ~IMGSwapFile();
    IMGSwapFile(const IMGSwapFile&) = delete;
    IMGSwapFile& operator=(const IMGSwapFile&) = delete;

    // Seeks to offset and writes (reads) exactly bytes; a short read fails.
    bool Write(uint32_t offset, const void* data, uint32_t bytes);
    bool Read(uint32_t offset, void* data, uint32_t bytes);
    // The file's name, for tests (natively the name is removed at once, so
    // that no file is left behind however the process ends).
    const char* Path() const;

private:
    IMGSwapFile() = default;
    struct Impl;
    Impl* impl_ = nullptr;
};

// The seam's fault check, shared by both sides: true when the hook asks the
// operation to fail.
bool IMGFileFaultRequested(IMGFileOp op);
