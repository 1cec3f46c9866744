// CString and the collections.
#include "platform/afx/tests/testutil.h"
#include "platform/afx/tests/resource.h"
#include <map>
#include <set>

using namespace afxtest;

namespace {

// Comparison results are reduced to their sign, so the tests below hold whatever magnitude a
// compare call returns.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(AfxCStringTest, FormatWritesWhatPrintfWouldAtAnyLength) {
    CString s;
    s.Format("%s has %d items", "list", 3);
    EXPECT_STREQ(s, "list has 3 items");
    // 3.14159 rounds to 3.1 and is zero-padded to five characters, "ab" is padded on the right to
    // four, and 4000000000 lies above INT_MAX, so %u has to read it as unsigned.
    s.Format("%05.1f|%-4s|%04X|%c|%%|%u", 3.14159, "ab", 0xBEEF, 'z', 4000000000u);
    EXPECT_STREQ(s, "003.1|ab  |BEEF|z|%|4000000000");
    s.Format("");
    EXPECT_TRUE(s.IsEmpty());

    std::string big(5000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002) << "Format has no fixed buffer";
    EXPECT_EQ(std::string(s), "<" + big + ">");

    s = "self";
    // Both arguments point into the buffer of s itself, so Format has to finish reading them
    // before it overwrites or frees that storage. The casts hand the variadic call plain pointers
    // instead of CString objects.
    s.Format("%s and %s", (const char*)s, (const char*)s);
    EXPECT_STREQ(s, "self and self") << "a string may be formatted from itself";
}

TEST(AfxCStringTest, LeftMidRightClampToTheString) {
    const CString s("abcdef");
    struct Case {
        const char* what;
        // Each row keeps its result as a CString of its own, computed while the table is built;
        // the loop below only compares.
        CString got;
        const char* want;
    } cases[] = {
        {"Left(3)", s.Left(3), "abc"},   {"Left(0)", s.Left(0), ""},
        {"Left(-1)", s.Left(-1), ""},    {"Left(99)", s.Left(99), "abcdef"},
        {"Right(2)", s.Right(2), "ef"},  {"Right(0)", s.Right(0), ""},
        {"Right(-3)", s.Right(-3), ""},  {"Right(99)", s.Right(99), "abcdef"},
        {"Mid(2)", s.Mid(2), "cdef"},    {"Mid(0)", s.Mid(0), "abcdef"},
        {"Mid(6)", s.Mid(6), ""},        {"Mid(9)", s.Mid(9), ""},
        {"Mid(2,2)", s.Mid(2, 2), "cd"}, {"Mid(4,99)", s.Mid(4, 99), "ef"},
        {"Mid(1,0)", s.Mid(1, 0), ""},   {"Mid(-2,3)", s.Mid(-2, 3), "abc"},
        {"Mid(3,-1)", s.Mid(3, -1), ""},
    };
    // A count below zero acts as zero and one past the end stops at the end. A negative start is
    // moved to 0 without shortening the count, so Mid(-2,3) gives "abc" and not "a".
    for (const Case& c : cases) EXPECT_STREQ(c.got, c.want) << c.what;
    EXPECT_STREQ(s, "abcdef") << "the source is left as it was";
}

TEST(AfxCStringTest, FindAndReverseFindGivePositionsOrMinusOne) {
    // Once the escapes are read, the backslashes stand at 4 and 7, "to" at 5, "file" at 8 and the
    // dot at 12. Positions count from the start of the string even when a search begins later:
    // Find("file", 6) gives 8, not 2.
    const CString s("path\\to\\file.ext");
    struct Case {
        const char* what;
        int got, want;
    } cases[] = {
        {"Find('\\\\')", s.Find('\\'), 4},
        {"Find('\\\\', 5)", s.Find('\\', 5), 7},
        {"Find('\\\\', 8)", s.Find('\\', 8), -1},
        {"Find('z')", s.Find('z'), -1},
        {"Find(\"to\")", s.Find("to"), 5},
        {"Find(\"file\", 6)", s.Find("file", 6), 8},
        {"Find(\"path\", 1)", s.Find("path", 1), -1},
        {"Find(\"TO\")", s.Find("TO"), -1},
        {"Find('p', 99)", s.Find('p', 99), -1},
        {"ReverseFind('\\\\')", s.ReverseFind('\\'), 7},
        {"ReverseFind('.')", s.ReverseFind('.'), 12},
        {"ReverseFind('#')", s.ReverseFind('#'), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(AfxCStringTest, TrimRemovesWhitespaceAtTheEndsOnly) {
    struct Case {
        const char* in;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {"  a b \t", "a b \t", "  a b", "a b"},
        {"\r\n x\r\n", "x\r\n", "\r\n x", "x"},
        {"plain", "plain", "plain", "plain"},
        {" \t\r\n ", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // Each trim edits its string in place, so every call gets a fresh copy of the input.
        CString l(c.in), r(c.in), b(c.in);
        l.TrimLeft();
        r.TrimRight();
        b.Trim();
        EXPECT_STREQ(l, c.left) << "TrimLeft of \"" << c.in << "\"";
        EXPECT_STREQ(r, c.right) << "TrimRight of \"" << c.in << "\"";
        EXPECT_STREQ(b, c.both) << "Trim of \"" << c.in << "\"";
    }
}

TEST(AfxCStringTest, ComparisonsAreCaseSensitiveAndCompareNoCaseIsNot) {
    struct Case {
        const char* a;
        const char* b;
        int compare;        // sign, by the bytes
        int compareNoCase;  // sign, by the bytes folded to lower case
    } cases[] = {
        {"abc", "abc", 0, 0},     {"abc", "ABC", 1, 0},      {"ABC", "abd", -1, -1}, {"B", "a", -1, 1},
        {"Zeta", "alpha", -1, 1}, {"co-op", "coop", -1, -1}, {"a", "ab", -1, -1},    {"", "a", -1, -1},
    };
    // The rows pick bytes whose order changes with folding: 'Z' (0x5A) sorts before 'a' (0x61),
    // but 'z' sorts after it, so "Zeta" against "alpha" gives -1 and then 1. In "co-op" the hyphen
    // (0x2D) counts as a full character below 'o' (0x6F), which a linguistic word sort would not
    // do.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        CString a(c.a);
        EXPECT_EQ(Sign(a.Compare(c.b)), c.compare) << "Compare orders by the bytes, case-sensitively";
        EXPECT_EQ(Sign(a.CompareNoCase(c.b)), c.compareNoCase) << "CompareNoCase ignores case only";
        EXPECT_EQ(a == c.b, c.compare == 0) << "== is case-sensitive";
        EXPECT_EQ(a != CString(c.b), c.compare != 0);
        EXPECT_EQ(a < CString(c.b), c.compare < 0) << "< agrees with Compare";
    }
}

TEST(AfxCStringTest, GetBufferLetsCallersWriteAndReleaseBufferSetsTheLength) {
    CString s;
    char* p = s.GetBuffer(MAX_PATH);
    // The return value is the number of characters written without the terminator, which makes it
    // an independent check on the length that ReleaseBuffer finds.
    DWORD n = ::GetModuleFileNameA(nullptr, p, MAX_PATH);
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), (int)n) << "ReleaseBuffer() takes the length up to the terminator";
    EXPECT_NE(s.Find("afx_tests"), -1);

    s = "keep";
    // A request for no room at all must still give a pointer to the present text.
    p = s.GetBuffer(0);
    EXPECT_EQ(std::string(p), "keep") << "GetBuffer keeps the contents";
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "keep");

    p = s.GetBuffer(10);
    // strcat relies on the old text and its terminator being in the buffer. "keep" has 4
    // characters and "ing it" has 6, so the finished text is 10 long.
    strcat(p, "ing it");
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "keeping it") << "GetBuffer(n) has room for n characters after the old ones";

    p = s.GetBuffer(3);
    // No terminator is copied here. The buffer held "keeping it" and now starts "xyzping it", so a
    // length counted up to the terminator would take in the old tail; the explicit 3 below cuts it
    // off.
    memcpy(p, "xyz", 3);
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "xyz") << "ReleaseBuffer(n) sets the length to n";
    EXPECT_EQ(s.GetLength(), 3);
}

// This test needs the fixture, whose SetUp makes the test program the resource module.
TEST_F(AfxTest, LoadStringReadsFromTheResourceHandle) {
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_HELLO));
    EXPECT_STREQ(s, "Hello from the resource handle");
    // Old text is put in first so that the check for an empty string shows the failed load
    // clearing it.
    s = "old";
    EXPECT_FALSE(s.LoadString(IDS_MISSING)) << "a missing string fails";
    EXPECT_TRUE(s.IsEmpty());

    HMODULE lib = ::LoadLibraryA("afx_testres.dll");
    ASSERT_TRUE(lib);
    // The same id now has to be looked up in the library, which holds a different text under it.
    AfxSetResourceHandle(lib);
    EXPECT_TRUE(s.LoadString(IDS_HELLO));
    EXPECT_STREQ(s, "Hello from the library") << "strings come from AfxGetResourceHandle()";
    // The handle is reset before the library is freed, so that it does not go on naming an
    // unloaded module.
    AfxSetResourceHandle(nullptr);
    ::FreeLibrary(lib);
}

TEST(AfxCStringTest, EditingCalls) {
    CString s("a.b.c");
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_STREQ(s, "a::b::c");
    // An empty replacement deletes each match, and the return value still counts the two matches.
    EXPECT_EQ(s.Replace("::", ""), 2);
    EXPECT_STREQ(s, "abc");
    s.MakeUpper();
    EXPECT_STREQ(s, "ABC");
    s.MakeLower();
    EXPECT_STREQ(s, "abc");
    s += 'd';
    s += "ef";
    EXPECT_STREQ("<" + s + ">", "<abcdef>");
    // The two constructors differ in what the number means: here it repeats a character, while
    // below it limits how much of the text is taken.
    EXPECT_STREQ(CString('-', 3), "---");
    EXPECT_STREQ(CString("abcdef", 2), "ab");
}

TEST(AfxCStringArrayTest, AddInsertRemoveAndCopy) {
    CStringArray a;
    EXPECT_EQ(a.Add("one"), 0);
    EXPECT_EQ(a.Add("three"), 1) << "Add gives the new element's index";
    // Inserting at 1 moves "three" up to index 2. The next call inserts at 3, which equals the
    // size by then, and so appends.
    a.InsertAt(1, "two");
    a.InsertAt(3, "four");
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a.GetUpperBound(), 3);
    EXPECT_STREQ(a[0], "one");
    EXPECT_STREQ(a[1], "two");
    EXPECT_STREQ(a.GetAt(2), "three");
    EXPECT_STREQ(a[3], "four");

    CStringArray b;
    b.Copy(a);
    a.SetAt(0, "uno");
    // The arguments are a start and a count: "two" and "three" go, and "four" moves down from
    // index 3 to 1.
    a.RemoveAt(1, 2);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_STREQ(a[0], "uno");
    EXPECT_STREQ(a[1], "four");
    EXPECT_EQ(b.GetSize(), 4) << "a copy does not follow the original";
    EXPECT_STREQ(b[0], "one");

    a.SetSize(4);
    EXPECT_TRUE(a[3].IsEmpty()) << "SetSize adds empty strings";
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(AfxCMapStringToPtrTest, LookupSetAtAndRemoveKey) {
    CMapStringToPtr m;
    // The map holds bare pointers, so three locals are enough to give addresses that can be told
    // apart.
    int one = 1, two = 2, three = 3;
    void* v = nullptr;
    EXPECT_FALSE(m.Lookup("missing", v));
    EXPECT_EQ(m.GetStartPosition(), nullptr) << "an empty map has nothing to walk";

    m.SetAt("Key", &one);
    m.SetAt("key", &two);
    EXPECT_EQ(m.GetCount(), 2) << "keys are case-sensitive";
    ASSERT_TRUE(m.Lookup("Key", v));
    EXPECT_EQ(v, &one);
    ASSERT_TRUE(m.Lookup("key", v));
    EXPECT_EQ(v, &two);
    EXPECT_FALSE(m.Lookup("KEY", v));

    m.SetAt("Key", &three);
    EXPECT_EQ(m.GetCount(), 2) << "SetAt of a present key replaces its value";
    ASSERT_TRUE(m.Lookup("Key", v));
    EXPECT_EQ(v, &three);

    EXPECT_TRUE(m.RemoveKey("Key"));
    EXPECT_FALSE(m.RemoveKey("Key")) << "a removed key is gone";
    EXPECT_FALSE(m.Lookup("Key", v));
    EXPECT_EQ(m.GetCount(), 1);
    // Indexing with an absent key adds the entry and gives a reference through which its value is
    // set.
    m["new"] = &one;
    ASSERT_TRUE(m.Lookup("new", v));
    EXPECT_EQ(v, &one);
}

TEST(AfxCMapStringToPtrTest, AWalkVisitsEveryEntryOnce) {
    enum During { kNothing, kRemoveEachVisited, kReplaceEachValue };
    // The same walk runs three times on a fresh map: undisturbed, removing each entry just
    // visited, and overwriting each value just visited.
    for (During during : {kNothing, kRemoveEachVisited, kReplaceEachValue}) {
        SCOPED_TRACE(during);
        CMapStringToPtr m;
        std::map<std::string, void*> want;
        for (int i = 0; i < 40; ++i) {
            // 7 and 40 share no factor, so i * 7 % 40 gives each number from 0 to 39 once, in
            // scattered order: 0, 7, 14, 21, 28, 35, 2 and so on. The values run from 1 to 40, so
            // none of them is null.
            std::string key = "k" + std::to_string(i * 7 % 40);
            m.SetAt(key.c_str(), (void*)(INT_PTR)(i + 1));
            want[key] = (void*)(INT_PTR)(i + 1);
        }
        std::map<std::string, int> visits;
        POSITION pos = m.GetStartPosition();
        int steps = 0;
        // The cap ends a walk that would never finish, so that it fails on its visit counts
        // instead of hanging the test.
        while (pos && steps++ < 1000) {
            CString key;
            void* value = nullptr;
            // The call moves pos on to the next entry before the body changes the map, so removing
            // the key just returned must leave pos usable.
            m.GetNextAssoc(pos, key, value);
            ++visits[key.GetString()];
            auto it = want.find(key.GetString());
            EXPECT_TRUE(it != want.end() && it->second == value) << "the walk gives each key with its value";
            // The programs free what a map holds while they walk it.
            if (during == kRemoveEachVisited) m.RemoveKey(key);
            // The key is already present, so this must change the value without adding an entry or
            // moving one ahead of the walk.
            if (during == kReplaceEachValue) m.SetAt(key, nullptr);
        }
        // Equal sizes alone would miss repeated visits, and counts of one alone would miss skipped
        // keys; the two checks together prove one visit for each entry.
        EXPECT_EQ(visits.size(), want.size()) << "the walk visits every entry";
        for (const auto& v : visits) EXPECT_EQ(v.second, 1) << "the walk visits " << v.first << " once";
        if (during == kRemoveEachVisited) {
            EXPECT_TRUE(m.IsEmpty());
        }
    }
}

}  // namespace
