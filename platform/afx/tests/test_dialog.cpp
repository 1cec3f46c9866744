// Modal dialogs from templates: initialisation, data exchange both ways, the
// ways a dialog ends, keyboard handling, nesting, and the routing of the
// commands a dialog leaves alone.
#include "platform/afx/tests/testutil.h"
#include "platform/afx/tests/resource.h"

using namespace afxtest;

namespace {

// A list box whose own map sees the strings added to it.
class CountingList : public CListBox {
public:
    int adds = 0;

protected:
    LRESULT OnAddString(WPARAM, LPARAM) {
        ++adds;
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingList, CListBox)
    ON_MESSAGE(LB_ADDSTRING, OnAddString)
END_MESSAGE_MAP()

class DataDialog : public CountingDialogOf<DataDialog> {
public:
    explicit DataDialog(CWnd* parent = nullptr) : CountingDialogOf(IDD_DATA, parent) {}

    CString m_name;
    int m_count = 0;
    int m_flag = 0;
    int m_after = 0;
    int m_radio = -1;
    CComboBox m_combo;
    CountingList m_list;

    void Fill() override {
        m_combo.AddString("red");
        m_combo.AddString("green");
        m_list.AddString("alpha");
        m_list.AddString("beta");
    }
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_COMBO, m_combo);
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDX_Check(pDX, IDC_FLAG, m_flag);
        DDX_Check(pDX, IDC_AFTER, m_after);
        DDX_Radio(pDX, IDC_RADIO1, m_radio);
    }
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    bool Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

    int sysCommands = 0;

protected:
    // As the programs' about boxes do: look at the command, pass it on.
    void OnSysCommand(UINT id, LPARAM l) {
        ++sysCommands;
        CDialog::OnSysCommand(id, l);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DataDialog, CDialog)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

void Check(HWND dlg, int id, bool on) { ::CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }

TEST_F(AfxTest, DataExchangeMovesValuesIntoTheControlsAndBack) {
    struct Case {
        const char* name;
        int count, flag, after, radio;  // loaded
        const char* newName;
        const char* newCount;
        int newFlag, newAfter, newRadio;  // typed in, -1: no radio button checked
        int savedCount;
    } cases[] = {
        {"Ada", 42, 1, 0, 1, "Grace", "-7", 0, 1, 2, -7},
        {"", 0, 0, 1, -1, "x y", "1000", 1, 0, 0, 1000},
        {"same", 5, 1, 1, 2, "same", "5", 1, 1, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataDialog dlg;
        dlg.m_name = c.name;
        dlg.m_count = c.count;
        dlg.m_flag = c.flag;
        dlg.m_after = c.after;
        dlg.m_radio = c.radio;
        struct Seen {
            std::string name, count;
            bool flag, after, r[3];
        } seen{};
        dlg.onInit = [&](DataDialog& d) {
            seen = {TextOf(d.Item(IDC_NAME)),
                    TextOf(d.Item(IDC_COUNT)),
                    d.Checked(IDC_FLAG),
                    d.Checked(IDC_AFTER),
                    {d.Checked(IDC_RADIO1), d.Checked(IDC_RADIO2), d.Checked(IDC_RADIO3)}};
            HWND h = d.m_hWnd;
            Later(20, [h, &c] {
                ::SetDlgItemTextA(h, IDC_NAME, c.newName);
                ::SetDlgItemTextA(h, IDC_COUNT, c.newCount);
                Check(h, IDC_FLAG, c.newFlag);
                Check(h, IDC_AFTER, c.newAfter);
                for (int i = 0; i < 3; ++i) Check(h, IDC_RADIO1 + i, i == c.newRadio);
                ::PostMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
            });
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);

        EXPECT_EQ(seen.name, c.name) << "DDX_Text puts the string member into its edit box";
        EXPECT_EQ(seen.count, std::to_string(c.count)) << "DDX_Text puts the number member into its edit box";
        EXPECT_EQ(seen.flag, c.flag == 1) << "DDX_Check sets the check box from the member";
        EXPECT_EQ(seen.after, c.after == 1)
            << "the radio group's exchange leaves the check box after it alone";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(seen.r[i], i == c.radio)
                << "DDX_Radio checks the button of the member's index, radio " << i;

        EXPECT_STREQ(dlg.m_name, c.newName) << "OK saves the edit box into the string member";
        EXPECT_EQ(dlg.m_count, c.savedCount) << "OK saves the edit box into the number member";
        EXPECT_EQ(dlg.m_flag, c.newFlag);
        EXPECT_EQ(dlg.m_after, c.newAfter);
        EXPECT_EQ(dlg.m_radio, c.newRadio)
            << "DDX_Radio saves the index among the group's radio buttons, -1 when none is checked";
    }
}

TEST_F(AfxTest, DdxControlSubclassesTheControlIntoItsMember) {
    DataDialog dlg;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run of the same object");
        struct {
            bool attached = false, fromHandle = false, dlgItem = false;
            int comboCount = -1, listCount = -1, adds = -1;
            std::string combo1;
        } seen;
        dlg.m_list.adds = 0;
        dlg.onInit = [&](DataDialog& d) {
            seen.attached = d.m_combo.m_hWnd == d.Item(IDC_COMBO) && d.m_list.m_hWnd == d.Item(IDC_LIST);
            seen.fromHandle = CWnd::FromHandle(d.Item(IDC_COMBO)) == &d.m_combo;
            seen.dlgItem = d.GetDlgItem(IDC_LIST) == &d.m_list;
            seen.comboCount = d.m_combo.GetCount();
            seen.listCount = d.m_list.GetCount();
            CString s;
            d.m_combo.GetLBText(1, s);
            seen.combo1 = s.GetString();
            seen.adds = d.m_list.adds;
            d.m_combo.SetCurSel(1);
            ::PostMessageA(d.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(seen.attached) << "DDX_Control attaches the member to its control by the first exchange";
        EXPECT_TRUE(seen.fromHandle) << "the control's handle gives the member";
        EXPECT_TRUE(seen.dlgItem) << "GetDlgItem gives the member";
        EXPECT_EQ(seen.comboCount, 2) << "the member's wrappers work on the control";
        EXPECT_EQ(seen.listCount, 2);
        EXPECT_EQ(seen.combo1, "green");
        EXPECT_EQ(seen.adds, 2) << "the control's messages pass through the member's own map";
        EXPECT_EQ(dlg.m_combo.m_hWnd, nullptr) << "the dialog's end detaches the member";
        EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "DoModal destroys its window";
    }
}

TEST_F(AfxTest, TheWaysADialogEndsGiveTheirResults) {
    enum Way { kOkClick, kCancelClick, kOkCommand, kClose, kEnter, kEscape, kEndDialog };
    struct Case {
        Way way;
        const char* what;
        INT_PTR result;
        int oks, cancels;
    } cases[] = {
        {kOkClick, "OK clicked", IDOK, 1, 0},
        {kCancelClick, "Cancel clicked", IDCANCEL, 0, 1},
        {kOkCommand, "IDOK posted as a menu command", IDOK, 1, 0},
        {kClose, "closed by its system menu, passed on by its OnSysCommand", IDCANCEL, 0, 1},
        {kEnter, "Enter in the edit box", IDOK, 1, 0},
        {kEscape, "Escape in the edit box", IDCANCEL, 0, 1},
        {kEndDialog, "EndDialog with a code of its own", 1234, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataDialog dlg;
        dlg.m_name = "kept";
        dlg.onInit = [&](DataDialog& d) {
            HWND h = d.m_hWnd;
            DataDialog* pd = &d;
            Later(20, [h, pd, &c] {
                // Typed in: saved by OK only.
                ::SetDlgItemTextA(h, IDC_NAME, "typed");
                HWND edit = ::GetDlgItem(h, IDC_NAME);
                switch (c.way) {
                    case kOkClick:
                        ::PostMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
                        break;
                    case kCancelClick:
                        ::PostMessageA(::GetDlgItem(h, IDCANCEL), BM_CLICK, 0, 0);
                        break;
                    case kOkCommand:
                        ::PostMessageA(h, WM_COMMAND, IDOK, 0);
                        break;
                    case kClose:
                        ::PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                        break;
                    case kEnter:
                        ::SetFocus(edit);
                        ::PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
                        ::PostMessageA(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
                        break;
                    case kEscape:
                        ::SetFocus(edit);
                        ::PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 1);
                        ::PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                        break;
                    case kEndDialog:
                        pd->EndDialog(1234);
                        break;
                }
            });
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.inits, 1) << "OnInitDialog runs once per run";
        EXPECT_EQ(dlg.oks, c.oks) << "IDOK ends the dialog through OnOK";
        EXPECT_EQ(dlg.cancels, c.cancels) << "IDCANCEL ends the dialog through OnCancel";
        EXPECT_STREQ(dlg.m_name, c.oks ? "typed" : "kept") << "only OK saves the controls into the members";
        EXPECT_EQ(dlg.sysCommands, c.way == kClose ? 1 : 0)
            << "the dialog's own entry sees SC_CLOSE, and the base's default handling closes the dialog";
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

TEST_F(AfxTest, EndDialogInOnInitDialogEndsWithoutALoop) {
    DataDialog dlg;
    dlg.onInit = [](DataDialog& d) { d.EndDialog(IDOK); };
    EXPECT_EQ(dlg.DoModal(), IDOK) << "a dialog ended while it initialises gives that result";
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

class SimpleDialog : public CDialog {
public:
    explicit SimpleDialog(CWnd* parent = nullptr) : CDialog(IDD_SIMPLE, parent) {}
    std::function<void(SimpleDialog&)> onInit;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return TRUE;
    }
};

TEST_F(AfxTest, DoModalTakesItsTemplateFromTheResourceHandle) {
    HMODULE lib = ::LoadLibraryA("afx_testres.dll");
    ASSERT_TRUE(lib) << "the tests' resource library sits beside the test program";
    struct Case {
        HINSTANCE handle;
        const char* caption;  // null: no such template there
    } cases[] = {
        {::GetModuleHandleA(nullptr), "Simple"},
        {lib, "Simple from the library"},
        {::GetModuleHandleA("kernel32.dll"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "a module without the template");
        AfxSetResourceHandle(c.handle);
        SimpleDialog dlg;
        std::string caption;
        bool inited = false;
        dlg.onInit = [&](SimpleDialog& d) {
            inited = true;
            caption = TextOf(d.m_hWnd);
            d.PostMessage(WM_COMMAND, IDOK);
        };
        INT_PTR r = dlg.DoModal();
        if (c.caption) {
            EXPECT_EQ(r, IDOK);
            EXPECT_EQ(caption, c.caption) << "the template comes from AfxGetResourceHandle()";
        } else {
            EXPECT_EQ(r, -1) << "a template that is not there fails the dialog";
            EXPECT_FALSE(inited);
        }
    }
    AfxSetResourceHandle(nullptr);
    ::FreeLibrary(lib);
}

TEST_F(AfxTest, ANestedModalDialogDisablesItsOwnerAndEnablesItAgain) {
    enum Parent { kGiven, kMainWindow, kAControlOfTheOwner };
    for (Parent how : {kGiven, kMainWindow, kAControlOfTheOwner}) {
        SCOPED_TRACE(how);
        DataDialog outer;
        struct {
            bool outerEnabledInside = true, outerEnabledAfter = false;
            HWND owner = nullptr;
            INT_PTR innerResult = 0;
        } seen;
        outer.onInit = [&](DataDialog& d) {
            if (how == kMainWindow) app.m_pMainWnd = &d;
            Later(20, [&] {
                CWnd* parent = how == kGiven                ? static_cast<CWnd*>(&outer)
                               : how == kAControlOfTheOwner ? static_cast<CWnd*>(&outer.m_combo)
                                                            : nullptr;
                SimpleDialog inner(parent);
                inner.onInit = [&](SimpleDialog& in) {
                    seen.outerEnabledInside = ::IsWindowEnabled(outer.m_hWnd) != FALSE;
                    seen.owner = ::GetWindow(in.m_hWnd, GW_OWNER);
                    in.PostMessage(WM_COMMAND, IDOK);
                };
                seen.innerResult = inner.DoModal();
                seen.outerEnabledAfter = ::IsWindowEnabled(outer.m_hWnd) != FALSE;
                outer.PostMessage(WM_COMMAND, IDCANCEL);
            });
        };
        EXPECT_EQ(outer.DoModal(), IDCANCEL);
        EXPECT_EQ(seen.innerResult, IDOK);
        EXPECT_FALSE(seen.outerEnabledInside) << "a modal dialog disables its owner while it runs";
        EXPECT_TRUE(seen.outerEnabledAfter) << "a modal dialog enables its owner again when it ends";
        EXPECT_NE(seen.owner, nullptr) << "the nested dialog is owned by the outer one";
        app.m_pMainWnd = nullptr;
        while (TakeQuit()) {
        }
    }
}

TEST_F(AfxTest, AModalDialogDisablesTheMainWindowWhenGivenNoParent) {
    HWND main = MakePlainWindow();
    CWnd mainWnd;
    ASSERT_TRUE(mainWnd.SubclassWindow(main));
    app.m_pMainWnd = &mainWnd;
    SimpleDialog dlg;
    bool enabledInside = true;
    HWND owner = nullptr;
    dlg.onInit = [&](SimpleDialog& d) {
        enabledInside = ::IsWindowEnabled(main) != FALSE;
        owner = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(owner, main) << "a dialog without a parent is owned by the main window";
    EXPECT_FALSE(enabledInside) << "the main window is disabled while the dialog runs";
    EXPECT_TRUE(::IsWindowEnabled(main)) << "and enabled again after";
    app.m_pMainWnd = nullptr;
    ::DestroyWindow(main);
}

class HelpDialog : public CDialog {
public:
    HelpDialog() : CDialog(IDD_HELPBTN) {}
    std::function<void(HelpDialog&)> onInit;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return TRUE;
    }
};

class OwnHelpDialog : public HelpDialog {
public:
    int ownHelp = 0;
    void OnOwnHelp() { ++ownHelp; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnHelpDialog, HelpDialog)
    ON_COMMAND(ID_HELP, OnOwnHelp)
END_MESSAGE_MAP()

TEST_F(AfxTest, CommandsADialogLeavesGoToTheApplication) {
    struct Case {
        bool dialogMapsHelp;
        WPARAM w;
        bool byButton;
        int appHelps, dialogHelps;
        const char* what;
    } cases[] = {
        {false, 0, true, 1, 0, "the Help button of a dialog without its own entry"},
        {false, MAKEWPARAM(ID_HELP, 0), false, 1, 0, "ID_HELP as a menu command"},
        {false, MAKEWPARAM(ID_HELP, BN_SETFOCUS), false, 0, 0, "a notification other than a command"},
        {true, 0, true, 0, 1, "the Help button of a dialog with its own entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.helpCommands = 0;
        OwnHelpDialog own;
        HelpDialog plain;
        HelpDialog& dlg = c.dialogMapsHelp ? own : plain;
        bool stillOpen = false;
        dlg.onInit = [&](HelpDialog& d) {
            HWND h = d.m_hWnd;
            HWND button = ::GetDlgItem(h, ID_HELP);
            if (c.byButton)
                ::PostMessageA(button, BM_CLICK, 0, 0);
            else
                ::PostMessageA(h, WM_COMMAND, c.w, (LPARAM)button);
            Later(100, [&, h] {
                stillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
                ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
            });
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(app.helpCommands, c.appHelps)
            << "a plain command the dialog does not handle reaches the application's map";
        EXPECT_EQ(own.ownHelp, c.dialogHelps) << "the dialog's own entry comes before the application's";
        EXPECT_TRUE(stillOpen) << "help does not end the dialog";
    }
}

TEST_F(AfxTest, ExceptionsInDialogHandlersLeaveTheDialogRunning) {
    class ThrowingDialog : public SimpleDialog {
    public:
        int okCalls = 0;
        bool throwInInit = false;
        BOOL OnInitDialog() override {
            SimpleDialog::OnInitDialog();
            if (throwInInit) throw std::runtime_error("init failed");
            return TRUE;
        }
        void OnOK() override {
            // The first OK fails half way, as a program's validation may.
            if (++okCalls == 1) throw 7;
            SimpleDialog::OnOK();
        }
    };
    for (bool throwInInit : {false, true}) {
        SCOPED_TRACE(throwInInit ? "OnInitDialog throws" : "OnOK throws");
        ThrowingDialog dlg;
        dlg.throwInInit = throwInInit;
        bool openAfterThrow = false;
        Later(50, [&] {
            HWND h = dlg.m_hWnd;
            ::SendMessageA(h, WM_COMMAND, IDOK, 0);
            openAfterThrow = ::IsWindow(h) != FALSE;
            ::PostMessageA(h, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << "the dialog still runs and ends normally after a handler threw";
        EXPECT_TRUE(openAfterThrow) << "an OnOK that threw did not end the dialog";
        EXPECT_EQ(dlg.okCalls, 2);
    }
}

}  // namespace
