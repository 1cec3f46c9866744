#include "platform/afx/afxole.h"
#include <cstring>

BOOL AfxOleInit() {
    static thread_local int state = 0;  // 0 not tried, 1 done, -1 failed
    if (!state) state = SUCCEEDED(::OleInitialize(nullptr)) ? 1 : -1;
    return state > 0;
}

namespace {
HGLOBAL CopyGlobal(HGLOBAL block) {
    SIZE_T n = ::GlobalSize(block);
    CGlobalLock src(block);
    if (!src) return nullptr;
    CLockedGlobal copy(CGlobalMemory(::GlobalAlloc(GMEM_MOVEABLE, n ? n : 1)));
    if (!copy.Data()) return nullptr;
    memcpy(copy.Data(), src.Data(), n);
    return copy.Release();
}
}  // namespace

// ---------------------------------------------------------------------------
// COleDataSource

COleDataSource::COleDataSource() { m_xDataObject.owner = this; }

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
    for (Entry& e : m_entries) {
        if (e.format == format) {
            e.block.Reset(block);
            return;
        }
    }
    m_entries.push_back({format, CGlobalMemory(block)});
}

void COleDataSource::Empty() { m_entries.clear(); }

const COleDataSource::Entry* COleDataSource::Find(CLIPFORMAT format) const {
    for (const Entry& e : m_entries)
        if (e.format == format) return &e;
    return nullptr;
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, const RECT*, COleDropSource* dropSource) {
    if (!AfxOleInit()) return DROPEFFECT_NONE;
    COleDropSource defaultSource;
    COleDropSource* source = dropSource ? dropSource : &defaultSource;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = ::DoDragDrop(&m_xDataObject, source->GetDropSource(), allowed, &effect);
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

STDMETHODIMP COleDataSource::XDataObject::QueryInterface(REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP COleDataSource::XDataObject::GetData(FORMATETC* fmt, STGMEDIUM* medium) {
    if (!fmt || !medium) return E_INVALIDARG;
    HRESULT q = QueryGetData(fmt);
    if (q != S_OK) return q;
    HGLOBAL copy = CopyGlobal(owner->Find(fmt->cfFormat)->block.Get());
    if (!copy) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP COleDataSource::XDataObject::QueryGetData(FORMATETC* fmt) {
    if (!fmt) return E_INVALIDARG;
    if (!owner->Find(fmt->cfFormat)) return DV_E_FORMATETC;
    if (!(fmt->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (fmt->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return S_OK;
}

STDMETHODIMP COleDataSource::XDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

// ---------------------------------------------------------------------------
// COleDataObject

void COleDataObject::Attach(IDataObject* data, BOOL autoRelease) {
    Release();
    m_lpDataObject = data;
    m_bAutoRelease = autoRelease;
}

IDataObject* COleDataObject::Detach() {
    IDataObject* d = m_lpDataObject;
    m_lpDataObject = nullptr;
    m_bAutoRelease = FALSE;
    return d;
}

void COleDataObject::Release() {
    if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
    m_lpDataObject = nullptr;
    m_bAutoRelease = FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
    if (!m_lpDataObject) return FALSE;
    FORMATETC fmt{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return m_lpDataObject->QueryGetData(&fmt) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
    if (!m_lpDataObject) return nullptr;
    FORMATETC fmt{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (m_lpDataObject->GetData(&fmt, &medium) != S_OK) return nullptr;
    if (medium.tymed != TYMED_HGLOBAL) {
        ::ReleaseStgMedium(&medium);
        return nullptr;
    }
    if (!medium.pUnkForRelease) return medium.hGlobal;
    // The provider keeps the block: the caller gets a copy of its own.
    HGLOBAL copy = CopyGlobal(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return copy;
}

// ---------------------------------------------------------------------------
// COleDropSource

COleDropSource::COleDropSource() { m_xDropSource.owner = this; }

SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (!(keyState & m_dwButtonDrop)) return DRAGDROP_S_DROP;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

STDMETHODIMP COleDropSource::XDropSource::QueryInterface(REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
        *out = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP COleDropSource::XDropSource::QueryContinueDrag(BOOL escape, DWORD keyState) {
    try {
        return owner->QueryContinueDrag(escape, keyState);
    } catch (...) {
        AfxDeleteCaughtException();
        return DRAGDROP_S_CANCEL;
    }
}

STDMETHODIMP COleDropSource::XDropSource::GiveFeedback(DWORD effect) {
    try {
        return owner->GiveFeedback(effect);
    } catch (...) {
        AfxDeleteCaughtException();
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
}

// ---------------------------------------------------------------------------
// COleDropTarget

COleDropTarget::COleDropTarget() { m_xDropTarget.owner = this; }

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* wnd) {
    if (!wnd || !wnd->m_hWnd || !AfxOleInit()) return FALSE;
    Revoke();
    if (FAILED(::RegisterDragDrop(wnd->m_hWnd, &m_xDropTarget))) return FALSE;
    m_pWnd = wnd;
    m_hWndRegistered = wnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (m_hWndRegistered) {
        if (::IsWindow(m_hWndRegistered)) ::RevokeDragDrop(m_hWndRegistered);
        m_hWndRegistered = nullptr;
    }
    m_dataObject.Release();
    m_pWnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
    return DROPEFFECT_NONE;
}

CPoint COleDropTarget::ClientPoint(POINTL pt) const {
    POINT p{pt.x, pt.y};
    if (m_pWnd && m_pWnd->m_hWnd) ::ScreenToClient(m_pWnd->m_hWnd, &p);
    return CPoint(p.x, p.y);
}

STDMETHODIMP COleDropTarget::XDropTarget::QueryInterface(REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// No C++ exception goes back into OLE: a throwing handler refuses the drop.
STDMETHODIMP COleDropTarget::XDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt,
                                                    DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    COleDropTarget* t = owner;
    if (data) data->AddRef();
    t->m_dataObject.Attach(data, TRUE);
    try {
        t->m_lastEffect = t->OnDragEnter(t->m_pWnd, &t->m_dataObject, keyState, t->ClientPoint(pt)) & *effect;
    } catch (...) {
        AfxDeleteCaughtException();
        t->m_lastEffect = DROPEFFECT_NONE;
    }
    *effect = t->m_lastEffect;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    COleDropTarget* t = owner;
    try {
        t->m_lastEffect =
            t->m_dataObject.GetIDataObject()
                ? t->OnDragOver(t->m_pWnd, &t->m_dataObject, keyState, t->ClientPoint(pt)) & *effect
                : DROPEFFECT_NONE;
    } catch (...) {
        AfxDeleteCaughtException();
        t->m_lastEffect = DROPEFFECT_NONE;
    }
    *effect = t->m_lastEffect;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragLeave() {
    COleDropTarget* t = owner;
    try {
        t->OnDragLeave(t->m_pWnd);
    } catch (...) {
        AfxDeleteCaughtException();
    }
    t->m_dataObject.Release();
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    COleDropTarget* t = owner;
    if (data) data->AddRef();
    t->m_dataObject.Attach(data, TRUE);
    DROPEFFECT chosen = DROPEFFECT_NONE;
    try {
        // The effect of the last answer, as far as the source allows it.
        chosen = t->OnDragOver(t->m_pWnd, &t->m_dataObject, keyState, t->ClientPoint(pt)) & *effect;
        if (chosen && !t->OnDrop(t->m_pWnd, &t->m_dataObject, chosen, t->ClientPoint(pt)))
            chosen = DROPEFFECT_NONE;
    } catch (...) {
        AfxDeleteCaughtException();
        chosen = DROPEFFECT_NONE;
    }
    t->m_dataObject.Release();
    *effect = chosen;
    return S_OK;
}
