// The common controls' wrappers in real windows: a tree control under an
// attached parent (items, texts, data, selection, reflected notifications),
// an image list from a bitmap resource and a tooltip's tools.
#include <gmock/gmock.h>

#include "platform/afx/afxcmn.h"
#include "platform/afx/tests/resource.h"
#include "platform/afx/tests/testutil.h"

#include <string>
#include <vector>

namespace {

using afxtest::AfxTest;

// A parent that records the tree notifications that reach its own map.
class Parent : public CWnd {
public:
    int parentSelChanges = 0;
    void OnSelChanged(NMHDR*, LRESULT*) { ++parentSelChanges; }
    DECLARE_MESSAGE_MAP()
};
// The entry matches control id 100, the id that Make gives to each tree it creates.
BEGIN_MESSAGE_MAP(Parent, CWnd)
    ON_NOTIFY(TVN_SELCHANGEDA, 100, OnSelChanged)
END_MESSAGE_MAP()

// A tree that takes its own selection notifications.
class ReflectingTree : public CTreeCtrl {
public:
    std::vector<HTREEITEM> selected;
    void OnSelChanged(NMHDR* nm, LRESULT* result) {
        // NMHDR is the first member of NMTREEVIEWA, so the header pointer can be cast to the full
        // notification; itemNew describes the item that becomes selected.
        selected.push_back(reinterpret_cast<NMTREEVIEWA*>(nm)->itemNew.hItem);
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingTree, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, OnSelChanged)
END_MESSAGE_MAP()

class TreeTest : public AfxTest {
protected:
    void SetUp() override {
        AfxTest::SetUp();
        // The parent takes over a plain window's procedure, so that notifications sent to that
        // window pass through Parent's message map.
        ASSERT_TRUE(parent.SubclassWindow(afxtest::MakePlainWindow()));
        ::ShowWindow(parent.m_hWnd, SW_SHOW);
    }
    void TearDown() override {
        // Not every test creates this tree, hence the test of the handle. The child goes first,
        // then its parent, and the base class checks and resets the application last.
        if (tree.m_hWnd) tree.DestroyWindow();
        parent.DestroyWindow();
        AfxTest::TearDown();
    }
    // A template lets the plain tree and the reflecting one be created with the same style, parent
    // and id.
    template <class T>
    void Make(T& t) {
        ASSERT_TRUE(t.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_EDITLABELS, CRect(0, 0, 180, 120),
                             &parent, 100));
    }
    Parent parent;
    CTreeCtrl tree;
};

TEST_F(TreeTest, ItemsKeepTheirTextsDataAndPlaceInTheTree) {
    Make(tree);
    HTREEITEM root = tree.InsertItem("root");
    // The mask names only text and data, so the zeros passed for images and state are ignored; 22
    // is the item's data, read back below.
    HTREEITEM b = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "b", 0, 0, 0, 0, 22, root, TVI_LAST);
    // TVI_SORT places the item by its text among the root's children, so it lands before b
    // although it is added later. Images 1 and 2 are read back below.
    HTREEITEM a = tree.InsertItem("a", 1, 2, root, TVI_SORT);
    std::string longText(700, 'q');
    HTREEITEM c = tree.InsertItem(longText.c_str(), root);
    ASSERT_TRUE(root && a && b && c);
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetRootItem(), root);
    EXPECT_EQ(tree.GetChildItem(root), a) << "sorted in before b";
    EXPECT_EQ(tree.GetNextSiblingItem(a), b);
    EXPECT_EQ(tree.GetPrevSiblingItem(b), a);
    EXPECT_EQ(tree.GetParentItem(c), root);
    EXPECT_EQ(tree.GetItemText(b), "b");
    EXPECT_EQ(tree.GetItemText(c).str(), longText) << "a text longer than the first buffer";
    EXPECT_EQ(tree.GetItemData(b), 22u);
    EXPECT_TRUE(tree.SetItemData(a, 0x12345678));
    EXPECT_EQ(tree.GetItemData(a), 0x12345678u);
    EXPECT_TRUE(tree.SetItemText(a, "renamed"));
    EXPECT_EQ(tree.GetItemText(a), "renamed");
    int image = -1, selectedImage = -1;
    EXPECT_TRUE(tree.GetItemImage(a, image, selectedImage));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selectedImage, 2);
    EXPECT_TRUE(tree.ItemHasChildren(root));
    // The root has to be open before b is measured, since an item under a collapsed parent has no
    // rectangle.
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    CRect r;
    EXPECT_TRUE(tree.GetItemRect(b, &r, TRUE));
    // The rectangle covers just the item's text, so its centre must hit b itself.
    EXPECT_EQ(tree.HitTest(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)), b);
    EXPECT_TRUE(tree.DeleteItem(b));
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetItemText(a), "") << "a deleted item has no text";
}

TEST_F(TreeTest, AControlTakesItsOwnReflectedNotificationsBeforeItsParent) {
    // This tree is a local that the fixture does not know, so the test destroys its window itself
    // at the end.
    ReflectingTree own;
    Make(own);
    HTREEITEM root = own.InsertItem("root");
    HTREEITEM child = own.InsertItem("child", root);
    own.Expand(root, TVE_EXPAND);
    ASSERT_TRUE(own.SelectItem(child));
    EXPECT_EQ(own.GetSelectedItem(), child);
    // One selection must give exactly one notification, and it must name the child.
    EXPECT_THAT(own.selected, ::testing::ElementsAre(child));
    EXPECT_EQ(parent.parentSelChanges, 0) << "a reflected notification does not reach the parent's map";

    // A tree without a reflection entry leaves the notification to the parent.
    Make(tree);
    // This tree has the same parent and id as the first, so only the missing reflection entry can
    // explain the parent's count going from 0 to 1.
    HTREEITEM item = tree.InsertItem("plain");
    tree.SelectItem(item);
    EXPECT_EQ(parent.parentSelChanges, 1);
    own.DestroyWindow();
}

TEST_F(TreeTest, AnImageListFromABitmapResourceCutsItIntoImagesWithTheMaskColourClear) {
    CImageList list;
    // The strip is cut every 16 pixels and must give three images; white is the colour that
    // becomes transparent.
    ASSERT_TRUE(list.Create(IDB_STRIP3, 16, 1, RGB(255, 255, 255)));
    EXPECT_EQ(list.GetImageCount(), 3);
    IMAGEINFO info{};
    ASSERT_TRUE(list.GetImageInfo(2, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
    EXPECT_NE(info.hbmMask, nullptr) << "the mask colour made a mask";

    // Drawn over black, the white column stays black and the rest is the image's colour.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context because a new memory context starts with a
    // monochrome bitmap, in which a compatible bitmap would have no colours.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(nullptr, screen);
    // The former bitmap is kept so that it can be selected back before bmp is deleted; a bitmap
    // must not be deleted while it is selected.
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::PatBlt(dc, 0, 0, 16, 16, BLACKNESS);
    // Index 1 is the middle image. Transparent drawing leaves masked pixels untouched, so the
    // black painted above shows through at column 0.
    EXPECT_TRUE(list.Draw(dc, 1, CPoint(0, 0), ILD_TRANSPARENT));
    EXPECT_EQ(::GetPixel(dc, 0, 5), RGB(0, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 5, 5), RGB(0, 255, 0));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);

    Make(tree);
    tree.SetImageList(&list, TVSIL_NORMAL);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), list.GetSafeHandle());
    // The list is a local that is gone before TearDown destroys the tree, so the tree has to let
    // go of it here.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
    EXPECT_FALSE(list.Create(299, 16, 1, RGB(255, 255, 255))) << "no such bitmap";
    EXPECT_EQ(list.GetImageCount(), 3) << "a failed create keeps the list held";
}

TEST_F(TreeTest, ATooltipCountsTheToolsAddedAndRemoved) {
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent));
    // The raw button is a child of the parent window and is destroyed along with it, so the test
    // does not destroy it.
    CWnd* button = CWnd::FromHandle(::CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20,
                                                      parent.m_hWnd, (HMENU)5, nullptr, nullptr));
    EXPECT_TRUE(tip.AddTool(button, "a button"));
    RECT band = {50, 0, 100, 20};
    // This tool is an area of the parent, known by the window together with id 7, so the same pair
    // is needed to remove it. The button is known by its window alone.
    EXPECT_TRUE(tip.AddTool(&parent, "a band", &band, 7));
    EXPECT_EQ(tip.GetToolCount(), 2);
    tip.DelTool(button);
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.DelTool(&parent, 7);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DestroyWindow();
}

}  // namespace
