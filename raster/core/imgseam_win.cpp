// The seam over the class library: CCriticalSection, CPtrList and CFile,
// with file errors arriving as CFileException.
#include "raster/core/imgseam.h"

#include <string>

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxfile.h"
#include "platform/afx/afxmt.h"

struct IMGCriticalSection::Impl {
    CCriticalSection section;
};

IMGCriticalSection::IMGCriticalSection() : impl_(new Impl) {}
IMGCriticalSection::~IMGCriticalSection() { delete impl_; }
// Entered on the Windows section itself and left through the object, as the
// cache has always done.
void IMGCriticalSection::Lock() { EnterCriticalSection(&impl_->section.m_sect); }
void IMGCriticalSection::Unlock() { impl_->section.Unlock(); }

struct IMGPtrList::Impl {
    CPtrList list;
};

IMGPtrList::IMGPtrList() : impl_(new Impl) {}
IMGPtrList::~IMGPtrList() { delete impl_; }
int IMGPtrList::GetCount() const { return impl_->list.GetCount(); }
void IMGPtrList::AddTail(void* item) { impl_->list.AddTail(item); }
void* IMGPtrList::GetTail() const { return impl_->list.GetTail(); }
void* IMGPtrList::RemoveTail() { return impl_->list.RemoveTail(); }
void IMGPtrList::RemoveAll() { impl_->list.RemoveAll(); }
IMGPtrList::Position IMGPtrList::GetHeadPosition() const { return impl_->list.GetHeadPosition(); }
void* IMGPtrList::GetNext(Position& pos) const {
    POSITION p = static_cast<POSITION>(pos);
    void* item = impl_->list.GetNext(p);
    pos = p;
    return item;
}

struct IMGSwapFile::Impl {
    CFile file;
    std::string path;
};

namespace {
// A fault the tests asked for, thrown as the file would throw it.
void CheckFault(IMGFileOp op) {
    if (IMGFileFaultRequested(op)) AfxThrowFileException(CFileException::hardIO);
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
        wsprintfA(name, "imgswap%lx-%lx.tmp", GetCurrentProcessId(),
                  (unsigned long)InterlockedIncrement(&counter));
        std::string path = std::string(dir) + name;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            IMGSwapFile* swap = new IMGSwapFile;
            swap->impl_ = new Impl{CFile(h), path};
            return swap;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return nullptr;
    }
    return nullptr;
}

IMGSwapFile::~IMGSwapFile() {
    if (impl_) impl_->file.Abort();
    delete impl_;
}

bool IMGSwapFile::Write(uint32_t offset, const void* data, uint32_t bytes) {
    try {
        CheckFault(IMG_FILE_WRITE);
        impl_->file.Seek(offset, CFile::begin);
        impl_->file.Write(data, bytes);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

bool IMGSwapFile::Read(uint32_t offset, void* data, uint32_t bytes) {
    try {
        CheckFault(IMG_FILE_READ);
        impl_->file.Seek(offset, CFile::begin);
        if (impl_->file.Read(data, bytes) != bytes) AfxThrowFileException(CFileException::endOfFile);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

const char* IMGSwapFile::Path() const { return impl_->path.c_str(); }
