// The group window: a dockable panel that shows one of its roll-ups at a
// time under its own small caption with pin, roll-up and close buttons, an
// optional tree of its roll-ups, a context menu, docking at a side of its
// frame, dragging onto other groups and storage through the archive.
#pragma once

#include <vector>

#include "shared/panels/grouptree.h"
#include "shared/panels/grouplayout.h"
#include "shared/dialogs/wdialog.h"

class WRollup;
class WRollupManager;

// Fills the left and top bands (widths cx and cy) of rect with first and the
// right and bottom ones with second.
void DrawFrameRect(HDC dc, const RECT& rect, int cx, int cy, HBRUSH first, HBRUSH second);
// Fills the four bands with brush or, raised, draws them as the frame of a
// raised button in its own white, light grey, dark grey and black.
void DrawFrameBand(HDC dc, const RECT& rect, int cx, int cy, HBRUSH brush, BOOL raised);

class WGroup : public WDialog, public WDragDropTarget {
    DECLARE_SERIAL(WGroup)

public:
    WGroup();
    explicit WGroup(WRollupManager* manager);
    ~WGroup() override;

    void Serialize(CArchive& ar) override;
    // The window rectangle around a client rectangle, by the group's frame.
    void CalcWindowRect(LPRECT r, UINT adjustType = 0) override;

    // Makes the group's window unless it has one (template IDD_GROUP, the
    // manager's frame as parent); 0 when that fails.
    static BOOL CreateWindowFor(WGroup* group, BOOL immediate);

    void SetName(const char* name);
    const CString& Name() const { return m_name; }
    void SetActive(WRollup* rollup);
    WRollup* Active() const { return m_active; }
    // The active roll-up, or the first when none is (null without roll-ups).
    WRollup* ActiveOrFirst();
    BOOL CanClose(BOOL all);
    void AddRollupItems(CMenu* menu);
    // The context menu (menu IDM_GROUP, its first popup fitted to the group's
    // state) before the active roll-up sees it; the caller destroys it.
    HMENU LoadContextMenu();
    void FillTree();

    WRollup* FindRollup(int id) const;
    void AddRollup(WRollup* rollup);
    void RemoveRollup(WRollup* rollup);
    void TakeRollups(WGroup* other);
    void OpenRollup(WRollup* rollup, DWORD parameter, BOOL show);
    void Layout(WRollup* rollup);
    void RollUp(BOOL immediate);
    void AnimateHeight(int target);

    // Drop target.
    BOOL IsDataAcceptable(COleDataObject* data) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    void DropRollup(WRollup* rollup);
    void DropGroup(WGroup* other);
    void SplitAt(int x, int y, WRollup* rollup);
    BOOL StartDrag();

    // The drag data of this group's manager for an object of it.
    RollupDragRecord DragRecordFor(const void* item) const;

    // Deletes the group once the handler running now has returned: a group
    // deleted inside its own drag or button handler would run on freed
    // memory. The result is the same as deleting at once.
    void DeleteLater();

    int RollupCount() const { return (int)m_rollups.size(); }
    WRollup* RollupAt(int i) const { return m_rollups[i]; }
    WRollupManager* Manager() const { return m_manager; }
    void SetManager(WRollupManager* manager) { m_manager = manager; }
    WGroupTreeCtrl& Tree() { return m_tree; }

    // The caption objects shared by all groups.
    static void MakeCaptionObjects();
    static void DeleteCaptionObjects();
    static int CaptionHeight();
    static const RECT& CaptionRect();
    // Takes the caption rectangle from this group when it is still empty.
    void EnsureCaptionRect() const;
    static int ButtonWidth();
    static HFONT CaptionFont();
    // The caption font's parameters, as LoadCaptionFont makes them.
    static void LoadCaptionFont(LOGFONTA* font);
    // The flag shared by all groups: a drop moved something.
    static BOOL& DroppedFlag();

    // Fields (the manager and the tests read them).
    int m_groupId = 0;
    int m_firstWord = 0;
    BOOL m_open = FALSE;
    int m_spareFlag = 1;
    BOOL m_rolledUp = TRUE;
    int m_spareWord = 0;
    BOOL m_docked = FALSE;
    BOOL m_treeMode = FALSE;
    BOOL m_pinned = TRUE;
    int m_dockSide = 1;
    RECT m_clientSize{};
    BOOL m_deleteRollups = TRUE;
    CWnd* m_commandTarget = nullptr;
    RECT m_startPosition{};
    RECT m_savedRect{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCloseGroup();
    void OnDestroyGroup();
    void OnRollUpCommand();
    void OnUnrollCommand();
    void OnDockCommand();
    void OnSplitCommand();
    void OnHelpCommand();
    void OnContextMenuAt(CPoint point);
    void OnActivateGroup(UINT state);
    void OnSizeGroup();
    BOOL OnSysCommandGroup(UINT command, LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnTreeSelChanged();
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(LPARAM lParam);
    void OnNcButtonDown(UINT hit, CPoint point, BOOL alt);
    void OnMouseMoveCaptured(CPoint point);
    void OnButtonUpCaptured(CPoint point);
    void PaintFrame();
    GroupFrameMetrics FrameMetrics() const;
    void SaveWindowRect();
    void ReturnFocusToFrame();
    void ArrangeSide();
    BOOL DragSelf();
    // Deletes the group when a deletion waits and no handler of it runs.
    void FinishPendingDelete();

    WRollupManager* m_manager = nullptr;
    std::vector<WRollup*> m_rollups;
    WRollup* m_active = nullptr;
    CString m_name;
    WGroupTreeCtrl m_tree;
    BOOL m_activeCaption = FALSE;
    BOOL m_captured = FALSE;
    BOOL m_pressed[3] = {};  // by GroupCaptionButton
    int m_handlerDepth = 0;  // handlers of this group (and of its tree) running now
    BOOL m_deletePending = FALSE;
    friend class WRollupManager;
    friend class WGroupTreeCtrl;
};
