// Context help: the help ids found in a dialog's table (with and without the
// dialog's own topic pair) and the exact requests that reach the help
// viewer. Popup and command help go through WinHelp to a stand-in viewer: a
// hidden window of the viewer's class "MS_WINHELP" that takes the requests
// WinHelp sends it with WM_COPYDATA. This Wine's WinHelp sends no
// HELP_CONTEXTMENU request at all, so the context-menu tests take the
// requests in the library's one sending function instead.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/afx/afxwin.h"
#include "shared/dialogs/ctxhelp.h"
#include "shared/controls/numbox.h"
#include "shared/tests/resource.h"
#include "tools/testkit/testkit.h"

namespace {

const char kHelpFile[] = "c:\\halvo\\sorvane.hlp";

struct Request {
    HWND owner;
    UINT command;
    ULONG_PTR data;
    std::string file;
};

// The help viewer's window as WinHelp finds it.
class HelpViewer {
public:
    HelpViewer() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MS_WINHELP";
        RegisterClassA(&wc);
        window_ =
            CreateWindowA("MS_WINHELP", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~HelpViewer() { DestroyWindow(window_); }
    HWND window() const { return window_; }
    std::vector<Request> requests;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<HelpViewer*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        if (m == WM_COPYDATA && self) {
            // WORD size, WORD command, DWORD data, DWORD reserved, WORD
            // offset of the file name, WORD offset of further data.
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            const auto* bytes = static_cast<const unsigned char*>(cds->lpData);
            if (cds->cbData < 16) return 0;
            Request r;
            r.owner = reinterpret_cast<HWND>(wp);
            r.command = bytes[2] | bytes[3] << 8;
            r.data = *reinterpret_cast<const DWORD*>(bytes + 4);
            unsigned fileAt = bytes[12] | bytes[13] << 8;
            if (fileAt && fileAt < cds->cbData)
                r.file.assign(reinterpret_cast<const char*>(bytes + fileAt),
                              strnlen(reinterpret_cast<const char*>(bytes + fileAt), cds->cbData - fileAt));
            self->requests.push_back(r);
            return TRUE;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    HWND window_;
};

INT_PTR CALLBACK HandleNothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class ContextHelp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(viewer_.window());
        ASSERT_EQ(FindWindowA("MS_WINHELP", nullptr), viewer_.window()) << "no other viewer window runs";
        testres_ = LoadLibraryA((testkit::ProgramDir() + "testres.dll").c_str());
        ASSERT_TRUE(testres_);
    }
    void TearDown() override {
        for (HWND d : dialogs_) DestroyWindow(d);
        SetHelpRequestSender(nullptr);
        FreeLibrary(testres_);
    }
    HWND Dialog(UINT id) {
        HWND d = CreateDialogParamA(testres_, MAKEINTRESOURCEA(id), nullptr, HandleNothing, 0);
        if (d) dialogs_.push_back(d);
        return d;
    }
    static HELPINFO Info(HWND dialog, int control, DWORD contextId = 0) {
        HELPINFO hi = {};
        hi.cbSize = sizeof hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = control;
        hi.hItemHandle = GetDlgItem(dialog, control);
        hi.dwContextId = contextId;
        return hi;
    }
    // The popup request WM_HELP on the control gives, through WinHelp.
    DWORD Popup(UINT dialogId, int control, DWORD contextId = 0) {
        HWND dialog = Dialog(dialogId);
        HELPINFO hi = Info(dialog, control, contextId);
        size_t before = viewer_.requests.size();
        EXPECT_EQ(HandleWmHelp(testres_, kHelpFile, 0, &hi, dialogId), 1);
        if (viewer_.requests.size() != before + 1) {
            ADD_FAILURE() << "one request expected";
            return 0;
        }
        const Request& r = viewer_.requests.back();
        EXPECT_EQ(r.command, (UINT)HELP_CONTEXTPOPUP);
        EXPECT_EQ(r.owner, (HWND)hi.hItemHandle) << "the control owns the popup";
        EXPECT_EQ(r.file, kHelpFile);
        return static_cast<DWORD>(r.data);
    }
    HelpViewer viewer_;
    HINSTANCE testres_ = nullptr;
    std::vector<HWND> dialogs_;
};

TEST_F(ContextHelp, PopupHelpTakesTheTablesIdOrTheFallback) {
    EXPECT_EQ(Popup(IDD_TEST_HELP, IDC_TEST_HELP_EDIT), 5001u);
    EXPECT_EQ(Popup(IDD_TEST_HELP, IDC_TEST_HELP_LIST), 5002u);
    EXPECT_EQ(Popup(IDD_TEST_HELP, IDC_TEST_HELP_LABEL), 5001u) << "a label shows the next control's topic";
    EXPECT_EQ(Popup(IDD_TEST_HELP, IDC_TEST_HELP_BUTTON), 2154890242u) << "(113 | 0x8000) << 16 | 1026";
    EXPECT_EQ(FallbackPopupHelpId(113, 1026), 0x80710402u);
    EXPECT_EQ(Popup(IDD_TEST_HELP_NONE, IDC_TEST_HELP_BUTTON), FallbackPopupHelpId(IDD_TEST_HELP_NONE, 1026))
        << "a dialog without a table";
}

TEST_F(ContextHelp, TheDialogsOwnTopicPairIsNoEndOfTheTable) {
    EXPECT_EQ(Popup(IDD_TEST_HELP_TOPIC, IDC_TEST_HELP_EDIT), 6001u);
    EXPECT_EQ(Popup(IDD_TEST_HELP_TOPIC, IDC_TEST_HELP_LIST), 6002u);
    EXPECT_EQ(Popup(IDD_TEST_HELP_TOPIC, IDC_TEST_HELP_BUTTON),
              FallbackPopupHelpId(IDD_TEST_HELP_TOPIC, 1026));
}

TEST_F(ContextHelp, AGivenContextIdIsUsedWithoutLookingUp) {
    EXPECT_EQ(Popup(IDD_TEST_HELP, IDC_TEST_HELP_EDIT, 4242), 4242u);
    EXPECT_EQ(Popup(0, IDC_TEST_HELP_EDIT, 4243), 4243u) << "also without a dialog id";
}

TEST_F(ContextHelp, NoContextIdAndNoDialogIdShowsNothing) {
    HWND dialog = Dialog(IDD_TEST_HELP);
    HELPINFO hi = Info(dialog, IDC_TEST_HELP_EDIT);
    EXPECT_EQ(ShowPopupHelp(dialog, testres_, kHelpFile, &hi, 0), 0);
    // WinHelp hands its request over before it returns: none was made.
    EXPECT_TRUE(viewer_.requests.empty());
}

TEST_F(ContextHelp, TheLookUpUsesTheGivenModuleOnlyForItsDuration) {
    HINSTANCE before = AfxGetResourceHandle();
    Popup(IDD_TEST_HELP, IDC_TEST_HELP_EDIT);
    EXPECT_EQ(AfxGetResourceHandle(), before);

    DWORD id = 1;
    EXPECT_EQ(FindHelpId(IDD_TEST_HELP, IDC_TEST_HELP_EDIT, 0, &id), 0) << "the program module has no tables";
    EXPECT_EQ(id, 0u);
    AfxSetResourceHandle(testres_);
    EXPECT_EQ(FindHelpId(IDD_TEST_HELP, IDC_TEST_HELP_LIST, 0, &id), 1);
    EXPECT_EQ(id, 5002u);
    EXPECT_EQ(FindHelpId(IDD_TEST_HELP, IDC_TEST_HELP_LIST, 1, &id), 0) << "another kind is another key";
    EXPECT_EQ(FindHelpId(IDD_TEST_HELP + 65536, IDC_TEST_HELP_LIST, 0, &id), 1) << "the id modulo 65,536";
    EXPECT_EQ(FindHelpId(IDD_TEST_HELP, 0, 0, &id), 0) << "the end key is no entry";
    AfxSetResourceHandle(before);
}

TEST_F(ContextHelp, CommandHelpAsksForTheWindowsOwnTopicOrTheDialogsFallback) {
    HWND dialog = Dialog(IDD_TEST_HELP);
    EXPECT_EQ(ShowCommandHelp(kHelpFile, dialog, 113), TRUE) << "WinHelp's answer";
    SetWindowContextHelpId(dialog, 900);
    ShowCommandHelp(kHelpFile, dialog, 113);
    ASSERT_EQ(viewer_.requests.size(), 2u);
    EXPECT_EQ(viewer_.requests[0].command, (UINT)HELP_CONTEXT);
    EXPECT_EQ(viewer_.requests[0].data, 131185u) << "0x20000 + 113";
    EXPECT_EQ(viewer_.requests[0].owner, dialog);
    EXPECT_EQ(viewer_.requests[0].file, kHelpFile);
    EXPECT_EQ(viewer_.requests[1].data, 900u);
}

std::vector<Request> g_sent;
BOOL Record(HWND owner, const char* file, UINT command, ULONG_PTR data) {
    g_sent.push_back(Request{owner, command, data, file});
    return TRUE;
}

TEST_F(ContextHelp, TheContextMenuHandsTheTableOverForPointsInTheClientArea) {
    g_sent.clear();
    SetHelpRequestSender(Record);
    HWND dialog = Dialog(IDD_TEST_HELP);
    ASSERT_TRUE(dialog);
    POINT inside = {5, 5};
    ClientToScreen(dialog, &inside);
    EXPECT_EQ(HandleWmContextMenu(testres_, kHelpFile, dialog, MAKELPARAM(inside.x, inside.y), IDD_TEST_HELP),
              1);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].command, (UINT)HELP_CONTEXTMENU);
    EXPECT_EQ(g_sent[0].owner, dialog);
    EXPECT_EQ(g_sent[0].file, kHelpFile);
    const DWORD* table = reinterpret_cast<const DWORD*>(g_sent[0].data);
    ASSERT_EQ(table, LoadHelpIdTable(testres_, IDD_TEST_HELP));
    EXPECT_EQ((std::vector<DWORD>(table, table + 6)),
              (std::vector<DWORD>{IDC_TEST_HELP_EDIT, 5001, IDC_TEST_HELP_LIST, 5002, 0, 0}));

    // The context-menu key.
    EXPECT_EQ(HandleWmContextMenu(testres_, kHelpFile, dialog, MAKELPARAM(-1, -1), IDD_TEST_HELP), 1);
    EXPECT_EQ(g_sent.size(), 2u);

    // A click on the caption, above the client area: the message goes on.
    POINT caption = {5, -3};
    ClientToScreen(dialog, &caption);
    EXPECT_EQ(
        HandleWmContextMenu(testres_, kHelpFile, dialog, MAKELPARAM(caption.x, caption.y), IDD_TEST_HELP), 0);
    EXPECT_EQ(g_sent.size(), 2u);

    // Without a table nothing is sent, and the click counts as handled.
    EXPECT_EQ(
        HandleWmContextMenu(testres_, kHelpFile, dialog, MAKELPARAM(inside.x, inside.y), IDD_TEST_HELP_NONE),
        1);
    EXPECT_EQ(g_sent.size(), 2u);

    // The topic pair is left out of the table WinHelp gets.
    HWND topic = Dialog(IDD_TEST_HELP_TOPIC);
    EXPECT_EQ(ShowContextMenuHelp(testres_, kHelpFile, topic, -1, -1, IDD_TEST_HELP_TOPIC), 1);
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(reinterpret_cast<const DWORD*>(g_sent[2].data)[0], (DWORD)IDC_TEST_HELP_EDIT);
    EXPECT_TRUE(viewer_.requests.empty()) << "nothing went to the viewer";
}

TEST_F(ContextHelp, HelpIdTablesAreFoundByDialogId) {
    EXPECT_TRUE(LoadHelpIdTable(testres_, IDD_TEST_HELP));
    EXPECT_TRUE(LoadHelpIdTable(testres_, IDD_TEST_HELP + 65536));
    EXPECT_EQ(LoadHelpIdTable(testres_, IDD_TEST_HELP_NONE), nullptr);
    EXPECT_EQ(LoadHelpIdTable(nullptr, IDD_TEST_HELP), nullptr) << "the program module holds none";
}

TEST(ResourceLibraryHelp, EveryKeyOfTheResourceLibrarysTablesIsAControlOfItsDialog) {
    HMODULE sorvres = LoadLibraryA((testkit::ProgramDir() + "sorvres.dll").c_str());
    ASSERT_TRUE(sorvres);
    // The main dialog holds numeric boxes.
    ASSERT_TRUE(RegisterNumboxClass());
    for (UINT dialogId : {113u, 118u, 119u, 120u}) {
        SCOPED_TRACE(dialogId);
        const DWORD* table = LoadHelpIdTable(sorvres, dialogId);
        ASSERT_TRUE(table);
        EXPECT_NE(table[0], 0u) << "at least one control";
        HWND dialog = CreateDialogParamA(sorvres, MAKEINTRESOURCEA(dialogId), nullptr, HandleNothing, 0);
        ASSERT_TRUE(dialog);
        for (const DWORD* pair = table; pair[0] != 0; pair += 2) {
            EXPECT_TRUE(GetDlgItem(dialog, static_cast<int>(pair[0]))) << "control " << pair[0];
            EXPECT_NE(pair[1], 0u);
        }
        DestroyWindow(dialog);
    }
    UnregisterNumboxClass();
    FreeLibrary(sorvres);
}

}  // namespace
