// Barriers: Settle proves that a thread has handled what was posted to it,
// PaintNow that it has drawn, BroadcastListener::Settle that every message
// posted to the listener was counted.
#include "tools/testkit/tests/kitfixture.h"
#include <functional>
#include <memory>

using namespace testkit;
using kittest::Probe;
using kittest::WindowThread;

namespace {

const DWORD kSlowMs = 1000;

TEST(Settle, ReturnsAfterASlowHandlerPostedBeforeItHasFinished) {
    enum Where { kThisThread, kAnotherThread, kAnotherProcess };
    for (Where where : {kThisThread, kAnotherThread, kAnotherProcess}) {
        SCOPED_TRACE(where == kThisThread      ? "this thread"
                     : where == kAnotherThread ? "another thread"
                                               : "another process");
        std::atomic<int> ownDone{0};
        HWND own = nullptr;
        std::unique_ptr<WindowThread> thread;
        std::unique_ptr<Probe> probe;
        HWND target;
        std::function<int()> done;
        if (where == kThisThread) {
            own = kittest::MakeSlowWindow(&ownDone);
            target = own;
            done = [&] { return ownDone.load(); };
        } else if (where == kAnotherThread) {
            thread.reset(new WindowThread);
            target = thread->wnd();
            done = [&] { return thread->slowDone(); };
        } else {
            probe.reset(new Probe);
            ASSERT_TRUE(probe->ok());
            target = probe->wnd();
            done = [&] { return (int)probe->state().slowDone; };
        }
        ASSERT_TRUE(target);
        PostMessageA(target, kitprobe::kSlow, kSlowMs, 0);
        PostMessageA(target, kitprobe::kSlow, 10, 0);
        ASSERT_TRUE(Settle(target));
        EXPECT_EQ(done(), 2) << "both handlers posted before the barrier have finished when it returns";
        ASSERT_TRUE(Settle(target)) << "a second barrier with nothing before it";
        EXPECT_EQ(done(), 2);
        if (own) DestroyWindow(own);
    }
}

TEST(Settle, OnThisThreadKeepsAQuitForTheLoopThatFollows) {
    std::atomic<int> done{0};
    HWND own = kittest::MakeSlowWindow(&done);
    PostQuitMessage(6);
    PostMessageA(own, kitprobe::kSlow, 0, 0);
    ASSERT_TRUE(Settle(own));
    EXPECT_EQ(done, 1);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is still pending";
    EXPECT_EQ(m.wParam, 6u);
    DestroyWindow(own);
}

TEST(Settle, FailsForAThreadThatIsGoneOrGoesOrTakesNoMessages) {
    {
        WindowThread thread;
        HWND wnd = thread.wnd();
        thread.End();
        EXPECT_FALSE(Settle(wnd, 5000)) << "the window's thread has ended";
    }
    {
        WindowThread thread;
        thread.Block();
        EXPECT_FALSE(Settle(thread.wnd(), 200)) << "a thread that takes no messages lets the time run out";
        thread.Release();
        EXPECT_TRUE(Settle(thread.wnd())) << "and passes once it takes them again";
    }
    {
        Probe probe;
        ASSERT_TRUE(probe.ok());
        probe.Post(kitprobe::kExitWhenMarked);
        const DWORD limit = 60000;
        DWORD start = GetTickCount();
        EXPECT_FALSE(Settle(probe.wnd(), limit)) << "the process ended with the marker in its queue";
        EXPECT_LT(GetTickCount() - start, limit / 2)
            << "the barrier saw the thread end, not its time run out";
        DWORD code = 1;
        EXPECT_TRUE(probe.process().Wait(5000, &code));
        EXPECT_EQ(code, 0u);
    }
    EXPECT_FALSE(Settle(nullptr, 100));
}

TEST(Settle, WaitsForAMessageBoxThatAHandlerShowsToGo) {
    Probe probe;
    ASSERT_TRUE(probe.ok());
    probe.Post(kitprobe::kBox, MB_OK | MB_ICONEXCLAMATION, 1);
    EXPECT_FALSE(Settle(probe.wnd(), 300)) << "the handler is in its box, which nobody answers";
    MsgBoxWatcher boxes(probe.process().pid());
    ASSERT_TRUE(Settle(probe.wnd())) << "once the watcher has answered the box";
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "the box is in the watcher's list";
    EXPECT_EQ(probe.state().boxesDone, 1) << "the handler that showed it has returned";
}

TEST(PaintNow, DrawsTheWindowAnewAfterWhatWasPostedBefore) {
    Probe probe;
    ASSERT_TRUE(probe.ok());
    for (COLORREF colour : {RGB(200, 30, 40), RGB(10, 120, 240)}) {
        // The probe takes the colour without invalidating its window: only
        // the repaint shows it.
        probe.Post(kitprobe::kRecolour, colour);
        ASSERT_TRUE(PaintNow(probe.wnd()));
        EXPECT_EQ((COLORREF)probe.state().paintedColour, colour)
            << "the window has painted, in its new colour";
    }
}

// The broadcast that the listener's thread takes its time over.
UINT g_slowBroadcast = 0;

LRESULT CALLBACK SlowBroadcasts(int code, WPARAM removal, LPARAM lp) {
    if (code == HC_ACTION && removal == PM_REMOVE && reinterpret_cast<MSG*>(lp)->message == g_slowBroadcast)
        Sleep(30);
    return CallNextHookEx(nullptr, code, removal, lp);
}

TEST(BroadcastListener, SettleCountsEveryMessagePostedBeforeIt) {
    char name[64];
    snprintf(name, sizeof name, "HalvoKitTestBroadcast-%lu-%lu", GetCurrentProcessId(), GetTickCount());
    BroadcastListener listener(name);
    ASSERT_TRUE(listener.wnd());
    // Each broadcast takes the listener's thread a while, so that a count
    // read without waiting for the barrier falls short.
    g_slowBroadcast = RegisterWindowMessageA(name);
    HHOOK slow = SetWindowsHookExA(WH_GETMESSAGE, SlowBroadcasts, nullptr,
                                   GetWindowThreadProcessId(listener.wnd(), nullptr));
    ASSERT_TRUE(slow);
    Probe probe(name);
    ASSERT_TRUE(probe.ok());
    ASSERT_TRUE(listener.Settle());
    EXPECT_EQ(listener.Count(), 0);
    int total = 0;
    for (int n : {1, 5, 0, 3}) {
        SCOPED_TRACE(n);
        probe.Send(kitprobe::kBroadcast, n);
        total += n;
        ASSERT_TRUE(listener.Settle());
        EXPECT_EQ(listener.Count(), total) << "every broadcast posted before the barrier, and no more";
    }
    UnhookWindowsHookEx(slow);
}

}  // namespace
