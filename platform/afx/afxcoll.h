// The class library's collections, as far as the programs use them.
#pragma once
#include "platform/afx/afxobj.h"
#include "platform/afx/afxstr.h"
#include <map>
#include <stdexcept>
#include <type_traits>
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

namespace afx_detail {
// The arrays of values below: a vector with the class library's names.
// Indices out of range throw std::out_of_range rather than reach memory.
template <class T>
class ValueArray {
public:
    int GetSize() const { return (int)v_.size(); }
    int GetCount() const { return (int)v_.size(); }
    int GetUpperBound() const { return (int)v_.size() - 1; }
    bool IsEmpty() const { return v_.empty(); }
    void SetSize(int n) { v_.resize(n > 0 ? (size_t)n : 0); }
    T GetAt(int i) const { return v_.at((size_t)i); }
    T& ElementAt(int i) { return v_.at((size_t)i); }
    void SetAt(int i, T value) { v_.at((size_t)i) = value; }
    // Grows the array (new elements zero) to hold index i.
    void SetAtGrow(int i, T value) {
        if (i < 0) throw std::out_of_range("SetAtGrow");
        if ((size_t)i >= v_.size()) v_.resize((size_t)i + 1);
        v_[(size_t)i] = value;
    }
    T operator[](int i) const { return v_.at((size_t)i); }
    T& operator[](int i) { return v_.at((size_t)i); }
    int Add(T value) {
        v_.push_back(value);
        return (int)v_.size() - 1;
    }
    void InsertAt(int i, T value, int count = 1) {
        if (i < 0 || (size_t)i > v_.size()) throw std::out_of_range("InsertAt");
        v_.insert(v_.begin() + i, (size_t)(count > 0 ? count : 0), value);
    }
    void RemoveAt(int i, int count = 1) {
        if (i < 0 || count < 0 || (size_t)i + (size_t)count > v_.size()) throw std::out_of_range("RemoveAt");
        v_.erase(v_.begin() + i, v_.begin() + i + count);
    }
    void RemoveAll() { v_.clear(); }
    void Copy(const ValueArray& other) { v_ = other.v_; }
    int Append(const ValueArray& other) {
        int first = (int)v_.size();
        v_.insert(v_.end(), other.v_.begin(), other.v_.end());
        return first;
    }

protected:
    std::vector<T> v_;
};
}  // namespace afx_detail

// Array of object pointers; it does not own them. Serialize stores the count
// and each object with its class record; loading reads objects of any
// recorded class (SerializeOf narrows that to one class and its subclasses),
// each one new: a reference to an object loaded before fails the load.
class CObArray : public afx_detail::ValueArray<CObject*> {
public:
    void Serialize(CArchive& ar) { SerializeOf(ar, RUNTIME_CLASS(CObject)); }
    // Loading replaces the contents; objects loaded before a failure are
    // deleted and the array left empty.
    void SerializeOf(CArchive& ar, const CRuntimeClass* elementClass);
};

class CDWordArray : public afx_detail::ValueArray<DWORD> {
public:
    // The count, then each element as a DWORD.
    void Serialize(CArchive& ar);
};

// A pointer array with typed access over CPtrArray or CObArray. Over a
// CObArray, Serialize loads only objects of the element type's class or its
// subclasses (a record naming any other class fails the load).
template <class BASE, class TYPE>
class CTypedPtrArray : public BASE {
public:
    TYPE GetAt(int i) const { return static_cast<TYPE>(BASE::GetAt(i)); }
    TYPE operator[](int i) const { return static_cast<TYPE>(BASE::GetAt(i)); }
    void SetAt(int i, TYPE p) { BASE::SetAt(i, p); }
    int Add(TYPE p) { return BASE::Add(p); }
    void InsertAt(int i, TYPE p) { BASE::InsertAt(i, p); }
    int GetCount() const { return BASE::GetSize(); }
    int GetUpperBound() const { return BASE::GetSize() - 1; }
    bool IsEmpty() const { return BASE::GetSize() == 0; }
    // The index of p, or -1.
    int Find(TYPE p) const {
        for (int i = 0; i < BASE::GetSize(); ++i)
            if (GetAt(i) == p) return i;
        return -1;
    }
    void Serialize(CArchive& ar) { BASE::SerializeOf(ar, std::remove_pointer_t<TYPE>::GetThisClass()); }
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

// Doubly linked list of pointers. A position is the address of an entry's
// node, so it stays valid while other entries are added or removed; removing
// an entry makes only its own position invalid.
class CPtrList {
public:
    explicit CPtrList(int blockSize = 10) : blockSize_(blockSize) {}
    ~CPtrList() { RemoveAll(); }
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    void*& GetHead() { return head_->data; }
    void* GetHead() const { return head_->data; }
    void*& GetTail() { return tail_->data; }
    void* GetTail() const { return tail_->data; }

    POSITION AddHead(void* p) { return InsertBefore(ToPosition(head_), p); }
    POSITION AddTail(void* p) { return InsertAfter(ToPosition(tail_), p); }
    void* RemoveHead() { return Take(head_); }
    void* RemoveTail() { return Take(tail_); }
    void RemoveAll() {
        while (head_) Take(head_);
    }

    POSITION GetHeadPosition() const { return ToPosition(head_); }
    POSITION GetTailPosition() const { return ToPosition(tail_); }
    // The entry at pos; pos moves to the next (previous) one, null past the end.
    void*& GetNext(POSITION& pos) { return Step(pos, &Node::next)->data; }
    void* GetNext(POSITION& pos) const { return Step(pos, &Node::next)->data; }
    void*& GetPrev(POSITION& pos) { return Step(pos, &Node::prev)->data; }
    void* GetPrev(POSITION& pos) const { return Step(pos, &Node::prev)->data; }
    void*& GetAt(POSITION pos) { return FromPosition(pos)->data; }
    void* GetAt(POSITION pos) const { return FromPosition(pos)->data; }
    void SetAt(POSITION pos, void* p) { FromPosition(pos)->data = p; }
    void RemoveAt(POSITION pos) { Take(FromPosition(pos)); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, void* p) {
        Node* at = FromPosition(pos);
        Node* n = at ? new Node{p, at->prev, at} : new Node{p, nullptr, head_};
        Link(n);
        return ToPosition(n);
    }
    POSITION InsertAfter(POSITION pos, void* p) {
        Node* at = FromPosition(pos);
        Node* n = at ? new Node{p, at, at->next} : new Node{p, tail_, nullptr};
        Link(n);
        return ToPosition(n);
    }
    // The first entry holding p, searching after startAfter (from the head
    // when null); null when none.
    POSITION Find(void* p, POSITION startAfter = nullptr) const {
        Node* n = startAfter ? FromPosition(startAfter)->next : head_;
        for (; n; n = n->next)
            if (n->data == p) return ToPosition(n);
        return nullptr;
    }
    // The entry at index (0 = head); null past the end.
    POSITION FindIndex(int index) const {
        if (index < 0) return nullptr;
        Node* n = head_;
        while (n && index-- > 0) n = n->next;
        return ToPosition(n);
    }
    int GetBlockSize() const { return blockSize_; }

private:
    struct Node {
        void* data;
        Node* prev;
        Node* next;
    };
    static POSITION ToPosition(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* FromPosition(POSITION pos) { return reinterpret_cast<Node*>(pos); }
    // The node at pos; pos moves along link (next or prev) to its neighbour.
    static Node* Step(POSITION& pos, Node* Node::*link) {
        Node* n = FromPosition(pos);
        pos = ToPosition(n->*link);
        return n;
    }
    // Puts n between its prev and next, which are already set.
    void Link(Node* n) {
        (n->prev ? n->prev->next : head_) = n;
        (n->next ? n->next->prev : tail_) = n;
        ++count_;
    }
    void* Take(Node* n) {
        (n->prev ? n->prev->next : head_) = n->next;
        (n->next ? n->next->prev : tail_) = n->prev;
        void* p = n->data;
        delete n;
        --count_;
        return p;
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
    int blockSize_;
};
