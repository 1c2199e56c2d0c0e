/*
 * Tests percent-decoding, reading one escape at a given index, and encoding with a predicate the
 * caller supplies that picks the bytes to escape. A final round trip through all 256 byte values
 * ties encoding and decoding together.
 */
#include "platform/Percent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

struct DecodeCase {
    std::string text, expected;
};

class PercentDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecode, DecodesEachEscapeOnce) {
    EXPECT_EQ(percentDecode(GetParam().text), GetParam().expected);
}

// "%2520" decodes once, to "%20" and not to a space. In "%%41" the first '%' is followed by "%4",
// which is not two hex digits, so it stays, and "%41" becomes 'A'. '+' is not turned into a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentDecode,
    testing::Values(DecodeCase{"http://h/board.php%3Fbo_table%3Dfree%26wr_id%3D7",
                               "http://h/board.php?bo_table=free&wr_id=7"},
                    DecodeCase{"a%2520b", "a%20b"}, DecodeCase{"%eb%AC%b8", "\xEB\xAC\xB8"},
                    // A '%' that starts no whole escape stays, at the end too.
                    DecodeCase{"100%", "100%"}, DecodeCase{"%g1%1", "%g1%1"},
                    DecodeCase{"%4", "%4"}, DecodeCase{"%%41", "%A"},
                    DecodeCase{std::string("a%00b"), std::string("a\0b", 3)},
                    DecodeCase{"%FF", "\xFF"}, DecodeCase{"a+b", "a+b"}, DecodeCase{"", ""}));

struct EscapeAtCase {
    std::string text;
    size_t at;
    int byte;
};

class PercentEscapeAt : public testing::TestWithParam<EscapeAtCase> {};

TEST_P(PercentEscapeAt, ReadsOnlyWholeEscapes) {
    EXPECT_EQ(percentEscapeAt(GetParam().text, GetParam().at), GetParam().byte);
}

// at must point at the '%' itself: "x%C0" read at 0 gives -1. Signs and single digits are not hex
// pairs.
INSTANTIATE_TEST_SUITE_P(Cases, PercentEscapeAt,
                         testing::Values(EscapeAtCase{"%2f", 0, 0x2F},
                                         EscapeAtCase{"x%C0", 1, 0xC0}, EscapeAtCase{"x%C0", 0, -1},
                                         EscapeAtCase{"%C", 0, -1}, EscapeAtCase{"%CG", 0, -1},
                                         EscapeAtCase{"%-1", 0, -1}, EscapeAtCase{"a%", 1, -1}));

TEST(PercentEncode, EscapesWhatTheRuleSaysInUpperCase) {
    const auto nonAscii = [](unsigned char c) { return c >= 0x80; };
    // The predicate alone decides what is escaped, so the '%' here stays literal while the UTF-8
    // bytes become uppercase escapes.
    EXPECT_EQ(percentEncode("a b/\xEB\xAC\xB8%", nonAscii), "a b/%EB%AC%B8%");
    const auto everything = [](unsigned char) { return true; };
    EXPECT_EQ(percentEncode(std::string("\0\x0F\x7F\xFF", 4), everything), "%00%0F%7F%FF");
    EXPECT_EQ(percentEncode("", everything), "");
}

TEST(PercentEncode, DecodesBackToTheSameBytes) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // '%' is escaped along with control, space and high bytes, so no literal '%' can be misread
    // when decoding, and all 256 bytes come back.
    const std::string escaped =
        percentEncode(all, [](unsigned char c) { return c == '%' || c < 0x21 || c > 0x7E; });
    EXPECT_EQ(percentDecode(escaped), all);
}

}  // namespace
