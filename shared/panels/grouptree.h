// The tree of a group's roll-ups (control 100 of the group window): the
// group's name as the root, which the user may rename, and one item per
// roll-up, sorted by title; items are dragged between groups and out of them.
#pragma once

#include "platform/darize/treectrl.h"

class WGroup;
class WRollup;

class WGroupTreeCtrl : public WTreeCtrl {
    DECLARE_DYNAMIC(WGroupTreeCtrl)

public:
    WGroupTreeCtrl() = default;
    ~WGroupTreeCtrl() override;

    void SetGroup(WGroup* group) { m_group = group; }
    HTREEITEM InsertRoot(const char* name);
    HTREEITEM Root() const { return m_root; }
    void AddRollupItem(WRollup* rollup);
    BOOL RemoveRollupItem(WRollup* rollup);
    WRollup* SelectedRollup() const;
    void SelectRollup(WRollup* rollup);

    // Label editing of the root (reflected TVN_BEGINLABELEDIT and
    // TVN_ENDLABELEDIT); TRUE cancels the edit.
    BOOL BeginLabelEdit(const NMTVDISPINFOA* info);
    BOOL EndLabelEdit(const NMTVDISPINFOA* info);

    // The drag slots: the drag data of the item (the group itself for the
    // root), and what the drag's end means for this group.
    DROPEFFECT PrepareDrag(HTREEITEM item) override;
    void FinishDrag(HTREEITEM item, int status) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CImageList* m_images = nullptr;
    HTREEITEM m_root = nullptr;
    // Whether the drag under way carries the root: a drop of the whole group
    // onto another one refills this tree, so the dragged item's handle no
    // longer names the root when the drag ends.
    BOOL m_draggingRoot = FALSE;
    WGroup* m_group = nullptr;
    BOOL m_endingEdit = FALSE;
};
