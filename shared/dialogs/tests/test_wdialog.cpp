// The plug-in dialog base in real windows: the two plug-in phases around its
// window procedure, the help plug-in, its own dialog procedure (the thread's
// current message, the end of a dialog whose start throws), modeless and
// modal creation from the chosen module, the template caption, the tooltip
// relay, the command routing and the dialog units.
#include <gmock/gmock.h>

#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "shared/dialogs/tests/panel_res.h"
#include "shared/dialogs/wdialog.h"

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

struct HelpCall {
    DWORD_PTR data;
    UINT command;
    bool operator==(const HelpCall& o) const { return data == o.data && command == o.command; }
};

class PanelApp : public CWinApp {
public:
    PanelApp() : CWinApp("PanelTests") {}
    void WinHelp(DWORD_PTR data, UINT command) override { help.push_back({data, command}); }
    std::vector<HelpCall> help;
    int appHelp = 0, app8002 = 0, app7FFE = 0;
    void OnHelpCommand() { ++appHelp; }
    void On8002() { ++app8002; }
    void On7FFE() { ++app7FFE; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PanelApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpCommand)
    ON_COMMAND(0x8002, On8002)
    ON_COMMAND(0x7FFE, On7FFE)
END_MESSAGE_MAP()

// The owner of the panels: it takes some command ids itself.
class Frame : public CWnd {
public:
    int n8001 = 0, nEFFF = 0, n7FFF = 0, nF000 = 0;
    void On8001() { ++n8001; }
    void OnEFFF() { ++nEFFF; }
    void On7FFF() { ++n7FFF; }
    void OnF000() { ++nF000; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Frame, CWnd)
    ON_COMMAND(0x8001, On8001)
    ON_COMMAND(0xEFFF, OnEFFF)
    ON_COMMAND(0x7FFF, On7FFF)
    ON_COMMAND(0xF000, OnF000)
END_MESSAGE_MAP()

struct Trace {
    UINT msg;
    int phase;
    LRESULT result;  // the result as the plug-in found it
    bool operator==(const Trace& o) const { return msg == o.msg && phase == o.phase && result == o.result; }
};
void PrintTo(const Trace& t, std::ostream* os) {
    *os << "{" << t.msg << ", " << t.phase << ", " << t.result << "}";
}

// Records the private messages it sees in both phases; takes one message
// before the dialog and changes the result of another afterwards.
class RecordingPlugIn : public WWndPlugIn {
public:
    explicit RecordingPlugIn(std::vector<Trace>* log) : log_(log) {}
    UINT take = 0, change = 0;
    LRESULT takeResult = 0, changeTo = 0;
    BOOL OnPreTrap(UINT m, WPARAM, LPARAM, LRESULT* r) override {
        if (m >= WM_APP) log_->push_back({m, 1, *r});
        if (m != take) return FALSE;
        *r = takeResult;
        return TRUE;
    }
    BOOL OnPostTrap(UINT m, WPARAM, LPARAM, LRESULT* r) override {
        if (m >= WM_APP) log_->push_back({m, 2, *r});
        if (m != change) return FALSE;
        *r = changeTo;
        return TRUE;
    }

private:
    std::vector<Trace>* log_;
};

// A tooltip that answers the window question itself and records the relays.
class RecordingTip : public CToolTipCtrl {
public:
    HWND answer = nullptr;
    std::vector<POINT> asked;
    std::vector<MSG> relayed;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == TTM_WINDOWFROMPOINT) {
            asked.push_back(*reinterpret_cast<POINT*>(l));
            return (LRESULT)answer;
        }
        if (m == TTM_RELAYEVENT) relayed.push_back(*reinterpret_cast<MSG*>(l));
        return CToolTipCtrl::WindowProc(m, w, l);
    }
};

int g_panelsDeleted = 0;

class TestPanel : public WDialog {
public:
    explicit TestPanel(UINT id = IDD_PANEL_PLAIN, UINT helpId = 0) : WDialog(id) { m_nIDHelp = helpId; }
    ~TestPanel() override { ++g_panelsDeleted; }
    HINSTANCE module = nullptr;
    HINSTANCE GetResourceHandle() override { return module; }

    bool throwInInit = false, throwInFont = false;
    int inits = 0, fonts = 0, postNcDestroys = 0, app1 = 0, own8003 = 0;
    MSG initMsg{}, fontMsg{};
    BOOL helpAtInit = FALSE, ownerEnabledAtInit = TRUE;
    std::function<void(TestPanel&)> onInit;

    BOOL OnInitDialog() override {
        ++inits;
        initMsg = *AfxGetCurrentMessage();
        helpAtInit = IsHelpInstalled();
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        ownerEnabledAtInit = owner ? ::IsWindowEnabled(owner) : TRUE;
        if (throwInInit) AfxThrowResourceException();
        WDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return TRUE;
    }
    void OnSetFont(HFONT) override {
        ++fonts;
        fontMsg = *AfxGetCurrentMessage();
        if (throwInFont) AfxThrowResourceException();
    }
    void PostNcDestroy() override { ++postNcDestroys; }
    LRESULT OnApp1(WPARAM, LPARAM) {
        ++app1;
        return 5;
    }
    LRESULT OnApp3(WPARAM, LPARAM) {
        DestroyWindow();
        return 9;
    }
    void On8003() { ++own8003; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestPanel, WDialog)
    ON_MESSAGE(WM_APP + 1, OnApp1)
    ON_MESSAGE(WM_APP + 2, OnApp1)
    ON_MESSAGE(WM_APP + 3, OnApp3)
    ON_COMMAND(0x8003, On8003)
END_MESSAGE_MAP()

HWND MakeFrameWindow() {
    static ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "PanelTestFrame";
        return ::RegisterClassA(&wc);
    }();
    (void)atom;
    return ::CreateWindowExA(0, "PanelTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300,
                             nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

const MSG kSentinel = {(HWND)0x1234, 0x7777, 11, 22, 33, {44, 55}};

bool SameMsg(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time && a.pt.x == b.pt.x && a.pt.y == b.pt.y;
}

class Panel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!hResourceInstance) hResourceInstance = ::LoadLibraryA("sorvres.dll");
    }
    void SetUp() override {
        ASSERT_NE(hResourceInstance, nullptr) << "the resource library lies beside the tests";
        exe = ::GetModuleHandleA(nullptr);
        AfxSetResourceHandle(exe);
        ASSERT_TRUE(frame.SubclassWindow(MakeFrameWindow()));
        g_panelsDeleted = 0;
    }
    void TearDown() override {
        app.m_pMainWnd = nullptr;
        frame.DestroyWindow();
        AfxSetResourceHandle(nullptr);
    }
    void Command(TestPanel& p, UINT id) { ::SendMessageA(p.m_hWnd, WM_COMMAND, id, 0); }
    PanelApp app;
    Frame frame;
    HINSTANCE exe = nullptr;
};

TEST_F(Panel, PlugInsSeeEveryMessageBeforeAndAfterTheDialogsOwnHandling) {
    TestPanel p;
    ASSERT_TRUE(p.Create(IDD_PANEL_PLAIN, &frame));
    std::vector<Trace> log;
    auto* rec = new RecordingPlugIn(&log);
    rec->take = WM_APP + 2;
    rec->takeResult = 77;
    rec->change = WM_APP + 4;
    rec->changeTo = 66;
    ASSERT_TRUE(p.AddPlugIn(rec, 0));

    EXPECT_EQ(::SendMessageA(p.m_hWnd, WM_APP + 1, 0, 0), 5);
    EXPECT_EQ(::SendMessageA(p.m_hWnd, WM_APP + 2, 0, 0), 77) << "taken before the dialog";
    EXPECT_EQ(::SendMessageA(p.m_hWnd, WM_APP + 4, 0, 0), 66) << "changed after the dialog";
    EXPECT_EQ(p.app1, 1) << "the message a plug-in took never reached the dialog";
    EXPECT_THAT(log, ElementsAre(Trace{WM_APP + 1, 1, 0}, Trace{WM_APP + 1, 2, 5}, Trace{WM_APP + 2, 1, 0},
                                 Trace{WM_APP + 2, 2, 77}, Trace{WM_APP + 4, 1, 0}, Trace{WM_APP + 4, 2, 0}));

    // A handler that destroys the window: no second phase for a gone window.
    log.clear();
    ::SendMessageA(p.m_hWnd, WM_APP + 3, 0, 0);
    EXPECT_EQ(p.m_hWnd, nullptr);
    EXPECT_THAT(log, ElementsAre(Trace{WM_APP + 3, 1, 0}));
}

TEST_F(Panel, TheHelpPlugInComesWithTheFirstMessageOnceWithTheDialogsHelpId) {
    TestPanel p(IDD_PANEL_PLAIN, 4321);
    ASSERT_TRUE(p.Create(IDD_PANEL_PLAIN, &frame));
    EXPECT_TRUE(p.helpAtInit) << "attached before WM_INITDIALOG";
    ::SendMessageA(p.m_hWnd, WM_NULL, 0, 0);
    ASSERT_EQ(p.GetPlugInCount(), 1);
    auto* help = dynamic_cast<WPlugInHelp*>(p.GetPlugIn(0));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->m_nHelpId, 4321u);
    EXPECT_EQ(help->m_dwReserved, 0u);
    EXPECT_EQ(help->GetWnd(), &p);
    p.DestroyWindow();
}

TEST_F(Panel, HelpRequestsGoToWinHelpWithTheDialogsOrTheItemsContext) {
    struct Case {
        const char* what;
        UINT helpId;
        UINT message;
        DWORD contextId;  // WM_HELP's
        std::vector<HelpCall> help;
        int appHelpCommands;
    } cases[] = {
        {"the help command", 4321, WM_COMMAND, 0, {{4321, HELP_CONTEXT}}, 0},
        {"the help command without a help id", 0, WM_COMMAND, 0, {}, 1},
        {"F1 on an item with its own context", 4321, WM_HELP, 77, {{77, HELP_CONTEXTPOPUP}}, 0},
        {"F1 on an item without one", 4321, WM_HELP, 0, {{4321, HELP_CONTEXT}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.help.clear();
        app.appHelp = 0;
        TestPanel p(IDD_PANEL_PLAIN, c.helpId);
        ASSERT_TRUE(p.Create(IDD_PANEL_PLAIN, &frame));
        if (c.message == WM_COMMAND) {
            ::SendMessageA(p.m_hWnd, WM_COMMAND, ID_HELP, 0);
        } else {
            HELPINFO info{sizeof info,    HELPINFO_WINDOW,
                          IDC_PANEL_EDIT, ::GetDlgItem(p.m_hWnd, IDC_PANEL_EDIT),
                          c.contextId,    {0, 0}};
            ::SendMessageA(p.m_hWnd, WM_HELP, 0, (LPARAM)&info);
        }
        EXPECT_EQ(app.help, c.help);
        EXPECT_EQ(app.appHelp, c.appHelpCommands);
        p.DestroyWindow();
    }
}

TEST_F(Panel, CreateOwnsTheWindowByTheMainWindowAndRunsItsStartWithTheMessageAsCurrent) {
    app.m_pMainWnd = &frame;
    TestPanel p;
    *AfxGetCurrentMessage() = kSentinel;
    ASSERT_TRUE(p.Create(MAKEINTRESOURCEA(IDD_PANEL_PLAIN), nullptr, 0x5151));
    EXPECT_TRUE(SameMsg(*AfxGetCurrentMessage(), kSentinel)) << "the current message is put back";
    EXPECT_EQ(::GetWindow(p.m_hWnd, GW_OWNER), frame.m_hWnd);
    EXPECT_EQ(p.inits, 1);
    EXPECT_EQ(p.initMsg.hwnd, p.m_hWnd);
    EXPECT_EQ(p.initMsg.message, (UINT)WM_INITDIALOG);
    EXPECT_EQ(p.initMsg.lParam, 0x5151);
    EXPECT_EQ(p.fonts, 1) << "the template's font came first";
    EXPECT_EQ(p.fontMsg.message, (UINT)WM_SETFONT);
    EXPECT_NE(p.fontMsg.wParam, 0u);
    EXPECT_NE(p.m_pToolTip->m_hWnd, nullptr) << "the tooltip's window comes with the dialog's start";

    p.m_strings.Add("kept");
    HWND tip = p.m_pToolTip->m_hWnd;
    p.DestroyWindow();
    EXPECT_TRUE(p.m_strings.IsEmpty()) << "the strings go with the window";
    EXPECT_FALSE(::IsWindow(tip));
    EXPECT_EQ(p.m_pToolTip->m_hWnd, nullptr);
}

TEST_F(Panel, TheTemplateComesFromTheChosenModuleElseFromWhereTheClassLibraryFindsIt) {
    struct Case {
        const char* what;
        UINT id;
        bool chooseResourceLibrary;    // GetResourceHandle gives the resource library
        bool resourceHandleIsLibrary;  // the class library's resource module is it
        bool made;
    } cases[] = {
        {"found in the program by the class library", IDD_PANEL_PLAIN, false, true, true},
        {"the chosen module lacks it", IDD_PANEL_PLAIN, true, false, false},
        {"no module has it", IDD_PANEL_MISSING, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AfxSetResourceHandle(c.resourceHandleIsLibrary ? hResourceInstance : exe);
        TestPanel p(c.id);
        if (c.chooseResourceLibrary) p.module = hResourceInstance;
        EXPECT_EQ(!!p.Create(c.id, &frame), c.made);
        EXPECT_EQ(p.m_hWnd != nullptr, c.made);
        EXPECT_EQ(p.postNcDestroys, c.made ? 0 : 1) << "an object that never had a window is let go";
        if (p.m_hWnd) p.DestroyWindow();
    }
}

TEST_F(Panel, DoModalRunsInTheDialogBoxLoopWithTheOwnerDisabledAndGivesTheResult) {
    app.m_pMainWnd = &frame;
    TestPanel p;
    p.m_pParentWnd = &frame;
    p.onInit = [](TestPanel& self) { self.PostMessage(WM_COMMAND, IDOK, 0); };
    *AfxGetCurrentMessage() = kSentinel;
    EXPECT_EQ(p.DoModal(), IDOK);
    EXPECT_TRUE(SameMsg(*AfxGetCurrentMessage(), kSentinel));
    EXPECT_EQ(p.inits, 1);
    EXPECT_FALSE(p.ownerEnabledAtInit) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(::IsWindowEnabled(frame.m_hWnd)) << "and enabled again after";
    EXPECT_EQ(p.m_hWnd, nullptr);

    // From a template in memory.
    HRSRC res = ::FindResourceA(exe, MAKEINTRESOURCEA(IDD_PANEL_EXT), (LPCSTR)RT_DIALOG);
    ASSERT_NE(res, nullptr);
    TestPanel q(0);
    q.m_lpszTemplateName = nullptr;
    q.m_lpDialogTemplate = static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(exe, res)));
    q.m_pParentWnd = &frame;
    q.onInit = [](TestPanel& self) { self.EndDialog(IDCANCEL); };
    EXPECT_EQ(q.DoModal(), IDCANCEL);
    EXPECT_EQ(q.inits, 1);

    TestPanel missing(IDD_PANEL_MISSING);
    missing.m_pParentWnd = &frame;
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_TRUE(::IsWindowEnabled(frame.m_hWnd));
}

TEST_F(Panel, ADialogWhoseStartThrowsEndsWithThreeAndPutsTheCurrentMessageBack) {
    struct Case {
        const char* what;
        bool inInit, inFont;
    } cases[] = {{"OnInitDialog", true, false}, {"OnSetFont", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPanel p;
        p.m_pParentWnd = &frame;
        p.throwInInit = c.inInit;
        p.throwInFont = c.inFont;
        *AfxGetCurrentMessage() = kSentinel;
        EXPECT_EQ(p.DoModal(), WDIALOG_INIT_FAILED);
        EXPECT_TRUE(SameMsg(*AfxGetCurrentMessage(), kSentinel));
        EXPECT_TRUE(::IsWindowEnabled(frame.m_hWnd));
    }
}

TEST_F(Panel, TheDialogProcedureTakesOnlyItsTwoMessagesAndFindsTheDialogOfAChild) {
    TestPanel p;
    ASSERT_TRUE(p.Create(IDD_PANEL_PLAIN, &frame));
    p.fonts = 0;
    HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    *AfxGetCurrentMessage() = kSentinel;
    EXPECT_EQ(WDialog::DlgProc(p.m_hWnd, WM_COMMAND, IDOK, 0), 0);
    EXPECT_EQ(WDialog::DlgProc(p.m_hWnd, WM_SETFONT, (WPARAM)font, 0), 0);
    EXPECT_EQ(p.fonts, 1);
    EXPECT_EQ(p.fontMsg.hwnd, p.m_hWnd);
    EXPECT_EQ(p.fontMsg.wParam, (WPARAM)font);
    EXPECT_TRUE(SameMsg(*AfxGetCurrentMessage(), kSentinel));

    // The button has no object of its own: its dialog's is used.
    HWND button = ::GetDlgItem(p.m_hWnd, IDC_PANEL_BUTTON);
    ASSERT_EQ(CWnd::FromHandlePermanent(button), nullptr);
    WDialog::DlgProc(button, WM_SETFONT, (WPARAM)font, 0);
    EXPECT_EQ(p.fonts, 2);
    EXPECT_EQ(p.fontMsg.hwnd, button);
    p.DestroyWindow();
}

TEST_F(Panel, TheCaptionIsReadWithinTheTemplateAndFallsBackToTheUntitledString) {
    const std::string untitled = LoadStr(IDS_PANEL_UNTITLED);
    ASSERT_EQ(untitled, "Untitled") << "from the resource library";
    struct Case {
        UINT id;
        bool fromResourceHandle;  // no module of its own: the class library's
        std::string caption;
    } cases[] = {
        {IDD_PANEL_PLAIN, false, "Plain caption"},
        {IDD_PANEL_PLAIN, true, "Plain caption"},
        {IDD_PANEL_EXT, false, "Extended caption"},
        {IDD_PANEL_MENU_ID, false, "After menu and class"},
        {IDD_PANEL_MENU_NAME, false, "After a menu name"},
        {IDD_PANEL_NO_CAPTION, false, untitled},
        {IDD_PANEL_CUT, false, untitled},
        {IDD_PANEL_CUT_MENU, false, untitled},
        {IDD_PANEL_TINY, false, untitled},
        {IDD_PANEL_MISSING, false, untitled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestPanel p(c.id);
        AfxSetResourceHandle(c.fromResourceHandle ? exe : hResourceInstance);
        p.module = c.fromResourceHandle ? nullptr : exe;
        p.m_strCaption = "stale";
        p.LoadCaption();
        EXPECT_EQ(p.m_strCaption.str(), c.caption);
    }
}

TEST_F(Panel, MouseMessagesAreRelayedToTheTooltipInTheClientPointsOfTheWindowUnderThem) {
    TestPanel p;
    auto* tip = new RecordingTip;
    delete p.m_pToolTip;
    p.m_pToolTip = tip;
    ASSERT_TRUE(p.Create(IDD_PANEL_PLAIN, &frame));
    ASSERT_NE(tip->m_hWnd, nullptr);
    HWND button = ::GetDlgItem(p.m_hWnd, IDC_PANEL_BUTTON);
    HWND edit = ::GetDlgItem(p.m_hWnd, IDC_PANEL_EDIT);
    RECT r;
    ::GetWindowRect(button, &r);
    POINT screen{r.left + 7, r.top + 3};
    struct Case {
        UINT message;
        bool relayed;
    } cases[] = {{WM_MOUSEMOVE, true},      {WM_LBUTTONDOWN, true}, {WM_MBUTTONDBLCLK, true},
                 {WM_MOUSEMOVE - 1, false}, {WM_MOUSEWHEEL, false}, {WM_KEYDOWN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tip->relayed.clear();
        tip->asked.clear();
        tip->answer = button;
        MSG m{edit, c.message, 0, MAKELPARAM(1, 1), 0, screen};
        p.PreTranslateMessage(&m);
        ASSERT_EQ(tip->relayed.size(), c.relayed ? 1u : 0u);
        if (!c.relayed) continue;
        ASSERT_EQ(tip->asked.size(), 1u);
        EXPECT_EQ(tip->asked[0].x, screen.x);
        EXPECT_EQ(tip->asked[0].y, screen.y);
        EXPECT_EQ(tip->relayed[0].hwnd, button) << "the window under the point";
        EXPECT_EQ(tip->relayed[0].message, c.message);
        EXPECT_EQ(tip->relayed[0].lParam, MAKELPARAM(7, 3)) << "in the button's client coordinates";
        EXPECT_EQ(m.hwnd, edit) << "the message itself is left as it was";
    }
    tip->relayed.clear();
    tip->answer = nullptr;
    MSG m{edit, WM_MOUSEMOVE, 0, 0, 0, screen};
    p.PreTranslateMessage(&m);
    EXPECT_TRUE(tip->relayed.empty()) << "no window under the point, no relay";
    p.DestroyWindow();
}

TEST_F(Panel, CommandsTheDialogLeavesGoToItsOwnerAndThenTheApplicationWithinTheirRange) {
    struct Case {
        UINT id;
        int owner, app, own;
    } cases[] = {
        {0x8001, 1, 0, 0},  // the owner takes it
        {0xEFFF, 1, 0, 0},  // the last id of the range
        {0x8002, 0, 1, 0},  // the owner does not: the application does
        {0x8003, 0, 0, 1},  // the dialog's own map first
        {0x7FFF, 0, 0, 0},  // below the range: the owner is not asked
        {0x7FFE, 0, 1, 0},  // below the range, the application as for any dialog
        {0xF000, 0, 0, 0},  // above the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        frame.n8001 = frame.nEFFF = frame.n7FFF = frame.nF000 = 0;
        app.app8002 = app.app7FFE = 0;
        TestPanel p;
        ASSERT_TRUE(p.Create(IDD_PANEL_PLAIN, &frame));
        Command(p, c.id);
        EXPECT_EQ(frame.n8001 + frame.nEFFF + frame.n7FFF + frame.nF000, c.owner);
        EXPECT_EQ(app.app8002 + app.app7FFE, c.app);
        EXPECT_EQ(p.own8003, c.own);
        p.DestroyWindow();
    }
    // Without an owner the application still gets its command.
    app.app8002 = 0;
    TestPanel alone;
    ASSERT_TRUE(alone.Create(IDD_PANEL_PLAIN, nullptr));
    ASSERT_EQ(::GetWindow(alone.m_hWnd, GW_OWNER), nullptr);
    Command(alone, 0x8002);
    EXPECT_EQ(app.app8002, 1);
    alone.DestroyWindow();
}

TEST(PanelUnits, DialogUnitsAreQuarterBaseUnitsBothWaysAndRoundTowardZero) {
    LONG units = ::GetDialogBaseUnits();
    const int ux = LOWORD(units), uy = HIWORD(units);
    ASSERT_GT(ux, 4);
    ASSERT_GT(uy, 4);
    struct Case {
        RECT pixels;
        RECT dialog;
    } cases[] = {
        {{10, 20, 10 + 3 * ux, 20 + 5 * uy}, {10, 20, 22, 40}},
        {{-5, 7, -5 + ux - 1, 7 + uy - 1}, {-5, 7, -2, 10}},  // 3.something quarters: 3
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{100, 100, 100 - ux - 1, 100 - uy}, {100, 100, 96, 96}},  // toward zero: -4, not -5
    };
    for (const Case& c : cases) {
        RECT r = c.pixels;
        WDialog::PixelsToDialogUnits(r);
        EXPECT_EQ(r.left, c.dialog.left);
        EXPECT_EQ(r.top, c.dialog.top);
        EXPECT_EQ(r.right, c.dialog.right);
        EXPECT_EQ(r.bottom, c.dialog.bottom);
    }
    RECT back = {3, 4, 3 + 8, 4 + 12};
    WDialog::DialogUnitsToPixels(back);
    EXPECT_EQ(back.left, 3);
    EXPECT_EQ(back.top, 4);
    EXPECT_EQ(back.right - back.left, 2 * ux);
    EXPECT_EQ(back.bottom - back.top, 3 * uy) << "the factor is 4 vertically too";
}

TEST(PanelLife, AFinalReleaseDeletesThePanel) {
    PanelApp app;
    g_panelsDeleted = 0;
    TestPanel* p = new TestPanel;
    p->OnFinalRelease();
    EXPECT_EQ(g_panelsDeleted, 1);
}

}  // namespace
