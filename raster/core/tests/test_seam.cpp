// The platform seam: private swap files (a unique name in the user's
// temporary directory, no sharing, gone on close), faults injected through
// the hook, the re-entrant critical section under two threads, and the list.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raster/core/imgseam.h"
#include "raster/core/tests/filefaults.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string TempDirectory() {
#ifdef _WIN32
    char dir[MAX_PATH + 1];
    GetTempPathA(sizeof(dir), dir);
    return dir;
#else
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/";
#endif
}

bool NameExists(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    return access(path.c_str(), F_OK) == 0;
#endif
}

TEST(SwapFile, IsAPrivateFileOfAUniqueNameInTheTemporaryDirectoryThatGoesOnClose) {
    std::unique_ptr<IMGSwapFile> a(IMGSwapFile::Create()), b(IMGSwapFile::Create());
    ASSERT_TRUE(a && b);
    std::string pathA = a->Path(), pathB = b->Path();
    EXPECT_NE(pathA, pathB);
    EXPECT_EQ(0u, pathA.find(TempDirectory())) << pathA;
#ifdef _WIN32
    EXPECT_TRUE(NameExists(pathA));
    FILE* other = fopen(pathA.c_str(), "rb");
    EXPECT_EQ(nullptr, other) << "no other opener shares the file";
    if (other) fclose(other);
#else
    EXPECT_FALSE(NameExists(pathA)) << "the name is removed at once";
#endif
    a.reset();
    EXPECT_FALSE(NameExists(pathA)) << "closed, the file is gone";
    EXPECT_TRUE(b->Write(0, "x", 1));
}

TEST(SwapFile, WritesAndReadsAtAnyOffsetAndRefusesAShortRead) {
    std::unique_ptr<IMGSwapFile> f(IMGSwapFile::Create());
    ASSERT_TRUE(f);
    std::vector<uint8_t> data(70000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(f->Write(200000, data.data(), static_cast<uint32_t>(data.size())));
    ASSERT_TRUE(f->Write(10, data.data(), 100));
    std::vector<uint8_t> back(data.size());
    ASSERT_TRUE(f->Read(200000, back.data(), static_cast<uint32_t>(back.size())));
    EXPECT_EQ(data, back);
    ASSERT_TRUE(f->Read(10, back.data(), 100));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 100, data.begin()));
    EXPECT_FALSE(f->Read(269990, back.data(), 100)) << "past the end";
    EXPECT_TRUE(f->Read(0, back.data(), 10)) << "the file is usable after a failed read";
}

TEST(SwapFile, InjectedFaultsFailJustTheOperationsAskedFor) {
    std::unique_ptr<IMGSwapFile> f(IMGSwapFile::Create());
    ASSERT_TRUE(f);
    uint8_t byte = 1;
    {
        FileFaults faults;
        faults.Fail(IMG_FILE_CREATE);
        EXPECT_EQ(nullptr, IMGSwapFile::Create());
        std::unique_ptr<IMGSwapFile> next(IMGSwapFile::Create());
        EXPECT_TRUE(next) << "only the first create was to fail";
        faults.Fail(IMG_FILE_WRITE, 2);
        EXPECT_TRUE(f->Write(0, &byte, 1));
        EXPECT_FALSE(f->Write(0, &byte, 1)) << "the second write fails";
        EXPECT_TRUE(f->Write(0, &byte, 1));
        faults.FailAll(IMG_FILE_READ);
        EXPECT_FALSE(f->Read(0, &byte, 1));
        EXPECT_FALSE(f->Read(0, &byte, 1));
        EXPECT_EQ(2, faults.Failed(IMG_FILE_READ));
        EXPECT_EQ(3, faults.Seen(IMG_FILE_WRITE));
    }
    EXPECT_TRUE(f->Read(0, &byte, 1)) << "the hook is gone with its object";
}

TEST(CriticalSection, IsReentrantAndKeepsTwoThreadsApart) {
    IMGCriticalSection section;
    section.Lock();
    section.Lock();  // the owner enters again
    section.Unlock();
    section.Unlock();
    long counter = 0;
    auto work = [&]() {
        for (int i = 0; i < 20000; ++i) {
            IMGSectionLock outer(section);
            IMGSectionLock inner(section);
            long seen = counter;
            counter = seen + 1;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(40000, counter);
}

TEST(PtrList, KeepsItsItemsInOrderAndRemovesFromTheTail) {
    IMGPtrList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
    int items[4];
    for (int& i : items) list.AddTail(&i);
    EXPECT_EQ(4, list.GetCount());
    EXPECT_EQ(&items[3], list.GetTail());
    EXPECT_EQ(&items[3], list.RemoveTail());
    std::vector<void*> walked;
    for (IMGPtrList::Position pos = list.GetHeadPosition(); pos;) walked.push_back(list.GetNext(pos));
    EXPECT_EQ((std::vector<void*>{&items[0], &items[1], &items[2]}), walked);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
