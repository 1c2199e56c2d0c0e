/*
 * Checks dispositionFileName against Content-Disposition header values, one parameterised case per
 * value. The cases cover quoted and bare names, filename* taking precedence in either order, and
 * several charset labels converted to UTF-8. They also cover falling back to the plain name when
 * filename* cannot be read, escapes and semicolons inside quotes, dropping of folder parts, and an
 * empty result when no filename parameter exists. Every expected name is UTF-8.
 */
#include "websearch/ContentDisposition.h"

#include <gtest/gtest.h>

using namespace trawlix;

namespace {

struct DispositionCase {
    std::string value, name;
};

// PrintToString prints the value quoted with non-ASCII bytes escaped, so failure messages stay
// readable.
void PrintTo(const DispositionCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.value);
}

class ContentDisposition : public ::testing::TestWithParam<DispositionCase> {};

TEST_P(ContentDisposition, GivesTheFileNameInUtf8) {
    EXPECT_EQ(dispositionFileName(GetParam().value), GetParam().name);
}

// 보고서 in UTF-8 and in code page 949.
const std::string kUtf8 = "\xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C";
// A plain filename given in these bytes is expected back as kUtf8, so a plain name that is not
// UTF-8 is read as code page 949.
const std::string kCp949 = "\xBA\xB8\xB0\xED\xBC\xAD";

// The last cases show edge handling: a missing filename parameter, an empty value or a name=
// parameter gives "". An unterminated quote yields the rest of the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentDisposition,
    ::testing::Values(
        DispositionCase{"attachment; filename=\"plan.hwp\"", "plan.hwp"},
        DispositionCase{"attachment; filename=plan.hwp", "plan.hwp"},
        DispositionCase{"ATTACHMENT;FILENAME = \"a b.pdf\" ; size=3", "a b.pdf"},
        DispositionCase{"attachment; filename=\"" + kUtf8 + ".pdf\"", kUtf8 + ".pdf"},
        DispositionCase{"attachment; filename=\"" + kCp949 + ".hwp\"", kUtf8 + ".hwp"},
        // filename* wins, before or after filename.
        DispositionCase{
            "attachment; filename=\"x.pdf\"; filename*=UTF-8''%EB%B3%B4%EA%B3%A0%EC%84%9C.pdf",
            kUtf8 + ".pdf"},
        DispositionCase{
            "attachment; filename*=utf-8'ko'%EB%B3%B4%EA%B3%A0%EC%84%9C.xls; filename=x",
            kUtf8 + ".xls"},
        DispositionCase{"attachment; filename*=EUC-KR''%BA%B8%B0%ED%BC%AD.doc", kUtf8 + ".doc"},
        // The other Korean labels servers send, as the page and feed readers take them.
        DispositionCase{"attachment; filename*=windows-949''%BA%B8%B0%ED%BC%AD.doc",
                        kUtf8 + ".doc"},
        DispositionCase{"attachment; filename*=ks_c_5601-1989''%BA%B8%B0%ED%BC%AD.doc",
                        kUtf8 + ".doc"},
        DispositionCase{"attachment; filename*=iso-8859-1''caf%E9.txt", "caf\xC3\xA9.txt"},
        // A filename* it cannot read leaves the plain one.
        DispositionCase{"attachment; filename*=x-unknown''a.zip; filename=b.zip", "b.zip"},
        DispositionCase{"attachment; filename*=UTF-8''%FF.zip; filename=b.zip", "b.zip"},
        // Escapes and semicolons inside quotes.
        DispositionCase{"attachment; filename=\"a\\\"b;c.txt\"", "a\"b;c.txt"},
        // Folders are dropped.
        DispositionCase{"attachment; filename=\"..\\\\..\\\\evil.pdf\"", "evil.pdf"},
        DispositionCase{"attachment; filename=\"/etc/x.pdf\"", "x.pdf"},
        DispositionCase{"inline; filename=\"view.pdf\"", "view.pdf"},
        DispositionCase{"attachment", ""}, DispositionCase{"", ""},
        DispositionCase{"attachment; name=\"x.pdf\"", ""},
        DispositionCase{"attachment; filename=\"unterminated.pdf", "unterminated.pdf"}));

}  // namespace
