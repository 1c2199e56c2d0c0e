// The HTTP client against a real server: nginx on loopback serving the fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "http/HttpClient.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestPaths.h"

using namespace http;

namespace {

using testsupport::NginxServer;

// Reads the fixture as raw bytes; a file that cannot be opened gives an empty string, so a test
// comparing against it fails instead of crashing.
std::string fixture(const std::string& name) {
    std::ifstream in(testsupport::sourceDir() + "/tests/e2e/fixtures/http/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One nginx serves the whole suite, while each test gets a fresh client, cookie jar and host
// cache.
class HttpNginx : public ::testing::Test {
protected:
    // A failed start is recorded here rather than asserted, so every test then fails in SetUp with
    // the server's own reason.
    static void SetUpTestSuite() {
        NginxServer::Config c;
        c.documentRoot = testsupport::sourceDir() + "/tests/e2e/fixtures/http";
        // SSI makes nginx send the .shtml page chunked. /loop redirects to itself, /login sets a
        // cookie on its redirect, /echo returns the Cookie header it received, and /to-korean's
        // Location carries raw UTF-8 and a space.
        c.serverLines = {
            "location ~ \\.shtml$ { ssi on; }",
            "location = /old { return 301 /index.html; }",
            "location = /loop { return 302 /loop; }",
            "location = /login { add_header Set-Cookie \"sid=n1; path=/\"; return 302 /echo; }",
            "location = /echo { default_type text/plain; return 200 \"cookie=[$http_cookie]\"; }",
            "location = /to-korean { return 302 "
            "\"/\xEC\x9E\x90\xEB\xA3\x8C/\xED\x9A\x8C\xEC\x9D\x98 "
            "\xEB\xA1\x9D.docx\"; }",
        };
        s_nginx = new NginxServer(c);
        if (!s_nginx->start()) {
            s_startError = s_nginx->lastError();
        }
    }
    static void TearDownTestSuite() {
        delete s_nginx;
        s_nginx = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_nginx->running()) << s_startError; }

    std::string url(const std::string& path) const { return s_nginx->url(path); }

    static NginxServer* s_nginx;
    static std::string s_startError;
    CookieJar jar;
    HostCache cache;
    // Declared after jar and cache, so both exist before the client is built with pointers to
    // them.
    HttpClient client{&jar, &cache, 2};
};

NginxServer* HttpNginx::s_nginx = nullptr;
std::string HttpNginx::s_startError;

TEST_F(HttpNginx, PlainPageWithContentLength) {
    ASSERT_TRUE(client.fetch(Url(url("/index.html")))) << client.errorText;
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.statusCode, 200);
    EXPECT_FALSE(client.parser.chunked);
    EXPECT_EQ(client.parser.body, fixture("index.html"));
}

TEST_F(HttpNginx, ChunkedPageAssembledByTheServer) {
    ASSERT_TRUE(client.fetch(Url(url("/assembled.shtml")))) << client.errorText;
    EXPECT_TRUE(client.parser.chunked);
    std::string expected = fixture("assembled.shtml");
    // 33 is the length of the include directive, so the expected body is the file with the
    // directive swapped for part.txt's contents.
    expected.replace(expected.find("<!--# include file=\"part.txt\" -->"), 33, fixture("part.txt"));
    EXPECT_EQ(client.parser.body, expected);
}

TEST_F(HttpNginx, RedirectIsFollowed) {
    ASSERT_TRUE(client.fetch(Url(url("/old")))) << client.errorText;
    EXPECT_EQ(client.parser.body, fixture("index.html"));
    // The single 301 from /old gives two entries in the chain.
    EXPECT_EQ(client.redirectChain.size(), 2u);
}

TEST_F(HttpNginx, MissingPageIsAnHttpError) {
    EXPECT_FALSE(client.fetch(Url(url("/missing.html"))));
    EXPECT_EQ(client.errorText, "HTTP Error(Response code:404)");
    EXPECT_EQ(client.parser.statusCode, 404);
    EXPECT_NE(client.parser.body.find("404"), std::string::npos);
}

TEST_F(HttpNginx, RedirectToItselfIsALoop) {
    EXPECT_FALSE(client.fetch(Url(url("/loop"))));
    // A 302 back to /loop must be detected and reported, not followed until some limit.
    EXPECT_EQ(client.errorText, "redirection looping!!!");
}

TEST_F(HttpNginx, CookieOfARedirectReachesTheServer) {
    ASSERT_TRUE(client.fetch(Url(url("/login")))) << client.errorText;
    // The cookie set on the 302 must be stored in the jar and sent with the request to /echo.
    EXPECT_EQ(client.parser.body, "cookie=[sid=n1]");
}

TEST(HttpNginxLarge, LargeFileArrivesWhole) {
    const std::string root = testsupport::scratchDir("http-nginx-large");
    std::string big;
    // Grows the body until it holds at least 3 MiB (3u << 20 = 3,145,728 bytes).
    for (int i = 0; big.size() < (3u << 20); ++i) {
        big += "line " + std::to_string(i) + "\n";
    }
    std::ofstream(root + "/big.txt", std::ios::binary) << big;
    // Lets the server process read the scratch directory whatever user it runs as.
    std::filesystem::permissions(root, std::filesystem::perms::all);
    NginxServer::Config c;
    c.documentRoot = root;
    NginxServer nginx(c);
    ASSERT_TRUE(nginx.start()) << nginx.lastError();
    // A client with no jar and no cache still fetches.
    HttpClient client(nullptr, nullptr, 2);
    ASSERT_TRUE(client.fetch(Url(nginx.url("/big.txt")))) << client.errorText;
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.body.size(), big.size());
    // Compared with == so that a failure does not print both 3 MiB strings.
    EXPECT_TRUE(client.parser.body == big);
}

// nginx answers 400 to a space in a request target and maps escaped UTF-8 onto its files:
// a link or Location holding a space and Hangul reaches the file.
TEST_F(HttpNginx, NamesWithSpacesAndHangulReachTheirFiles) {
    // 자료/회의 록.docx
    const std::string path = "/\xEC\x9E\x90\xEB\xA3\x8C/\xED\x9A\x8C\xEC\x9D\x98 \xEB\xA1\x9D.docx";
    ASSERT_TRUE(client.fetch(Url(url(path)))) << client.errorText;
    EXPECT_EQ(client.parser.body, "minutes\n");
    // The Location holds a space and unescaped Hangul; the client has to escape them before nginx
    // will accept the request.
    ASSERT_TRUE(client.fetch(Url(url("/to-korean")))) << client.errorText;
    EXPECT_EQ(client.parser.body, "minutes\n");
    // The request that reached the file was fully percent-escaped, including the space as %20.
    EXPECT_EQ(client.finalUrl.compose(kPartRequestTarget),
              "/%EC%9E%90%EB%A3%8C/%ED%9A%8C%EC%9D%98%20%EB%A1%9D.docx");
}

}  // namespace
