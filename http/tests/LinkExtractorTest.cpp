#include "http/LinkExtractor.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Links = std::vector<std::string>;

struct PageCase {
    std::string name;
    std::string html;
    Links links;
};

class LinkExtractorPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(LinkExtractorPage, CollectsLinks) {
    const std::string& html = GetParam().html;
    LinkExtractor x;
    EXPECT_TRUE(x.extract(html.data(), html.size()));
    EXPECT_EQ(x.links, GetParam().links);
}

// Every link is a non-empty piece of the page, whatever is cut off at its end.
TEST_P(LinkExtractorPage, EveryPrefixYieldsSubstrings) {
    const std::string& html = GetParam().html;
    LinkExtractor x;
    for (size_t n = 0; n <= html.size(); ++n) {
        // A copy of exactly n bytes, so reading past them shows under a sanitiser.
        std::vector<char> prefix(html.begin(), html.begin() + n);
        x.extract(prefix.data(), prefix.size());
        for (const std::string& link : x.links) {
            EXPECT_FALSE(link.empty());
            EXPECT_NE(html.substr(0, n).find(link), std::string::npos) << link;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkExtractorPage,
    ::testing::Values(
        PageCase{"SingleQuotes", "<a href='x.html'>", {"x.html"}},
        PageCase{"DoubleQuotes", "<a href=\"x.html\">", {"x.html"}},
        PageCase{"UpperCase", "<A HREF='x.html'>", {"x.html"}},
        PageCase{"Unquoted", "<a class=c href=x.html>", {"x.html"}},
        PageCase{"Area", "<area href='m.html'>", {"m.html"}},
        PageCase{"LinkAndIframe", "<link href='s.css'><iframe src='f.html'>", {}},
        PageCase{"EmptyHref", "<a href=''>", {}}, PageCase{"NameOnly", "<a name='top'>", {}},
        PageCase{"NoDecoding", "<a href='a.php?x=1&amp;y=2'>", {"a.php?x=1&amp;y=2"}},
        PageCase{"Comment", "<!-- <a href='c'> --><a href='d'>", {"d"}},
        PageCase{"ShortComment", "<!--><a href='c'>--><a href='d'>", {"d"}},
        PageCase{
            "Script", "<script>x='<a href=\"s\">'</script><a href='t'><a href='u'>", {"t", "u"}},
        PageCase{"ScriptsPrefix", "<scripts><a href='s'></SCRIPTS><a href='t'>", {"t"}},
        PageCase{"ScriptEndWithBlank", "<script><a href='s'></script ><a href='t'>", {}},
        PageCase{"ScriptEndTagsOfOthers",
                 "<script type=x>a</a></b></ </script-x></script><a href='t'>",
                 {"t"}},
        PageCase{"ScriptLtBeforeClose", "<script a<a href='t'>", {}},
        PageCase{"ScriptLtInAttribute", "<script src='<'><a href='t'>", {"t"}},
        PageCase{"UnclosedScript", "<script><a href='s'>", {}},
        PageCase{"AttributeWithoutValue", "<a download href='x'>", {}},
        PageCase{"HrefWithoutValue", "<a href class=x>", {"class=x"}},
        PageCase{"StrayLt", "1 < 2 <a href='y'> <a href='z'>", {"z"}},
        PageCase{"LtInsideName", "<b<a href='y'>", {"y"}},
        PageCase{"FirstHrefOnly", "<a href='1' href='2'>", {"1"}},
        PageCase{"EmptyFirstHref", "<a href='' href='2'>", {}},
        PageCase{"Hreflang", "<a hreflang=ko href='x'>", {"ko"}},
        PageCase{"SrcIgnored", "<a src='s' href='h'>", {"h"}},
        PageCase{"BlanksAroundEquals", "<a\thref \r\n=\n 'x y'>", {"x y"}},
        PageCase{"GtEndsTag", "<a href='x>y'>", {"x"}},
        PageCase{"UnclosedQuote", "<a href='x", {"x"}}, PageCase{"NameToEnd", "<a", {}},
        PageCase{"Empty", "", {}}, PageCase{"Duplicates", "<a href=x><a href=x>", {"x", "x"}},
        PageCase{"SlashName", "<a/ href=x>", {"x"}}, PageCase{"Abbr", "<abbr href=x>", {"x"}},
        PageCase{"Frame", "<frame src=f><body><a href=b></body>", {"b"}},
        PageCase{"Nul", "<a href='a\0b'>\0<a href=c>"s, {"a\0b"s, "c"}},
        PageCase{"Cp949", "<a href='/\xB9\xAE\xBC\xAD.hwp'>\xC7\xD1", {"/\xB9\xAE\xBC\xAD.hwp"}}),
    [](const auto& info) { return info.param.name; });

TEST(LinkExtractor, ReuseClearsLinksAndState) {
    LinkExtractor x;
    std::string first = "<a href=1><!--";
    x.extract(first.data(), first.size());
    EXPECT_EQ(x.links, Links{"1"});
    EXPECT_EQ(x.state, 2);
    std::string second = "<a href=2>";
    x.extract(second.data(), second.size());
    EXPECT_EQ(x.links, Links{"2"});
    EXPECT_EQ(x.state, 0);
}

// The strings of a scan are written over those of the one before: nothing of a longer or
// later link may show through.
TEST(LinkExtractor, ReuseLeavesNothingOfTheLastPage) {
    LinkExtractor x;
    const std::string first = "<a href=\"/a/very/long/first/link.html\"><a href=b><a href=ccc>";
    x.extract(first.data(), first.size());
    ASSERT_EQ(x.links, (Links{"/a/very/long/first/link.html", "b", "ccc"}));
    const std::string second = "<a href=x><A HREF='yy'>";
    x.extract(second.data(), second.size());
    EXPECT_EQ(x.links, (Links{"x", "yy"}));
    const std::string none = "<p>text</p>";
    x.extract(none.data(), none.size());
    EXPECT_TRUE(x.links.empty());
}

struct LimitCase {
    size_t maxLinks;
    Links links;
};

class LinkExtractorLimit : public ::testing::TestWithParam<LimitCase> {};

// Links are collected in page order up to the limit; the scan ends there.
TEST_P(LinkExtractorLimit, StopsCollectingAtTheLimit) {
    const std::string html = "<a href=1><!-- <a href=c> --><a href=''><A HREF=2><a href=3>";
    LinkExtractor x;
    x.maxLinks = GetParam().maxLinks;
    x.extract(html.data(), html.size());
    EXPECT_EQ(x.links, GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkExtractorLimit,
                         ::testing::Values(LimitCase{0, {}}, LimitCase{1, {"1"}},
                                           LimitCase{2, {"1", "2"}}, LimitCase{3, {"1", "2", "3"}},
                                           LimitCase{4, {"1", "2", "3"}}));

// A 32 MiB page of bare links would be 3.36 million strings; with a limit the list stays
// at the limit, and the extractor can be used again for a full page.
TEST(LinkExtractor, HostilePageStopsAtTheLimit) {
    std::string page;
    page.reserve(size_t{32} << 20);
    while (page.size() + 10 <= (size_t{32} << 20)) {
        page += "<a href=x>";
    }
    LinkExtractor x;
    x.maxLinks = 300;
    x.extract(page.data(), page.size());
    EXPECT_EQ(x.links.size(), 300u);
    EXPECT_LE(x.links.capacity(), 512u);
    x.maxLinks = std::numeric_limits<size_t>::max();
    x.extract(page.data(), 1000);
    EXPECT_EQ(x.links.size(), 100u);
}

TEST(LinkExtractor, StateAfterScan) {
    LinkExtractor x;
    x.extract("text <", 6);
    EXPECT_EQ(x.state, 1);
    x.extract("<!-- x --", 9);
    EXPECT_EQ(x.state, 2);
    x.extract("<a>", 3);
    EXPECT_EQ(x.state, 0);
}

}  // namespace
