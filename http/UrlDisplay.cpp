#include "http/UrlDisplay.h"

#include <idn2.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Percent.h"
#include "platform/Text.h"

namespace http {

namespace {

// Which escapes a piece of text gets decoded.
enum class Unescape {
    NonAscii,        // a whole URL: escaped ASCII keeps its meaning in the address
    AllButControls,  // a name: everything a user can read
};

bool decodes(unsigned char byte, Unescape rule) {
    if (rule == Unescape::NonAscii) {
        return byte >= 0x80;
    }
    return byte >= 0x20 && byte != 0x7F;
}

// `text` with raw bytes of 0x80 and above escaped, so what comes back is ASCII.
std::string escapeNonAscii(std::string_view text) {
    return platform::percentEncode(text, [](unsigned char b) { return b >= 0x80; });
}

// One part of a URL made readable: escapes undone by `rule`, the bytes read as UTF-8
// where valid, else as code page 949; neither: the part as it came (kept ASCII).
std::string decodePart(std::string_view text, Unescape rule) {
    std::string bytes;
    bytes.reserve(text.size());
    bool changed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const int escaped = platform::percentEscapeAt(text, i);
            escaped >= 0 && decodes(static_cast<unsigned char>(escaped), rule)) {
            bytes += static_cast<char>(escaped);
            i += 2;
            changed = true;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            changed = true;  // raw bytes: they need reading as much as escaped ones
        }
        bytes += text[i];
    }
    if (!changed || platform::isUtf8(bytes)) {
        return bytes;
    }
    std::string utf8;
    if (platform::wholeAnsiToUtf8(bytes, utf8)) {
        return utf8;
    }
    return escapeNonAscii(text);
}

// Where the parts of a URL lie: scheme "://" authority path ["?" query] ["#" fragment].
// A text without "://" is all path.
struct UrlParts {
    std::string_view prefix;    // "scheme://" or empty
    std::string_view userinfo;  // with its '@', or empty
    std::string_view host;      // host name, or "[v6]"
    std::string_view port;      // with its ':', or empty
    std::string_view path;
    std::string_view query;     // with its '?', or empty
    std::string_view fragment;  // with its '#', or empty
};

UrlParts splitUrl(std::string_view url) {
    UrlParts p;
    std::string_view rest = url;
    const size_t sep = url.find("://");
    if (sep != std::string_view::npos && url.find_first_of("/?#") >= sep) {
        p.prefix = url.substr(0, sep + 3);
        rest = url.substr(sep + 3);
        std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
        rest.remove_prefix(authority.size());
        const size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            p.userinfo = authority.substr(0, at + 1);
            authority.remove_prefix(at + 1);
        }
        const size_t close = authority.rfind(']');
        const size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
            p.port = authority.substr(colon);
            authority = authority.substr(0, colon);
        }
        p.host = authority;
    }
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        p.fragment = rest.substr(hash);
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        p.query = rest.substr(question);
        rest = rest.substr(0, question);
    }
    p.path = rest;
    return p;
}

bool hasAceLabel(std::string_view host) {
    for (size_t i = 0; i + 4 <= host.size(); ++i) {
        if ((i == 0 || host[i - 1] == '.') && (host[i] == 'x' || host[i] == 'X') &&
            (host[i + 1] == 'n' || host[i + 1] == 'N') && host[i + 2] == '-' &&
            host[i + 3] == '-') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string hostForDisplay(std::string_view host) {
    if (!hasAceLabel(host)) {
        return std::string(host);
    }
    const std::string ascii(host);
    char* unicode = nullptr;
    if (idn2_to_unicode_8z8z(ascii.c_str(), &unicode, 0) != IDN2_OK || unicode == nullptr) {
        return ascii;  // a broken label: the name as it stands is all there is
    }
    std::string out(unicode);
    idn2_free(unicode);
    return out;
}

std::string urlForDisplay(std::string_view url) {
    const UrlParts p = splitUrl(url);
    std::string out(p.prefix);
    out += escapeNonAscii(p.userinfo);
    out += hostForDisplay(p.host);
    out += p.port;
    out += decodePart(p.path, Unescape::NonAscii);
    out += decodePart(p.query, Unescape::NonAscii);
    out += decodePart(p.fragment, Unescape::NonAscii);
    return out;
}

std::string nameForDisplay(std::string_view escaped) {
    return decodePart(escaped, Unescape::AllButControls);
}

}  // namespace http
