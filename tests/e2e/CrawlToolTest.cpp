// trawlix-crawl against the fixture site on a real server: the exact documents it finds,
// in the order it finds them, and its exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/Clock.h"
#include "tests/support/LoopbackServer.h"

#include "http/HttpClient.h"
#include "http/Transport.h"
#include "platform/Tls.h"
#include "tests/e2e/fixtures/web/WebFixture.h"
#include "tests/support/TestPaths.h"
#include "websearch/CrawlerArgv.h"

using namespace trawlix;

using namespace http;

namespace {

struct CrawlRun {
    int exitCode = -1;
    std::string out, err;
};

CrawlRun runCrawler(const std::string& args, const std::string& scratchName) {
    const std::string dir = testsupport::scratchDir(scratchName);
    // The crawl of a finite site ends by itself; the time limit only keeps a broken
    // build from hanging the suite.
    const std::string command = "timeout 120 " + testsupport::programDir() + "/trawlix-crawl " +
                                args + " >" + dir + "/out 2>" + dir + "/err";
    const int status = std::system(command.c_str());
    CrawlRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = webfixture::readFile(dir + "/out");
    run.err = webfixture::readFile(dir + "/err");
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(CrawlTool, FindsExactlyTheFixtureSitesDocumentsInBreadthFirstOrder) {
    auto site = webfixture::siteServer("127.0.0.2");
    ASSERT_TRUE(site->start()) << site->lastError();
    const std::string h = "127.0.0.2:" + std::to_string(site->port());
    const CrawlRun run = runCrawler("-seed:" + h + "/ -qlimit:1000", "crawl-tool-site");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto doc = [&](const std::string& path, const std::string& name,
                         const std::string& type) {
        return "http://" + h + path + "\t" + name + "\t" + type + "\t127.0.0.2";
    };
    // Depth 1: the root's own documents (the upper-case PDF too); the 404, the commented
    // and scripted links and the host nobody listens on give nothing. Depth 2 and 3
    // follow; level3's links (depth 4) are never queued, and many.html's 320 links add
    // none. Korean names reach nginx escaped, each document once whatever form its link
    // takes.
    EXPECT_EQ(
        lines(run.out),
        (std::vector<std::string>{
            doc("/docs/report.hwp", "report.hwp", "hwp"),
            doc("/docs/slides.ppt", "slides.ppt", "ppt"),
            doc("/docs/sheet.xls", "sheet.xls", "xls"),
            doc("/UPPER.PDF", "UPPER.PDF", "PDF"),
            doc("/files/notes.txt", "notes.txt", "txt"),
            doc("/escape.zip", "escape.zip", "zip"),
            doc("/get.doc/123", "123", "123"),
            doc("/report.docx", "report.docx", "docx"),
            doc("/sub/x.doc", "x.doc", "doc"),
            doc("/landed.pdf", "landed.pdf", "pdf"),
            doc("/files/from299.txt", "from299.txt", "txt"),
            doc("/%EC%9E%90%EB%A3%8C/%ED%9A%8C%EC%9D%98%20%EB%A1%9D.docx", "회의 록.docx", "docx"),
            doc("/%EC%9E%90%EB%A3%8C/%EA%B3%84%ED%9A%8D.hwp", "계획.hwp", "hwp"),
            doc("/SCAN0001.PDF", "SCAN0001.PDF", "PDF"),
            doc("/level2/archive.rar", "archive.rar", "rar"),
            doc("/level2/pack.alz", "pack.alz", "alz"),
            doc("/level3/list.torrent", "list.torrent", "torrent"),
            // 첨부/공고문.hwp, linked in code page 949 bytes from the EUC-KR page, asked for
            // by its UTF-8 name.
            doc("/%EC%B2%A8%EB%B6%80/%EA%B3%B5%EA%B3%A0%EB%AC%B8.hwp", "공고문.hwp", "hwp"),
        }));
    // The status line names every page fetched, in UTF-8.
    EXPECT_NE(run.err.find("[\xEC\x9B\xB9] http://" + h + "/level3/page.html\n"),
              std::string::npos);
    EXPECT_EQ(run.err.find("/level4/"), std::string::npos);
}

// Fifty documents behind one page, each answered slowly: the crawl takes seconds unless
// something ends it early.
void serveSlowSite(testsupport::LoopbackServer& server) {
    std::string page = "<html>";
    for (int i = 0; i < 50; ++i) {
        page += "<a href=\"d" + std::to_string(i) + ".pdf\">d</a>";
    }
    const std::string index = testsupport::httpResponse(200, "OK", {}, page);
    const std::string doc = testsupport::httpResponse(200, "OK", {}, "x");
    server.setHandler([index, doc](const std::string& request) {
        testsupport::Script script;
        return script.pause(100).send(request.rfind("GET / ", 0) == 0 ? index : doc);
    });
}

// trawlix-crawl on seed with its standard output on stdoutFd (standard error discarded).
pid_t spawnCrawler(const std::string& seedUrl, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string program = testsupport::programDir() + "/trawlix-crawl";
    const std::string seed = "-seed:" + seedUrl;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(seed.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of pid once it has ended; killed and -1 when it has not by the deadline.
int waitForExit(pid_t pid, int64_t deadline) {
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && platform::steadyMs() < deadline) {
        platform::sleepMs(10);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CrawlTool, CtrlCEndsTheCrawlAfterTheCycleInProgressWithStatus130) {
    testsupport::LoopbackServer server("127.0.0.1");
    serveSlowSite(server);
    ASSERT_TRUE(server.start());

    const std::string out = testsupport::scratchDir("crawl-tool-interrupt") + "/out";
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const pid_t pid = spawnCrawler(server.url("/"), fd);
    close(fd);
    ASSERT_GT(pid, 0);

    // Interrupt once the first document was printed.
    const int64_t deadline = platform::steadyMs() + 20000;
    while (webfixture::readFile(out).empty() && platform::steadyMs() < deadline) {
        platform::sleepMs(10);
    }
    ASSERT_FALSE(webfixture::readFile(out).empty());
    kill(pid, SIGINT);
    EXPECT_EQ(waitForExit(pid, deadline), 130);
    EXPECT_LT(server.connectionCount(), 10u);
}

// Standard output that fails: a pipe whose reader has gone (as behind "| head -n 1"), or
// a full device. The crawl ends within a cycle of the failed write.
class CrawlToolOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(CrawlToolOutput, AFailedWriteEndsTheCrawlWithinACycle) {
    testsupport::LoopbackServer server("127.0.0.1");
    serveSlowSite(server);
    ASSERT_TRUE(server.start());
    const int64_t deadline = platform::steadyMs() + 20000;
    pid_t pid = -1;
    if (std::string(GetParam()) == "closed pipe") {
        int fds[2];
        // Close-on-exec, so that the crawler does not hold the read end itself.
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        pid = spawnCrawler(server.url("/"), fds[1]);
        close(fds[1]);
        ASSERT_GT(pid, 0);
        // The reader takes one line and goes.
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1) {
            line += c;
        }
        close(fds[0]);
        EXPECT_EQ(line, server.url("/d0.pdf") + "\td0.pdf\tpdf\t127.0.0.1\n");
    } else {
        const int fd = open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        pid = spawnCrawler(server.url("/"), fd);
        close(fd);
        ASSERT_GT(pid, 0);
    }
    EXPECT_EQ(waitForExit(pid, deadline), 1);
    // The page, the document whose line failed (or the one printed before the reader
    // went), and at most the cycles in progress around them: far from all 51.
    EXPECT_LE(server.connectionCount(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrawlToolOutput, ::testing::Values("closed pipe", "/dev/full"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "ClosedPipe" : "DevFull");
                         });

// The printed target is the URL that was fetched, in the ASCII form a strict server
// accepts; a name the server gives a download is printed in UTF-8.
TEST(CrawlTool, PrintsTheFetchedUrlAndTheServersName) {
    testsupport::LoopbackServer server("127.0.0.1");
    server.setStrict(true);
    const std::string page =
        "<a href=\"/\xEB\xAC\xB8\xEC\x84\x9C/\xEB\xB3\xB4\xEA\xB3\xA0.hwp\">u</a>"  // 문서/보고.hwp
        "<a href=\"/down?id=1\">d</a>";
    std::vector<std::string> targets;
    std::mutex targetsLock;
    server.setHandler([&](const std::string& request) {
        const std::string target = testsupport::requestTarget(request);
        {
            std::lock_guard<std::mutex> lock(targetsLock);
            targets.push_back(target);
        }
        testsupport::Script script;
        if (target == "/") {
            return script.send(testsupport::httpResponse(
                200, "OK", {"Content-Type: text/html; charset=utf-8"}, page));
        }
        if (target != "/down?id=1") {
            return script.send(testsupport::httpResponse(200, "OK", {}, "x"));
        }
        // 계획.pdf in code page 949, as older boards send it.
        return script.send(testsupport::httpResponse(
            200, "OK", {"Content-Disposition: attachment; filename=\"\xB0\xE8\xC8\xB9.pdf\""},
            "x"));
    });
    ASSERT_TRUE(server.start());
    const CrawlRun run = runCrawler("-seed:" + server.url("/"), "crawl-tool-utf8");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string host = server.url("/").substr(7, server.url("/").size() - 8);
    EXPECT_EQ(lines(run.out), (std::vector<std::string>{
                                  "http://" + host +
                                      "/%EB%AC%B8%EC%84%9C/"
                                      "%EB%B3%B4%EA%B3%A0.hwp\t보고.hwp\thwp\t127.0.0.1",
                                  "http://" + host + "/down?id=1\t계획.pdf\tpdf\t127.0.0.1",
                              }));
    std::lock_guard<std::mutex> lock(targetsLock);
    EXPECT_EQ(targets, (std::vector<std::string>{"/", "/%EB%AC%B8%EC%84%9C/%EB%B3%B4%EA%B3%A0.hwp",
                                                 "/down?id=1"}));
}

struct BadArgCase {
    const char* args;
    const char* message;
};

void PrintTo(const BadArgCase& c, std::ostream* os) {
    *os << c.args;
}

class CrawlToolArguments : public ::testing::TestWithParam<BadArgCase> {};

TEST_P(CrawlToolArguments, AnArgumentErrorPrintsItsTextAndExitsTwo) {
    const CrawlRun run = runCrawler(GetParam().args, "crawl-tool-args");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, std::string(GetParam().message) + "\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrawlToolArguments,
    ::testing::Values(BadArgCase{"-x:1", "Unknown argument: -x:1"},
                      BadArgCase{"seed:h", "Invalid argument syntax(-<arg>:<value>): seed:h"},
                      BadArgCase{"-output:/proc/none/x",
                                 "fail to open output directory: /proc/none/x"},
                      BadArgCase{"-sock:0", "fail to create semaphore"}));

// A seed that cannot be fetched is said on standard error, with the client's reason, and
// ends the crawl with status 3: nothing crawled is not "a site without documents".
struct DeadSeedCase {
    const char* name;
    std::string (*seed)(uint16_t refusedPort, uint16_t plainPort);
    const char* reason;  // the start of the client's error text
};

class CrawlToolDeadSeed : public ::testing::TestWithParam<DeadSeedCase> {};

TEST_P(CrawlToolDeadSeed, IsReportedWithItsReasonAndExitsThree) {
    testsupport::RefusedPort refused;
    // A plain http server where the seed asks for TLS: it answers at once, without
    // waiting for a request it would understand.
    testsupport::LoopbackServer plain("127.0.0.1");
    testsupport::Script answer;
    plain.enqueue(answer.dontReadRequest().send(
        testsupport::httpResponse(200, "OK", {}, "<a href=\"a.pdf\">a</a>")));
    ASSERT_TRUE(plain.start()) << plain.lastError();
    const std::string seed = GetParam().seed(refused.port(), plain.port());
    const CrawlRun run =
        runCrawler("-seed:" + seed, std::string("crawl-tool-dead-") + GetParam().name);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string line = "fetch failed: " + seed + ": " + GetParam().reason;
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrawlToolDeadSeed,
    ::testing::Values(DeadSeedCase{"Refused",
                                   [](uint16_t refused, uint16_t) {
                                       return "http://127.0.0.1:" + std::to_string(refused) + "/";
                                   },
                                   kErrorConnect},
                      DeadSeedCase{
                          "UnknownHost",
                          [](uint16_t, uint16_t) { return std::string("http://nothing.invalid/"); },
                          kErrorDnsQuery},
                      DeadSeedCase{"TlsToAPlainServer",
                                   [](uint16_t, uint16_t plain) {
                                       return "https://127.0.0.1:" + std::to_string(plain) + "/";
                                   },
                                   platform::tls::kErrorHandshake}),
    [](const auto& info) { return std::string(info.param.name); });

// Failed fetches past the seed are reported too, and the crawl goes on and ends well.
TEST(CrawlToolFailedFetches, PastTheSeedAreReportedAndTheCrawlEndsWithZero) {
    testsupport::RefusedPort refused;
    testsupport::LoopbackServer server("127.0.0.1");
    const std::string dead = "http://127.0.0.1:" + std::to_string(refused.port()) + "/gone.pdf";
    server.setHandler([dead](const std::string& request) {
        testsupport::Script script;
        const std::string target = testsupport::requestTarget(request);
        if (target == "/") {
            return script.send(testsupport::httpResponse(200, "OK", {},
                                                         "<a href=\"missing.pdf\">m</a><a href=\"" +
                                                             dead +
                                                             "\">d</a><a href=\"ok.pdf\">o</a>"));
        }
        if (target == "/missing.pdf") {
            return script.send(testsupport::httpResponse(404, "Not Found", {}, "no"));
        }
        return script.send(testsupport::httpResponse(200, "OK", {}, "x"));
    });
    ASSERT_TRUE(server.start()) << server.lastError();
    const CrawlRun run = runCrawler("-seed:" + server.url("/"), "crawl-tool-failed-fetches");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.out),
              (std::vector<std::string>{server.url("/ok.pdf") + "\tok.pdf\tpdf\t127.0.0.1"}));
    EXPECT_NE(run.err.find("fetch failed: " + server.url("/missing.pdf") + ": " +
                           kErrorHttpStatusPrefix + "404)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("fetch failed: " + dead + ": " + kErrorConnect + "\n"),
              std::string::npos)
        << run.err;
}

// --help and -h print every option with its meaning and default and exit 0, wherever
// they stand; the README lists every option too.
class CrawlToolHelp : public ::testing::TestWithParam<const char*> {};

TEST_P(CrawlToolHelp, PrintsEveryOptionAndItsDefaultAndExitsZero) {
    const CrawlRun run = runCrawler(GetParam(), "crawl-tool-help");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const CrawlerOption& option : kCrawlerOptions) {
        EXPECT_NE(run.out.find("  -" + std::string(option.name) + ":"), std::string::npos)
            << option.name;
    }
    EXPECT_NE(run.out.find("Default: " + CrawlerArgv().seed.compose(kPartAll) + "\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Default: 100000"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrawlToolHelp,
                         ::testing::Values("--help", "-h", "-x:1 --help", "-qlimit:5 -h"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CrawlToolReadme, ListsEveryOption) {
    const std::string readme = webfixture::readFile(testsupport::sourceDir() + "/README.md");
    ASSERT_FALSE(readme.empty());
    for (const CrawlerOption& option : kCrawlerOptions) {
        EXPECT_NE(readme.find("`-" + std::string(option.name) + ":"), std::string::npos)
            << option.name;
    }
    EXPECT_NE(readme.find("`--help`"), std::string::npos);
}

}  // namespace
