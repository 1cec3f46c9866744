// The wizard gives back what it takes: its sheet run in this process again
// and again, walked over every page that draws, and its print passes again
// and again, hold no more GDI objects and kernel handles after the last run
// than after the first.
#include "duplex/dupwiz.h"
#include "duplex/resource.h"
#include "duplex/testprint.h"
#include "duplex/tests/wizdriver.h"
#include "shared/base/loadstr.h"
#include "tools/testkit/testprinter.h"
#include <functional>
#include <thread>

using namespace testkit;

namespace {

const char kLaser[] = "Halvo Office Laser";

struct Counts {
    int gdi, kernel;
};
Counts Now() { return {GdiObjectCount(GetCurrentProcess()), KernelHandleCount(GetCurrentProcessId())}; }

class LeakTest : public ::testing::Test {
protected:
    void SetUp() override {
        cfg.MakeStandard();
        SetProductKey(cfg.productKey().c_str());
        ResetSharedConfigForTesting();
        AfxSetResourceHandle(GetModuleHandleA(nullptr));
        printers = std::make_unique<TestPrinters>(std::vector<std::string>{});
        std::string error;
        ASSERT_TRUE(AddCommandPrinter(kLaser, "cat >/dev/null", &error)) << error;
    }
    void TearDown() override {
        RemovePrinter(kLaser);
        AfxSetResourceHandle(nullptr);
        ResetSharedConfigForTesting();
        SetProductKey("");
    }

    // Runs fn once to warm up and then runs more times, each time followed
    // by a count: the counts after the warm-up must stay where they are.
    void ExpectNoGrowth(const char* what, const std::function<void()>& fn, int runs = 4) {
        fn();
        if (HasFatalFailure()) return;
        Counts first = Now();
        ASSERT_GT(first.gdi, 0) << "the GDI objects of this process can be counted";
        ASSERT_GT(first.kernel, 0) << "the kernel handles of this process can be counted";
        for (int i = 1; i < runs; ++i) {
            fn();
            if (HasFatalFailure()) return;
            Counts after = Now();
            EXPECT_LE(after.gdi, first.gdi) << what << ": GDI objects after run " << i + 1;
            EXPECT_LE(after.kernel, first.kernel) << what << ": kernel handles after run " << i + 1;
        }
    }

    ConfigFixture cfg;
    std::unique_ptr<TestPrinters> printers;
};

// One step of a walk: a wizard button pressed, its page awaited and the
// sheet drawn at once, so that every page has drawn what it draws before a
// count is read.
bool Step(SheetDriver& run, int button, int page) {
    return run.PressAndWait(button, page) && PaintNow(run.sheet());
}

// From page 139 over every page that prints or draws, and back to page 139:
// both passes printed, the one-sided pictures and the both-sided ones shown.
void Cycle(SheetDriver& run) {
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_FACE_DOWN));
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_FLIP));
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_FIRST_A1));
    run.Click(IDC_DUP_PICTURE_2);
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_REINSERT));
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_BOTH_SIDES));
    run.Click(IDC_DUP_BOTH_SIDES_NO);
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_8AB_SIDES));
    run.Click(IDC_DUP_PICTURE_A2B2R);
    ASSERT_TRUE(Step(run, PSBTN_BACK, IDD_DUP_BOTH_SIDES));
    run.Click(IDC_DUP_BOTH_SIDES_YES);
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_SECOND_A1));
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_4B_SIDES));
    run.Click(IDC_DUP_PICTURE_4);
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_END_SELECT));
    for (int page : {IDD_DUP_4B_SIDES, IDD_DUP_SECOND_A1, IDD_DUP_BOTH_SIDES, IDD_DUP_REINSERT,
                     IDD_DUP_FIRST_A1, IDD_DUP_FLIP, IDD_DUP_FACE_DOWN, IDD_DUP_NEXT_TO_PRINT})
        ASSERT_TRUE(Step(run, PSBTN_BACK, page));
}

// A whole sheet run: from the welcome page through a cycle.
void Walk(SheetDriver& run) {
    ASSERT_TRUE(run.FindSheet(GetCurrentProcessId()));
    ASSERT_TRUE(run.WaitPage(IDD_DUP_WELCOME));
    ASSERT_TRUE(PaintNow(run.sheet()));
    ASSERT_TRUE(Step(run, PSBTN_NEXT, IDD_DUP_NEXT_TO_PRINT));
    Cycle(run);
}

TEST_F(LeakTest, RepeatedSheetRunsHoldNoMoreHandles) {
    ExpectNoGrowth("sheet runs", [] {
        CDupWiz wiz(LoadStr(IDS_DUP_CAPTION), nullptr, 0);
        ASSERT_TRUE(wiz.SetCommandLine(kLaser));
        wiz.m_psh.dwFlags |= PSH_WIZARD;
        // The sheet runs its loop here; another thread walks it.
        bool walked = false;
        std::thread walker([&walked] {
            SheetDriver run;
            Walk(run);
            walked = !::testing::Test::HasFatalFailure();
            if (run.sheet()) run.Press(PSBTN_CANCEL);
        });
        wiz.DoModal();
        walker.join();
        ASSERT_TRUE(walked) << "the walk went through every page";
    });
}

TEST_F(LeakTest, RepeatedPrintPassesHoldNoMoreHandles) {
    ExpectNoGrowth("print passes", [] {
        ASSERT_TRUE(PrintTestPages(kLaser, PRINT_PASS_A));
        ASSERT_TRUE(PrintTestPages(kLaser, PRINT_PASS_B));
    });
}

}  // namespace
