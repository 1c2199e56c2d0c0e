#include "updater/ui/UiCaller.h"

#include <gtest/gtest.h>

#include <QObject>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/qt/tests/QtTestApp.h"
#include "updater/tests/FakeSystem.h"

namespace updater {
namespace {

// A call that throws on the window thread neither ends the program through Qt's event loop
// nor leaves the worker waiting: the worker goes on, and so do later calls.
TEST(UiCaller, AThrowingCallReleasesTheWorkerAndLaterCallsRun) {
    updatertest::ensureApp();
    QObject context;
    UiCaller caller(&context);
    std::atomic<int> step{0};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        returned = caller.call([] { throw std::runtime_error("no room on the disk"); });
        step = 1;
        caller.call([&] { step = 2; });
    });
    EXPECT_TRUE(processUntil([&] { return step.load() == 2; }));
    caller.cancel();  // a worker still waiting would be let go before the join
    worker.join();
    EXPECT_TRUE(returned.load());
}

}  // namespace
}  // namespace updater
