/*
 * Connects OLE drag and drop to overridable handlers on the target side and turns a drag's outcome
 * into one status on the source side. The inner Target passes OLE's calls to its owner, where one
 * data test decides both the feedback and the drop. On the source side, DoDragDrop blocks while
 * OLE calls QueryContinueDrag and GiveFeedback on the same object, and StatusOf then combines the
 * effect with the release noted on the way.
 */
#include "platform/darize/dragdrop.h"

WDragDropTarget::WDragDropTarget() { m_target.owner = this; }

WDragDropTarget::~WDragDropTarget() { m_target.Revoke(); }

BOOL WDragDropTarget::Register(CWnd* wnd) { return m_target.Register(wnd); }

void WDragDropTarget::Revoke() { m_target.Revoke(); }

DROPEFFECT WDragDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
    return OnDragOver(wnd, data, keyState, point);
}

DROPEFFECT WDragDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint) {
    if (!IsDataAcceptable(data)) return DROPEFFECT_NONE;
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL WDragDropTarget::Target::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
    // The data is tested again at the drop: the drop is what acts on it.
    if (!owner->IsDataAcceptable(data)) return FALSE;
    return owner->OnDrop(wnd, data, effect, point);
}

int WDragSourceManager::DoDragDrop(DROPEFFECT allowed, DWORD button) {
    m_bDragging = TRUE;
    m_bReleased = FALSE;
    m_dwButtonDrop = button;
    DROPEFFECT effect = m_dataSource.DoDragDrop(allowed, nullptr, this);
    // The status is worked out before the littering mode is cleared below, because StatusOf reads
    // it.
    int status = StatusOf(effect, m_bReleased);
    m_bDragging = FALSE;
    m_dataSource.Empty();
    m_nLitterMode = 0;
    m_nLitterFlags = 0;
    return status;
}

int WDragSourceManager::StatusOf(DROPEFFECT effect, BOOL released) const {
    if (effect != DROPEFFECT_NONE) return (int)effect;
    // With no effect and the button released, mode 1 gives 0 and mode 0 gives -1; after Escape the
    // result is -1 in either mode.
    return released && m_nLitterMode ? DRAG_STATUS_LITTERED : DRAG_STATUS_CANCELLED;
}

SCODE WDragSourceManager::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    SCODE sc = COleDropSource::QueryContinueDrag(escapePressed, keyState);
    if (sc == DRAGDROP_S_DROP) m_bReleased = TRUE;
    return sc;
}

SCODE WDragSourceManager::GiveFeedback(DROPEFFECT effect) {
    if (effect == DROPEFFECT_NONE && m_nLitterMode && (m_nLitterFlags & 1) && m_hLitterCursor) {
        ::SetCursor(m_hLitterCursor);
        return S_OK;
    }
    return COleDropSource::GiveFeedback(effect);
}
