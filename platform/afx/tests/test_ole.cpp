// OLE drag and drop as the layer wraps it: data offered by a data source and
// read through a data object, and a registered drop target whose virtuals
// get what OLE hands its interface.
#include <gmock/gmock.h>

#include "platform/afx/afxole.h"
#include "platform/afx/tests/testutil.h"

#include <cstring>
#include <string>

namespace {

using afxtest::AfxTest;

// Copies the bytes without a terminator, so the size of the block is the only record of their
// length. The caller owns the block until it hands it to CacheGlobalData.
HGLOBAL Block(const std::string& bytes) {
    HGLOBAL h = ::GlobalAlloc(GMEM_FIXED, bytes.size());
    memcpy(::GlobalLock(h), bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    return h;
}

// Takes the length from the block, as Block stores no terminator. The block still belongs to the
// caller afterwards.
std::string Contents(HGLOBAL h) {
    std::string s(static_cast<const char*>(::GlobalLock(h)), ::GlobalSize(h));
    ::GlobalUnlock(h);
    return s;
}

// Registered when the program starts. A name that is already registered gives the same number
// again, so the constants hold for the whole run.
const CLIPFORMAT kFormat = (CLIPFORMAT)::RegisterClipboardFormatA("Afx Test Data");
const CLIPFORMAT kOther = (CLIPFORMAT)::RegisterClipboardFormatA("Afx Test Other");

// Goes through the source's life in order: a replaced entry, a copy that is changed, a wrong
// medium, an emptied source and a released data object.
TEST(OleData, ADataObjectReadsCopiesOfWhatTheSourceCachedAndNothingElse) {
    COleDataSource source;
    source.CacheGlobalData(kFormat, Block("first"));
    source.CacheGlobalData(kFormat, Block("second"));  // replaces (and frees) the first
    COleDataObject data;
    // FALSE leaves the interface pointer with the source, as in MFC: the data object is not the
    // one to release it.
    data.Attach(source.GetDataObject(), FALSE);
    EXPECT_TRUE(data.IsDataAvailable(kFormat));
    EXPECT_FALSE(data.IsDataAvailable(kOther));
    EXPECT_EQ(data.GetGlobalData(kOther), nullptr);

    HGLOBAL copy = data.GetGlobalData(kFormat);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Contents(copy), "second");
    // Turns the copy into "xxxond"; if it shared memory with the cache, the next read would show
    // that.
    memset(::GlobalLock(copy), 'x', 3);
    ::GlobalUnlock(copy);
    ::GlobalFree(copy);
    HGLOBAL again = data.GetGlobalData(kFormat);
    EXPECT_EQ(Contents(again), "second") << "the receiver's copy is its own";
    ::GlobalFree(again);

    // The format is right but a stream is asked for where a memory block is cached, so the answer
    // has to name the medium as the reason.
    FORMATETC wrongMedium{kFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    EXPECT_EQ(source.GetDataObject()->QueryGetData(&wrongMedium), DV_E_TYMED);
    source.Empty();
    // The data object is still attached here, so it looks at the source's present contents and not
    // at a list taken when it was attached.
    EXPECT_FALSE(data.IsDataAvailable(kFormat));
    data.Release();
    EXPECT_FALSE(data.IsDataAvailable(kFormat)) << "a released data object offers nothing";
}

// A target that records its calls; it takes data of kFormat only.
class RecordingTarget : public COleDropTarget {
public:
    std::vector<std::string> calls;
    CPoint lastPoint;
    bool throwOnDrop = false;
    // Offers a move for kFormat whatever the source allows. Holding that against the allowed
    // effects is left to the caller, and the test with a copy-only source relies on it.
    DROPEFFECT Answer(COleDataObject* data, CPoint pt) {
        lastPoint = pt;
        return data->IsDataAvailable(kFormat) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint pt) override {
        calls.push_back("enter");
        return Answer(data, pt);
    }
    // Also runs as part of a drop, so "over" appears in calls just before "drop".
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint pt) override {
        calls.push_back("over");
        return Answer(data, pt);
    }
    void OnDragLeave(CWnd*) override { calls.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override {
        calls.push_back("drop");
        // Throws before the data is read, so dropped keeps its old value.
        if (throwOnDrop) AfxThrowResourceException();
        HGLOBAL h = data->GetGlobalData(kFormat);
        dropped = h ? Contents(h) : "";
        // GetGlobalData gives the receiver a copy of its own, which has to be freed here.
        if (h) ::GlobalFree(h);
        return TRUE;
    }
    std::string dropped;
};

class OleTarget : public AfxTest {
protected:
    // OLE has to be started on this thread before a window can be registered as a drop target, and
    // the window has to exist by then. It is shown at a fixed place because the whole drag finds
    // it by the cursor.
    void SetUp() override {
        AfxTest::SetUp();
        ASSERT_TRUE(AfxOleInit());
        ASSERT_TRUE(wnd.SubclassWindow(afxtest::MakePlainWindow()));
        ::SetWindowPos(wnd.m_hWnd, nullptr, 100, 100, 200, 150, SWP_NOZORDER | SWP_SHOWWINDOW);
        ASSERT_TRUE(target.Register(&wnd));
        source.CacheGlobalData(kFormat, Block("payload"));
    }
    // The registration belongs to the window, so it is revoked while the window still exists. The
    // whole-drag test has revoked it before, so a second Revoke must do no harm.
    void TearDown() override {
        target.Revoke();
        wnd.DestroyWindow();
        AfxTest::TearDown();
    }
    // OLE passes points in screen coordinates. Starting from client points lets a test expect the
    // same numbers back: (10, 20) goes out as a screen point and arrives as (10, 20).
    POINTL ScreenOf(int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(wnd.m_hWnd, &p);
        return {p.x, p.y};
    }
    CWnd wnd;
    RecordingTarget target;
    COleDataSource source;
};

// The effect goes in as what the source allows and comes out as what will happen: move or copy
// gives move, copy alone gives none, because the target answers with a move.
TEST_F(OleTarget, ADropOfAcceptedDataReachesTheHandlerWithTheClientPointAndTheAllowedEffect) {
    IDropTarget* it = target.GetDropTarget();
    DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    EXPECT_EQ(it->DragEnter(source.GetDataObject(), MK_LBUTTON, ScreenOf(10, 20), &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_EQ(target.lastPoint.x, 10);
    EXPECT_EQ(target.lastPoint.y, 20);
    // The last call wrote its answer into effect, so the allowed effects are set afresh before
    // each call.
    effect = DROPEFFECT_COPY;
    it->DragOver(MK_LBUTTON, ScreenOf(11, 21), &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE) << "a move that the source does not allow";
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(it->Drop(source.GetDataObject(), 0, ScreenOf(12, 22), &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_EQ(target.dropped, "payload");
    // DragOver was called once; the second "over" comes from Drop, which asks the target again
    // before it delivers.
    EXPECT_THAT(target.calls, ::testing::ElementsAre("enter", "over", "over", "drop"));
}

// Two ways to end without effect: the target turns the data down, or it accepts and its handler
// throws.
TEST_F(OleTarget, RefusedDataAndAThrowingHandlerEndWithNoEffect) {
    COleDataSource otherSource;
    otherSource.CacheGlobalData(kOther, Block("other"));
    IDropTarget* it = target.GetDropTarget();
    DWORD effect = DROPEFFECT_MOVE;
    it->DragEnter(otherSource.GetDataObject(), MK_LBUTTON, ScreenOf(5, 5), &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    it->DragLeave();
    effect = DROPEFFECT_MOVE;
    it->Drop(otherSource.GetDataObject(), 0, ScreenOf(5, 5), &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    // The "over" is Drop's question; its answer was none, so OnDrop was not called.
    EXPECT_THAT(target.calls, ::testing::ElementsAre("enter", "leave", "over")) << "no drop for refused data";

    target.throwOnDrop = true;
    effect = DROPEFFECT_MOVE;
    // The exception stays inside and the call still reports S_OK, so the effect is what tells the
    // source that nothing was taken.
    EXPECT_EQ(it->Drop(source.GetDataObject(), 0, ScreenOf(5, 5), &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
}

// Here OLE itself makes the calls, so the registration of the window is tested and not just the
// interface.
TEST_F(OleTarget, AWholeDragThroughOleDropsOnTheWindowUnderTheCursor) {
    // No mouse button is held: the drag drops at once where the cursor is.
    POINTL at = ScreenOf(30, 40);
    target.dropped.clear();
    ASSERT_TRUE(::SetCursorPos(at.x, at.y));
    // Stops the test if another window covers the spot, as the drop would then go elsewhere.
    ASSERT_EQ(::WindowFromPoint(POINT{at.x, at.y}), wnd.m_hWnd) << "the target is under the cursor";
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_MOVE);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
    EXPECT_EQ(target.dropped, "payload");
    EXPECT_EQ(target.lastPoint.x, 30);
    EXPECT_EQ(target.lastPoint.y, 40);

    // Same source, same cursor and same window, so the missing registration is the one thing that
    // can change the outcome.
    target.Revoke();
    target.dropped.clear();
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_MOVE), (DWORD)DROPEFFECT_NONE) << "a window that is no target";
    EXPECT_EQ(target.dropped, "");
}

}  // namespace
