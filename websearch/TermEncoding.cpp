#include "websearch/TermEncoding.h"

#include <algorithm>

#include "platform/Percent.h"

namespace {

bool needsEncoding(unsigned char c, TermPlace place) {
    if (c < 0x20 || c >= 0x7F) {
        return true;
    }
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
        case '&':
        case '#':
        case '%':
        case '+':
            return true;
        case '?':
        case ';':
        case '/':
            return place == TermPlace::kPath;
        default:
            return false;
    }
}

}  // namespace

std::string encodeTerm(std::string_view term, TermPlace place, bool blankAsPlus) {
    std::string out = platform::percentEncode(
        term, [&](unsigned char c) { return c == ' ' ? !blankAsPlus : needsEncoding(c, place); });
    // The blanks left as they are become '+'; the term's own '+' was escaped above.
    if (blankAsPlus) {
        std::replace(out.begin(), out.end(), ' ', '+');
    }
    return out;
}
