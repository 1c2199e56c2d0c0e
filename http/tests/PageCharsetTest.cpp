/*
 * Tests detectPageCharset, which chooses UTF-8 or code page 949 for a page from its body bytes and
 * Content-Type header. The cases set the order of precedence: a byte order mark, then a charset in
 * the header, then a meta declaration in the first 1024 bytes, then a check of whether the bytes
 * are valid UTF-8. A label that names neither set is passed over at each step. The label suite
 * checks that each accepted name works both in the header and in a meta tag.
 */
#include "http/PageCharset.h"

#include <gtest/gtest.h>

#include <string>

using namespace http;

namespace {

constexpr PageCharset kUtf8 = PageCharset::kUtf8;
constexpr PageCharset kCp949 = PageCharset::kCp949;

// "한국어 문서" in code page 949, and in UTF-8.
const std::string kCp949Text = "\xC7\xD1\xB1\xB9\xBE\xEE \xB9\xAE\xBC\xAD";
const std::string kUtf8Text = "한국어 문서";

// A body, a Content-Type value (empty means no header) and the charset expected for them.
struct CharsetCase {
    std::string name;
    std::string body;
    std::string contentType;
    PageCharset charset;
};

class PageCharsetCase : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PageCharsetCase, ReadsThePageAsABrowserDoes) {
    EXPECT_EQ(detectPageCharset(GetParam().body, GetParam().contentType), GetParam().charset);
}

// Places the meta inside the head before any text, well within the first 1024 bytes.
std::string metaPage(const std::string& meta, const std::string& text) {
    return "<html><head>" + meta + "<title>t</title></head><body>" + text + "</body></html>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCharsetCase,
    ::testing::Values(
        // The byte order mark comes first, then the header, then the page's own <meta>.
        CharsetCase{"Bom", "\xEF\xBB\xBF" + metaPage("<meta charset=euc-kr>", kCp949Text),
                    "text/html; charset=euc-kr", kUtf8},
        CharsetCase{"Utf16BomIsNoGuess", "\xFF\xFE<\0a\0", "", kUtf8},
        CharsetCase{"Header", metaPage("", kUtf8Text), "text/html; charset=EUC-KR", kCp949},
        CharsetCase{"HeaderOverMeta", metaPage("<meta charset=euc-kr>", kUtf8Text),
                    "text/html;charset=utf-8", kUtf8},
        CharsetCase{"HeaderQuoted", metaPage("", kUtf8Text),
                    "text/html; charset=\"ks_c_5601-1987\"", kCp949},
        CharsetCase{"HeaderAfterOtherParameter", "", "text/html; q=1 ; Charset = cp949 ", kCp949},
        CharsetCase{"HeaderWithoutCharset", metaPage("", kCp949Text), "text/html", kCp949},
        // A label that names neither set is passed over.
        CharsetCase{"HeaderOtherLabel", metaPage("<meta charset=euc-kr>", kCp949Text),
                    "text/html; charset=iso-8859-1", kCp949},
        CharsetCase{"MetaCharset", metaPage("<META CHARSET=\"euc-kr\">", "ascii"), "", kCp949},
        CharsetCase{"MetaCharsetUtf8", metaPage("<meta charset='utf-8' />", kCp949Text), "", kUtf8},
        CharsetCase{"MetaHttpEquiv",
                    metaPage("<meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=ks_c_5601-1987\">",
                             kUtf8Text),
                    "", kCp949},
        CharsetCase{
            "MetaContentFirst",
            metaPage("<meta content='text/html;charset=euc-kr' http-equiv=content-type>", "ascii"),
            "", kCp949},
        // Without http-equiv="Content-Type" a content attribute declares nothing.
        CharsetCase{"MetaContentWithoutPragma",
                    metaPage("<meta name=x content='text/html; charset=euc-kr'>", "ascii"), "",
                    kUtf8},
        CharsetCase{"MetaOtherLabelThenKnown",
                    metaPage("<meta charset=latin1><meta charset=euc-kr>", "ascii"), "", kCp949},
        CharsetCase{"MetaInComment", metaPage("<!-- <meta charset=euc-kr> -->", "ascii"), "",
                    kUtf8},
        CharsetCase{"MetaInAttribute",
                    metaPage("<div title='<meta charset=euc-kr>'></div>", "ascii"), "", kUtf8},
        CharsetCase{"MetaPastTheFirst1024Bytes",
                    std::string(1024, ' ') + "<meta charset=euc-kr>" + kUtf8Text, "", kUtf8},
        // No declaration: UTF-8 where the bytes are UTF-8, code page 949 where they are not.
        CharsetCase{"Ascii", metaPage("", "plain"), "", kUtf8},
        CharsetCase{"UndeclaredUtf8", metaPage("", kUtf8Text), "", kUtf8},
        CharsetCase{"UndeclaredCp949", metaPage("", kCp949Text), "", kCp949},
        CharsetCase{"Utf8CutOffAtTheEnd", kUtf8Text + "\xEB\xAC", "", kUtf8},
        CharsetCase{"OverlongIsNoUtf8", "a\xC0\xAF", "", kCp949},
        CharsetCase{"SurrogateIsNoUtf8", "a\xED\xA0\x80", "", kCp949}),
    [](const auto& info) { return info.param.name; });

struct LabelCase {
    std::string label;
    PageCharset charset;
};

class PageCharsetLabel : public ::testing::TestWithParam<LabelCase> {};

// Every name a Korean server gives either set, in any case, with blanks around it.
TEST_P(PageCharsetLabel, NamesTheSet) {
    // The text is chosen to contradict the label, so a pass shows that the label decided and not
    // the byte check.
    const std::string text = GetParam().charset == kUtf8 ? kCp949Text : kUtf8Text;
    // A blank before the label and a tab after it must be trimmed.
    EXPECT_EQ(detectPageCharset(text, "text/html; charset= " + GetParam().label + "\t"),
              GetParam().charset)
        << GetParam().label;
    // The same label in a meta tag at the start of the body, with no header.
    EXPECT_EQ(detectPageCharset("<meta charset='" + GetParam().label + "'>" + text, ""),
              GetParam().charset)
        << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, PageCharsetLabel,
    ::testing::Values(LabelCase{"utf-8", kUtf8}, LabelCase{"UTF8", kUtf8},
                      LabelCase{"unicode-1-1-utf-8", kUtf8}, LabelCase{"euc-kr", kCp949},
                      LabelCase{"EUC-KR", kCp949}, LabelCase{"ks_c_5601-1987", kCp949},
                      LabelCase{"KS_C_5601-1989", kCp949}, LabelCase{"ksc5601", kCp949},
                      LabelCase{"ksc_5601", kCp949}, LabelCase{"korean", kCp949},
                      LabelCase{"iso-ir-149", kCp949}, LabelCase{"csksc56011987", kCp949},
                      LabelCase{"cseuckr", kCp949}, LabelCase{"windows-949", kCp949},
                      LabelCase{"cp949", kCp949}, LabelCase{"x-windows-949", kCp949},
                      LabelCase{"ms949", kCp949}, LabelCase{"UHC", kCp949},
                      LabelCase{"euckr", kCp949}));

}  // namespace
