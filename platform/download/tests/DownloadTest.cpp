/*
 * Exercises downloadToFile, removeLeftoverParts, fetchIntoCache and hasDefaultRoute against a
 * TinyHttpServer on loopback in the same process. Each test works in its own scratch folder with a
 * target named file.bin. The download helper records every progress report in m_seen and the
 * failure reason in m_error, so a test can check the order of reports (begin, data, end) as well
 * as the outcome. Parameterized suites derive from the fixture and feed it case tables: new-file
 * modes under a umask, which bodies may replace an installed program, size and hash checks, and
 * failures that must leave the target as it was with no temporary file beside it.
 */
#include "platform/download/Download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/IniProfile.h"
#include "platform/download/Connectivity.h"
#include "platform/download/tests/TinyHttpServer.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TinyHttpServer;

// One progress report as it arrived, kept in call order so a test can check the first, the last
// and those between.
struct Seen {
    uint64_t progress;
    uint64_t max;
    int status;
};

// SetUp fails the test at once if the server could not bind, so no case runs against a dead
// address.
class DownloadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok());
        // The folder is named after the running test, so files left by one test never count in
        // another's filesInDir.
        m_dir =
            testsupport::scratchDir(std::string("download-") +
                                    testing::UnitTest::GetInstance()->current_test_info()->name());
        m_target = m_dir + "/file.bin";
    }
    // The callback appends each report to m_seen and returns false only when the status equals
    // m_abortOn; the default -1 matches no status, so nothing aborts unless a test sets a status
    // code there first.
    int download(const std::string& path, const platform::DownloadOptions& options = {}) {
        return platform::downloadToFile(
            m_server.base() + path, m_target,
            [this](uint64_t p, uint64_t m, int s) {
                m_seen.push_back({p, m, s});
                return s != m_abortOn;
            },
            options, &m_error);
    }
    // chmod after writing sets the mode exactly, so the umask cannot narrow it: 0755 stays 0755.
    void writeTarget(const std::string& text, mode_t mode) {
        std::ofstream(m_target, std::ios::binary) << text;
        ::chmod(m_target.c_str(), mode);
    }
    // An unreadable or absent file gives "<missing>", which fails a comparison with any body, an
    // empty one included.
    std::string target() { return platform::readWholeFile(m_target).value_or("<missing>"); }
    // Counts every entry in the scratch folder; after a download into file.bin, 1 means the target
    // is alone and no ".file.bin.part-" temporary was left.
    size_t filesInDir() {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    TinyHttpServer m_server;
    std::string m_dir;
    std::string m_target;
    std::vector<Seen> m_seen;
    std::string m_error;
    int m_abortOn = -1;
};

// A 200000-byte body is expected to produce at least one Data report between Begin and End, hence
// the size check of at least 3.
TEST_F(DownloadTest, CompleteBodyReplacesTargetKeepsModeAndReportsBeginDataEnd) {
    const std::string body(200000, 'x');
    m_server.setFile("/f", body);
    writeTarget("old", 0755);
    ASSERT_EQ(download("/f"), platform::kDownloadOk) << m_error;
    EXPECT_EQ(target(), body);
    struct stat st {};
    ::stat(m_target.c_str(), &st);
    // The installed file was 0755, so the replacement must carry that mode rather than one derived
    // from the umask.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(filesInDir(), 1u);

    ASSERT_GE(m_seen.size(), 3u);
    EXPECT_EQ(m_seen.front().status, platform::kStatusBeginData);
    EXPECT_EQ(m_seen.front().max, body.size());
    EXPECT_EQ(m_seen.back().status, platform::kStatusEndData);
    EXPECT_EQ(m_seen.back().progress, body.size());
    uint64_t last = 0;
    // The loop skips the first and last reports; every report between them must be Data, with
    // progress strictly rising.
    for (size_t i = 1; i + 1 < m_seen.size(); ++i) {
        EXPECT_EQ(m_seen[i].status, platform::kStatusData);
        EXPECT_GT(m_seen[i].progress, last);
        last = m_seen[i].progress;
    }
}

// body decides whether the new file counts as a program, umask is set around the call, mode is the
// expected permission bits.
struct ModeCase {
    const char* name;
    const char* body;
    mode_t umask;
    mode_t mode;
};

class NewFileModeTest : public DownloadTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(NewFileModeTest, ProgramsGetExecuteBitsOthersDoNot) {
    const ModeCase& c = GetParam();
    m_server.setFile("/f", c.body);
    // umask returns the previous mask, restored right after the call so other tests keep it; e.g.
    // a program under mask 077 gives 0755 & ~077 = 0700.
    const mode_t mask = ::umask(c.umask);
    const int rc = download("/f");
    ::umask(mask);
    ASSERT_EQ(rc, platform::kDownloadOk) << m_error;
    struct stat st {};
    ::stat(m_target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
}

// ElfPrefixOnly has only three of the header bytes and is expected to get 0644, as is the empty
// body.
INSTANTIATE_TEST_SUITE_P(Cases, NewFileModeTest,
                         testing::Values(ModeCase{"Elf",
                                                  "\x7f"
                                                  "ELF\x02\x01\x01",
                                                  022, 0755},
                                         ModeCase{"Script", "#!/bin/sh\necho hi\n", 022, 0755},
                                         ModeCase{"Data", "data", 022, 0644},
                                         ModeCase{"ElfTightUmask",
                                                  "\x7f"
                                                  "ELF\x02",
                                                  077, 0700},
                                         ModeCase{"DataTightUmask", "data", 077, 0600},
                                         ModeCase{"ElfPrefixOnly",
                                                  "\x7f"
                                                  "EL",
                                                  022, 0644},
                                         ModeCase{"Empty", "", 022, 0644}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

// installed is the old file's text, body the served one, replaced whether the download should
// succeed and install body.
struct ReplaceCase {
    const char* name;
    const char* installed;
    const char* body;
    bool replaced;
};

class ReplaceProgramTest : public DownloadTest, public testing::WithParamInterface<ReplaceCase> {};

// A program is replaced only by a program (an error page answered with 200 would leave
// nothing that runs); anything else is replaced by anything, and keeps its mode.
TEST_P(ReplaceProgramTest, ProgramOnlyByProgramModeKept) {
    const ReplaceCase& c = GetParam();
    m_server.setFile("/f", c.body);
    // 0750 is neither 0755 nor 0644, so the mode check shows the old mode was kept, not recomputed
    // from the umask.
    writeTarget(c.installed, 0750);
    EXPECT_EQ(download("/f"), c.replaced ? platform::kDownloadOk : platform::kDownloadFailed)
        << m_error;
    EXPECT_EQ(target(), c.replaced ? c.body : c.installed);
    struct stat st {};
    ::stat(m_target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_EQ(filesInDir(), 1u);
}

// A program target turned down an HTML page, plain text and an empty body; either kind of program
// replaces either kind, and a target that is not a program takes any body, even when the target
// itself is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceProgramTest,
    testing::Values(ReplaceCase{"ElfByHtml",
                                "\x7f"
                                "ELF old",
                                "<html>file not available</html>", false},
                    ReplaceCase{"ScriptByEmpty", "#!/bin/sh\n", "", false},
                    ReplaceCase{"ElfByText",
                                "\x7f"
                                "ELF old",
                                "plain text now", false},
                    ReplaceCase{"ElfByElf",
                                "\x7f"
                                "ELF old",
                                "\x7f"
                                "ELF new",
                                true},
                    ReplaceCase{"ElfByScript",
                                "\x7f"
                                "ELF old",
                                "#!/bin/sh\necho new\n", true},
                    ReplaceCase{"ScriptByElf", "#!/bin/sh\n",
                                "\x7f"
                                "ELF new",
                                true},
                    ReplaceCase{"TextByHtml", "notes", "<html>new notes</html>", true},
                    ReplaceCase{"EmptyByText", "", "text", true}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// size and sha256 go straight into DownloadOptions; an empty string means that check is not made.
struct CheckCase {
    const char* name;
    const char* size;
    const char* sha256;
    bool accepted;
};

class BodyCheckTest : public DownloadTest, public testing::WithParamInterface<CheckCase> {};

// "abc": 3 bytes, SHA-256 ba7816bf...15ad.
TEST_P(BodyCheckTest, SizeAndHashMustMatchWhenGiven) {
    const CheckCase& c = GetParam();
    m_server.setFile("/f", "abc");
    // The installed text differs from "abc", so target() tells whether the body was installed.
    writeTarget("installed", 0644);
    platform::DownloadOptions options;
    options.expectedSize = c.size;
    options.expectedSha256 = c.sha256;
    EXPECT_EQ(download("/f", options),
              c.accepted ? platform::kDownloadOk : platform::kDownloadFailed)
        << m_error;
    EXPECT_EQ(target(), c.accepted ? "abc" : "installed");
    EXPECT_EQ(filesInDir(), 1u);
}

constexpr char kAbcSha[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kAbcShaUpper[] = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
// Differs from kAbcSha only in its last digit, so only a comparison of every digit turns it down.
constexpr char kOtherSha[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ae";

// "3 bytes" and "-3" are not plain decimal lengths and match no body; "ba7816bf" is the right
// start of the hash but not 64 digits, so it fails too.
INSTANTIATE_TEST_SUITE_P(Cases, BodyCheckTest,
                         testing::Values(CheckCase{"NoneGiven", "", "", true},
                                         CheckCase{"SizeRight", "3", "", true},
                                         CheckCase{"SizeWrong", "4", "", false},
                                         CheckCase{"SizeNotANumber", "3 bytes", "", false},
                                         CheckCase{"SizeNegative", "-3", "", false},
                                         CheckCase{"HashRight", "", kAbcSha, true},
                                         CheckCase{"HashUpperCase", "3", kAbcShaUpper, true},
                                         CheckCase{"HashWrong", "3", kOtherSha, false},
                                         CheckCase{"HashCut", "", "ba7816bf", false}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DownloadTest, LeftoversOfAKilledDownloadAreRemovedOthersKept) {
    // Of these only the first two fit ".file.bin.part-" plus six letters or digits: "abc" is too
    // short, "other" names another target, the fifth lacks the leading dot and the last has six
    // characters that are not all letters or digits.
    for (const char* name :
         {".file.bin.part-aB3xY9", ".file.bin.part-000000", ".file.bin.part-abc",
          ".other.bin.part-aB3xY9", "file.bin.part-aB3xY9", ".file.bin.part-a.c-x_"}) {
        std::ofstream(m_dir + "/" + name) << "left";
    }
    // A directory with a fitting name must be kept, which brings the folder to 5 entries after the
    // two removals.
    fs::create_directory(m_dir + "/.file.bin.part-dir123");
    EXPECT_EQ(platform::removeLeftoverParts(m_target), 2);
    EXPECT_FALSE(fs::exists(m_dir + "/.file.bin.part-aB3xY9"));
    EXPECT_FALSE(fs::exists(m_dir + "/.file.bin.part-000000"));
    EXPECT_EQ(filesInDir(), 5u);
    // A dest whose folder does not exist removes nothing and gives 0 instead of failing.
    EXPECT_EQ(platform::removeLeftoverParts(m_dir + "/missing/x"), 0);
}

// Names up to the file system's limit: the temporary name beside them must fit too.
class LongNameTest : public DownloadTest, public testing::WithParamInterface<std::string> {};

// Each name is exactly 255 bytes; the temporary ".name.part-XXXXXX" would be 13 bytes longer, so
// the download has to shorten it.
TEST_P(LongNameTest, DownloadsAndLeavesNothingElse) {
    ASSERT_EQ(GetParam().size(), 255u);
    m_target = m_dir + "/" + GetParam();
    m_server.setFile("/f", "long named");
    ASSERT_EQ(download("/f"), platform::kDownloadOk) << m_error;
    EXPECT_EQ(target(), "long named");
    EXPECT_EQ(filesInDir(), 1u);
}

// 85 copies of a 3-byte UTF-8 sequence make 255 bytes in 85 characters.
std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Test names are CaseN because gtest allows only letters, digits and underscores in them, which
// the Hangul name lacks.
INSTANTIATE_TEST_SUITE_P(Names, LongNameTest,
                         testing::Values(std::string(255, 'n'),
                                         repeated("\xea\xb0\x80", 85),  // 85 Hangul syllables
                                         std::string(251, 'n') + ".exe"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// 0444 lacks the owner write bit, so the download must fail with a reason and change neither
// content nor mode.
TEST_F(DownloadTest, ReadOnlyTargetIsLeftAlone) {
    m_server.setFile("/f", "new");
    writeTarget("installed", 0444);
    EXPECT_EQ(download("/f"), platform::kDownloadFailed);
    EXPECT_FALSE(m_error.empty());
    EXPECT_EQ(target(), "installed");
    struct stat st {};
    ::stat(m_target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(filesInDir(), 1u);
}

// A zero-length body still gives exactly two reports, Begin then End, with no Data between.
TEST_F(DownloadTest, EmptyBodyStillBeginsAndEnds) {
    m_server.setFile("/empty", "");
    ASSERT_EQ(download("/empty"), platform::kDownloadOk) << m_error;
    EXPECT_EQ(target(), "");
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].status, platform::kStatusBeginData);
    EXPECT_EQ(m_seen[1].status, platform::kStatusEndData);
}

// The old path answers 302 with a relative Location; getting the new body shows the redirect was
// followed.
TEST_F(DownloadTest, RedirectIsFollowed) {
    m_server.setFile("/real", "moved here");
    TinyHttpServer::Reply r;
    r.status = 302;
    r.location = "/real";
    m_server.set("/old", r);
    ASSERT_EQ(download("/old"), platform::kDownloadOk) << m_error;
    EXPECT_EQ(target(), "moved here");
}

// The server matches the raw request path and knows only the escaped form, so this succeeds only
// if the blank and the two non-ASCII bytes are sent as %20, %B0 and %A1.
TEST_F(DownloadTest, NonAsciiAndBlankInAddressAreEscaped) {
    m_server.setFile("/a%20b%B0%A1", "escaped");
    ASSERT_EQ(download("/a b\xB0\xA1"), platform::kDownloadOk) << m_error;
    EXPECT_EQ(target(), "escaped");
}

// declared is the Content-Length sent when set, cutAfter closes after that many body bytes,
// abortOn is the status at which the callback returns false, maxBytes the body limit, expect the
// result code.
struct FailCase {
    const char* name;
    int status;
    size_t bodySize;
    std::optional<uint64_t> declared;
    std::optional<size_t> cutAfter;
    int abortOn;
    uint64_t maxBytes;
    int expect;
};

class DownloadFailTest : public DownloadTest, public testing::WithParamInterface<FailCase> {};

TEST_P(DownloadFailTest, LeavesTargetAsItWasAndNoTemporaryFile) {
    const FailCase& c = GetParam();
    TinyHttpServer::Reply r;
    r.status = c.status;
    r.body = std::string(c.bodySize, 'n');
    r.declaredLength = c.declared;
    r.cutAfter = c.cutAfter;
    m_server.set("/f", r);
    m_abortOn = c.abortOn;
    // "installed" is not a program, so the program check cannot be what decides these cases.
    writeTarget("installed", 0755);
    platform::DownloadOptions options;
    options.maxBytes = c.maxBytes;
    EXPECT_EQ(download("/f", options), c.expect);
    // Every failure, the aborts included, must come with a reason.
    EXPECT_FALSE(m_error.empty());
    EXPECT_EQ(target(), "installed");
    EXPECT_EQ(filesInDir(), 1u);
}

// CutMidBody sends 50000 of 100000 bytes, DeclaredLongerThanSent announces 20 and sends 10,
// LongerThanAllowed sends 5000 against a limit of 100; aborting at End still gives Aborted though
// the whole body had arrived.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFailTest,
    testing::Values(
        FailCase{"NotFound", 404, 10, {}, {}, -1, 0, platform::kDownloadFailed},
        FailCase{"ServerError", 500, 10, {}, {}, -1, 0, platform::kDownloadFailed},
        FailCase{"CutMidBody", 200, 100000, {}, 50000, -1, 0, platform::kDownloadFailed},
        FailCase{"DeclaredLongerThanSent", 200, 10, 20, 10, -1, 0, platform::kDownloadFailed},
        FailCase{"AbortAtBegin",
                 200,
                 10,
                 {},
                 {},
                 platform::kStatusBeginData,
                 0,
                 platform::kDownloadAborted},
        FailCase{
            "AbortAtData", 200, 10, {}, {}, platform::kStatusData, 0, platform::kDownloadAborted},
        FailCase{
            "AbortAtEnd", 200, 10, {}, {}, platform::kStatusEndData, 0, platform::kDownloadAborted},
        FailCase{"LongerThanAllowed", 200, 5000, {}, {}, -1, 100, platform::kDownloadFailed}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// The stalled reply sends its head and then nothing, so only the no-data limit of 300 ms can end
// the first call.
TEST_F(DownloadTest, StalledServerFailsAndKeepGoingAborts) {
    TinyHttpServer::Reply r;
    r.body = "never sent";
    r.stall = true;
    m_server.set("/stall", r);
    writeTarget("installed", 0644);
    platform::DownloadOptions options;
    options.stallMs = 300;
    EXPECT_EQ(download("/stall", options), platform::kDownloadFailed);
    EXPECT_EQ(m_error, "nothing received for 300 ms");  // the limit given is the one applied
    EXPECT_EQ(target(), "installed");

    // Default stallMs is 30000 here, so the abort has to come from keepGoing, polled about once a
    // second.
    platform::DownloadOptions stop;
    stop.keepGoing = [] { return false; };
    EXPECT_EQ(download("/stall", stop), platform::kDownloadAborted);
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(DownloadTest, SlowButMovingBodyIsNeverCut) {
    // Two seconds in all, a few bytes every 100 ms: far past the no-data limit in
    // total, never near it between two pieces.
    TinyHttpServer::Reply r;
    // 80 bytes at 4 per 100 ms is 20 pieces over about 2 seconds, each gap well under the 700 ms
    // limit.
    r.body = std::string(80, 's');
    r.trickleMs = 100;
    r.trickleBytes = 4;
    m_server.set("/slow", r);
    platform::DownloadOptions options;
    options.stallMs = 700;
    ASSERT_EQ(download("/slow", options), platform::kDownloadOk) << m_error;
    EXPECT_EQ(target(), r.body);
}

TEST_F(DownloadTest, OverallDeadlineEndsATrickle) {
    TinyHttpServer::Reply r;
    r.body = std::string(100000, 't');  // at 2 bytes a tick, hours
    r.trickleMs = 100;
    r.trickleBytes = 2;
    m_server.set("/trickle", r);
    platform::DownloadOptions options;
    options.totalTimeoutMs = 800;
    // Only the deadline can end it: the trickle never stalls and would last for hours.
    EXPECT_EQ(download("/trickle", options), platform::kDownloadFailed);
    // The target did not exist before, so a failed download must leave no file at all, not even an
    // empty one.
    EXPECT_FALSE(fs::exists(m_target));
    EXPECT_EQ(filesInDir(), 0u);
}

TEST_F(DownloadTest, RefusedConnectionAndUnknownSchemeFail) {
    std::string url;
    {
        TinyHttpServer gone;  // its port is closed once it is gone
        url = gone.base() + "/x";
    }
    // An empty progress callback and default options are passed, so downloadToFile is called here
    // without any reports.
    EXPECT_EQ(platform::downloadToFile(url, m_target, {}, {}, &m_error), platform::kDownloadFailed);
    // The test expects a file: URL to fail rather than copy a local file into the target.
    EXPECT_EQ(platform::downloadToFile("file:///etc/passwd", m_target, {}, {}, &m_error),
              platform::kDownloadFailed);
    EXPECT_FALSE(fs::exists(m_target));
}

// The second fetch must give the new body although the first copy is still cached, and the cache
// path depends on the whole URL: one more character gives another path.
TEST_F(DownloadTest, CacheFetchIsAlwaysFresh) {
    const std::string cache = m_dir + "/cache";
    const std::string url = m_server.base() + "/version.ini";
    m_server.setFile("/version.ini", "[updatefiles]\nNumber=1\n");
    std::string path;
    ASSERT_EQ(platform::fetchIntoCache(url, cache, path), platform::kDownloadOk);
    EXPECT_EQ(path, platform::cachePathFor(url, cache));
    EXPECT_EQ(platform::readWholeFile(path), "[updatefiles]\nNumber=1\n");

    m_server.setFile("/version.ini", "[updatefiles]\nNumber=2\n");
    ASSERT_EQ(platform::fetchIntoCache(url, cache, path), platform::kDownloadOk);
    EXPECT_EQ(platform::readWholeFile(path), "[updatefiles]\nNumber=2\n");
    platform::deleteCacheEntry(url, cache);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(platform::cachePathFor(url, cache), platform::cachePathFor(url + "x", cache));
}

// v4 rows follow the kHead header line, v6 is given as is, up is what the fake interface check
// answers for any name, connected is the expected result.
struct RouteCase {
    const char* name;
    const char* v4;
    const char* v6;
    bool up;
    bool connected;
};

class ConnectivityTest : public testing::TestWithParam<RouteCase> {};

constexpr const char* kHead =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST_P(ConnectivityTest, NeedsADefaultRouteOnAnInterfaceThatIsUp) {
    const RouteCase& c = GetParam();
    const std::string v4 = std::string(kHead) + c.v4;
    // The lambda ignores the interface name and answers c.up, so InterfaceDown differs from
    // DefaultV4 only in that answer.
    EXPECT_EQ(platform::hasDefaultRoute(v4, c.v6, [&](const std::string&) { return c.up; }),
              c.connected);
}

// Each v4 case changes one field of DefaultV4 (interface state, destination and mask, interface
// name or flags); the v6 cases use the other table layout, and Nothing gives empty text for both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectivityTest,
    testing::Values(
        RouteCase{"DefaultV4", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "",
                  true, true},
        RouteCase{"InterfaceDown", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
                  "", false, false},
        RouteCase{"OnlyLocalNet", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
                  "", true, false},
        RouteCase{"LoopbackOnly", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", "",
                  true, false},
        RouteCase{"RouteNotUp", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", "",
                  true, false},
        RouteCase{"DefaultV6", "",
                  "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                  "fd000000000000000000000000000001 00000400 00000002 00000000 00000003 eth0\n",
                  true, true},
        RouteCase{"RejectV6OnLoopback", "",
                  "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n",
                  true, false},
        RouteCase{"Nothing", "", "", true, false}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

}  // namespace
