#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using namespace platform;

struct Cp949Case {
    const char* label;
    std::u16string wide;
    std::string narrow;
};

class Cp949RoundTrip : public ::testing::TestWithParam<Cp949Case> {};

TEST_P(Cp949RoundTrip, BothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(toAnsi(c.wide), c.narrow);
    EXPECT_EQ(fromAnsi(c.narrow), c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp949RoundTrip,
    ::testing::Values(Cp949Case{"ascii", u"report.doc", "report.doc"}, Cp949Case{"empty", u"", ""},
                      // 내컴퓨터 (common Hangul, in KS X 1001)
                      Cp949Case{"hangul", u"\uB0B4\uCEF4\uD4E8\uD130",
                                "\xB3\xBB\xC4\xC4\xC7\xBB\xC5\xCD"},
                      // 똠 (one of the extended code page 949 syllables, not in KS X 1001)
                      Cp949Case{"extended", u"\uB620", "\x8C\x63"},
                      Cp949Case{"mixed", u"[\uB0B4] a", "[\xB3\xBB] a"}),
    [](const auto& info) { return std::string(info.param.label); });

struct LossyCase {
    const char* label;
    std::u16string wide;
    std::string narrow;
};

class Cp949Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Cp949Lossy, UnconvertibleBecomesQuestionMark) {
    EXPECT_EQ(toAnsi(GetParam().wide), GetParam().narrow);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp949Lossy,
    ::testing::Values(LossyCase{"latin", u"a\u0175b", "a?b"},  // no w-circumflex in 949
                      LossyCase{"thai", u"\u0E01\uAC00", "?\xB0\xA1"},
                      LossyCase{"emoji", u"x\U0001F600y", "x?y"},  // one '?' per pair
                      LossyCase{"lone_surrogate", u"\xD800z", "?z"},
                      LossyCase{"replacement", u"\uFFFD", "?"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Cp949Decode, BadBytesBecomeQuestionMarkAndTheRestSurvives) {
    EXPECT_EQ(fromAnsi("\xB3"), u"?");  // lead byte at the end
    EXPECT_EQ(fromAnsi("\xFF"
                       "a"),
              u"?a");  // no such lead byte
    EXPECT_EQ(fromAnsi("\xB3\xBB\xB3"), u"\uB0B4?");
}

struct ReplacingCase {
    const char* label;
    std::string narrow;
    std::string utf8;
};

class Cp949Replacing : public ::testing::TestWithParam<ReplacingCase> {};

// As a browser decodes the code page: every bad byte or pair is one U+FFFD and the text
// around it survives, in one pass over the whole text.
TEST_P(Cp949Replacing, BadBytesBecomeReplacementCharacters) {
    EXPECT_EQ(ansiToUtf8Replacing(GetParam().narrow), GetParam().utf8);
}

#define FFFD "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp949Replacing,
    ::testing::Values(
        ReplacingCase{"plain", "a/\xB0\xE8\xC8\xB9.hwp", "a/\xEA\xB3\x84\xED\x9A\x8D.hwp"},
        ReplacingCase{"extension pair with an ASCII trail", "\x81\x41", "\xEA\xB0\x82"},
        // An unassigned pair the converter passes over without saying where it stopped.
        ReplacingCase{"unassigned pair",
                      "a\xA2\xE8"
                      "b",
                      "a" FFFD "b"},
        ReplacingCase{"bad pair goes whole",
                      "a\xC9\xFE"
                      "b",
                      "a" FFFD "b"},
        ReplacingCase{"ASCII after a bad lead is read again",
                      "\xC9\x41"
                      "b",
                      FFFD "Ab"},
        ReplacingCase{"no such lead byte", "\xFF\x80x", FFFD FFFD "x"},
        ReplacingCase{"lead byte at the end", "x\xB3", "x" FFFD},
        ReplacingCase{"bad between good", "\xB3\xBB\xFE\xFE\xB3\xBB",
                      "\xEB\x82\xB4" FFFD "\xEB\x82\xB4"},
        ReplacingCase{"NUL passes", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) {
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });
#undef FFFD

TEST(Utf8, InvalidBytesGetSubstitutesAndValidOnesRoundTrip) {
    EXPECT_EQ(fromUtf8("a\xFF"
                       "b"),
              u"a\uFFFD"
              "b");
    EXPECT_EQ(fromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong '/'
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(fromUtf8("\xEB\x82\xB4"), u"\uB0B4");
    EXPECT_EQ(toUtf8(u"\U0001F600\uB0B4"), "\xF0\x9F\x98\x80\xEB\x82\xB4");
    EXPECT_EQ(utf8ToAnsi("\xEB\x82\xB4 x"), "\xB3\xBB x");
    EXPECT_EQ(ansiToUtf8("\xB3\xBB x"), "\xEB\x82\xB4 x");
}

// Appending the code page form of UTF-8 gives what the way through UTF-16 gives, for text
// that converts in one step and for text with bytes or characters that have no form.
TEST(Utf8, AppendedAsAnsiLikeThroughUtf16) {
    for (const std::string utf8 : {"plain", "\xEB\x82\xB4 x",
                                   "a\xFF"
                                   "b",
                                   "\xC0\xAF", "\xED\xA0\x80", "\xF0\x9F\x98\x80\xEB\x82\xB4",
                                   "caf\xC3\xA9 \xC5\xB5", "\xEF\xBF\xBD", "\xE1\x84"}) {
        std::string out = "kept/";
        appendUtf8AsAnsi(out, utf8);
        EXPECT_EQ(out, "kept/" + utf8ToAnsi(utf8)) << utf8;
    }
}

struct NfcCase {
    const char* label;
    std::string in;
    std::string composed;
};

class Nfc : public ::testing::TestWithParam<NfcCase> {};

TEST_P(Nfc, ComposesAndLeavesTheRestAlone) {
    const auto& c = GetParam();
    EXPECT_EQ(toNfc(c.in), c.composed);
    EXPECT_EQ(toNfc(c.composed), c.composed);
}

// 보고서 and 한글 decomposed into conjoining jamo, as some file servers store names.
const char kNfdBogoseo[] =
    "\xE1\x84\x87\xE1\x85\xA9\xE1\x84\x80\xE1\x85\xA9\xE1\x84\x89\xE1\x85\xA5";
const char kNfcBogoseo[] = "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C";

INSTANTIATE_TEST_SUITE_P(
    Texts, Nfc,
    ::testing::Values(
        NfcCase{"hangul_jamo", std::string(kNfdBogoseo) + ".hwp",
                std::string(kNfcBogoseo) + ".hwp"},
        NfcCase{"final_consonants",
                "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF",
                "\xED\x95\x9C\xEA\xB8\x80"},
        // A composed syllable followed by a trailing consonant jamo composes with it.
        NfcCase{"syllable_then_jamo", "\xEA\xB0\x80\xE1\x86\xA8", "\xEA\xB0\x81"},
        NfcCase{"latin_accent", "e\xCC\x81te", "\xC3\xA9te"},
        NfcCase{"ascii", "report.doc", "report.doc"},
        // Compatibility jamo stay: the comparison is exact, not a compatibility match.
        NfcCase{"compatibility_jamo", "\xE3\x84\xB1", "\xE3\x84\xB1"},
        NfcCase{"invalid_utf8", std::string(kNfdBogoseo) + "\xFF",
                std::string(kNfdBogoseo) + "\xFF"}),
    [](const auto& info) { return std::string(info.param.label); });

struct NameCase {
    const char* label;
    std::string onDisk;
    std::string text;
};

class NameText : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameText, ReadsUtf8ThenCodePage949) {
    EXPECT_EQ(nameText(GetParam().onDisk), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameText,
    ::testing::Values(
        NameCase{"ascii", "report.doc", "report.doc"},
        NameCase{"utf8_composed", std::string(kNfcBogoseo) + ".hwp",
                 std::string(kNfcBogoseo) + ".hwp"},
        NameCase{"utf8_decomposed", std::string(kNfdBogoseo) + ".hwp",
                 std::string(kNfcBogoseo) + ".hwp"},
        // 한글_cp949.hwp in code page 949 bytes.
        NameCase{"cp949", "\xC7\xD1\xB1\xDB_cp949.hwp", "\xED\x95\x9C\xEA\xB8\x80_cp949.hwp"},
        // Composed like any other name: the Hanja that code page 949 holds twice read as
        // the one character they compose to.
        NameCase{"cp949_compatibility_hanja", "\xC4\xFE\xEB\xBB", "\xED\x80\xBC\xE5\x85\xAD"},
        // Neither UTF-8 nor code page 949 (no lead byte 0xFF; a lead byte cut off).
        NameCase{"neither", "bad\xFFname", "bad\xFFname"},
        NameCase{"cut_lead_byte", "x\xC7", "x\xC7"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PathText, EachComponentOnItsOwn) {
    EXPECT_EQ(pathText(std::string("/home/") + kNfdBogoseo + "/bad\xFF/\xC7\xD1/" + kNfdBogoseo),
              std::string("/home/") + kNfcBogoseo + "/bad\xFF/\xED\x95\x9C/" + kNfcBogoseo);
    EXPECT_EQ(pathText("/"), "/");
}

TEST(Utf8, Utf16LengthIsTheLengthOfTheWideForm) {
    for (const std::string& s : {std::string(""), std::string("abc"), std::string(kNfdBogoseo),
                                 std::string("x\xF0\x9F\x98\x80y\xFF\xC0\xAF\xE1\x84")}) {
        EXPECT_EQ(utf16Length(s), fromUtf8(s).size()) << s;
    }
}

TEST(Cp949Threads, ManyThreadsConvertAtOnce) {
    const std::u16string wide = u"\uB0B4\uCEF4\uD4E8\uD130 \u0175 report";
    const std::string narrow = toAnsi(wide);
    std::vector<std::thread> threads;
    std::vector<int> bad(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (toAnsi(wide) != narrow || fromAnsi(narrow).size() != wide.size()) {
                    ++bad[t];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (int b : bad) {
        EXPECT_EQ(b, 0);
    }
}

struct Utf8Case {
    const char* bytes;
    bool valid;
};

class Utf8ValidityTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ValidityTest, OnlyWellFormedUtf8) {
    EXPECT_EQ(platform::isUtf8(GetParam().bytes), GetParam().valid) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ValidityTest,
                         testing::Values(Utf8Case{"plain ascii", true},
                                         Utf8Case{"\xEA\xB0\x80", true},       // 가
                                         Utf8Case{"\xF0\x9F\x98\x80", true},   // four bytes
                                         Utf8Case{"\xB0\xA1", false},          // 가 in 949
                                         Utf8Case{"\xC0\xAF", false},          // overlong
                                         Utf8Case{"\xE0\x80\xAF", false},      // overlong
                                         Utf8Case{"\xED\xA0\x80", false},      // surrogate
                                         Utf8Case{"\xF4\x90\x80\x80", false},  // past U+10FFFF
                                         Utf8Case{"\xEA\xB0", false},          // cut short
                                         Utf8Case{"\xEA\x41\x80", false}),     // bad trail
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct CutCase {
    const char* label;
    std::string text;
    size_t maxBytes;
    std::string expected;
};

class CutAnsiTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutAnsiTest, NeverEndsInHalfACharacter) {
    EXPECT_EQ(platform::cutAnsi(GetParam().text, GetParam().maxBytes), GetParam().expected);
}

// "가" is B0 A1; "갂" (81 41) and "갃" (81 42) have trail bytes that look like 'A' and 'B'.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutAnsiTest,
    testing::Values(CutCase{"Short", "abc", 5, "abc"},
                    CutCase{"ExactFit", "\xB0\xA1", 2, "\xB0\xA1"}, CutCase{"Empty", "", 0, ""},
                    CutCase{"NothingFits", "\xB0\xA1", 1, ""},
                    CutCase{"Ascii", "abcdef", 4, "abcd"},
                    CutCase{"CharacterAcrossTheEnd", "a\xB0\xA1", 2, "a"},
                    CutCase{"CharacterAtTheEnd", "a\xB0\xA1x", 3, "a\xB0\xA1"},
                    // Read from the start, the 'A' is a trail byte, not a character to keep.
                    CutCase{"TrailLooksLikeAscii", "\x81\x41\x81\x42", 3, "\x81\x41"},
                    CutCase{"TrailLooksLikeLead", "\xB0\xA1\xB0\xA1", 3, "\xB0\xA1"},
                    // A byte that leads nothing (0x80, 0xFF) is one byte.
                    CutCase{"NoLeadByte", "\x80\xFF\xB0\xA1", 3, "\x80\xFF"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
