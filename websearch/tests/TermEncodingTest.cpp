/*
 * Table-driven checks of encodeTerm. Each case gives a term, its place in the URL, whether a blank
 * becomes '+', and the exact text expected. The cases show that the query keeps '?', ';' and '/'
 * while the path escapes them, that controls, CR/LF and bytes outside ASCII are escaped one byte
 * at a time, and that an empty term stays empty.
 */
#include "websearch/TermEncoding.h"

#include <gtest/gtest.h>

using namespace trawlix;

namespace {

struct TermCase {
    std::string term;
    TermPlace place;
    bool blankAsPlus;
    std::string encoded;
};

// Found by gtest through argument-dependent lookup, so a failing case is named by its term alone.
void PrintTo(const TermCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.term);
}

class TermEncoding : public ::testing::TestWithParam<TermCase> {};

TEST_P(TermEncoding, EncodesWhatARequestLineMayNotHoldOrWouldChangeTheUrl) {
    EXPECT_EQ(encodeTerm(GetParam().term, GetParam().place, GetParam().blankAsPlus),
              GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TermEncoding,
    ::testing::Values(
        TermCase{"two words", TermPlace::kQuery, true, "two+words"},
        TermCase{"two words", TermPlace::kQuery, false, "two%20words"},
        TermCase{"a+b&c#d%e", TermPlace::kQuery, true, "a%2Bb%26c%23d%25e"},
        TermCase{"line\r\nHost: x", TermPlace::kQuery, false, "line%0D%0AHost:%20x"},
        TermCase{"a?b;c/d", TermPlace::kQuery, false, "a?b;c/d"},
        TermCase{"a?b;c/d", TermPlace::kPath, false, "a%3Fb%3Bc%2Fd"},
        // Bytes outside ASCII go escaped, byte for byte: code page 949 for the
        // engine, UTF-8 for the torrent index.
        TermCase{"\xB9\xAE\xBC\xAD", TermPlace::kQuery, false, "%B9%AE%BC%AD"},
        TermCase{"\xEB\xAC\xB8\xEC\x84\x9C x", TermPlace::kPath, false, "%EB%AC%B8%EC%84%9C%20x"},
        TermCase{"a\"<>\\^`{|}", TermPlace::kQuery, false, "a%22%3C%3E%5C%5E%60%7B%7C%7D"},
        TermCase{"tab\there\x7F", TermPlace::kPath, false, "tab%09here%7F"},
        TermCase{"", TermPlace::kQuery, true, ""}));

}  // namespace
