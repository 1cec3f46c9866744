// Run-time classes and the archive: objects stored and loaded back, the
// byte form the class records take, and loads of damaged or forged bytes,
// which must fail with an archive exception and leave no object behind.
#include <gmock/gmock.h>

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxfile.h"
#include "platform/afx/afxwin.h"

#include <algorithm>
#include <cstring>

#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

int g_live = 0;  // shapes alive

class TShape : public CObject {
    DECLARE_SERIAL(TShape)
public:
    TShape() { ++g_live; }
    TShape(WORD w, LONG l, const char* n) : word(w), number(l), name(n) { ++g_live; }
    ~TShape() override { --g_live; }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << word << number << name;
        else
            ar >> word >> number >> name;
    }
    WORD word = 0;
    LONG number = 0;
    CString name;
};
IMPLEMENT_SERIAL(TShape, CObject, 2)

class TCircle : public TShape {
    DECLARE_SERIAL(TCircle)
public:
    TCircle() = default;
    void Serialize(CArchive& ar) override {
        TShape::Serialize(ar);
        if (ar.IsStoring())
            ar << (WORD)radius;
        else {
            WORD w;
            ar >> w;
            radius = w;
        }
    }
    int radius = 0;
};
IMPLEMENT_SERIAL(TCircle, TShape, 1)

// A serialisable class that is no shape.
class TOther : public CObject {
    DECLARE_SERIAL(TOther)
public:
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(TOther, CObject, 1)

// A class that is never recorded: only DYNCREATE.
class TUnrecorded : public CObject {
    DECLARE_DYNCREATE(TUnrecorded)
};
IMPLEMENT_DYNCREATE(TUnrecorded, CObject)

typedef CTypedPtrArray<CObArray, TShape*> ShapeArray;

void DeleteAll(ShapeArray& a) {
    for (int i = 0; i < a.GetSize(); ++i) delete a[i];
    a.RemoveAll();
}

std::vector<BYTE> Store(ShapeArray& a) {
    std::vector<BYTE> bytes;
    CArchive ar(bytes, CArchive::store);
    a.Serialize(ar);
    return bytes;
}

// Serialises a from ar; the cause of the archive exception (deleted), or -1.
template <class Array>
int SerializeCause(Array& a, CArchive& ar) {
    try {
        a.Serialize(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Loads bytes into a shape array; the cause of the archive exception, or -1.
int Load(std::vector<BYTE> bytes, ShapeArray& a) {
    CArchive ar(bytes, CArchive::load);
    return SerializeCause(a, ar);
}

std::vector<BYTE> Words(std::initializer_list<WORD> words) {
    std::vector<BYTE> out;
    for (WORD w : words) {
        out.push_back((BYTE)(w & 0xFF));
        out.push_back((BYTE)(w >> 8));
    }
    return out;
}

void Append(std::vector<BYTE>& a, const std::vector<BYTE>& b) { a.insert(a.end(), b.begin(), b.end()); }
void Append(std::vector<BYTE>& a, const std::string& s) { a.insert(a.end(), s.begin(), s.end()); }

class Archive : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(g_live, 0) << "every shape made was deleted"; }
};

TEST_F(Archive, AnArrayOfShapesComesBackEqualWithTheClassOfEachAndItsNulls) {
    ShapeArray a;
    a.Add(new TShape(7, -70000, "first"));
    TCircle* c = new TCircle;
    c->word = 9;
    c->name = "round";
    c->radius = 33;
    a.Add(c);
    a.Add(nullptr);
    a.Add(new TShape(0xFFFF, 5, ""));
    std::vector<BYTE> bytes = Store(a);

    ShapeArray b;
    ASSERT_EQ(Load(bytes, b), -1);
    ASSERT_EQ(b.GetSize(), 4);
    EXPECT_TRUE(b[0]->GetRuntimeClass() == RUNTIME_CLASS(TShape));
    EXPECT_EQ(b[0]->word, 7);
    EXPECT_EQ(b[0]->number, -70000);
    EXPECT_EQ(b[0]->name, "first");
    ASSERT_TRUE(b[1]->IsKindOf(RUNTIME_CLASS(TCircle)));
    EXPECT_EQ(static_cast<TCircle*>(b[1])->radius, 33);
    EXPECT_EQ(b[1]->name, "round");
    EXPECT_EQ(b[2], nullptr);
    EXPECT_EQ(b[3]->word, 0xFFFF);
    EXPECT_TRUE(b[3]->name.IsEmpty());
    EXPECT_EQ(Store(b), bytes) << "stored again, the bytes are the same";
    DeleteAll(a);
    DeleteAll(b);
}

TEST_F(Archive, ClassRecordsComeOnceAndLaterObjectsOfTheClassReferToThem) {
    ShapeArray a;
    a.Add(new TShape(1, 2, "a"));
    a.Add(new TShape(3, 4, "b"));
    std::vector<BYTE> expected = Words({2, 0xFFFF, 2, 6});  // count; new class, schema, name length
    Append(expected, std::string("TShape"));
    // The class took index 1, the first object 2: the second names class 1.
    Append(expected, Words({1, 2, 0}));  // word 1, number 2 as a LONG
    Append(expected, std::vector<BYTE>{1, 'a'});
    Append(expected, Words({0x8001, 3, 4, 0}));
    Append(expected, std::vector<BYTE>{1, 'b'});
    EXPECT_THAT(Store(a), ElementsAreArray(expected));
    DeleteAll(a);
}

TEST_F(Archive, StringsAndCountsTakeTheirShortAndLongForms) {
    struct Case {
        DWORD length;
        std::vector<BYTE> head;
    } cases[] = {
        {0, {0}},
        {254, {254}},
        {255, {0xFF, 0xFF, 0}},
        {0xFFFE, {0xFF, 0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString s(std::string(c.length, 'x'));
        std::vector<BYTE> bytes;
        {
            CArchive ar(bytes, CArchive::store);
            ar << s;
            ar.WriteCount(c.length);
        }
        ASSERT_EQ(bytes.size(), c.head.size() + c.length + (c.length < 0xFFFF ? 2 : 6));
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), bytes.begin()));
        CArchive in(bytes, CArchive::load);
        CString back;
        in >> back;
        EXPECT_EQ(back.GetLength(), (int)c.length);
        EXPECT_EQ(in.ReadCount(), c.length);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST_F(Archive, EveryCutOfAStoredArrayFailsWithEndOfFileAndLeavesNothing) {
    ShapeArray a;
    a.Add(new TShape(1, 2, "one"));
    TCircle* c = new TCircle;
    c->radius = 4;
    a.Add(c);
    std::vector<BYTE> bytes = Store(a);
    DeleteAll(a);
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        ShapeArray b;
        EXPECT_EQ(Load(std::vector<BYTE>(bytes.begin(), bytes.begin() + n), b), CArchiveException::endOfFile);
        EXPECT_EQ(b.GetSize(), 0);
        EXPECT_EQ(g_live, 0);
    }
}

TEST_F(Archive, ForgedRecordsAreRefusedBeforeAnythingOfThemIsMade) {
    auto record = [](const char* name, WORD schema) {
        std::vector<BYTE> b = Words({1, 0xFFFF, schema, (WORD)strlen(name)});
        Append(b, std::string(name));
        return b;
    };
    std::vector<BYTE> shapeBody = Words({1, 2, 0});
    shapeBody.push_back(0);
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {"a class of another kind", record("TOther", 1), CArchiveException::badClass},
        {"a class no one recorded", record("TUnrecorded", 0), CArchiveException::badClass},
        {"a name of no class", record("Nothing", 1), CArchiveException::badClass},
        {"the base class of the array's elements", record("CObject", 0xFFFF), CArchiveException::badClass},
        {"another schema", record("TShape", 1), CArchiveException::badSchema},
        {"a class index that was never given", Words({1, 0x8005}), CArchiveException::badIndex},
        {"an object index that was never given", Words({1, 3}), CArchiveException::badIndex},
        {"a string longer than the bytes left",
         [&] {
             std::vector<BYTE> b = record("TShape", 2);
             Append(b, Words({1, 2, 0}));
             Append(b, std::vector<BYTE>{0xFF, 0x00, 0x10, 'x'});
             return b;
         }(),
         CArchiveException::endOfFile},
        {"a count far beyond the bytes", Words({0xFFFF, 0xFFFF, 0x7FFF}), CArchiveException::endOfFile},
        {"one object twice in the array",
         [&] {
             std::vector<BYTE> b = Words({2, 0xFFFF, 2, 6});
             Append(b, std::string("TShape"));
             Append(b, shapeBody);
             Append(b, Words({2}));  // the object of index 2 again
             return b;
         }(),
         CArchiveException::badIndex},
        {"a class index that names an object",
         [&] {
             std::vector<BYTE> b = Words({2, 0xFFFF, 2, 6});
             Append(b, std::string("TShape"));
             Append(b, shapeBody);
             Append(b, Words({0x8002}));
             return b;
         }(),
         CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeArray b;
        EXPECT_EQ(Load(c.bytes, b), c.cause);
        EXPECT_EQ(b.GetSize(), 0);
        EXPECT_EQ(g_live, 0);
    }
}

// Each array deletes its elements when a load fails, and its owner deletes
// them after: an element that refers to an object another array of the same
// archive loaded is refused, and the other array keeps it alone.
TEST_F(Archive, AnArrayRefusesAnObjectAnotherArrayOfTheArchiveLoaded) {
    ShapeArray first;
    first.Add(new TShape(1, 2, "a"));
    std::vector<BYTE> bytes = Store(first);
    Append(bytes, Words({1, 2}));  // a second array: one element, the object of index 2
    DeleteAll(first);

    CArchive ar(bytes, CArchive::load);
    first.Serialize(ar);
    ASSERT_EQ(first.GetSize(), 1);
    ShapeArray second;
    EXPECT_EQ(SerializeCause(second, ar), CArchiveException::badIndex);
    EXPECT_EQ(second.GetSize(), 0);
    ASSERT_EQ(first.GetSize(), 1);
    EXPECT_EQ(first[0]->name, "a") << "the first array's element is whole";
    DeleteAll(first);
}

TEST_F(Archive, RunTimeClassesKnowTheirBasesAndMakeTheirObjects) {
    struct Case {
        const CRuntimeClass* cls;
        const CRuntimeClass* base;
        bool derived;
    } cases[] = {
        {RUNTIME_CLASS(TCircle), RUNTIME_CLASS(TShape), true},
        {RUNTIME_CLASS(TCircle), RUNTIME_CLASS(CObject), true},
        {RUNTIME_CLASS(TShape), RUNTIME_CLASS(TCircle), false},
        {RUNTIME_CLASS(TOther), RUNTIME_CLASS(TShape), false},
        {RUNTIME_CLASS(TShape), RUNTIME_CLASS(TShape), true},
        {RUNTIME_CLASS(CDialog), RUNTIME_CLASS(CWnd), true},
        {RUNTIME_CLASS(CWnd), RUNTIME_CLASS(CDialog), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls->m_lpszClassName) + " from " + c.base->m_lpszClassName);
        EXPECT_EQ(!!c.cls->IsDerivedFrom(c.base), c.derived);
    }
    EXPECT_EQ(CRuntimeClass::FromName("TCircle"), RUNTIME_CLASS(TCircle));
    EXPECT_EQ(CRuntimeClass::FromName("TUnrecorded"), nullptr) << "only serialisable classes are recorded";
    CObject* made = RUNTIME_CLASS(TCircle)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(TShape)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(TOther)));
    EXPECT_TRUE(made->IsSerializable());
    delete made;
    EXPECT_EQ(RUNTIME_CLASS(CDialog)->CreateObject(), nullptr) << "a dynamic class is not creatable";
}

TEST_F(Archive, TheExtractionOperatorOfAClassTakesOnlyThatClass) {
    std::vector<BYTE> bytes;
    {
        CArchive ar(bytes, CArchive::store);
        TOther other;
        ar << &other;
    }
    CArchive in(bytes, CArchive::load);
    TShape* shape = nullptr;
    try {
        in >> shape;
        ADD_FAILURE() << "a TOther record loaded as a shape";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badClass);
        e->Delete();
    }
    EXPECT_EQ(shape, nullptr);
}

TEST(Exceptions, EveryKindSharesTheBaseAndIsThrownAsAPointer) {
    // The archive's exception: a handler of the base pointer catches it with
    // its cause and frees it.
    std::vector<BYTE> none;
    CArchive ar(none, CArchive::load);
    int cause = -1;
    try {
        BYTE b;
        ar.Read(&b, 1);
    } catch (CException* e) {
        const CArchiveException* archive = dynamic_cast<const CArchiveException*>(e);
        cause = archive ? archive->m_cause : -2;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    // The resource exception the same way.
    bool resource = false;
    try {
        AfxThrowResourceException();
    } catch (CException* e) {
        resource = dynamic_cast<CResourceException*>(e) != nullptr;
        e->Delete();
    }
    EXPECT_TRUE(resource);
    // And the file's.
    const CObject* caught = nullptr;
    try {
        CFile::Remove("C:\\no such folder here\\none.tmp");
    } catch (CException* e) {
        caught = e;
        EXPECT_NE(dynamic_cast<CFileException*>(e), nullptr);
        e->Delete();
    }
    EXPECT_NE(caught, nullptr);
}

// Counts the deletions of a class-library exception.
int g_countedDeleted = 0;
class TCountedException : public CException {
public:
    ~TCountedException() override { ++g_countedDeleted; }
};

TEST(Exceptions, AHandlerOfAnythingDeletesOnlyTheClassLibrarysOwn) {
    struct Case {
        const char* what;
        void (*thrower)();
        int deleted;
    } cases[] = {
        {"the class library's exception", [] { throw new TCountedException; }, 1},
        {"a standard exception", [] { throw std::runtime_error("not the layer's"); }, 0},
        {"an int", [] { throw 7; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_countedDeleted = 0;
        bool caught = false;
        try {
            c.thrower();
        } catch (...) {
            AfxDeleteCaughtException();
            caught = true;
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(g_countedDeleted, c.deleted);
    }
}

TEST(Arrays, ValueArraysGrowOnRequestAndRefuseIndicesOutsideThem) {
    CDWordArray d;
    d.SetAtGrow(3, 40);
    EXPECT_EQ(d.GetSize(), 4);
    EXPECT_EQ(d[0], 0u);
    EXPECT_EQ(d[3], 40u);
    d.InsertAt(1, 7);
    EXPECT_EQ(d[1], 7u);
    d.RemoveAt(0, 2);
    EXPECT_EQ(d.GetSize(), 3);
    EXPECT_THROW(d.GetAt(3), std::out_of_range);
    EXPECT_THROW(d.RemoveAt(2, 2), std::out_of_range);
    EXPECT_THROW(d.InsertAt(5, 1), std::out_of_range);
    EXPECT_THROW(d.SetAtGrow(-1, 1), std::out_of_range);

    std::vector<BYTE> bytes;
    {
        CArchive ar(bytes, CArchive::store);
        d.Serialize(ar);
    }
    EXPECT_EQ(bytes.size(), 2u + 3 * 4);
    CDWordArray back;
    CArchive in(bytes, CArchive::load);
    back.Serialize(in);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back[2], 40u);

    // A count beyond the bytes fails before the array is sized for it.
    std::vector<BYTE> forged = Words({0xFFFF, 0xFFFF, 0x0FFF});
    CArchive bad(forged, CArchive::load);
    EXPECT_EQ(SerializeCause(back, bad), CArchiveException::endOfFile);

    CTypedPtrArray<CPtrArray, int*> typed;
    int x = 1, y = 2;
    typed.Add(&x);
    typed.InsertAt(0, &y);
    EXPECT_EQ(typed[0], &y);
    EXPECT_EQ(typed.Find(&x), 1);
    EXPECT_EQ(typed.Find(nullptr), -1);
}

}  // namespace
