// Progress nodes against the figures of nested operations, and the report
// schedule of the row loops against a count of every report.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "raster/core/imgprogress.h"

namespace {

struct Recorder {
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    int cancelAt = -1;  // the report (counted from 0) that answers 0
    static int32_t Proc(uint32_t done, uint32_t total, void* data) {
        Recorder* r = static_cast<Recorder*>(data);
        r->reports.emplace_back(done, total);
        return static_cast<int>(r->reports.size()) - 1 == r->cancelAt ? 0 : 1;
    }
};

struct ContextFixture : ::testing::Test {
    IMGOpContext* context = IMGCreateOpContext();
    Recorder recorder;
    void SetUp() override {
        ASSERT_NE(nullptr, context);
        context->progress = &Recorder::Proc;
        context->progressData = &recorder;
    }
    void TearDown() override { IMGDestroyOpContext(context); }
};

using Progress = ContextFixture;

TEST_F(Progress, ANodeMapsSubReportsIntoItsStep) {
    IMGProgressNode node;
    IMGProgressPush(&node, context, 3, 5);
    EXPECT_EQ(20u, node.steps);
    EXPECT_EQ(12u, IMGProgressStepCount(context)) << "the node's share: 20 x 3 / 5";
    ASSERT_EQ(1, context->progress(50, 100, context->progressData));
    IMGProgressFinish(&node);
    context->progress(0, 100, context->progressData);
    context->progress(100, 100, context->progressData);
    IMGProgressPop(&node, context);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{192, 640}, {384, 640}, {640, 640}};
    EXPECT_EQ(expected, recorder.reports);
    EXPECT_EQ(&Recorder::Proc, context->progress) << "pop restores the callback";
    EXPECT_EQ(&recorder, context->progressData);
}

TEST_F(Progress, NestedNodesShareTheirStepsAndPassCancel) {
    IMGProgressNode outer, inner;
    IMGProgressPush(&outer, context, 1, 4);
    IMGProgressPush(&inner, context, 1, 2);
    EXPECT_EQ(5u, inner.steps) << "20 x span 1 / end 4 of the outer node";
    IMGProgressPush(&inner, context, 7, 9);
    EXPECT_EQ(0u, inner.base) << "pushing the current node changes nothing";
    EXPECT_EQ(128u, inner.span);
    recorder.cancelAt = 0;
    EXPECT_EQ(0, context->progress(1, 1, context->progressData)) << "a cancel comes up the chain";
    // Inner step done = half of the outer's first step of 4.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{64, 512}}), recorder.reports);
    IMGProgressPop(&outer, context);
    EXPECT_EQ(&inner, context->progressData) << "only the current node pops";
    IMGProgressPop(&inner, context);
    IMGProgressPop(&outer, context);
    EXPECT_EQ(&recorder, context->progressData);
}

TEST_F(Progress, ATotalOfZeroIsDoneAndLargeCountsDoNotOverflow) {
    IMGProgressNode node;
    IMGProgressPush(&node, context, 1, 2);
    context->progress(0, 0, context->progressData);
    IMGProgressStep(&node, 1);
    context->progress(4000000000u, 4000000000u, context->progressData);
    context->progress(3000000000u, 4000000000u, context->progressData);
    IMGProgressPop(&node, context);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{128, 256}, {256, 256}, {224, 256}};
    EXPECT_EQ(expected, recorder.reports);

    IMGProgressNode wide;
    IMGProgressPush(&wide, context, 30000000, 30000000);
    context->progress(1000000, 1000000, context->progressData);
    IMGProgressPop(&wide, context);
    EXPECT_EQ(3840000000u, recorder.reports.back().first);
}

TEST(ProgressPush, WithoutCallbackNothingChanges) {
    IMGOpContext* context = IMGCreateOpContext();
    IMGProgressNode node = {};
    IMGProgressPush(&node, context, 1, 2);
    EXPECT_EQ(nullptr, context->progress);
    EXPECT_EQ(nullptr, context->progressData);
    IMGRowProgress rows;
    EXPECT_EQ(1, IMGRowProgressBegin(&rows, context, 10));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(1, IMGRowProgressAdvance(&rows, 1));
    IMGProgressPush(&node, nullptr, 1, 2);
    IMGDestroyOpContext(context);
}

// The rows after which each report comes, by the schedule's rule.
std::vector<uint32_t> Schedule(uint32_t rows, uint32_t steps) {
    uint32_t every = rows / steps ? rows / steps : 1;
    uint32_t first = rows > steps * every ? rows - steps * every : 0;
    std::vector<uint32_t> at;
    for (uint32_t n = first ? first : every; n <= rows; n += every) at.push_back(n);
    return at;
}

TEST_F(Progress, RowLoopsReportOnTheirSchedule) {
    for (uint32_t rows : {1u, 7u, 20u, 21u, 45u, 1000u}) {
        recorder.reports.clear();
        IMGRowProgress progress;
        ASSERT_EQ(1, IMGRowProgressBegin(&progress, context, rows));
        for (uint32_t i = 0; i < rows; ++i) ASSERT_EQ(1, IMGRowProgressAdvance(&progress, 1));
        std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, rows}};
        for (uint32_t n : Schedule(rows, 20)) expected.emplace_back(n, rows);
        EXPECT_EQ(expected, recorder.reports) << rows << " rows";
    }
    // 45 rows in 20 steps: the first report after 5 rows, then every 2.
    EXPECT_EQ(5u, Schedule(45, 20)[0]);
    EXPECT_EQ(7u, Schedule(45, 20)[1]);
}

TEST_F(Progress, RowLoopsUnderANodeTakeItsShareAndStopOnCancel) {
    IMGProgressNode node;
    IMGProgressPush(&node, context, 1, 4);  // 5 reports
    IMGRowProgress progress;
    ASSERT_EQ(1, IMGRowProgressBegin(&progress, context, 10));
    int reports = 0;
    for (int i = 0; i < 10; ++i) {
        size_t before = recorder.reports.size();
        ASSERT_EQ(1, IMGRowProgressAdvance(&progress, 1));
        reports += recorder.reports.size() > before;
    }
    EXPECT_EQ(5, reports);
    recorder.cancelAt = static_cast<int>(recorder.reports.size());
    IMGRowProgress again;
    EXPECT_EQ(0, IMGRowProgressBegin(&again, context, 10)) << "the first report cancels";
    IMGProgressPop(&node, context);
}

}  // namespace
