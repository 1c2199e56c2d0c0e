#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "websearch/HttpSocketThread.h"
#include "websearch/WebConfig.h"
#include "websearch/WebSources.h"
#include "websearch/tests/RecordingSink.h"
#include "websearch/tests/TestSite.h"

using namespace trawlix;

using namespace http;

namespace {

struct DocCase {
    const char* path;
    bool document;
    const char* name;
    const char* type;
};

void PrintTo(const DocCase& c, std::ostream* os) {
    *os << c.path;
}

class DocumentTest : public ::testing::TestWithParam<DocCase> {};

TEST_P(DocumentTest, PathNamesADocumentByItsExtensionInAnyCase) {
    EXPECT_EQ(isDocumentPath(GetParam().path), GetParam().document);
    if (GetParam().document) {
        std::string name, type;
        documentNameAndType(GetParam().path, name, type);
        EXPECT_EQ(name, GetParam().name);
        EXPECT_EQ(type, GetParam().type);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentTest,
    ::testing::Values(
        DocCase{"/files/report.hwp", true, "report.hwp", "hwp"},
        DocCase{"/get.doc/123", true, "123", "123"},
        DocCase{"/a/report.docx", true, "report.docx", "docx"},
        DocCase{"/x.txt/list", true, "list", "list"}, DocCase{"/doc/readme", false, "", ""},
        // Extensions have no case on the system documents are made on; the type keeps it.
        DocCase{"/A.PDF", true, "A.PDF", "PDF"},
        DocCase{"/SCAN0001.Pdf", true, "SCAN0001.Pdf", "Pdf"},
        DocCase{"/FORM-A.HWP", true, "FORM-A.HWP", "HWP"},
        DocCase{"/X.TORRENT", true, "X.TORRENT", "TORRENT"}, DocCase{"/DOC/README", false, "", ""},
        DocCase{"/t/a.torrent", true, "a.torrent", "torrent"},
        DocCase{"/s.ppt", true, "s.ppt", "ppt"}, DocCase{"/b.xls", true, "b.xls", "xls"},
        DocCase{"/c.zip", true, "c.zip", "zip"}, DocCase{"/d.rar", true, "d.rar", "rar"},
        DocCase{"/e.alz", true, "e.alz", "alz"}, DocCase{"/f.pdf", true, "f.pdf", "pdf"},
        DocCase{"x.doc", true, "x.doc", "doc"}, DocCase{"/", false, "", ""},
        DocCase{"/papers.pdf/", true, "papers.pdf", "pdf"},
        DocCase{"/get.doc/123/", true, "123", "123"}));

struct FindCase {
    const char* what;
    const char* url;     // as fetched: its ASCII form
    const char* served;  // the server's file name (UTF-8), or ""
    const char* name;    // what the user reads (UTF-8)
    const char* type;
    const char* location;
};

class DocumentFindTest : public ::testing::TestWithParam<FindCase> {};

// The user reads names as a browser's address bar shows them, in the program's narrow
// text; the target stays the URL that was fetched.
TEST_P(DocumentFindTest, NamesAreReadableAndTheTargetIsWhatWasFetched) {
    const FindCase& c = GetParam();
    const WebFind find = documentFind(Url(c.url), c.url, c.served);
    EXPECT_EQ(platform::ansiToUtf8(find.name), c.name) << c.what;
    EXPECT_EQ(platform::ansiToUtf8(find.type), c.type) << c.what;
    EXPECT_EQ(platform::ansiToUtf8(find.location), c.location) << c.what;
    EXPECT_EQ(find.target, c.url) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentFindTest,
    ::testing::Values(
        FindCase{"escaped UTF-8", "http://h/d/%EA%B3%84%ED%9A%8D.hwp", "", "계획.hwp", "hwp", "h"},
        FindCase{"a query and fragment holding '/'", "http://h/d/%EA%B3%84%ED%9A%8D.hwp?x=a/b#f/g",
                 "", "계획.hwp", "hwp", "h"},
        FindCase{"escaped code page 949", "http://h/%B0%E8%C8%B9.HWP?a=1", "", "계획.HWP", "HWP",
                 "h"},
        FindCase{"a space", "http://h/%ED%9A%8C%EC%9D%98%20%EB%A1%9D.docx", "", "회의 록.docx",
                 "docx", "h"},
        FindCase{"IDN host", "http://xn--3e0b707e.kr/a.pdf", "", "a.pdf", "pdf", "한국.kr"},
        FindCase{"a name outside code page 949", "http://h/%F0%9F%98%80.pdf", "", "?.pdf", "pdf",
                 "h"},
        FindCase{"named by the server", "http://h/down.do?id=3", "공고문.hwp", "공고문.hwp", "hwp",
                 "h"}));

class CrawlWorker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.start());
        WebConfig config;
        config.engineDomains = {"engine.invalid", "engine.kr.invalid"};
        config.enginePageWaitMs = 50;
        setWebConfig(config);
    }
    void TearDown() override { resetWebConfig(); }

    // Crawls from the site's path at the given depth with one worker, as the engine does.
    void crawl(
        const std::string& path, int32_t depth = 0, int32_t qlimit = 100000,
        const std::function<bool()>& keepGoing = [] { return true; },
        http::TransportClock* clock = &http::realTransportClock()) {
        WebSourceSetup setup;
        setup.open({"-qlimit:" + std::to_string(qlimit), "-timeout:2", "-sock:1",
                    "-seed:" + site.url(path)});
        setup.queue->queue.front().depth = depth;
        setup.crawlClock = clock;
        runCrawl(setup, &sink, keepGoing);
    }

    TestSite site{"127.0.0.1"};
    RecordingSink sink;
};

TEST_F(CrawlWorker, ReportsDocumentsInBreadthFirstOrderWithStatus) {
    site.page("/", TestSite::links({"a.html", "one.pdf", "a.html", "missing.doc"}));
    site.page("/a.html", TestSite::links({"sub/two.hwp", "/", "a.html"}));
    site.page("/one.pdf", "%PDF", "application/pdf");
    site.page("/sub/two.hwp", "hwp", "application/octet-stream");
    crawl("/");
    const std::string h = site.hostPort();
    EXPECT_EQ(
        site.requestLines(),
        (std::vector<std::string>{"GET / HTTP/1.1", "GET /a.html HTTP/1.1", "GET /one.pdf HTTP/1.1",
                                  "GET /missing.doc HTTP/1.1", "GET /sub/two.hwp HTTP/1.1"}));
    EXPECT_EQ(sink.resultLines(),
              (std::vector<std::string>{"http://" + h + "/one.pdf one.pdf pdf 127.0.0.1",
                                        "http://" + h + "/sub/two.hwp two.hwp hwp 127.0.0.1"}));
    const std::string w = kWebStatusPrefix;
    EXPECT_EQ(sink.status(),
              (std::vector<std::string>{w + "http://" + h + "/", w + "http://" + h + "/a.html",
                                        w + "http://" + h + "/one.pdf",
                                        w + "http://" + h + "/sub/two.hwp"}));
}

TEST_F(CrawlWorker, LinksOfARedirectedPageResolveWhereItLanded) {
    site.page("/", TestSite::links({"v1.2"}));
    site.raw("/v1.2", testsupport::httpResponse(301, "Moved Permanently",
                                                {"Location: " + site.url("/v1.2/")}, ""));
    site.page("/v1.2/", TestSite::links({"manual.pdf"}));
    site.page("/v1.2/manual.pdf", "%PDF", "application/pdf");
    crawl("/");
    EXPECT_EQ(sink.resultLines(), (std::vector<std::string>{"http://" + site.hostPort() +
                                                            "/v1.2/manual.pdf manual.pdf pdf "
                                                            "127.0.0.1"}));
}

TEST_F(CrawlWorker, TheLastQueuedDocumentIsNeverLost) {
    site.page("/", TestSite::links({"last.zip"}));
    site.page("/last.zip", "PK", "application/zip");
    for (int run = 0; run < 20; ++run) {
        RecordingSink one;
        WebSourceSetup setup;
        setup.open({"-qlimit:100000", "-timeout:2", "-sock:1", "-seed:" + site.url("/")});
        runCrawl(setup, &one, [] { return true; });
        ASSERT_EQ(one.results().size(), 1u) << "run " << run;
    }
}

TEST_F(CrawlWorker, SameUrlTwiceInARowShowsTheStatusOnce) {
    site.page("/p.html", "<html></html>");
    WebSourceSetup setup;
    setup.open({"-qlimit:100000", "-timeout:2", "-sock:1", "-seed:" + site.url("/p.html")});
    setup.queue->push(site.url("/p.html"), 0);
    runCrawl(setup, &sink, [] { return true; });
    EXPECT_EQ(site.requestLines().size(), 2u);
    EXPECT_EQ(sink.status().size(), 1u);
}

TEST_F(CrawlWorker, PageAtDepthThreeIsReportedButItsLinksAreNotFollowed) {
    site.page("/deep.txt", TestSite::links({"next.html"}), "text/plain");
    crawl("/deep.txt", 3);
    EXPECT_EQ(site.requestLines(), (std::vector<std::string>{"GET /deep.txt HTTP/1.1"}));
    EXPECT_EQ(sink.results().size(), 1u);
}

TEST_F(CrawlWorker, LinksOfADepthTwoPageAreQueuedAtDepthThree) {
    site.page("/", TestSite::links({"b.html"}));
    site.page("/b.html", TestSite::links({"c.html"}));
    crawl("/", 2);
    EXPECT_EQ(site.requestLines(),
              (std::vector<std::string>{"GET / HTTP/1.1", "GET /b.html HTTP/1.1"}));
}

TEST_F(CrawlWorker, PagesOf300LinksOrMoreAddNone) {
    std::vector<std::string> l299(298, "same.html"), l300(299, "same.html");
    l299.push_back("from299.pdf");
    l300.push_back("from300.pdf");
    site.page("/", TestSite::links({"p299.html", "p300.html"}));
    site.page("/p299.html", TestSite::links(l299));
    site.page("/p300.html", TestSite::links(l300));
    site.page("/from299.pdf", "x");
    site.page("/from300.pdf", "x");
    site.page("/same.html", "x");
    crawl("/");
    EXPECT_EQ(site.requestLines(),
              (std::vector<std::string>{"GET / HTTP/1.1", "GET /p299.html HTTP/1.1",
                                        "GET /p300.html HTTP/1.1", "GET /same.html HTTP/1.1",
                                        "GET /from299.pdf HTTP/1.1"}));
}

TEST_F(CrawlWorker, FullQueueAddsNoLinksAndDrains) {
    site.page("/", TestSite::links({"a.html", "b.html"}));
    site.page("/a.html", TestSite::links({"from-a.html"}));
    site.page("/b.html", TestSite::links({"from-b.html"}));
    crawl("/", 0, 0);
    // With limit 0 a page adds links only while nothing else is queued.
    EXPECT_EQ(site.requestLines(),
              (std::vector<std::string>{"GET / HTTP/1.1", "GET /a.html HTTP/1.1",
                                        "GET /b.html HTTP/1.1", "GET /from-b.html HTTP/1.1"}));
}

TEST_F(CrawlWorker, EnginePagesBeyondTheSeedAreDroppedWithoutAFetch) {
    TestSite engine("127.0.0.3");
    ASSERT_TRUE(engine.start());
    WebConfig config = webConfig();
    config.engineDomains = {"127.0.0.3", "engine.kr.invalid"};
    setWebConfig(config);
    engine.page("/search?q=x",
                TestSite::links({"/url?q=" + site.url("/doc.pdf") + "&sa=U",
                                 "/url?q=" + engine.url("/again.html") + "&sa=U", "/search?q=y"}));
    site.page("/doc.pdf", "x");
    WebSourceSetup setup;
    setup.open({"-qlimit:100000", "-timeout:2", "-sock:1", "-seed:" + engine.url("/search?q=x")});
    const int64_t start = platform::steadyMs();
    runCrawl(setup, &sink, [] { return true; });
    EXPECT_GE(platform::steadyMs() - start, 100);  // two engine URLs, each after its wait
    EXPECT_EQ(engine.requestLines(), (std::vector<std::string>{"GET /search?q=x HTTP/1.1"}));
    EXPECT_EQ(site.requestLines(), (std::vector<std::string>{"GET /doc.pdf HTTP/1.1"}));
    EXPECT_EQ(sink.results().size(), 1u);
}

// An engine result page in a given order of links. Letters stand for links: D and N plain
// links to a document and a page of the site, d and n the engine's wrappers of them
// (e and f other wrappers of the same document), O a plain link with no wrapper at all.
struct EngineOrderCase {
    const char* links;
};

void PrintTo(const EngineOrderCase& c, std::ostream* os) {
    *os << c.links;
}

class EngineResultOrder : public CrawlWorker,
                          public ::testing::WithParamInterface<EngineOrderCase> {};

TEST_P(EngineResultOrder, EveryWrappedResultIsQueuedOnceWhateverComesBeforeIt) {
    TestSite engine("127.0.0.3");
    ASSERT_TRUE(engine.start());
    WebConfig config = webConfig();
    config.engineDomains = {"127.0.0.3", "engine.kr.invalid"};
    setWebConfig(config);
    const std::string doc = site.url("/doc.pdf"), next = site.url("/next.html");
    std::vector<std::string> links;
    for (const char* c = GetParam().links; *c != '\0'; ++c) {
        switch (*c) {
            case 'D':
                links.push_back(doc);
                break;
            case 'N':
                links.push_back(next);
                break;
            case 'O':
                links.push_back(site.url("/other.pdf"));
                break;
            case 'd':
                links.push_back("/url?q=" + doc + "&sa=U");
                break;
            case 'e':
                links.push_back("/url?q=" + doc + "&sa=X&ved=1");
                break;
            case 'f':
                links.push_back("/URL?q=" + doc);
                break;
            case 'n':
                links.push_back("/url?q=" + next + "&sa=U");
                break;
        }
    }
    engine.page("/search?q=x", TestSite::links(links));
    site.page("/doc.pdf", "x");
    // Behind the result page: a document of its own, and one the engine linked plainly.
    site.page("/next.html", TestSite::links({"behind.pdf", "other.pdf"}));
    site.page("/behind.pdf", "x");
    site.page("/other.pdf", "x");
    WebSourceSetup setup;
    setup.open({"-qlimit:100000", "-timeout:2", "-sock:1", "-seed:" + engine.url("/search?q=x")});
    runCrawl(setup, &sink, [] { return true; });
    EXPECT_EQ(engine.requestLines(), (std::vector<std::string>{"GET /search?q=x HTTP/1.1"}));
    EXPECT_EQ(site.requestLines(),
              (std::vector<std::string>{"GET /doc.pdf HTTP/1.1", "GET /next.html HTTP/1.1",
                                        "GET /behind.pdf HTTP/1.1", "GET /other.pdf HTTP/1.1"}));
    const std::string h = site.hostPort();
    EXPECT_EQ(sink.resultLines(),
              (std::vector<std::string>{"http://" + h + "/doc.pdf doc.pdf pdf 127.0.0.1",
                                        "http://" + h + "/behind.pdf behind.pdf pdf 127.0.0.1",
                                        "http://" + h + "/other.pdf other.pdf pdf 127.0.0.1"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineResultOrder,
                         ::testing::Values(EngineOrderCase{"dn"}, EngineOrderCase{"DNdn"},
                                           EngineOrderCase{"dDNn"}, EngineOrderCase{"DdeNnf"},
                                           EngineOrderCase{"ddnn"}, EngineOrderCase{"ODdOnN"}));

TEST_F(CrawlWorker, StopEndsTheCrawlAfterTheCycleInProgress) {
    std::vector<std::string> many;
    for (int i = 0; i < 50; ++i) {
        many.push_back("p" + std::to_string(i) + ".pdf");
    }
    const std::string index = testsupport::httpResponse(200, "OK", {}, TestSite::links(many));
    const std::string pdf = testsupport::httpResponse(200, "OK", {}, "x");
    std::atomic<int> served{0};
    // From the fifth request on every answer is slow, so the source sees the stop while
    // the worker is still inside its cycle.
    site.server().setHandler([&](const std::string& request) {
        testsupport::Script script;
        if (++served > 4) {
            script.pause(1000);
        }
        return script.send(TestSite::requestTarget(request) == "/" ? index : pdf);
    });
    crawl("/", 0, 100000, [&] { return sink.results().size() < 3; });
    // The three, and at most the cycle in progress when the stop was seen.
    EXPECT_GE(sink.results().size(), 3u);
    EXPECT_LE(sink.results().size(), 4u);
    EXPECT_LE(site.requestLines().size(), 5u);
}

// The real clock's waits, except that waiting for an answer hangs until the test lets it go
// and then runs out, as the receive wait does when a server never answers: the seconds of
// that wait cost none.
class HeldAnswerClock : public http::TransportClock {
public:
    platform::net::WaitResult waitReadable(int, int) override {
        m_waiting = true;
        m_release.wait(10000);
        return platform::net::WaitResult::kTimedOut;
    }
    bool waiting() const { return m_waiting; }
    void release() { m_release.set(); }

private:
    std::atomic<bool> m_waiting{false};
    platform::Event m_release{true, false};
};

TEST_F(CrawlWorker, StopWhileAFetchHangsWaitsForThatFetchOnly) {
    site.raw("/slow.html", "");
    site.server().setHandler([](const std::string&) { return testsupport::Script().hold(); });
    HeldAnswerClock clock;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        const int64_t deadline = platform::steadyMs() + 10000;
        while (!clock.waiting() && platform::steadyMs() < deadline) {
            platform::sleepMs(5);
        }
        stop = true;
        clock.release();
    });
    crawl(
        "/slow.html", 0, 100000, [&] { return !stop.load(); }, &clock);
    stopper.join();
    EXPECT_TRUE(clock.waiting());
    // The held fetch ran into the client's receive wait and let its connection go; nothing
    // was killed, and no other fetch was started.
    EXPECT_TRUE(site.server().waitForConnectionEnd(0, 10000));
    EXPECT_EQ(site.server().connectionCount(), 1u);
    EXPECT_TRUE(sink.results().empty());
}

// Through the whole crawl on a strict server: every request line is ASCII, so links with
// spaces, Hangul or the characters browsers escape reach their files; one document linked
// in three equivalent forms is fetched and listed once.
TEST_F(CrawlWorker, LinksReachAStrictServerInTheFormABrowserSends) {
    // 자료/회의 록.docx, 문서.pdf, and a|b{1}.txt.
    const std::string minutes =
        "/\xEC\x9E\x90\xEB\xA3\x8C/\xED\x9A\x8C\xEC\x9D\x98 \xEB\xA1\x9D.docx";
    const std::string paper = "/\xEB\xAC\xB8\xEC\x84\x9C.pdf";
    site.page("/", TestSite::links({minutes, paper, "/%EB%AC%B8%EC%84%9C.pdf",
                                    "/%eb%ac%b8%ec%84%9c.pdf", "/a|b{1}.txt", "SCAN0001.PDF"}));
    site.page(minutes, "doc", "application/msword");
    site.page(paper, "%PDF", "application/pdf");
    site.page("/a|b{1}.txt", "text", "text/plain");
    site.page("/SCAN0001.PDF", "%PDF", "application/pdf");
    crawl("/");
    EXPECT_EQ(site.requestLines(),
              (std::vector<std::string>{
                  "GET / HTTP/1.1",
                  "GET /%EC%9E%90%EB%A3%8C/%ED%9A%8C%EC%9D%98%20%EB%A1%9D.docx HTTP/1.1",
                  "GET /%EB%AC%B8%EC%84%9C.pdf HTTP/1.1", "GET /a%7Cb%7B1%7D.txt HTTP/1.1",
                  "GET /SCAN0001.PDF HTTP/1.1"}));
    const std::string h = "http://" + site.hostPort();
    // Names are read as the user reads them, in the program's narrow text.
    const auto ansi = [](const std::string& utf8) { return platform::utf8ToAnsi(utf8); };
    EXPECT_EQ(sink.resultLines(),
              (std::vector<std::string>{
                  h + "/%EC%9E%90%EB%A3%8C/%ED%9A%8C%EC%9D%98%20%EB%A1%9D.docx " +
                      ansi("\xED\x9A\x8C\xEC\x9D\x98 \xEB\xA1\x9D.docx") + " docx 127.0.0.1",
                  h + "/%EB%AC%B8%EC%84%9C.pdf " + ansi(paper.substr(1)) + " pdf 127.0.0.1",
                  h + "/a%7Cb%7B1%7D.txt a|b{1}.txt txt 127.0.0.1",
                  h + "/SCAN0001.PDF SCAN0001.PDF PDF 127.0.0.1"}));
    // The status line shows the address as a browser's address bar does.
    const std::vector<std::string> status = sink.status();
    EXPECT_NE(std::find(status.begin(), status.end(), kWebStatusPrefix + ansi(h + paper)),
              status.end());
}

// A download the server names in Content-Disposition is a document under that name,
// whatever its address says; a disposition naming no document changes nothing.
TEST_F(CrawlWorker, ADownloadNamedByTheServerIsListedUnderItsName) {
    site.page("/", TestSite::links({"download.do?file=3", "/file/down?id=4", "/file/down?id=5",
                                    "/view.pdf", "/page?id=6"}));
    auto download = [](const std::string& disposition) {
        return testsupport::httpResponse(
            200, "OK",
            {"Content-Type: application/octet-stream", "Content-Disposition: " + disposition}, "x");
    };
    // 보고서.hwp: as filename* in UTF-8, and as a plain name in code page 949.
    site.raw("/download.do?file=3",
             download("attachment; filename*=UTF-8''%EB%B3%B4%EA%B3%A0%EC%84%9C.hwp"));
    site.raw("/file/down?id=4", download("attachment; filename=\"\xBA\xB8\xB0\xED\xBC\xAD.HWP\""));
    site.raw("/file/down?id=5", download("attachment; filename=\"photo.jpg\""));
    site.raw("/view.pdf", download("attachment; filename=\"notes.txt\""));
    site.raw("/page?id=6", testsupport::httpResponse(404, "Not Found",
                                                     {"Content-Disposition: attachment; "
                                                      "filename=\"lost.pdf\""},
                                                     "x"));
    crawl("/");
    const std::string h = "http://" + site.hostPort();
    const std::string report = "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C";
    EXPECT_EQ(sink.resultLines(),
              (std::vector<std::string>{
                  h + "/download.do?file=3 " + platform::utf8ToAnsi(report) + ".hwp hwp 127.0.0.1",
                  h + "/file/down?id=4 " + platform::utf8ToAnsi(report) + ".HWP HWP 127.0.0.1",
                  h + "/view.pdf notes.txt txt 127.0.0.1"}));
}

// A link to a host in Hangul is looked up and asked for in the host's ASCII form.
TEST_F(CrawlWorker, AHangulHostIsReachedInItsAsciiForm) {
    const std::string port = std::to_string(site.server().port());
    // 한국.example
    site.page("/", TestSite::links({"http://\xED\x95\x9C\xEA\xB5\xAD.example:" + port + "/a.pdf"}));
    site.page("/a.pdf", "%PDF", "application/pdf");
    WebSourceSetup setup;
    setup.open({"-qlimit:100000", "-timeout:2", "-sock:1", "-seed:" + site.url("/")});
    setup.hostCache->add("xn--3e0b707e.example", inet_addr("127.0.0.1"));
    runCrawl(setup, &sink, [] { return true; });
    ASSERT_EQ(site.requests().size(), 2u);
    EXPECT_EQ(testsupport::requestHeader(site.requests()[1], "host"), "xn--3e0b707e.example");
    EXPECT_EQ(
        sink.resultLines(),
        (std::vector<std::string>{"http://xn--3e0b707e.example:" + port + "/a.pdf a.pdf pdf " +
                                  platform::utf8ToAnsi("\xED\x95\x9C\xEA\xB5\xAD.example")}));
}

// A page is read in its charset: an EUC-KR page's links in code page 949 bytes reach
// their files by the UTF-8 escapes of their names, their queries keep the page's charset;
// character references are decoded.
struct CharsetCase {
    const char* name;
    std::string contentType;
    std::string head;
};

void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.name;
}

class CrawlWorkerCharset : public CrawlWorker, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(CrawlWorkerCharset, AnEucKrPagesLinksLeadWhereABrowserGoes) {
    // 첨부/공고문.hwp and board.php?bo_table=공지&wr_id=5, written in code page 949.
    const std::string notice = "\xC3\xB7\xBA\xCE/\xB0\xF8\xB0\xED\xB9\xAE.hwp";
    const std::string board = "board.php?bo_table=\xB0\xF8\xC1\xF6&amp;wr_id=5";
    site.page("/",
              GetParam().head + "<body><a href=\"" + notice + "\">n</a><a href=\"" + board +
                  "\">b</a><a href=\"&#xBCF4;&#44256;.pdf\">r</a></body></html>",
              GetParam().contentType);
    site.page("/\xEC\xB2\xA8\xEB\xB6\x80/\xEA\xB3\xB5\xEA\xB3\xA0\xEB\xAC\xB8.hwp", "hwp",
              "application/octet-stream");
    site.page("/board.php?bo_table=%B0%F8%C1%F6&wr_id=5", "<html>post</html>");
    site.page("/\xEB\xB3\xB4\xEA\xB3\xA0.pdf", "%PDF", "application/pdf");
    crawl("/");
    EXPECT_EQ(
        site.requestLines(),
        (std::vector<std::string>{
            "GET / HTTP/1.1", "GET /%EC%B2%A8%EB%B6%80/%EA%B3%B5%EA%B3%A0%EB%AC%B8.hwp HTTP/1.1",
            "GET /board.php?bo_table=%B0%F8%C1%F6&wr_id=5 HTTP/1.1",
            "GET /%EB%B3%B4%EA%B3%A0.pdf HTTP/1.1"}));
    EXPECT_EQ(sink.results().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrawlWorkerCharset,
    ::testing::Values(CharsetCase{"Header", "text/html; charset=euc-kr", "<html><head></head>"},
                      CharsetCase{"MetaCharset", "text/html",
                                  "<html><head><meta charset=\"euc-kr\"></head>"},
                      CharsetCase{"MetaHttpEquiv", "text/html",
                                  "<html><head><meta http-equiv=\"Content-Type\" "
                                  "content=\"text/html; charset=ks_c_5601-1987\"></head>"},
                      CharsetCase{"NotUtf8", "text/html", "<html><head></head>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames and iframes are followed like links; <base href> (itself resolved against where
// the page landed) sets the base of the page's relative links; a stray '<' and an
// attribute without a value take nothing from the next link.
TEST_F(CrawlWorker, FramesBaseAndOddMarkupLeadWhereABrowserGoes) {
    site.page("/", "<html><frameset><frame src=\"menu.html\"><frame src=\"main.html\"></frameset>");
    site.page("/menu.html", "<p>1 < 2 <a href=\"a.pdf\">a</a> <a download href=\"b.hwp\">b</a>");
    site.page("/main.html",
              "<html><head><base href=\"files/\"></head><body><iframe src=\"post.html\"></iframe>"
              "<a href=\"c.txt\">c</a></body></html>");
    site.page("/a.pdf", "%PDF", "application/pdf");
    site.page("/b.hwp", "hwp", "application/octet-stream");
    site.page("/files/post.html", "<a href=\"d.zip\">d</a>");
    site.page("/files/c.txt", "c", "text/plain");
    site.page("/files/d.zip", "PK", "application/zip");
    crawl("/");
    const std::string h = "http://" + site.hostPort();
    EXPECT_EQ(sink.resultLines(),
              (std::vector<std::string>{
                  h + "/a.pdf a.pdf pdf 127.0.0.1", h + "/b.hwp b.hwp hwp 127.0.0.1",
                  h + "/files/c.txt c.txt txt 127.0.0.1", h + "/files/d.zip d.zip zip 127.0.0.1"}));
}

}  // namespace
