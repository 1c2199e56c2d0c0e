/*
 * Tests Thread::create, which makes a suspended thread that runs only after one successful resume.
 * Also tests timed waits, the exit code, destruction before and during running, and the exit code
 * a thrown exception leaves.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/Clock.h"
#include "platform/Sync.h"

namespace {

using platform::Event;
using platform::Thread;

TEST(ThreadTest, RunsOnlyAfterResumeAndReportsItsResult) {
    std::atomic<bool> ran{false};
    auto t = Thread::create([&] {
        ran = true;
        return 7u;
    });
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->wait(30));  // suspended: it can't end
    EXPECT_FALSE(ran);
    EXPECT_TRUE(t->resume());
    // Only the first resume succeeds.
    EXPECT_FALSE(t->resume());
    EXPECT_TRUE(t->wait(10000));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t->hasEnded());
    EXPECT_EQ(t->exitCode(), 7u);
}

TEST(ThreadTest, WaitThatTimesOutSaysSoAndALaterWaitSeesTheEnd) {
    Event go(true, false);
    auto t = Thread::create([&] {
        go.wait(10000);  // bounded, like every wait in a test
        return 0u;
    });
    ASSERT_TRUE(t);
    t->resume();
    const int64_t start = platform::steadyMs();
    EXPECT_FALSE(t->wait(50));
    // The timed-out wait lasted close to the 50 ms asked for, with 5 ms of slack.
    EXPECT_GE(platform::steadyMs() - start, 45);
    EXPECT_FALSE(t->hasEnded());
    go.set();
    EXPECT_TRUE(t->wait(10000));
}

TEST(ThreadTest, DestroyedWhileRunningTheThreadGoesOnSafely) {
    auto go = std::make_shared<Event>(true, false);
    auto done = std::make_shared<Event>(true, false);
    // The lambda holds its own copies of the shared pointers, so the events stay alive for the
    // thread after the handle is reset.
    auto t = Thread::create([go, done] {
        go->wait(10000);
        done->set();
        return 0u;
    });
    ASSERT_TRUE(t);
    t->resume();
    t.reset();  // the thread still runs and owns what it uses
    go->set();
    EXPECT_TRUE(done->wait(10000));
}

TEST(ThreadTest, DestroyedBeforeResumeNeverRunsTheProcedure) {
    std::atomic<bool> ran{false};
    auto t = Thread::create([&] {
        ran = true;
        return 0u;
    });
    t.reset();
    EXPECT_FALSE(ran);
}

TEST(ThreadTest, ExceptionEndsTheThreadWithAnErrorCode) {
    auto t = Thread::create([]() -> uint32_t { throw 1; });
    t->resume();
    EXPECT_TRUE(t->wait(10000));
    // An exception thrown from the procedure is caught, and the thread ends with an exit code of
    // all ones.
    EXPECT_EQ(t->exitCode(), 0xFFFFFFFFu);
}

}  // namespace
