/*
 * Tests the cookie jar through its public calls: cookies are stored from Set-Cookie texts against
 * the URL that set them, then read back either as the Cookie header for a request URL or as the
 * jar's listing. Most tests use a jar whose clock always returns kNow, so expiry results do not
 * depend on when the tests run. The cases pin down attribute lookup, default path and domain, when
 * a cookie is replaced, domain, path and Secure matching, expiry-date reading, the size and count
 * bounds, and sharing one jar between threads.
 */
#include "http/CookieJar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace http;

namespace {

constexpr int64_t kNow = 1700000000;  // 2023-11-14T22:13:20Z

// The injected clock fixes "now" for both expiry checks and the recency order that eviction
// follows, so a fresh jar from here behaves the same on every run.
CookieJar fixedJar() {
    return CookieJar([] { return kNow; });
}

// The lookup is a plain text search: "Path" does not match "path", and the "path=" inside "xpath="
// does. A key with no '=' after it, as in "secure", yields an empty value.
TEST(CookieAttribute, FindsKeysAsPlainCaseSensitiveText) {
    EXPECT_EQ(cookieAttribute("SID=abc; path=/; domain=.host", "path"), "/");
    EXPECT_EQ(cookieAttribute("SID=abc; path=/; domain=.host", "domain"), ".host");
    EXPECT_EQ(cookieAttribute("SID=abc; path=/; domain=.host", "SID"), "abc");
    EXPECT_EQ(cookieAttribute("SID=abc; Path=/", "path"), "");
    EXPECT_EQ(cookieAttribute("xpath=abc; a=b", "path"), "abc");
    EXPECT_EQ(cookieAttribute("secure", "secure"), "");
    EXPECT_EQ(cookieAttribute("a=b; expires=Thu, 01-Jan-1970 00:00:01 GMT", "expires"),
              "Thu, 01-Jan-1970 00:00:01 GMT");
}

TEST(CookieJar, StoresWithAttributesOrDefaults) {
    struct Case {
        const char* text;
        const char* url;
        const char* path;
        const char* domain;
    };
    // The default path is the request path cut at its last '/'. "/a/b.html" gives "/a", "/a/b/"
    // keeps its trailing slash, and "/index.html" gives an empty path. "Path=/" is not seen
    // because the lookup is case-sensitive, so the default applies. The default domain is the
    // request host.
    const Case cases[] = {
        {"SID=abc; path=/; domain=.host", "http://www.host/x", "/", ".host"},
        {"SID=abc", "http://h/a/b.html", "/a", "h"},
        {"SID=abc; Path=/", "http://h/a/b.html", "/a", "h"},
        {"SID=abc", "http://h/index.html", "", "h"},
        {"SID=abc", "http://h/a/b/", "/a/b/", "h"},
    };
    for (const Case& c : cases) {
        CookieJar jar = fixedJar();
        jar.store(c.text, Url(c.url));
        auto all = jar.cookies();
        ASSERT_EQ(all.size(), 1u) << c.text;
        EXPECT_EQ(all[0].first, "SID");
        EXPECT_EQ(all[0].second.value, "abc");
        EXPECT_EQ(all[0].second.path, c.path) << c.text << " from " << c.url;
        EXPECT_EQ(all[0].second.domain, c.domain) << c.text << " from " << c.url;
    }
}

TEST(CookieJar, IgnoresMalformedTexts) {
    // A text with no name=value pair first, or one holding CR, LF or NUL, stores nothing. This
    // keeps header injection out of later Cookie headers.
    for (const char* text : {"", "novalue", "secure; a=b", "a=b\r\nX: y", "a=b\nc", "a=b\rc"}) {
        CookieJar jar = fixedJar();
        jar.store(text, Url("http://h/"));
        EXPECT_TRUE(jar.cookies().empty()) << text;
    }
    CookieJar jar = fixedJar();
    // The std::string constructor with a length is needed because a NUL in a C string literal
    // would end the text before "c".
    jar.store(std::string("a=b\0c", 5), Url("http://h/"));
    EXPECT_TRUE(jar.cookies().empty());
}

TEST(CookieJar, EmptyNameIsStoredAndSent) {
    CookieJar jar = fixedJar();
    jar.store("=v; path=/", Url("http://h/"));
    EXPECT_EQ(jar.headerFor(Url("http://h/x")), "=v");
}

TEST(CookieJar, SameNamePathAndSiteReplacesTheValue) {
    CookieJar jar = fixedJar();
    jar.store("a=1; path=/", Url("http://h/"));
    jar.store("a=2; path=/", Url("http://h/"));
    auto all = jar.cookies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].second.value, "2");

    CookieJar www = fixedJar();
    www.store("a=1; path=/", Url("http://www.host/"));
    www.store("a=2; path=/", Url("http://host/"));
    all = www.cookies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].second.value, "2");
    // Replacing updates the value but keeps the domain recorded by the first store.
    EXPECT_EQ(all[0].second.domain, "www.host");
}

TEST(CookieJar, SameNameOtherPathIsASecondEntryInAdditionOrder) {
    CookieJar jar = fixedJar();
    jar.store("a=1; path=/x", Url("http://h/"));
    jar.store("a=2; path=/", Url("http://h/"));
    // The header lists cookies of one name in the order they were added, not by path length: a=1
    // (path /x) came first.
    EXPECT_EQ(jar.headerFor(Url("http://h/x/y")), "a=1; a=2");
}

TEST(CookieJar, HeaderListsNamesInByteOrder) {
    CookieJar jar = fixedJar();
    jar.store("b=2; path=/", Url("http://h/"));
    jar.store("a=1; path=/", Url("http://h/"));
    // Different names appear in byte order whatever the order of storing. A default Url has no
    // host, so its header is empty.
    EXPECT_EQ(jar.headerFor(Url("http://h/")), "a=1; b=2");
    EXPECT_EQ(jar.headerFor(Url()), "");
}

struct DomainCase {
    const char* setBy;
    const char* text;
    const char* requestUrl;
    bool sent;
};

class CookieDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(CookieDomain, SendsOnlyToMatchingHosts) {
    const DomainCase& c = GetParam();
    CookieJar jar = fixedJar();
    jar.store(c.text, Url(c.setBy));
    EXPECT_EQ(jar.headerFor(Url(c.requestUrl)), c.sent ? "SID=abc" : "")
        << c.text << " set by " << c.setBy << ", asked for " << c.requestUrl;
}

// Each case stores one cookie set by setBy and checks whether headerFor of requestUrl sends it.
// The cases cover leading-dot domains, www-equivalence, foreign domains, and the Secure flag as a
// standalone attribute in any case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookieDomain,
    ::testing::Values(
        DomainCase{"http://www.host/x", "SID=abc; path=/; domain=.host", "http://www.host/any",
                   true},
        DomainCase{"http://www.host/x", "SID=abc; path=/; domain=.host", "http://a.www.host/",
                   true},
        // A leading-dot domain names its own host too (RFC 6265 domain matching).
        DomainCase{"http://www.host/x", "SID=abc; path=/; domain=.host", "http://host/", true},
        // The commonest form: a site's apex setting its own leading-dot domain.
        DomainCase{"http://h.test/", "SID=abc; path=/; domain=.h.test", "http://h.test/", true},
        DomainCase{"http://h.test/", "SID=abc; path=/; domain=.h.test", "http://www.h.test/", true},
        DomainCase{"http://h.test/", "SID=abc; path=/; domain=.h.test", "http://xh.test/", false},
        DomainCase{"http://h.test/", "SID=abc; path=/; domain=.h.test", "http://test/", false},
        DomainCase{"http://www.host/x", "SID=abc; path=/; domain=.host", "http://xhost/", false},
        // A host's own cookie never reaches a host that merely contains its name.
        DomainCase{"http://h/", "SID=abc; path=/", "http://shop.com/", false},
        DomainCase{"http://host/", "SID=abc; path=/", "http://www.host/", true},
        DomainCase{"http://www.host/", "SID=abc; path=/", "http://host/", true},
        DomainCase{"http://host/", "SID=abc; path=/", "http://a.host/", false},
        // A host may not set a cookie for a site it does not belong to.
        DomainCase{"http://evil.com/", "SID=abc; path=/; domain=bank.com", "http://bank.com/",
                   false},
        DomainCase{"http://evil.com/", "SID=abc; path=/; domain=.bank.com", "http://www.bank.com/",
                   false},
        DomainCase{"http://www.host/", "SID=abc; path=/; domain=host", "http://www.host/", true},
        // Neither the scheme nor the port plays a part.
        DomainCase{"http://h/", "SID=abc; path=/", "https://h:8080/", true},
        // Except for a Secure cookie: kept only from https, sent only over https.
        DomainCase{"https://h/", "SID=abc; path=/; Secure", "https://h:8443/", true},
        DomainCase{"https://h/", "SID=abc; path=/; Secure", "http://h/", false},
        DomainCase{"https://h/", "SID=abc; secure=1; path=/", "http://h/", false},
        DomainCase{"https://h/", "SID=abc; path=/;  SECURE ;x", "http://h/", false},
        DomainCase{"http://h/", "SID=abc; path=/; Secure", "https://h/", false},
        // "secure" only as a value or inside a name is no flag.
        DomainCase{"https://h/", "SID=abc; path=/; x=secure", "http://h/", true},
        DomainCase{"https://h/", "SID=abc; path=/; insecure", "http://h/", true}));

struct PathCase {
    const char* cookiePath;
    const char* requestPath;
    bool sent;
};

class CookiePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(CookiePath, MatchesAnywhereInThePath) {
    const PathCase& c = GetParam();
    CookieJar jar = fixedJar();
    jar.store(std::string("SID=abc; path=") + c.cookiePath, Url("http://h/"));
    // "SID=abc" is the whole expected header, so a sent cookie shows its name and value and
    // nothing else.
    EXPECT_EQ(jar.headerFor(Url(std::string("http://h") + c.requestPath)), c.sent ? "SID=abc" : "")
        << c.cookiePath << " for " << c.requestPath;
}

// The cookie path matches as a substring anywhere in the request path: "/a" reaches "/x/a/y", but
// "/a/b" is not found in "/a".
INSTANTIATE_TEST_SUITE_P(Cases, CookiePath,
                         ::testing::Values(PathCase{"/a", "/a/b", true},
                                           PathCase{"/a", "/x/a/y", true},
                                           PathCase{"/a/b", "/a", false},
                                           PathCase{"/", "/anything", true}));

TEST(CookieJar, ExpiredCookieIsDroppedWhenAMatchingHeaderIsBuilt) {
    CookieJar jar = fixedJar();
    // Expired cookies are removed only while a header for a matching request is built. The expired
    // cookie of g is never matched, so it survives.
    jar.store("old=1; path=/; expires=Thu, 01-Jan-1970 00:00:01 GMT", Url("http://h/"));
    jar.store("other=1; path=/; expires=Thu, 01-Jan-1970 00:00:01 GMT", Url("http://g/"));
    jar.store("new=1; path=/; expires=Fri, 01-Jan-2100 00:00:00 GMT", Url("http://h/"));
    // The one-digit day does not parse, so this expiry reads as the current time. A cookie
    // expiring exactly now is still sent.
    jar.store("odd=1; path=/; expires=Wed, 9 Jun 2021 10:18:14 GMT", Url("http://h/"));
    EXPECT_EQ(jar.headerFor(Url("http://h/")), "new=1; odd=1");
    auto all = jar.cookies();
    ASSERT_EQ(all.size(), 3u);  // the unmatched expired cookie of g stays
    EXPECT_EQ(all[0].first, "new");
    EXPECT_EQ(all[1].first, "odd");
    EXPECT_EQ(all[2].first, "other");
}

struct ExpiryCase {
    const char* text;
    // Expected values are seconds since the Unix epoch in UTC.
    int64_t expected;  // -1: the current time
};

class CookieExpiry : public ::testing::TestWithParam<ExpiryCase> {};

TEST_P(CookieExpiry, ReadsFixedOffsetsAsUtc) {
    const ExpiryCase& c = GetParam();
    EXPECT_EQ(parseCookieExpiry(c.text, kNow), c.expected < 0 ? kNow : c.expected) << c.text;
}

// Worked carry-overs: 2020-01-01 is 1577836800, and 31 days later 1580515200 is 1 February. "00
// Mar" lands one day before 1 March, on 29 February 2020. Second 60 of 1999-12-31 23:59 becomes
// 2000-01-01 00:00:00, which is 946684800. The 2038 case gives 2^31, beyond a 32-bit signed time.
INSTANTIATE_TEST_SUITE_P(
    Cases, CookieExpiry,
    ::testing::Values(ExpiryCase{"Thu, 01-Jan-1970 00:00:01 GMT", 1},
                      ExpiryCase{"Wed, 09 Jun 2021 10:18:14 GMT", 1623233894},
                      ExpiryCase{"Wed, 09-jun-2021 10:18:14 GMT", 1623233894},
                      ExpiryCase{"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
                      ExpiryCase{"Fri, 31 Dec 1999 23:59:60 GMT", 946684800},
                      ExpiryCase{"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648},
                      ExpiryCase{"Sat, 01 Jan 2500 00:00:00 GMT", 16725225600},
                      // Out-of-range fields carry over: day 32 of January is 1 February.
                      ExpiryCase{"Thu, 32 Jan 2020 00:00:00 GMT", 1580515200},
                      ExpiryCase{"Thu, 00 Mar 2020 00:00:00 GMT", 1582934400},
                      ExpiryCase{"Wed, 9 Jun 2021 10:18:14 GMT", -1},
                      ExpiryCase{"Wed, 09 Jux 2021 10:18:14 GMT", -1},
                      ExpiryCase{"01 Jan 1970", -1}, ExpiryCase{"", -1},
                      ExpiryCase{"no digits at all, but long enough", -1},
                      // Long digit runs are cut, never overflow.
                      ExpiryCase{"01 Jan 9999999999999999999 00:00:00", 31560549901241139}));

// The result for one fixed text is compared across zones, including a +12:45 offset, so the parser
// cannot be using local-time conversion. The caller's TZ is restored afterwards so later tests see
// the zone they started with.
TEST(CookieExpiry, DoesNotDependOnTheMachineZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    const int64_t expected = parseCookieExpiry("Wed, 09 Jun 2021 10:18:14 GMT", kNow);
    for (const char* zone : {"UTC", "Asia/Seoul", "America/New_York", "Pacific/Chatham"}) {
        setenv("TZ", zone, 1);
        tzset();
        EXPECT_EQ(parseCookieExpiry("Wed, 09 Jun 2021 10:18:14 GMT", kNow), expected) << zone;
    }
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// A value one byte longer than fits is refused, both as a new cookie and as an update. The
// existing a therefore keeps its first value.
TEST(CookieJarBounds, OverSizeCookieIsIgnored) {
    CookieJar jar = fixedJar();
    const std::string fits(kMaxCookieBytes - 1, 'v');
    jar.store("a=" + fits + "; path=/", Url("http://h/"));
    jar.store("b=" + fits + "x; path=/", Url("http://h/"));
    jar.store("a=" + fits + "x; path=/", Url("http://h/"));  // no update either
    EXPECT_EQ(jar.headerFor(Url("http://h/")), "a=" + fits);
}

// The names in the jar, in jar order (byte order of names).
std::vector<std::string> namesIn(CookieJar& jar) {
    std::vector<std::string> names;
    for (const auto& [name, cookie] : jar.cookies()) {
        names.push_back(name);
    }
    return names;
}

// Each round stores a new name and then sets c1000 again, so c1000 is always the most recent.
// After 60 rounds the domain holds 61 names. Keeping 50 leaves c1000 plus c1011 to c1059, and
// drops c1001 to c1010, the ten set longest ago.
TEST(CookieJarBounds, DomainKeepsItsNewestFifty) {
    CookieJar jar = fixedJar();
    for (int i = 0; i < 60; ++i) {
        jar.store("c" + std::to_string(1000 + i) + "=" + std::string(3000, 'x') + "; path=/",
                  Url("http://h.test/p" + std::to_string(i)));
        // Setting c1000 again keeps it as new as the latest.
        jar.store("c1000=again; path=/", Url("http://h.test/"));
    }
    // A cookie on another host sits outside h.test's bound and sorts last by name.
    jar.store("other=1; path=/", Url("http://o.test/"));
    const std::vector<std::string> names = namesIn(jar);
    ASSERT_EQ(names.size(), kMaxCookiesPerDomain + 1);
    EXPECT_EQ(names.front(), "c1000");
    EXPECT_EQ(names[1], "c1011");  // c1001 to c1010 were set longest ago
    EXPECT_EQ(names.back(), "other");
    // About 3005 bytes per cookie, so the header stays under fifty cookies' worth.
    EXPECT_LT(jar.headerFor(Url("http://h.test/")).size(), 50u * 3010u);
}

TEST(CookieJarBounds, LeadingDotCountsAsTheSameDomain) {
    CookieJar jar = fixedJar();
    for (int i = 0; i < 60; ++i) {
        // Odd rounds name ".h.test" and even rounds default to "h.test". Both count toward one
        // per-domain bound, so only 50 of the 60 remain.
        const std::string domain = i % 2 ? "; domain=.h.test" : "";
        jar.store("c" + std::to_string(1000 + i) + "=1; path=/" + domain, Url("http://h.test/"));
    }
    EXPECT_EQ(jar.cookies().size(), kMaxCookiesPerDomain);
}

TEST(CookieJarBounds, JarKeepsItsNewestThreeThousand) {
    CookieJar jar = fixedJar();
    // Names from c10000 up stay five digits long, so byte order matches numeric order and the
    // oldest five evicted are c10000 to c10004.
    const int total = static_cast<int>(kMaxCookies) + 5;
    for (int i = 0; i < total; ++i) {
        // 40 cookies on each of many hosts: the per-domain bound never bites.
        jar.store("c" + std::to_string(10000 + i) + "=1; path=/",
                  Url("http://h" + std::to_string(i / 40) + ".test/"));
    }
    const std::vector<std::string> names = namesIn(jar);
    ASSERT_EQ(names.size(), kMaxCookies);
    EXPECT_EQ(names.front(), "c10005");
    EXPECT_EQ(names.back(), "c" + std::to_string(10000 + total - 1));
}

// This jar uses the real clock; no cookie here carries an expiry. Every thread writes only its own
// name, so each name ends at that thread's last value, 199, whatever the interleaving. The
// headerFor calls run concurrently with stores.
TEST(CookieJar, ThreadsShareOneJar) {
    CookieJar jar;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&jar, t] {
            for (int i = 0; i < 200; ++i) {
                jar.store("c" + std::to_string(t) + "=" + std::to_string(i) + "; path=/",
                          Url("http://h/"));
                jar.headerFor(Url("http://h/p"));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(jar.headerFor(Url("http://h/")), "c0=199; c1=199; c2=199; c3=199");
}

}  // namespace
