// ASCII-only character helpers for byte strings that may hold code page 949 text:
// case folding touches 'A'..'Z' alone, never a lead or trail byte of a Korean character.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every byte of text is ASCII (below 0x80).
constexpr bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of a hex digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (isAsciiDigit(c)) {
        return c - '0';
    }
    const char lower = lowerAscii(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The value of a digit in base 10 or 16 (either case), or -1 for any other character.
constexpr int digitValue(char c, unsigned base) {
    return base == 16 ? hexDigitValue(c) : isAsciiDigit(c) ? c - '0' : -1;
}

// out becomes text with 'A'..'Z' in lower case, every other byte as it is; out keeps its
// room, so a record parsed again allocates nothing here.
inline void assignLowerAscii(std::string& out, std::string_view text) {
    out.assign(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
}

inline std::string lowerAsciiText(std::string_view text) {
    std::string out;
    assignLowerAscii(out, text);
    return out;
}

// text without the bytes of `blanks` at either end: spaces and tabs unless told otherwise.
constexpr std::string_view trimAscii(std::string_view text, std::string_view blanks = " \t") {
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return text.substr(text.size());
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// CR, LF or NUL: a byte that would end a request or header line early, letting a URL or a
// cookie write lines of its own.
constexpr bool hasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// text begins with lower, ignoring ASCII case; lower is written in lower case.
constexpr bool startsWithFolded(std::string_view text, std::string_view lower) {
    if (text.size() < lower.size()) {
        return false;
    }
    for (size_t i = 0; i < lower.size(); ++i) {
        if (lowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

// The bytes as lower-case hex digits, two a byte, as digests and keys are written.
inline std::string hexText(const unsigned char* data, size_t size) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// a and b are the same text but for ASCII letter case.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// A decimal number read the lenient way of the C library's atoi: leading blanks, an
// optional sign, the digits up to the first other character; no digits give 0. Unlike
// atoi, a value beyond 32 bits stops at the nearest bound instead of wrapping.
constexpr int32_t lenientDecimal(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value >= kLimit) {
            value = kLimit;
            // The rest of the digits cannot bring it back into range.
            break;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

}  // namespace platform
