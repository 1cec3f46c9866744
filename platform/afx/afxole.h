// OLE drag and drop as the class library wraps it: a data source that offers
// cached global memory blocks, the data object a receiver reads them
// through, a drop source and a drop target that turns the drop target
// interface into virtual calls on a window.
//
// The COM objects here live inside their C++ objects: their reference counts
// only count, and the C++ owner must outlive every use (a drag runs to its
// end inside DoDragDrop, so a data source on the stack is enough).
#pragma once
#include "platform/afx/afxhandle.h"
#include "platform/afx/afxwin.h"
#include <ole2.h>
#include <vector>

typedef DWORD DROPEFFECT;

// Initialises OLE for the calling thread once; FALSE when that failed.
BOOL AfxOleInit();

class COleDropSource;

class COleDataSource : public CCmdTarget {
public:
    COleDataSource();
    ~COleDataSource() override;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Offers the block in the format; the source owns it from now on (it is
    // freed when replaced, emptied or with the source). A receiver gets a
    // copy of it.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
    // Frees every cached block.
    void Empty();
    // Runs the modal drag loop of OLE with this data; the effect the target
    // chose, DROPEFFECT_NONE when the drag was cancelled or refused.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE,
                          const RECT* startRect = nullptr, COleDropSource* dropSource = nullptr);

    // The data object interface of the source (no reference added).
    IDataObject* GetDataObject() { return &m_xDataObject; }

private:
    struct Entry {
        CLIPFORMAT format;
        CGlobalMemory block;
    };
    std::vector<Entry> m_entries;
    const Entry* Find(CLIPFORMAT format) const;

    struct XDataObject : IDataObject {
        COleDataSource* owner;
        LONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
        STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&refs); }
        STDMETHODIMP_(ULONG) Release() override { return (ULONG)InterlockedDecrement(&refs); }
        STDMETHODIMP GetData(FORMATETC* fmt, STGMEDIUM* medium) override;
        STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
        STDMETHODIMP QueryGetData(FORMATETC* fmt) override;
        STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
        STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
        STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
            return OLE_E_ADVISENOTSUPPORTED;
        }
        STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
        STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    } m_xDataObject;
};

// The receiving side's view of a data object.
class COleDataObject {
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Takes the interface; with autoRelease the object releases it later.
    void Attach(IDataObject* data, BOOL autoRelease = TRUE);
    IDataObject* Detach();
    void Release();
    IDataObject* GetIDataObject() const { return m_lpDataObject; }

    BOOL IsDataAvailable(CLIPFORMAT format) const;
    // A global memory copy of the data, which the caller frees; null when the
    // format is not offered in global memory.
    HGLOBAL GetGlobalData(CLIPFORMAT format) const;

private:
    IDataObject* m_lpDataObject = nullptr;
    BOOL m_bAutoRelease = FALSE;
};

// The source side's answers during a drag: Escape cancels, releasing the
// button that started the drag drops, and the system's cursors are shown.
class COleDropSource : public CCmdTarget {
public:
    COleDropSource();
    virtual ~COleDropSource() = default;
    virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
    virtual SCODE GiveFeedback(DROPEFFECT effect);

    IDropSource* GetDropSource() { return &m_xDropSource; }

    // The mouse button that started the drag (MK_LBUTTON by default).
    DWORD m_dwButtonDrop = MK_LBUTTON;

private:
    struct XDropSource : IDropSource {
        COleDropSource* owner;
        LONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
        STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&refs); }
        STDMETHODIMP_(ULONG) Release() override { return (ULONG)InterlockedDecrement(&refs); }
        STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keyState) override;
        STDMETHODIMP GiveFeedback(DWORD effect) override;
    } m_xDropSource;
};

// Drop target of one window. The virtuals get the data wrapped in a
// COleDataObject and the point in the window's client coordinates.
class COleDropTarget : public CCmdTarget {
public:
    COleDropTarget();
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Registers the window with OLE (AfxOleInit first); FALSE when refused.
    BOOL Register(CWnd* wnd);
    void Revoke();
    CWnd* GetWindow() const { return m_pWnd; }

    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWnd* wnd) {}
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) { return FALSE; }

    // The drop target interface that OLE calls (no reference added); tests
    // and in-process senders may call it directly.
    IDropTarget* GetDropTarget() { return &m_xDropTarget; }

private:
    CWnd* m_pWnd = nullptr;
    HWND m_hWndRegistered = nullptr;
    COleDataObject m_dataObject;  // attached between enter and leave or drop
    DROPEFFECT m_lastEffect = DROPEFFECT_NONE;

    CPoint ClientPoint(POINTL pt) const;

    struct XDropTarget : IDropTarget {
        COleDropTarget* owner;
        LONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
        STDMETHODIMP_(ULONG) AddRef() override { return (ULONG)InterlockedIncrement(&refs); }
        STDMETHODIMP_(ULONG) Release() override { return (ULONG)InterlockedDecrement(&refs); }
        STDMETHODIMP DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
        STDMETHODIMP DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
        STDMETHODIMP DragLeave() override;
        STDMETHODIMP Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    } m_xDropTarget;
};
