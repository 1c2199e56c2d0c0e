#include "http/Transport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstring>

#include "http/tests/SimulatedClock.h"
#include "tests/support/LoopbackServer.h"

using namespace http;

namespace {

using platform::net::WaitResult;
using testsupport::FullBacklog;
using testsupport::LoopbackServer;
using testsupport::RefusedPort;
using testsupport::Script;

platform::net::Endpoint loopback(uint16_t port, const char* host = "127.0.0.1") {
    platform::net::Endpoint e;
    HostCache cache;
    EXPECT_TRUE(cache.lookup(host, e.address));
    e.port = port;
    return e;
}

TEST(ResolveAddress, FillsTheEndpointOrNamesTheFailure) {
    HostCache cache([](const std::string& host, uint32_t& a) {
        a = 0x0100007f;
        return host == "known";
    });
    platform::net::Endpoint e;
    std::string error;
    EXPECT_TRUE(resolveAddress(&cache, Url("http://known:8080/"), e, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(e.port, 8080);
    EXPECT_EQ(e.address, 0x0100007fu);

    EXPECT_FALSE(resolveAddress(&cache, Url("http://unknown/"), e, error));
    EXPECT_EQ(error, "fail to query DNS server");

    error.clear();
    EXPECT_FALSE(resolveAddress(&cache, Url("http:x"), e, error));
    EXPECT_EQ(error, "fail to query DNS server");

    error.clear();
    EXPECT_FALSE(resolveAddress(&cache, Url("http://known:0/"), e, error));
    EXPECT_EQ(error, "fail to connect");

    error.clear();
    EXPECT_TRUE(resolveAddress(nullptr, Url("http://127.0.0.2/"), e, error));
    EXPECT_EQ(e.port, 80);
}

TEST(ConnectWithTimeout, ConnectsInBlockingMode) {
    LoopbackServer server("127.0.0.2");
    ASSERT_TRUE(server.start()) << server.lastError();
    std::string error;
    platform::net::Socket s = connectWithTimeout(loopback(server.port(), "127.0.0.2"), 2000, error);
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(error, "");
    EXPECT_EQ(fcntl(s.fd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(ConnectWithTimeout, RefusedPortFailsQuietlyAndAtOnce) {
    RefusedPort refused;
    ASSERT_NE(refused.port(), 0);
    std::string error;
    SimulatedClock clock;
    platform::net::Socket s = connectWithTimeout(loopback(refused.port()), 2000, error, clock);
    EXPECT_FALSE(s.valid());
    EXPECT_EQ(error, "");
    // The refusal ended it, not the wait: no time went by.
    EXPECT_EQ(clock.timedOutWaits(), 0u);
    EXPECT_EQ(clock.nowMs(), 0);
}

TEST(ConnectWithTimeout, UnansweredConnectGivesUpAfterTheWait) {
    FullBacklog backlog;
    if (!backlog.ready()) {
        GTEST_SKIP() << "could not fill the accept queue";
    }
    std::string error;
    SimulatedClock clock;
    clock.writeAnswers = 0;
    platform::net::Socket s = connectWithTimeout(loopback(backlog.port()), 2000, error, clock);
    EXPECT_FALSE(s.valid());
    EXPECT_EQ(error, "");
    ASSERT_EQ(clock.waits.size(), 1u);
    EXPECT_FALSE(clock.waits[0].read);
    EXPECT_EQ(clock.waits[0].ms, 2000);
    EXPECT_EQ(clock.nowMs(), 2000);
}

TEST(ConnectWithTimeoutDeathTest, NoDescriptorLeftIsNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const platform::net::Endpoint to = loopback(80);
    // In a child process: lower the descriptor limit to the lowest free one.
    EXPECT_EXIT(
        {
            const int lowest = dup(0);
            close(lowest);
            rlimit r{};
            getrlimit(RLIMIT_NOFILE, &r);
            r.rlim_cur = static_cast<rlim_t>(lowest);
            setrlimit(RLIMIT_NOFILE, &r);
            std::string error;
            platform::net::Socket s = connectWithTimeout(to, 100, error);
            std::exit(!s.valid() && error == "fail to create socket" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct ReceiveCase {
    const char* name;
    Script script;
    int status;
    const char* body;
    const char* error;
    // Read waits the peer answers before it falls silent; -1: it never does.
    int answers = -1;
};

class ReceiveResponse : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(ReceiveResponse, FeedsTheParserUntilTheEnd) {
    const ReceiveCase& c = GetParam();
    LoopbackServer server;
    server.enqueue(c.script);
    ASSERT_TRUE(server.start()) << server.lastError();
    std::string error;
    platform::net::Socket s = connectWithTimeout(loopback(server.port()), 2000, error);
    ASSERT_TRUE(s.valid());
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    platform::net::sendAll(s.fd(), request.data(), request.size());
    HttpParser parser;
    parser.body = "left over";
    SimulatedClock clock;
    clock.readAnswers = c.answers;
    receiveResponse(s.fd(), parser, 3000, 60000, error, clock);
    EXPECT_EQ(parser.statusCode, c.status);
    EXPECT_EQ(parser.body.size(), strlen(c.body));
    EXPECT_TRUE(parser.body == c.body) << parser.body.substr(0, 100);
    EXPECT_EQ(error, c.error);
}

const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";

// Bodies long enough for reads of more than one socket buffer, with no byte repeating
// at a short distance, so that a piece out of place shows.
std::string longBody(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>((x >> 24) | 1);  // never NUL: the cases' bodies are C texts
    }
    return s;
}
const std::string kLongBody = longBody(300000);
const std::string kLongHead =
    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLongBody.size()) + "\r\n\r\n";
// The long body in three chunks, sent in pieces cut inside the chunks and their size lines.
const std::string kLongChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n186a0\r\n" +
                                 kLongBody.substr(0, 100000) + "\r\n30d40\r\n" +
                                 kLongBody.substr(100000) + "\r\n0\r\n\r\n";
std::vector<std::string> cutEvery(const std::string& s, size_t n) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < s.size(); at += n) {
        pieces.push_back(s.substr(at, n));
    }
    return pieces;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveResponse,
    ::testing::Values(
        ReceiveCase{"whole", Script().send(kHead + "hello").hold(), 200, "hello", ""},
        ReceiveCase{"split",
                    Script()
                        .sendPieces({"HTTP/1.1 20", "0 OK\r", "\nContent-Len", "gth: 5\r\n\r",
                                     "\nhe", "llo"})
                        .hold(),
                    200, "hello", ""},
        ReceiveCase{"chunked",
                    Script()
                        .sendPieces({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                     "4\r\nabcd\r", "\n5;x=1\r\nefghi\r\n", "0\r\n\r\n"})
                        .hold(),
                    200, "abcdefghi", ""},
        // Without framing the body is what came with the header block.
        ReceiveCase{"unframed", Script().send("HTTP/1.1 200 OK\r\n\r\n0123456789").close(), 200,
                    "0123456789", ""},
        ReceiveCase{"closed before the body ends", Script().send(kHead + "he").close(), 200, "he",
                    ""},
        ReceiveCase{"closed before anything", Script().close(), 0, "", ""},
        ReceiveCase{"reset mid-body", Script().send(kHead + "he").pause(50).reset(), 200, "he",
                    "connection closed!!!"},
        // The head and "he" go out in one segment, so one wait answers them.
        ReceiveCase{"silent after the head", Script().send(kHead + "he").hold(), 200, "he",
                    "time out!!!", 1},
        ReceiveCase{"silent peer", Script().hold(), 0, "", "time out!!!", 0},
        // Reads that take part of the body, all of it, or it and bytes after it.
        ReceiveCase{"long body",
                    Script().sendPieces(cutEvery(kLongHead + kLongBody, 70001), 5).hold(), 200,
                    kLongBody.c_str(), ""},
        ReceiveCase{
            "long body and more",
            Script().send(kLongHead).pause(20).send(kLongBody + "HTTP/1.1 200 OK\r\n").hold(), 200,
            kLongBody.c_str(), ""},
        ReceiveCase{"long chunked body",
                    Script().sendPieces(cutEvery(kLongChunked, 99999), 5).hold(), 200,
                    kLongBody.c_str(), ""},
        ReceiveCase{
            "long unframed body",
            Script().sendPieces(cutEvery("HTTP/1.1 200 OK\r\n\r\n" + kLongBody, 65536), 5).close(),
            200, kLongBody.c_str(), ""}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return n;
    });

// Each wait starts afresh, so a peer that answers within every wait keeps the exchange
// going past the length of one; the deadline still ends it.
TEST(ReceiveResponseDeadline, DrippingPeerStopsAtTheDeadline) {
    LoopbackServer server;
    server.enqueue(Script()
                       .send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")
                       .drip(std::string(100, 'x'), 50));
    ASSERT_TRUE(server.start());
    std::string error;
    platform::net::Socket s = connectWithTimeout(loopback(server.port()), 2000, error);
    ASSERT_TRUE(s.valid());
    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    platform::net::sendAll(s.fd(), request.data(), request.size());
    HttpParser parser;
    SimulatedClock clock;
    clock.answerMs = 1000;  // a piece a second, within every 3 s wait
    receiveResponse(s.fd(), parser, 3000, 5500, error, clock);
    EXPECT_EQ(error, "time out!!!");
    EXPECT_EQ(parser.statusCode, 200);
    EXPECT_GT(parser.body.size(), 0u);
    EXPECT_LT(parser.body.size(), 100u);
    // Each wait lasts 3 s or what is left before the deadline; the piece due after the
    // last half second never counts.
    std::vector<std::pair<int, WaitResult>> waits;
    for (const SimulatedClock::Wait& w : clock.waits) {
        waits.emplace_back(w.ms, w.result);
    }
    const std::vector<std::pair<int, WaitResult>> expected{
        {3000, WaitResult::kReady}, {3000, WaitResult::kReady}, {3000, WaitResult::kReady},
        {2500, WaitResult::kReady}, {1500, WaitResult::kReady}, {500, WaitResult::kTimedOut}};
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(clock.nowMs(), 5500);
}

}  // namespace
