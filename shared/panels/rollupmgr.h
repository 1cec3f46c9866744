// The roll-up manager: owns every group of one frame window in two lists by
// dock side, stacks the docked ones along the frame, opens roll-ups in their
// groups, and stores and restores the whole arrangement through the class
// library's archive.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/afxcoll.h"
#include "platform/afx/afxwin.h"
#include "shared/panels/grouplayout.h"

class WGroup;
class WRollup;

// The registered clipboard format of the drag data between groups ("Halvo
// Rollup"); 0 until RegisterRollupClasses has run.
UINT RollupClipboardFormat();
// Start-up of a program that has groups: registers the clipboard format and
// the run-time classes of the archive. The format, or 0 when it could not be
// registered.
UINT RegisterRollupClasses();

// Kept and deleted by the manager; what it maps is its owner's business.
struct WGroupToRollupCommandMap {
    UINT groupCommand = 0, rollupCommand = 0;
};

class WRollupManager : public CObject {
    DECLARE_SERIAL(WRollupManager)

public:
    WRollupManager() : WRollupManager(nullptr, 0) {}
    WRollupManager(CWnd* frame, int value);
    ~WRollupManager() override;
    WRollupManager(const WRollupManager&) = delete;
    WRollupManager& operator=(const WRollupManager&) = delete;

    virtual void SetOptions(int a, int b);
    // Written by value (the manager's class record is not stored).
    void Serialize(CArchive& ar) override;

    // Into the list of the group's side; -1, any negative index or one past
    // the end appends.
    void AddGroup(WGroup* group, int index = -1);
    // The group's former index in its list, or -1.
    int RemoveGroup(WGroup* group);
    // The last group of the side's list; null when the side has none.
    WGroup* LastGroupOfSide(int side) const;
    // From the end of the side's list, the first docked group not rolled up.
    WGroup* FindOpenDocked(int side) const;
    // Exact comparison of names, side 1 first.
    WGroup* FindGroupByName(const char* name) const;
    // "Group n" with the first n from 1 to 200 that no group has; empty when
    // all are taken.
    CString NewGroupName() const;
    // Frame client coordinates; kept in screen coordinates.
    void SetDockArea(int left, int top, int right, int bottom);
    void SetOverrideArea(const RECT& area) { m_override = area; }
    void DockAll(BOOL rollUp);
    void CloseAll(BOOL rollUp, BOOL keepOpen);
    void KeepOnScreen(WGroup* group, BOOL show);
    WRollup* ShowRollup(WGroup* group, WRollup* rollup, BOOL force, DWORD parameter, BOOL show,
                        BOOL immediate);
    // Stacks the docked groups of the group's side (and fits the group itself
    // to its caption when it is rolled up).
    void Arrange(WGroup* group);
    // Closes and deletes a group that its list no longer holds.
    static void CloseAndDelete(WGroup* group);

    std::vector<WGroup*>& Side(int side) { return IsDockSideOne(side) ? m_side1 : m_side2; }
    const std::vector<WGroup*>& Side(int side) const { return IsDockSideOne(side) ? m_side1 : m_side2; }
    CWnd* Frame() const { return m_frame; }
    const RECT& DockArea() const { return m_dockArea; }
    int OpenMode() const { return m_openMode; }
    void SetOpenMode(int mode) { m_openMode = mode; }
    int OptionA() const { return m_optionA; }
    int OptionB() const { return m_optionB; }
    std::vector<WGroupToRollupCommandMap*>& CommandMap() { return m_commandMap; }

private:
    void LoadSide(CArchive& ar, std::vector<WGroup*>& side);
    void StoreSide(CArchive& ar, const std::vector<WGroup*>& side) const;

    std::vector<WGroup*> m_side1, m_side2;
    std::vector<WGroupToRollupCommandMap*> m_commandMap;
    int m_spare = 0;
    RECT m_dockArea{};
    RECT m_override{};
    int m_optionA = 0, m_optionB = 0;
    int m_openMode = 2;
    CWnd* m_frame;
    int m_frameValue;
};
