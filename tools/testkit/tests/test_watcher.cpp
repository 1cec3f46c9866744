// The box watcher: what it records of a box, in the test's own process and in
// another, and how it answers.
#include "tools/testkit/tests/kitfixture.h"

using namespace testkit;
using kittest::Probe;

namespace {

const DWORD kWait = 15000;

struct IconCase {
    UINT flags;
    IconKind kind;
    const char* what;
};

const IconCase kIconCases[] = {
    {MB_OK | MB_ICONHAND, IconKind::Stop, "stop"},
    {MB_OK | MB_ICONASTERISK, IconKind::Information, "information"},
    {MB_OK | MB_ICONEXCLAMATION, IconKind::Warning, "warning"},
    {MB_OK | MB_ICONQUESTION, IconKind::Question, "question"},
    {MB_OK, IconKind::None, "no icon"},
};

// A visible top-level window of this thread to own boxes.
HWND MakeOwner() {
    return CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(MsgBoxWatcher, ReadsCaptionTextIconAndOwnerOfTheTestsOwnBoxes) {
    HWND owner = MakeOwner();
    ASSERT_TRUE(owner);
    MsgBoxWatcher boxes(GetCurrentProcessId());
    size_t n = 0;
    for (const IconCase& c : kIconCases) {
        for (bool owned : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (owned ? ", owned" : ", no owner"));
            std::string text = kitprobe::BoxText(c.flags);
            EXPECT_EQ(MessageBoxA(owned ? owner : nullptr, text.c_str(), "Own box", c.flags), IDOK);
            // No wait: a box is recorded before it is answered.
            std::vector<SeenBox> seen = boxes.Boxes();
            ASSERT_EQ(seen.size(), ++n) << "each box is recorded once, before its answer";
            EXPECT_EQ(seen.back().caption, "Own box");
            EXPECT_EQ(seen.back().text, text);
            EXPECT_EQ(seen.back().icon, c.kind) << "the icon is told by its handle";
            EXPECT_EQ(seen.back().owner, owned ? owner : nullptr);
        }
    }
    DestroyWindow(owner);
}

TEST(MsgBoxWatcher, ReadsCaptionTextIconAndOwnerOfAnotherProcesssBoxes) {
    Probe probe;
    ASSERT_TRUE(probe.ok());
    MsgBoxWatcher boxes(probe.process().pid());
    size_t n = 0;
    for (const IconCase& c : kIconCases) {
        for (bool owned : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (owned ? ", owned" : ", no owner"));
            probe.Post(kitprobe::kBox, c.flags, owned ? 1 : 0);
            ASSERT_TRUE(boxes.WaitForBoxes(++n, kWait));
            ASSERT_TRUE(WaitUntil([&] { return probe.state().boxesDone == (LONG)n; }, kWait))
                << "the box was answered";
            SeenBox seen = boxes.Boxes().back();
            EXPECT_EQ(seen.caption, kitprobe::kBoxCaption);
            EXPECT_EQ(seen.text, kitprobe::BoxText(c.flags));
            EXPECT_EQ(seen.icon, c.kind) << "the kit's hook tells the icon inside the box's process";
            EXPECT_EQ(seen.owner, owned ? probe.wnd() : nullptr);
            EXPECT_EQ(probe.state().lastBoxResult, IDOK);
        }
    }
    EXPECT_EQ(boxes.Boxes().size(), n) << "each box is recorded once";
}

TEST(MsgBoxWatcher, AnIconOtherThanTheSystemsFourIsUnknown) {
    MSGBOXPARAMSA p = {};
    p.cbSize = sizeof p;
    p.lpszText = "own icon";
    p.lpszCaption = "Own box";
    p.dwStyle = MB_OK | MB_USERICON;
    p.lpszIcon = IDI_APPLICATION;
    {
        MsgBoxWatcher boxes(GetCurrentProcessId());
        EXPECT_EQ(MessageBoxIndirectA(&p), IDOK);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].icon, IconKind::Unknown) << "in the test's own process";
    }
    Probe probe;
    ASSERT_TRUE(probe.ok());
    MsgBoxWatcher boxes(probe.process().pid());
    probe.Post(kitprobe::kUserIconBox);
    ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
    EXPECT_EQ(boxes.Boxes()[0].icon, IconKind::Unknown) << "in another process";
}

TEST(MsgBoxWatcher, PressesTheChosenButtonOrTheBoxsDefault) {
    struct Case {
        UINT flags;
        int button;
        int result;
        const char* what;
    } cases[] = {
        {MB_YESNO, IDNO, IDNO, "a button the box has"},
        {MB_YESNOCANCEL, IDCANCEL, IDCANCEL, "cancel of a box that has it"},
        {MB_ABORTRETRYIGNORE, IDRETRY, IDRETRY, "retry"},
        {MB_OKCANCEL, IDYES, IDOK, "no such button: the first button, the default"},
        {MB_YESNO | MB_DEFBUTTON2, IDOK, IDNO, "no such button: the second, made the default"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDCANCEL, IDIGNORE,
         "no such button: the third, made the default"},
    };
    MsgBoxWatcher boxes(GetCurrentProcessId(), IDYES);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.SetButton(c.button);
        EXPECT_EQ(MessageBoxA(nullptr, "answer me", "Own box", c.flags), c.result);
    }
    EXPECT_EQ(boxes.Boxes().size(), sizeof cases / sizeof cases[0]);

    Probe probe;
    ASSERT_TRUE(probe.ok());
    MsgBoxWatcher other(probe.process().pid(), IDNO);
    probe.Post(kitprobe::kBox, MB_YESNO | MB_ICONQUESTION, 1);
    ASSERT_TRUE(WaitUntil([&] { return probe.state().boxesDone == 1; }, kWait));
    EXPECT_EQ(probe.state().lastBoxResult, IDNO) << "a box of another process gets the chosen button too";
}

TEST(MsgBoxWatcher, WatchesOnlyItsProcess) {
    Probe probe;
    ASSERT_TRUE(probe.ok());
    MsgBoxWatcher mine(GetCurrentProcessId());
    MsgBoxWatcher theirs(probe.process().pid());
    probe.Post(kitprobe::kBox, MB_OK, 1);
    ASSERT_TRUE(theirs.WaitForBoxes(1, kWait));
    EXPECT_EQ(MessageBoxA(nullptr, "mine", "Own box", MB_OK), IDOK);
    ASSERT_EQ(mine.Boxes().size(), 1u);
    EXPECT_EQ(mine.Boxes()[0].text, "mine");
    ASSERT_TRUE(WaitUntil([&] { return probe.state().boxesDone == 1; }, kWait));
    ASSERT_EQ(theirs.Boxes().size(), 1u);
    EXPECT_EQ(theirs.Boxes()[0].text, kitprobe::BoxText(MB_OK));
}

}  // namespace
