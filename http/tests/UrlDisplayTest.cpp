#include "http/UrlDisplay.h"

#include <gtest/gtest.h>

#include <string>

using namespace http;

namespace {

struct DisplayCase {
    std::string url;    // as the crawl keeps it
    std::string shown;  // what the address bar shows (UTF-8)
};

class UrlForDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(UrlForDisplay, ReadsAsABrowserShowsIt) {
    EXPECT_EQ(urlForDisplay(GetParam().url), GetParam().shown) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlForDisplay,
    ::testing::Values(
        // Escaped UTF-8 in the path.
        DisplayCase{"http://h/%EA%B3%84%ED%9A%8D.hwp", "http://h/계획.hwp"},
        // Raw UTF-8 bytes are read as UTF-8, not as code page 949.
        DisplayCase{"http://h/\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.pdf", "http://h/보고서.pdf"},
        // A query escaped in code page 949 beside a UTF-8 path: each part on its own.
        DisplayCase{"http://h/%EB%AA%A9%EB%A1%9D?q=%B0%E8%C8%B9&n=1", "http://h/목록?q=계획&n=1"},
        // The host in its Unicode form, port, user and fragment kept in place.
        DisplayCase{"http://u@xn--3e0b707e.kr:8080/%EA%B0%80#%EA%B0%80",
                    "http://u@한국.kr:8080/가#가"},
        DisplayCase{"https://XN--3E0B707E.kr/", "https://한국.kr/"},
        // Escaped ASCII keeps its meaning in an address.
        DisplayCase{"http://h/a%20b%2Fc%25d?x=%26%3D", "http://h/a%20b%2Fc%25d?x=%26%3D"},
        // A character code page 949 lacks shows as itself.
        DisplayCase{"http://h/%F0%9F%98%80.pdf", "http://h/😀.pdf"},
        // Bytes that are neither UTF-8 nor code page 949 stay escaped.
        DisplayCase{"http://h/%FF%FE.pdf", "http://h/%FF%FE.pdf"},
        DisplayCase{"http://h/\xFF.pdf", "http://h/%FF.pdf"},
        // Broken escapes and a broken punycode label stay as they are.
        DisplayCase{"http://h/a%zz%4", "http://h/a%zz%4"},
        DisplayCase{"http://xn--zz-.kr/", "http://xn--zz-.kr/"},
        // Plain addresses pass unchanged.
        DisplayCase{"http://127.0.0.1:8080/docs/a.txt?x=1", "http://127.0.0.1:8080/docs/a.txt?x=1"},
        DisplayCase{"http://[::1]:80/%EA%B0%80", "http://[::1]:80/가"}));

struct NameCase {
    std::string segment;
    std::string name;
};

class DocumentName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DocumentName, IsTheSegmentDecoded) {
    EXPECT_EQ(nameForDisplay(GetParam().segment), GetParam().name) << GetParam().segment;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentName,
    ::testing::Values(NameCase{"%EA%B3%84%ED%9A%8D%20%EC%95%88.hwp", "계획 안.hwp"},
                      NameCase{"%B0%E8%C8%B9.hwp", "계획.hwp"},
                      NameCase{"\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C.pdf", "보고서.pdf"},
                      // Code page 949 bytes as the raw path of a page in that charset.
                      NameCase{"\xBA\xB8\xB0\xED\xBC\xAD.pdf", "보고서.pdf"},
                      NameCase{"123", "123"}, NameCase{"100%25%20sure.pdf", "100% sure.pdf"},
                      // A control character is never decoded into a name.
                      NameCase{"a%0Ab%7F.pdf", "a%0Ab%7F.pdf"}, NameCase{"%FF.pdf", "%FF.pdf"},
                      NameCase{"", ""}, NameCase{"report.hwp", "report.hwp"}));

TEST(UrlDisplay, HostsShowInTheirUnicodeForm) {
    EXPECT_EQ(hostForDisplay("www.xn--3e0b707e.kr"), "www.한국.kr");
    EXPECT_EQ(hostForDisplay("example.com"), "example.com");
}

}  // namespace
