#include "http/LinkExtractor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/Ascii.h"
#include "platform/Text.h"

namespace http {

namespace {

using platform::startsWithFolded;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What a byte ends, by what is being read: one table in place of a chain of comparisons in
// the loops that pass over every byte of a tag.
enum ByteClass : unsigned char {
    kBlank = 1,
    kEndsTagName = 2,        // a blank, '/', '>', or '<', which opens the next tag
    kEndsAttributeName = 4,  // a blank, '/', '>' or '='
    kEndsUnquotedValue = 8,  // a blank or '>'
};

constexpr auto kByteClasses = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\f', '\r'}) {
        t[c] = kBlank | kEndsTagName | kEndsAttributeName | kEndsUnquotedValue;
    }
    t['/'] = kEndsTagName | kEndsAttributeName;
    t['>'] = kEndsTagName | kEndsAttributeName | kEndsUnquotedValue;
    t['<'] = kEndsTagName;
    t['='] = kEndsAttributeName;
    return t;
}();

constexpr bool is(char c, ByteClass k) {
    return kByteClasses[static_cast<unsigned char>(c)] & k;
}

constexpr bool isBlank(char c) {
    return is(c, kBlank);
}

using platform::isAsciiLetter;

constexpr bool isAsciiAlphanumeric(char c) {
    return isAsciiLetter(c) || platform::isAsciiDigit(c);
}

const char* find(const char* p, const char* end, char c) {
    const void* hit = std::memchr(p, c, size_t(end - p));
    return hit ? static_cast<const char*>(hit) : end;
}

// ---- Tags ----

enum class TagKind { kOther, kLink, kBase, kScript };

struct TagRow {
    std::string_view name;
    TagKind kind;
    std::string_view attribute;  // the one whose value is taken
};

// A tag belongs to the first row its name begins with, ignoring case: "area" is a link tag
// like "a", "scripts" is a script.
constexpr TagRow kTags[] = {
    {"a", TagKind::kLink, "href"},     {"frame", TagKind::kLink, "src"},
    {"iframe", TagKind::kLink, "src"}, {"base", TagKind::kBase, "href"},
    {"script", TagKind::kScript, ""},
};
constexpr TagRow kOtherTag{"", TagKind::kOther, ""};

const TagRow& tagRow(std::string_view name) {
    for (const TagRow& row : kTags) {
        if (startsWithFolded(name, row.name)) {
            return row;
        }
    }
    return kOtherTag;
}

// Reads a tag's attributes from just past its name to its '>', as a browser does: a quoted
// value may hold a '>', and an attribute may have no value. The value of the first attribute
// named wanted (ASCII case ignored) goes to value. Returns the position past the '>', or end.
const char* readAttributes(const char* p, const char* end, std::string_view wanted,
                           std::optional<std::string_view>& value) {
    for (;;) {
        while (p < end && (isBlank(*p) || *p == '/')) {
            ++p;
        }
        if (p == end) {
            return end;
        }
        if (*p == '>') {
            return p + 1;
        }
        const char* name = p++;  // a '=' that begins a name is part of it
        while (p < end && !is(*p, kEndsAttributeName)) {
            ++p;
        }
        const std::string_view attributeName(name, size_t(p - name));
        while (p < end && isBlank(*p)) {
            ++p;
        }
        std::string_view attributeValue;
        if (p < end && *p == '=') {
            ++p;
            while (p < end && isBlank(*p)) {
                ++p;
            }
            if (p < end && (*p == '"' || *p == '\'')) {
                const char* close = find(p + 1, end, *p);
                attributeValue = {p + 1, size_t(close - p - 1)};
                p = close < end ? close + 1 : end;
            } else {
                const char* start = p;
                while (p < end && !is(*p, kEndsUnquotedValue)) {
                    ++p;
                }
                attributeValue = {start, size_t(p - start)};
            }
        }
        // Of attributes named alike, a browser keeps the first.
        if (!value && platform::equalsIgnoringCase(attributeName, wanted)) {
            value = attributeValue;
        }
    }
}

// Skips a script's content from just past its opening tag: returns the position past the
// first "</" whose letters begin with "script" (any case) and are followed by '>', a blank or
// '/', as a browser ends a script ("</script >" too, or the links after it would be lost);
// or end.
const char* skipScript(const char* p, const char* end) {
    for (;;) {
        p = find(p, end, '<');
        if (end - p < 2) {
            return end;
        }
        if (p[1] != '/') {
            ++p;
            continue;
        }
        p += 2;
        const char* letters = p;
        while (p < end && isAsciiLetter(*p)) {
            ++p;
        }
        if (p < end && (*p == '>' || *p == '/' || isBlank(*p)) &&
            startsWithFolded(std::string_view(letters, size_t(p - letters)), "script")) {
            return p + 1;
        }
    }
}

// ---- Values ----

// What a numeric reference's value stands for: a browser's replacements for NUL, surrogates
// and values past Unicode, and the windows-1252 reading of 0x80..0x9F.
char32_t referencedCharacter(uint32_t value) {
    static constexpr char16_t kWindows1252[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0xFFFD;
    }
    if (value >= 0x80 && value <= 0x9F) {
        return kWindows1252[value - 0x80];
    }
    return value;
}

// A numeric reference at s, just past its '&' (at the '#'): appends its character and returns
// the bytes it takes, or 0 when no digit follows (it then stays as written).
size_t readNumericReference(std::string_view s, std::string& out) {
    size_t i = 1;
    uint32_t base = 10;
    if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    }
    const size_t digits = i;
    uint32_t value = 0;
    for (; i < s.size(); ++i) {
        const int digit = platform::digitValue(s[i], base);
        if (digit < 0) {
            break;
        }
        // Anything past Unicode is one value: it stands for U+FFFD alike.
        value = std::min<uint32_t>(value * base + uint32_t(digit), 0x110000);
    }
    if (i == digits) {
        return 0;
    }
    if (i < s.size() && s[i] == ';') {
        ++i;
    }
    platform::appendUtf8(out, referencedCharacter(value));
    return i;
}

struct NamedReference {
    std::string_view name;
    std::string_view text;
    bool needsSemicolon;  // apos came too late to be written without one
};

constexpr NamedReference kNamedReferences[] = {
    {"amp", "&", false},         {"AMP", "&", false}, {"lt", "<", false},    {"LT", "<", false},
    {"gt", ">", false},          {"GT", ">", false},  {"quot", "\"", false}, {"QUOT", "\"", false},
    {"nbsp", "\xC2\xA0", false}, {"apos", "'", true},
};

// A named reference at s, just past its '&': appends its text and returns the bytes it takes,
// or 0 to leave it as written. In an attribute a name without its ';' followed by '=' or a
// letter or digit is no reference: "?a=1&copy=2" keeps its "&copy".
size_t readNamedReference(std::string_view s, std::string& out) {
    for (const NamedReference& ref : kNamedReferences) {
        if (!s.starts_with(ref.name)) {
            continue;
        }
        const std::string_view after = s.substr(ref.name.size());
        if (!after.empty() && after.front() == ';') {
            out += ref.text;
            return ref.name.size() + 1;
        }
        if (ref.needsSemicolon ||
            (!after.empty() && (after.front() == '=' || isAsciiAlphanumeric(after.front())))) {
            return 0;
        }
        out += ref.text;
        return ref.name.size();
    }
    return 0;
}

// An attribute value as a browser reads it: the bytes decoded from the page's charset (bytes
// that are not text in it become U+FFFD, as does NUL), then its character references.
std::string valueText(std::string_view raw, PageCharset charset) {
    std::string converted;
    std::string_view text = raw;
    if (!platform::isAscii(raw) && !(charset == PageCharset::kUtf8 && platform::isUtf8(raw))) {
        converted = charset == PageCharset::kCp949 ? platform::ansiToUtf8Replacing(raw)
                                                   : platform::toUtf8(platform::fromUtf8(raw));
        text = converted;
    }
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    for (;;) {
        size_t at = i;
        while (at < text.size() && text[at] != '&' && text[at] != '\0') {
            ++at;
        }
        out.append(text, i, at - i);
        if (at == text.size()) {
            return out;
        }
        i = at + 1;
        if (text[at] == '\0') {
            out += kReplacement;
            continue;
        }
        const std::string_view rest = text.substr(i);
        const size_t used =
            rest.starts_with('#') ? readNumericReference(rest, out) : readNamedReference(rest, out);
        if (used == 0) {
            out.push_back('&');
        }
        i += used;
    }
}

}  // namespace

bool LinkExtractor::extract(const char* data, size_t size, PageCharset charset) {
    links.clear();
    baseHref.clear();
    state = 0;
    bool baseSeen = false;
    const char* p = data;
    const char* const end = data + size;
    while (p < end && links.size() < maxLinks) {
        p = find(p, end, '<');
        if (end - p < 2) {
            state = p < end ? 1 : 0;
            break;
        }
        ++p;
        if (std::string_view(p, size_t(end - p)).starts_with("!--")) {
            // Only "-->" ends a comment; "<!-->" opens one.
            const size_t close = std::string_view(p + 3, size_t(end - p - 3)).find("-->");
            if (close == std::string_view::npos) {
                state = 2;
                break;
            }
            p += 3 + close + 3;
        } else if (*p == '!' || *p == '?' || (*p == '/' && (end - p < 2 || !isAsciiLetter(p[1])))) {
            // A declaration, a processing instruction, "</>" or "</" and no letter: up to '>'.
            p = find(p, end, '>');
            p = p < end ? p + 1 : end;
        } else if (isAsciiLetter(*p) || *p == '/') {
            const bool endTag = *p == '/';
            const char* name = endTag ? p + 1 : p;
            const char* nameEnd = name;
            while (nameEnd < end && !is(*nameEnd, kEndsTagName)) {
                ++nameEnd;
            }
            if (nameEnd == end) {
                state = 1;
                break;
            }
            if (*nameEnd == '<') {
                // "<b<a href=x>": the '<' opens the next tag.
                p = nameEnd;
                continue;
            }
            const TagRow& row =
                endTag ? kOtherTag : tagRow(std::string_view(name, size_t(nameEnd - name)));
            std::optional<std::string_view> value;
            p = readAttributes(nameEnd, end, row.attribute, value);
            if (row.kind == TagKind::kLink && value && !value->empty()) {
                links.push_back(valueText(*value, charset));
            } else if (row.kind == TagKind::kBase && value && !baseSeen) {
                baseSeen = true;
                baseHref = valueText(*value, charset);
            } else if (row.kind == TagKind::kScript) {
                p = skipScript(p, end);
            }
        }
        // Any other '<' is text: "1 < 2".
    }
    return true;
}

}  // namespace http
