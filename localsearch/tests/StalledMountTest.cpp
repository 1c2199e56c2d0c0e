// The local search with a network-like mount that never answers: the local drives are
// walked, Stop ends the search within its bound, and the stuck walk is left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/state/tests/RecordingPoster.h"
#include "localsearch/LocalSearch.h"
#include "platform/Drives.h"
#include "tests/support/StalledMount.h"
#include "tests/support/TestPaths.h"

using namespace trawlix;

namespace {

using Clock = std::chrono::steady_clock;

bool within(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Waits for cond, up to the deadline; its last answer.
template <typename Cond>
bool waitUntil(Cond cond, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(StalledMount, LocalDrivesAreWalkedAndStopEndsTheSearch) {
    const std::string base = testsupport::scratchDir("StalledMountTest");
    // The stalled mount sorts first, so a walk in path order would meet it first.
    const std::string stalled = base + "/a-stalled";
    const std::string local = base + "/b-local";
    auto poster = std::make_shared<RecordingPoster>();
    auto state = std::make_shared<SearchState>(poster);
    bool localFound = false, ended = false, doneBeforeRelease = false, walksEnded = false;
    std::string why;
    const bool mounted = testsupport::withStalledMount(
        stalled,
        [&](testsupport::StalledMount& m) {
            ASSERT_TRUE(testsupport::mountRamDisk(local));
            std::ofstream(local + "/report.doc") << "x";
            // This namespace's real mount table, cut down to the test's own mounts.
            platform::setDriveSource([base] {
                std::ifstream in("/proc/thread-self/mountinfo");
                std::stringstream table;
                table << in.rdbuf();
                const platform::DriveSet all = platform::drivesFromMountTable(table.str());
                platform::DriveSet mine;
                mine.fences = all.fences;
                for (const std::string& root : all.roots) {
                    if (within(root, base)) {
                        mine.roots.push_back(root);
                    }
                }
                for (const std::string& root : all.remote) {
                    if (within(root, base)) {
                        mine.remote.insert(root);
                    }
                }
                return mine;
            });
            const uint32_t gen = state->beginSearch("report");
            {
                platform::ScopedLock lock(g_searchLock);
                g_localRunning = true;
            }
            std::atomic<bool> returned{false};
            std::thread worker([&] {
                LocalSearchProc(SearchHandle(state, gen, SearchWorker::Local));
                returned = true;
            });
            localFound = poster->waitFor(SEARCH_EVENT_RESULT, 1);
            {
                platform::ScopedLock lock(g_searchLock);
                g_localRunning = false;  // Stop
            }
            ended = waitUntil([&] { return returned.load(); });
            doneBeforeRelease = poster->count(SEARCH_EVENT_DONE) == 1;
            m.release();  // the stuck walk fails out of the mount and sees its search stopped
            worker.join();
            walksEnded = waitUntil([] { return liveRemoteWalks() == 0; });
            platform::setDriveSource(nullptr);
            umount2(local.c_str(), MNT_DETACH);
        },
        &why);
    state->close();
    if (!mounted) {
        GTEST_SKIP() << "no FUSE mount here: " << why;
    }
    EXPECT_TRUE(localFound);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(doneBeforeRelease);
    EXPECT_TRUE(walksEnded);
    platform::ScopedLock lock(g_searchLock);
    ASSERT_EQ(state->m_results.size(), 1u);
    EXPECT_EQ(state->m_results.begin()->second.name, "report.doc");
}

// Remote drives that answer are walked to the end like local ones, and the search ends
// after them: every result comes before its end.
TEST(StalledMount, AnsweringRemoteDrivesAreWalkedBeforeTheSearchEnds) {
    const std::string base = testsupport::scratchDir("RemoteDrivesTest");
    std::vector<std::string> roots;
    for (const char* name : {"local", "remote1", "remote2"}) {
        roots.push_back(base + "/" + name);
        mkdir(roots.back().c_str(), 0755);
        mkdir((roots.back() + "/sub").c_str(), 0755);
        std::ofstream(roots.back() + "/sub/report-" + name + ".doc") << "x";
    }
    platform::setDriveSource([roots] {
        platform::DriveSet s;
        s.roots = roots;
        s.fences.insert(roots.begin(), roots.end());
        s.remote = {roots[1], roots[2]};
        return s;
    });
    auto poster = std::make_shared<RecordingPoster>();
    auto state = std::make_shared<SearchState>(poster);
    const uint32_t gen = state->beginSearch("report");
    {
        platform::ScopedLock lock(g_searchLock);
        g_localRunning = true;
    }
    LocalSearchProc(SearchHandle(state, gen, SearchWorker::Local));
    platform::setDriveSource(nullptr);
    const auto events = poster->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, SEARCH_EVENT_DONE);
    EXPECT_EQ(poster->count(SEARCH_EVENT_RESULT), 3u);
    EXPECT_TRUE(waitUntil([] { return liveRemoteWalks() == 0; }));
    state->close();
}

}  // namespace
