/*
 * Tests process helpers: the program's own path and working folder, starting a program in a given
 * folder, snapshots of running processes, ending a process and waiting for it, and reading the
 * umask. The start test launches a script that writes its working folder to cwd.txt and then execs
 * sleep, so the started process keeps its pid but the snapshot shows it as sleep. waitFor polls a
 * condition because the child runs at its own pace.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/Clock.h"

namespace {

namespace fs = std::filesystem;

// Runs a child of this test (a shell script that records its folder, then sleeps) and
// ends and reaps it afterwards: the test never touches a process it did not start.
class ProcessTest : public testing::Test {
protected:
    void SetUp() override {
        // The pid in the name keeps test binaries running at the same time out of each other's
        // folders; remove_all clears anything left by an earlier run.
        m_dir = fs::temp_directory_path() / ("proc-test-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // m_child stays 0 unless startProcess filled it. waitpid after SIGKILL reaps the child, so
        // none is left as a zombie.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        fs::remove_all(m_dir);
    }
    std::string makeScript(const fs::path& dir) {
        fs::create_directories(dir);
        const fs::path script = dir / "recorder.sh";
        std::ofstream(script) << "#!/bin/sh\npwd > '" << (m_dir / "cwd.txt").string()
                              << "'\nexec sleep 60\n";
        // owner_all makes the script executable, which it must be to start as a program.
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }
    // Checks done first, then the deadline, sleeping 5 ms between tries; returns false once more
    // than ms milliseconds have passed without success.
    bool waitFor(const std::function<bool()>& done, int64_t ms = 10000) {
        const int64_t deadline = platform::steadyMs() + ms;
        while (!done()) {
            if (platform::steadyMs() > deadline) {
                return false;
            }
            platform::sleepMs(5);
        }
        return true;
    }
    // The pointer points into list and is valid only until list is filled again.
    const platform::ProcessEntry* find(const std::vector<platform::ProcessEntry>& list) {
        for (const auto& e : list) {
            if (e.pid == m_child) {
                return &e;
            }
        }
        return nullptr;
    }

    fs::path m_dir;
    pid_t m_child = 0;
};

TEST_F(ProcessTest, OwnModulePathIsThisTestBinary) {
    EXPECT_EQ(fs::path(platform::ownModulePath()).filename(), "platform_tests");
    EXPECT_EQ(platform::currentDirectory(), fs::current_path().string());
}

TEST_F(ProcessTest, StartsInWorkingDirectoryAndEnds) {
    // Deeper than the old 260-byte path limit.
    fs::path work = m_dir;
    // Twelve components of 30 characters, each with a separator, add 372 bytes below m_dir.
    for (int i = 0; i < 12; ++i) {
        work /= std::string(30, static_cast<char>('a' + i));
    }
    const std::string script = makeScript(work);
    ASSERT_TRUE(platform::startProcess(script, work.string(), &m_child));
    ASSERT_GT(m_child, 0);

    // The file can exist before pwd has written its line, so the contents are polled separately.
    ASSERT_TRUE(waitFor([&] { return fs::exists(m_dir / "cwd.txt"); }));
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in(m_dir / "cwd.txt");
        std::string line;
        return std::getline(in, line) && line == work.string();
    }));

    // After exec the snapshot names the executable by its file name, owned by us.
    std::vector<platform::ProcessEntry> list;
    ASSERT_TRUE(waitFor([&] {
        // A failed snapshot counts as not found, and waitFor tries again.
        const platform::ProcessEntry* e = platform::snapshotProcesses(list) ? find(list) : nullptr;
        return e != nullptr && e->exeName == "sleep";
    }));
    EXPECT_EQ(find(list)->uid, ::getuid());
    EXPECT_TRUE(
        std::is_sorted(list.begin(), list.end(), [](auto& a, auto& b) { return a.pid < b.pid; }));

    // With only 20 ms to wait, sleep is still running, so the wait reports that it has not ended.
    EXPECT_FALSE(platform::waitForProcessEnd(m_child, 20));
    ASSERT_TRUE(platform::endProcess(m_child));
    EXPECT_TRUE(platform::waitForProcessEnd(m_child, 10000));
    // Ended but not yet reaped: no longer in the snapshot.
    ASSERT_TRUE(platform::snapshotProcesses(list));
    EXPECT_EQ(find(list), nullptr);
}

TEST_F(ProcessTest, UmaskIsReadWithoutChangingIt) {
    const mode_t old = ::umask(027);
    // Asked twice, the answer is the same both times, which shows that reading the umask does not
    // change it.
    EXPECT_EQ(platform::currentUmask(), 027u);
    EXPECT_EQ(platform::currentUmask(), 027u);
    ::umask(old);
}

TEST_F(ProcessTest, StartFailsForMissingProgramOrFolder) {
    const std::string script = makeScript(m_dir / "bin");
    EXPECT_FALSE(platform::startProcess((m_dir / "absent").string(), m_dir.string()));
    EXPECT_FALSE(platform::startProcess(script, (m_dir / "no-such-folder").string()));
    // A pid of 0 is refused.
    EXPECT_FALSE(platform::endProcess(0));
}

}  // namespace
