#include "websearch/TermEncoding.h"

#include <algorithm>

#include "http/Url.h"
#include "platform/Percent.h"

namespace trawlix {

namespace {

// What a URL never holds as it is, and what would end or change the term's place: a query
// parameter's '&', '#', '%' and '+', and in a path also '?', ';' and '/'.
bool needsEncoding(unsigned char c, TermPlace place) {
    switch (c) {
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
            return http::mustEscapeInUrl(c);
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

}  // namespace trawlix
