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
