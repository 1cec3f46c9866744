// The start guard (tools/testkit/startguard.h): a thread is seen until it
// has started, the wait for it is bounded, and a program's exit waits for
// its threads to start, at most two seconds.
#include <gtest/gtest.h>

#include "tools/testkit/startguard.h"
#include "tools/testkit/testkit.h"

using namespace testkit;

namespace {

DWORD WINAPI Nothing(void*) { return 0; }

TEST(StartGuard, SeesAThreadUntilItHasStarted) {
    ASSERT_EQ(0, WaitForThreadsToStart(10000)) << "every thread of the test has started";
    HANDLE thread = CreateThread(nullptr, 0, Nothing, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_GE(NotStartedThreadCount(), 1) << "a suspended thread has not started";
    DWORD begin = GetTickCount();
    EXPECT_GE(WaitForThreadsToStart(300), 1) << "the wait ends after its time";
    EXPECT_GE(GetTickCount() - begin, 290u);
    ResumeThread(thread);
    EXPECT_EQ(0, WaitForThreadsToStart(10000));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_EQ(0, WaitForThreadsToStart(10000)) << "an ended thread is not waited for";
}

// The probe's main returns at once; with a thread that starts late its exit
// waits for it, with one that never starts two seconds, no more.
TEST(StartGuard, AProgramsExitWaitsForItsThreadsAtMostTwoSeconds) {
    struct Case {
        const char* args;
        DWORD least;
    } cases[] = {{"late 700", 700}, {"never", 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ChildProcess child;
        DWORD begin = GetTickCount();
        ASSERT_TRUE(child.Start(ProgramDir() + "startprobe.exe", std::string("startprobe ") + c.args));
        DWORD code = 1;
        ASSERT_TRUE(child.Wait(30000, &code)) << "the wait at exit is bounded";
        EXPECT_GE(GetTickCount() - begin, c.least - 20);
        EXPECT_EQ(0u, code);
    }
}

}  // namespace
