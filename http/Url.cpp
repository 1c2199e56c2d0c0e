#include "http/Url.h"

#include <idn2.h>

#include <algorithm>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Percent.h"

namespace http {

namespace {

// A port text read like the standard string-to-integer conversion (leading blanks, a sign,
// the leading digits). A value outside 0-65535 gives 0 rather than wrapping, so the
// transport refuses it instead of connecting to some other port.
int32_t parsePort(std::string_view text) {
    const int32_t value = platform::lenientDecimal(text);
    return value >= 0 && value <= 65535 ? value : 0;
}

}  // namespace

Url::Url() = default;

Url::Url(std::string text) {
    parse(std::move(text));
}

Url::Url(std::string text, int32_t depth) : depth(depth) {
    parse(std::move(text));
}

void Url::parse(std::string text) {
    // Each step cuts what it takes off the end or the front of the view s.
    std::string_view s = text;
    auto takeAfter = [&s](char mark, std::string& out) {
        size_t at = s.find(mark);
        if (at == std::string_view::npos) {
            out.clear();
        } else {
            out.assign(s.substr(at + 1));
            s = s.substr(0, at);
        }
    };
    takeAfter('#', fragment);
    takeAfter('?', query);
    takeAfter(';', params);
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) {
        scheme.clear();
    } else {
        platform::assignLowerAscii(scheme, s.substr(0, colon));
        s = s.substr(colon + 1);
    }
    host.clear();
    port = defaultPort(scheme);
    if (s.starts_with("//")) {
        size_t hostEnd = std::min(s.find('/', 2), s.size());
        std::string_view hostPart = s.substr(2, hostEnd - 2);
        s = s.substr(hostEnd);
        size_t portColon = hostPart.find(':');
        if (portColon != std::string_view::npos) {
            port = parsePort(hostPart.substr(portColon + 1));
            hostPart = hostPart.substr(0, portColon);
        }
        platform::assignLowerAscii(host, hostPart);
    }
    path.assign(s);
    if (!host.empty() && path.empty()) {
        path.push_back('/');
    }
}

std::string Url::compose(unsigned mask) const {
    std::string out;
    out.reserve(scheme.size() + host.size() + path.size() + params.size() + query.size() +
                fragment.size() + 20);
    if ((mask & kPartScheme) && !scheme.empty()) {
        out += scheme;
        out += ':';
    }
    if (mask & kPartHost) {
        if (!host.empty()) {
            out += "//";
            out += host;
        }
        if (port != defaultPort(scheme)) {
            out += ':';
            out += std::to_string(port);
        }
    }
    if (mask & kPartPath) {
        out += path;
    }
    if ((mask & kPartParams) && !params.empty()) {
        out += ';';
        out += params;
    }
    if ((mask & kPartQuery) && !query.empty()) {
        out += '?';
        out += query;
    }
    if ((mask & kPartFragment) && !fragment.empty()) {
        out += '#';
        out += fragment;
    }
    return out;
}

std::string Url::queryValue(std::string_view name) const {
    if (query.empty()) {
        return {};
    }
    size_t at = query.find(name);
    if (at == std::string::npos) {
        return {};
    }
    size_t valueStart = at + name.size();
    // Looked for from the end of the name, so a name that holds '&' cannot end the value
    // before it starts; a last parameter runs to the end of the query.
    size_t amp = query.find('&', valueStart);
    if (amp == std::string::npos) {
        amp = query.size();
    }
    return query.substr(valueStart, amp - valueStart);
}

bool Url::operator<(const Url& other) const {
    // std::string compares its bytes as unsigned characters, a proper prefix first.
    return compose(kPartAll) < other.compose(kPartAll);
}

bool Url::operator==(const Url& other) const {
    return compose(kPartAll) == other.compose(kPartAll);
}

std::string mergePaths(std::string_view basePath, std::string_view relativePath) {
    // The base's directory: its path up to and including the last '/' (its last segment
    // dropped); without a '/' nothing of it remains.
    const size_t lastSlash = basePath.rfind('/');
    const std::string_view baseDir = lastSlash == std::string_view::npos
                                         ? std::string_view()
                                         : basePath.substr(0, lastSlash + 1);
    // Segments are taken left to right into joined, each followed by its '/': "." goes,
    // ".." takes the segment before it with it (or goes alone at the front).
    std::string joined;
    joined.reserve(baseDir.size() + relativePath.size() + 2);
    auto addSegments = [&joined](std::string_view path) {
        size_t start = 0;
        while (start < path.size()) {
            const size_t slash = std::min(path.find('/', start), path.size());
            const std::string_view segment = path.substr(start, slash - start);
            if (segment == "..") {
                if (!joined.empty()) {
                    joined.pop_back();
                    joined.resize(joined.rfind('/') + 1);  // npos + 1 == 0: nothing left
                }
            } else if (segment != ".") {
                joined += segment;
                joined += '/';
            }
            start = slash + 1;
        }
    };
    addSegments(baseDir);
    addSegments(relativePath);
    if (joined.empty() || joined[0] != '/') {
        joined.insert(joined.begin(), '/');
    }
    // The joined path ends with '/'. After a final name such as "page.html" that '/' is
    // not part of the address; a reference that names a folder ("sub/", ".", "..") keeps it.
    const std::string_view last = relativePath.substr(relativePath.rfind('/') + 1);
    const bool namesFolder = last.empty() || last == "." || last == "..";
    if (!namesFolder && joined.size() > 1 && joined.find('.') != std::string::npos) {
        joined.pop_back();
    }
    return joined;
}

Url resolveUrl(const Url& base, Url relative) {
    // 1-2: nothing to resolve against (the base composes to ""), or the reference is
    // absolute.
    const bool baseEmpty = base.scheme.empty() && base.host.empty() && base.port == 80 &&
                           base.path.empty() && base.params.empty() && base.query.empty() &&
                           base.fragment.empty();
    if (baseEmpty || !relative.scheme.empty()) {
        return relative;
    }
    // The result is built in the reference's own record: what it keeps of the reference
    // (fragment always, the rest by the steps below) is not copied.
    Url& r = relative;
    // A resolved URL is a new record: its depth is for the caller to set.
    r.depth = 0;
    if (!r.host.empty()) {
        // 3: "//host/x" takes the base's scheme, and that scheme's default port.
        r.port = r.port == defaultPort(r.scheme) ? defaultPort(base.scheme) : r.port;
    } else if (r.path.empty()) {
        // 5-6: the base's path, and its params and query unless the reference has its own.
        r.host = base.host;
        r.port = base.port;
        r.path = base.path;
        if (r.params.empty()) {
            r.params = base.params;
            if (r.query.empty()) {
                r.query = base.query;
            }
        }
    } else {
        // 5, 7
        r.host = base.host;
        r.port = base.port;
        if (r.path[0] != '/') {
            r.path = mergePaths(base.path, r.path);
        }
    }
    r.scheme = base.scheme;
    // 8: parsed again into r's own parts.
    r.parse(r.compose(kPartAll));
    return std::move(r);
}

int32_t defaultPort(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

bool sameHost(std::string_view a, std::string_view b) {
    constexpr std::string_view kWww = "www.";
    if (a == b) {
        return true;
    }
    if (b.size() == a.size() + kWww.size()) {
        return b.starts_with(kWww) && b.substr(kWww.size()) == a;
    }
    if (a.size() == b.size() + kWww.size()) {
        return a.starts_with(kWww) && a.substr(kWww.size()) == b;
    }
    return false;
}

namespace {

// Unreserved characters whose escape names the same resource as the character. '.' is left
// escaped: decoding it could make a "." or ".." segment that the path resolution already
// passed over.
bool decodesPlainly(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '~';
}

}  // namespace

std::string escapeUrlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (const int escaped = platform::percentEscapeAt(text, i); escaped >= 0) {
            if (decodesPlainly(static_cast<unsigned char>(escaped))) {
                out += static_cast<char>(escaped);
            } else {
                platform::appendPercentEscape(out, static_cast<unsigned char>(escaped));
            }
            i += 2;
        } else if (mustEscapeInUrl(c)) {
            platform::appendPercentEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string asciiHost(std::string_view host) {
    // A host may come escaped ("%ED%95%9C...") as a browser accepts it.
    const std::string name = platform::percentDecode(host);
    if (platform::isAscii(name)) {
        return host.find('%') == std::string_view::npos ? std::string(host) : name;
    }
    char* ascii = nullptr;
    // Non-transitional processing of UTS 46, as current browsers do it.
    if (idn2_to_ascii_8z(name.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK) {
        return std::string(host);
    }
    std::string out = platform::lowerAsciiText(ascii);
    idn2_free(ascii);
    return out;
}

Url toAsciiForm(Url u) {
    u.host = asciiHost(u.host);
    u.path = escapeUrlText(u.path);
    u.params = escapeUrlText(u.params);
    u.query = escapeUrlText(u.query);
    u.fragment = escapeUrlText(u.fragment);
    return u;
}

bool mustEscapeInUrl(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) {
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
            return true;
        default:
            return false;
    }
}

}  // namespace http
