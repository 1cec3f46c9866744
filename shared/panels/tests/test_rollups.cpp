// Groups and roll-ups in a test frame window: the geometry after each group
// command, docking and arranging, storing and loading a whole manager, the
// drag data between groups, renaming a group in its tree, and the roll-ups'
// caption rules and messages.
#include <gmock/gmock.h>

#include <atomic>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared/dialogs/ctxhelp.h"
#include "shared/base/loadstr.h"
#include "shared/draw/ownermenu.h"
#include "shared/base/resource.h"
#include "shared/panels/rollup.h"
#include "shared/panels/rollupcmd.h"
#include "shared/panels/rollupmgr.h"
#include "shared/tests/ctlhost.h"
#include "shared/tests/resource.h"
#include "shared/panels/wgroup.h"
#include "tools/testkit/testkit.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The top left of a child window in its parent's client coordinates.
POINT PlaceInParent(HWND child) {
    RECT r = WindowRectOf(child);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(child), &p);
    return p;
}

// What the roll-ups' callback answers: their templates come from the test
// program; a roll-up asked whether it may close answers g_refuse.
int g_refuse = 0;
int g_queries = 0;
LPARAM g_initParam = 0;
// The roll-up's own messages as the callback saw them; with g_claim the
// callback answers them itself.
std::vector<UINT> g_seen;
bool g_claim = false;
LRESULT TestCallback(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == ROLLUP_MSG_HOLD || message == ROLLUP_MSG_RELEASE || message == WM_MEASUREITEM ||
        message == WM_DRAWITEM || message == WM_LBUTTONUP) {
        g_seen.push_back(message);
        if (g_claim) return 0;
    }
    if (message == WM_INITDIALOG) {
        g_initParam = lParam;
        return ROLLUP_CB_UNHANDLED;
    }
    if (message == ROLLUP_CB_GETRESOURCE) {
        *reinterpret_cast<HINSTANCE*>(lParam) = GetModuleHandleA(nullptr);
        return 0;
    }
    if (message == ROLLUP_MSG_QUERYCLOSE) {
        ++g_queries;
        *reinterpret_cast<int*>(lParam) = g_refuse;
        return 0;
    }
    if (message == ROLLUP_MSG_SYSCOMMAND) {
        int* pair = reinterpret_cast<int*>(lParam);
        pair[1] = pair[0] + 1;
        return 0;
    }
    return ROLLUP_CB_UNHANDLED;
}

WRollup* MakeRollup(int id, int templateId, int commandId) {
    return new WRollup(id, templateId, commandId, TestCallback);
}

// Roll-up 1 of the first template, counting its deletion.
class CountedRollup : public WRollup {
public:
    explicit CountedRollup(int* deleted, RollupCallback callback = TestCallback)
        : WRollup(1, IDD_TEST_ROLLUP_A, 40001, callback), deleted_(deleted) {}
    ~CountedRollup() override { ++*deleted_; }

private:
    int* deleted_;
};

struct HelpSent {
    UINT command;
    ULONG_PTR data;
};
std::vector<HelpSent> g_help;
BOOL RecordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    g_help.push_back({command, data});
    return TRUE;
}

class Rollups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ok());
        oldResources_ = AfxGetResourceHandle();
        AfxSetResourceHandle(host_.resources());
        ASSERT_NE(0u, RegisterRollupClasses());
        g_refuse = 0;
        g_queries = 0;
        g_seen.clear();
        g_claim = false;
        g_help.clear();
        oldHelp_ = SetHelpRequestSender(RecordHelp);
        frame_ = CWnd::FromHandle(host_.wnd());
        manager_ = std::make_unique<WRollupManager>(frame_, 0);
    }
    void TearDown() override {
        manager_.reset();
        CurrentRollupDrag().End();
        SetHelpRequestSender(oldHelp_);
        AfxSetResourceHandle(oldResources_);
    }

    WGroup* NewGroup(const char* name, int side, std::vector<WRollup*> rollups,
                     WRollupManager* manager = nullptr) {
        manager = manager ? manager : manager_.get();
        WGroup* g = new WGroup(manager);
        g->SetName(name);
        g->m_dockSide = side;
        g->m_commandTarget = frame_;
        for (WRollup* r : rollups) g->AddRollup(r);
        manager->AddGroup(g);
        return g;
    }
    // Shows the roll-up in its group the way a frame does for its command.
    void Show(WGroup* g, WRollup* r) { ASSERT_EQ(r, manager_->ShowRollup(g, r, TRUE, 0, TRUE, FALSE)); }
    static int CaptionHeight() { return Height(WGroup::CaptionRect()); }
    // The frame's client area in screen coordinates.
    RECT FrameArea() const {
        RECT r;
        GetClientRect(host_.wnd(), &r);
        MapWindowPoints(host_.wnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    std::vector<UINT> FrameCommands() {
        std::vector<UINT> ids;
        for (const ctltest::Notice& n : host_.Take())
            if (n.msg == WM_COMMAND) ids.push_back(n.id);
        return ids;
    }

    ctltest::Host host_;
    HINSTANCE oldResources_ = nullptr;
    HelpRequestSender oldHelp_ = nullptr;
    CWnd* frame_ = nullptr;
    std::unique_ptr<WRollupManager> manager_;
};

TEST_F(Rollups, ShowingARollupSizesItsGroupAroundIt) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_B, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, a);
    ASSERT_TRUE(g->m_hWnd && a->m_hWnd);
    EXPECT_TRUE(g->m_open);
    EXPECT_FALSE(g->m_rolledUp);
    EXPECT_EQ(a, g->Active());
    ASSERT_GT(CaptionHeight(), WGroup::CaptionHeight()) << "the caption rectangle takes the frame too";
    const RECT gw = WindowRectOf(g->m_hWnd), aw = WindowRectOf(a->m_hWnd);
    EXPECT_EQ(Width(aw) + 12, Width(gw)) << "the group is 12 wider than its roll-up";
    EXPECT_EQ(CaptionHeight() + 8 + Height(aw), Height(gw)) << "caption rectangle + 8 + the roll-up";
    POINT at = PlaceInParent(a->m_hWnd);
    EXPECT_EQ(4, at.x);
    EXPECT_EQ(4, at.y);
    EXPECT_EQ(g->m_hWnd, GetParent(a->m_hWnd));
    EXPECT_FALSE(GetWindowLongA(a->m_hWnd, GWL_STYLE) & WS_CAPTION) << "a roll-up has no caption of its own";
    EXPECT_FALSE(GetWindowLongA(g->m_hWnd, GWL_STYLE) & WS_THICKFRAME) << "a fixed roll-up among others";
    EXPECT_STREQ("Tools", g->Name().GetString());
    ASSERT_TRUE(g->Tree().m_hWnd);
    EXPECT_EQ(3u, g->Tree().GetCount()) << "the root and one item per roll-up";
}

TEST_F(Rollups, GroupCommandsRollUpUnrollPinAndShowTheTree) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, a);
    const RECT unrolled = WindowRectOf(g->m_hWnd);
    host_.Take();

    g->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
    EXPECT_TRUE(g->m_rolledUp);
    EXPECT_FALSE(a->m_hWnd) << "rolling up closes the active roll-up, which is destroyed on close";
    RECT rolled = WindowRectOf(g->m_hWnd);
    EXPECT_EQ(CaptionHeight(), Height(rolled));
    EXPECT_EQ(Width(WGroup::CaptionRect()), Width(rolled));
    EXPECT_EQ(unrolled.left, rolled.left);
    EXPECT_EQ(unrolled.top, rolled.top);

    g->SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    EXPECT_THAT(FrameCommands(), testing::ElementsAre(40001u))
        << "a roll-up without a window is asked of the frame by its command";
    Show(g, a);
    EXPECT_FALSE(g->m_rolledUp);
    EXPECT_EQ(Height(unrolled), Height(WindowRectOf(g->m_hWnd)));

    g->SendMessage(WM_COMMAND, ID_GROUP_UNPIN);
    EXPECT_FALSE(g->m_pinned);
    g->SendMessage(WM_COMMAND, ID_GROUP_PIN);
    EXPECT_TRUE(g->m_pinned);

    g->SendMessage(WM_COMMAND, ID_GROUP_TREE_ON);
    EXPECT_TRUE(g->m_treeMode);
    ASSERT_TRUE(IsWindowVisible(g->Tree().m_hWnd));
    POINT treeAt = PlaceInParent(g->Tree().m_hWnd);
    const int treeBottom = treeAt.y + Height(WindowRectOf(g->Tree().m_hWnd));
    EXPECT_EQ(treeBottom + 4, PlaceInParent(a->m_hWnd).y) << "the roll-up hangs below the tree";
    EXPECT_EQ(Width(WindowRectOf(g->m_hWnd)) - 10, Width(WindowRectOf(g->Tree().m_hWnd)));
    EXPECT_EQ(CaptionHeight() + 8 + treeBottom + Height(WindowRectOf(a->m_hWnd)),
              Height(WindowRectOf(g->m_hWnd)));
    g->SendMessage(WM_COMMAND, ID_GROUP_TREE_OFF);
    EXPECT_FALSE(IsWindowVisible(g->Tree().m_hWnd));
    EXPECT_EQ(4, PlaceInParent(a->m_hWnd).y);

    g->SendMessage(WM_COMMAND, ID_GROUP_HELP);
    ASSERT_EQ(1u, g_help.size()) << "help for the active roll-up";
    EXPECT_EQ((ULONG_PTR)IDD_TEST_ROLLUP_A, g_help[0].data)
        << "a roll-up without a help id has its template's";

    g->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    EXPECT_FALSE(g->m_hWnd);
    EXPECT_FALSE(g->m_open);
    EXPECT_TRUE(g->m_rolledUp);
}

TEST_F(Rollups, RollingUpIsRefusedByTheActiveRollup) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    g_refuse = 1;
    g->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
    EXPECT_EQ(1, g_queries);
    EXPECT_FALSE(g->m_rolledUp);
    EXPECT_TRUE(a->m_hWnd);
    g->SendMessage(WM_CLOSE);
    EXPECT_TRUE(g->m_hWnd) << "closing is refused too";
    g->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    EXPECT_TRUE(g->m_hWnd);
    EXPECT_TRUE(g->m_open && !g->m_rolledUp) << "a refused close command leaves the group open and unrolled";
    g_refuse = 0;
    g->SendMessage(WM_CLOSE);
    EXPECT_FALSE(g->m_hWnd);
    EXPECT_TRUE(g->m_docked == FALSE && g->m_open == FALSE);
}

TEST_F(Rollups, DockingStacksTheCaptionsAlongTheFrame) {
    std::vector<WGroup*> groups;
    for (int i = 0; i < 3; ++i) {
        WRollup* r = MakeRollup(i + 1, IDD_TEST_ROLLUP_A, 40001 + i);
        groups.push_back(NewGroup(("G" + std::to_string(i)).c_str(), i < 2 ? 1 : 2, {r}));
        Show(groups.back(), r);
        SetWindowPos(groups.back()->m_hWnd, nullptr, 300 + 40 * i, 300 + 30 * i, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    groups[0]->SendMessage(WM_COMMAND, ID_GROUP_DOCK);
    EXPECT_TRUE(groups[0]->m_docked);
    const RECT area = FrameArea();
    RECT w0 = WindowRectOf(groups[0]->m_hWnd);
    EXPECT_EQ(area.left, w0.left) << "side 1 docks at the frame's left edge";
    EXPECT_EQ(area.top, w0.top) << "the only docked group tops the column";

    groups[0]->SendMessage(WM_COMMAND, ID_GROUP_DOCK_ALL);
    const RECT& caption = WGroup::CaptionRect();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(groups[i]->m_docked) << i;
        EXPECT_TRUE(groups[i]->m_rolledUp) << i;
        RECT w = WindowRectOf(groups[i]->m_hWnd);
        EXPECT_EQ(CaptionHeight(), Height(w)) << i;
        EXPECT_EQ(Width(caption), Width(w)) << i;
    }
    // Docking moved the first group to the end of its side.
    ASSERT_EQ(groups[0], manager_->LastGroupOfSide(1));
    EXPECT_EQ(area.top, WindowRectOf(groups[1]->m_hWnd).top);
    EXPECT_EQ(area.top + caption.bottom, WindowRectOf(groups[0]->m_hWnd).top) << "the captions form a column";
    EXPECT_EQ(area.left, WindowRectOf(groups[1]->m_hWnd).left);
    EXPECT_EQ(area.right, WindowRectOf(groups[2]->m_hWnd).right) << "side 2 meets the frame's right edge";
    EXPECT_EQ(area.top, WindowRectOf(groups[2]->m_hWnd).top) << "each side has its own column";

    // Unrolling a docked group moves it to the end of its side.
    host_.Take();
    groups[1]->SendMessage(WM_COMMAND, ID_GROUP_UNROLL);
    EXPECT_EQ(groups[1], manager_->LastGroupOfSide(1));
    EXPECT_EQ(area.top, WindowRectOf(groups[0]->m_hWnd).top) << "the other caption moves up";
    EXPECT_EQ(area.top + caption.bottom, WindowRectOf(groups[1]->m_hWnd).top);
    EXPECT_THAT(FrameCommands(), testing::ElementsAre(40002u));

    groups[2]->SendMessage(WM_COMMAND, ID_GROUP_CLOSE_ALL);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(groups[i]->m_hWnd) << i;
        EXPECT_FALSE(groups[i]->m_open) << i;
    }
}

TEST_F(Rollups, SplittingMovesTheActiveRollupIntoANewGroup) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, b);
    const RECT before = WindowRectOf(g->m_hWnd);
    g->SendMessage(WM_COMMAND, ID_GROUP_SPLIT);
    ASSERT_EQ(2u, manager_->Side(1).size());
    WGroup* split = manager_->Side(1).back();
    ASSERT_NE(g, split);
    EXPECT_EQ(-1, split->m_groupId);
    ASSERT_EQ(1, split->RollupCount());
    EXPECT_EQ(b, split->RollupAt(0));
    ASSERT_EQ(1, g->RollupCount());
    EXPECT_EQ(a, g->RollupAt(0));
    ASSERT_TRUE(split->m_hWnd);
    RECT w = WindowRectOf(split->m_hWnd);
    EXPECT_EQ(before.left + 20, w.left);
    EXPECT_EQ(before.top + 20, w.top);
    EXPECT_STRNE(g->Name().GetString(), split->Name().GetString()) << "the new group gets a name of its own";
}

TEST_F(Rollups, KeepingOnScreenPullsAGroupBack) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    const RECT size = WindowRectOf(g->m_hWnd);
    SetWindowPos(g->m_hWnd, nullptr, -50, -30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    manager_->KeepOnScreen(g, FALSE);
    RECT w = WindowRectOf(g->m_hWnd);
    EXPECT_EQ(0, w.left);
    EXPECT_EQ(0, w.top);
    const int cx = GetSystemMetrics(SM_CXFULLSCREEN), cy = GetSystemMetrics(SM_CYFULLSCREEN);
    SetWindowPos(g->m_hWnd, nullptr, cx - 10, cy - 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    manager_->KeepOnScreen(g, FALSE);
    w = WindowRectOf(g->m_hWnd);
    EXPECT_EQ(cx, w.right);
    EXPECT_EQ(cy, w.bottom);
    EXPECT_EQ(Width(size), Width(w));
    EXPECT_EQ(Height(size), Height(w));
}

TEST_F(Rollups, AClosedGroupOpensAgainWhereItWas) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    SetWindowPos(g->m_hWnd, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT before = WindowRectOf(g->m_hWnd);
    g->SendMessage(WM_CLOSE);
    ASSERT_FALSE(g->m_hWnd);
    Show(g, a);
    ASSERT_TRUE(g->m_hWnd);
    const RECT after = WindowRectOf(g->m_hWnd);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
}

TEST_F(Rollups, NamesAndSidesOfTheManager) {
    EXPECT_EQ(nullptr, manager_->LastGroupOfSide(1)) << "an empty side has no last group";
    EXPECT_EQ(nullptr, manager_->LastGroupOfSide(2));
    EXPECT_STREQ("Group 1", manager_->NewGroupName().GetString());
    WGroup* one = NewGroup("Group 1", 1, {});
    WGroup* two = NewGroup("Group 2", 5, {});
    EXPECT_STREQ("Group 3", manager_->NewGroupName().GetString());
    EXPECT_EQ(two, manager_->LastGroupOfSide(2)) << "every side but 1 is side 2";
    EXPECT_EQ(one, manager_->FindGroupByName("Group 1"));
    EXPECT_EQ(nullptr, manager_->FindGroupByName("group 1")) << "names compare exactly";
    EXPECT_EQ(0, manager_->RemoveGroup(two));
    EXPECT_EQ(-1, manager_->RemoveGroup(two));
    delete two;
}

// --- Storing and loading ---------------------------------------------------------

std::vector<BYTE> Store(WRollupManager& m) {
    std::vector<BYTE> bytes;
    CArchive ar(bytes, CArchive::store);
    m.Serialize(ar);
    return bytes;
}

void Load(WRollupManager& m, std::vector<BYTE>& bytes) {
    CArchive ar(bytes, CArchive::load);
    m.Serialize(ar);
}

// Loads the bytes into m; true when the load was refused (an archive
// exception, deleted here).
bool LoadRefused(WRollupManager& m, std::vector<BYTE>& bytes) {
    try {
        Load(m, bytes);
    } catch (CArchiveException* e) {
        e->Delete();
        return true;
    }
    return false;
}

TEST_F(Rollups, AManagerStoredAndLoadedKeepsItsGroupsAndSides) {
    manager_->SetOptions(3, -4);
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_B, 40002);
    WRollup* c = MakeRollup(40000, IDD_TEST_ROLLUP_C, 40003);
    c->m_resizable = TRUE;
    c->m_savedRect = RECT{30, 40, 230, 190};
    a->m_savedRect = RECT{10, 20, 110, 80};
    a->m_nIDHelp = 777;
    a->m_extraWord = 9;
    WGroup* one = NewGroup("One", 1, {a, b});
    one->SetActive(b);
    one->m_docked = TRUE;
    one->m_pinned = FALSE;
    one->m_treeMode = TRUE;
    one->m_firstWord = 5;
    one->m_savedRect = RECT{-20, 10, 180, 110};
    WGroup* empty = NewGroup("Empty", 1, {});
    WGroup* three = NewGroup("Three", 2, {c});
    three->m_groupId = -1;
    three->SetActive(nullptr);  // the first roll-up is stored as active
    (void)empty;

    std::vector<BYTE> bytes = Store(*manager_);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(2, bytes[0]) << "the open mode comes first";

    WRollupManager loaded(frame_, 0);
    Load(loaded, bytes);
    ASSERT_EQ(2u, loaded.Side(1).size());
    ASSERT_EQ(1u, loaded.Side(2).size());
    EXPECT_EQ(3, loaded.OptionA());
    EXPECT_EQ(-4, loaded.OptionB());
    WGroup* l1 = loaded.Side(1)[0];
    WGroup* l2 = loaded.Side(1)[1];
    WGroup* l3 = loaded.Side(2)[0];
    EXPECT_STREQ("One", l1->Name().GetString());
    EXPECT_STREQ("Empty", l2->Name().GetString());
    EXPECT_STREQ("Three", l3->Name().GetString());
    EXPECT_EQ(&loaded, l1->Manager());
    EXPECT_EQ(frame_, l1->m_commandTarget);
    ASSERT_EQ(2, l1->RollupCount());
    ASSERT_TRUE(l1->Active());
    EXPECT_EQ(2, l1->Active()->m_id) << "the active roll-up comes back by its id";
    EXPECT_EQ(nullptr, l2->Active()) << "a group without roll-ups has none active";
    ASSERT_TRUE(l3->Active());
    EXPECT_EQ(40000, l3->Active()->m_id) << "without an active roll-up the first is stored";
    EXPECT_EQ(-1, l3->m_groupId);
    EXPECT_EQ(2, l3->m_dockSide);
    EXPECT_TRUE(l1->m_docked);
    EXPECT_FALSE(l1->m_pinned);
    EXPECT_TRUE(l1->m_treeMode);
    EXPECT_EQ(5, l1->m_firstWord);
    WRollup* la = l1->RollupAt(0);
    EXPECT_EQ(IDD_TEST_ROLLUP_A, la->m_templateId);
    EXPECT_EQ(40001, la->m_commandId);
    EXPECT_EQ(777u, la->m_nIDHelp);
    EXPECT_EQ(9, la->m_extraWord);
    EXPECT_EQ(l1, la->Group());
    EXPECT_EQ(la->m_savedRect.left, la->m_savedRect.right) << "a fixed-size roll-up restores an empty size";
    EXPECT_EQ(la->m_savedRect.top, la->m_savedRect.bottom);
    EXPECT_EQ(10, la->m_savedRect.left);
    EXPECT_EQ(20, la->m_savedRect.top);
    EXPECT_GT(Width(l3->RollupAt(0)->m_savedRect), 0) << "a resizable one keeps its size";
    EXPECT_EQ(-20, l1->m_savedRect.left);

    // The rectangles went through quarter dialog units and back.
    RECT groupRect{-20, 10, 180, 110}, rollupRect{30, 40, 230, 190};
    WDialog::PixelsToDialogUnits(groupRect);
    WDialog::DialogUnitsToPixels(groupRect);
    WDialog::PixelsToDialogUnits(rollupRect);
    WDialog::DialogUnitsToPixels(rollupRect);
    EXPECT_TRUE(EqualRect(&groupRect, &l1->m_savedRect));
    EXPECT_TRUE(EqualRect(&rollupRect, &l3->RollupAt(0)->m_savedRect));
    EXPECT_EQ(bytes.size(), Store(loaded).size()) << "the same records again";
}

TEST_F(Rollups, TheOpenModeIsAppliedToEveryLoadedGroup) {
    struct Case {
        int mode;
        BOOL open, pinned;
    } cases[] = {{1, TRUE, TRUE}, {0, FALSE, FALSE}, {2, TRUE, FALSE}};
    for (const Case& c : cases) {
        WRollupManager source(frame_, 0);
        source.SetOpenMode(c.mode);
        for (int side : {1, 2}) {
            WGroup* g = NewGroup("G", side, {MakeRollup(side, IDD_TEST_ROLLUP_A, 40001)}, &source);
            g->m_open = TRUE;
            g->m_pinned = FALSE;
        }
        std::vector<BYTE> bytes = Store(source);
        WRollupManager loaded(frame_, 0);
        Load(loaded, bytes);
        for (int side : {1, 2}) {
            ASSERT_EQ(1u, loaded.Side(side).size());
            EXPECT_EQ(c.open, loaded.Side(side)[0]->m_open) << "mode " << c.mode;
            EXPECT_EQ(c.pinned, loaded.Side(side)[0]->m_pinned) << "mode " << c.mode;
        }
    }
}

// Only groups load where groups belong, and only roll-ups inside them.
TEST_F(Rollups, AnArchiveNamingAnotherClassIsRefused) {
    auto record = [](const char* name, WORD schema) {
        std::vector<BYTE> b = {2, 0, 0, 0, 0, 0, 1, 0, 0xFF, 0xFF};  // words, count 1, new class
        b.push_back((BYTE)schema);
        b.push_back((BYTE)(schema >> 8));
        b.push_back((BYTE)strlen(name));
        b.push_back(0);
        b.insert(b.end(), name, name + strlen(name));
        return b;
    };
    for (const char* name : {"WRollup", "WRollupManager", "CObject", "NoSuchClass"}) {
        std::vector<BYTE> bytes = record(name, 1);
        WRollupManager loaded(frame_, 0);
        bool refused = LoadRefused(loaded, bytes);
        EXPECT_TRUE(refused) << name << " in place of a group";
        EXPECT_TRUE(loaded.Side(1).empty()) << name;
    }
}

// A record that refers back to a group or roll-up loaded before would give
// that object two owners: the load is refused and what loaded stays whole.
TEST_F(Rollups, AnArchiveReferringBackToALoadedObjectIsRefused) {
    struct Case {
        const char* what;
        bool secondGroup;  // the second side holds a group without roll-ups
        WORD reference;    // the object index the last list refers to
    } cases[] = {
        // Indices: 1 the group class, 2 the first group, 3 the roll-up
        // class, 4 its roll-up, 5 the second group.
        {"the second side naming the first side's group", false, 2},
        {"a group naming another group's roll-up", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WRollupManager source(frame_, 0);
        NewGroup("One", 1, {MakeRollup(1, IDD_TEST_ROLLUP_A, 40001)}, &source);
        if (c.secondGroup) NewGroup("Two", 2, {}, &source);
        std::vector<BYTE> bytes = Store(source);
        // The archive ends with the count of the last list, 0: one element,
        // the reference, in its place.
        ASSERT_GE(bytes.size(), 2u);
        ASSERT_EQ(0, bytes[bytes.size() - 2] | bytes[bytes.size() - 1]);
        bytes[bytes.size() - 2] = 1;
        bytes.push_back((BYTE)c.reference);
        bytes.push_back(0);
        WRollupManager loaded(frame_, 0);
        bool refused = LoadRefused(loaded, bytes);
        EXPECT_TRUE(refused);
        ASSERT_EQ(1u, loaded.Side(1).size()) << "the first side loaded before the forged record";
        EXPECT_EQ(1, loaded.Side(1)[0]->RollupCount());
        EXPECT_TRUE(loaded.Side(2).empty());
    }
}

// --- Drag data -------------------------------------------------------------------

// Drag data of the "Halvo Rollup" format offered by a data source.
class Offer {
public:
    explicit Offer(const RollupDragRecord& record) {
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, ROLLUP_DRAG_RECORD_SIZE);
        EncodeRollupDragRecord(record, static_cast<unsigned char*>(GlobalLock(block)));
        GlobalUnlock(block);
        source_.CacheGlobalData((CLIPFORMAT)RollupClipboardFormat(), block);
        data_.Attach(source_.GetDataObject(), FALSE);
    }
    COleDataObject* data() { return &data_; }
    IDataObject* object() { return source_.GetDataObject(); }

private:
    COleDataSource source_;
    COleDataObject data_;
};

// The drop target's answer to data entering it.
DWORD EnterWith(WGroup* g, IDataObject* data) {
    RECT w = WindowRectOf(g->m_hWnd);
    POINTL at{w.left + 5, w.top + 5};
    DWORD effect = DROPEFFECT_MOVE;
    g->GetDropTarget()->DragEnter(data, 0, at, &effect);
    g->GetDropTarget()->DragLeave();
    return effect;
}

TEST_F(Rollups, DropsAreTakenOnlyFromThisProcesssOwnDrag) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* from = NewGroup("From", 1, {a});
    WGroup* to = NewGroup("To", 1, {b});
    Show(from, a);
    Show(to, b);
    const RollupDragRecord record = from->DragRecordFor(static_cast<CObject*>(a));
    Offer offer(record);

    EXPECT_FALSE(to->IsDataAcceptable(offer.data()))
        << "the same bytes from another process: no drag of this process runs";
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, EnterWith(to, offer.object()));

    CurrentRollupDrag().Begin(record);
    EXPECT_TRUE(to->IsDataAcceptable(offer.data()));
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, EnterWith(to, offer.object()));

    RollupDragRecord forged = record;
    forged.item = (uint32_t)(uintptr_t) static_cast<CObject*>(b);
    Offer forgedOffer(forged);
    EXPECT_FALSE(to->IsDataAcceptable(forgedOffer.data())) << "a record other than the one the drag cached";

    WRollupManager other(frame_, 0);
    WGroup* stranger = NewGroup("Stranger", 1, {}, &other);
    EXPECT_FALSE(stranger->IsDataAcceptable(offer.data())) << "a group of another manager";

    WGroup::DroppedFlag() = FALSE;
    RECT w = WindowRectOf(to->m_hWnd);
    POINTL at{w.left + 5, w.top + 5};
    DWORD effect = DROPEFFECT_MOVE;
    to->GetDropTarget()->DragEnter(offer.object(), 0, at, &effect);
    ASSERT_EQ(S_OK, to->GetDropTarget()->Drop(offer.object(), 0, at, &effect));
    CurrentRollupDrag().End();
    EXPECT_TRUE(WGroup::DroppedFlag());
    ASSERT_EQ(2, to->RollupCount()) << "the roll-up joined the group it was dropped on";
    EXPECT_EQ(a, to->RollupAt(1));
    EXPECT_EQ(to, a->Group());
    from->RemoveRollup(a);  // what the dragging side does at the end of its drag
    EXPECT_EQ(0, from->RollupCount());
}

TEST_F(Rollups, AGroupDroppedOnAnotherGivesItAllItsRollups) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* c = MakeRollup(3, IDD_TEST_ROLLUP_C, 40003);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_B, 40002);
    WGroup* from = NewGroup("From", 1, {a, c});
    WGroup* to = NewGroup("To", 1, {b});
    Show(from, a);
    Show(to, b);
    const RollupDragRecord record = from->DragRecordFor(static_cast<CObject*>(from));
    Offer offer(record);
    CurrentRollupDrag().Begin(record);
    WGroup::DroppedFlag() = FALSE;
    ASSERT_TRUE(to->IsDataAcceptable(offer.data()));
    to->OnDrop(to, offer.data(), DROPEFFECT_MOVE, CPoint(5, 5));
    CurrentRollupDrag().End();
    EXPECT_TRUE(WGroup::DroppedFlag());
    EXPECT_EQ(3, to->RollupCount());
    EXPECT_EQ(0, from->RollupCount());
    EXPECT_EQ(to, c->Group());
}

TEST_F(Rollups, TheTreesDragCarriesTheGroupOrARollup) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, a);
    WGroupTreeCtrl& tree = g->Tree();
    HTREEITEM alpha = tree.FindItem("Alpha", tree.Root());
    ASSERT_TRUE(alpha);
    struct Case {
        HTREEITEM item;
        CObject* dragged;
        int littering;
    } cases[] = {{alpha, a, 2}, {tree.Root(), g, 0}};
    for (const Case& c : cases) {
        WGroup::DroppedFlag() = TRUE;
        ASSERT_EQ((DROPEFFECT)DROPEFFECT_MOVE, tree.PrepareDrag(c.item));
        EXPECT_FALSE(WGroup::DroppedFlag()) << "a new drag clears the dropped flag";
        ASSERT_TRUE(CurrentRollupDrag().Running());
        EXPECT_EQ(g->DragRecordFor(c.dragged), CurrentRollupDrag().Record());
        EXPECT_EQ(c.littering, tree.GetDragSourceManager().GetLitteringMode()) << "only roll-ups litter";
        COleDataObject data;
        data.Attach(tree.GetDragSourceManager().GetDataSource().GetDataObject(), FALSE);
        EXPECT_TRUE(g->IsDataAcceptable(&data)) << "the data source holds the cached record";
        tree.GetDragSourceManager().SetLittering(0, 0);
        tree.FinishDrag(c.item, DRAG_STATUS_CANCELLED);
        EXPECT_FALSE(CurrentRollupDrag().Running());
        EXPECT_EQ(2, g->RollupCount()) << "a cancelled drag changes nothing";
    }
}

TEST_F(Rollups, ARollupLitteredOutsideEveryWindowGetsAGroupOfItsOwn) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, a);
    WGroupTreeCtrl& tree = g->Tree();
    HTREEITEM gamma = tree.FindItem("Gamma", tree.Root());
    ASSERT_EQ((DROPEFFECT)DROPEFFECT_MOVE, tree.PrepareDrag(gamma));
    POINT cursor;
    GetCursorPos(&cursor);
    tree.FinishDrag(gamma, DRAG_STATUS_LITTERED);
    ASSERT_EQ(2u, manager_->Side(1).size());
    WGroup* split = manager_->Side(1).back();
    ASSERT_EQ(1, split->RollupCount());
    EXPECT_EQ(b, split->RollupAt(0));
    EXPECT_EQ(1, g->RollupCount());
    ASSERT_TRUE(split->m_hWnd);
    RECT w = WindowRectOf(split->m_hWnd);
    EXPECT_EQ(cursor.x, w.left) << "the new group stands at the cursor";
    EXPECT_EQ(cursor.y, w.top);
}

TEST_F(Rollups, AGroupWhoseRootWasDroppedElsewhereIsDeleted) {
    int deleted = 0;
    WRollup* a = new CountedRollup(&deleted);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* from = NewGroup("From", 1, {a});
    WGroup* to = NewGroup("To", 1, {b});
    Show(from, a);
    Show(to, b);
    WGroupTreeCtrl& tree = from->Tree();
    ASSERT_EQ((DROPEFFECT)DROPEFFECT_MOVE, tree.PrepareDrag(tree.Root()));
    COleDataObject data;
    data.Attach(tree.GetDragSourceManager().GetDataSource().GetDataObject(), FALSE);
    ASSERT_TRUE(to->OnDrop(to, &data, DROPEFFECT_MOVE, CPoint(5, 5)));
    EXPECT_EQ(2, to->RollupCount()) << "the group's roll-ups went to the other group";
    HWND fromWnd = from->m_hWnd;
    tree.FinishDrag(tree.Root(), DROPEFFECT_MOVE);  // the last use of from and its tree
    EXPECT_FALSE(IsWindow(fromWnd));
    ASSERT_EQ(1u, manager_->Side(1).size()) << "the emptied group left its manager";
    EXPECT_EQ(to, manager_->Side(1)[0]);
    EXPECT_EQ(0, deleted) << "without deleting the roll-ups it gave away";
    EXPECT_EQ(to, a->Group());
}

// A whole drag through OLE, started as the tree starts it (its begin-drag
// notice to the group): under Xvfb with no button held the drag drops at
// once where the cursor is.
void DragTreeItem(WGroup* g, HTREEITEM item) {
    NMTREEVIEWA nm{};
    nm.hdr.hwndFrom = g->Tree().m_hWnd;
    nm.hdr.idFrom = IDC_GROUP_TREE;
    nm.hdr.code = TVN_BEGINDRAGA;
    nm.itemNew.hItem = item;
    SendMessageA(g->m_hWnd, WM_NOTIFY, IDC_GROUP_TREE, (LPARAM)&nm);
}

TEST_F(Rollups, ARootDraggedOntoAnotherGroupGivesItAllAndTheEmptiedGroupGoes) {
    int deleted = 0;
    WRollup* a = new CountedRollup(&deleted);
    WRollup* c = MakeRollup(3, IDD_TEST_ROLLUP_B, 40003);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* from = NewGroup("From", 1, {a, c});
    WGroup* to = NewGroup("To", 1, {b});
    Show(from, a);
    Show(to, b);
    SetWindowPos(to->m_hWnd, HWND_TOPMOST, 700, 500, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT w = WindowRectOf(to->m_hWnd);
    const POINT at{(w.left + w.right) / 2, w.top + 8};  // over the caption of the other group
    HWND fromWnd = from->m_hWnd;
    // No button is held: OLE drops at once where the cursor is.
    ASSERT_TRUE(SetCursorPos(at.x, at.y));
    DragTreeItem(from, from->Tree().Root());
    EXPECT_EQ(3, to->RollupCount()) << "the dropped group's roll-ups joined the other";
    EXPECT_FALSE(IsWindow(fromWnd)) << "the emptied group went once its tree's drag had ended";
    ASSERT_EQ(1u, manager_->Side(1).size());
    EXPECT_EQ(to, manager_->Side(1)[0]);
    EXPECT_EQ(0, deleted);
}

// A small topmost window of the test's own that is no drop target (shown by
// the caller): what lies under it is out of every drop target's reach.
HWND CreateNoTargetCorner(int x, int y, int size) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "HalvoRollupTestCorner";
    RegisterClassA(&wc);  // fails harmlessly when a test before made it
    return CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, "",
                           WS_POPUP, x, y, size, size, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST_F(Rollups, ARollupDraggedOutOfEveryWindowGetsAGroupAtTheCursor) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, a);
    // The drop place is a corner of the test's own: the screen's bottom
    // right under a window of the test that takes no drop. No button is
    // held: OLE drops at once where the cursor is.
    const int x = GetSystemMetrics(SM_CXSCREEN) - 12, y = GetSystemMetrics(SM_CYSCREEN) - 12;
    std::unique_ptr<HWND__, BOOL(WINAPI*)(HWND)> corner(CreateNoTargetCorner(x - 12, y - 12, 24),
                                                        DestroyWindow);
    ASSERT_TRUE(corner);
    SetWindowPos(corner.get(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(SetCursorPos(x, y));
    ASSERT_EQ(WindowFromPoint(POINT{x, y}), corner.get()) << "the corner is under the cursor";
    DragTreeItem(g, g->Tree().FindItem("Gamma", g->Tree().Root()));
    ASSERT_EQ(2u, manager_->Side(1).size());
    WGroup* split = manager_->Side(1).back();
    ASSERT_EQ(1, split->RollupCount());
    EXPECT_EQ(b, split->RollupAt(0));
    ASSERT_TRUE(split->m_hWnd);
    EXPECT_EQ(1, g->RollupCount());
}

TEST_F(Rollups, ClosingAllCanKeepTheOpenFlagsAndDockingAllCanRollUp) {
    std::vector<WGroup*> groups;
    for (int i = 0; i < 2; ++i) {
        WRollup* r = MakeRollup(i + 1, IDD_TEST_ROLLUP_A, 40001 + i);
        groups.push_back(NewGroup(("G" + std::to_string(i)).c_str(), 1 + i, {r}));
        Show(groups.back(), r);
    }
    manager_->DockAll(TRUE);
    for (WGroup* g : groups) {
        EXPECT_TRUE(g->m_docked);
        EXPECT_TRUE(g->m_rolledUp);
        EXPECT_EQ(CaptionHeight(), Height(WindowRectOf(g->m_hWnd))) << "rolled up at once";
    }
    manager_->CloseAll(FALSE, TRUE);
    for (WGroup* g : groups) {
        EXPECT_FALSE(g->m_hWnd);
        EXPECT_TRUE(g->m_open) << "the open flag is kept for the next start";
    }
}

// --- Deletion inside a group's own handler ------------------------------------

WGroup* g_doomed = nullptr;
bool g_aliveInHandler = false;
LRESULT DeletingCallback(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ROLLUP_MSG_QUERYCLOSE && g_doomed) {
        WGroup* g = g_doomed;
        g_doomed = nullptr;
        HWND groupWnd = g->m_hWnd;
        g->Manager()->RemoveGroup(g);
        g->DeleteLater();
        g_aliveInHandler = IsWindow(groupWnd) && g->m_hWnd == groupWnd;
        *reinterpret_cast<int*>(lParam) = 0;
        return 0;
    }
    return TestCallback(wnd, message, wParam, lParam);
}

TEST_F(Rollups, AGroupDeletedInsideItsOwnHandlerGoesWhenTheHandlerReturns) {
    int deleted = 0;
    WRollup* a = new CountedRollup(&deleted, DeletingCallback);
    WGroup* g = NewGroup("Doomed", 1, {a});
    Show(g, a);
    HWND wnd = g->m_hWnd;
    g_doomed = g;
    g_aliveInHandler = false;
    SendMessageA(wnd, WM_COMMAND, ID_GROUP_ROLL_UP, 0);
    EXPECT_TRUE(g_aliveInHandler) << "the group lives on while its handler runs";
    EXPECT_FALSE(IsWindow(wnd)) << "and is gone with its window once it has returned";
    EXPECT_EQ(1, deleted) << "its roll-ups with it";
    EXPECT_TRUE(manager_->Side(1).empty());
}

// --- Renaming in the tree -----------------------------------------------------------

// Edits the root's label to text and ends the edit.
void Rename(WGroup* g, const char* text) {
    HWND tree = g->Tree().m_hWnd;
    HWND edit = (HWND)SendMessageA(tree, TVM_EDITLABELA, 0, (LPARAM)g->Tree().Root());
    ASSERT_TRUE(edit);
    SetWindowTextA(edit, text);
    SendMessageA(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
}

TEST_F(Rollups, RenamingAGroupRefusesEmptyAndDuplicateNames) {
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    NewGroup("Colours", 2, {});
    Show(g, a);
    g->SendMessage(WM_COMMAND, ID_GROUP_TREE_ON);
    ASSERT_TRUE(IsWindowVisible(g->Tree().m_hWnd));
    const std::string refused = LoadStr(IDS_GROUP_NAME_REFUSED);
    struct Case {
        const char* text;
        bool accepted;
        const char* name;
    } cases[] = {
        {"Colours", false, "Tools"}, {"   ", false, "Tools"},         {"", false, "Tools"},
        {"Tools", true, "Tools"},    {"  Brushes ", true, "Brushes"},
    };
    // The edit lives only while it has the focus (the tree ends it when the
    // focus goes), so each step runs with a window of the test in front.
    for (const Case& c : cases) {
        ASSERT_TRUE(host_.InFront([&] {
            const size_t before = boxes.Boxes().size();
            Rename(g, c.text);
            ASSERT_TRUE(testkit::Settle(g->m_hWnd));
            EXPECT_STREQ(c.name, g->Name().GetString()) << "'" << c.text << "'";
            EXPECT_STREQ(c.name, g->Tree().GetItemText(g->Tree().Root()).GetString()) << "'" << c.text << "'";
            if (!c.accepted) {
                ASSERT_TRUE(boxes.WaitForBoxes(before + 1, 10000))
                    << "'" << c.text << "' is refused with a message";
                EXPECT_EQ(refused, boxes.Boxes().back().text);
                // The restart of the edit is posted: let it arrive.
                CEdit* edit = nullptr;
                for (DWORD start = GetTickCount();
                     !(edit = g->Tree().GetEditControl()) && GetTickCount() - start < 5000;) {
                    MSG m;
                    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                        TranslateMessage(&m);
                        DispatchMessageA(&m);
                    }
                    Sleep(10);
                }
                ASSERT_TRUE(edit) << "the edit starts again";
                g->Tree().EndEditLabelNow(TRUE);
                ASSERT_TRUE(testkit::Settle(g->m_hWnd));
                EXPECT_EQ(before + 1, boxes.Boxes().size()) << "one message for one refusal";
            } else {
                EXPECT_EQ(before, boxes.Boxes().size()) << "'" << c.text << "' is taken without a word";
            }
        }));
    }
}

// --- Roll-ups -----------------------------------------------------------------------

TEST_F(Rollups, ARollupIsMadeWithItsCreationParameter) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    g_initParam = 0;
    ASSERT_EQ(a, manager_->ShowRollup(g, a, TRUE, 1234, TRUE, FALSE));
    EXPECT_EQ(1234, g_initParam) << "the parameter reaches WM_INITDIALOG";
    ASSERT_GE(a->m_creationWords.GetSize(), 2);
    EXPECT_EQ(1234u, a->m_creationWords[1]) << "and is kept for the next opening";
    RECT w = WindowRectOf(a->m_hWnd);
    EXPECT_EQ(Width(w), Width(a->m_rect)) << "a roll-up with a callback keeps its window rectangle";
    g->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
    g_initParam = 0;
    ASSERT_EQ(a, manager_->ShowRollup(g, a, TRUE, 0, TRUE, FALSE));
    EXPECT_EQ(0, g_initParam) << "a zero parameter is not kept";
    EXPECT_EQ(1234u, a->m_creationWords[1]);
}

TEST_F(Rollups, ARollupsMarkedTitleAndMessages) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_B, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    EXPECT_STREQ("Alpha", a->GetTitle().GetString());
    EXPECT_STREQ("Beta", b->GetTitle().GetString()) << "the marking line is no part of the title";
    Show(g, b);
    ASSERT_TRUE(b->m_hWnd);
    EXPECT_TRUE(b->m_markedTitle);
    EXPECT_EQ("Beta", testkit::WindowText(b->m_hWnd));
    EXPECT_FALSE(b->m_destroyOnClose) << "a created roll-up with a marked title is only hidden";
    EXPECT_EQ(GetModuleHandleA(nullptr), b->GetResourceHandle());

    b->SendMessage(ROLLUP_MSG_HOLD);
    EXPECT_TRUE(b->m_hold);
    b->SendMessage(ROLLUP_MSG_RELEASE);
    EXPECT_FALSE(b->m_hold);
    EXPECT_EQ(42, b->OnGroupSysCommand(SC_SIZE, 41)) << "the answer the roll-up left";

    b->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    EXPECT_TRUE(b->m_hWnd);
    EXPECT_FALSE(IsWindowVisible(b->m_hWnd));
}

TEST_F(Rollups, TheCallbackSeesTheRollupsOwnMessagesBeforeTheRollup) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    ASSERT_TRUE(testkit::Settle(a->m_hWnd));
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemData = OwnerDrawItemData(OWNERDRAW_MENU_SLOTS, 0);  // names no menu: -1 from the library
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemData = mis.itemData;
    auto sendAll = [&] {
        std::vector<LRESULT> results;
        results.push_back(a->SendMessage(ROLLUP_MSG_HOLD));
        results.push_back(a->SendMessage(WM_MEASUREITEM, 0, (LPARAM)&mis));
        results.push_back(a->SendMessage(WM_DRAWITEM, 0, (LPARAM)&dis));
        results.push_back(a->SendMessage(WM_LBUTTONUP));
        return results;
    };
    g_seen.clear();
    g_claim = true;
    EXPECT_THAT(sendAll(), testing::ElementsAre(0, 0, 0, 0)) << "the callback's answers";
    EXPECT_FALSE(a->m_hold) << "a hold the callback took never reaches the roll-up";
    a->m_hold = TRUE;
    a->SendMessage(ROLLUP_MSG_RELEASE);
    EXPECT_TRUE(a->m_hold);
    EXPECT_THAT(g_seen, testing::ElementsAre(ROLLUP_MSG_HOLD, WM_MEASUREITEM, WM_DRAWITEM, WM_LBUTTONUP,
                                             ROLLUP_MSG_RELEASE));
    g_claim = false;
    a->m_hold = FALSE;
    std::vector<LRESULT> left = sendAll();
    EXPECT_TRUE(a->m_hold) << "what the callback leaves, the roll-up handles";
    EXPECT_EQ(-1, left[1]) << "the menu items go to the owner-drawn menus";
    EXPECT_EQ(-1, left[2]);
    a->SendMessage(ROLLUP_MSG_RELEASE);
    EXPECT_FALSE(a->m_hold);
}

// --- The group's own frame and menu -----------------------------------------------

// The ids of a menu's items, 0 for separators; checked items with a '*'.
std::vector<std::string> MenuItems(HMENU menu) {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        UINT id = GetMenuItemID(menu, i);
        bool checked = (GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED) != 0;
        out.push_back(std::to_string(id == (UINT)-1 ? 0 : id) + (checked ? "*" : ""));
    }
    return out;
}

bool Has(const std::vector<std::string>& items, UINT id) {
    for (const std::string& s : items)
        if (atoi(s.c_str()) == (int)id) return true;
    return false;
}

TEST_F(Rollups, TheContextMenuFitsTheGroupsState) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* one = NewGroup("One", 1, {MakeRollup(3, IDD_TEST_ROLLUP_C, 40003)});
    WGroup* two = NewGroup("Two", 1, {a, b});
    Show(two, a);
    auto items = [](WGroup* g) {
        HMENU bar = g->LoadContextMenu();
        std::vector<std::string> out = MenuItems(GetSubMenu(bar, 0));
        DestroyMenu(bar);
        return out;
    };
    std::vector<std::string> m = items(one);
    EXPECT_FALSE(Has(m, ID_GROUP_TREE_ON) || Has(m, ID_GROUP_TREE_OFF) || Has(m, ID_GROUP_SPLIT))
        << "one roll-up: no tree and no split";
    EXPECT_FALSE(Has(m, 40003)) << "and no roll-up items";
    EXPECT_NE("0", m.front()) << "nor a separator at the top";
    EXPECT_TRUE(Has(m, ID_GROUP_DOCK));

    m = items(two);
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ("40001*", m[0]) << "the roll-ups first, the active one checked";
    EXPECT_EQ("40002", m[1]);
    EXPECT_EQ("0", m[2]);
    EXPECT_TRUE(Has(m, ID_GROUP_TREE_ON) && Has(m, ID_GROUP_SPLIT) && !Has(m, ID_GROUP_TREE_OFF));

    two->SendMessage(WM_COMMAND, ID_GROUP_TREE_ON);
    m = items(two);
    EXPECT_EQ(std::to_string(ID_GROUP_TREE_OFF), m.front()) << "in tree mode the tree's own item leads";
    EXPECT_FALSE(Has(m, 40001) || Has(m, ID_GROUP_TREE_ON));

    two->SendMessage(WM_COMMAND, ID_GROUP_ROLL_UP);
    m = items(two);
    EXPECT_TRUE(Has(m, 40001) && Has(m, 40002)) << "rolled up: the roll-ups to choose from";
    EXPECT_FALSE(Has(m, ID_GROUP_TREE_ON) || Has(m, ID_GROUP_TREE_OFF) || Has(m, ID_GROUP_SPLIT));

    two->m_docked = TRUE;
    EXPECT_FALSE(Has(items(two), ID_GROUP_DOCK)) << "a docked group cannot dock again";
}

LPARAM Packed(POINT p) { return MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y); }

// The screen rectangle of the group's context menu for a WM_CONTEXTMENU at
// the point; a second thread closes the menu with Escape once it is up.
RECT ContextMenuRect(WGroup* g, POINT at) {
    RECT shown{};
    std::atomic<bool> returned{false};
    std::thread closer([&] {
        HWND menu = nullptr;
        testkit::WaitUntil(
            [&] {
                for (HWND h : testkit::TopWindows(GetCurrentProcessId()))
                    if (testkit::ClassName(h) == "#32768" && IsWindowVisible(h)) menu = h;
                return menu != nullptr || returned.load();
            },
            10000);
        if (!menu) return;
        GetWindowRect(menu, &shown);
        PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    g->SendMessage(WM_CONTEXTMENU, (WPARAM)g->m_hWnd, Packed(at));
    returned = true;
    closer.join();
    return shown;
}

TEST_F(Rollups, TheContextMenuOpensAtThePointOrFromTheKeyboardBelowTheCaption) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    SetWindowPos(g->m_hWnd, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r = ContextMenuRect(g, POINT{500, 450});
    EXPECT_EQ(500, r.left) << "at the mouse point";
    EXPECT_EQ(450, r.top);
    POINT corner{0, 0};
    ClientToScreen(g->m_hWnd, &corner);
    r = ContextMenuRect(g, POINT{-1, -1});
    EXPECT_EQ(corner.x, r.left) << "from the keyboard: at the foot of the caption, at its left";
    EXPECT_EQ(corner.y, r.top);
}

// A screen point in the group's caption, at x pixels from the window's right.
POINT CaptionPoint(WGroup* g, int fromRight) {
    RECT w = WindowRectOf(g->m_hWnd);
    return POINT{w.right - fromRight, w.top + 10};
}

TEST_F(Rollups, TheFrameAnswersTheHitTestAndItsButtonsActOnRelease) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    const int w = WGroup::ButtonWidth();
    ASSERT_GT(w, 0);
    const POINT pin = CaptionPoint(g, 2 * w + 9 + w / 2), middle = CaptionPoint(g, w + 8 + w / 2),
                close = CaptionPoint(g, 4 + w / 2), caption = CaptionPoint(g, 4 * w + 20);
    EXPECT_EQ(26, g->SendMessage(WM_NCHITTEST, 0, Packed(pin)));
    EXPECT_EQ(HTREDUCE, g->SendMessage(WM_NCHITTEST, 0, Packed(middle)));
    EXPECT_EQ(HTCLOSE, g->SendMessage(WM_NCHITTEST, 0, Packed(close)));
    EXPECT_EQ(HTCAPTION, g->SendMessage(WM_NCHITTEST, 0, Packed(caption)));
    RECT aw = WindowRectOf(a->m_hWnd);
    EXPECT_EQ(HTCLIENT, g->SendMessage(WM_NCHITTEST, 0, Packed(POINT{aw.left + 2, aw.top + 2})));
    RECT gw = WindowRectOf(g->m_hWnd);
    EXPECT_EQ(HTNOWHERE, g->SendMessage(WM_NCHITTEST, 0, Packed(POINT{gw.right + 5, gw.top + 5})));

    auto click = [&](POINT at, UINT hit) {
        g->SendMessage(WM_NCLBUTTONDOWN, hit, Packed(at));
        EXPECT_EQ(g->m_hWnd, GetCapture()) << "a press on a button captures the mouse";
        POINT client = at;
        ScreenToClient(g->m_hWnd, &client);
        g->SendMessage(WM_LBUTTONUP, 0, Packed(client));
        EXPECT_NE(g->m_hWnd, GetCapture());
    };
    click(pin, 26);
    EXPECT_FALSE(g->m_pinned) << "the pin toggles";
    click(pin, 26);
    EXPECT_TRUE(g->m_pinned);
    click(middle, HTREDUCE);
    EXPECT_TRUE(g->m_rolledUp) << "the middle button rolls up";
    EXPECT_EQ(HTZOOM, g->SendMessage(WM_NCHITTEST, 0, Packed(CaptionPoint(g, w + 8 + w / 2))))
        << "and then unrolls";
    g->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, Packed(CaptionPoint(g, 4 * w + 20)));
    EXPECT_THAT(FrameCommands(), testing::Contains(40001u)) << "a double click unrolls";
    Show(g, a);
    g->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, Packed(CaptionPoint(g, 4 * w + 20)));
    EXPECT_TRUE(g->m_rolledUp) << "and rolls up again";
    click(CaptionPoint(g, 4 + w / 2), HTCLOSE);
    ASSERT_TRUE(testkit::Settle(host_.wnd()));
    EXPECT_FALSE(g->m_hWnd) << "close posts WM_CLOSE";
}

TEST_F(Rollups, TheCaptionShowsWhetherTheGroupIsActive) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    SetWindowPos(g->m_hWnd, HWND_TOPMOST, 600, 600, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A pixel of the caption bar between the title and the pin button.
    const int x = Width(WindowRectOf(g->m_hWnd)) - 3 * WGroup::ButtonWidth() - 12, y = 5;
    ASSERT_TRUE(testkit::PaintNow(g->m_hWnd));
    for (BOOL active : {TRUE, FALSE}) {
        // The frame is painted within the notice; read at once, before a
        // real activation change of the desktop can come in between.
        g->SendMessage(WM_NCACTIVATE, active);
        HDC dc = GetWindowDC(g->m_hWnd);
        const COLORREF seen = GetPixel(dc, x, y);
        ReleaseDC(g->m_hWnd, dc);
        EXPECT_EQ(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION), seen)
            << (active ? "active" : "inactive");
    }
}

// The pixels of a group's frame, read from its window DC after painting.
class FramePixels {
public:
    explicit FramePixels(HWND wnd) : wnd_(wnd), dc_(GetWindowDC(wnd)) {}
    ~FramePixels() { ReleaseDC(wnd_, dc_); }
    FramePixels(const FramePixels&) = delete;
    FramePixels& operator=(const FramePixels&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HWND wnd_;
    HDC dc_;
};

TEST_F(Rollups, AGroupOfRollupsNoneOfThemChosenShowsTheFirstOnesTitle) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    g->SetActive(nullptr);  // as a group loaded without its active roll-up
    ASSERT_TRUE(g->m_rolledUp);
    ASSERT_TRUE(WGroup::CreateWindowFor(g, FALSE));
    ASSERT_EQ(nullptr, g->Active());
    SetWindowPos(g->m_hWnd, HWND_TOPMOST, 600, 600, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(testkit::PaintNow(g->m_hWnd));
    g->SendMessage(WM_NCACTIVATE, FALSE);
    // The title's place: from the caption bar's left to the pin button.
    const int bar = GetSystemMetrics(SM_CXBORDER) + 1 + 1 + GetSystemMetrics(SM_CXBORDER);
    const int right = Width(WindowRectOf(g->m_hWnd)) - 3 * WGroup::ButtonWidth() - 10;
    const COLORREF background = GetSysColor(COLOR_INACTIVECAPTION);
    int drawn = 0;
    {
        FramePixels frame(g->m_hWnd);
        for (int y = bar; y < WGroup::CaptionHeight(); ++y)
            for (int x = bar + 2; x < right; ++x) drawn += frame.At(x, y) != background;
    }
    EXPECT_GT(drawn, 0) << "a title is written";
    EXPECT_EQ(nullptr, g->Active()) << "painting chooses nothing";
}

TEST_F(Rollups, TheCaptionButtonsSitFourPixelsBelowTheTopOfTheCaption) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    ASSERT_FALSE(GetWindowLongA(g->m_hWnd, GWL_STYLE) & WS_THICKFRAME) << "a fixed-size group";
    SetWindowPos(g->m_hWnd, HWND_TOPMOST, 600, 600, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(testkit::PaintNow(g->m_hWnd));
    const int w = WGroup::ButtonWidth();
    // The close picture's first black pixels are in its third row, from its
    // third column on; the caption starts inside the border and one pixel.
    const int x = Width(WindowRectOf(g->m_hWnd)) - w - 4 + 2;
    const int captionTop = GetSystemMetrics(SM_CYBORDER) + 1;
    int first = -1;
    {
        FramePixels frame(g->m_hWnd);
        for (int y = 0; y < WGroup::CaptionHeight() + captionTop && first < 0; ++y)
            if (frame.At(x, y) == RGB(0, 0, 0)) first = y;
    }
    EXPECT_EQ(captionTop + 4 + 2, first);
}

TEST_F(Rollups, TheMinimumSizeLeavesRoomForTheButtons) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    MINMAXINFO info{};
    g->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&info);
    RECT w = WindowRectOf(g->m_hWnd), c;
    GetClientRect(g->m_hWnd, &c);
    EXPECT_EQ(Width(w) - c.right + 3 * WGroup::ButtonWidth() + 12, info.ptMinTrackSize.x);
    EXPECT_EQ(Height(w) - c.bottom, info.ptMinTrackSize.y);
}

TEST_F(Rollups, AnUnpinnedGroupClosesWhenDeactivatedUnlessItsRollupHoldsIt) {
    for (bool hold : {true, false}) {
        WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
        WGroup* g = NewGroup("Tools", 1, {a});
        Show(g, a);
        g->SendMessage(WM_COMMAND, ID_GROUP_UNPIN);
        if (hold) a->SendMessage(ROLLUP_MSG_HOLD);
        HWND wnd = g->m_hWnd;
        g->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        ASSERT_TRUE(testkit::Settle(host_.wnd()));
        EXPECT_EQ(hold, IsWindow(wnd) != FALSE) << (hold ? "held" : "not held");
        if (hold) g->SendMessage(WM_COMMAND, ID_GROUP_CLOSE);
    }
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_A, 40002);
    WGroup* pinned = NewGroup("Pinned", 1, {b});
    Show(pinned, b);
    pinned->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    pinned->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(testkit::Settle(host_.wnd()));
    EXPECT_FALSE(pinned->m_hWnd) << "the close command of the system menu closes it, deactivation did not";
}

TEST_F(Rollups, ChoosingARollupInTheTreeMakesItActive) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    WRollup* b = MakeRollup(2, IDD_TEST_ROLLUP_C, 40002);
    WGroup* g = NewGroup("Tools", 1, {a, b});
    Show(g, a);
    g->SendMessage(WM_COMMAND, ID_GROUP_TREE_ON);
    host_.Take();
    WGroupTreeCtrl& tree = g->Tree();
    HTREEITEM item = tree.FindItem("Gamma", tree.Root());
    ASSERT_TRUE(item);
    tree.SelectItem(item);
    EXPECT_EQ(b, g->Active());
    EXPECT_FALSE(a->m_hWnd) << "the previous roll-up is closed";
    EXPECT_THAT(FrameCommands(), testing::ElementsAre(40002u))
        << "one without a window is asked of the frame";
    Show(g, b);
    tree.SelectItem(tree.Root());
    EXPECT_EQ(b, g->Tree().SelectedRollup()) << "choosing the root chooses the active roll-up again";
}

TEST_F(Rollups, AResizableRollupAloneFollowsItsGroupsSize) {
    WRollup* c = MakeRollup(1, IDD_TEST_ROLLUP_C, 40001);
    c->m_resizable = TRUE;
    WGroup* g = NewGroup("Tools", 1, {c});
    Show(g, c);
    EXPECT_TRUE(GetWindowLongA(g->m_hWnd, GWL_STYLE) & WS_THICKFRAME)
        << "a resizable roll-up alone: a sizing frame";
    RECT frame = WindowRectOf(g->m_hWnd);
    // The window rectangle around the client area is the group's own frame.
    RECT client;
    GetClientRect(g->m_hWnd, &client);
    RECT around = client;
    g->CalcWindowRect(&around);
    EXPECT_EQ(Width(frame), Width(around));
    EXPECT_EQ(Height(frame), Height(around));
    SetWindowPos(g->m_hWnd, nullptr, 0, 0, Width(frame) + 30, Height(frame) + 20,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(g->m_hWnd, &client);
    RECT cw = WindowRectOf(c->m_hWnd);
    EXPECT_EQ(client.right - 8, Width(cw)) << "the roll-up takes the client size less 8";
    EXPECT_EQ(client.bottom - 8, Height(cw));
    EXPECT_TRUE(EqualRect(&cw, &c->m_savedRect)) << "and keeps it as its saved rectangle";
}

TEST_F(Rollups, ARollupThatKeepsNoFocusGivesItBackToTheFrame) {
    WRollup* a = MakeRollup(1, IDD_TEST_ROLLUP_A, 40001);
    a->m_keepsFocus = FALSE;
    WGroup* g = NewGroup("Tools", 1, {a});
    Show(g, a);
    HWND button = GetDlgItem(a->m_hWnd, IDC_TEST_ROLLUP_BUTTON),
         edit = GetDlgItem(a->m_hWnd, IDC_TEST_ROLLUP_EDIT);
    ASSERT_TRUE(button && edit);
    ASSERT_TRUE(host_.InFront([&] {
        SetFocus(edit);
        a->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_ROLLUP_EDIT, EN_CHANGE), (LPARAM)edit);
        EXPECT_EQ(edit, GetFocus()) << "an edit field's notice keeps the focus";
        a->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_ROLLUP_BUTTON, BN_CLICKED), (LPARAM)button);
        EXPECT_EQ(host_.wnd(), GetFocus()) << "a button's click gives the focus to the frame";
    }));
}

TEST(GroupCaption, TheCaptionFontComesFromItsString) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    ASSERT_TRUE(sorvres.get());
    LOGFONTA font;
    WGroup::LoadCaptionFont(&font);
    EXPECT_STREQ("MS Sans Serif", font.lfFaceName);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ((8 * dpi + 36) / 72, font.lfHeight) << "a cell height of 8 points";
    EXPECT_EQ(FW_NORMAL, font.lfWeight);
}

}  // namespace
