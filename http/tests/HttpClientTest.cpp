/*
 * Drives HttpClient against a LoopbackServer that plays scripted byte sequences. Each test then
 * checks the exact request bytes the server recorded and the client's parser fields, errorText,
 * redirectChain and finalUrl. The fixture starts the server in SetUp and gives a CookieJar and a
 * HostCache to a client built with 2 as its third argument; some tests build their own client with
 * a null jar and cache. Timing tests put a SimulatedClock into client.waits.clock. The clock's
 * recorded waits (duration, read or write, result) and its virtual time show the 2 s connect wait,
 * the 3 s read wait and the one-minute fetch deadline.
 */
#include "http/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "http/tests/SimulatedClock.h"
#include "tests/support/LoopbackServer.h"

using namespace http;

namespace {

using testsupport::FullBacklog;
using testsupport::httpResponse;
using testsupport::LoopbackServer;
using testsupport::RefusedPort;
using testsupport::Script;

// The request text buildRequest must produce, with a fixed header order, User-Agent "test",
// Accept-Language "ko", and a Cookie header that is present even when the cookie text is empty.
std::string expectedRequest(const std::string& target, const std::string& host,
                            const std::string& cookie = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: test\r\nAccept: */*\r\nAccept-Language: ko\r\nCookie: " + cookie +
           "\r\n\r\n";
}

// One full response, built by httpResponse from status, reason, extra header lines and body, and
// sent in a single send step of the script.
Script page(int status, const std::string& reason, const std::string& body,
            std::vector<std::string> headers = {}) {
    return Script().send(httpResponse(status, reason, headers, body));
}

class HttpClientTest : public ::testing::Test {
protected:
    // The assertion ends the test when the server cannot listen, and prints the server's own error
    // text.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }

    std::string url(const std::string& path) const { return server.url(path); }

    LoopbackServer server;
    CookieJar jar;
    HostCache cache;
    // Members are built in declaration order, so jar and cache already exist when the client takes
    // their addresses.
    HttpClient client{&jar, &cache, 2};
};

TEST(BuildRequest, WritesTheRequestTextByteForByte) {
    EXPECT_EQ(buildRequest("/a?b=1", "h", "x=1; y=2"), expectedRequest("/a?b=1", "h", "x=1; y=2"));
    // An empty target goes out as "/", and an empty cookie text still gives an empty Cookie
    // header.
    EXPECT_EQ(buildRequest("", "h", ""), expectedRequest("/", "h"));
}

TEST_F(HttpClientTest, SendsTheExactRequestAndKeepsTheResponse) {
    server.enqueue(page(200, "OK", "<html>hi</html>"));
    EXPECT_TRUE(client.fetch(Url(url("/p;x?a=1#top"))));
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.statusCode, 200);
    EXPECT_EQ(client.parser.body, "<html>hi</html>");
    // The fragment "#top" is dropped from the target while ";x" and the query stay. Host is the
    // bare address, without the server's port.
    EXPECT_EQ(server.request(0), expectedRequest("/p;x?a=1", "127.0.0.1"));
}

TEST_F(HttpClientTest, HostHeaderCarriesNoPortAndTheCacheNamesTheAddress) {
    // The name maps straight to the loopback address, so the system resolver is never asked; the
    // port in the URL is the server's own.
    cache.add("www.example.test", inet_addr("127.0.0.1"));
    server.enqueue(page(200, "OK", "x"));
    server.enqueue(page(200, "OK", "x"));
    EXPECT_TRUE(
        client.fetch(Url("http://www.example.test:" + std::to_string(server.port()) + "/doc.d/")));
    EXPECT_TRUE(client.fetch(Url("http://www.example.test:" + std::to_string(server.port()))));
    EXPECT_EQ(server.request(0), expectedRequest("/doc.d/", "www.example.test"));
    // A URL with no path is requested as "/".
    EXPECT_EQ(server.request(1), expectedRequest("/", "www.example.test"));
}

TEST(HttpClientAddress, ReachesServersOnOtherLoopbackAddresses) {
    LoopbackServer other("127.0.0.2");
    ASSERT_TRUE(other.start());
    other.enqueue(page(200, "OK", "two"));
    // With a null jar and cache the client still reaches a numeric host, and still sends the empty
    // Cookie header.
    HttpClient client(nullptr, nullptr, 2);
    EXPECT_TRUE(client.fetch(Url(other.url("/"))));
    EXPECT_EQ(client.parser.body, "two");
    EXPECT_EQ(other.request(0), expectedRequest("/", "127.0.0.2"));
}

struct StatusCase {
    int status;
    bool result;
    const char* error;
};

// The fixture supplies the running server; the parameter supplies the status, the expected fetch
// result and the expected errorText.
class HttpClientStatus : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpClientStatus, JudgesTheStatus) {
    const StatusCase& c = GetParam();
    server.enqueue(page(c.status, "X", "body of the answer"));
    EXPECT_EQ(client.fetch(Url(url("/"))), c.result);
    EXPECT_EQ(client.errorText, c.error);
    EXPECT_EQ(client.parser.statusCode, c.status);
    // 1xx, 204 and 304 carry no body: what the server sends after their head is not read.
    const bool bodiless = c.status == 101 || c.status == 204 || c.status == 304;
    EXPECT_EQ(client.parser.body, bodiless ? "" : "body of the answer");
}

// 2xx statuses succeed with no error text. 304 and 399 fail with errorText left empty. 404, 500
// and 101 fail with "HTTP Error(Response code:N)".
INSTANTIATE_TEST_SUITE_P(Cases, HttpClientStatus,
                         ::testing::Values(StatusCase{200, true, ""}, StatusCase{204, true, ""},
                                           StatusCase{299, true, ""}, StatusCase{304, false, ""},
                                           StatusCase{399, false, ""},
                                           StatusCase{404, false, "HTTP Error(Response code:404)"},
                                           StatusCase{500, false, "HTTP Error(Response code:500)"},
                                           StatusCase{101, false,
                                                      "HTTP Error(Response code:101)"}));

// Each hop opens its own connection, so one fetch here makes two connections.
TEST_F(HttpClientTest, FollowsARedirectOnANewConnection) {
    server.enqueue(page(301, "Moved", "", {"Location: /new"}));
    server.enqueue(page(200, "OK", "new page"));
    Url asked(url("/old"));
    EXPECT_TRUE(client.fetch(asked));
    EXPECT_EQ(client.parser.body, "new page");
    EXPECT_EQ(server.connectionCount(), 2u);
    EXPECT_EQ(server.request(1), expectedRequest("/new", "127.0.0.1"));
    // The Url passed in is left as asked. The chain holds both the start URL and the target, two
    // entries in all.
    EXPECT_EQ(asked.path, "/old");
    EXPECT_EQ(client.redirectChain.size(), 2u);
    EXPECT_EQ(client.redirectChain.count(url("/new")), 1u);
}

// A server answers a folder asked without its '/' by redirecting to it; a '.' in the
// folder's name must not make the client ask without the '/' again.
TEST_F(HttpClientTest, FolderWithADotIsReachedThroughItsRedirect) {
    server.enqueue(page(301, "Moved", "", {"Location: /v1.2/"}));
    server.enqueue(page(200, "OK", "folder"));
    EXPECT_TRUE(client.fetch(Url(url("/v1.2")))) << client.errorText;
    EXPECT_EQ(client.parser.body, "folder");
    // The second request asks for the Location as sent, with its trailing '/'.
    EXPECT_EQ(server.request(1), expectedRequest("/v1.2/", "127.0.0.1"));
}

TEST_F(HttpClientTest, RedirectResultIsThatOfTheLastResponse) {
    // An absolute Location is followed the same way as a relative one.
    server.enqueue(page(302, "Found", "", {"Location: " + url("/gone")}));
    server.enqueue(page(404, "Not Found", "missing"));
    EXPECT_FALSE(client.fetch(Url(url("/a"))));
    EXPECT_EQ(client.errorText, "HTTP Error(Response code:404)");
    // Result, error text and body all come from the final 404, not from the 302 before it.
    EXPECT_EQ(client.parser.body, "missing");
}

TEST_F(HttpClientTest, RedirectBackToAnEarlierUrlIsALoop) {
    server.enqueue(page(302, "Found", "", {"Location: /self"}));
    // A Location naming the URL just asked is seen as a loop before any second connection is made.
    EXPECT_FALSE(client.fetch(Url(url("/self"))));
    EXPECT_EQ(client.errorText, "redirection looping!!!");
    EXPECT_EQ(server.connectionCount(), 1u);

    server.enqueue(page(302, "Found", "", {"Location: /b"}));
    server.enqueue(page(302, "Found", "", {"Location: /c"}));
    server.enqueue(page(302, "Found", "", {"Location: /a"}));
    EXPECT_FALSE(client.fetch(Url(url("/a"))));
    EXPECT_EQ(client.errorText, "redirection looping!!!");
    // Four connections: one from the first fetch, then /a, /b and /c of this one. The Location
    // back to /a is refused without connecting, and statusCode keeps that last 302.
    EXPECT_EQ(server.connectionCount(), 4u);
    EXPECT_EQ(client.parser.statusCode, 302);
}

TEST_F(HttpClientTest, EndlessNewRedirectsAreCapped) {
    // Every answer sends the client one level deeper: /r, /rr, /rrr, ...
    server.setHandler([&](const std::string& request) {
        return page(302, "Found", "", {"Location: " + testsupport::requestTarget(request) + "r"});
    });
    // With kMaxRedirects = N the server sees N + 1 requests: the first plus N followed redirects.
    // Since the first target is /r, the last target is "/" followed by N + 1 r's.
    EXPECT_FALSE(client.fetch(Url(url("/r"))));
    EXPECT_EQ(client.errorText, "too many redirections!!!");
    EXPECT_EQ(server.connectionCount(), static_cast<size_t>(HttpClient::kMaxRedirects) + 1);
    EXPECT_EQ(testsupport::requestTarget(server.request(HttpClient::kMaxRedirects)),
              "/" + std::string(HttpClient::kMaxRedirects + 1, 'r'));
    // The header name is given in lower case, while expectedRequest writes it as "User-Agent".
    EXPECT_EQ(testsupport::requestHeader(server.request(0), "user-agent"), "test");
}

TEST_F(HttpClientTest, CookiesOfARedirectGoWithTheRedirectedRequest) {
    // The 302 sets sid before redirecting, and the redirected request must already carry it.
    server.enqueue(page(302, "Found", "", {"Set-Cookie: sid=42; path=/", "Location: /next"}));
    server.enqueue(page(200, "OK", "x", {"Set-Cookie: b=2"}));
    server.enqueue(page(200, "OK", "y"));
    EXPECT_TRUE(client.fetch(Url(url("/first"))));
    EXPECT_EQ(server.request(0), expectedRequest("/first", "127.0.0.1"));
    EXPECT_EQ(server.request(1), expectedRequest("/next", "127.0.0.1", "sid=42"));
    EXPECT_TRUE(client.fetch(Url(url("/next/page"))));
    // The later fetch carries both the cookie set by the 302 and the one set by the 200, with b=2
    // listed before sid=42.
    EXPECT_EQ(server.request(2), expectedRequest("/next/page", "127.0.0.1", "b=2; sid=42"));
}

// Line breaks and NUL in a path go out escaped, so they cannot split the request; a host
// holding them is no name and is refused before connecting.
TEST_F(HttpClientTest, UrlThatWouldSplitTheRequestNeverSplitsIt) {
    // The path is set directly on the parsed Url, so the control bytes reach the client as they
    // stand.
    const struct {
        std::string path, target;
    } cases[] = {{"/a\r\nX-Evil: 1", "/a%0D%0AX-Evil:%201"},
                 {"/a\nb", "/a%0Ab"},
                 {std::string("/a\0b", 4), "/a%00b"}};
    for (const auto& c : cases) {
        server.enqueue(page(200, "OK", "x"));
        Url u(url("/"));
        u.path = c.path;
        EXPECT_TRUE(client.fetch(u));
        EXPECT_EQ(server.request(server.connectionCount() - 1),
                  expectedRequest(c.target, "127.0.0.1"));
    }
    Url u(url("/"));
    u.host = "127.0.0.1\r\nX-Evil: 1";
    EXPECT_FALSE(client.fetch(u));
    EXPECT_EQ(client.errorText, "invalid URL!!!");
    // The three connections are those of the three path cases; the bad host added none.
    EXPECT_EQ(server.connectionCount(), 3u);
}

// What a browser sends for a link or a Location holding a space or bytes outside ASCII:
// every request line is plain ASCII.
TEST_F(HttpClientTest, RequestTargetsAndFollowedLocationsAreAscii) {
    // 자료/회의 록.docx, then a Location in raw UTF-8 (문서.pdf) and one in code page 949.
    server.enqueue(page(302, "Found", "", {"Location: /\xEB\xAC\xB8\xEC\x84\x9C.pdf?a=b c"}));
    // This Location holds '|' and bytes above 0x7F; each of them must go out as %XX with uppercase
    // hex.
    server.enqueue(page(302, "Found", "", {"Location: /\xB9\xAE\xBC\xAD|.hwp"}));
    server.enqueue(page(200, "OK", "doc"));
    EXPECT_TRUE(client.fetch(
        Url(url("/\xEC\x9E\x90\xEB\xA3\x8C/\xED\x9A\x8C\xEC\x9D\x98 \xEB\xA1\x9D.docx"))));
    EXPECT_EQ(testsupport::requestTarget(server.request(0)),
              "/%EC%9E%90%EB%A3%8C/%ED%9A%8C%EC%9D%98%20%EB%A1%9D.docx");
    EXPECT_EQ(testsupport::requestTarget(server.request(1)), "/%EB%AC%B8%EC%84%9C.pdf?a=b%20c");
    EXPECT_EQ(testsupport::requestTarget(server.request(2)), "/%B9%AE%BC%AD%7C.hwp");
    // finalUrl holds the escaped form of the last Location, not its raw bytes.
    EXPECT_EQ(client.finalUrl.compose(kPartAll), url("/%B9%AE%BC%AD%7C.hwp"));
}

// A host in Hangul is looked up and named in the Host header in its ASCII form.
TEST_F(HttpClientTest, HangulHostIsLookedUpAndSentInAscii) {
    // Only the ASCII form is in the cache, and the fetch must reach the loopback server through
    // it.
    cache.add("xn--3e0b707e.example", inet_addr("127.0.0.1"));
    server.enqueue(page(200, "OK", "x"));
    EXPECT_TRUE(client.fetch(
        Url("http://\xED\x95\x9C\xEA\xB5\xAD.example:" + std::to_string(server.port()) + "/")))
        << client.errorText;
    EXPECT_EQ(server.request(0), expectedRequest("/", "xn--3e0b707e.example"));
}

TEST_F(HttpClientTest, EmptyUrlDoesNothingAndKeepsTheLastError) {
    server.enqueue(page(404, "Not Found", "x"));
    EXPECT_FALSE(client.fetch(Url(url("/"))));
    // An empty Url fails at once: no connection is made, and errorText and redirectChain still
    // hold the previous fetch's values.
    EXPECT_FALSE(client.fetch(Url()));
    EXPECT_EQ(client.errorText, "HTTP Error(Response code:404)");
    EXPECT_EQ(client.redirectChain.size(), 1u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(HttpClientHost, EmptyHostFailsWithoutTheResolver) {
    int calls = 0;
    HostCache cache([&](const std::string&, uint32_t&) {
        ++calls;
        return true;
    });
    HttpClient client(nullptr, &cache, 2);
    // "http:/x" leaves the host empty. The fetch reports a DNS failure without calling the
    // resolver.
    EXPECT_FALSE(client.fetch(Url("http:/x")));
    EXPECT_EQ(client.errorText, "fail to query DNS server");
    EXPECT_EQ(calls, 0);
}

// A head with neither Content-Length nor Transfer-Encoding, so the body runs until the server
// closes.
const std::string kUnframedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

class HttpClientCloseDelimited : public HttpClientTest,
                                 public ::testing::WithParamInterface<Script> {};

// Without Content-Length or chunked coding the page is everything up to the server's close,
// however it is cut and however late the rest comes.
TEST_P(HttpClientCloseDelimited, ReadsTheBodyUntilThePeerCloses) {
    server.enqueue(GetParam());
    EXPECT_TRUE(client.fetch(Url(url("/"))));
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.body, "<a href=one>1</a><a href=two>2</a>");
    EXPECT_FALSE(client.parser.truncated);
}

// Three timings: a 300 ms pause mid-body; cuts inside the status line's CR LF and inside an
// attribute, sent with sendPieces; and a 200 ms pause before the body, which is then sent by drip.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientCloseDelimited,
    ::testing::Values(
        Script().send(kUnframedHead + "<a href=one>1</a>").pause(300).send("<a href=two>2</a>"),
        Script().sendPieces({"HTTP/1.1 200 OK\r", "\nContent-Type: text/html\r\n\r\n<a hr",
                             "ef=one>1</a><a href=two>2</a>"},
                            100),
        Script().send(kUnframedHead).pause(200).drip("<a href=one>1</a><a href=two>2</a>", 5)));

TEST_F(HttpClientTest, CloseDelimitedBodyStopsAtTheLimit) {
    client.parser.bodyLimit = 10;
    // hold keeps the connection open, so the fetch can end only at the limit of 10: the 7 bytes of
    // the first send and 3 of the next 6.
    server.enqueue(Script().send(kUnframedHead + "0123456").pause(100).send("789abc").hold());
    EXPECT_TRUE(client.fetch(Url(url("/"))));
    EXPECT_EQ(client.parser.body, "0123456789");
    EXPECT_TRUE(client.parser.truncated);
    EXPECT_EQ(client.errorText, "");
}

struct BodilessCase {
    std::string head;
    bool result;
};

class HttpClientBodiless : public HttpClientTest,
                           public ::testing::WithParamInterface<BodilessCase> {};

// These end at their blank line even when the server keeps the connection open: a wait for
// a body would end in the receive time-out instead.
TEST_P(HttpClientBodiless, EndsAtTheBlankLine) {
    client.waits.receiveMs = 10000;
    // The head ends in one CR LF; the added one makes the blank line.
    server.enqueue(Script().send(GetParam().head + "\r\n").hold());
    EXPECT_EQ(client.fetch(Url(url("/"))), GetParam().result);
    EXPECT_EQ(client.parser.body, "");
    EXPECT_TRUE(client.parser.finished());
}

// 204 succeeds, while 304 and 101 fail; all three end at their blank line.
INSTANTIATE_TEST_SUITE_P(Cases, HttpClientBodiless,
                         ::testing::Values(BodilessCase{"HTTP/1.1 204 No Content\r\n", true},
                                           BodilessCase{"HTTP/1.1 304 Not Modified\r\n", false},
                                           BodilessCase{"HTTP/1.1 101 Switching\r\n", false}));

// An Early Hints answer before the page: its status, cookie and Location play no part.
TEST_F(HttpClientTest, InterimAnswersAreSkipped) {
    server.enqueue(Script()
                       .send("HTTP/1.1 103 Early Hints\r\nLink: </s.css>; rel=preload\r\n"
                             "Set-Cookie: hint=1\r\nLocation: /elsewhere\r\n\r\n")
                       .pause(100)
                       .sendPieces({"HTTP/1.1 200 OK\r\nSet-Cookie: real=1\r\n", "Content-Le",
                                    "ngth: 4\r\n\r\npage"}));
    EXPECT_TRUE(client.fetch(Url(url("/"))));
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.statusCode, 200);
    EXPECT_EQ(client.parser.body, "page");
    EXPECT_EQ(server.connectionCount(), 1u);
    // Only real=1 reached the jar; the 103's hint=1 was not stored.
    EXPECT_EQ(jar.headerFor(Url(url("/"))), "real=1");
}

TEST_F(HttpClientTest, HugeContentLengthIsReadToTheLimit) {
    client.parser.bodyLimit = 64;
    // 4294967296 is 2^32, past any 32-bit length. Of the 100 bytes sent, only 64 are kept, the
    // limit.
    server.enqueue(Script().send("HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n" +
                                 std::string(100, 'd')));
    EXPECT_TRUE(client.fetch(Url(url("/big.pdf"))));
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.body, std::string(64, 'd'));
    EXPECT_TRUE(client.parser.truncated);
}

TEST_F(HttpClientTest, ContentLengthThatIsNoNumberFailsTheFetch) {
    server.enqueue(Script().send("HTTP/1.1 200 OK\r\nContent-Length: lots\r\n\r\nbody"));
    EXPECT_FALSE(client.fetch(Url(url("/"))));
    // A bad Content-Length fails the whole fetch, and errorText carries the parser's own error
    // text.
    EXPECT_EQ(client.errorText, HttpParser::kErrorBadContentLength);
}

TEST_F(HttpClientTest, BrokenFramingFailsTheFetch) {
    server.enqueue(
        Script().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "fffffffff\r\nx"));
    EXPECT_FALSE(client.fetch(Url(url("/"))));
    EXPECT_EQ(client.errorText, HttpParser::kErrorBadChunkSize);
}

TEST_F(HttpClientTest, SuccessWithACutBodyKeepsTheTransportText) {
    SimulatedClock clock;
    clock.readAnswers = 1;  // the head and "abc" come in one segment, then nothing
    client.waits.clock = &clock;
    server.enqueue(Script().send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc").hold());
    EXPECT_TRUE(client.fetch(Url(url("/"))));
    // The fetch still counts as success because a 200 head arrived; the time-out only sets
    // errorText, and the partial body is kept.
    EXPECT_EQ(client.errorText, "time out!!!");
    EXPECT_EQ(client.parser.body, "abc");
}

// A body that keeps coming, each piece within the 3 s wait, is read to its end however
// long it takes in all, up to the fetch's own deadline.
TEST_F(HttpClientTest, TricklingBodyRestartsTheWaitEachTime) {
    SimulatedClock clock;
    // Each simulated wait is answered after 2500 ms, inside the 3000 ms read wait.
    clock.answerMs = 2500;
    client.waits.clock = &clock;
    server.enqueue(Script()
                       .send("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n")
                       .drip(std::string(20, 'x'), 5));
    EXPECT_TRUE(client.fetch(Url(url("/"))));
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.body, std::string(20, 'x'));
    // Every piece had a fresh 3 s wait: one wait for the whole body would have run out.
    for (const SimulatedClock::Wait& w : clock.waits) {
        // Read waits last 3000 ms and write waits 2000 ms.
        EXPECT_EQ(w.ms, w.read ? 3000 : 2000);
        EXPECT_EQ(w.result, platform::net::WaitResult::kReady);
    }
}

TEST_F(HttpClientTest, OneFetchHasAnOverallDeadline) {
    SimulatedClock clock;
    // At 2.5 s per answered wait, 1000 bytes dripped in small pieces need far more than a minute
    // of simulated time, so the deadline cuts the body short.
    clock.answerMs = 2500;
    client.waits.clock = &clock;
    server.enqueue(Script()
                       .send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n")
                       .drip(std::string(1000, 'x'), 5));
    // Still true: the 200 head arrived. Only errorText reports the time-out.
    EXPECT_TRUE(client.fetch(Url(url("/"))));
    EXPECT_EQ(client.errorText, "time out!!!");
    EXPECT_GT(client.parser.body.size(), 0u);
    EXPECT_LT(client.parser.body.size(), 1000u);
    // Every 3 s wait was answered; only the last, cut to what was left of the minute, ran out.
    EXPECT_EQ(clock.nowMs(), 60000);
    EXPECT_EQ(clock.timedOutWaits(), 1u);
    EXPECT_LT(clock.waits.back().ms, 3000);
}

TEST_F(HttpClientTest, SilentServerTimesOutAfterThreeSeconds) {
    SimulatedClock clock;
    clock.readAnswers = 0;
    client.waits.clock = &clock;
    server.enqueue(Script().hold());
    EXPECT_FALSE(client.fetch(Url(url("/"))));
    // No status line arrived, so the code stays 0 and the fetch fails with response code 0.
    EXPECT_EQ(client.errorText, "HTTP Error(Response code:0)");
    ASSERT_FALSE(clock.waits.empty());
    EXPECT_TRUE(clock.waits.back().read);
    EXPECT_EQ(clock.waits.back().ms, 3000);
    // Simulated time moved only by the single 3000 ms read wait.
    EXPECT_EQ(clock.nowMs(), 3000);
    // Recorded in full once the server has seen the client go.
    ASSERT_TRUE(server.waitForConnectionEnd(0, 10000));
    EXPECT_EQ(server.request(0), expectedRequest("/", "127.0.0.1"));
}

TEST(HttpClientConnect, RefusedConnectFailsQuietly) {
    // A port where connect is refused at once.
    RefusedPort refused;
    HttpClient client(nullptr, nullptr, 2);
    SimulatedClock clock;
    client.waits.clock = &clock;
    EXPECT_FALSE(client.fetch(Url("http://127.0.0.1:" + std::to_string(refused.port()) + "/")));
    // A connect failure leaves errorText empty.
    EXPECT_EQ(client.errorText, "");
    // Ended by the refusal, not by the connect wait running out.
    EXPECT_EQ(clock.timedOutWaits(), 0u);
    EXPECT_EQ(clock.nowMs(), 0);
}

TEST(HttpClientConnect, UnansweredConnectFailsQuietlyAfterTwoSeconds) {
    // Fills a listener's accept queue so that a new connect stays unanswered; the test is skipped
    // when the queue cannot be filled.
    FullBacklog backlog;
    if (!backlog.ready()) {
        GTEST_SKIP() << "could not fill the accept queue";
    }
    HttpClient client(nullptr, nullptr, 2);
    SimulatedClock clock;
    // The clock answers no write wait, so the connect wait runs its full length.
    clock.writeAnswers = 0;
    client.waits.clock = &clock;
    EXPECT_FALSE(client.fetch(Url("http://127.0.0.1:" + std::to_string(backlog.port()) + "/")));
    EXPECT_EQ(client.errorText, "");
    ASSERT_EQ(clock.waits.size(), 1u);
    EXPECT_FALSE(clock.waits[0].read);
    // The single wait is the 2000 ms write wait of the connect.
    EXPECT_EQ(clock.waits[0].ms, 2000);
    EXPECT_EQ(clock.nowMs(), 2000);
}

}  // namespace
