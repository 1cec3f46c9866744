// The control library's tree control in a real window: its item helpers, a
// drag of an item through OLE onto a drop target, onto no target with and
// without littering, and the label edit's edit class.
#include <gmock/gmock.h>

#include "platform/darize/treectrl.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A format registered under its own name, so that a drop of ordinary text is not taken for an item
// of this tree.
const CLIPFORMAT kFormat = (CLIPFORMAT)::RegisterClipboardFormatA("Darize Test Item");

HWND MakeWindow(HWND parent, int x, int y, int w, int h) {
    // The initialiser of a static runs once, so the class is registered on the first call and
    // later calls only create windows.
    static ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
        wc.lpszClassName = "DarizeTestWindow";
        return ::RegisterClassA(&wc);
    }();
    (void)atom;
    return ::CreateWindowExA(0, "DarizeTestWindow", "w", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, w,
                             h, parent, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

// Drags the text of its items in kFormat and records how each drag ended.
class DragTree : public WTreeCtrl {
public:
    bool litter = false;
    DROPEFFECT allow = DROPEFFECT_MOVE;
    std::vector<int> finished;
    // Runs at the start of each drag. The length is taken plus 1 so that the ending zero travels
    // too; OnDrop reads the data as a zero-ended string.
    DROPEFFECT PrepareDrag(HTREEITEM item) override {
        CString text = GetItemText(item);
        HGLOBAL h = ::GlobalAlloc(GMEM_FIXED, (SIZE_T)text.GetLength() + 1);
        memcpy(::GlobalLock(h), text.GetString(), (size_t)text.GetLength() + 1);
        ::GlobalUnlock(h);
        GetDragSourceManager().GetDataSource().CacheGlobalData(kFormat, h);
        // Set anew for each drag, because the manager is expected to be back at mode 0 when a drag
        // has ended.
        if (litter) {
            GetDragSourceManager().SetLittering(2, 1);
            GetDragSourceManager().SetLitterCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
        }
        return allow;
    }
    void FinishDrag(HTREEITEM, int status) override { finished.push_back(status); }
};

// A window that takes drops of kFormat.
class DropWindow : public CWnd, public WDragDropTarget {
public:
    std::vector<std::string> dropped;
    BOOL IsDataAcceptable(COleDataObject* data) override { return data->IsDataAvailable(kFormat); }
    // Records an empty string when the data cannot be had, so the number of entries still equals
    // the number of drops. The handle obtained here is unlocked and freed here.
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
        HGLOBAL h = data->GetGlobalData(kFormat);
        dropped.push_back(h ? static_cast<const char*>(::GlobalLock(h)) : "");
        if (h) {
            ::GlobalUnlock(h);
            ::GlobalFree(h);
        }
        return TRUE;
    }
};

// The frame holds three areas that do not overlap: the tree on the left, the drop target at the
// upper right and a plain window below it. The middle of each window therefore belongs to that
// window alone, and the plain one is not registered for drops.
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        // OLE has to be initialised on this thread before a window can be registered as a drop
        // target.
        ASSERT_TRUE(AfxOleInit());
        ASSERT_TRUE(frame.SubclassWindow(MakeWindow(nullptr, 50, 50, 500, 300)));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_EDITLABELS, CRect(0, 0, 200, 250),
                                &frame, 100));
        ASSERT_TRUE(target.SubclassWindow(MakeWindow(frame.m_hWnd, 250, 0, 200, 100)));
        ASSERT_TRUE(target.Register(&target));
        plain = MakeWindow(frame.m_hWnd, 250, 150, 200, 100);
    }
    void TearDown() override {
        // The registration is withdrawn while the window still exists. The plain window needs no
        // call of its own, since it goes with its parent frame.
        target.Revoke();
        target.DestroyWindow();
        tree.DestroyWindow();
        frame.DestroyWindow();
    }
    // Puts the cursor on the middle of the window and says where that is.
    POINT CursorOver(HWND h) {
        RECT r;
        ::GetWindowRect(h, &r);
        // Works in screen coordinates, as SetCursorPos expects: the target spans 300 to 500 across
        // and 50 to 150 down, so the cursor goes to (400, 100).
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        EXPECT_TRUE(::SetCursorPos(at.x, at.y));
        return at;
    }
    CWnd frame;
    DragTree tree;
    DropWindow target;
    HWND plain = nullptr;
};

TEST_F(Tree, ItemsAreAddedSortedFoundBelowTheirStartAndCopiedWithTheirSubtree) {
    HTREEITEM root = tree.AddItem(0, "root", nullptr, nullptr, 0, 0, 0, 0);
    // Inserted before its sibling "a", so finding "a" as the first child shows that TVI_SORT
    // ordered them and not the order of insertion.
    HTREEITEM b = tree.AddItem(0, "b", root, TVI_SORT, 1, 2, 0, 11);
    HTREEITEM a = tree.AddItem(0, "a", root, TVI_SORT, 1, 2, 0, 12);
    HTREEITEM leaf = tree.AddItem(0, "leaf", b, TVI_LAST, 3, 4, TVIS_BOLD, 13);
    HTREEITEM other = tree.AddItem(0, "B", nullptr, nullptr, 0, 0, 0, 14);
    ASSERT_TRUE(root && a && b && leaf && other);
    EXPECT_EQ(tree.GetChildItem(root), a) << "sorted by text";
    EXPECT_EQ(tree.GetItemData(leaf), 13u);
    EXPECT_TRUE(tree.GetItemState(leaf, TVIS_BOLD) & TVIS_BOLD);

    // Covers the limits of the search: the start item is not a match for itself, a start without
    // children finds nothing, and case counts. "B" is a top-level item, so it is found from null
    // but not from the root item, where only "b" exists.
    struct Case {
        const char* text;
        HTREEITEM start;
        HTREEITEM found;
    } cases[] = {
        {"leaf", root, leaf},  {"leaf", nullptr, leaf}, {"b", root, b},       {"B", root, nullptr},
        {"B", nullptr, other}, {"root", root, nullptr}, {"leaf", a, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tree.FindItem(c.text, c.start), c.found);
    }

    // The copy brings its child along, which is why the checks go on to the child's text and
    // images.
    HTREEITEM copy = tree.CopyItem(b, other);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(tree.GetParentItem(copy), other);
    EXPECT_EQ(tree.GetItemText(copy), "b");
    EXPECT_EQ(tree.GetItemData(copy), 11u);
    HTREEITEM leafCopy = tree.GetChildItem(copy);
    ASSERT_NE(leafCopy, nullptr);
    EXPECT_EQ(tree.GetItemText(leafCopy), "leaf");
    int image = 0, selected = 0;
    tree.GetItemImage(leafCopy, image, selected);
    EXPECT_EQ(image, 3);
    EXPECT_EQ(selected, 4);
    // The new parent is a child of the item to copy; the walk up from it meets the item and the
    // copy is refused.
    EXPECT_EQ(tree.CopyItem(b, leaf), nullptr) << "not into its own subtree";
    // Five items were added and the copy made two more; the refused copy left nothing behind.
    EXPECT_EQ(tree.GetCount(), 7u);

    // A child of a collapsed item has no rectangle to ask for, so the root is opened before
    // GetItemRect.
    tree.Expand(root, TVE_EXPAND);
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(a, &r, TRUE));
    // TRUE above asked for the rectangle of the text alone, so its middle lies on the label and
    // counts as on the item.
    EXPECT_EQ(tree.DropHitTest(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)), a);
    EXPECT_EQ(tree.DropHitTest(CPoint(190, 240)), nullptr) << "blank space below the items";
}

TEST_F(Tree, ADraggedItemEndsAsMovedOnATargetAsLitteredOnNoTargetAndElseAsCancelled) {
    HTREEITEM item = tree.AddItem(0, "dragged", nullptr, nullptr, 0, 0, 0, 0);
    // Each row gives the window under the cursor, whether littering is on, the expected status and
    // the number of drops. The second row shows that a real target wins over littering.
    struct Case {
        const char* what;
        HWND over;
        bool litter;
        int status;
        size_t drops;
    } cases[] = {
        {"onto a target", target.m_hWnd, false, DROPEFFECT_MOVE, 1},
        {"onto a target, littering on", target.m_hWnd, true, DROPEFFECT_MOVE, 1},
        {"onto no target, littering on", plain, true, DRAG_STATUS_LITTERED, 0},
        {"onto no target", plain, false, DRAG_STATUS_CANCELLED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree and target serve all rows, so both records are emptied before each drag.
        target.dropped.clear();
        tree.finished.clear();
        tree.litter = c.litter;
        // No button is held: OLE drops at once where the cursor is.
        CursorOver(c.over);
        // DragItem returns only when the drag has ended, so its status, the FinishDrag record and
        // the drop can be compared right away.
        const int status = tree.DragItem(item);
        EXPECT_EQ(status, c.status);
        EXPECT_THAT(tree.finished, ::testing::ElementsAre(c.status));
        ASSERT_EQ(target.dropped.size(), c.drops);
        if (c.drops) {
            EXPECT_EQ(target.dropped[0], "dragged");
        }
        EXPECT_EQ(tree.GetDragSourceManager().GetLitteringMode(), 0) << "littering lasts one drag";
        // Looks at the source's data object after the drag. Data left there would be offered again
        // by the next drag.
        COleDataObject left;
        left.Attach(tree.GetDragSourceManager().GetDataSource().GetDataObject(), FALSE);
        EXPECT_FALSE(left.IsDataAvailable(kFormat)) << "the drag's data goes with it";
    }
    tree.finished.clear();
    // PrepareDrag still fills the data source but allows no effect, so DragItem returns before the
    // drag loop and FinishDrag is not called.
    tree.allow = DROPEFFECT_NONE;
    EXPECT_EQ(tree.DragItem(item), DRAG_STATUS_CANCELLED);
    EXPECT_TRUE(tree.finished.empty()) << "no drag, no end of one";
}

TEST_F(Tree, ADropTargetTakesOnlyAcceptableDataAndCopiesWithControlHeld) {
    // One source offers the test's format and the other only CF_TEXT, which IsDataAcceptable turns
    // down.
    COleDataSource good, bad;
    HGLOBAL h = ::GlobalAlloc(GMEM_FIXED, 2);
    memcpy(::GlobalLock(h), "x", 2);
    ::GlobalUnlock(h);
    good.CacheGlobalData(kFormat, h);
    bad.CacheGlobalData(CF_TEXT, ::GlobalAlloc(GMEM_FIXED, 1));
    // The interface is called directly, with no drag loop, so key states and allowed effects can
    // be chosen freely.
    IDropTarget* it = target.GetDropTarget();
    RECT r;
    ::GetWindowRect(target.m_hWnd, &r);
    // Screen coordinates, as IDropTarget takes them, 5 pixels inside the target's corner.
    POINTL pt{r.left + 5, r.top + 5};
    // The effect goes in as what the source allows and comes out as what the target chose. In the
    // third row Control asks for a copy while only a move is allowed; the answer is none, not a
    // fallback to move.
    struct Case {
        COleDataSource* source;
        DWORD keys;
        DWORD allowed;
        DWORD effect;
    } cases[] = {
        {&good, MK_LBUTTON, DROPEFFECT_MOVE | DROPEFFECT_COPY, DROPEFFECT_MOVE},
        {&good, MK_LBUTTON | MK_CONTROL, DROPEFFECT_MOVE | DROPEFFECT_COPY, DROPEFFECT_COPY},
        {&good, MK_LBUTTON | MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {&bad, MK_LBUTTON, DROPEFFECT_MOVE | DROPEFFECT_COPY, DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        DWORD effect = c.allowed;
        it->DragEnter(c.source->GetDataObject(), c.keys, pt, &effect);
        EXPECT_EQ(effect, c.effect);
        // Ends the visit, so that the next row enters afresh with its own data.
        it->DragLeave();
    }
    // A drop without a DragEnter before it: the data has to be judged in Drop as well. The refused
    // one must leave the dropped list empty.
    DWORD effect = DROPEFFECT_MOVE;
    it->Drop(bad.GetDataObject(), 0, pt, &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_TRUE(target.dropped.empty());
    effect = DROPEFFECT_MOVE;
    it->Drop(good.GetDataObject(), 0, pt, &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_THAT(target.dropped, ::testing::ElementsAre("x"));
}

int g_editsDeleted = 0;
// Counts its destructions, which is the only way to see that an object has deleted itself.
class CountedEdit : public WTreeEdit {
public:
    ~CountedEdit() override { ++g_editsDeleted; }
};

TEST_F(Tree, TheLabelEditClassTakesEveryKeyAndGoesWithItsWindow) {
    HTREEITEM item = tree.AddItem(0, "label", nullptr, nullptr, 0, 0, 0, 0);
    // A tree view starts a label edit only while it has the focus.
    tree.SetFocus();
    CEdit* edit = tree.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    // The handle is kept by value because the checks below still ask about it after the window is
    // gone.
    HWND h = edit->m_hWnd;
    // Not deleted by the test: the object ends itself with its window, so it must come from new
    // and not be used after the edit ends.
    auto* ours = new CountedEdit;
    ASSERT_TRUE(ours->SubclassWindow(h));
    EXPECT_TRUE(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    g_editsDeleted = 0;
    // TRUE cancels the edit. The edit window is destroyed within this call, so the checks can
    // follow at once.
    tree.EndEditLabelNow(TRUE);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(g_editsDeleted, 1) << "deleted even though the tree took it out of the chain";
    // A handle still in the permanent map would lead to the deleted object.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(tree.GetItemText(item), "label") << "a cancelled edit keeps the text";
}

}  // namespace
