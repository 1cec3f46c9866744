// Message maps, default handling, cracked arguments, the exception boundary
// of the window procedure, and the objects that wrap window handles.
#include "platform/afx/tests/testutil.h"
#include "tools/testkit/testkit.h"
#include <stdexcept>

using namespace afxtest;

namespace {

// The numbers start at WM_APP, a range the system leaves to programs, so a message without an
// entry ends in default handling that does nothing and gives 0.
constexpr UINT WM_BOTH = WM_APP + 1;       // in the base map and the derived map
constexpr UINT WM_BASEONLY = WM_APP + 2;   // in the base map only
constexpr UINT WM_NOWHERE = WM_APP + 3;    // in neither
constexpr UINT WM_THROWSTD = WM_APP + 10;  // handlers that throw
constexpr UINT WM_THROWINT = WM_APP + 11;
constexpr UINT WM_SENDTO = WM_APP + 12;      // sends a throwing message to another window
constexpr UINT WM_THROWLAYER = WM_APP + 13;  // throws the class library's kind of exception

// Each handler leaves one line in log, so a test can tell from the last line which entry served a
// message and from the size how many ran.
class BaseWnd : public CWnd {
public:
    std::vector<std::string> log;

protected:
    // Returns 1 where the derived handler returns 2, so the result tells them apart as well as the
    // log does.
    LRESULT OnBoth(WPARAM, LPARAM) {
        log.push_back("base both");
        return 1;
    }
    LRESULT OnBaseOnly(WPARAM w, LPARAM l) {
        log.push_back("base only");
        // The sum shows that both arguments arrived: 3 and 4 give 7.
        return (LRESULT)(w + l);
    }
    void OnBaseCommand() { log.push_back("base command"); }
    // Command 501 has an entry in both maps. This method is not virtual, so the order in which the
    // maps are searched decides which of the two runs.
    void OnSharedCommand() { log.push_back("base shared"); }
    DECLARE_MESSAGE_MAP()
};

// The second name links to the map that is searched when this one has no matching entry.
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_MESSAGE(WM_BOTH, OnBoth)
    ON_MESSAGE(WM_BASEONLY, OnBaseOnly)
    ON_COMMAND(500, OnBaseCommand)
    ON_COMMAND(501, OnSharedCommand)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
public:
    // What the last WM_CONTEXTMENU handed over, kept so that the test can compare it once
    // SendMessage has returned.
    CWnd* contextWnd = nullptr;
    CPoint contextPoint{0, 0};
    // Points at a header on the sender's stack. It is good for comparing addresses, not for
    // reading after the send.
    NMHDR* lastNotify = nullptr;

protected:
    // Hides the base method instead of overriding it; the entry in this class's own map is what
    // puts it first.
    LRESULT OnBoth(WPARAM, LPARAM) {
        log.push_back("derived both");
        return 2;
    }
    void OnSharedCommand() { log.push_back("derived shared"); }
    // One entry serves ids 600 to 610, both ends included, so the handler needs the id to tell
    // them apart.
    void OnRange(UINT id) { log.push_back("range " + std::to_string(id)); }
    void OnNameChange() { log.push_back("name change"); }
    void OnApply() { log.push_back("apply clicked"); }
    // The handler has no return value of its own: what it stores through result becomes the answer
    // to WM_NOTIFY.
    void OnListClick(NMHDR* nm, LRESULT* result) {
        lastNotify = nm;
        log.push_back("list click");
        *result = 77;
    }
    void OnSize(UINT type, int cx, int cy) {
        log.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
    void OnSysCommand(UINT id, LPARAM l) {
        // Logged before the base is called, because the default handling of SC_CLOSE sends
        // WM_CLOSE from inside that call and its line must come second.
        log.push_back("syscommand " + std::to_string(id) + " " + std::to_string((long)l));
        // The system's own commands get the default handling, as the programs' about boxes do.
        if (id == SC_CLOSE) CWnd::OnSysCommand(id, l);
    }
    // Does not call the base: the default handling of WM_CLOSE destroys the window, and the tests
    // check that it is still there.
    void OnClose() { log.push_back("close"); }
    void OnContextMenu(CWnd* w, CPoint pt) {
        contextWnd = w;
        contextPoint = pt;
        log.push_back("context");
    }
    // The list box comes as an object pointer, so it is compared with what FromHandle gives for
    // listHwnd. No object is attached to the list box, so this relies on FromHandle giving the
    // same temporary both times.
    int OnVKeyToItem(UINT key, CListBox* list, UINT index) {
        log.push_back("vkey " + std::to_string(key) + " " + std::to_string(index) +
                      (list == reinterpret_cast<CListBox*>(CWnd::FromHandle(listHwnd)) ? " list" : " other"));
        // To a list box, -2 means that the key has been dealt with and the selection needs no
        // further action.
        return -2;
    }
    int OnCharToItem(UINT ch, CListBox* list, UINT index) {
        log.push_back("char " + std::to_string(ch) + " " + std::to_string(index) +
                      (list == reinterpret_cast<CListBox*>(CWnd::FromHandle(listHwnd)) ? " list" : " other"));
        return -1;
    }
    BOOL OnHelpInfo(HELPINFO* info) {
        log.push_back("help " + std::to_string(info->iCtrlId));
        return TRUE;
    }
    // A made-up handle that is never drawn with; the test only looks for the same number in the
    // message's result.
    HCURSOR OnQueryDragIcon() { return (HCURSOR)(INT_PTR)0x1234; }

public:
    // Set this before sending the two list box messages. While it is null, FromHandle gives null
    // and a real list box is logged as "other".
    HWND listHwnd = nullptr;
    DECLARE_MESSAGE_MAP()
};

// Command 500 and WM_BASEONLY are left out here on purpose of the tests: they can only be served
// by going on to BaseWnd's map.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(WM_BOTH, OnBoth)
    ON_COMMAND(501, OnSharedCommand)
    ON_COMMAND_RANGE(600, 610, OnRange)
    ON_EN_CHANGE(700, OnNameChange)
    ON_BN_CLICKED(701, OnApply)
    ON_NOTIFY(NM_CLICK, 800, OnListClick)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SYSCOMMAND()
    ON_WM_CLOSE()
    ON_WM_CONTEXTMENU()
    ON_WM_VKEYTOITEM()
    ON_WM_CHARTOITEM()
    ON_WM_HELPINFO()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

class AfxMessageMapTest : public AfxTest {
protected:
    // The window exists first and is then subclassed, so from here on its messages pass through
    // wnd's map.
    void SetUp() override {
        AfxTest::SetUp();
        hwnd = MakePlainWindow();
        ASSERT_TRUE(hwnd);
        ASSERT_TRUE(wnd.SubclassWindow(hwnd));
    }
    // A test may have destroyed the window already, hence the check. Destroying it here, while the
    // member wnd still exists, lets the last messages find a live object.
    void TearDown() override {
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        AfxTest::TearDown();
    }
    // Gives an empty string for an empty log, which is what the case tables use for "no handler
    // ran".
    std::string Last() const { return wnd.log.empty() ? "" : wnd.log.back(); }
    HWND hwnd = nullptr;
    DerivedWnd wnd;
};

// WM_BOTH stops at the derived entry and gives 2. WM_BASEONLY is not in the derived map, so the
// search reaches the base and gives 3 + 4 = 7. WM_NOWHERE passes both maps and gives the default
// 0.
TEST_F(AfxMessageMapTest, DerivedEntriesComeFirstAndBaseEntriesStillServe) {
    struct Case {
        UINT message;
        WPARAM w;
        LPARAM l;
        const char* handler;  // empty: no entry, default handling
        LRESULT result;
    } cases[] = {
        {WM_BOTH, 0, 0, "derived both", 2},
        {WM_BASEONLY, 3, 4, "base only", 7},
        {WM_NOWHERE, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        // Shows the offset from WM_APP, so a failure marked 2 belongs to WM_BASEONLY.
        SCOPED_TRACE(c.message - WM_APP);
        // Without this, a case that reaches no handler would see the line of the case before it.
        wnd.log.clear();
        LRESULT r = ::SendMessageA(hwnd, c.message, c.w, c.l);
        EXPECT_EQ(Last(), c.handler) << "the derived class's entry is found before its base's";
        EXPECT_EQ(r, c.result) << "the handler's return value is the message's result";
    }
}

// The range is tried at 600, 605 and 610 and just outside at 599 and 611. The other cases change
// either the id or the notification code, so that a match on one of them alone would show.
TEST_F(AfxMessageMapTest, CommandsMatchIdRangeAndNotificationCode) {
    // One child stands in as the sender of all the notifications here. Matching goes by the id in
    // wParam, so it also serves for 500, 701 and 702 although it was made with 700.
    HWND child = MakePlainWindow(hwnd, 700);
    struct Case {
        // The low word is the id, the high word the notification code. An accelerator has 1 in the
        // high word and a null l, so {500, 1} is still a plain command, while BN_DOUBLECLICKED
        // with a control is not.
        WPARAM w;
        LPARAM l;
        const char* handler;
    } cases[] = {
        // Menu and accelerator commands carry no control.
        {MAKEWPARAM(500, 0), 0, "base command"},
        {MAKEWPARAM(500, 1), 0, "base command"},
        {MAKEWPARAM(501, 0), 0, "derived shared"},
        // A button's click is a command of its id.
        {MAKEWPARAM(500, BN_CLICKED), (LPARAM)child, "base command"},
        // Another notification of the same id is not a command.
        {MAKEWPARAM(500, BN_DOUBLECLICKED), (LPARAM)child, ""},
        {MAKEWPARAM(600, 0), 0, "range 600"},
        {MAKEWPARAM(605, 0), 0, "range 605"},
        {MAKEWPARAM(610, 0), 0, "range 610"},
        {MAKEWPARAM(599, 0), 0, ""},
        {MAKEWPARAM(611, 0), 0, ""},
        {MAKEWPARAM(700, EN_CHANGE), (LPARAM)child, "name change"},
        {MAKEWPARAM(700, EN_KILLFOCUS), (LPARAM)child, ""},
        {MAKEWPARAM(702, EN_CHANGE), (LPARAM)child, ""},
        {MAKEWPARAM(701, BN_CLICKED), (LPARAM)child, "apply clicked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(LOWORD(c.w)) + "/" + std::to_string(HIWORD(c.w)));
        wnd.log.clear();
        ::SendMessageA(hwnd, WM_COMMAND, c.w, c.l);
        EXPECT_EQ(Last(), c.handler) << "a command entry matches its id (or range) and its notification code";
        // Command 501 is in both maps; two lines would mean that the search went on after the
        // first match.
        EXPECT_LE(wnd.log.size(), 1u) << "one entry handles a command";
    }
}

// The first case matches in full, the second has another code and the third another id, so each
// half of the match is tested by itself.
TEST_F(AfxMessageMapTest, NotifyEntriesMatchCodeAndIdAndGiveTheResult) {
    struct Case {
        UINT_PTR id;
        // The NM_ codes are negative numbers, hence the casts to UINT in the table.
        UINT code;
        bool handled;
    } cases[] = {
        {800, (UINT)NM_CLICK, true},
        {800, (UINT)NM_DBLCLK, false},
        {801, (UINT)NM_CLICK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        wnd.log.clear();
        wnd.lastNotify = nullptr;
        // SendMessage returns only after the handler has run, so a header on the stack lives long
        // enough.
        NMHDR nm{hwnd, c.id, c.code};
        LRESULT r = ::SendMessageA(hwnd, WM_NOTIFY, c.id, (LPARAM)&nm);
        if (c.handled) {
            EXPECT_EQ(Last(), "list click");
            EXPECT_EQ(wnd.lastNotify, &nm) << "the handler gets the sender's header";
            EXPECT_EQ(r, 77) << "the result a notify handler stores is the message's result";
        } else {
            EXPECT_TRUE(wnd.log.empty()) << "a notify entry matches both code and id";
        }
    }
}

// Each message is sent with packed parameters and the handler's log line is compared, so a wrong
// unpacking shows as a wrong number in the text.
TEST_F(AfxMessageMapTest, WindowMessagesReachHandlersWithCrackedArguments) {
    // Made as a child of hwnd, so it goes when TearDown destroys hwnd.
    HWND list = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 50, 50, hwnd, nullptr, nullptr, nullptr);
    wnd.listHwnd = list;

    wnd.log.clear();
    ::SendMessageA(hwnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200));
    // SIZE_MAXIMIZED is 2; the low word of lParam is the width, the high word the height.
    EXPECT_EQ(Last(), "size 2 300x200") << "WM_SIZE gives type, width and height";

    ::SendMessageA(hwnd, WM_TIMER, 42, 0);
    EXPECT_EQ(Last(), "timer 42") << "WM_TIMER gives the timer's id";

    ::SendMessageA(hwnd, WM_SYSCOMMAND, 0x0110, 99);
    // 0x0110 is logged in decimal as 272. Its low four bits are 0 because the system uses those
    // bits of a WM_SYSCOMMAND id itself.
    EXPECT_EQ(Last(), "syscommand 272 99") << "WM_SYSCOMMAND gives the command and its lParam";

    ::SendMessageA(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(-5, -7));
    EXPECT_EQ(Last(), "context");
    EXPECT_EQ(wnd.contextWnd, &wnd) << "WM_CONTEXTMENU names the window as its object";
    // Each coordinate travels in 16 bits: -5 is packed as 0xFFFB. Unpacked without its sign it
    // would come out as 65531.
    EXPECT_EQ(wnd.contextPoint.x, -5) << "screen points left of and above the origin stay negative";
    EXPECT_EQ(wnd.contextPoint.y, -7);

    // The low word carries the key and the high word the caret index, here 3.
    LRESULT r = ::SendMessageA(hwnd, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 3), (LPARAM)list);
    EXPECT_EQ(Last(), "vkey " + std::to_string(VK_DOWN) + " 3 list")
        << "WM_VKEYTOITEM gives the key, the list box's object and the caret index";
    EXPECT_EQ(r, -2) << "the handler's answer is the message's result";

    r = ::SendMessageA(hwnd, WM_CHARTOITEM, MAKEWPARAM('d', 10), (LPARAM)list);
    EXPECT_EQ(Last(), "char " + std::to_string('d') + " 10 list")
        << "WM_CHARTOITEM gives the character, the list box's object and the caret index";
    EXPECT_EQ(r, -1) << "the handler's answer (the list's own search) is the message's result";

    // The third field is iCtrlId, the one the handler logs.
    HELPINFO info{sizeof info, HELPINFO_WINDOW, 1234, nullptr, 0, {0, 0}};
    r = ::SendMessageA(hwnd, WM_HELP, 0, (LPARAM)&info);
    EXPECT_EQ(Last(), "help 1234") << "WM_HELP gives the help record";
    EXPECT_EQ(r, TRUE);

    EXPECT_EQ(::SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0), 0x1234) << "the drag icon is the result";
}

// One sent message leaves two log lines: the handler's own, then that of the WM_CLOSE which the
// base call sends before it returns.
TEST_F(AfxMessageMapTest, BaseHandlerCallsDoTheDefaultHandlingOfTheCurrentMessage) {
    // The handler passes SC_CLOSE to the base, whose default handling closes.
    wnd.log.clear();
    ::SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // An assertion, because the next lines index the log.
    ASSERT_EQ(wnd.log.size(), 2u);
    EXPECT_EQ(wnd.log[0], "syscommand " + std::to_string(SC_CLOSE) + " 0");
    EXPECT_EQ(wnd.log[1], "close") << "the default handling of SC_CLOSE sends WM_CLOSE";
    EXPECT_TRUE(::IsWindow(hwnd)) << "the mapped WM_CLOSE handler did not pass it on, so the window stays";
}

// Default() inside handlers of a plain window and of a subclassed control.
class TextWnd : public CWnd {
public:
    // True lets Default() change the text; false answers TRUE without it, so the old text must
    // stay.
    bool passOn = true;
    // Stays -1 if the WM_SETTEXT handler never runs.
    int nestedLength = -1;

protected:
    LRESULT OnSetText(WPARAM, LPARAM) {
        // A message handled in between must not change what Default() does.
        nestedLength = (int)SendMessage(WM_GETTEXTLENGTH);
        // The nested handler calls Default() itself. When it returns, the current message must be
        // WM_SETTEXT again, or the call below would act on the wrong one.
        SendMessage(WM_APP + 50);
        return passOn ? Default() : TRUE;
    }
    LRESULT OnInner(WPARAM, LPARAM) { return Default(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TextWnd, CWnd)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_APP + 50, OnInner)
END_MESSAGE_MAP()

TEST_F(AfxTest, DefaultDoesTheDefaultHandlingOfTheCurrentMessage) {
    // Two windows, each with and without passing on. The EDIT control has a window procedure of
    // its own behind the object, so its text changes only if Default() reaches that procedure.
    struct Case {
        const char* cls;  // null: the test's plain window
        bool passOn;
    } cases[] = {{nullptr, true}, {nullptr, false}, {"EDIT", true}, {"EDIT", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls ? c.cls : "plain") + (c.passOn ? " passes on" : " keeps"));
        HWND h = c.cls ? ::CreateWindowExA(0, c.cls, "before", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                           nullptr, nullptr)
                       : MakePlainWindow();
        ASSERT_TRUE(h);
        ::SetWindowTextA(h, "before");
        // Subclassed after the old text is set, so the handler sees just the change to "after".
        TextWnd w;
        w.passOn = c.passOn;
        ASSERT_TRUE(w.SubclassWindow(h));
        ::SetWindowTextA(h, "after");
        // "before" has 6 characters, "after" has 5, so the length tells which text the window held
        // when the handler asked.
        EXPECT_EQ(w.nestedLength, 6) << "the handler ran before the text changed";
        EXPECT_EQ(TextOf(h), c.passOn ? "after" : "before")
            << "Default() hands the current message, not the last nested one, to the window's own procedure";
        ::DestroyWindow(h);
    }
}

// Handlers that throw; the window must keep working.
class ThrowingWnd : public CWnd {
public:
    // Counts how often OnSendTo got past its nested send, which shows that the exception did not
    // unwind through it.
    int afterThrow = 0;
    // The window that gets the throwing message; it must be set before WM_SENDTO is sent.
    HWND other = nullptr;
    // Starts at -1 so that the expected result 0 cannot be mistaken for a send that never
    // happened.
    LRESULT sentResult = -1;

protected:
    LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }
    // An int has no std::exception base, so a handler that catches by that type alone would miss
    // it.
    LRESULT OnThrowInt(WPARAM, LPARAM) { throw 42; }
    void OnThrowCommand() { throw std::logic_error("command failed"); }
    LRESULT OnSendTo(WPARAM, LPARAM) {
        sentResult = ::SendMessageA(other, WM_THROWSTD, 0, 0);
        ++afterThrow;
        return 5;
    }
    LRESULT OnSetText(WPARAM, LPARAM) { return Default(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ThrowingWnd, CWnd)
    ON_MESSAGE(WM_THROWSTD, OnThrowStd)
    ON_MESSAGE(WM_THROWINT, OnThrowInt)
    ON_COMMAND(900, OnThrowCommand)
    ON_MESSAGE(WM_SENDTO, OnSendTo)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

// A class-library exception that counts its deletions.
int g_layerExceptionsDeleted = 0;
// Objects of this kind are thrown by pointer, so whoever stops one also has to delete it. The
// destructor makes that visible.
class CountedException : public CException {
public:
    ~CountedException() override { ++g_layerExceptionsDeleted; }
};

class LayerThrowingWnd : public CWnd {
protected:
    LRESULT OnThrowLayer(WPARAM, LPARAM) { throw new CountedException; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LayerThrowingWnd, CWnd)
    ON_MESSAGE(WM_THROWLAYER, OnThrowLayer)
END_MESSAGE_MAP()

TEST_F(AfxTest, AClassLibraryExceptionStoppedAtTheWindowProcedureIsDeleted) {
    HWND a = MakePlainWindow();
    LayerThrowingWnd w;
    ASSERT_TRUE(w.SubclassWindow(a));
    // The counter is global and runs on through the test: 1 after the sent message, 2 after the
    // posted one.
    g_layerExceptionsDeleted = 0;
    EXPECT_NO_THROW(::SendMessageA(a, WM_THROWLAYER, 0, 0));
    EXPECT_EQ(g_layerExceptionsDeleted, 1) << "a sent message's exception is deleted where it stops";
    ::PostMessageA(a, WM_THROWLAYER, 0, 0);
    // A posted message waits in the queue, so the count is read only after the queue has been
    // worked off.
    EXPECT_TRUE(testkit::Settle(a));
    EXPECT_EQ(g_layerExceptionsDeleted, 2) << "and a posted one's";
    ::DestroyWindow(a);
}

TEST_F(AfxTest, NoExceptionLeavesTheWindowProcedure) {
    // Two windows, so that one can throw while a handler of the other is still waiting for its
    // SendMessage to return.
    HWND a = MakePlainWindow(), b = MakePlainWindow();
    ThrowingWnd wa, wb;
    ASSERT_TRUE(wa.SubclassWindow(a));
    ASSERT_TRUE(wb.SubclassWindow(b));
    wa.other = b;

    EXPECT_NO_THROW(::SendMessageA(a, WM_THROWSTD, 0, 0))
        << "a standard exception stops at the window procedure";
    EXPECT_NO_THROW(::SendMessageA(a, WM_THROWINT, 0, 0)) << "any exception stops at the window procedure";
    EXPECT_NO_THROW(::SendMessageA(a, WM_COMMAND, 900, 0)) << "a throwing command handler stops there too";

    // Posted messages throw inside DispatchMessage.
    ::PostMessageA(a, WM_THROWSTD, 0, 0);
    ::PostMessageA(a, WM_COMMAND, 900, 0);
    // Starts false, so an exception that escaped from Settle would fail the check below as well.
    bool settled = false;
    EXPECT_NO_THROW(settled = testkit::Settle(a))
        << "posted messages that throw stop at the window procedure";
    EXPECT_TRUE(settled) << "both posted messages were dispatched";

    // The exception thrown in b's handler stops at b's window procedure. SendMessage in a's
    // handler then returns 0, afterThrow becomes 1 and the handler returns its own 5.
    EXPECT_EQ(::SendMessageA(a, WM_SENDTO, 0, 0), 5)
        << "a handler whose nested message threw carries on and gives its own result";
    EXPECT_EQ(wa.afterThrow, 1);
    EXPECT_EQ(wa.sentResult, 0) << "the message that threw still gets a result";

    ::SetWindowTextA(a, "still works");
    EXPECT_EQ(TextOf(a), "still works") << "after a throw the window handles and defaults messages as before";
    ::DestroyWindow(a);
    ::DestroyWindow(b);
    // Destroying the window has detached the object, so wa holds no dead handle when it goes out
    // of scope.
    EXPECT_EQ(wa.m_hWnd, nullptr);
}

// Follows one window through three states: wrapped by a temporary, attached to a permanent object,
// and detached again.
TEST_F(AfxTest, FromHandleGivesThePermanentObjectElseAStableTemporary) {
    HWND h = MakePlainWindow();
    HWND child = MakePlainWindow(h, 10);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h) << "a temporary wraps the handle it was asked for";
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr) << "a temporary is not a permanent object";
    // Fifty more wrappers fill the store of temporaries, and the first pointer must survive that.
    // Their ids 100 to 149 keep clear of the 10 that GetDlgItem looks for below.
    for (int i = 0; i < 50; ++i) CWnd::FromHandle(MakePlainWindow(h, 100 + i));
    EXPECT_EQ(CWnd::FromHandle(h), temp) << "the temporary of a window stays the same object";

    CWnd owner;
    ASSERT_TRUE(owner.Attach(h));
    // The temporary made earlier still exists at this point, so the permanent object has to take
    // precedence over it.
    EXPECT_EQ(CWnd::FromHandle(h), &owner) << "an attached window gives its permanent object";
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &owner);
    // Despite its name this object wraps the child window; owner holds the parent.
    CWnd parentSide;
    ASSERT_TRUE(parentSide.Attach(child));
    CWnd* viaParent = owner.GetDlgItem(10);
    EXPECT_EQ(viaParent, &parentSide) << "GetDlgItem gives the control's permanent object";
    EXPECT_EQ(parentSide.GetParent(), &owner);

    // Detach gives the handle back and leaves the window alive, so the window can be wrapped anew.
    EXPECT_EQ(owner.Detach(), h);
    EXPECT_EQ(owner.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr) << "a detached object no longer answers for the window";
    CWnd* again = CWnd::FromHandle(h);
    // Compared with owner and not with temp: whether the earlier temporary comes back is left
    // open.
    EXPECT_NE(again, &owner);
    EXPECT_EQ(again->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), again);
    // Both objects have let go before h is destroyed along with its children, so neither is left
    // with the handle of a dead window.
    parentSide.Detach();
    ::DestroyWindow(h);
}

// The ways a subclassed window goes away; each must let go of its object.
TEST_F(AfxTest, DestroyingTheWindowDetachesTheObject) {
    enum How { kWin32Destroy, kObjectDestroy, kParentDestroyed };
    for (How how : {kWin32Destroy, kObjectDestroy, kParentDestroyed}) {
        SCOPED_TRACE(how);
        HWND parent = MakePlainWindow();
        // In the third round h is a child, so it dies with its parent and nobody names it in a
        // DestroyWindow call.
        HWND h = how == kParentDestroyed ? MakePlainWindow(parent, 5) : MakePlainWindow();
        BaseWnd w;
        ASSERT_TRUE(w.SubclassWindow(h));
        EXPECT_EQ(::SendMessageA(h, WM_BASEONLY, 1, 1), 2)
            << "a subclassed window's messages reach the object";
        if (how == kWin32Destroy) ::DestroyWindow(h);
        if (how == kObjectDestroy) {
            EXPECT_TRUE(w.DestroyWindow());
        }
        ::DestroyWindow(parent);
        // In the first two rounds h is already gone and destroying parent is just tidying up; in
        // the third that call is what destroys h.
        EXPECT_FALSE(::IsWindow(h));
        EXPECT_EQ(w.m_hWnd, nullptr) << "a destroyed window leaves its object detached";
        EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
        EXPECT_FALSE(w.DestroyWindow()) << "a detached object has no window to destroy";

        HWND next = MakePlainWindow();
        EXPECT_TRUE(w.SubclassWindow(next)) << "the object can take another window";
        EXPECT_EQ(::SendMessageA(next, WM_BASEONLY, 2, 2), 4);
        ::DestroyWindow(next);
    }
}

TEST_F(AfxTest, AnObjectThatGoesFirstHandsTheWindowBack) {
    HWND h = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    // Read before subclassing, to have the control's own procedure to compare with afterwards.
    LONG_PTR own = ::GetWindowLongPtrA(h, GWLP_WNDPROC);
    {
        // The inner scope ends the object while its window lives on; its destructor has to put the
        // old procedure back.
        TextWnd w;
        ASSERT_TRUE(w.SubclassWindow(h));
        EXPECT_EQ(::GetWindowLongPtrA(h, GWLP_WNDPROC), (LONG_PTR)AfxWndProc);
    }
    EXPECT_EQ(::GetWindowLongPtrA(h, GWLP_WNDPROC), own) << "the window gets its own procedure back";
    ::SetWindowTextA(h, "alive");
    EXPECT_EQ(TextOf(h), "alive") << "the window works without its object";
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    ::DestroyWindow(h);
}

// Windows created through the creation hook are attached before WM_CREATE.
class CreatingWnd : public CWnd {
public:
    // Makes OnCreate refuse the window.
    bool fail = false;
    void* createParam = nullptr;
    int creates = 0, destroys = 0;

protected:
    int OnCreate(LPCREATESTRUCTA cs) {
        ++creates;
        createParam = cs->lpCreateParams;
        // Returns before the base is called; -1 from WM_CREATE makes the system destroy the window
        // and CreateWindowEx return null.
        if (fail) return -1;
        return CWnd::OnCreate(cs);
    }
    void OnDestroy() {
        ++destroys;
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CreatingWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(AfxTest, TheCreationHookAttachesBeforeWmCreate) {
    MakePlainWindow();  // registers the class
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "creation refused" : "creation accepted");
        CreatingWnd w;
        w.fail = fail;
        // Its address is what counts: it goes in as the last argument of CreateWindowEx and must
        // come out in the creation record.
        int param = 0;
        // The hook waits for the next window to be made, so it is set right before the creation
        // and taken off right after it.
        AfxHookWindowCreate(&w);
        HWND h = ::CreateWindowExA(0, "AfxTestPlain", "hooked", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, ::GetModuleHandleA(nullptr), &param);
        // Checked for a refused creation too: the object was attached before WM_CREATE, so the
        // hook did its work even though no window is left.
        EXPECT_TRUE(AfxUnhookWindowCreate()) << "the hook attached the window it waited for";
        EXPECT_EQ(w.creates, 1) << "WM_CREATE reaches the object's map";
        EXPECT_EQ(w.createParam, &param) << "OnCreate gets the creation record";
        if (fail) {
            EXPECT_EQ(h, nullptr) << "OnCreate's -1 refuses the window";
            EXPECT_EQ(w.m_hWnd, nullptr) << "a refused window leaves its object detached";
        } else {
            ASSERT_TRUE(h);
            EXPECT_EQ(w.m_hWnd, h);
            EXPECT_EQ(CWnd::FromHandle(h), &w);
            ::DestroyWindow(h);
            // Attached through the hook, the object still gets WM_DESTROY before it is detached.
            EXPECT_EQ(w.destroys, 1);
            EXPECT_EQ(w.m_hWnd, nullptr);
        }
    }
}

}  // namespace
