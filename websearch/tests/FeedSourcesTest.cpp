// The torrent and form-site sources against a loopback service that answers with hostile
// and odd feeds: each source ends normally with what could be read.
#include <gtest/gtest.h>

#include "websearch/FeedReaders.h"
#include "websearch/WebConfig.h"
#include "websearch/WebSources.h"
#include "websearch/tests/RecordingSink.h"
#include "websearch/tests/TestSite.h"

using namespace trawlix;

namespace {

// "문서" in code page 949 and in UTF-8.
const std::string kTerm = "\xB9\xAE\xBC\xAD";
const std::string kTorrentTarget = "/search/all/\xEB\xAC\xB8\xEC\x84\x9C/c/d/1/?fmt=rss";
// The term goes out in its code page 949 bytes, escaped.
const std::string kCertFormTarget =
    "/b_app/search_certform.asp?ext=doc&logtype=cfilename&keyword=%B9%AE%BC%AD";

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

std::string item(size_t n) {
    return "<item><title>t" + std::to_string(n) + "</title><enclosure url=\"http://t/" +
           std::to_string(n) + "\"/></item>";
}

class FeedSources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.start());
        WebConfig config = webConfigServedBy(services.hostPort());
        config.formWaitMs = 0;
        setWebConfig(config);
        sink.setTerm(kTerm, u"\uBB38\uC11C");
    }
    void TearDown() override { resetWebConfig(); }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const WebFind& f : sink.results()) {
            out.push_back(f.name);
        }
        return out;
    }

    TestSite services{"127.0.0.1"};
    RecordingSink sink;
};

TEST_F(FeedSources, TorrentAnswerNestedTooDeepGivesTheItemsBeforeAndEnds) {
    services.page(
        kTorrentTarget,
        "<?xml version=\"1.0\"?><rss><channel>" + item(1) + item(2) + repeat("<a>", 40000),
        "application/rss+xml");
    EXPECT_EQ(runTorrentSource(&sink), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(sink.finished(), (std::vector<WebSource>{WebSource::kTorrent}));
}

TEST_F(FeedSources, FormAnswerNestedTooDeepGivesTheItemsBeforeAndEnds) {
    services.page(
        kCertFormTarget,
        "<R><ITEM><FTITLE>a</FTITLE></ITEM><ITEM><FTITLE>b</FTITLE>" + repeat("<X>", 40000),
        "text/xml");
    EXPECT_EQ(runFormSource(&sink), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sink.finished(), (std::vector<WebSource>{WebSource::kForm}));
}

TEST_F(FeedSources, Utf16FeedWithADoctypeIsReadInCodePage949) {
    const std::u16string feed =
        u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
        u"<!DOCTYPE rss [ <!ENTITY middot \"&#183;\"> ]>"
        u"<rss><channel><item><title>\uBB38\uC11C&middot;1</title></item></channel></rss>";
    std::string bytes;
    for (char16_t c : feed) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    services.page(kTorrentTarget, bytes, "application/rss+xml");
    EXPECT_EQ(runTorrentSource(&sink), 0);
    // "문서", a middle dot and "1" in code page 949.
    EXPECT_EQ(names(), (std::vector<std::string>{kTerm + "\xA1\xA4" + "1"}));
}

// A feed answer is held to its own limit, well below a page's: the items in the first
// kFeedBodyLimit bytes are read, the rest is not held at all.
TEST_F(FeedSources, TorrentAnswerPastTheFeedLimitIsReadUpToIt) {
    std::string body = "<rss><channel>";
    size_t items = 0;
    while (body.size() < kFeedBodyLimit + (size_t{1} << 20)) {
        body += item(items++);
    }
    body += "</channel></rss>";
    services.page(kTorrentTarget, body, "application/rss+xml");
    EXPECT_EQ(runTorrentSource(&sink), 0);
    const size_t read = sink.results().size();
    EXPECT_GT(read, items / 2);
    EXPECT_LT(read, items);
    EXPECT_EQ(sink.results().back().target, "http://t/" + std::to_string(read - 1));
}

}  // namespace
