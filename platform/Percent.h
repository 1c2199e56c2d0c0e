// Percent escapes ("%XX") of URLs, request targets and names, on bytes. Which bytes a piece
// of text escapes is its caller's rule; writing and reading the escapes is done here.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ascii.h"

namespace platform {

// The byte of the escape "%XX" at text[i] (hex digits of either case), or -1 when none
// starts there.
constexpr int percentEscapeAt(std::string_view text, size_t i) {
    if (text[i] != '%' || text.size() - i < 3) {
        return -1;
    }
    const int high = hexDigitValue(text[i + 1]);
    const int low = hexDigitValue(text[i + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Appends "%XX" for byte b, in upper-case hex digits as browsers write them.
inline void appendPercentEscape(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

// text with every byte for which mustEscape(unsigned char) is true written as "%XX".
template <typename MustEscape>
std::string percentEncode(std::string_view text, MustEscape mustEscape) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (mustEscape(static_cast<unsigned char>(c))) {
            appendPercentEscape(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

// text with every well-formed escape undone; a '%' that starts none stays as it is.
std::string percentDecode(std::string_view text);

}  // namespace platform
