#include "http/PageCharset.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ascii.h"

namespace http {

namespace {

using platform::lowerAscii;
using platform::startsWithFolded;

// The prescan reads only this much of a page, as browsers do.
constexpr size_t kPrescanBytes = 1024;

// HTML's white space.
constexpr std::string_view kBlanks = " \t\n\f\r";

constexpr bool isBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

using platform::isAsciiLetter;

std::string_view trimBlanks(std::string_view s) {
    return platform::trimAscii(s, kBlanks);
}

// The browsers' labels of the two sets; "cp949", "x-windows-949", "uhc", "ms949" and "euckr"
// are no standard labels, but Korean servers send them.
constexpr std::string_view kUtf8Labels[] = {
    "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"};
constexpr std::string_view kCp949Labels[] = {
    "cseuckr",        "csksc56011987",  "euc-kr",  "iso-ir-149", "korean",
    "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601",   "windows-949",
    "cp949",          "x-windows-949",  "uhc",     "ms949",      "euckr"};

// The charset parameter of a Content-Type value ("text/html; charset=euc-kr"), quoted or not.
std::optional<PageCharset> headerCharset(std::string_view contentType) {
    for (size_t i = contentType.find(';'); i != std::string_view::npos;
         i = contentType.find(';', i + 1)) {
        std::string_view parameter = contentType.substr(i + 1);
        parameter = parameter.substr(0, parameter.find(';'));
        const size_t equals = parameter.find('=');
        if (equals == std::string_view::npos ||
            !platform::equalsIgnoringCase(trimBlanks(parameter.substr(0, equals)), "charset")) {
            continue;
        }
        std::string_view value = trimBlanks(parameter.substr(equals + 1));
        if (!value.empty() && value.front() == '"') {
            value.remove_prefix(1);
            value = value.substr(0, value.find('"'));
        }
        return charsetOfLabel(value);
    }
    return std::nullopt;
}

// The label in a <meta> content value ("text/html; charset=euc-kr"), read as browsers read it.
std::optional<std::string_view> contentCharsetLabel(std::string_view content) {
    size_t i = 0;
    for (;;) {
        const size_t at = content.find("charset", i);  // the prescan lowers the value's case
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        i = at + 7;
        while (i < content.size() && isBlank(content[i])) {
            ++i;
        }
        if (i == content.size() || content[i] != '=') {
            continue;
        }
        ++i;
        while (i < content.size() && isBlank(content[i])) {
            ++i;
        }
        if (i == content.size()) {
            return std::nullopt;
        }
        if (content[i] == '"' || content[i] == '\'') {
            const size_t quote = content.find(content[i], i + 1);
            if (quote == std::string_view::npos) {
                return std::nullopt;
            }
            return content.substr(i + 1, quote - i - 1);
        }
        const size_t stop = content.find_first_of(" \t\n\f\r;", i);
        return content.substr(i, stop == std::string_view::npos ? stop : stop - i);
    }
}

struct Attribute {
    std::string name;
    std::string value;
};

// Reads the next attribute of a tag at i, names and values in lower case; false at the tag's
// '>' or where the bytes run out.
bool nextAttribute(std::string_view s, size_t& i, Attribute& a) {
    a.name.clear();
    a.value.clear();
    while (i < s.size() && (isBlank(s[i]) || s[i] == '/')) {
        ++i;
    }
    if (i == s.size() || s[i] == '>') {
        return false;
    }
    // The name; a '=' that begins it is part of it.
    for (;; ++i) {
        if (i == s.size()) {
            return false;
        }
        if (s[i] == '=' && !a.name.empty()) {
            break;
        }
        if (s[i] == '/' || s[i] == '>') {
            return true;
        }
        if (isBlank(s[i])) {
            while (i < s.size() && isBlank(s[i])) {
                ++i;
            }
            if (i == s.size() || s[i] != '=') {
                return true;
            }
            break;
        }
        a.name.push_back(lowerAscii(s[i]));
    }
    ++i;  // past the '='
    while (i < s.size() && isBlank(s[i])) {
        ++i;
    }
    if (i == s.size()) {
        return false;
    }
    if (s[i] == '"' || s[i] == '\'') {
        const size_t quote = s.find(s[i], i + 1);
        if (quote == std::string_view::npos) {
            return false;
        }
        for (size_t k = i + 1; k < quote; ++k) {
            a.value.push_back(lowerAscii(s[k]));
        }
        i = quote + 1;
        return true;
    }
    for (; i < s.size() && !isBlank(s[i]) && s[i] != '>'; ++i) {
        a.value.push_back(lowerAscii(s[i]));
    }
    return true;
}

// The charset of one <meta> tag, its attributes read from i on; i is left past them.
std::optional<PageCharset> metaTagCharset(std::string_view s, size_t& i) {
    std::vector<std::string> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::optional<PageCharset> charset;
    Attribute a;
    while (nextAttribute(s, i, a)) {
        // Only the first attribute of a name counts.
        if (std::find(seen.begin(), seen.end(), a.name) != seen.end()) {
            continue;
        }
        seen.push_back(a.name);
        if (a.name == "http-equiv") {
            gotPragma = gotPragma || a.value == "content-type";
        } else if (a.name == "content" && !charset) {
            if (const auto label = contentCharsetLabel(a.value)) {
                charset = charsetOfLabel(*label);
                needPragma = true;
            }
        } else if (a.name == "charset") {
            charset = charsetOfLabel(a.value);
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma)) {
        return std::nullopt;
    }
    return charset;
}

// The charset declared by a <meta> tag in head: the page's markup walked as browsers walk it
// before reading it, so a <meta> inside a comment or an attribute value does not count.
std::optional<PageCharset> metaCharset(std::string_view head) {
    Attribute ignored;
    size_t i = 0;
    while (i < head.size()) {
        const std::string_view rest = head.substr(i);
        if (rest.starts_with("<!--")) {
            const size_t close = head.find("-->", i + 2);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            i = close + 3;
            continue;
        }
        if (startsWithFolded(rest, "<meta") && rest.size() > 5 &&
            (isBlank(rest[5]) || rest[5] == '/')) {
            i += 5;
            if (const auto charset = metaTagCharset(head, i)) {
                return charset;
            }
        } else if (rest.size() > 2 && rest[0] == '<' &&
                   (isAsciiLetter(rest[1]) || (rest[1] == '/' && isAsciiLetter(rest[2])))) {
            // Another tag: its attributes are passed over, quoted '>' and all.
            i = head.find_first_of(" \t\n\f\r>", i);
            if (i == std::string_view::npos) {
                return std::nullopt;
            }
            while (nextAttribute(head, i, ignored)) {
            }
        } else if (rest.size() > 1 && rest[0] == '<' &&
                   (rest[1] == '!' || rest[1] == '/' || rest[1] == '?')) {
            i = head.find('>', i);
            if (i == std::string_view::npos) {
                return std::nullopt;
            }
        }
        ++i;
    }
    return std::nullopt;
}

// The number of bytes of text that are whole UTF-8 characters from its start: where the first
// byte that breaks the form lies, or the end. A character cut off by the end of the text stops
// it at its start unless cutEndIsWhole.
size_t utf8Length(std::string_view text, bool cutEndIsWhole) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The sequence's length and the range of its second byte (the only one that varies).
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        for (size_t k = 1; k < length; ++k) {
            if (i + k == text.size()) {
                return cutEndIsWhole ? text.size() : i;
            }
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return i;
            }
        }
        i += length;
    }
    return i;
}

}  // namespace

std::optional<PageCharset> charsetOfLabel(std::string_view label) {
    label = trimBlanks(label);
    for (std::string_view known : kUtf8Labels) {
        if (platform::equalsIgnoringCase(label, known)) {
            return PageCharset::kUtf8;
        }
    }
    for (std::string_view known : kCp949Labels) {
        if (platform::equalsIgnoringCase(label, known)) {
            return PageCharset::kCp949;
        }
    }
    return std::nullopt;
}

PageCharset detectPageCharset(std::string_view body, std::string_view contentType) {
    if (body.starts_with("\xEF\xBB\xBF")) {
        return PageCharset::kUtf8;
    }
    if (body.starts_with("\xFE\xFF") || body.starts_with("\xFF\xFE")) {
        // UTF-16: nothing in it reads as markup; at least no code page 949 guess.
        return PageCharset::kUtf8;
    }
    if (const auto charset = headerCharset(contentType)) {
        return *charset;
    }
    if (const auto charset = metaCharset(body.substr(0, kPrescanBytes))) {
        return *charset;
    }
    // A body cut short by a size limit may end inside a character.
    return utf8Length(body, true) == body.size() ? PageCharset::kUtf8 : PageCharset::kCp949;
}

}  // namespace http
