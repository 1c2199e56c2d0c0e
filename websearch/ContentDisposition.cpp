#include "websearch/ContentDisposition.h"

#include "http/PageCharset.h"
#include "platform/Ascii.h"
#include "platform/Percent.h"
#include "platform/Text.h"

namespace trawlix {

namespace {

// A parameter's value starting at s[i]: a quoted string (backslash escapes undone) or the
// text up to the next ';'. i is left after it.
std::string readValue(std::string_view s, size_t& i) {
    std::string out;
    if (i < s.size() && s[i] == '"') {
        for (++i; i < s.size() && s[i] != '"'; ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                ++i;
            }
            out += s[i];
        }
        // Past the closing quote, and anything up to the next ';'.
        const size_t semicolon = s.find(';', i);
        i = semicolon == std::string_view::npos ? s.size() : semicolon;
        return out;
    }
    const size_t semicolon = s.find(';', i);
    const size_t end = semicolon == std::string_view::npos ? s.size() : semicolon;
    out = platform::trimAscii(s.substr(i, end - i));
    i = end;
    return out;
}

// charset'language'escaped-text of RFC 8187, in UTF-8; empty for a form it cannot read.
std::string extendedValue(std::string_view value) {
    const size_t first = value.find('\'');
    const size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    if (second == std::string_view::npos) {
        return {};
    }
    const std::string charset = platform::lowerAsciiText(value.substr(0, first));
    const std::string bytes = platform::percentDecode(value.substr(second + 1));
    if (http::charsetOfLabel(charset) == http::PageCharset::kUtf8) {
        return platform::isUtf8(bytes) ? bytes : std::string();
    }
    if (charset == "iso-8859-1") {
        std::u16string wide;
        for (const char c : bytes) {
            wide += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
        return platform::toUtf8(wide);
    }
    if (http::charsetOfLabel(charset) == http::PageCharset::kCp949) {
        return platform::ansiToUtf8(bytes);
    }
    return {};
}

// Only the last part of a name that carries folders (RFC 6266 4.3): a download never
// names a place outside its own.
std::string baseName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string dispositionFileName(std::string_view value) {
    std::string plain, extended;
    // The disposition type comes first; then "; name=value" parameters.
    size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        const size_t equals = value.find('=', i);
        const size_t semicolon = value.find(';', i);
        if (equals == std::string_view::npos || equals > semicolon) {
            i = semicolon;
            continue;
        }
        const std::string name =
            platform::lowerAsciiText(platform::trimAscii(value.substr(i, equals - i)));
        i = equals + 1;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
        const std::string text = readValue(value, i);
        if (name == "filename*" && extended.empty()) {
            extended = extendedValue(text);
        } else if (name == "filename" && plain.empty()) {
            plain = platform::isUtf8(text) ? text : platform::ansiToUtf8(text);
        }
    }
    return baseName(extended.empty() ? plain : extended);
}

}  // namespace trawlix
