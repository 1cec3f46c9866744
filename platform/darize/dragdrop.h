// The maker's control library: drag and drop. WDragDropTarget makes any
// window class a drop target by one data test and one drop handler;
// WDragSourceManager runs a drag of cached data and can let a drag end
// outside every target ("littering"), which then counts as a drop.
#pragma once
#include "platform/afx/afxole.h"

class WDragDropTarget {
public:
    WDragDropTarget();
    virtual ~WDragDropTarget();
    WDragDropTarget(const WDragDropTarget&) = delete;
    WDragDropTarget& operator=(const WDragDropTarget&) = delete;

    // Registers the window as a drop target (OLE is initialised first);
    // FALSE when that fails.
    BOOL Register(CWnd* wnd);
    void Revoke();
    BOOL IsRegistered() const { return m_target.GetWindow() != nullptr; }

    // Whether the offered data can be dropped here; nothing is by default.
    virtual BOOL IsDataAcceptable(COleDataObject* data) { return FALSE; }
    // Acceptable data gets DROPEFFECT_MOVE (DROPEFFECT_COPY with Ctrl held).
    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWnd* wnd) {}
    // The drop of acceptable data; TRUE when it was taken. The default takes it.
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) { return TRUE; }

    // The target's interface as OLE sees it (no reference added).
    IDropTarget* GetDropTarget() { return m_target.GetDropTarget(); }

private:
    struct Target : COleDropTarget {
        WDragDropTarget* owner = nullptr;
        DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override {
            return owner->OnDragEnter(wnd, data, keyState, point);
        }
        DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override {
            return owner->OnDragOver(wnd, data, keyState, point);
        }
        void OnDragLeave(CWnd* wnd) override { owner->OnDragLeave(wnd); }
        BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    } m_target;
};

// The status of a finished drag (WDragSourceManager::DoDragDrop).
enum : int {
    DRAG_STATUS_CANCELLED = -1,  // Escape, or no target took it without littering
    DRAG_STATUS_LITTERED = 0,    // ended where no target took it, littering on
    // otherwise the effect the target chose: DROPEFFECT_COPY 1, DROPEFFECT_MOVE 2
};

class WDragSourceManager : public COleDropSource {
public:
    // Mode 0 turns littering off; any other mode lets a drag that ends where
    // no target takes it end as DRAG_STATUS_LITTERED. Flag 1 shows the litter
    // cursor while the pointer is over no willing target.
    void SetLittering(int mode, int flags) {
        m_nLitterMode = mode;
        m_nLitterFlags = flags;
    }
    int GetLitteringMode() const { return m_nLitterMode; }
    int GetLitteringFlags() const { return m_nLitterFlags; }
    void SetLitterCursor(HCURSOR cursor) { m_hLitterCursor = cursor; }
    HCURSOR GetLitterCursor() const { return m_hLitterCursor; }

    // The data of the next drag; emptied when a drag ends.
    COleDataSource& GetDataSource() { return m_dataSource; }
    // Runs the drag with the cached data: a DRAG_STATUS_ value or the effect.
    // Littering is reset to off afterwards.
    int DoDragDrop(DROPEFFECT allowed, DWORD button = MK_LBUTTON);
    BOOL IsDragging() const { return m_bDragging; }

    SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    SCODE GiveFeedback(DROPEFFECT effect) override;

    // How a drag's end is counted from how it ended: the effect chosen
    // (DROPEFFECT_NONE when none) and whether the button was released
    // (rather than Escape pressed).
    int StatusOf(DROPEFFECT effect, BOOL released) const;

private:
    COleDataSource m_dataSource;
    int m_nLitterMode = 0;
    int m_nLitterFlags = 0;
    HCURSOR m_hLitterCursor = nullptr;
    BOOL m_bDragging = FALSE;
    BOOL m_bReleased = FALSE;
};
