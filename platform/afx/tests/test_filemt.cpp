// The pointer list, the file with its exception, and the critical section.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxfile.h"
#include "platform/afx/afxmt.h"

namespace {

std::vector<void*> Forward(const CPtrList& list) {
    std::vector<void*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos));
    return out;
}

std::vector<void*> Backward(const CPtrList& list) {
    std::vector<void*> out;
    for (POSITION pos = list.GetTailPosition(); pos;) out.push_back(list.GetPrev(pos));
    return out;
}

TEST(AfxPtrListTest, PositionsStayValidWhileOtherEntriesComeAndGo) {
    int a, b, c, d;
    CPtrList list;
    EXPECT_TRUE(list.IsEmpty());
    POSITION pb = list.AddTail(&b);
    list.AddHead(&a);
    POSITION pd = list.AddTail(&d);
    list.InsertBefore(pd, &c);
    EXPECT_EQ((std::vector<void*>{&a, &b, &c, &d}), Forward(list));
    EXPECT_EQ((std::vector<void*>{&d, &c, &b, &a}), Backward(list));
    EXPECT_EQ(pb, list.Find(&b));
    EXPECT_EQ(nullptr, list.Find(&b, pb)) << "the search starts after the given entry";
    EXPECT_EQ(list.Find(&c), list.FindIndex(2));
    list.RemoveAt(list.Find(&c));
    EXPECT_EQ(&b, list.GetAt(pb)) << "removing another entry keeps this position";
    list.InsertAfter(pb, &c);
    EXPECT_EQ((std::vector<void*>{&a, &b, &c, &d}), Forward(list));
    EXPECT_EQ(&a, list.RemoveHead());
    EXPECT_EQ(&d, list.RemoveTail());
    EXPECT_EQ(2, list.GetCount());
    EXPECT_EQ(&b, list.GetHead());
    EXPECT_EQ(&c, list.GetTail());
    list.InsertBefore(nullptr, &a);  // null: at the head
    list.InsertAfter(nullptr, &d);   // null: at the tail
    EXPECT_EQ((std::vector<void*>{&a, &b, &c, &d}), Forward(list));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.GetHeadPosition());
    EXPECT_EQ(nullptr, list.GetTailPosition());
}

std::string TempName(const char* leaf) {
    char dir[MAX_PATH + 1];
    GetTempPathA(sizeof(dir), dir);
    return std::string(dir) + leaf + std::to_string(GetCurrentProcessId()) + ".bin";
}

TEST(AfxFileTest, WritesSeeksAndReadsAndThrowsFileExceptions) {
    std::string path = TempName("afxfile");
    {
        CFile file;
        ASSERT_TRUE(
            file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
        file.Write("abcdef", 6);
        EXPECT_EQ(6u, file.GetLength());
        EXPECT_EQ(2u, file.Seek(2, CFile::begin));
        EXPECT_EQ(4u, file.Seek(2, CFile::current));
        char buf[8] = {};
        EXPECT_EQ(2u, file.Read(buf, 8)) << "a read at the end returns what there is";
        EXPECT_STREQ("ef", buf);
        CFile other;
        CFileException error;
        EXPECT_FALSE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &error))
            << "an exclusive file shares with no one";
        EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
        file.SetLength(3);
        EXPECT_EQ(3u, file.GetLength());
        file.Close();
        EXPECT_EQ(CFile::hFileNull, file.m_hFile);
    }
    CFileException error;
    CFile missing;
    EXPECT_FALSE(missing.Open((path + ".none").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    EXPECT_EQ(path + ".none", std::string(error.m_strFileName));
    int cause = -1;
    try {
        CFile thrown((path + ".none").c_str(), CFile::modeRead);
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(CFileException::fileNotFound, cause) << "the opening constructor throws";
    CFile::Remove(path.c_str());
    cause = -1;
    try {
        CFile::Remove(path.c_str());
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(CFileException::fileNotFound, cause);
}

TEST(AfxCriticalSectionTest, TheOwnerEntersAgainAndAnotherThreadWaits) {
    CCriticalSection section;
    EnterCriticalSection(&section.m_sect);
    EXPECT_TRUE(section.Lock()) << "re-entrant for the owner";
    // Another thread tries the section once and says whether it got in.
    auto tryFromAnotherThread = [&section]() {
        bool got = false;
        std::thread other([&]() {
            got = TryEnterCriticalSection(&section.m_sect) != FALSE;
            if (got) LeaveCriticalSection(&section.m_sect);
        });
        other.join();
        return got;
    };
    EXPECT_FALSE(tryFromAnotherThread()) << "another thread does not get in while it is held";
    section.Unlock();
    EXPECT_FALSE(tryFromAnotherThread()) << "held until the owner has left as often as it entered";
    section.Unlock();
    EXPECT_TRUE(tryFromAnotherThread());
}

}  // namespace
