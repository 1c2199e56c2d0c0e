/*
 * Tests HttpParser by feeding response text in pieces the way the receive loop does: feedBody
 * while state is 2, feedHeaders otherwise, stopping once state is 0 and finished() is true.
 * Outcome takes a snapshot of every field the tests compare, so a parse fed in cuts, byte by byte
 * or in fixed-size pieces can be checked against the parse of the whole text. Other suites cover
 * start lines, header name matching, Content-Length and chunk-size rules, caps on lines, header
 * blocks, Set-Cookie lists and reservations, the body limit with its truncated flag, interim 1xx
 * answers and reset.
 */
#include "http/HttpParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace http;

namespace {

using ::testing::ElementsAre;
using namespace std::string_literals;

// Hands one piece to the parser the way the receive loop does: by state.
void feedPiece(HttpParser& p, std::string_view piece) {
    const char* b = piece.data();
    // State 2 is the body phase. Every other state, including the idle 0 of a fresh parser, goes
    // to feedHeaders.
    if (p.state == 2) {
        p.feedBody(b, b + piece.size());
    } else {
        p.feedHeaders(b, b + piece.size());
    }
}

// Feeds text cut at the given offsets (ascending); stops, like the receive loop, when the
// parser is idle after a piece.
void feedCut(HttpParser& p, std::string_view text, const std::vector<size_t>& cuts) {
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        // cuts.size() + 1 pieces, the last ending at the text's end. For example, size 10 with
        // cuts {3, 7} gives [0,3), [3,7) and [7,10). Equal cuts give an empty piece.
        size_t to = i < cuts.size() ? cuts[i] : text.size();
        feedPiece(p, text.substr(from, to - from));
        from = to;
        // State 0 alone also describes a parser that has not started, so finished() is needed to
        // tell a completed response apart.
        if (p.state == 0 && p.finished()) {
            return;
        }
    }
}

struct Outcome {
    int32_t state, statusCode, contentLength, startLineKind;
    std::string host, location, contentType, contentDisposition, body;
    std::vector<std::string> setCookies;
    bool chunked, finished, truncated;
    std::string errorText;

    // Copies each compared field and calls finished() once, so its answer is part of the snapshot.
    explicit Outcome(const HttpParser& p)
        : state(p.state),
          statusCode(p.statusCode),
          contentLength(p.contentLength),
          startLineKind(p.startLineKind),
          host(p.host),
          location(p.location),
          contentType(p.contentType),
          contentDisposition(p.contentDisposition),
          body(p.body),
          setCookies(p.setCookies),
          chunked(p.chunked),
          finished(p.finished()),
          truncated(p.truncated),
          errorText(p.errorText) {}
    // The defaulted comparison compares every member, so any field that differs fails the check.
    bool operator==(const Outcome&) const = default;
};

Outcome parseWhole(std::string_view text) {
    HttpParser p;
    feedCut(p, text, {});
    return Outcome(p);
}

// The second size line carries an extension, ";x=1", which must be skipped.
const std::string kChunked =
    "HTTP/1.1 200 OK\r\n"
    "Transfer-Encoding: chunked\r\n"
    "Set-Cookie: a=1\r\n"
    "\r\n"
    "4\r\nabcd\r\n"
    "5;x=1\r\nefghi\r\n"
    "0\r\n\r\n";

// HTTP/1.0, Set-Cookie names in three cases, one with no space after the colon, header values with
// bytes above 0x7F, and a body whose NUL is counted in its length of 12. The s suffix keeps the
// NUL in the string.
const std::string kLength =
    "HTTP/1.0 302 Found\r\n"
    "Location: http://h/\xB9\xAE\r\n"
    "set-cookie: a=1; path=/\r\n"
    "SET-COOKIE:b=2\r\n"
    "Content-Type: application/x-hwp\r\n"
    "Content-Disposition: attachment; filename=\"\xC7\xD1.hwp\"\r\n"
    "Content-Length: 12\r\n"
    "\r\n"
    "hello\0world!"s;

// Size lines with a CR not followed by LF, junk before the digits and a long extension.
const std::string kOddChunks =
    "HTTP/1.1 404 Not Found\r\n"
    "transfer-encoding: CHUNKED\r\n"
    "\r\n"
    "1A\rX" +
    std::string(26, 'z') +
    "\r\n"
    "  0003;name=\"v\";other\r\nxyz\r\n"
    "00\r\ntrailer: ignored\r\n\r\n";

// Interim answers before the real one; their headers must not count.
const std::string kInterim =
    "HTTP/1.1 100 Continue\r\n\r\n"
    "HTTP/1.1 103 Early Hints\r\n"
    "Link: </s.css>; rel=preload\r\n"
    "Set-Cookie: hint=1\r\n"
    "Location: /elsewhere\r\n"
    "Content-Type: text/plain\r\n"
    "Transfer-Encoding: chunked\r\n"
    "\r\n"
    "HTTP/1.1 200 OK\r\n"
    "Set-Cookie: real=1\r\n"
    "Content-Length: 5\r\n"
    "\r\n"
    "hello";

class HttpParserSplit : public ::testing::TestWithParam<std::string> {};

TEST_P(HttpParserSplit, AnySingleCutGivesTheWholeResult) {
    const std::string& text = GetParam();
    Outcome whole = parseWhole(text);
    ASSERT_TRUE(whole.finished);
    ASSERT_TRUE(whole.errorText.empty());
    // Cut runs from 0 to the size inclusive: 0 sends an empty first piece, and the size sends an
    // empty last piece.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        HttpParser p;
        feedCut(p, text, {cut});
        EXPECT_EQ(Outcome(p), whole) << "cut at " << cut;
    }
}

TEST_P(HttpParserSplit, AnyTwoCutsGiveTheWholeResult) {
    const std::string& text = GetParam();
    Outcome whole = parseWhole(text);
    for (size_t a = 0; a <= text.size(); ++a) {
        // b starts at a, so equal cuts add an empty middle piece. Each fixture is parsed about
        // n²/2 times, and ASSERT stops at the first mismatch.
        for (size_t b = a; b <= text.size(); ++b) {
            HttpParser p;
            feedCut(p, text, {a, b});
            ASSERT_EQ(Outcome(p), whole) << "cuts at " << a << ", " << b;
        }
    }
}

TEST_P(HttpParserSplit, ByteByByteGivesTheWholeResult) {
    const std::string& text = GetParam();
    std::vector<size_t> cuts;
    // Cuts at 1 through size - 1 make every piece one byte.
    for (size_t i = 1; i < text.size(); ++i) {
        cuts.push_back(i);
    }
    HttpParser p;
    feedCut(p, text, cuts);
    EXPECT_EQ(Outcome(p), parseWhole(text));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HttpParserSplit,
                         ::testing::Values(kChunked, kLength, kOddChunks, kInterim));

TEST(HttpParser, FixturesDecode) {
    HttpParser p;
    feedCut(p, kChunked, {});
    EXPECT_EQ(p.body, "abcdefghi");
    EXPECT_TRUE(p.chunked);
    // After a complete chunked body the parser is idle again.
    EXPECT_EQ(p.state, 0);
    EXPECT_THAT(p.setCookies, ElementsAre("a=1"));

    // reset between fixtures lets one parser object read all four.
    p.reset();
    feedCut(p, kLength, {});
    EXPECT_EQ(p.statusCode, 302);
    EXPECT_EQ(p.location, "http://h/\xB9\xAE");
    EXPECT_THAT(p.setCookies, ElementsAre("a=1; path=/", "b=2"));
    EXPECT_EQ(p.body, std::string("hello\0world!", 12));

    p.reset();
    feedCut(p, kOddChunks, {});
    EXPECT_EQ(p.statusCode, 404);
    // Size 1A gives the 26 z's. The size line with leading spaces and zeros gives 3, and its
    // extensions are skipped. The trailer after the 00 chunk adds nothing.
    EXPECT_EQ(p.body, std::string(26, 'z') + "xyz");

    p.reset();
    feedCut(p, kInterim, {});
    EXPECT_EQ(p.statusCode, 200);
    EXPECT_THAT(p.setCookies, ElementsAre("real=1"));
    // The Location, Content-Type and chunked coding of the 103 are dropped with it.
    EXPECT_EQ(p.location, "");
    EXPECT_EQ(p.contentType, "");
    EXPECT_FALSE(p.chunked);
    EXPECT_EQ(p.body, "hello");
}

// Each interim answer is skipped whether or not the final one comes in the same piece; a
// 101 is never followed by an HTTP answer, so it is the response and ends at its blank line.
TEST(HttpParser, InterimAnswersAreSkippedUntilTheFinalOne) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 103 Early Hints\r\nSet-Cookie: hint=1\r\n\r\n");
    // After a lone interim answer the parser is back in headers, with no status and no cookies.
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.statusCode, 0);
    EXPECT_TRUE(p.setCookies.empty());
    feedPiece(p, "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 404 Not Found\r\n\r\nmissing");
    EXPECT_EQ(p.statusCode, 404);
    EXPECT_EQ(p.body, "missing");

    HttpParser upgrade;
    // The text after the 101 head is not read as a second answer.
    feedPiece(upgrade, "HTTP/1.1 101 Switching Protocols\r\n\r\nHTTP/1.1 200 OK\r\n\r\n");
    EXPECT_EQ(upgrade.statusCode, 101);
    EXPECT_TRUE(upgrade.finished());
    EXPECT_TRUE(upgrade.body.empty());
}

// Endless interim answers still count against the header block's cap.
TEST(HttpParser, InterimAnswersShareTheHeaderCap) {
    const std::string hint =
        "HTTP/1.1 103 Early Hints\r\nLink: " + std::string(1000, 'l') + "\r\n\r\n";
    HttpParser p;
    // Stops once the parser finishes or the bytes sent pass the cap; each hint is just over 1000
    // bytes.
    for (size_t sent = 0; sent <= HttpParser::kMaxHeaderBytes && !p.finished();
         sent += hint.size()) {
        feedPiece(p, hint);
    }
    EXPECT_EQ(p.errorText, HttpParser::kErrorHeaderTooLarge);
}

struct StartLineCase {
    std::string line;
    int32_t kind, status;
};

class HttpParserStartLine : public ::testing::TestWithParam<StartLineCase> {};

TEST_P(HttpParserStartLine, Reads) {
    HttpParser p;
    feedCut(p, GetParam().line + "\r\n", {});
    EXPECT_EQ(p.startLineKind, GetParam().kind);
    EXPECT_EQ(p.statusCode, GetParam().status);
    EXPECT_EQ(p.state, 1);
}

// Status lines get kind 3 in either case and even with text around "http", as in "xhttpx". The
// status is kept only when it is three digits followed by more text, so "HTTP/1.1 200" gives 0.
// GET and POST lines get kinds 1 and 2, in either case. Other lines, including an empty one and
// one that starts with bytes above 0x7F, get 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParserStartLine,
    ::testing::Values(StartLineCase{"HTTP/1.1 200 OK", 3, 200}, StartLineCase{"HTTP/1.1 200", 3, 0},
                      StartLineCase{"http/1.0 404 Not Found", 3, 404},
                      StartLineCase{"HTTP/1.1 \t 302\tFound", 3, 302},
                      StartLineCase{"HTTP/1.1 2x0 OK", 3, 0},
                      StartLineCase{"HTTP/1.1 2000 OK", 3, 0}, StartLineCase{"Server: x", 4, 0},
                      StartLineCase{"GET / HTTP/1.1", 1, 0},
                      StartLineCase{"post /form HTTP/1.1", 2, 0},
                      StartLineCase{"xhttpx 301 Moved", 3, 301}, StartLineCase{"", 4, 0},
                      StartLineCase{"\xC7\xD1 200 x", 4, 0}));

TEST(HttpParser, HeadersAfterMissingStatusLineAreStillRead) {
    HttpParser p;
    feedCut(p, "Server: x\r\nLocation: /y\r\n\r\n", {});
    EXPECT_EQ(p.startLineKind, 4);
    EXPECT_EQ(p.statusCode, 0);
    EXPECT_EQ(p.location, "/y");
    // Unframed: the body runs until the peer closes.
    EXPECT_EQ(p.state, 2);
}

struct HeaderCase {
    std::string line;
    std::string host, location;
    bool chunked;
    int32_t contentLength;
};

class HttpParserHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HttpParserHeader, Reads) {
    HttpParser p;
    feedCut(p, "HTTP/1.1 200 OK\r\n" + GetParam().line + "\r\n", {});
    EXPECT_EQ(p.host, GetParam().host);
    EXPECT_EQ(p.location, GetParam().location);
    EXPECT_EQ(p.chunked, GetParam().chunked);
    EXPECT_EQ(p.contentLength, GetParam().contentLength);
    EXPECT_FALSE(p.failed());
}

// Header names match in any case but need the '-' exactly. In the value, leading spaces and colons
// are skipped, a tab is kept, and a CR ends it. A name that only begins with "Host" still sets
// host. chunked counts only as the whole value. Content-Length skips blanks and '+', stops at the
// first non-digit, caps at 2147483647, and takes -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParserHeader,
    ::testing::Values(HeaderCase{"Location:http://h/x", "", "http://h/x", false, 0},
                      HeaderCase{"LOCATION:   http://h/x", "", "http://h/x", false, 0},
                      HeaderCase{"Location: :: x ", "", "x ", false, 0},
                      HeaderCase{"Location:\thttp://h/x", "", "\thttp://h/x", false, 0},
                      HeaderCase{"Location:", "", "", false, 0},
                      HeaderCase{"Location", "", "", false, 0},
                      HeaderCase{"Hostname: x", "name: x", "", false, 0},
                      HeaderCase{"host: a\rb", "a", "", false, 0},
                      HeaderCase{"Transfer-Encoding: Chunked", "", "", true, 0},
                      HeaderCase{"Transfer-Encoding: gzip, chunked", "", "", false, 0},
                      HeaderCase{"Content-Length: 42", "", "", false, 42},
                      HeaderCase{"cOnTeNt-LeNgTh: 42", "", "", false, 42},
                      HeaderCase{"Content_Length: 42", "", "", false, 0},
                      HeaderCase{"Content\rLength: 42", "", "", false, 0},
                      HeaderCase{"Content-Lengt: 42", "", "", false, 0},
                      HeaderCase{"TRANSFER-ENCODING: chunked", "", "", true, 0},
                      HeaderCase{"Transfer\rEncoding: chunked", "", "", false, 0},
                      HeaderCase{"Content-Length: \t+7x", "", "", false, 7},
                      HeaderCase{"Content-Length: 2147483647", "", "", false, 2147483647},
                      HeaderCase{"Content-Length: 4294967296", "", "", false, 2147483647},
                      HeaderCase{"Content-Length: -1", "", "", false, -1},
                      HeaderCase{"X-Location: y", "", "", false, 0}));

struct ContentHeaderCase {
    std::string lines;
    std::string type, disposition;
    int32_t contentLength;
};

class HttpParserContentHeaders : public ::testing::TestWithParam<ContentHeaderCase> {};

// Content-Type and Content-Disposition share their first letters with Content-Length and
// with each other; each is kept apart, the last of a name winning.
TEST_P(HttpParserContentHeaders, Reads) {
    HttpParser p;
    feedCut(p, "HTTP/1.1 200 OK\r\n" + GetParam().lines + "\r\n", {});
    EXPECT_EQ(p.contentType, GetParam().type);
    EXPECT_EQ(p.contentDisposition, GetParam().disposition);
    EXPECT_EQ(p.contentLength, GetParam().contentLength);
    EXPECT_FALSE(p.failed());
}

// Names that only start like these, such as Content-Typ or Content-Encoding, set nothing; the
// later of two Content-Type lines wins even with Content-Length between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParserContentHeaders,
    ::testing::Values(
        ContentHeaderCase{"Content-Type: text/html; charset=euc-kr\r\n",
                          "text/html; charset=euc-kr", "", 0},
        ContentHeaderCase{"content-disposition: attachment; filename=\"a.hwp\"\r\n", "",
                          "attachment; filename=\"a.hwp\"", 0},
        ContentHeaderCase{"CONTENT-TYPE:text/plain\r\nContent-Length: 3\r\n"
                          "Content-Type: application/pdf\r\n",
                          "application/pdf", "", 3},
        ContentHeaderCase{"Content-Disposition: inline\r\nContent-Disposition: attachment\r\n", "",
                          "attachment", 0},
        ContentHeaderCase{"Content-Typ: x\r\nContent-Encoding: gzip\r\n", "", "", 0}));

TEST(HttpParser, LaterLocationReplacesEarlier) {
    HttpParser p;
    feedCut(p, "HTTP/1.1 301 M\r\nLocation: /a\r\nLocation: /b\r\n\r\n", {});
    EXPECT_EQ(p.location, "/b");
}

TEST(HttpParser, ContentLengthInTwoPieces) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab");
    EXPECT_EQ(p.state, 2);
    feedPiece(p, "cde");
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.body, "abcde");
}

// Bytes past the length are dropped, and the parser goes idle.
TEST(HttpParser, BytesPastContentLengthAreNotKept) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef");
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.body, "abc");
}

// Neither Content-Length nor chunked: the body runs until the peer closes the connection.
TEST(HttpParser, UnframedBodyRunsUntilThePeerCloses) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\n\r\n0123456789");
    EXPECT_EQ(p.state, 2);
    // An unframed body stays in state 2; only the caller learns that the peer closed.
    feedPiece(p, "later");
    EXPECT_EQ(p.state, 2);
    EXPECT_FALSE(p.finished());
    EXPECT_EQ(p.body, "0123456789later");
}

TEST(HttpParser, ZeroContentLengthEndsAtTheBlankLine) {
    HttpParser p;
    // stray is dropped: a zero length ends the response at the blank line.
    feedPiece(p, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nstray");
    EXPECT_EQ(p.state, 0);
    EXPECT_TRUE(p.finished());
    EXPECT_EQ(p.body, "");
}

// A header block that arrives in two writes, the first ending on a line's CR LF, must not
// read as a complete response.
TEST(HttpParser, StaysInHeadersUntilTheBlankLine) {
    HttpParser p;
    // State 1 is the header phase; a header line ending on its CR LF does not end the block.
    feedPiece(p, "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(p.state, 1);
    feedPiece(p, "Content-Length: 2\r\n");
    EXPECT_EQ(p.state, 1);
    feedPiece(p, "\r\nok");
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.body, "ok");
}

TEST(HttpParser, NoContentAndNotModifiedEndAtTheBlankLine) {
    for (const char* status : {"204 No Content", "304 Not Modified", "101 Switching"}) {
        HttpParser p;
        feedPiece(p, std::string("HTTP/1.1 ") + status +
                         "\r\nContent-Length: 120\r\nTransfer-Encoding: chunked\r\n\r\n");
        EXPECT_EQ(p.state, 0) << status;
        EXPECT_TRUE(p.finished());
        EXPECT_TRUE(p.body.empty());
    }
}

TEST(HttpParser, ChunkSizeCaseDoesNotMatter) {
    const std::string body(26, 'q');
    HttpParser upper, lower;
    feedCut(upper,
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1A\r\n" + body + "\r\n0\r\n", {});
    feedCut(lower,
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n" + body + "\r\n0\r\n", {});
    EXPECT_EQ(upper.body, body);
    EXPECT_EQ(Outcome(upper), Outcome(lower));
}

TEST(HttpParser, ChunkSizeLineHeldAcrossPieces) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n1");
    // -1 while the size line is still incomplete. lineBuffer keeps the partial line, CR included,
    // across pieces until its LF arrives. Then hex 10 is 16, and "0123" uses 4 of it, leaving 12.
    EXPECT_EQ(p.chunkRemaining, -1);
    EXPECT_EQ(p.chunkState, 1);
    EXPECT_EQ(p.lineBuffer, "1");
    feedPiece(p, "0;e\r");
    EXPECT_EQ(p.lineBuffer, "10;e\r");
    feedPiece(p, "\n0123");
    EXPECT_EQ(p.chunkRemaining, 12);
    EXPECT_TRUE(p.lineBuffer.empty());
}

struct FailureCase {
    std::string response;
    const char* error;
};

class HttpParserFailure : public ::testing::TestWithParam<FailureCase> {};

// An absurd size fails the response at once instead of wrapping, allocating or looping.
TEST_P(HttpParserFailure, FailsWithErrorText) {
    HttpParser p;
    feedCut(p, GetParam().response, {});
    EXPECT_EQ(p.errorText, GetParam().error);
    EXPECT_EQ(p.state, 0);
    EXPECT_TRUE(p.finished());
    // Whatever size was declared, the body never reserves much beyond kMaxReserve.
    EXPECT_LE(p.body.capacity(), HttpParser::kMaxReserve + 64);
    // Nothing more is taken after a failure.
    feedPiece(p, "more bytes\r\n\r\n");
    EXPECT_EQ(p.errorText, GetParam().error);
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Content-Length values that are empty, no number, or a '-' followed by a space fail. Chunk sizes
// of 80000000 (2^31), nine hex digits, or a long run of f's after a good chunk fail, as does a
// size line with an extension of kMaxLineBytes. A header line that long fails as line too long,
// whether or not its end arrived.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParserFailure,
    ::testing::Values(
        FailureCase{"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n",
                    HttpParser::kErrorBadContentLength},
        FailureCase{"HTTP/1.1 200 OK\r\nContent-Length: - 5\r\n\r\n",
                    HttpParser::kErrorBadContentLength},
        FailureCase{"HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n",
                    HttpParser::kErrorBadContentLength},
        FailureCase{kChunkedHead + "80000000\r\n", HttpParser::kErrorBadChunkSize},
        FailureCase{kChunkedHead + "100000000\r\nx", HttpParser::kErrorBadChunkSize},
        FailureCase{kChunkedHead + "1\r\nx\r\nffffffffffffffff0\r\n",
                    HttpParser::kErrorBadChunkSize},
        FailureCase{kChunkedHead + "5;" + std::string(HttpParser::kMaxLineBytes, 'e') + "\r\n",
                    HttpParser::kErrorBadChunkSize},
        FailureCase{"HTTP/1.1 200 OK\r\nX: " + std::string(HttpParser::kMaxLineBytes, 'v') + "\r\n",
                    HttpParser::kErrorLineTooLong},
        FailureCase{"HTTP/1.1 200 OK\r\nX: " + std::string(HttpParser::kMaxLineBytes * 2, 'v'),
                    HttpParser::kErrorLineTooLong}));

TEST(HttpParser, LongestAllowedLineIsRead) {
    // "Location: " is 10 bytes, so the line without its CR LF is exactly kMaxLineBytes long.
    const std::string value(HttpParser::kMaxLineBytes - 10, 'v');
    HttpParser p;
    feedCut(p, "HTTP/1.1 301 M\r\nLocation: " + value + "\r\n\r\n", {});
    EXPECT_FALSE(p.failed());
    EXPECT_EQ(p.location, value);
}

TEST(HttpParser, HeaderBlockIsCapped) {
    std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\n");
    // Each filler line is 1012 bytes (10 + 1000 + 2); the loop stops once the parser finishes or
    // the cap is passed.
    for (size_t sent = 0; sent <= HttpParser::kMaxHeaderBytes && !p.finished();
         sent += line.size()) {
        feedPiece(p, line);
    }
    EXPECT_EQ(p.errorText, HttpParser::kErrorHeaderTooLarge);
    EXPECT_EQ(p.state, 0);
}

TEST(HttpParser, SetCookieListIsCapped) {
    std::string response = "HTTP/1.1 200 OK\r\n";
    for (size_t i = 0; i < HttpParser::kMaxSetCookies + 10; ++i) {
        response += "Set-Cookie: c" + std::to_string(i) + "=1\r\n";
    }
    HttpParser p;
    feedCut(p, response + "\r\n", {});
    // Set-Cookie lines past the cap are dropped without an error, keeping the first ones.
    ASSERT_EQ(p.setCookies.size(), HttpParser::kMaxSetCookies);
    EXPECT_EQ(p.setCookies.front(), "c0=1");
    EXPECT_EQ(p.setCookies.back(), "c" + std::to_string(HttpParser::kMaxSetCookies - 1) + "=1");
    EXPECT_FALSE(p.failed());
}

struct LimitCase {
    std::string response;
    std::vector<size_t> cuts;
};

class HttpParserBodyLimit : public ::testing::TestWithParam<LimitCase> {};

// Past the body limit the body stops growing and the response counts as complete.
TEST_P(HttpParserBodyLimit, StopsAtLimit) {
    HttpParser p;
    p.bodyLimit = 8;
    feedCut(p, GetParam().response, GetParam().cuts);
    EXPECT_EQ(p.body, "01234567");
    EXPECT_TRUE(p.truncated);
    EXPECT_EQ(p.state, 0);
    EXPECT_FALSE(p.failed());
}

// Each response declares or carries more than 8 body bytes, and some are cut. The chunked case
// reaches 8 from 6 bytes of the first chunk and 2 of the second; 7fffffff (2^31 - 1) is an
// accepted chunk size, unlike 80000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParserBodyLimit,
    ::testing::Values(
        LimitCase{"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789", {}},
        LimitCase{"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789", {40, 45}},
        LimitCase{"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n0123456789", {40, 45}},
        // Lengths past 31 bits are read like any body past the limit.
        LimitCase{"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n0123456789", {}},
        LimitCase{"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n0123456789",
                  {50, 52}},
        LimitCase{"HTTP/1.1 200 OK\r\n\r\n0123456789", {20, 22}},
        LimitCase{kChunkedHead + "6\r\n012345\r\n6\r\n6789ab\r\n0\r\n\r\n", {}},
        LimitCase{kChunkedHead + "7fffffff\r\n0123456789", {55}},
        LimitCase{"HTTP/1.1 200 OK\r\n\r\n0123456789", {}}));

// A body of exactly the limit is whole, so truncated stays false.
TEST(HttpParser, BodyAtExactlyTheLimitIsNotTruncated) {
    HttpParser p;
    p.bodyLimit = 4;
    feedCut(p, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd", {});
    EXPECT_EQ(p.body, "abcd");
    EXPECT_FALSE(p.truncated);
    EXPECT_EQ(p.state, 0);
}

TEST(HttpParser, HugeContentLengthReservesBoundedRoom) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nab");
    EXPECT_EQ(p.state, 2);
    EXPECT_LE(p.body.capacity(), HttpParser::kMaxReserve + 64);
    EXPECT_EQ(p.body, "ab");
}

TEST(HttpParser, NegativeContentLengthReadsUntilThePeerStops) {
    HttpParser p;
    feedPiece(p, "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nab");
    feedPiece(p, "cd");
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.body, "abcd");
}

TEST(HttpParser, ResetForgetsTheResponseButKeepsTheLimit) {
    HttpParser p;
    p.bodyLimit = 100;
    feedCut(p, kLength, {});
    p.reset();
    // After reset every compared field equals that of a fresh parser.
    EXPECT_EQ(Outcome(p), Outcome(HttpParser()));
    // bodyLimit is the one setting that survives reset.
    EXPECT_EQ(p.bodyLimit, 100u);
    feedCut(p, kChunked, {});
    EXPECT_EQ(p.body, "abcdefghi");
}

TEST(HttpParser, ConstructedStateIsIdle) {
    HttpParser p;
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.chunkState, 0);
    EXPECT_EQ(p.statusCode, 0);
    EXPECT_EQ(p.contentLength, 0);
    EXPECT_EQ(p.chunkRemaining, 0);
    EXPECT_EQ(p.startLineKind, 0);
    EXPECT_FALSE(p.chunked);
    EXPECT_FALSE(p.finished());
    EXPECT_EQ(p.bodyLimit, HttpParser::kDefaultBodyLimit);
}

// Feeds text in pieces of pieceSize, as the receive loop gets them.
void feedInPieces(HttpParser& p, std::string_view text, size_t pieceSize) {
    std::vector<size_t> cuts;
    // For a 10-byte text with pieceSize 4, the cuts are 4 and 8, giving pieces of 4, 4 and 2.
    for (size_t at = pieceSize; at < text.size(); at += pieceSize) {
        cuts.push_back(at);
    }
    feedCut(p, text, cuts);
}

struct ReceivedCase {
    const char* name;
    std::string response;
    size_t bodyLimit;
};

// Makes gtest print a case by its name instead of the response bytes.
void PrintTo(const ReceivedCase& c, std::ostream* out) {
    *out << c.name;
}

class HttpParserReceived : public ::testing::TestWithParam<ReceivedCase> {};

// Whatever the piece size, the framing, the limit and the end of the response are where
// they are when the response comes whole.
TEST_P(HttpParserReceived, AnyPieceSizeGivesWhatTheWholeGives) {
    const ReceivedCase& c = GetParam();
    HttpParser fed;
    fed.bodyLimit = c.bodyLimit;
    // The reference parse gets the whole text in one piece, with the same limit.
    feedCut(fed, c.response, {});
    // Every piece size from 1 byte to the whole text.
    for (size_t pieceSize = 1; pieceSize <= c.response.size(); ++pieceSize) {
        HttpParser p;
        p.bodyLimit = c.bodyLimit;
        feedInPieces(p, c.response, pieceSize);
        ASSERT_EQ(Outcome(p), Outcome(fed)) << "pieces of " << pieceSize;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParserReceived,
    ::testing::Values(
        ReceivedCase{"length", kLength, HttpParser::kDefaultBodyLimit},
        ReceivedCase{"chunked", kChunked, HttpParser::kDefaultBodyLimit},
        ReceivedCase{"odd_chunks", kOddChunks, HttpParser::kDefaultBodyLimit},
        ReceivedCase{"interim", kInterim, HttpParser::kDefaultBodyLimit},
        ReceivedCase{"unframed", "HTTP/1.1 200 OK\r\n\r\n0123456789abcdef",
                     HttpParser::kDefaultBodyLimit},
        // Bytes past the length belong to no body, even when they come in the same read.
        ReceivedCase{"past_the_length",
                     "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789HTTP/1.1 200",
                     HttpParser::kDefaultBodyLimit},
        ReceivedCase{"length_past_the_limit",
                     "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789abcdefghij", 8},
        ReceivedCase{"length_at_the_limit", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n01234567",
                     8},
        ReceivedCase{"unframed_past_the_limit", "HTTP/1.1 200 OK\r\n\r\n0123456789abc", 8},
        ReceivedCase{"chunks_past_the_limit",
                     kChunkedHead + "6\r\n012345\r\n6\r\n6789ab\r\n0\r\n\r\n", 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpParser, EmptyPieceChangesNothing) {
    HttpParser p;
    // After an empty piece a fresh parser is still idle and not finished.
    feedPiece(p, "");
    EXPECT_EQ(p.state, 0);
    EXPECT_FALSE(p.finished());
}

}  // namespace
