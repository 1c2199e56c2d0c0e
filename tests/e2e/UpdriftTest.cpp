// The updater from end to end, offscreen and on loopback only: a temporary program
// directory with a stand-in search program named "Trawlix" that logs each start, a
// version.ini pointing at an update server this test runs, and the whole run of the
// updater in this process with message boxes and the connectivity test answered here,
// and its time limits shortened so a stalled or trickling server is met in seconds.
// One more test runs the built Updrift program itself, in cases that need no answer.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/IniProfile.h"
#include "tests/support/TestPaths.h"

namespace updrifte2e {

namespace fs = std::filesystem;

inline std::string standinPath() {
    return testsupport::binaryDir() + "/test-programs/updrift_standin";
}

// The updater's web cache for one test, outside its program directory.
inline std::string cacheDir(const std::string& name) {
    return testsupport::scratchDir("updrift-flow-cache-" + name);
}

// A fresh program directory holding the stand-in as "Trawlix" and a version.ini.
inline std::string makeProgramDir(const std::string& name, const std::string& versionIni) {
    // The returned path always ends in "/", so callers append file names directly. Tests strip
    // that slash again (pop_back, substr) when they compare against the "cwd=" field of the start
    // log.
    const std::string dir = testsupport::scratchDir(name) + "/";
    fs::copy_file(standinPath(), dir + "Trawlix");
    // Mode 0755 so the copy can be started, and so tests can check after an update that a replaced
    // program file kept a runnable mode.
    fs::permissions(dir + "Trawlix", fs::perms(0755));
    // Written in binary mode so the CRLF line ends that localIni builds reach the file unchanged.
    std::ofstream(dir + "version.ini", std::ios::binary) << versionIni;
    return dir;
}

// Builds the installed record. The [Config] section carries the update server Url and the
// manifest's name and type, followed by one updatefile<n>:Ver line per installed index, with CRLF
// line ends. For example, {"1","2"} writes updatefile0:Ver=1 and updatefile1:Ver=2. An empty list
// leaves [updatefiles] with no versions at all, so every manifest entry counts as not installed.
inline std::string localIni(const std::string& url, const std::vector<std::string>& versions) {
    std::string text = "[Config]\r\nVersion=1\r\nUrl=" + url +
                       "\r\nName=manifest\r\nType=ini\r\n\r\n[updatefiles]\r\n";
    for (size_t n = 0; n < versions.size(); ++n) {
        text += "updatefile" + std::to_string(n) + ":Ver=" + versions[n] + "\r\n";
    }
    return text;
}

// One entry the server lists. name is the path below the program directory as the manifest gives
// it, and the entry's index is its position in the vector.
struct ManifestFile {
    std::string name;
    std::string version;
};

// Builds the server's manifest with LF line ends. It writes a Number count, then Ver and Name
// lines per index. For example, {{"a.txt","2"}} yields Number=1, updatefile0:Ver=2 and
// updatefile0:Name=a.txt. [updatefiles] is the last section, so Size or SHA256 lines a test
// appends afterwards belong to it.
inline std::string manifestIni(const std::vector<ManifestFile>& files) {
    std::string text =
        "[Config]\nVersion=2\n\n[updatefiles]\nNumber=" + std::to_string(files.size()) + "\n";
    for (size_t n = 0; n < files.size(); ++n) {
        text += "updatefile" + std::to_string(n) + ":Ver=" + files[n].version + "\n";
        text += "updatefile" + std::to_string(n) + ":Name=" + files[n].name + "\n";
    }
    return text;
}

// Lines of the stand-in's start log: "cwd=<dir> argc=<n> pid=<pid>".
inline std::vector<std::string> starts(const std::string& dir) {
    std::vector<std::string> lines;
    // A missing log opens as a failed stream, so the loop below never runs and the result is
    // empty, which is how callers see "not started yet".
    std::ifstream in(dir + "starts.log");
    for (std::string line; std::getline(in, line);) {
        // Drops " pid=<pid>" so lines can be compared with fixed strings. A line without that
        // marker is kept whole, because find gives npos and substr then takes everything.
        lines.push_back(line.substr(0, line.find(" pid=")));
    }
    return lines;
}

inline std::string versionOf(const std::string& dir, int n) {
    std::string v;
    // Reads back the same updatefile<n>:Ver key that localIni writes, from the [updatefiles]
    // section of the installed record.
    platform::readProfileString(dir + "version.ini", "updatefiles",
                                "updatefile" + std::to_string(n) + ":Ver", "", v);
    return v;
}

// Starts a program with arguments and environment of the test's choosing.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    // argv points into the strings of args, so args must stay alive until posix_spawn returns. The
    // vector ends with the null terminator that posix_spawn requires.
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    // The child inherits the test's whole environment. Entries from env are appended after it
    // rather than replacing it.
    for (char** e = environ; *e != nullptr; ++e) {
        envStore.emplace_back(*e);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a path to the program. Any nonzero
    // result makes this function return 0, which callers read as "not started".
    if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return 0;
    }
    return pid;
}

// Waits for a child of the test with a deadline; -1 when it did not end in time.
inline int waitExit(pid_t pid, int64_t ms) {
    // Polls with WNOHANG every 5 ms until the deadline. A result of 0 means the child is still
    // running. The exit code is returned as is, and a signal death maps to 128 plus the signal
    // number, as shells report it: SIGKILL gives 137. A waitpid error also returns -1.
    const int64_t deadline = platform::steadyMs() + ms;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r < 0 || platform::steadyMs() > deadline) {
            return -1;
        }
        platform::sleepMs(5);
    }
}

}  // namespace updrifte2e

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <set>

#include "platform/Process.h"
#include "platform/download/Connectivity.h"
#include "platform/download/tests/TinyHttpServer.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/tests/QtTestApp.h"
#include "updater/core/DownloadWorker.h"
#include "updater/core/tests/TestSigningKey.h"
#include "updater/system/SystemServices.h"
#include "updater/ui/AutoUpdateMgrApp.h"
#include "updater/ui/AutoUpdateMgrDlg.h"
#include "updater/ui/ProgDownloadDlg.h"

namespace {

using namespace updrifte2e;
using testsupport::TinyHttpServer;

// The real system, except that boxes and connectivity are answered by the test and
// only processes this test started are visible (and so can be ended).
class TestSystem : public updater::SystemServices {
public:
    // Installs a process-wide message box handler that captures this object, so only one
    // TestSystem may exist at a time. Each box records its text and caption in order. It also
    // copies the open progress window's labels 1005 (bytes) and 1004 (percent) as they stand when
    // the box appears, which lets a test see what was shown at the failure.
    TestSystem(std::string programDir, std::string cacheDir)
        : SystemServices(std::move(cacheDir)), m_programDir(std::move(programDir)) {
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r.text.toStdString());
            captions.push_back(r.title.toStdString());
            // What the progress window shows when a failure is reported.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<updater::CProgDownloadDlg*>(w);
                    progress && progress->IsOpen()) {
                    progressBytes = progress->Item<QLabel>(1005)->text().toStdString();
                    progressPercent = progress->Item<QLabel>(1004)->text().toStdString();
                }
            }
            // Only OK/Cancel boxes take the test's chosen answer. Every other kind of box gets
            // IDOK.
            return r.buttons == platform::MessageBoxButtons::OkCancel ? answer : platform::IDOK;
        });
    }
    // Clears the handler first, so no later box reaches this destroyed object. It then kills and
    // reaps every process the test recorded, so none outlives the test.
    ~TestSystem() override {
        platform::setMessageBoxHandler({});
        for (const pid_t pid : m_own) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The time limits a test can wait out: the manifest's overall deadline and a file
    // download's no-data limit.
    void setTimeLimits(int64_t manifestDeadlineMs, int64_t downloadStallMs) {
        // Tests that call this pass short limits: the trickle test uses 1000 ms and 30000 ms, and
        // the transfer cases use 30000 ms and 700 ms. A stall then fails in under a second.
        m_manifestDeadlineMs = manifestDeadlineMs;
        m_downloadStallMs = downloadStallMs;
    }

    // With false, the updater shows the offline box and updates nothing, as the Offline case
    // expects.
    bool isConnected() override { return connected; }
    // Filters the real process list down to the pids this test started. The updater can therefore
    // find and end only those. A failed system snapshot is passed on as false, with out left
    // untouched.
    bool snapshotProcesses(std::vector<platform::ProcessEntry>& out) override {
        std::vector<platform::ProcessEntry> all;
        if (!platform::snapshotProcesses(all)) {
            return false;
        }
        out.clear();
        for (const auto& p : all) {
            if (m_own.count(p.pid) != 0) {
                out.push_back(p);
            }
        }
        return true;
    }
    // Records the pid of the program the updater starts, so later snapshots list it and the
    // destructor ends it.
    bool startProgram(const std::string& path, const std::string& dir) override {
        pid_t pid = 0;
        const bool ok = platform::startProcess(path, dir, &pid);
        if (ok) {
            m_own.insert(pid);
        }
        return ok;
    }
    // Places the updater's own program file inside the program directory, as the built program
    // sits in UpdriftProgramTest.
    std::string ownModulePath() override { return m_programDir + "Updrift"; }
    // From the worker, read once it has ended.
    void debugOutput(const std::string& text) override { debug.push_back(text); }
    std::string manifestPublicKey() override { return publicKey; }

    // A stand-in that keeps running, as a search program the user has open; from
    // another folder when dir is given.
    pid_t startRunning(const std::string& dir = {}) {
        const pid_t pid = spawn({(dir.empty() ? m_programDir : dir) + "Trawlix", "--stay"});
        m_own.insert(pid);
        return pid;
    }
    // Goes through the filtered snapshot, so only processes this test started can be reported
    // alive.
    bool alive(pid_t pid) {
        std::vector<platform::ProcessEntry> list;
        snapshotProcesses(list);
        return std::any_of(list.begin(), list.end(), [&](auto& p) { return p.pid == pid; });
    }

    // boxes and captions grow together, one entry per box, in the order the boxes were shown.
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
    std::vector<std::string> debug;
    std::string progressBytes;
    std::string progressPercent;
    int answer = platform::IDOK;
    bool connected = true;
    std::string publicKey;  // empty: manifests are taken unsigned

private:
    std::string m_programDir;
    std::set<pid_t> m_own;
};

// Serving these bytes as the update for Trawlix makes a successful replacement leave a program
// that still logs its starts. An unreadable file yields "".
std::string standinBytes() {
    return platform::readWholeFile(standinPath()).value_or("");
}

struct FlowCase {
    const char* name;
    std::vector<std::string> local;      // installed versions by index
    std::vector<ManifestFile> manifest;  // empty: no manifest on the server
    // Entries past the end of this vector count as 0, so an empty vector serves every file.
    std::vector<int> failing;            // 0: served; 1: 404; 2: cut mid-body
    bool connected;
    int answer;
    bool running;                       // a stand-in runs before the update
    std::vector<std::string> boxes;     // expected message texts
    std::vector<std::string> recorded;  // versions in version.ini afterwards
    // Only read when running is true. It is true when the updater ends the running copy and starts
    // the program again afterwards.
    bool endedAndRestarted;
};

// The texts the updater shows. Tests compare the recorded boxes against these exactly and in
// order.
const std::string kFail = updater::kUpdateFailedText;
const std::string kPrompt = updater::CAutoUpdateMgrDlg::kPromptText;
const std::string kOffline = updater::CAutoUpdateMgrDlg::kOfflineText;

// A loopback update server per test, for the flows and tables of cases below.
template <class Case>
class UpdriftCaseTest : public testing::TestWithParam<Case> {
protected:
    // A failed ASSERT here skips the test body, so no case runs without a listening server or the
    // built helper program.
    void SetUp() override {
        testApp();
        ASSERT_TRUE(m_server.ok());
        ASSERT_TRUE(fs::exists(standinPath()));
    }
    // A fresh server per test, so requests() lists only the paths this test caused.
    TinyHttpServer m_server;
};

using UpdriftFlowTest = UpdriftCaseTest<FlowCase>;

// Each file's body is its name (the program file itself gets the stand-in's bytes),
// so the contents show which download landed where.
std::string bodyFor(const std::string& name) {
    // Non-program files get "new <name>", so a file's contents show which download ended up at
    // which path.
    return name == "Trawlix" ? standinBytes() : "new " + name;
}

TEST_P(UpdriftFlowTest, RunsFromCheckToStartingTheSearchProgram) {
    const FlowCase& c = GetParam();
    const std::string dir = makeProgramDir(std::string("updrift-flow-") + c.name,
                                           localIni(m_server.base() + "/up", c.local));
    // An existing b.txt lets the failing cases show that a failed replacement keeps the old
    // contents.
    std::ofstream(dir + "b.txt") << "old b";
    if (!c.manifest.empty()) {
        m_server.setFile("/up/manifest.ini", manifestIni(c.manifest));
    }
    for (size_t n = 0; n < c.manifest.size(); ++n) {
        TinyHttpServer::Reply r;
        r.body = bodyFor(c.manifest[n].name);
        // A missing entry for 1 simply gets no route, so the server answers 404. For 2, the body
        // is 100000 bytes but the connection closes after 30000 of them.
        const int fail = n < c.failing.size() ? c.failing[n] : 0;
        if (fail == 1) {
            continue;  // not on the server: 404
        }
        if (fail == 2) {
            r.body = std::string(100000, 'x');
            r.cutAfter = 30000;
        }
        m_server.set("/up/" + c.manifest[n].name, r);
    }

    TestSystem system(dir, cacheDir(c.name));
    system.connected = c.connected;
    system.answer = c.answer;
    // When a copy is already running, the test waits until it has logged exactly one start, so
    // later counts can tell that start from the restart.
    const pid_t running = c.running ? system.startRunning() : 0;
    if (c.running) {
        // Wait (with a deadline) until it has logged its start.
        const int64_t deadline = platform::steadyMs() + 10000;
        while (starts(dir).empty() && platform::steadyMs() < deadline) {
            platform::sleepMs(5);
        }
        ASSERT_EQ(starts(dir).size(), 1u);
    }

    updater::CAutoUpdateMgrApp app;
    // The command line is ignored, and every flow ends with 18.
    EXPECT_EQ(app.InitInstance("ignored --options", system), 18);

    EXPECT_EQ(system.boxes, c.boxes);
    for (const auto& caption : system.captions) {
        EXPECT_TRUE(caption == "Updrift" || caption == updater::CAutoUpdateMgrDlg::kPromptCaption);
    }
    for (size_t n = 0; n < c.recorded.size(); ++n) {
        EXPECT_EQ(versionOf(dir, static_cast<int>(n)), c.recorded[n]) << "index " << n;
    }
    // The stand-in is started once at the end, from the program directory, with an
    // empty command line, unless this folder's one is still running.
    const int64_t deadline = platform::steadyMs() + 10000;
    // Worked cases: a running copy that is ended and restarted gives 1 + 1 = 2 starts. A running
    // copy left alone gives 1 + 0 = 1, its own earlier start. With nothing running there is 0 + 1
    // = 1 start, from the updater.
    const size_t wantStarts =
        (c.running ? 1u : 0u) + ((!c.running || c.endedAndRestarted) ? 1u : 0u);
    while (starts(dir).size() < wantStarts && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    const auto log = starts(dir);
    ASSERT_EQ(log.size(), wantStarts);
    std::string cwd = dir;
    // The log writes the working directory without a trailing slash.
    cwd.pop_back();
    if (!c.running || c.endedAndRestarted) {
        EXPECT_EQ(log.back(), "cwd=" + cwd + " argc=1");
    }
    if (c.running) {
        // A copy that was ended must be gone. One left alone, as in Declined or with nothing to
        // update, must still run.
        EXPECT_EQ(system.alive(running), !c.endedAndRestarted);
    }
}

// In ThreeFiles cases the files go in descending index: Trawlix (2) arrives and is recorded as 2,
// b (1) fails, and a (0) is fetched but not recorded, giving {"1","1","2"} and a running copy that
// is ended and restarted. Declined keeps the running copy alive and shows only the prompt. Dot-dot
// and absolute names count as failures. A name in sub-folders is installed with its folders
// created.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdriftFlowTest,
    testing::Values(
        FlowCase{"NothingToUpdate",
                 {"1", "1"},
                 {{"a.txt", "1"}, {"b.txt", "1"}},
                 {},
                 true,
                 platform::IDOK,
                 false,
                 {},
                 {"1", "1"},
                 false},
        FlowCase{"NothingToUpdateWhileRunning",
                 {"1"},
                 {{"a.txt", "1"}},
                 {},
                 true,
                 platform::IDOK,
                 true,
                 {},
                 {"1"},
                 false},
        FlowCase{"ManifestMissing", {"1"}, {}, {}, true, platform::IDOK, false, {}, {"1"}, false},
        FlowCase{"Offline",
                 {"1"},
                 {{"a.txt", "2"}},
                 {},
                 false,
                 platform::IDOK,
                 false,
                 {kOffline},
                 {"1"},
                 false},
        FlowCase{"Declined",
                 {"1"},
                 {{"a.txt", "2"}},
                 {},
                 true,
                 platform::IDCANCEL,
                 true,
                 {kPrompt},
                 {"1"},
                 false},
        FlowCase{"ThreeFilesSecondNotFound",
                 {"1", "1", "1"},
                 {{"a.txt", "2"}, {"b.txt", "2"}, {"Trawlix", "2"}},
                 {0, 1, 0},
                 true,
                 platform::IDOK,
                 true,
                 {kPrompt, kFail},
                 {"1", "1", "2"},
                 true},
        FlowCase{"ThreeFilesSecondCutMidBody",
                 {"1", "1", "1"},
                 {{"a.txt", "2"}, {"b.txt", "2"}, {"Trawlix", "2"}},
                 {0, 2, 0},
                 true,
                 platform::IDOK,
                 true,
                 {kPrompt, kFail},
                 {"1", "1", "2"},
                 true},
        FlowCase{"OneByteFile",
                 {"1"},
                 {{"c", "2"}},
                 {},
                 true,
                 platform::IDOK,
                 false,
                 {kPrompt},
                 {"2"},
                 false},
        FlowCase{"NameWithDotDot",
                 {"1"},
                 {{"../escape.txt", "2"}},
                 {},
                 true,
                 platform::IDOK,
                 false,
                 {kPrompt, kFail},
                 {"1"},
                 false},
        FlowCase{"AbsoluteName",
                 {"1"},
                 {{"/tmp/updrift-absolute.txt", "2"}},
                 {},
                 true,
                 platform::IDOK,
                 false,
                 {kPrompt, kFail},
                 {"1"},
                 false},
        FlowCase{"NameInSubFolder",
                 {"1"},
                 {{"data/sub/file.dat", "2"}},
                 {},
                 true,
                 platform::IDOK,
                 false,
                 {kPrompt},
                 {"2"},
                 false}),
    [](const testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

TEST_F(UpdriftFlowTest, FilesModesAndRefusedNamesOnDisk) {
    // One run with every kind of name, checked on disk afterwards.
    const std::string dir =
        makeProgramDir("updrift-flow-disk", localIni(m_server.base() + "/up", {}));
    std::ofstream(dir + "b.txt") << "old b";
    // Mode 0600 lets the test check that a failed replacement leaves the file's mode as it was.
    fs::permissions(dir + "b.txt", fs::perms(0600));
    // One manifest holds a program file, a cut download, a one-byte name, a backslash path, a
    // dot-dot name and an absolute name. The backslash path is expected to arrive at
    // data/sub/file.dat.
    m_server.setFile("/up/manifest.ini", manifestIni({{"Trawlix", "2"},
                                                      {"b.txt", "2"},
                                                      {"c", "2"},
                                                      {"data\\sub\\file.dat", "2"},
                                                      {"../escape.txt", "2"},
                                                      {"/tmp/updrift-absolute.txt", "2"}}));
    m_server.setFile("/up/Trawlix", standinBytes());
    TinyHttpServer::Reply cut;
    cut.body = std::string(100000, 'x');
    cut.cutAfter = 30000;
    m_server.set("/up/b.txt", cut);
    m_server.setFile("/up/c", "c");
    m_server.setFile("/up/data/sub/file.dat", "deep");
    // The server does hold the escaping file, so its absence afterwards comes from the name being
    // refused and not from a 404.
    m_server.setFile("/up/../escape.txt", "escaped");
    TestSystem system(dir, cacheDir("disk"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);

    EXPECT_EQ(platform::readWholeFile(dir + "b.txt"), "old b");  // cut: kept as it was
    EXPECT_EQ(fs::status(dir + "b.txt").permissions(), fs::perms(0600));
    EXPECT_EQ(platform::readWholeFile(dir + "c"), "c");
    EXPECT_EQ(platform::readWholeFile(dir + "data/sub/file.dat"), "deep");
    EXPECT_EQ(platform::readWholeFile(dir + "Trawlix"), standinBytes());
    EXPECT_EQ(fs::status(dir + "Trawlix").permissions(), fs::perms(0755));  // still runs
    EXPECT_FALSE(fs::exists(dir + "../escape.txt"));
    EXPECT_FALSE(fs::exists("/tmp/updrift-absolute.txt"));
    // Refused names must never be requested at all: no request path contains "..", and none
    // carries the absolute path.
    for (const auto& path : m_server.requests()) {
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
        EXPECT_NE(path, "/up//tmp/updrift-absolute.txt");
    }
    // Downloaded in descending index: Trawlix (index 0) last, after the failures.
    const auto reqs = m_server.requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs.back(), "/up/Trawlix");
    // Only temporary files never stay behind.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
    }
    // The prompt, then one failure each for the cut b.txt, the dot-dot name and the absolute name:
    // three failures in total.
    EXPECT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail, kFail, kFail}));
    const int64_t deadline = platform::steadyMs() + 10000;
    while (starts(dir).empty() && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    EXPECT_EQ(starts(dir).size(), 1u);  // the updated program starts and runs
}

// The declared length is 5 x 2^30 = 5368709120 bytes, past 2^32 = 4294967296, so a 32-bit count
// would show a wrapped total.
TEST_F(UpdriftFlowTest, DeclaredLengthBeyond32BitsShowsRight) {
    const std::string dir =
        makeProgramDir("updrift-flow-huge", localIni(m_server.base() + "/up", {"1"}));
    m_server.setFile("/up/manifest.ini", manifestIni({{"huge.bin", "2"}}));
    TinyHttpServer::Reply r;
    r.body = std::string(65536, 'h');
    // The connection ends after 65536 bytes, far short of the declared length.
    r.declaredLength = 5368709120ull;  // 5 GiB declared; the connection ends after 64 KiB
    r.cutAfter = 65536;
    m_server.set("/up/huge.bin", r);
    TestSystem system(dir, cacheDir("huge"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    ASSERT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail}));
    // The total appears with thousands separators as the full 64-bit value.
    EXPECT_TRUE(system.progressBytes.ends_with("Byte / 5,368,709,120Byte")) << system.progressBytes;
    // 65536 of 5368709120 bytes is about 0.0012 percent, which shows as 0%.
    EXPECT_EQ(system.progressPercent, "0%");
    EXPECT_FALSE(fs::exists(dir + "huge.bin"));
    EXPECT_EQ(versionOf(dir, 0), "1");
}

TEST_F(UpdriftFlowTest, LongProgramDirectoryWorks) {
    // Far past the old 260-byte path buffers.
    std::string dir = testsupport::scratchDir("updrift-flow-long");
    // Ten components of 40 characters, each with a slash, add 410 characters to the scratch path.
    // That is why the path is checked to exceed 400 below.
    for (int i = 0; i < 10; ++i) {
        dir += "/" + std::string(40, static_cast<char>('a' + i));
    }
    dir += "/";
    fs::create_directories(dir);
    fs::copy_file(standinPath(), dir + "Trawlix");
    std::ofstream(dir + "version.ini") << localIni(m_server.base() + "/up", {"1"});
    m_server.setFile("/up/manifest.ini", manifestIni({{"data/a.txt", "2"}}));
    m_server.setFile("/up/data/a.txt", "long way down");
    // Here the cache lies inside the long program directory, so the cache paths are long too.
    TestSystem system(dir, dir + "cache");
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_GT(dir.size(), 400u);
    EXPECT_EQ(platform::readWholeFile(dir + "data/a.txt"), "long way down");
    EXPECT_EQ(versionOf(dir, 0), "2");
    const int64_t deadline = platform::steadyMs() + 10000;
    while (starts(dir).empty() && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    EXPECT_EQ(starts(dir),
              std::vector<std::string>{"cwd=" + dir.substr(0, dir.size() - 1) + " argc=1"});
}

// Waits (with a deadline) until the stand-in has logged n starts; its log then.
std::vector<std::string> waitForStarts(const std::string& dir, size_t n) {
    // Returns the log even when the deadline passes, so the caller's assertion shows what was
    // actually logged.
    const int64_t deadline = platform::steadyMs() + 10000;
    while (starts(dir).size() < n && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    return starts(dir);
}

std::string startedFrom(const std::string& dir) {
    // argc=1 means the program was started with no arguments. The trailing slash is dropped to
    // match the logged working directory.
    return "cwd=" + dir.substr(0, dir.size() - 1) + " argc=1";
}

// Looks for ".part-" in any file name at any depth below dir, including sub-folders a download
// created.
bool leftoverTemporaryFiles(const std::string& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename().string().find(".part-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(UpdriftFlowTest, MissingSearchProgramDeliveredRunsAndIsStarted) {
    const std::string dir =
        makeProgramDir("updrift-flow-missing", localIni(m_server.base() + "/up", {}));
    // Trawlix is absent before the run, and the empty installed list makes both entries count as
    // not installed.
    fs::remove(dir + "Trawlix");
    m_server.setFile("/up/manifest.ini", manifestIni({{"Trawlix", "2"}, {"notes.txt", "2"}}));
    m_server.setFile("/up/Trawlix", standinBytes());
    m_server.setFile("/up/notes.txt", "plain notes");
    TestSystem system(dir, cacheDir("missing"));
    // A fixed umask of 022 makes the new files' modes predictable. A plain file then gets 0644 and
    // the program file 0755. The old mask is restored right after the run.
    const mode_t mask = ::umask(022);
    updater::CAutoUpdateMgrApp app;
    const int code = app.InitInstance("", system);
    ::umask(mask);
    EXPECT_EQ(code, 18);
    EXPECT_EQ(system.boxes, std::vector<std::string>{kPrompt});
    EXPECT_EQ(fs::status(dir + "Trawlix").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(dir + "notes.txt").permissions(), fs::perms(0644));
    EXPECT_EQ(versionOf(dir, 0), "2");
    EXPECT_EQ(versionOf(dir, 1), "2");
    EXPECT_EQ(waitForStarts(dir, 1), std::vector<std::string>{startedFrom(dir)});
}

TEST_F(UpdriftFlowTest, NameOfTheLongestLegalLengthDownloads) {
    // 251 + 4 = 255 bytes, the usual per-component limit (NAME_MAX) on Linux file systems.
    const std::string name = std::string(251, 'n') + ".dat";  // 255 bytes
    const std::string dir =
        makeProgramDir("updrift-flow-longname", localIni(m_server.base() + "/up", {"1"}));
    m_server.setFile("/up/manifest.ini", manifestIni({{name, "2"}}));
    m_server.setFile("/up/" + name, "longest");
    TestSystem system(dir, cacheDir("longname"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(system.boxes, std::vector<std::string>{kPrompt});
    EXPECT_EQ(platform::readWholeFile(dir + name), "longest");
    EXPECT_EQ(versionOf(dir, 0), "2");
    EXPECT_FALSE(leftoverTemporaryFiles(dir));
}

TEST_F(UpdriftFlowTest, FailedDownloadInNewFoldersLeavesNoFolders) {
    const std::string dir =
        makeProgramDir("updrift-flow-nofolders", localIni(m_server.base() + "/up", {"1", "1"}));
    // data exists before the run, while new does not. The folders the updater creates for failed
    // files must go, and data must stay.
    fs::create_directory(dir + "data");
    m_server.setFile("/up/manifest.ini",
                     manifestIni({{"new/sub/file.dat", "2"}, {"data/more/x.dat", "2"}}));
    TinyHttpServer::Reply cut;
    cut.body = std::string(100000, 'x');
    cut.cutAfter = 30000;
    // Index 1 is cut mid-body and index 0 has no route, so both downloads fail and neither version
    // changes.
    m_server.set("/up/data/more/x.dat", cut);  // new/sub/file.dat is not there: 404
    TestSystem system(dir, cacheDir("nofolders"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail, kFail}));
    EXPECT_FALSE(fs::exists(dir + "new"));
    EXPECT_FALSE(fs::exists(dir + "data/more"));
    EXPECT_TRUE(fs::is_directory(dir + "data"));  // there before: kept
    EXPECT_EQ(versionOf(dir, 0), "1");
    EXPECT_EQ(versionOf(dir, 1), "1");
    EXPECT_EQ(waitForStarts(dir, 1).size(), 1u);
}

TEST_F(UpdriftFlowTest, ReadOnlyFileStaysAndCountsAsFailed) {
    const std::string dir =
        makeProgramDir("updrift-flow-readonly", localIni(m_server.base() + "/up", {"1", "1"}));
    std::ofstream(dir + "b.txt") << "old b";
    // Mode 0444 must count as a failure: the contents, mode and recorded version all stay
    // unchanged.
    fs::permissions(dir + "b.txt", fs::perms(0444));
    m_server.setFile("/up/manifest.ini", manifestIni({{"a.txt", "2"}, {"b.txt", "2"}}));
    m_server.setFile("/up/a.txt", "new a.txt");
    m_server.setFile("/up/b.txt", "new b.txt");
    TestSystem system(dir, cacheDir("readonly"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail}));
    EXPECT_EQ(platform::readWholeFile(dir + "b.txt"), "old b");
    EXPECT_EQ(fs::status(dir + "b.txt").permissions(), fs::perms(0444));
    EXPECT_EQ(versionOf(dir, 1), "1");
    // b (index 1) goes first; after its failure a still arrives, but is not recorded.
    EXPECT_EQ(platform::readWholeFile(dir + "a.txt"), "new a.txt");
    EXPECT_EQ(versionOf(dir, 0), "1");
    EXPECT_EQ(waitForStarts(dir, 1).size(), 1u);
}

TEST_F(UpdriftFlowTest, ReadOnlyRecordStaysAndFailureIsSaidOnce) {
    const std::string dir =
        makeProgramDir("updrift-flow-readonly-ini", localIni(m_server.base() + "/up", {"1", "1"}));
    // Both files install, but the record cannot be written. The failure box is expected once, not
    // once per file, and the record's bytes and mode stay unchanged.
    fs::permissions(dir + "version.ini", fs::perms(0444));
    const auto before = platform::readWholeFile(dir + "version.ini");
    m_server.setFile("/up/manifest.ini", manifestIni({{"a.txt", "2"}, {"b.txt", "2"}}));
    m_server.setFile("/up/a.txt", "new a.txt");
    m_server.setFile("/up/b.txt", "new b.txt");
    TestSystem system(dir, cacheDir("readonly-ini"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail}));
    EXPECT_EQ(platform::readWholeFile(dir + "version.ini"), before);
    EXPECT_EQ(fs::status(dir + "version.ini").permissions(), fs::perms(0444));
    EXPECT_EQ(platform::readWholeFile(dir + "a.txt"), "new a.txt");
    EXPECT_EQ(platform::readWholeFile(dir + "b.txt"), "new b.txt");
    EXPECT_EQ(waitForStarts(dir, 1).size(), 1u);
}

TEST_F(UpdriftFlowTest, TricklingManifestMeetsItsDeadlineAndTheSearchProgramStarts) {
    const std::string dir =
        makeProgramDir("updrift-flow-trickle", localIni(m_server.base() + "/up", {"1"}));
    // A manifest that asks for an update, padded so that at 2 bytes a tick it would
    // take half a minute to arrive.
    TinyHttpServer::Reply r;
    // 600 padding bytes at 2 bytes per 100 ms make 20 bytes a second, so about 30 s. The 1000 ms
    // manifest deadline ends the fetch long before that.
    r.body = manifestIni({{"a.txt", "2"}}) + std::string(600, '\n');
    r.trickleMs = 100;
    r.trickleBytes = 2;
    m_server.set("/up/manifest.ini", r);
    m_server.setFile("/up/a.txt", "new a.txt");
    TestSystem system(dir, cacheDir("trickle"));
    system.setTimeLimits(1000, 30000);
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    // A timed-out manifest behaves like a missing one: no box, no file request, and the program is
    // still started.
    EXPECT_TRUE(system.boxes.empty());  // as for a manifest that cannot be fetched
    EXPECT_EQ(versionOf(dir, 0), "1");
    EXPECT_EQ(m_server.requests(), std::vector<std::string>{"/up/manifest.ini"});
    EXPECT_EQ(waitForStarts(dir, 1), std::vector<std::string>{startedFrom(dir)});
}

struct TransferCase {
    const char* name;
    bool stall;     // the head, then nothing
    int trickleMs;  // or the body a few bytes at a time
    bool arrives;
};

using UpdriftTransferTest = UpdriftCaseTest<TransferCase>;

// Each case uses a 700 ms no-data limit. Stalled sends only the head, so it fails after 700 ms.
// SlowButMoving sends 4 bytes every 100 ms, which is 80 / 4 = 20 ticks or 2 s overall, but never
// leaves a gap near 700 ms, so it arrives.
TEST_P(UpdriftTransferTest, NothingForTooLongFailsSlowButMovingArrives) {
    const TransferCase& c = GetParam();
    const std::string dir = makeProgramDir(std::string("updrift-flow-transfer-") + c.name,
                                           localIni(m_server.base() + "/up", {"1"}));
    m_server.setFile("/up/manifest.ini", manifestIni({{"a.txt", "2"}}));
    TinyHttpServer::Reply r;
    r.body = std::string(80, 'a');  // moving: 2 s in all, 4 bytes every 100 ms
    r.stall = c.stall;
    r.trickleMs = c.trickleMs;
    r.trickleBytes = 4;
    m_server.set("/up/a.txt", r);
    TestSystem system(dir, cacheDir(std::string("transfer-") + c.name));
    system.setTimeLimits(30000, 700);
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    if (c.arrives) {
        EXPECT_EQ(system.boxes, std::vector<std::string>{kPrompt});
        EXPECT_EQ(platform::readWholeFile(dir + "a.txt"), r.body);
        EXPECT_EQ(versionOf(dir, 0), "2");
    } else {
        EXPECT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail}));
        EXPECT_FALSE(fs::exists(dir + "a.txt"));
        EXPECT_EQ(versionOf(dir, 0), "1");
        // Ended by the limit the test gave, not by the 30 s it stands in for.
        const std::string reason = m_server.base() + "/up/a.txt: nothing received for 700 ms";
        // The reason names the URL and the 700 ms limit, and it must appear exactly once in the
        // worker's debug output.
        EXPECT_EQ(std::count(system.debug.begin(), system.debug.end(), reason), 1);
    }
    EXPECT_FALSE(leftoverTemporaryFiles(dir));
    EXPECT_EQ(waitForStarts(dir, 1).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdriftTransferTest,
                         testing::Values(TransferCase{"Stalled", true, 0, false},
                                         TransferCase{"SlowButMoving", false, 100, true}),
                         [](const testing::TestParamInfo<TransferCase>& info) {
                             return std::string(info.param.name);
                         });

// Waits (with a deadline) for a process of the test to be gone.
bool waitGone(TestSystem& system, pid_t pid) {
    // Returns false if the process is still listed after 10 s. Only processes this test started
    // can be seen.
    const int64_t deadline = platform::steadyMs() + 10000;
    while (system.alive(pid) && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    return !system.alive(pid);
}

TEST_F(UpdriftFlowTest, ErrorPageForTheProgramLeavesItRunnable) {
    const std::string dir =
        makeProgramDir("updrift-flow-htmlpage", localIni(m_server.base() + "/up", {"1"}));
    m_server.setFile("/up/manifest.ini", manifestIni({{"Trawlix", "2"}}));
    // An HTML page served as the program file must not replace the runnable copy. Its version
    // stays 1, so a later run fetches it again.
    m_server.setFile("/up/Trawlix", "<html><body>file not available</body></html>");
    TestSystem system(dir, cacheDir("htmlpage"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(system.boxes, (std::vector<std::string>{kPrompt, kFail}));
    EXPECT_EQ(platform::readWholeFile(dir + "Trawlix"), standinBytes());
    EXPECT_EQ(fs::status(dir + "Trawlix").permissions(), fs::perms(0755));
    EXPECT_EQ(versionOf(dir, 0), "1");  // the next run tries again
    EXPECT_FALSE(leftoverTemporaryFiles(dir));
    EXPECT_EQ(waitForStarts(dir, 1), std::vector<std::string>{startedFrom(dir)});
}

TEST_F(UpdriftFlowTest, OnlyThisFoldersProgramIsEndedAndItIsStartedAgain) {
    const std::string dir =
        makeProgramDir("updrift-flow-ownonly", localIni(m_server.base() + "/up", {"1"}));
    // A second directory with its own Trawlix copy and an empty record. The update must not touch
    // it.
    const std::string other = makeProgramDir("updrift-flow-ownonly-other", "");
    m_server.setFile("/up/manifest.ini", manifestIni({{"a.txt", "2"}}));
    m_server.setFile("/up/a.txt", "new a");
    TestSystem system(dir, cacheDir("ownonly"));
    // Another folder's one first, so it comes first in the process list too.
    const pid_t theirs = system.startRunning(other);
    ASSERT_EQ(waitForStarts(other, 1).size(), 1u);
    // Ours starts second. Both copies have logged a start before the updater runs.
    const pid_t ours = system.startRunning();
    ASSERT_EQ(waitForStarts(dir, 1).size(), 1u);
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(versionOf(dir, 0), "2");
    EXPECT_TRUE(waitGone(system, ours));
    EXPECT_TRUE(system.alive(theirs));
    // Our copy logs a second start, the restart from the program directory, while the other
    // directory's log keeps its single start.
    EXPECT_EQ(waitForStarts(dir, 2).size(), 2u);  // started again after the update
    EXPECT_EQ(starts(dir).back(), startedFrom(dir));
    EXPECT_EQ(starts(other).size(), 1u);
}

TEST_F(UpdriftFlowTest, ClosingTheProgressWindowCancelsATricklingDownload) {
    const std::string dir =
        makeProgramDir("updrift-flow-cancel", localIni(m_server.base() + "/up", {"1", "1"}));
    std::ofstream(dir + "big.dat") << "old big";
    m_server.setFile("/up/manifest.ini", manifestIni({{"a.txt", "2"}, {"big.dat", "2"}}));
    m_server.setFile("/up/a.txt", "new a");
    TinyHttpServer::Reply r;
    r.body = std::string(300000, 'b');  // at 2 bytes a tick, most of a day
    // With a 20 ms tick and 2 bytes per tick, this body arrives at 100 bytes a second, so it is
    // still trickling when the window is closed.
    r.trickleMs = 20;
    r.trickleBytes = 2;
    m_server.set("/up/big.dat", r);
    TestSystem system(dir, cacheDir("cancel"));
    const pid_t ours = system.startRunning();
    ASSERT_EQ(waitForStarts(dir, 1).size(), 1u);
    // Close the progress window once some bytes have shown, as the close box does.
    bool closed = false;
    QTimer poll;
    const int64_t deadline = platform::steadyMs() + 20000;
    // The timer fires only while InitInstance runs the event loop. Once label 1005 shows "Byte",
    // meaning bytes were counted, the window is closed. Polling also stops after the 20 s
    // deadline, so the timer never runs on unchecked.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<updater::CProgDownloadDlg*>(w);
            if (progress && progress->IsOpen() &&
                progress->Item<QLabel>(1005)->text().contains("Byte")) {
                progress->close();
                closed = true;
                poll.stop();
            }
        }
        if (platform::steadyMs() > deadline) {
            poll.stop();
        }
    });
    poll.start(10);
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_TRUE(closed);
    // Cancelling shows no failure box. big.dat (index 1) keeps its old contents, and a.txt (index
    // 0), queued after it, is never requested.
    EXPECT_EQ(system.boxes, std::vector<std::string>{kPrompt});  // a cancel is no failure
    EXPECT_EQ(platform::readWholeFile(dir + "big.dat"), "old big");
    EXPECT_FALSE(fs::exists(dir + "a.txt"));  // queued after it: never fetched
    EXPECT_EQ(versionOf(dir, 0), "1");
    EXPECT_EQ(versionOf(dir, 1), "1");
    EXPECT_EQ(m_server.requests(), (std::vector<std::string>{"/up/manifest.ini", "/up/big.dat"}));
    EXPECT_FALSE(leftoverTemporaryFiles(dir));
    EXPECT_TRUE(waitGone(system, ours));
    // The copy that the update ended is started again after the cancel, giving two starts.
    EXPECT_EQ(waitForStarts(dir, 2).size(), 2u);  // what it ended is started again
}

// 한글문서.hwp, as the server holds it (UTF-8 names) and in each manifest encoding.
const std::string kHangulUtf8 = "\xED\x95\x9C\xEA\xB8\x80\xEB\xAC\xB8\xEC\x84\x9C.hwp";
const std::string kHangulCp949 = "\xC7\xD1\xB1\xDB\xB9\xAE\xBC\xAD.hwp";
// The same bytes as kHangulUtf8, percent-encoded as the request path that the server matches.
const std::string kHangulPath = "/up/%ED%95%9C%EA%B8%80%EB%AC%B8%EC%84%9C.hwp";

// Writes the FF FE byte order mark, then each ASCII character as two bytes, low byte first with a
// zero high byte: "A" becomes 'A','\0'. Each '@' is replaced by the code units of name, also low
// byte first. Only ASCII input is encoded correctly this way.
std::string asUtf16Le(const std::string& ascii, const std::u16string& name) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        if (c == '@') {
            for (const char16_t u : name) {
                out += static_cast<char>(u & 0xFF);
                out += static_cast<char>(u >> 8);
            }
        } else {
            out += c;
            out += '\0';
        }
    }
    return out;
}

struct EncodingCase {
    const char* name;
    std::string manifest;
};

using UpdriftEncodingTest = UpdriftCaseTest<EncodingCase>;

// In every encoding, the file must be requested under the UTF-8 path and written under the UTF-8
// name. No directory entry may carry the code page 949 bytes.
TEST_P(UpdriftEncodingTest, KoreanNameRequestedAndWrittenInUtf8) {
    const EncodingCase& c = GetParam();
    const std::string dir = makeProgramDir(std::string("updrift-flow-enc-") + c.name,
                                           localIni(m_server.base() + "/up", {"1"}));
    m_server.setFile("/up/manifest.ini", c.manifest);
    m_server.setFile(kHangulPath, "hwp body");
    TestSystem system(dir, cacheDir(std::string("enc-") + c.name));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    EXPECT_EQ(system.boxes, std::vector<std::string>{kPrompt});
    EXPECT_EQ(platform::readWholeFile(dir + kHangulUtf8), "hwp body");
    EXPECT_EQ(versionOf(dir, 0), "2");
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_NE(e.path().filename().string(), kHangulCp949);
    }
}

// A manifest with no [Config] section and CRLF line ends. The '@' marks where the file name goes.
const std::string kEncodedManifest =
    "[updatefiles]\r\nNumber=1\r\nupdatefile0:Ver=2\r\nupdatefile0:Name=@\r\n";

std::string withName(const std::string& name) {
    std::string s = kEncodedManifest;
    // Replaces only the first '@'. The template contains exactly one.
    s.replace(s.find('@'), 1, name);
    return s;
}

// The same manifest as UTF-8, UTF-8 with a BOM, code page 949, and UTF-16 LE with a BOM.
INSTANTIATE_TEST_SUITE_P(
    Encodings, UpdriftEncodingTest,
    testing::Values(EncodingCase{"Utf8", withName(kHangulUtf8)},
                    EncodingCase{"Utf8Bom", "\xEF\xBB\xBF" + withName(kHangulUtf8)},
                    EncodingCase{"CodePage949", withName(kHangulCp949)},
                    EncodingCase{"Utf16Bom",
                                 asUtf16Le(kEncodedManifest, u"\uD55C\uAE00\uBB38\uC11C.hwp")}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

struct VerifyCase {
    const char* name;
    // "*" is replaced by the value that matches the served body "abc". An empty string writes no
    // key at all.
    const char* size;    // "" for none; "*" for the right one
    const char* sha256;  // likewise
    bool installed;
};

using UpdriftVerifyTest = UpdriftCaseTest<VerifyCase>;

// "abc": 3 bytes.
TEST_P(UpdriftVerifyTest, FileNotMatchingItsSizeOrHashIsNotInstalled) {
    const VerifyCase& c = GetParam();
    const std::string dir = makeProgramDir(std::string("updrift-flow-verify-") + c.name,
                                           localIni(m_server.base() + "/up", {"1"}));
    std::ofstream(dir + "a.txt") << "old";
    std::string manifest = manifestIni({{"a.txt", "2"}});
    const std::string size = std::string(c.size) == "*" ? "3" : c.size;
    // The SHA-256 digest of "abc", the body served below.
    const std::string sha = std::string(c.sha256) == "*"
                                ? "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
                                : c.sha256;
    // Appended after manifestIni's output, so the keys fall in [updatefiles] under index 0.
    if (!size.empty()) {
        manifest += "updatefile0:Size=" + size + "\n";
    }
    if (!sha.empty()) {
        manifest += "updatefile0:SHA256=" + sha + "\n";
    }
    m_server.setFile("/up/manifest.ini", manifest);
    m_server.setFile("/up/a.txt", "abc");
    TestSystem system(dir, cacheDir(std::string("verify-") + c.name));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    // A rejected file keeps "old" and version 1 and shows one failure box. No temporary file
    // remains in either case.
    EXPECT_EQ(platform::readWholeFile(dir + "a.txt"), c.installed ? "abc" : "old");
    EXPECT_EQ(versionOf(dir, 0), c.installed ? "2" : "1");
    EXPECT_EQ(system.boxes, (c.installed ? std::vector<std::string>{kPrompt}
                                         : std::vector<std::string>{kPrompt, kFail}));
    EXPECT_FALSE(leftoverTemporaryFiles(dir));
}

// Neither (no checks) and Both (the right values) install. A size of 4 for 3 bytes, or a SHA256
// value that differs from the body's digest, rejects the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdriftVerifyTest,
    testing::Values(VerifyCase{"Neither", "", "", true}, VerifyCase{"Both", "*", "*", true},
                    VerifyCase{"WrongSize", "4", "*", false},
                    VerifyCase{"WrongSha256", "*",
                               "0000000000000000000000000000000000000000000000000000000000000000",
                               false},
                    VerifyCase{"ShaOfAnotherFile", "",
                               "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                               false}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.name); });

struct SignatureCase {
    const char* name;
    int signature;  // 0: none on the server; 1: right; 2: by another key; 3: of other bytes
    bool taken;
};

using UpdriftSignatureTest = UpdriftCaseTest<SignatureCase>;

TEST_P(UpdriftSignatureTest, BuildWithAKeyTakesOnlyASignedManifest) {
    const SignatureCase& c = GetParam();
    // Two keys: the build trusts key, set below as publicKey. other signs only in the OtherKey
    // case.
    const updatertest::TestKey key;
    const updatertest::TestKey other;
    ASSERT_TRUE(key.ok() && other.ok());
    const std::string dir = makeProgramDir(std::string("updrift-flow-sig-") + c.name,
                                           localIni(m_server.base() + "/up", {"1"}));
    const std::string manifest = manifestIni({{"a.txt", "2"}});
    m_server.setFile("/up/manifest.ini", manifest);
    m_server.setFile("/up/a.txt", "new a");
    if (c.signature == 1) {
        m_server.setFile("/up/manifest.ini.sig", key.sign(manifest));
    } else if (c.signature == 2) {
        m_server.setFile("/up/manifest.ini.sig", other.sign(manifest));
    } else if (c.signature == 3) {
        // A signature over the manifest plus one newline, so it covers different bytes from those
        // served.
        m_server.setFile("/up/manifest.ini.sig", key.sign(manifest + "\n"));
    }
    TestSystem system(dir, cacheDir(std::string("sig-") + c.name));
    system.publicKey = key.publicHex();
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);
    // An unaccepted manifest is treated as if no update were offered: no box, no download, version
    // 1, and the program is still started.
    EXPECT_EQ(system.boxes,
              c.taken ? std::vector<std::string>{kPrompt} : std::vector<std::string>{});
    EXPECT_EQ(fs::exists(dir + "a.txt"), c.taken);
    EXPECT_EQ(versionOf(dir, 0), c.taken ? "2" : "1");
    EXPECT_EQ(waitForStarts(dir, 1), std::vector<std::string>{startedFrom(dir)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdriftSignatureTest,
    testing::Values(SignatureCase{"Missing", 0, false}, SignatureCase{"Right", 1, true},
                    SignatureCase{"OtherKey", 2, false}, SignatureCase{"OtherBytes", 3, false}),
    [](const testing::TestParamInfo<SignatureCase>& info) { return std::string(info.param.name); });

TEST_F(UpdriftFlowTest, LeftoversOfAKilledRunAreRemovedByTheNext) {
    const std::string dir =
        makeProgramDir("updrift-flow-leftovers", localIni(m_server.base() + "/up", {"2", "1"}));
    fs::create_directories(dir + "data");
    // Temporary names built from the manifest's entries, one in the top folder and one in data.
    for (const std::string name : {".Trawlix.part-Xy12Ab", "data/.b.dat.part-000aaa"}) {
        std::ofstream(dir + name) << "half a download";
    }
    // Same pattern, but notes is not in the manifest, so this file must survive the cleanup.
    std::ofstream(dir + ".notes.part-Xy12Ab") << "not ours: no such name in the manifest";
    m_server.setFile("/up/manifest.ini", manifestIni({{"Trawlix", "2"}, {"data/b.dat", "1"}}));
    TestSystem system(dir, cacheDir("leftovers"));
    updater::CAutoUpdateMgrApp app;
    EXPECT_EQ(app.InitInstance("", system), 18);  // nothing to update: no prompt
    EXPECT_TRUE(system.boxes.empty());
    EXPECT_FALSE(fs::exists(dir + ".Trawlix.part-Xy12Ab"));
    EXPECT_FALSE(fs::exists(dir + "data/.b.dat.part-000aaa"));
    EXPECT_TRUE(fs::exists(dir + ".notes.part-Xy12Ab"));
}

// The built program itself, copied into a temporary program directory. Only cases
// that need no answer from a person: its connectivity test is the real one, so the
// test is skipped on a machine without a default route (it would show the offline box).
struct ProgramCase {
    const char* name;
    bool manifestServed;
};

// Runs the built binary as a child process, with a separate server per case.
class UpdriftProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(UpdriftProgramTest, EndsWith18AndStartsTheSearchProgram) {
    if (!platform::isConnected()) {
        GTEST_SKIP() << "no default route: the real connectivity test would ask a person";
    }
    TinyHttpServer server;
    ASSERT_TRUE(server.ok());
    const std::string dir = makeProgramDir(std::string("updrift-program-") + GetParam().name,
                                           localIni(server.base() + "/up", {"7"}));
    // The built program is copied next to Trawlix and version.ini, so it finds them in its own
    // directory.
    fs::copy_file(testsupport::programDir() + "/Updrift", dir + "Updrift");
    if (GetParam().manifestServed) {
        server.setFile("/up/manifest.ini", manifestIni({{"a.txt", "7"}}));
    }
    // Options that the toolkit would act on if they were read: they must not be.
    const pid_t pid = spawn({dir + "Updrift", "-platform", "xcb", "--whatever"},
                            {"QT_QPA_PLATFORM=offscreen", "XDG_CACHE_HOME=" + dir + "cache"});
    ASSERT_GT(pid, 0);
    // Waits up to 60 s. On timeout the child is killed and reaped, so it cannot outlive the test.
    const int code = waitExit(pid, 60000);
    if (code == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(code, 18);
    const int64_t deadline = platform::steadyMs() + 10000;
    while (starts(dir).empty() && platform::steadyMs() < deadline) {
        platform::sleepMs(5);
    }
    std::string cwd = dir;
    cwd.pop_back();
    EXPECT_EQ(starts(dir), std::vector<std::string>{"cwd=" + cwd + " argc=1"});
    // Neither case installs anything: the version stays 7, and the manifest is the only request.
    EXPECT_EQ(versionOf(dir, 0), "7");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/up/manifest.ini"});
}

// NothingToUpdate serves a manifest that matches version 7. ManifestMissing serves none. Both must
// end with 18 and start the program once.
INSTANTIATE_TEST_SUITE_P(Cases, UpdriftProgramTest,
                         testing::Values(ProgramCase{"NothingToUpdate", true},
                                         ProgramCase{"ManifestMissing", false}),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
