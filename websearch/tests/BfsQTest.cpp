/*
 * Tests BfsQ, the breadth-first crawl queue, through its public members: the seed, the size limit,
 * the visited set, and how addLinks resolves, normalises, deduplicates and deepens links. addLinks
 * decides whether a base is an engine results page by the configured engine domains. Each fixture
 * test therefore sets two such domains in SetUp, and TearDown resets the config so no other test
 * sees them. Expectations on the queue go through queued(), so order, normal form and depth are
 * checked in one comparison.
 */
#include "websearch/BfsQ.h"

#include <gtest/gtest.h>

#include "websearch/WebConfig.h"

using namespace trawlix;

using namespace http;

namespace {

std::vector<std::string> queued(BfsQ& q) {
    std::vector<std::string> out;
    for (const Url& u : q.queue) {
        out.push_back(u.compose(kPartAll) + "@" + std::to_string(u.depth));
    }
    return out;
}

class BfsQTest : public ::testing::Test {
protected:
    void SetUp() override {
        WebConfig config;
        config.engineDomains = {"engine.test", "engine.kr.test"};
        setWebConfig(config);
    }
    void TearDown() override { resetWebConfig(); }
};

TEST_F(BfsQTest, NewQueueHoldsTheSeed) {
    BfsQ q(100, Url("http://site.test/"));
    EXPECT_EQ(q.size(), 1);
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.front().compose(kPartAll), "http://site.test/");
    q.pop();
    EXPECT_TRUE(q.isEmpty());
    // front on an empty queue throws QManager::QException with this message, while pop on an empty
    // queue is a no-op.
    try {
        q.front();
        FAIL();
    } catch (const QManager::QException& e) {
        EXPECT_EQ(e.message, "Q is empty!!!");
    }
    q.pop();  // nothing to remove: no effect
    EXPECT_EQ(q.size(), 0);
}

TEST_F(BfsQTest, SeedKeepsItsDepth) {
    BfsQ q(100, Url("http://site.test/", 2));
    EXPECT_EQ(q.front().depth, 2);
}

// entries counts the seed, so the test pushes entries - 1 more URLs.
struct FullCase {
    int32_t qlimit;
    int entries;
    bool full;
};

void PrintTo(const FullCase& c, std::ostream* os) {
    *os << "limit " << c.qlimit << ", " << c.entries << " entries";
}

class BfsQFull : public ::testing::TestWithParam<FullCase> {};

// The cases show that isFull turns true only once size exceeds the limit: limit 1 is not full at 1
// entry but full at 2, and limit 0 is full at 1. A limit of -1 never fills, even with 50 entries.
TEST_P(BfsQFull, FullOnlyPastTheLimitComparedUnsigned) {
    BfsQ q(GetParam().qlimit, Url("http://s.test/"));
    for (int i = 1; i < GetParam().entries; ++i) {
        q.push("http://s.test/" + std::to_string(i));
    }
    EXPECT_EQ(q.isFull(), GetParam().full);
}

INSTANTIATE_TEST_SUITE_P(Cases, BfsQFull,
                         ::testing::Values(FullCase{0, 1, true}, FullCase{1, 1, false},
                                           FullCase{1, 2, true}, FullCase{3, 3, false},
                                           FullCase{-1, 50, false}));

// push without a depth queues at depth 0; pushFront puts its URL ahead of the seed.
TEST_F(BfsQTest, PushAndPushFrontKeepDepths) {
    BfsQ q(100, Url("http://s.test/"));
    q.push("http://s.test/a", 2);
    q.push("http://s.test/b");
    q.pushFront("http://s.test/c", 3);
    EXPECT_EQ(queued(q), (std::vector<std::string>{"http://s.test/c@3", "http://s.test/@0",
                                                   "http://s.test/a@2", "http://s.test/b@0"}));
}

// The base is at depth 2, so every new link goes to depth 3. "/dir/x.html" and the repeated
// "x.html" resolve to one entry, and the second call's "x.html" is already visited. "page.html" is
// the popped seed, but "#f" keeps its fragment and is queued as a distinct URL.
TEST_F(BfsQTest, LinksAreResolvedQueuedOnceAndOneLevelDeeper) {
    BfsQ q(100, Url("http://s.test/dir/page.html"));
    q.pop();
    Url base("http://s.test/dir/page.html", 2);
    q.addLinks(base, {"x.html", "../y.pdf", "x.html", "/dir/x.html", "page.html", "#f"});
    q.addLinks(base, {"x.html", "z/"});
    EXPECT_EQ(queued(q), (std::vector<std::string>{
                             "http://s.test/dir/x.html@3", "http://s.test/y.pdf@3",
                             "http://s.test/dir/page.html#f@3", "http://s.test/dir/z/@3"}));
}

// A folder whose name holds a '.' is queued as the folder, apart from the file of the same
// name, and its page's links resolve inside it.
TEST_F(BfsQTest, FolderWithADotStaysAFolder) {
    // "v1.2/" and "v1.2" are two entries; the repeated "v1.2/" is dropped.
    BfsQ q(100, Url("http://s.test/"));
    q.pop();
    q.addLinks(Url("http://s.test/"), {"v1.2/", "v1.2", "v1.2/"});
    EXPECT_EQ(queued(q),
              (std::vector<std::string>{"http://s.test/v1.2/@1", "http://s.test/v1.2@1"}));
    EXPECT_EQ(q.front().compose(kPartRequestTarget), "/v1.2/");
    const Url folder = q.front();
    q.pop();
    q.pop();
    // Links of the folder page resolve under "/v1.2/" one level deeper, not beside it.
    q.addLinks(folder, {"a.pdf", "sub/"});
    EXPECT_EQ(queued(q), (std::vector<std::string>{"http://s.test/v1.2/a.pdf@2",
                                                   "http://s.test/v1.2/sub/@2"}));
}

// On an engine page, "/url?q=" (in any case of "url") yields its q value only when that value is
// an http URL. The ftp target, the second wrapper of a.test/x and the plain "/search?q=b" add
// nothing.
TEST_F(BfsQTest, EnginePageQueuesOnlyUnwrappedHttpTargets) {
    BfsQ q(100, Url("http://www.engine.test/search?q=a"));
    q.pop();
    const Url base("http://www.engine.test/search?q=a");
    q.addLinks(base, {"/url?q=http://a.test/x&sa=U", "/url?q=ftp://a&x=1", "/search?q=b",
                      "/URL?q=http://b.test/y", "/url?q=http://a.test/x&sa=V",
                      "/url?q=http://last.test/z"});
    EXPECT_EQ(queued(q), (std::vector<std::string>{"http://a.test/x@1", "http://b.test/y@1",
                                                   "http://last.test/z@1"}));
    // The engine's own link is not queued, yet it is still marked visited.
    EXPECT_EQ(q.visited.count(Url("http://www.engine.test/search?q=b")), 1u);
    // An unwrapped target is a visited URL like any other: a site page linking it later
    // does not queue it again.
    q.addLinks(Url("http://a.test/", 1), {"/x"});
    // a.test/x was visited when unwrapped, so the site page's link to it adds nothing and the size
    // stays 3.
    EXPECT_EQ(q.size(), 3);
}

struct EngineHostCase {
    const char* host;
    bool engine;
};

void PrintTo(const EngineHostCase& c, std::ostream* os) {
    *os << c.host;
}

class BfsQEngineHost : public BfsQTest, public ::testing::WithParamInterface<EngineHostCase> {};

// A wrapped link is unwrapped only when the base host is an engine host; otherwise it is resolved
// as an ordinary relative link on that host.
TEST_P(BfsQEngineHost, EnginePagesAreRecognisedBySameHost) {
    BfsQ q(100, Url("http://seed.test/"));
    q.pop();
    q.addLinks(Url(std::string("http://") + GetParam().host + "/search"),
               {"/url?q=http://a.test/x"});
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q.front().compose(kPartAll),
              GetParam().engine
                  ? std::string("http://a.test/x")
                  : std::string("http://") + GetParam().host + "/url?q=http://a.test/x");
}

INSTANTIATE_TEST_SUITE_P(Cases, BfsQEngineHost,
                         ::testing::Values(EngineHostCase{"engine.test", true},
                                           EngineHostCase{"www.engine.test", true},
                                           EngineHostCase{"www.engine.kr.test", true},
                                           EngineHostCase{"news.engine.test", false},
                                           EngineHostCase{"other.test", false}));

// "/", the upper-case host and "./" all normalise to the seed, which is visited from the start.
TEST_F(BfsQTest, LinkToTheSeedIsNeverQueued) {
    BfsQ q(100, Url("http://s.test/"));
    q.pop();
    q.addLinks(Url("http://s.test/"), {"/", "http://S.TEST/", "./"});
    EXPECT_TRUE(q.isEmpty());
}

// With qlimit -1 the queue never fills, so only visitedLimit stops growth. The seed takes one
// visited slot, /p0 to /p3 take the other four, and /p4 onward are neither recorded nor queued.
TEST_F(BfsQTest, VisitedSetIsBounded) {
    BfsQ q(-1, Url("http://s.test/"));
    q.visitedLimit = 5;
    std::vector<std::string> links;
    for (int i = 0; i < 20; ++i) {
        links.push_back("/p" + std::to_string(i));
    }
    q.addLinks(Url("http://s.test/"), links);
    EXPECT_EQ(q.visited.size(), 5u);
    EXPECT_EQ(q.size(), 5);  // the seed and four links
}

struct UnwrapCase {
    std::string link, queued;
};

void PrintTo(const UnwrapCase& c, std::ostream* os) {
    *os << c.link;
}

class BfsQUnwrap : public BfsQTest, public ::testing::WithParamInterface<UnwrapCase> {};

// The engine escapes the target's own '?', '&', '=' and '%': the value is decoded once,
// and what it holds then goes in its ASCII form.
TEST_P(BfsQUnwrap, EngineResultIsUnwrappedWhole) {
    BfsQ q(100, Url("http://www.engine.test/search?q=a"));
    q.pop();
    q.addLinks(Url("http://www.engine.test/search?q=a"), {GetParam().link});
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q.front().compose(kPartAll), GetParam().queued);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BfsQUnwrap,
    ::testing::Values(
        UnwrapCase{"/url?q=http://h/board.php%3Fbo_table%3Dfree%26wr_id%3D7&sa=U",
                   "http://h/board.php?bo_table=free&wr_id=7"},
        UnwrapCase{"/url?q=http://h/FileDown.do%3Ffile%3Da%2520b.hwp%26fileSn%3D0&sa=U",
                   "http://h/FileDown.do?file=a%20b.hwp&fileSn=0"},
        UnwrapCase{"/url?q=http%3A%2F%2Fh%2F%25EB%25AC%25B8.pdf&sa=U", "http://h/%EB%AC%B8.pdf"},
        UnwrapCase{"/url?q=http://h/%EB%AC%B8%EC%84%9C.pdf", "http://h/%EB%AC%B8%EC%84%9C.pdf"}));

// One document linked as raw UTF-8, escaped, with lower-case hex and with an escaped
// letter is one entry, fetched in the form a browser sends.
TEST_F(BfsQTest, EquivalentFormsOfALinkAreQueuedOnce) {
    // All five forms normalise to the upper-case escaped path on the lower-case host without the
    // default port 80, so only the first is queued.
    BfsQ q(100, Url("http://s.test/"));
    q.pop();
    q.addLinks(Url("http://s.test/"), {"/\xEB\xAC\xB8\xEC\x84\x9C.pdf", "/%EB%AC%B8%EC%84%9C.pdf",
                                       "/%eb%ac%b8%ec%84%9c.pdf", "/%EB%AC%B8%EC%84%9C.%70df",
                                       "http://S.test:80/%EB%AC%B8%EC%84%9C.pdf"});
    EXPECT_EQ(queued(q), (std::vector<std::string>{"http://s.test/%EB%AC%B8%EC%84%9C.pdf@1"}));
}

// Outer blanks and inner line breaks are removed, but an inner space is kept and escaped as %20.
TEST_F(BfsQTest, BlanksAroundALinkAndLineBreaksInsideItAreDropped) {
    BfsQ q(100, Url("http://s.test/"));
    q.pop();
    q.addLinks(Url("http://s.test/d/"), {" a.pdf\n", "\tb\n.pdf", "/c d.pdf "});
    EXPECT_EQ(queued(q),
              (std::vector<std::string>{"http://s.test/d/a.pdf@1", "http://s.test/d/b.pdf@1",
                                        "http://s.test/c%20d.pdf@1"}));
}

// The seed's non-ASCII host becomes its ASCII xn-- form and its path is escaped. A later link in
// that ASCII form therefore matches the visited seed and is not queued.
TEST_F(BfsQTest, ASeedInUnicodeIsKeptInItsAsciiForm) {
    BfsQ q(100, Url("http://\xED\x95\x9C\xEA\xB5\xAD.example/\xEB\xAC\xB8 x/"));
    EXPECT_EQ(q.front().compose(kPartAll), "http://xn--3e0b707e.example/%EB%AC%B8%20x/");
    q.pop();
    q.addLinks(Url("http://xn--3e0b707e.example/"), {"/%EB%AC%B8%20x/"});
    EXPECT_TRUE(q.isEmpty());
}

}  // namespace
