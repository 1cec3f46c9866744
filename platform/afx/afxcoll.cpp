#include "platform/afx/afxcoll.h"

BOOL CMapStringToPtr::Lookup(const char* key, void*& value) const {
    auto it = m_.find(CString(key));
    if (it == m_.end()) return FALSE;
    value = it->second;
    return TRUE;
}

// A position is the address of the next entry, not its index: callers remove
// the entry just visited while they walk, which would shift every index after it.
namespace {
typedef std::map<CString, void*>::value_type Entry;
POSITION ToPosition(const Entry& e) { return reinterpret_cast<POSITION>(const_cast<Entry*>(&e)); }
}  // namespace

POSITION CMapStringToPtr::GetStartPosition() const { return m_.empty() ? nullptr : ToPosition(*m_.begin()); }

void CMapStringToPtr::GetNextAssoc(POSITION& pos, CString& key, void*& value) const {
    if (!pos) return;
    const Entry* e = reinterpret_cast<const Entry*>(pos);
    auto next = m_.upper_bound(e->first);
    key = e->first;
    value = e->second;
    pos = next == m_.end() ? nullptr : ToPosition(*next);
}

// ---------------------------------------------------------------------------
// Object and value arrays

void CObArray::SerializeOf(CArchive& ar, const CRuntimeClass* elementClass) {
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD)v_.size());
        for (CObject* obj : v_) ar.WriteObject(obj);
        return;
    }
    v_.clear();
    DWORD n = ar.ReadCount();
    try {
        // Grown as the objects come: a forged count makes nothing in advance.
        // An element that refers to an object loaded before (in this array or
        // anywhere else in the archive) would be owned twice by whoever owns
        // the elements, and deleted here on a failure: refused.
        for (DWORD i = 0; i < n; ++i) v_.push_back(ar.ReadNewObject(elementClass));
    } catch (...) {
        for (CObject* obj : v_) delete obj;
        v_.clear();
        throw;
    }
}

void CDWordArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount((DWORD)v_.size());
        for (DWORD d : v_) ar << d;
        return;
    }
    v_.clear();
    DWORD n = ar.ReadCount();
    if ((size_t)n * 4 > ar.Remaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
    v_.resize(n);
    for (DWORD& d : v_) ar >> d;
}
