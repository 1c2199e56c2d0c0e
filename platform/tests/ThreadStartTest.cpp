/*
 * Tests Thread::start, which runs the procedure right away. The thread can recognize itself, and
 * resume on a thread that is already running returns false.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/Sync.h"

namespace {

using platform::Thread;

TEST(ThreadStartTest, RunsAtOnceAndKnowsItsOwnThread) {
    std::unique_ptr<Thread> t;
    platform::Event created(true, false);
    std::atomic<int> seenFromInside{-1};
    t = Thread::start([&] {
        // Waits until start has returned and t is assigned, since the procedure reads t.
        created.wait();
        seenFromInside = t->isCurrent() ? 1 : 0;
        return 3u;
    });
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isCurrent());
    created.set();
    ASSERT_TRUE(t->wait(10000));
    EXPECT_EQ(seenFromInside, 1);
    EXPECT_EQ(t->exitCode(), 3u);
    EXPECT_FALSE(t->resume());  // already running
}

}  // namespace
