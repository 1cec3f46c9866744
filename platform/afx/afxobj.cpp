#include "platform/afx/afxobj.h"
#include <algorithm>
#include <cstring>
#include <memory>

CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

namespace {
std::vector<CRuntimeClass*>& classList() {
    static std::vector<CRuntimeClass*> list;
    return list;
}

enum : WORD { kNullTag = 0, kBigObjectTag = 0x7FFF, kClassTag = 0x8000, kNewClassTag = 0xFFFF };
}  // namespace

void AfxRegisterRuntimeClass(CRuntimeClass* cls) {
    auto& list = classList();
    if (cls && std::find(list.begin(), list.end(), cls) == list.end()) list.push_back(cls);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
        if (c == base) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* name) {
    if (!name) return nullptr;
    for (CRuntimeClass* c : classList())
        if (strcmp(c->m_lpszClassName, name) == 0) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------

void AfxDeleteCaughtException() {
    try {
        throw;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

void AfxThrowArchiveException(int cause) { throw new CArchiveException(cause); }

// ---------------------------------------------------------------------------

CArchive::CArchive(std::vector<BYTE>& bytes, UINT mode) : m_bytes(bytes), m_nMode(mode) {
    m_loadArray.push_back({nullptr, nullptr, 0});
}

void CArchive::Write(const void* data, UINT n) {
    if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
    const BYTE* p = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
}

void CArchive::Read(void* data, UINT n) {
    if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
    if (n > Remaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
    memcpy(data, m_bytes.data() + m_pos, n);
    m_pos += n;
}

CArchive& CArchive::operator<<(const CString& s) {
    DWORD n = (DWORD)s.GetLength();
    if (n < 0xFF) {
        *this << (BYTE)n;
    } else {
        *this << (BYTE)0xFF;
        if (n < 0xFFFF) {
            *this << (WORD)n;
        } else {
            *this << (WORD)0xFFFF;
            *this << n;
        }
    }
    Write(s.GetString(), n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s) {
    BYTE b;
    *this >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        n = w;
        if (w == 0xFFFF) *this >> n;
    }
    // The length is checked against what is left before anything is made of it.
    if (n > Remaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
    s = CString(reinterpret_cast<const char*>(m_bytes.data() + m_pos), (int)n);
    m_pos += n;
    return *this;
}

void CArchive::WriteCount(DWORD count) {
    if (count < 0xFFFF) {
        *this << (WORD)count;
    } else {
        *this << (WORD)0xFFFF;
        *this << count;
    }
}

DWORD CArchive::ReadCount() {
    WORD w;
    *this >> w;
    if (w != 0xFFFF) return w;
    DWORD d;
    *this >> d;
    return d;
}

void CArchive::WriteObject(const CObject* obj) {
    if (!obj) {
        *this << (WORD)kNullTag;
        return;
    }
    auto seen = m_storeMap.find(obj);
    if (seen != m_storeMap.end()) {
        // Indices past the small tags would need the wide form, which these
        // archives never reach; refuse rather than write a wrong reference.
        if (seen->second >= kBigObjectTag) AfxThrowArchiveException(CArchiveException::badIndex);
        *this << (WORD)seen->second;
        return;
    }
    CRuntimeClass* cls = obj->GetRuntimeClass();
    if (cls->m_wSchema == 0xFFFF) AfxThrowArchiveException(CArchiveException::badClass);
    auto known = m_storeMap.find(cls);
    if (known != m_storeMap.end()) {
        if (known->second >= kBigObjectTag) AfxThrowArchiveException(CArchiveException::badIndex);
        *this << (WORD)(kClassTag | known->second);
    } else {
        *this << (WORD)kNewClassTag;
        *this << (WORD)(cls->m_wSchema & 0xFFFF);
        WORD n = (WORD)strlen(cls->m_lpszClassName);
        *this << n;
        Write(cls->m_lpszClassName, n);
        m_storeMap[cls] = m_nextIndex++;
    }
    m_storeMap[obj] = m_nextIndex++;
    const_cast<CObject*>(obj)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(WORD tag, UINT* schema) {
    if (tag == kNewClassTag) {
        WORD wSchema, n;
        *this >> wSchema >> n;
        if (n >= 64) AfxThrowArchiveException(CArchiveException::badClass);
        if (n > Remaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
        std::string name(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
        m_pos += n;
        CRuntimeClass* cls = CRuntimeClass::FromName(name.c_str());
        if (!cls) AfxThrowArchiveException(CArchiveException::badClass);
        *schema = wSchema;
        m_loadArray.push_back({nullptr, cls, wSchema});
        ++m_nextIndex;
        return cls;
    }
    DWORD index = tag & ~kClassTag;
    if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls || m_loadArray[index].object)
        AfxThrowArchiveException(CArchiveException::badIndex);
    *schema = m_loadArray[index].schema;
    return m_loadArray[index].cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) { return ReadObject(requested, true); }

CObject* CArchive::ReadNewObject(const CRuntimeClass* requested) { return ReadObject(requested, false); }

CObject* CArchive::ReadObject(const CRuntimeClass* requested, bool referenceAllowed) {
    WORD tag;
    *this >> tag;
    if (tag == kNullTag) return nullptr;
    if (!(tag & kClassTag)) {
        // A reference to an object loaded before in this archive.
        if (!referenceAllowed || tag == kBigObjectTag || tag >= m_loadArray.size() ||
            !m_loadArray[tag].object)
            AfxThrowArchiveException(CArchiveException::badIndex);
        CObject* obj = m_loadArray[tag].object;
        if (requested && !obj->IsKindOf(requested)) AfxThrowArchiveException(CArchiveException::badClass);
        return obj;
    }
    UINT schema = 0;
    CRuntimeClass* cls = ReadClass(tag, &schema);
    if (!cls->m_pfnCreateObject || (requested && !cls->IsDerivedFrom(requested)))
        AfxThrowArchiveException(CArchiveException::badClass);
    if (!(cls->m_wSchema & VERSIONABLE_SCHEMA) && schema != (cls->m_wSchema & 0xFFFF))
        AfxThrowArchiveException(CArchiveException::badSchema);
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj) AfxThrowArchiveException(CArchiveException::badClass);
    size_t slot = m_loadArray.size();
    m_loadArray.push_back({obj.get(), cls, schema});
    ++m_nextIndex;
    UINT outer = m_nObjectSchema;
    m_nObjectSchema = schema;
    try {
        obj->Serialize(*this);
    } catch (...) {
        m_loadArray[slot].object = nullptr;
        m_nObjectSchema = outer;
        throw;
    }
    m_nObjectSchema = outer;
    return obj.release();
}
