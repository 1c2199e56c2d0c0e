/*
 * Checks the byte-level ASCII helpers. Hex digit values are compared against a reference for every
 * byte. Case-insensitive equality is tested in both argument orders. Lowercasing must change only
 * A to Z and pass other bytes, including those above 127, through unchanged.
 */
#include "platform/Ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

TEST(HexDigitValue, EveryByte) {
    for (int b = 0; b < 256; ++b) {
        // When char is signed, bytes from 128 up become negative. They fall outside every digit
        // range, so the reference expects -1 for them.
        const char c = static_cast<char>(b);
        int expected = -1;
        if (c >= '0' && c <= '9') {
            expected = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            expected = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            expected = c - 'A' + 10;
        }
        EXPECT_EQ(hexDigitValue(c), expected) << "byte " << b;
    }
}

struct FoldCase {
    std::string a, b;
    bool same;
};

class EqualsIgnoringCase : public testing::TestWithParam<FoldCase> {};

TEST_P(EqualsIgnoringCase, ComparesWholeTexts) {
    EXPECT_EQ(equalsIgnoringCase(GetParam().a, GetParam().b), GetParam().same);
    // Swapping the arguments checks that the comparison is symmetric.
    EXPECT_EQ(equalsIgnoringCase(GetParam().b, GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EqualsIgnoringCase,
    testing::Values(FoldCase{"Trawlix", "Trawlix", true}, FoldCase{"TRAWLIX", "trawlix", true},
                    FoldCase{"trawlix-crawl", "Trawlix", false},
                    FoldCase{"Trawlix_tests", "Trawlix", false}, FoldCase{"", "", true},
                    FoldCase{"Charset", "charseT", true},
                    // '@' and '`', '[' and '{' sit 32 apart like the letters; they are no pair.
                    FoldCase{"@[", "`{", false},
                    // "문서" in code page 949: bytes above ASCII compare exactly.
                    FoldCase{"\xB9\xAE\xBC\xAD", "\xB9\xAE\xBC\xAD", true},
                    FoldCase{"\xB9\xAE", "\x99\x8E", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(LowerAsciiText, FoldsLettersOnly) {
    // Punctuation next to the letter ranges, such as '@', '[', '`' and '{', must stay as it is.
    EXPECT_EQ(lowerAsciiText("HTTP://Www.Example.COM/A@[`{Z]"), "http://www.example.com/a@[`{z]");
    EXPECT_EQ(lowerAsciiText("\xB9\xAE\xBC\xAD.PDF"), "\xB9\xAE\xBC\xAD.pdf");
    EXPECT_EQ(lowerAsciiText(""), "");
}

}  // namespace
