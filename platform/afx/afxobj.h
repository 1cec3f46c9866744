// The class library's object base, its run-time classes and the archive that
// stores objects as bytes.
//
// A class with DECLARE_DYNAMIC can be asked its run-time class and whether it
// derives from another (IsKindOf); DECLARE_DYNCREATE adds creation by class
// record; DECLARE_SERIAL adds storing through CArchive with a schema number
// and the extraction operator `ar >> p` that loads only objects of that class
// or classes derived from it. IMPLEMENT_SERIAL records the class in the
// process-wide list by which a loading archive finds the class a record names.
//
// The archive's byte form (little-endian): BYTE, WORD, LONG and DWORD as
// themselves, int as LONG; a string as its length (a BYTE below 255, else
// 0xFF and a WORD below 0xFFFF, else 0xFF, 0xFFFF and a DWORD) and its bytes;
// a count as a WORD below 0xFFFF, else 0xFFFF and a DWORD. An object is a tag
// WORD: 0 for none; an index below 0x7FFF for an object stored before in this
// archive; 0x8000 | index for an object of a class whose record came before;
// 0xFFFF for a new class record (schema WORD, name length WORD, name bytes).
// Indices count classes and objects together from 1 in the order stored.
// Then the object's own Serialize.
#pragma once
#include <windows.h>
#include "platform/afx/afxstr.h"
#include <map>
#include <vector>

class CObject;
class CArchive;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                         // 0xFFFF: not stored through the archive
    CObject* (*m_pfnCreateObject)();        // null: not creatable
    CRuntimeClass* (*m_pfnGetBaseClass)();  // null for CObject

    // A new object of the class; null when the class is not creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }

    // The recorded class of that name (exact comparison); null when none.
    static CRuntimeClass* FromName(const char* name);
};

// Adds a class to the process-wide list that loading archives search;
// recording a class twice keeps one entry. IMPLEMENT_SERIAL calls it at
// start-up; a program may call it again for the classes it relies on.
void AfxRegisterRuntimeClass(CRuntimeClass* cls);

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    // Stores or loads the object's own fields; the default has none.
    virtual void Serialize(CArchive& ar) {}

    BOOL IsKindOf(const CRuntimeClass* cls) const;
    BOOL IsSerializable() const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }
};

// Schema bit: a class that reads older schemas itself (GetObjectSchema).
#define VERSIONABLE_SCHEMA 0x80000000u

// The macros stay as written: they read best as one declaration a line.
// clang-format off
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                    \
public:                                                \
    static CRuntimeClass class##class_name;            \
    static CRuntimeClass* GetThisClass() { return &class##class_name; } \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)   \
    DECLARE_DYNCREATE(class_name)    \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)            \
    CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class_name),   \
        (UINT)(wSchema), pfnNew, &base_class_name::GetThisClass};                           \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                              \
    CObject* class_name::CreateObject() { return new class_name; }                    \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                         \
    CObject* class_name::CreateObject() { return new class_name; }                     \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, &class_name::CreateObject) \
    static const AfxClassInit _afx_init_##class_name(&class_name::class##class_name);  \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {            \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));      \
        return ar;                                                                     \
    }
// clang-format on

struct AfxClassInit {
    explicit AfxClassInit(CRuntimeClass* cls) { AfxRegisterRuntimeClass(cls); }
};

// The base of the class library's exceptions. Every one of them is thrown
// as a new object's pointer (AfxThrow...Exception); whoever catches it
// deletes it:
//     try { ... } catch (CFileException* e) { ...; e->Delete(); }
class CException : public CObject {
public:
    // Frees an exception that was thrown as a pointer.
    void Delete() { delete this; }
};

// For a catch (...) that ends whatever reaches it (a window procedure, a COM
// method): deletes the exception being handled when it is one of the class
// library's. Only inside a handler.
void AfxDeleteCaughtException();

// Thrown by a loading archive: the bytes end early, a record names a class
// that is not recorded or not the class asked for, or its schema differs.
class CArchiveException : public CException {
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = genericException) : m_cause(cause) {}
    int m_cause;
};

// Throws a new CArchiveException (the catcher deletes it).
[[noreturn]] void AfxThrowArchiveException(int cause);

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // An archive over memory: storing appends to bytes, loading reads them
    // from the start. The vector must outlive the archive.
    CArchive(std::vector<BYTE>& bytes, UINT mode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }

    void Write(const void* data, UINT n);
    // Reads n bytes; throws a CArchiveException (endOfFile) when fewer remain.
    void Read(void* data, UINT n);
    // Bytes left to load.
    size_t Remaining() const { return m_bytes.size() - m_pos; }

    CArchive& operator<<(BYTE v) { return WriteValue(v); }
    CArchive& operator<<(WORD v) { return WriteValue(v); }
    CArchive& operator<<(short v) { return WriteValue(v); }
    CArchive& operator<<(LONG v) { return WriteValue(v); }
    CArchive& operator<<(DWORD v) { return WriteValue(v); }
    CArchive& operator<<(int v) { return WriteValue((LONG)v); }
    CArchive& operator<<(UINT v) { return WriteValue((DWORD)v); }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const CObject* obj) {
        WriteObject(obj);
        return *this;
    }

    CArchive& operator>>(BYTE& v) { return ReadValue(v); }
    CArchive& operator>>(WORD& v) { return ReadValue(v); }
    CArchive& operator>>(short& v) { return ReadValue(v); }
    CArchive& operator>>(LONG& v) { return ReadValue(v); }
    CArchive& operator>>(DWORD& v) { return ReadValue(v); }
    CArchive& operator>>(int& v) {
        LONG l;
        ReadValue(l);
        v = (int)l;
        return *this;
    }
    CArchive& operator>>(UINT& v) {
        DWORD d;
        ReadValue(d);
        v = (UINT)d;
        return *this;
    }
    CArchive& operator>>(CString& s);
    // Any recorded serialisable class.
    CArchive& operator>>(CObject*& obj) {
        obj = ReadObject(RUNTIME_CLASS(CObject));
        return *this;
    }

    void WriteCount(DWORD count);
    DWORD ReadCount();

    void WriteObject(const CObject* obj);
    // Loads an object record: null for a stored null. The record's class must
    // be recorded, creatable and derived from requested (else badClass), with
    // the class's schema unless the class is versionable (else badSchema).
    // The new object's Serialize runs with GetObjectSchema giving the stored
    // schema; an object that fails to load is deleted.
    CObject* ReadObject(const CRuntimeClass* requested);
    // As ReadObject, but the record must make a new object: a reference to
    // one loaded before is refused, for callers that take ownership of what
    // they read.
    CObject* ReadNewObject(const CRuntimeClass* requested);

    // The schema of the object being loaded; (UINT)-1 outside a load.
    UINT GetObjectSchema() const { return m_nObjectSchema; }
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    void Flush() {}
    void Close() {}

private:
    template <class T>
    CArchive& WriteValue(T v) {
        Write(&v, sizeof v);
        return *this;
    }
    template <class T>
    CArchive& ReadValue(T& v) {
        Read(&v, sizeof v);
        return *this;
    }
    CRuntimeClass* ReadClass(WORD tag, UINT* schema);
    CObject* ReadObject(const CRuntimeClass* requested, bool referenceAllowed);

    std::vector<BYTE>& m_bytes;
    size_t m_pos = 0;
    UINT m_nMode;
    UINT m_nObjectSchema = (UINT)-1;
    // Storing: index of each object and class written; loading: the records
    // read, by index (0 unused).
    std::map<const void*, DWORD> m_storeMap;
    struct Loaded {
        CObject* object;
        CRuntimeClass* cls;
        UINT schema;
    };
    std::vector<Loaded> m_loadArray;
    DWORD m_nextIndex = 1;
};
