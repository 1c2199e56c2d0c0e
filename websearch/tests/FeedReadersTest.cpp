/*
 * Tests the form-site reader, the torrent feed reader and the title cutter against fixture files
 * and built-up bodies. Expected texts are written in UTF-8 in the source and converted with iconv
 * into code page 949 wherever a reader's output is expected in that code page. rows and titles
 * flatten each find so a whole result compares as one vector. The later cases send broken, deeply
 * nested, oversized and differently encoded answers. They check that the readers keep what they
 * read before the break and decode entities and encodings as expected.
 */
#include "websearch/FeedReaders.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <sstream>

#include "tests/support/TestPaths.h"

using namespace trawlix;

namespace {

// Converts text with iconv; the buffer allows four bytes per input byte plus four, and the unused
// tail is cut off at the end. For example, "ab" gets a 12-byte buffer, leaves outLeft at 10 and
// returns 2 bytes.
std::string convert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    // When a conversion fails, a '?' is written and the input skips to the next UTF-8 lead byte,
    // since each caller here converts from UTF-8. A call that succeeds consumes the rest and ends
    // the loop.
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
        *o++ = '?';  // a character the target lacks
        --outLeft;
        // Skip one UTF-8 character.
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Renders the tests' UTF-8 literals in code page 949, the form the form-site reader returns names
// in.
std::string ansi(const std::string& utf8) {
    return convert(utf8, "CP949", "UTF-8");
}

std::string fixture(const std::string& name) {
    // Opened in binary mode so code-page bytes in the fixture reach the reader unaltered.
    std::ifstream in(testsupport::sourceDir() + "/tests/e2e/fixtures/web/" + name,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Flattens each find to name|type|target|location so a mismatch shows the whole row.
std::vector<std::string> rows(const std::vector<WebFind>& finds) {
    std::vector<std::string> out;
    for (const WebFind& f : finds) {
        out.push_back(f.name + "|" + f.type + "|" + f.target + "|" + f.location);
    }
    return out;
}

TEST(FormSiteItems, CertifiedFormsReadTenElementsFromTheFirstItem) {
    const auto finds = readFormSiteItems(fixture("formsite/certform.xml").c_str(), kCertifiedForms,
                                         "forms.test:81");
    const std::string p = "http://www.pelmora-forms.example/cert/";
    const std::string loc = "forms.test:81 - ";
    // Each row shows the title twice, as the name and after the "host:port - " location prefix,
    // and has type "doc".
    const auto row = [&](const char* title, const std::string& target) {
        return ansi(title) + "|doc|" + target + "|" + loc + ansi(title);
    };
    // An item without LINK takes the host as its target, an empty LINK stays empty, and a sibling
    // element other than ITEM is still read as an item.
    EXPECT_EQ(rows(finds), (std::vector<std::string>{
                               row("임대차 계약서", p + "1.doc"),
                               row("근로 계약서", p + "2.doc"),
                               row("위임장", "forms.test:81"),  // no LINK
                               row("사직서", p + "5.doc"),
                               // Any sibling element is read as an item.
                               row("광고", "http://www.pelmora-forms.example/ad"),
                               row("견적서", p + "7.doc"),
                               row("거래 명세서", p + "8.doc"),
                               row("차용증", ""),  // an empty LINK
                               row("내용 증명", p + "10.doc"),
                           }));
}

TEST(FormSiteItems, FreeFormsReadThreeWithTheirOwnLocation) {
    const auto finds =
        readFormSiteItems(fixture("formsite/freeform.xml").c_str(), kFreeForms, "forms.test");
    const std::string p = "http://www.pelmora-forms.example/free/";
    // Free forms use a fixed site label rather than the host as the location prefix, while a
    // missing link still falls back to the host.
    const std::string loc = ansi("Pelmora무료서식 - ");
    EXPECT_EQ(rows(finds),
              (std::vector<std::string>{
                  ansi("무료 회의록") + "|doc|" + p + "1.doc|" + loc + ansi("무료 회의록"),
                  ansi("무료 업무 일지") + "|doc|" + p + "2.doc|" + loc + ansi("무료 업무 일지"),
                  ansi("무료 출장 보고서") + "|doc|forms.test|" + loc + ansi("무료 출장 보고서"),
              }));
}

struct BrokenCase {
    std::string body;
    size_t finds;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << '"' << c.body << '"';
}

class FormSiteBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(FormSiteBroken, GivesWhatCouldBeRead) {
    // Broken input raises nothing; the count is the number of items read before parsing stopped.
    EXPECT_EQ(readFormSiteItems(GetParam().body.c_str(), kCertifiedForms, "h").size(),
              GetParam().finds);
}

// An unterminated second item still counts, making 2, and markup nested inside FTITLE still yields
// its item.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormSiteBroken,
    ::testing::Values(BrokenCase{"", 0}, BrokenCase{"not xml at all", 0},
                      BrokenCase{"<R><X/></R>", 0},
                      BrokenCase{"<R><ITEM><FTITLE>a</FTITLE></ITEM><ITEM><FTITLE>b", 2},
                      BrokenCase{"<R><ITEM><FTITLE><B>x</B></FTITLE></ITEM></R>", 1}));

TEST(CutTitle, CutsAtSixtyBytesWithoutSplittingACharacter) {
    // Thirty two-byte code page 949 characters make exactly 60 bytes, which the ASSERT confirms
    // before the cases rely on it.
    const std::string thirty = ansi("대한민국정부공문서양식모음집전체파일목록정리본최신판입니다요");
    ASSERT_EQ(thirty.size(), 60u);
    EXPECT_EQ(cutTitle(thirty), thirty);
    // "A" plus the text is 61 bytes, and keeping 60 would split the thirtieth character. Only 58
    // bytes of the text (29 characters) are kept before "...".
    EXPECT_EQ(cutTitle("A" + thirty), "A" + thirty.substr(0, 58) + "...");
    // Single-byte text is cut at exactly 60 bytes.
    EXPECT_EQ(cutTitle(std::string(61, 'x')), std::string(60, 'x') + "...");
    // With "AB" in front, the first 60 bytes end on a character boundary, so the same 58 bytes of
    // the text follow the two letters.
    EXPECT_EQ(cutTitle("AB" + thirty), "AB" + thirty.substr(0, 58) + "...");
}

TEST(TorrentFeed, EveryTitledItemInFeedOrder) {
    // Converts each UTF-8 feed string into code page 949 before it is stored.
    const auto toAnsi = [](const std::string& s) { return ansi(s); };
    const auto finds = readTorrentFeed(fixture("torrent/rss.xml").c_str(), toAnsi, "forms.test");
    const std::string thirty = ansi("대한민국정부공문서양식모음집전체파일목록정리본최신판입니다요");
    const std::string g = "http://www.torrentlode.example/get/";
    // Torrent finds have type "torrent" and location "torrent/" followed by the name.
    const auto row = [](const std::string& name, const std::string& target) {
        return name + "|torrent|" + target + "|torrent/" + name;
    };
    // Long titles go through the 60-byte cut, and an item without an enclosure takes the host as
    // target. The converter also reaches the target, as the non-ASCII query value shows.
    EXPECT_EQ(rows(finds),
              (std::vector<std::string>{
                  row(ansi("한국어 문서 모음 2026"), g + "1001.torrent"),
                  row(thirty, g + "1002.torrent"),
                  row("A" + thirty.substr(0, 58) + "...", g + "1003.torrent"),
                  row(ansi("첨부 없는 항목"), "forms.test"),
                  row(ansi("세금 & 영수증 ?"), g + "1006.torrent?name=" + ansi("세금")),
              }));
}

TEST(TorrentFeed, FeedsWithoutTheElementsGiveNothing) {
    const auto toAnsi = [](const std::string& s) { return s; };
    // Empty text, an empty feed, an empty channel and an item placed directly under rss, outside a
    // channel, all give no finds.
    for (const char* body : {"", "<rss/>", "<rss><channel/></rss>",
                             "<rss><item><title>x</title>"
                             "</item></rss>"}) {
        EXPECT_TRUE(readTorrentFeed(body, toAnsi, "h").empty()) << body;
    }
}

// --- Hostile and odd answers ---

const auto kSameText = [](const std::string& s) { return s; };

// Keeps just the names, for cases where targets do not matter.
std::vector<std::string> titles(const std::vector<WebFind>& finds) {
    std::vector<std::string> out;
    for (const WebFind& f : finds) {
        out.push_back(f.name);
    }
    return out;
}

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// Opening shared by the cases below: two complete items, the second without an enclosure, and no
// closing tags, so each case can append its own tail.
const std::string kFeedHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
    "<item><title>one</title><enclosure url=\"http://t/1\"/></item>"
    "<item><title>two</title></item>";

struct DeepCase {
    const char* label;
    std::string body;
    std::vector<std::string> titles;
};

void PrintTo(const DeepCase& c, std::ostream* os) {
    *os << c.label;
}

class TorrentFeedDeep : public ::testing::TestWithParam<DeepCase> {};

// An answer nested far deeper than any feed is a broken answer: the items before the point
// of nesting are read, and nothing overflows the stack.
TEST_P(TorrentFeedDeep, KeepsTheItemsBeforeTheNesting) {
    // The identity converter keeps names exactly as the feed wrote them.
    EXPECT_EQ(titles(readTorrentFeed(GetParam().body, kSameText, "h")), GetParam().titles);
}

const std::vector<std::string> kBoth = {"one", "two"};

// Each row repeats an open tag 40000 times. In the hidden-close rows every "</a>" sits where it
// closes nothing, so depth keeps growing. The shallow row shows that 100 levels followed by a
// third item are read in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, TorrentFeedDeep,
    ::testing::Values(
        DeepCase{"plain", kFeedHead + repeat("<a>", 40000), kBoth},
        DeepCase{"closed after", kFeedHead + repeat("<a>", 40000) + repeat("</a>", 40000), kBoth},
        DeepCase{"in an item",
                 kFeedHead + "<item><title>three</title>" + repeat("<a>", 40000),
                 {"one", "two", "three"}},
        // Closes the parser never sees as closes: inside values, comments, CDATA, or
        // swallowed by a byte that announces a longer character.
        DeepCase{"closes in values", kFeedHead + repeat("<a x='</a>' y=\"</a>\">", 40000), kBoth},
        DeepCase{"closes in comments", kFeedHead + repeat("<a><!--</a>-->", 40000), kBoth},
        DeepCase{"closes in cdata", kFeedHead + repeat("<a><![CDATA[</a>]]>", 40000), kBoth},
        DeepCase{"bad lead bytes", kFeedHead + repeat("<a>\xE0</a>", 40000), kBoth},
        DeepCase{"element names past ascii", kFeedHead + repeat("<\xED\x95\x9C>", 40000), kBoth},
        // As deep as real feeds go, and a little more, is read whole.
        DeepCase{"shallow",
                 kFeedHead + repeat("<a>", 100) + repeat("</a>", 100) +
                     "<item><title>three</title></item></channel></rss>",
                 {"one", "two", "three"}}));

TEST(FormSiteItems, DeepAnswerKeepsTheItemsBefore) {
    // The same nesting after an unfinished second item still yields both items.
    const std::string body =
        "<R><ITEM><FTITLE>a</FTITLE></ITEM><ITEM><FTITLE>b</FTITLE>" + repeat("<X>", 40000);
    EXPECT_EQ(titles(readFormSiteItems(body, kCertifiedForms, "h")),
              (std::vector<std::string>{"a", "b"}));
}

TEST(TorrentFeed, TagWithThousandsOfAttributesIsABrokenAnswer) {
    std::string tag = "<item";
    // 100000 attributes on one tag make that item unreadable, so only the two opening items come
    // back and "x" is dropped.
    for (int i = 0; i < 100000; ++i) {
        tag += " a" + std::to_string(i) + "=\"\"";
    }
    EXPECT_EQ(titles(readTorrentFeed(kFeedHead + tag + "><title>x</title></item>", kSameText, "h")),
              kBoth);
}

struct OddCase {
    const char* label;
    std::string body;
    std::vector<std::string> rows;  // title|target
};

void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.label;
}

// Prepends the byte order mark as given, since iconv's UTF-16LE and UTF-16BE targets write none of
// their own.
std::string utf16(const std::string& utf8, const char* order, const std::string& bom) {
    return bom + convert(utf8, order, "UTF-8");
}

// Declares UTF-16 yet is also sent with only a UTF-8 mark, so the mark decides; the escaped
// "&amp;" in the URL must come out as a plain '&'.
const std::string kPlainFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<rss><channel>"
    "<item><title>한국어 문서</title><enclosure url=\"http://t/1?a=1&amp;b=2\"/></item>"
    "</channel></rss>";

class TorrentFeedOdd : public ::testing::TestWithParam<OddCase> {};

// Feeds that real servers send are read: every item, decoded from the mark or the
// declaration, with the entities of HTML shown as their characters.
TEST_P(TorrentFeedOdd, ReadsEveryItem) {
    std::vector<std::string> got;
    for (const WebFind& f : readTorrentFeed(GetParam().body, kSameText, "h")) {
        got.push_back(f.name + "|" + f.target);
    }
    EXPECT_EQ(got, GetParam().rows);
}

// Entity definitions nest tenfold at each level, and a comment and an entity value both contain
// "]>". The end of the internal subset must therefore be found past them, and the test expects
// "&lol3;" to stay literal.
const std::string kLaughs =
    "<!DOCTYPE rss [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!-- a ']>' in a comment --> <!ENTITY q \"a ]> b\">\n"
    "]>\n";

// Rows are title|target in UTF-8 because the converter is the identity, and a missing enclosure
// gives target "h". The stray byte becomes EF BF BD, the UTF-8 replacement character, and the next
// item is still read. EUC-KR and ks_c_5601-1987 labels and an unlabelled code page 949 body all
// decode to UTF-8. Named and hexadecimal entities become characters, and in the URL "&nbsp;"
// becomes C2 A0. Unknown or malformed entities and bare ampersands stay as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, TorrentFeedOdd,
    ::testing::Values(
        OddCase{"internal subset",
                "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [ <!ENTITY nbsp \"&#160;\"> ]>\n"
                "<rss><channel><item><title>a&nbsp;b</title></item>"
                "<item><title>c</title></item></channel></rss>",
                {"a b|h", "c|h"}},
        OddCase{"entities never expanded",
                kLaughs + "<rss><channel><item><title>&lol3;</title></item></channel></rss>",
                {"&lol3;|h"}},
        OddCase{"public doctype",
                "<!DOCTYPE rss PUBLIC \"-//x//DTD RSS 0.91//EN\" \"http://x/rss.dtd\">"
                "<rss><channel><item><title>a</title></item></channel></rss>",
                {"a|h"}},
        OddCase{"utf-16le with mark",
                utf16(kPlainFeed, "UTF-16LE", "\xFF\xFE"),
                {"한국어 문서|http://t/1?a=1&b=2"}},
        OddCase{"utf-16be with mark",
                utf16(kPlainFeed, "UTF-16BE", "\xFE\xFF"),
                {"한국어 문서|http://t/1?a=1&b=2"}},
        OddCase{"utf-8 with mark", "\xEF\xBB\xBF" + kPlainFeed, {"한국어 문서|http://t/1?a=1&b=2"}},
        OddCase{"euc-kr declared",
                ansi("<?xml version=\"1.0\" encoding=\"EUC-KR\"?><rss><channel><item>"
                     "<title>세금 영수증 똠방각하</title></item></channel></rss>"),
                {"세금 영수증 똠방각하|h"}},
        OddCase{"ks_c_5601-1987 declared",
                ansi("<?xml version='1.0' encoding='ks_c_5601-1987'?><rss><channel><item>"
                     "<title>문서</title></item></channel></rss>"),
                {"문서|h"}},
        OddCase{"utf-8 declared with a stray byte",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><item><title>"
                "한\xFF국</title></item><item><title>문서</title></item></channel></rss>",
                {"한\xEF\xBF\xBD국|h", "문서|h"}},
        OddCase{"undeclared code page 949",
                ansi("<rss><channel><item><title>문서</title></item></channel></rss>"),
                {"문서|h"}},
        OddCase{"html entities",
                "<rss><channel><item><title>&ldquo;A&rdquo; &mdash; B&hellip; &copy;&nbsp;&#xD55C;"
                "&#44544; &amp; &lt;&gt;</title><enclosure url=\"http://t/?q=a&nbsp;b&c=1\"/>"
                "</item></channel></rss>",
                {"\xE2\x80\x9C"
                 "A\xE2\x80\x9D \xE2\x80\x94 B\xE2\x80\xA6 \xC2\xA9 한글 & <>"
                 "|http://t/?q=a\xC2\xA0"
                 "b&c=1"}},
        OddCase{"unknown and bare ampersands stay as written",
                "<rss><channel><item><title>R&D &foo; &#xZZ; &</title></item></channel></rss>",
                {"R&D &foo; &#xZZ; &|h"}}));

// The form site's own code page, whatever its label says.
TEST(FormSiteItems, CodePage949UnderAUtf8LabelIsReadAsCodePage949) {
    // The body bytes are code page 949 under a UTF-8 label; the reader keeps them as code page
    // 949, so the name equals the ansi rendering.
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                             ansi("<R><ITEM><FTITLE>위임장</FTITLE></ITEM></R>");
    EXPECT_EQ(titles(readFormSiteItems(body, kCertifiedForms, "h")),
              std::vector<std::string>{ansi("위임장")});
}

TEST(FormSiteItems, UnicodeAnswersComeInCodePage949) {
    const std::string items =
        "<R><ITEM><FTITLE>위임장&nbsp;양식</FTITLE><LINK>http://f/1</LINK></ITEM></R>";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + items;
    // Labelled UTF-8, UTF-16LE with a mark, plain code page 949 and UTF-8 with a mark must each
    // give one find with the name in code page 949 and the link unchanged.
    for (const std::string& body :
         {declared, utf16(items, "UTF-16LE", "\xFF\xFE"), ansi(items), "\xEF\xBB\xBF" + items}) {
        const auto finds = readFormSiteItems(body, kCertifiedForms, "h");
        ASSERT_EQ(finds.size(), 1u);
        // A no-break space shows as a space, not as the '?' of a character without a form.
        EXPECT_EQ(finds[0].name, ansi("위임장 양식"));
        EXPECT_EQ(finds[0].target, "http://f/1");
    }
}

}  // namespace
