// https against a real server: nginx on loopback with certificates of a test authority made
// for this run, trusted through SSL_CERT_FILE for these tests alone.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "http/HttpClient.h"
#include "http/tests/SimulatedClock.h"
#include "tests/e2e/fixtures/web/WebFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestCa.h"
#include "tests/support/TestPaths.h"

using namespace http;

namespace {

using testsupport::NginxServer;
using testsupport::TestCa;

// Root of the http fixtures under the source tree; plain and TLS servers serve it unless given
// another root.
std::string httpRoot() {
    return testsupport::sourceDir() + "/tests/e2e/fixtures/http";
}

// Builds an unstarted nginx config for one loopback address with the issued certificate and key;
// serverLines go into its server block, and the caller must start() it and check lastError().
std::unique_ptr<NginxServer> tlsServer(const std::string& address, const TestCa::Issued& cert,
                                       std::vector<std::string> serverLines = {},
                                       const std::string& root = httpRoot()) {
    NginxServer::Config c;
    c.documentRoot = root;
    c.address = address;
    c.tlsCertificate = cert.certificate;
    c.tlsKey = cert.key;
    c.serverLines = std::move(serverLines);
    return std::make_unique<NginxServer>(c);
}

class HttpsNginx : public ::testing::Test {
protected:
    // Runs once for the suite. Any failure in making certificates or starting servers is kept in
    // s_startError and setup stops there, so SetUp then fails each test with that reason.
    static void SetUpTestSuite() {
        s_dir = testsupport::scratchDir("https-nginx");
        std::filesystem::create_directories(s_dir + "/no-certs");
        s_ca = new TestCa(s_dir);
        // The site certificate is kept in the static s_siteCert because later tests start further
        // servers with it; the other three are only needed for their one server each.
        TestCa::Issued& site = s_siteCert;
        TestCa::Issued expired, other, self;
        if (!s_ca->create() ||
            !s_ca->issue("site", "DNS:site.test,IP:127.0.0.2", TestCa::Validity::kCurrent, site) ||
            !s_ca->issue("expired", "DNS:site.test", TestCa::Validity::kExpired, expired) ||
            !s_ca->issue("other", "DNS:other.test", TestCa::Validity::kCurrent, other) ||
            !s_ca->selfSigned("self", "DNS:site.test", self)) {
            s_startError = s_ca->lastError();
            return;
        }
        // Plain http on 127.0.0.1, for redirects and the plain server on an https port.
        NginxServer::Config plain;
        plain.documentRoot = httpRoot();
        // Each TLS server sits on its own loopback address, so fetchFrom can point site.test at
        // any of them while every certificate is still checked against that one name.
        s_plain = new NginxServer(plain);
        s_site = tlsServer("127.0.0.2", site).release();
        s_expired = tlsServer("127.0.0.3", expired).release();
        s_other = tlsServer("127.0.0.4", other).release();
        s_self = tlsServer("127.0.0.5", self).release();
        for (NginxServer* s : {s_plain, s_site, s_expired, s_other, s_self}) {
            if (!s->start()) {
                s_startError = s->lastError();
                return;
            }
        }
    }
    // The pointers may still be null if setup stopped early; deleting null is a no-op.
    static void TearDownTestSuite() {
        for (NginxServer* s : {s_plain, s_site, s_expired, s_other, s_self}) {
            delete s;
        }
        s_plain = s_site = s_expired = s_other = s_self = nullptr;
        delete s_ca;
        s_ca = nullptr;
    }

    // setenv with overwrite 1 replaces any outside value. The empty no-certs directory as
    // SSL_CERT_DIR keeps OpenSSL from finding the system's authorities there.
    void SetUp() override {
        ASSERT_TRUE(s_startError.empty()) << s_startError;
        // The test authority alone is trusted, and only while this test runs.
        setenv("SSL_CERT_FILE", s_ca->certificateFile().c_str(), 1);
        setenv("SSL_CERT_DIR", (s_dir + "/no-certs").c_str(), 1);
        // site.test resolves through the host cache, not DNS; by default it points at the
        // valid-certificate server.
        cache.add("site.test", inet_addr("127.0.0.2"));
    }
    // Unsetting after each test lets later tests, and NoTrustNoPage, start from no trust.
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        unsetenv("SSL_CERT_DIR");
    }

    // https://site.test:<port of server> + path, the name every certificate is made for.
    static std::string siteUrl(const NginxServer* server, const std::string& path) {
        return "https://site.test:" + std::to_string(server->port()) + path;
    }
    bool fetchFrom(NginxServer* server, const std::string& path) {
        cache.add("site.test", inet_addr(server->address().c_str()));
        return client.fetch(Url(siteUrl(server, path)));
    }

public:
    static std::string s_dir, s_startError;
    static TestCa* s_ca;
    static TestCa::Issued s_siteCert;
    static NginxServer *s_plain, *s_site, *s_expired, *s_other, *s_self;
    CookieJar jar;
    HostCache cache;
    HttpClient client{&jar, &cache, 2};
};

// Static members need these definitions outside the class; the pointers start null.
std::string HttpsNginx::s_dir, HttpsNginx::s_startError;
TestCa* HttpsNginx::s_ca = nullptr;
TestCa::Issued HttpsNginx::s_siteCert;
NginxServer *HttpsNginx::s_plain = nullptr, *HttpsNginx::s_site = nullptr,
            *HttpsNginx::s_expired = nullptr, *HttpsNginx::s_other = nullptr,
            *HttpsNginx::s_self = nullptr;

TEST_F(HttpsNginx, PageArrivesOverVerifiedTls) {
    ASSERT_TRUE(fetchFrom(s_site, "/index.html")) << client.errorText;
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.body, webfixture::readFile(httpRoot() + "/index.html"));
    // A numeric address is checked against the certificate's address entry.
    HttpClient byAddress(nullptr, nullptr, 2);
    EXPECT_TRUE(byAddress.fetch(Url(s_site->url("/index.html")))) << byAddress.errorText;
}

TEST_F(HttpsNginx, ChunkedPageOverTls) {
    ASSERT_TRUE(fetchFrom(s_site, "/assembled.shtml")) << client.errorText;
    EXPECT_EQ(client.parser.statusCode, 200);
}

// Megabytes over TLS, the records' bytes read straight into the body.
TEST_F(HttpsNginx, LargeFileArrivesWholeOverTls) {
    const std::string root = testsupport::scratchDir("https-nginx-large");
    std::string big;
    // 3u << 20 is 3,145,728 bytes; each line is the 3-byte character, a space, the digits and a
    // newline, and the loop stops at the first line that reaches that size.
    for (int i = 0; big.size() < (3u << 20); ++i) {
        big += "\xEC\xA4\x84 " + std::to_string(i) + "\n";  // "줄 " and a number
    }
    std::ofstream(root + "/big.txt", std::ios::binary) << big;
    // Opens the scratch directory so the nginx worker can read it.
    std::filesystem::permissions(root, std::filesystem::perms::all);
    const std::unique_ptr<NginxServer> server = tlsServer("127.0.0.6", s_siteCert, {}, root);
    ASSERT_TRUE(server->start()) << server->lastError();
    ASSERT_TRUE(fetchFrom(server.get(), "/big.txt")) << client.errorText;
    EXPECT_EQ(client.errorText, "");
    EXPECT_EQ(client.parser.body.size(), big.size());
    // A plain boolean check, so a mismatch does not print megabytes of body.
    EXPECT_TRUE(client.parser.body == big);
}

// server holds the address of a static pointer, not the pointer itself, because these values are
// built before SetUpTestSuite assigns the servers; the test reads it only when it runs.
struct RefusalCase {
    const char* name;
    NginxServer** server;
    const char* error;
};

// Lets gtest print a case by its name.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpsRefusal : public HttpsNginx, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HttpsRefusal, IsRefusedWithItsReasonAndNoPage) {
    EXPECT_FALSE(fetchFrom(*GetParam().server, "/index.html"));
    EXPECT_EQ(client.errorText, GetParam().error);
    // Status 0 and an empty body show nothing from the server reached the parser.
    EXPECT_EQ(client.parser.statusCode, 0);
    EXPECT_EQ(client.parser.body, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpsRefusal,
    ::testing::Values(
        RefusalCase{"Expired", &HttpsNginx::s_expired,
                    "certificate verify failed: certificate has expired"},
        RefusalCase{"OtherHost", &HttpsNginx::s_other,
                    "certificate verify failed: hostname mismatch"},
        RefusalCase{"SelfSigned", &HttpsNginx::s_self,
                    "certificate verify failed: self-signed certificate"},
        // A plain-http server on the https port answers the greeting with its own text.
        RefusalCase{"PlainHttp", &HttpsNginx::s_plain,
                    "TLS handshake failed: wrong version number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpsNginx, NoTrustNoPage) {
    // SSL_CERT_DIR still points at the empty directory, so no authority at all is trusted; only
    // the prefix is checked, not the library's reason text.
    unsetenv("SSL_CERT_FILE");
    EXPECT_FALSE(fetchFrom(s_site, "/index.html"));
    EXPECT_EQ(client.errorText.rfind("certificate verify failed: ", 0), 0u) << client.errorText;
}

TEST_F(HttpsNginx, StalledHandshakeTimesOut) {
    testsupport::LoopbackServer silent("127.0.0.2");
    ASSERT_TRUE(silent.start());
    silent.enqueue(testsupport::Script().dontReadRequest().hold());
    // Waits go through the simulated clock, so the 3000 ms receive wait runs out without real
    // sleeping and the clock ends at 3000.
    SimulatedClock clock;
    clock.readAnswers = 0;
    client.waits.clock = &clock;
    EXPECT_FALSE(client.fetch(Url("https://site.test:" + std::to_string(silent.port()) + "/")));
    EXPECT_EQ(client.errorText, "time out!!!");
    // The wait for the server's hello was the receive wait, and it ran out once.
    ASSERT_FALSE(clock.waits.empty());
    EXPECT_TRUE(clock.waits.back().read);
    EXPECT_EQ(clock.waits.back().ms, 3000);
    EXPECT_EQ(clock.timedOutWaits(), 1u);
    EXPECT_EQ(clock.nowMs(), 3000);
}

TEST_F(HttpsNginx, RedirectsCrossSchemesBothWays) {
    // http to https: the plain server sends the client to the TLS one.
    NginxServer::Config up;
    up.documentRoot = httpRoot();
    // The redirector takes the default address; its targets use site.test, which the cache still
    // maps to 127.0.0.2.
    up.serverLines = {"location = /up { return 301 " + siteUrl(s_site, "/index.html") + "; }",
                      "location = /down { return 302 " + siteUrl(s_site, "/back") + "; }"};
    NginxServer redirector(up);
    ASSERT_TRUE(redirector.start()) << redirector.lastError();
    ASSERT_TRUE(client.fetch(Url(redirector.url("/up")))) << client.errorText;
    EXPECT_EQ(client.parser.body, webfixture::readFile(httpRoot() + "/index.html"));
    // The chain holds whole URLs, so the https target appears once under its full text.
    EXPECT_EQ(client.redirectChain.count(siteUrl(s_site, "/index.html")), 1u);
    // https to http and back to where it began is a loop, told apart by the whole text.
    NginxServer::Config down;
    down.documentRoot = httpRoot();
    down.tlsCertificate = s_dir + "/site.crt";
    down.tlsKey = s_dir + "/site.key";
    down.address = "127.0.0.2";
    down.serverLines = {"location = /down { return 302 " + redirector.url("/index.html") + "; }"};
    NginxServer tlsRedirector(down);
    ASSERT_TRUE(tlsRedirector.start()) << tlsRedirector.lastError();
    ASSERT_TRUE(client.fetch(Url(siteUrl(&tlsRedirector, "/down")))) << client.errorText;
    EXPECT_EQ(client.parser.body, webfixture::readFile(httpRoot() + "/index.html"));
    EXPECT_EQ(client.redirectChain.count(redirector.url("/index.html")), 1u);
}

TEST_F(HttpsNginx, SecureCookieGoesOnlyOverHttps) {
    NginxServer::Config c;
    c.documentRoot = httpRoot();
    c.address = "127.0.0.2";
    c.tlsCertificate = s_dir + "/site.crt";
    c.tlsKey = s_dir + "/site.key";
    // /login sets a Secure cookie and redirects by bare path to /echo on the same server; /echo
    // answers with the Cookie header it received.
    c.serverLines = {
        "location = /login { add_header Set-Cookie \"s=1; path=/; Secure\"; return 302 /echo; }",
        "location = /echo { default_type text/plain; return 200 \"cookie=[$http_cookie]\"; }"};
    NginxServer secure(c);
    ASSERT_TRUE(secure.start()) << secure.lastError();
    ASSERT_TRUE(client.fetch(Url(siteUrl(&secure, "/login")))) << client.errorText;
    EXPECT_EQ(client.parser.body, "cookie=[s=1]");
    // The same host over plain http does not get it.
    NginxServer::Config p;
    p.documentRoot = httpRoot();
    p.address = "127.0.0.2";
    // Only the echo location is reused, on the same address but another port; the client's jar
    // still holds s=1 for site.test.
    p.serverLines = {c.serverLines[1]};
    NginxServer plain(p);
    ASSERT_TRUE(plain.start()) << plain.lastError();
    ASSERT_TRUE(client.fetch(Url("http://site.test:" + std::to_string(plain.port()) + "/echo")));
    EXPECT_EQ(client.parser.body, "cookie=[]");
}

// The crawl tool run on the fixture site, its output lines as a set with the site's root
// URL (by default the seed's) written as ROOT.
std::multiset<std::string> crawl(const std::string& seed, const std::string& env,
                                 const std::string& scratchName, std::string root = {}) {
    // The command's env prefix sets variables for the crawler alone; timeout 120 bounds a hung
    // crawl, and system returns 0 only when the crawler exits 0 in time.
    const std::string dir = testsupport::scratchDir(scratchName);
    const std::string command = env + " timeout 120 " + testsupport::programDir() +
                                "/trawlix-crawl -seed:" + seed + " -qlimit:1000 >" + dir +
                                "/out 2>" + dir + "/err";
    EXPECT_EQ(std::system(command.c_str()), 0) << webfixture::readFile(dir + "/err");
    std::multiset<std::string> lines;
    std::string out = webfixture::readFile(dir + "/out");
    if (root.empty()) {
        root = seed.substr(0, seed.find('/', seed.find("//") + 2));
    }
    // Every occurrence becomes ROOT so output from servers on different ports and schemes can
    // compare equal.
    for (size_t at = out.find(root); at != std::string::npos; at = out.find(root, at)) {
        out.replace(at, root.size(), "ROOT");
    }
    size_t start = 0;
    // Text after the last newline is dropped; a multiset keeps repeated lines and ignores their
    // order.
    for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
        lines.insert(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST_F(HttpsNginx, CrawlOverHttpsFindsWhatHttpFinds) {
    // Nothing in the test process trusts the authority; only the crawler's own environment below
    // does.
    unsetenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_DIR");
    auto plainSite = webfixture::siteServer("127.0.0.2");
    ASSERT_TRUE(plainSite->start()) << plainSite->lastError();
    NginxServer::Config c;
    c.documentRoot = webfixture::fixtureDir() + "/site";
    c.address = "127.0.0.2";
    c.tlsCertificate = s_dir + "/site.crt";
    c.tlsKey = s_dir + "/site.key";
    // With absolute_redirect off the Location is a bare path, which the crawler resolves against
    // the https URL it fetched.
    c.serverLines = {"absolute_redirect off;",
                     "location = /moved.html { return 301 /landing.html; }"};
    NginxServer tlsSite(c);
    ASSERT_TRUE(tlsSite.start()) << tlsSite.lastError();

    const auto overHttp = crawl(plainSite->url("/"), "", "https-crawl-http");
    // Only the crawler's own environment trusts the test authority.
    const std::string trust =
        "SSL_CERT_FILE=" + s_ca->certificateFile() + " SSL_CERT_DIR=" + s_dir + "/no-certs";
    const auto overHttps = crawl(tlsSite.url("/"), trust, "https-crawl-https");
    // More than five lines, so equality is not met by two empty or tiny outputs.
    EXPECT_GT(overHttp.size(), 5u);
    EXPECT_EQ(overHttps, overHttp);
    // An http seed that the site sends to https: the crawl goes on where it landed.
    NginxServer::Config up;
    up.documentRoot = webfixture::fixtureDir() + "/site";
    up.address = "127.0.0.2";
    // Sends every request to the TLS site with its path kept; the root passed below is the https
    // one, because the output names the site where the crawl landed.
    up.serverLines = {"return 301 " + tlsSite.url("") + "$request_uri;"};
    NginxServer upgrade(up);
    ASSERT_TRUE(upgrade.start()) << upgrade.lastError();
    EXPECT_EQ(crawl(upgrade.url("/"), trust, "https-crawl-upgrade", tlsSite.url("")), overHttp);
    // Without that trust the site gives nothing.
    const std::string dir = testsupport::scratchDir("https-crawl-untrusted");
    // The exit status is not checked because this crawl is meant to fail; the test only requires
    // that no .pdf appears in its combined output.
    std::system(("timeout 60 " + testsupport::programDir() +
                 "/trawlix-crawl -seed:" + tlsSite.url("/") + " >" + dir + "/out 2>&1")
                    .c_str());
    EXPECT_EQ(webfixture::readFile(dir + "/out").find(".pdf"), std::string::npos);
}

}  // namespace
