/*
 * Tests LinkExtractor, which scans a byte range of HTML and leaves its results in public fields:
 * the links it found, the first base href, and a scan state. Parameterised suites run whole pages,
 * single attribute values, base tags and link limits through extract and compare links or baseHref
 * against expected values. Other tests check that one extractor can be reused, that maxLinks caps
 * a large page, and what state a scan leaves behind. The reuse test shows that each extract call
 * clears links, baseHref and state before scanning, and the prefix test depends on that.
 */
#include "http/LinkExtractor.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace http;

namespace {

using namespace std::string_literals;
using Links = std::vector<std::string>;

// One page for extract: its raw bytes, the links expected in page order, and the charset to pass,
// which is UTF-8 unless the case sets it.
struct PageCase {
    std::string name;
    std::string html;
    Links links;
    PageCharset charset = PageCharset::kUtf8;
};

class LinkExtractorPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(LinkExtractorPage, CollectsLinks) {
    const std::string& html = GetParam().html;
    LinkExtractor x;
    // Every listed case must return true, including pages that end in the middle of a tag or
    // value, such as UnclosedQuote and NameToEnd.
    EXPECT_TRUE(x.extract(html.data(), html.size(), GetParam().charset));
    EXPECT_EQ(x.links, GetParam().links);
}

// A page cut off anywhere (a body limit, a dropped connection) gives the links before the cut
// as the whole page does, and at most one more, cut short: no read past the bytes, no link
// that is empty or not UTF-8.
TEST_P(LinkExtractorPage, EveryPrefixGivesTheLinksBeforeTheCut) {
    const std::string& html = GetParam().html;
    LinkExtractor x;
    // The whole-page result is the reference for every prefix; the same extractor is reused
    // because extract starts each call from a clear state.
    x.extract(html.data(), html.size(), GetParam().charset);
    const Links whole = x.links;
    // n runs up to and including html.size(), so both the empty prefix and the full page are
    // covered.
    for (size_t n = 0; n <= html.size(); ++n) {
        // A copy of exactly n bytes, so reading past them shows under a sanitiser.
        std::vector<char> prefix(html.begin(), html.begin() + n);
        x.extract(prefix.data(), prefix.size(), GetParam().charset);
        // ASSERT ends this case at the first prefix that yields more links than the whole page,
        // and n is printed to show where.
        ASSERT_LE(x.links.size(), whole.size()) << n;
        for (size_t i = 0; i < x.links.size(); ++i) {
            EXPECT_FALSE(x.links[i].empty());
            EXPECT_TRUE(platform::isUtf8(x.links[i])) << x.links[i];
            // Only links before the last are compared, because the last may be cut short: the
            // prefix "<a href='x" of "<a href='x.html'>" yields "x" where the whole page yields
            // "x.html".
            if (i + 1 < x.links.size()) {
                EXPECT_EQ(x.links[i], whole[i]) << n;
            }
        }
    }
}

// The lambda at the end names each instance after its case, so case names must be unique and valid
// test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkExtractorPage,
    ::testing::Values(
        PageCase{"SingleQuotes", "<a href='x.html'>", {"x.html"}},
        PageCase{"DoubleQuotes", "<a href=\"x.html\">", {"x.html"}},
        PageCase{"UpperCase", "<A HREF='x.html'>", {"x.html"}},
        PageCase{"Unquoted", "<a class=c href=x.html>", {"x.html"}},
        PageCase{"Area", "<area href='m.html'>", {"m.html"}},
        PageCase{"LinkTag", "<link href='s.css'>", {}},
        // Old government sites and blogs keep their pages in frames.
        PageCase{"Frames",
                 "<frameset><FRAME SRC=menu.html><frame name=m src='main.html'></frameset>"
                 "<iframe src=\"f.html\"></iframe>",
                 {"menu.html", "main.html", "f.html"}},
        PageCase{"FrameHrefIgnored", "<iframe href=x src=y>", {"y"}},
        PageCase{"LinkSrcIgnored", "<a src='s' href='h'>", {"h"}},
        PageCase{"EmptyHref", "<a href=''>", {}}, PageCase{"NameOnly", "<a name='top'>", {}},
        PageCase{"BoardLink",
                 "<a href='board.php?bo_table=notice&amp;wr_id=5'>",
                 {"board.php?bo_table=notice&wr_id=5"}},
        PageCase{"Comment", "<!-- <a href='c'> --><a href='d'>", {"d"}},
        PageCase{"ShortComment", "<!--><a href='c'>--><a href='d'>", {"d"}},
        PageCase{
            "Script", "<script>x='<a href=\"s\">'</script><a href='t'><a href='u'>", {"t", "u"}},
        PageCase{"ScriptsPrefix", "<scripts><a href='s'></SCRIPTS><a href='t'>", {"t"}},
        // A browser ends a script at "</script" followed by a blank, '/' or '>'.
        PageCase{"ScriptEndWithBlank", "<script><a href='s'></script ><a href='t'>", {"t"}},
        PageCase{"ScriptEndWithLineBreak", "<script>s</SCRIPT\n\t><a href='t'>", {"t"}},
        PageCase{"ScriptEndWithSlash", "<script>s</script/><a href='t'>", {"t"}},
        PageCase{"ScriptEndTagsOfOthers",
                 "<script type=x>a</a></b></ </script-x></script><a href='t'>",
                 {"t"}},
        PageCase{"ScriptLtBeforeClose", "<script a<a href='t'>", {}},
        PageCase{"ScriptGtInAttribute", "<script src='<>'><a href='s'></script><a href=t>", {"t"}},
        PageCase{"UnclosedScript", "<script><a href='s'>", {}},
        PageCase{"EndTagIsNoScript", "</script><a href='t'>", {"t"}},
        PageCase{"AttributeWithoutValue", "<a download href='x'>", {"x"}},
        PageCase{"AttributesWithoutValues", "<a download\nhidden href=x>", {"x"}},
        PageCase{"HrefWithoutValue", "<a href class=x>", {}},
        PageCase{"StrayLt", "1 < 2 <a href='y'> <a href='z'>", {"y", "z"}},
        PageCase{"StrayLtBeforeDigitAndLt", "a <3 <<a href=y>", {"y"}},
        PageCase{"LtInsideName", "<b<a href='y'>", {"y"}},
        PageCase{"Declarations", "<!DOCTYPE html><?xml a='>'?></><a href=x>", {"x"}},
        PageCase{"FirstHrefOnly", "<a href='1' href='2'>", {"1"}},
        PageCase{"EmptyFirstHref", "<a href='' href='2'>", {}},
        PageCase{"Hreflang", "<a hreflang=ko href='x'>", {"x"}},
        PageCase{"BlanksAroundEquals", "<a\thref \r\n=\n 'x y'>", {"x y"}},
        // A quoted value holds '>': the tag goes on to its own '>'.
        PageCase{"GtInQuotedValue", "<a onclick=\"return n>0\" href='x.hwp'>", {"x.hwp"}},
        PageCase{"GtInHref", "<a href='x>y'>", {"x>y"}},
        PageCase{"GtInOtherTag", "<img alt='a>b <a href=no>'><a href=yes>", {"yes"}},
        PageCase{"SelfClosing", "<br/><a/ href=x /><a href=y/>", {"x", "y/"}},
        PageCase{"UnclosedQuote", "<a href='x", {"x"}}, PageCase{"NameToEnd", "<a", {}},
        PageCase{"Empty", "", {}}, PageCase{"Duplicates", "<a href=x><a href=x>", {"x", "x"}},
        PageCase{"Abbr", "<abbr href=x>", {"x"}},
        PageCase{"Nul",
                 "<a href='a\0b'>\0<a href=c>"s,
                 {"a\xEF\xBF\xBD"
                  "b",
                  "c"}},
        PageCase{"Utf8", "<a href='/자료/회의 록.docx'>", {"/자료/회의 록.docx"}},
        // Bytes that are not UTF-8 in a UTF-8 page read as U+FFFD, as in a browser.
        PageCase{
            "NotUtf8InUtf8Page", "<a href='/\xB9\xAE.hwp'>", {"/\xEF\xBF\xBD\xEF\xBF\xBD.hwp"}},
        PageCase{"Cp949",
                 "<a href='\xC3\xB7\xBA\xCE/\xB0\xF8\xB0\xED\xB9\xAE.hwp'>\xC7\xD1",
                 {"첨부/공고문.hwp"},
                 PageCharset::kCp949},
        PageCase{"Cp949Reference",
                 "<a href='/\xB9\xAE?q=&#xBCF4;&#49436;&amp;p=1'>",
                 {"/문?q=보서&p=1"},
                 PageCharset::kCp949},
        // A pair the code page lacks becomes U+FFFD, never '?', which would start a query;
        // an ASCII byte after a lead byte is read on its own.
        PageCase{"Cp949BadBytes",
                 "<a href='\x80/\xB0/x\xC7'>",
                 {"\xEF\xBF\xBD/\xEF\xBF\xBD/x\xEF\xBF\xBD"},
                 PageCharset::kCp949}),
    [](const auto& info) { return info.param.name; });

// One attribute value and the single link text it must decode to.
struct ValueCase {
    std::string name;
    std::string value;
    std::string text;
};

class LinkExtractorValue : public ::testing::TestWithParam<ValueCase> {};

// Character references in a value are decoded as in a browser's attribute values.
TEST_P(LinkExtractorValue, DecodesReferences) {
    // The value goes between double quotes, so a case may spell '"' only as a reference.
    const std::string html = "<a href=\"" + GetParam().value + "\">";
    LinkExtractor x;
    // extract is called with its default charset.
    x.extract(html.data(), html.size());
    EXPECT_EQ(x.links, Links{GetParam().text});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkExtractorValue,
    ::testing::Values(ValueCase{"Amp", "down.do?a=1&amp;fileSn=0", "down.do?a=1&fileSn=0"},
                      ValueCase{"Named", "&lt;&gt;&quot;&apos;&nbsp;&AMP;&LT;&GT;&QUOT;",
                                "<>\"'\xC2\xA0&<>\""},
                      ValueCase{"Numeric", "view?t=&#xBCF4;&#49436;&#X41;&#65", "view?t=보서AA"},
                      ValueCase{"ReplacedNumbers", "&#0;&#xD800;&#x110000;&#99999999999999999999;",
                                "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      ValueCase{"Windows1252Numbers", "&#128;&#x9F;&#x81;", "€Ÿ\xC2\x81"},
                      ValueCase{"NoSemicolonBeforeOther", "a&amp&lt/&gt", "a&</>"},
                      // A name without ';' before '=' or a letter or digit is a query parameter.
                      ValueCase{"ParameterNames", "?a=1&copy=2&amp=3&ltx=4&nbsp1",
                                "?a=1&copy=2&amp=3&ltx=4&nbsp1"},
                      ValueCase{"AposNeedsSemicolon", "&apos", "&apos"},
                      ValueCase{"Unknown", "&unknown;&copy;&#;&#x;&", "&unknown;&copy;&#;&#x;&"},
                      ValueCase{"DecodedOnce", "&#38;amp;&amp;lt;", "&amp;&lt;"}),
    [](const auto& info) { return info.param.name; });

// A page and the baseHref expected after scanning it; the expected value is empty when no base tag
// gives one.
struct BaseCase {
    std::string name;
    std::string html;
    std::string baseHref;
};

class LinkExtractorBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(LinkExtractorBase, TakesTheFirstBaseHref) {
    LinkExtractor x;
    x.extract(GetParam().html.data(), GetParam().html.size());
    EXPECT_EQ(x.baseHref, GetParam().baseHref);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkExtractorBase,
    ::testing::Values(BaseCase{"None", "<a href=x>", ""},
                      BaseCase{"One", "<head><base href='http://h/d/'></head>", "http://h/d/"},
                      BaseCase{"FirstWithHref", "<base target=_top><BASE HREF=/a/><base href=/b/>",
                               "/a/"},
                      BaseCase{"FirstEmpty", "<base href=''><base href=/b/>", ""},
                      BaseCase{"Decoded", "<base href='/x?a=1&amp;b=2'>", "/x?a=1&b=2"},
                      BaseCase{"InComment", "<!-- <base href=/c/> -->", ""}),
    [](const auto& info) { return info.param.name; });

TEST(LinkExtractor, BaseIsNoLink) {
    // The base tag's href is stored as baseHref only and is not added to links.
    const std::string html = "<base href=/b/><a href=x>";
    LinkExtractor x;
    x.extract(html.data(), html.size());
    EXPECT_EQ(x.links, Links{"x"});
}

TEST(LinkExtractor, ReuseClearsLinksBaseAndState) {
    LinkExtractor x;
    // This page ends inside an open comment, which leaves state 2. The next call must not carry
    // that state over, or it would hide "<a href=2>".
    std::string first = "<base href=/b/><a href=1><!--";
    x.extract(first.data(), first.size());
    EXPECT_EQ(x.links, Links{"1"});
    EXPECT_EQ(x.baseHref, "/b/");
    EXPECT_EQ(x.state, 2);
    std::string second = "<a href=2>";
    x.extract(second.data(), second.size());
    EXPECT_EQ(x.links, Links{"2"});
    EXPECT_EQ(x.baseHref, "");
    EXPECT_EQ(x.state, 0);
}

// A maxLinks value and the links expected from the fixed page below.
struct LimitCase {
    size_t maxLinks;
    Links links;
};

class LinkExtractorLimit : public ::testing::TestWithParam<LimitCase> {};

// Links are collected in page order up to the limit; the scan ends there.
TEST_P(LinkExtractorLimit, StopsCollectingAtTheLimit) {
    // The link inside the comment and the empty href do not count toward the limit. A limit of 3
    // takes 1, 2 and 3, and a limit of 4 gives the same three.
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
    // Only whole ten-byte tags are added, so the page is 3,355,443 tags (32 MiB divided by 10,
    // rounded down).
    while (page.size() + 10 <= (size_t{32} << 20)) {
        page += "<a href=x>";
    }
    LinkExtractor x;
    x.maxLinks = 300;
    x.extract(page.data(), page.size());
    EXPECT_EQ(x.links.size(), 300u);
    // The capacity bound shows the list grows with the links taken, not with the page's size.
    EXPECT_LE(x.links.capacity(), 512u);
    x.maxLinks = std::numeric_limits<size_t>::max();
    // The first 1000 bytes are exactly 100 whole "<a href=x>" tags.
    x.extract(page.data(), 1000);
    EXPECT_EQ(x.links.size(), 100u);
}

TEST(LinkExtractor, StateAfterScan) {
    LinkExtractor x;
    x.extract("text <", 6);
    // A scan that ends just after '<' leaves state 1, one inside an unclosed comment leaves state
    // 2, and a complete tag leaves state 0.
    EXPECT_EQ(x.state, 1);
    x.extract("<!-- x --", 9);
    EXPECT_EQ(x.state, 2);
    x.extract("<a>", 3);
    EXPECT_EQ(x.state, 0);
}

}  // namespace
