// The class library's collections, as far as the programs use them.
#pragma once
#include "platform/afx/afxstr.h"
#include <map>
#include <vector>

// A position in a map walk: an opaque cursor, null at the end.
typedef struct __POSITION {
    int unused;
} * POSITION;

class CStringArray {
public:
    int GetSize() const { return (int)v_.size(); }
    int GetCount() const { return (int)v_.size(); }
    int GetUpperBound() const { return (int)v_.size() - 1; }
    bool IsEmpty() const { return v_.empty(); }
    void SetSize(int n) { v_.resize(n > 0 ? (size_t)n : 0); }
    const CString& GetAt(int i) const { return v_.at((size_t)i); }
    CString& ElementAt(int i) { return v_.at((size_t)i); }
    void SetAt(int i, const char* s) { v_.at((size_t)i) = s; }
    const CString& operator[](int i) const { return v_.at((size_t)i); }
    CString& operator[](int i) { return v_.at((size_t)i); }
    int Add(const char* s) {
        v_.emplace_back(s);
        return (int)v_.size() - 1;
    }
    void InsertAt(int i, const char* s) { v_.insert(v_.begin() + i, CString(s)); }
    void RemoveAt(int i, int count = 1) { v_.erase(v_.begin() + i, v_.begin() + i + count); }
    void RemoveAll() { v_.clear(); }
    void Copy(const CStringArray& other) { v_ = other.v_; }

private:
    std::vector<CString> v_;
};

class CPtrArray {
public:
    int GetSize() const { return (int)v_.size(); }
    void* GetAt(int i) const { return v_.at((size_t)i); }
    void SetAt(int i, void* p) { v_.at((size_t)i) = p; }
    void* operator[](int i) const { return v_.at((size_t)i); }
    int Add(void* p) {
        v_.push_back(p);
        return (int)v_.size() - 1;
    }
    void InsertAt(int i, void* p) { v_.insert(v_.begin() + i, p); }
    void RemoveAt(int i, int count = 1) { v_.erase(v_.begin() + i, v_.begin() + i + count); }
    void RemoveAll() { v_.clear(); }

private:
    std::vector<void*> v_;
};

// Map from text to pointer; keys compare case-sensitively. The block size of
// the class library's map only tunes its allocator and is kept for callers.
class CMapStringToPtr {
public:
    explicit CMapStringToPtr(int blockSize = 10) : blockSize_(blockSize) {}
    int GetCount() const { return (int)m_.size(); }
    int GetSize() const { return (int)m_.size(); }
    bool IsEmpty() const { return m_.empty(); }
    BOOL Lookup(const char* key, void*& value) const;
    void SetAt(const char* key, void* value) { m_[CString(key)] = value; }
    void*& operator[](const char* key) { return m_[CString(key)]; }
    BOOL RemoveKey(const char* key) { return m_.erase(CString(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_.clear(); }
    POSITION GetStartPosition() const;
    // Walks the map in key order; pos becomes null after the last entry.
    // The entry just visited may be removed before the next step.
    void GetNextAssoc(POSITION& pos, CString& key, void*& value) const;
    int GetBlockSize() const { return blockSize_; }

private:
    std::map<CString, void*> m_;
    int blockSize_;
};
