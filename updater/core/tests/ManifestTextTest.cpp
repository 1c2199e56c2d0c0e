/*
 * Gives DecodeManifestText the same manifest in UTF-8 with and without a byte-order mark, in code
 * page 949, and in UTF-16 of both byte orders. Each must come out as identical UTF-8 text that
 * CIniFile then reads for both the name and the count. A separate test shows that one invalid
 * trailing byte sends the whole input down the code page 949 path and still yields valid UTF-8.
 */
#include "updater/core/ManifestText.h"

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "updater/core/IniFile.h"

namespace updater {
namespace {

// "[updatefiles]\nNumber=1\nupdatefile0:Name=한글문서.hwp\n" in each encoding.
const std::string kNameUtf8 = "\xED\x95\x9C\xEA\xB8\x80\xEB\xAC\xB8\xEC\x84\x9C.hwp";
const std::string kNameCp949 = "\xC7\xD1\xB1\xDB\xB9\xAE\xBC\xAD.hwp";
const std::u16string kNameWide = u"\uD55C\uAE00\uBB38\uC11C.hwp";

std::string manifestWith(const std::string& name) {
    return "[updatefiles]\r\nNumber=1\r\nupdatefile0:Name=" + name + "\r\nupdatefile0:Ver=2\r\n";
}

// Builds the manifest text with \x01 as a placeholder, widens each ASCII byte to one code unit,
// and splices the name in at the placeholder. It then prepends the byte-order mark and writes each
// unit as two bytes in the chosen order.
std::string utf16(const std::u16string& name, bool bigEndian) {
    std::u16string text;
    for (const char c : manifestWith("\x01")) {
        if (c == '\x01') {
            text += name;
        } else {
            text += static_cast<char16_t>(c);
        }
    }
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        // Little-endian puts the low byte first, so '[' (0x005B) becomes bytes 5B 00; big-endian
        // gives 00 5B.
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
};

class ManifestTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(ManifestTextTest, NamesArriveAsUtf8) {
    const std::string text = DecodeManifestText(GetParam().bytes);
    EXPECT_EQ(text, manifestWith(kNameUtf8));
    // Reads from the decoded text passed as the second argument rather than from the named file.
    CIniFile manifest("unused.ini", text);
    std::string name;
    ASSERT_TRUE(manifest.ReadString("updatefiles", "updatefile0:Name", &name, ""));
    EXPECT_EQ(name, kNameUtf8);
    int number = 0;
    manifest.ReadInt("updatefiles", "Number", &number, 0);
    EXPECT_EQ(number, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ManifestTextTest,
    testing::Values(DecodeCase{"Utf8", manifestWith(kNameUtf8)},
                    DecodeCase{"Utf8WithBom", "\xEF\xBB\xBF" + manifestWith(kNameUtf8)},
                    DecodeCase{"CodePage949", manifestWith(kNameCp949)},
                    DecodeCase{"Utf16LittleEndian", utf16(kNameWide, false)},
                    DecodeCase{"Utf16BigEndian", utf16(kNameWide, true)}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(ManifestText, Cp949WithABrokenByteStillReadsTheRest) {
    // A lone lead byte at the end: not UTF-8, so the whole is read as code page 949.
    const std::string text = DecodeManifestText(manifestWith(kNameCp949) + "\xC7");
    // Only the start is compared, since the stray byte at the end still turns into something
    // appended after the manifest.
    EXPECT_TRUE(text.starts_with(manifestWith(kNameUtf8)));
    EXPECT_TRUE(platform::isUtf8(text));
}

}  // namespace
}  // namespace updater
