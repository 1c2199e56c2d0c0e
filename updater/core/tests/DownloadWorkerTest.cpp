/*
 * Runs DownloadThreadProc against a scripted UpdaterSystem and a recording DownloadNotifier. The
 * tests pin down what the worker reports, which folders it makes and removes, and how
 * g_bDownloadOk behaves. SetUp fills one DownloadParam that points at the fixture's notifier, stop
 * event, system and abandoned flag. Each run starts the worker on its own std::thread, joins it,
 * and then checks the recorded calls; postDone must arrive on every run. g_bDownloadOk is global
 * state, so SetUp sets it back to 1 before each test.
 */
#include "updater/core/DownloadWorker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace updater {
namespace {

// A system whose download replays a scripted list of progress reports.
class ScriptedSystem : public UpdaterSystem {
public:
    // One progress report, handed to the worker's ProgressFn in list order.
    struct Step {
        uint64_t progress;
        uint64_t max;
        int status;
    };
    std::vector<Step> steps;
    // Returned from downloadToFile once every step has been played.
    int result = 0;
    bool connected = true;
    bool aborted = false;
    std::vector<std::string> debug;
    std::vector<std::string> deletedCache;
    std::set<std::string> existing;    // folders that are there already
    std::string unmakeable;            // a folder that cannot be made
    std::vector<std::string> made;     // folders made, in order
    std::vector<std::string> removed;  // folders removed, in order
    int downloads = 0;
    std::vector<std::string> checks;  // "size/sha256" handed to each download

    bool isConnected() override { return connected; }
    int fetchIntoCache(const std::string&, std::string&) override { return 1; }
    void deleteCacheEntry(const std::string& url) override { deletedCache.push_back(url); }
    int downloadToFile(const std::string&, const std::string&, const FileCheck& check,
                       const ProgressFn& progress,
                       const std::function<bool()>& keepGoing) override {
        ++downloads;
        checks.push_back(check.size + "/" + check.sha256);
        // keepGoing is polled before each step. A false from it, or from the progress callback,
        // stops the replay, marks it aborted and returns 2.
        for (const Step& s : steps) {
            if (!keepGoing() || !progress(s.progress, s.max, s.status)) {
                aborted = true;
                return 2;
            }
        }
        return result;
    }
    bool canWriteTo(const std::string&) override { return true; }
    // A path already in existing succeeds with madeNow false, like a folder that was there. Only
    // the path named in unmakeable fails.
    bool makeDirectory(const std::string& path, bool& madeNow) override {
        madeNow = false;
        if (path == unmakeable) {
            return false;
        }
        if (existing.insert(path).second) {
            madeNow = true;
            made.push_back(path);
        }
        return true;
    }
    // Always succeeds and forgets the folder, so a later makeDirectory of the same path counts as
    // made again.
    bool removeDirectory(const std::string& path) override {
        removed.push_back(path);
        existing.erase(path);
        return true;
    }
    bool snapshotProcesses(std::vector<platform::ProcessEntry>&) override { return false; }
    bool endProcess(pid_t) override { return false; }
    bool waitForProcessEnd(pid_t, uint32_t) override { return true; }
    bool startProgram(const std::string&, const std::string&) override { return false; }
    std::string ownModulePath() override { return "/x/Updrift"; }
    uid_t userId() override { return 0; }
    void debugOutput(const std::string& text) override { debug.push_back(text); }
    std::unique_ptr<platform::Thread> startThread(std::function<void()> body) override {
        // The body's work has no exit code of its own, so the thread reports 0.
        return platform::Thread::start([body = std::move(body)] {
            body();
            return 0u;
        });
    }
    std::string manifestPublicKey() override { return {}; }
};

// Records what the worker tells the dialog; every call comes from the worker thread.
class RecordingNotifier : public DownloadNotifier {
public:
    std::vector<int> statuses;  // -1 for the "stopping" notification
    std::vector<std::string> messages;
    bool done = false;
    // When set, the first sendProgress sets this event and clears the pointer, so the stop is
    // signalled exactly once.
    platform::Event* stopOnFirst = nullptr;

    bool sendProgress(const DownloadProgressInfo* info) override {
        // A null info is the worker's "stopping" notification and is recorded as -1.
        statuses.push_back(info != nullptr ? info->statusCode : -1);
        if (stopOnFirst != nullptr) {
            stopOnFirst->set();
            stopOnFirst = nullptr;
        }
        return true;
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void postDone() override { done = true; }
};

class DownloadWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        g_bDownloadOk = 1;
        m_param.hNotifyWnd = &m_notifier;
        m_param.hStopEvent = &m_stop;
        m_param.system = &m_system;
        // Shared with the worker; setting it tells the transfer to give up without going through
        // the dialog.
        m_param.abandoned = &m_abandoned;
        m_param.strAppDir = "/tmp/";
        m_param.strUrl = "http://h/u/f";
        m_param.strFile = "/tmp/updrift-worker-test-file";
    }
    // Runs the worker on a thread of its own, as the dialog does.
    void run() {
        // DownloadThreadProc returns 0 in every test here, failed downloads included; the outcome
        // is seen through the notifier and g_bDownloadOk.
        std::thread worker([this] { EXPECT_EQ(DownloadThreadProc(&m_param), 0); });
        worker.join();
        EXPECT_TRUE(m_notifier.done);  // always the last word
    }

    ScriptedSystem m_system;
    RecordingNotifier m_notifier;
    platform::Event m_stop{false, false};
    std::atomic<bool> m_abandoned{false};
    DownloadParam m_param;
};

TEST_F(DownloadWorkerTest, SuccessPassesStatusesAndKeepsFlag) {
    m_param.check = {"10", "ab12"};
    // Statuses 4, 5 and 6 reach the dialog unchanged, while 0 and 99 both arrive as 26, as the
    // expected list shows.
    m_system.steps = {{0, 10, 4}, {5, 10, 5}, {10, 10, 5}, {10, 10, 6}, {0, 0, 0}, {0, 0, 99}};
    run();
    EXPECT_EQ(m_notifier.statuses, (std::vector<int>{4, 5, 5, 6, 26, 26}));
    EXPECT_TRUE(m_notifier.messages.empty());
    EXPECT_EQ(g_bDownloadOk, 1);
    // On success the URL is the only debug output, and its cache entry is deleted once.
    EXPECT_EQ(m_system.debug, std::vector<std::string>{"http://h/u/f"});
    EXPECT_EQ(m_system.deletedCache, std::vector<std::string>{"http://h/u/f"});
    // The manifest's size and hash reach downloadToFile unchanged, recorded as "10/ab12".
    EXPECT_EQ(m_system.checks, std::vector<std::string>{"10/ab12"});
}

struct FailCase {
    const char* name;
    bool connected;
    int result;
    bool refused;
};

class DownloadWorkerFailTest : public DownloadWorkerTest,
                               public testing::WithParamInterface<FailCase> {};

// Being offline, a download error (result 1) or an empty destination refused as a name each give
// exactly one kUpdateFailedText message and clear the flag.
TEST_P(DownloadWorkerFailTest, ShowsFailureAndClearsFlag) {
    m_system.connected = GetParam().connected;
    m_system.result = GetParam().result;
    if (GetParam().refused) {
        m_param.strFile.clear();
    }
    run();
    EXPECT_EQ(m_notifier.messages, std::vector<std::string>{kUpdateFailedText});
    EXPECT_EQ(g_bDownloadOk, 0);
    // A later success of the same run never sets it back.
    m_system.result = 0;
    m_system.connected = true;
    m_param.strFile = "/tmp/updrift-worker-test-file";
    // Reset so that run() checks the second run's own postDone rather than the first run's.
    m_notifier.done = false;
    run();
    EXPECT_EQ(m_notifier.messages.size(), 1u);
    EXPECT_EQ(g_bDownloadOk, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadWorkerFailTest,
                         testing::Values(FailCase{"Offline", false, 0, false},
                                         FailCase{"DownloadError", true, 1, false},
                                         FailCase{"RefusedName", true, 0, true}),
                         [](const testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

// A name in new sub-folders: they are made through the system before the transfer,
// and taken away again, innermost first, when the download does not succeed.
struct FolderCase {
    const char* name;
    int result;
    const char* unmakeable;
    std::vector<std::string> made;
    std::vector<std::string> removed;
    int downloads;
};

class DownloadWorkerFolderTest : public DownloadWorkerTest,
                                 public testing::WithParamInterface<FolderCase> {};

// "/app/a" exists already, so only "/app/a/b" and then "/app/a/b/c" are made, outermost first.
// After a failed download they are removed innermost first. When c cannot be made, b is removed
// again and no download starts.
TEST_P(DownloadWorkerFolderTest, FoldersMadeForAFailedDownloadGo) {
    const FolderCase& c = GetParam();
    m_param.strAppDir = "/app/";
    m_param.strFile = "/app/a/b/c/f";
    m_system.existing = {"/app/a"};
    m_system.result = c.result;
    m_system.unmakeable = c.unmakeable;
    run();
    EXPECT_EQ(m_system.made, c.made);
    EXPECT_EQ(m_system.removed, c.removed);
    EXPECT_EQ(m_system.downloads, c.downloads);
    // The flag stays 1 only when the folders were made and the one download returned 0.
    EXPECT_EQ(g_bDownloadOk, c.result == 0 && c.downloads == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWorkerFolderTest,
    testing::Values(
        FolderCase{"Arrives", 0, "", {"/app/a/b", "/app/a/b/c"}, {}, 1},
        FolderCase{"Fails", 1, "", {"/app/a/b", "/app/a/b/c"}, {"/app/a/b/c", "/app/a/b"}, 1},
        FolderCase{"FolderCannotBeMade", 0, "/app/a/b/c", {"/app/a/b"}, {"/app/a/b"}, 0}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// The stop event is set during the first notification (status 4). The next report is not passed
// on: a single stopping notification (-1) follows, the transfer aborts and the flag is cleared.
TEST_F(DownloadWorkerTest, StopEventAbortsAtNextNotification) {
    m_system.steps = {{0, 10, 4}, {5, 10, 5}, {10, 10, 6}};
    m_notifier.stopOnFirst = &m_stop;
    run();
    EXPECT_TRUE(m_system.aborted);
    EXPECT_EQ(m_notifier.statuses, (std::vector<int>{4, -1}));
    EXPECT_EQ(g_bDownloadOk, 0);
}

// With abandoned set before the run, the transfer aborts with no progress report or message
// reaching the notifier, though run() still sees postDone.
TEST_F(DownloadWorkerTest, AbandonedDownloadAbortsWithoutAskingTheDialog) {
    m_system.steps = {{0, 10, 4}, {5, 10, 5}};
    m_abandoned = true;
    run();
    EXPECT_TRUE(m_system.aborted);
    EXPECT_TRUE(m_notifier.statuses.empty());
    EXPECT_TRUE(m_notifier.messages.empty());
}

}  // namespace
}  // namespace updater
