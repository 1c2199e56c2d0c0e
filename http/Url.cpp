#include "http/Url.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/Ascii.h"

namespace {

void lowerAscii(std::string& s) {
    for (char& c : s) {
        c = platform::lowerAscii(c);
    }
}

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
        scheme.assign(s.substr(0, colon));
        lowerAscii(scheme);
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
        host.assign(hostPart);
    }
    path.assign(s);
    if (!host.empty()) {
        lowerAscii(host);
        if (path.empty()) {
            path = "/";
        }
    }
}

namespace {

// The composed text as a list of pieces that point into the Url, so texts can be compared
// without being built.
struct Composed {
    std::string_view pieces[12];
    size_t count = 0;
    size_t size = 0;
    // ":" and any 32-bit value with its sign.
    char portText[16];

    void add(std::string_view piece) {
        pieces[count++] = piece;
        size += piece.size();
    }
};

void composePieces(const Url& u, unsigned mask, Composed& out) {
    if ((mask & kPartScheme) && !u.scheme.empty()) {
        out.add(u.scheme);
        out.add(":");
    }
    if (mask & kPartHost) {
        if (!u.host.empty()) {
            out.add("//");
            out.add(u.host);
        }
        if (u.port != defaultPort(u.scheme)) {
            const auto [end, ec] =
                std::to_chars(out.portText + 1, out.portText + sizeof out.portText, u.port);
            out.portText[0] = ':';
            out.add(std::string_view(out.portText, ec == std::errc() ? end - out.portText : 0));
        }
    }
    if (mask & kPartPath) {
        out.add(u.path);
    }
    if ((mask & kPartParams) && !u.params.empty()) {
        out.add(";");
        out.add(u.params);
    }
    if ((mask & kPartQuery) && !u.query.empty()) {
        out.add("?");
        out.add(u.query);
    }
    if ((mask & kPartFragment) && !u.fragment.empty()) {
        out.add("#");
        out.add(u.fragment);
    }
}

// Byte-wise as unsigned characters, a proper prefix first: <0, 0 or >0.
int compareComposed(const Composed& a, const Composed& b) {
    size_t ia = 0, ib = 0;
    std::string_view ra = a.count ? a.pieces[0] : std::string_view();
    std::string_view rb = b.count ? b.pieces[0] : std::string_view();
    for (;;) {
        while (ra.empty() && ++ia < a.count) {
            ra = a.pieces[ia];
        }
        while (rb.empty() && ++ib < b.count) {
            rb = b.pieces[ib];
        }
        if (ra.empty() || rb.empty()) {
            return ra.empty() ? (rb.empty() ? 0 : -1) : 1;
        }
        size_t n = std::min(ra.size(), rb.size());
        if (int c = std::memcmp(ra.data(), rb.data(), n)) {
            return c;
        }
        ra.remove_prefix(n);
        rb.remove_prefix(n);
    }
}

int compareUrls(const Url& a, const Url& b) {
    Composed ca, cb;
    composePieces(a, kPartAll, ca);
    composePieces(b, kPartAll, cb);
    return compareComposed(ca, cb);
}

}  // namespace

std::string Url::compose(unsigned mask) const {
    Composed c;
    composePieces(*this, mask, c);
    std::string out;
    out.reserve(c.size);
    for (size_t i = 0; i < c.count; ++i) {
        out += c.pieces[i];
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
    return compareUrls(*this, other) < 0;
}

bool Url::operator==(const Url& other) const {
    return compareUrls(*this, other) == 0;
}

namespace {

// The merge works on the joined text itself: every kept segment stands in out followed by
// its '/', so dropping the last segment cuts out back to the '/' before it. Taking the
// segments left to right this way removes each ".." with the segment just before it, as
// removing the first ".." again and again over the whole list does.
void pushSegments(std::string& out, std::string_view path) {
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string_view::npos ? path.size() : slash;
        std::string_view segment = path.substr(start, end - start);
        if (segment == ".") {
            // dropped
        } else if (segment == "..") {
            if (!out.empty()) {
                size_t before =
                    out.size() >= 2 ? out.rfind('/', out.size() - 2) : std::string::npos;
                out.resize(before == std::string::npos ? 0 : before + 1);
            }
        } else if (slash != std::string_view::npos) {
            out.append(path.data() + start, segment.size() + 1);
        } else {
            out += segment;
            out += '/';
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
}

void mergePathsInto(std::string& out, std::string_view basePath, std::string_view relativePath) {
    // The base directory: everything up to and including its last '/'. Without a '/' the
    // base has no directory, so nothing of it remains (and nothing is dropped from an
    // empty list).
    size_t lastSlash = basePath.rfind('/');
    std::string_view baseDir = lastSlash == std::string_view::npos
                                   ? std::string_view()
                                   : basePath.substr(0, lastSlash + 1);
    out.clear();
    // Room for every byte the merge may write, so appending never moves it.
    out.reserve(baseDir.size() + relativePath.size() + 2);
    // "." and ".." in the base count as well: the removal runs over the combined list. A
    // directory without them comes out as it is, so it is copied whole.
    if (baseDir.starts_with('.') || baseDir.find("/.") != std::string_view::npos) {
        pushSegments(out, baseDir);
    } else {
        out.assign(baseDir);
    }
    pushSegments(out, relativePath);
    if (out.empty() || out[0] != '/') {
        out.insert(out.begin(), '/');
    }
    // The joined path ends with '/'. After a final name such as "page.html" that '/' is
    // not part of the address; a reference that names a folder ("sub/", ".", "..") keeps it.
    const std::string_view last = relativePath.substr(relativePath.rfind('/') + 1);
    const bool namesFolder = last.empty() || last == "." || last == "..";
    if (!namesFolder && out.size() > 1 && out.find('.') != std::string::npos) {
        out.pop_back();
    }
}

}  // namespace

std::string mergePaths(std::string_view basePath, std::string_view relativePath) {
    std::string joined;
    mergePathsInto(joined, basePath, relativePath);
    return joined;
}

namespace {

// Bytes that Url::parse reads as marks: it cuts '#', '?' and ';' off before the rest, takes
// the first ':' as the end of the scheme, a '/' as the end of the host, and folds 'A'-'Z' in
// scheme and host.
enum ParseMark : unsigned {
    kMarkHash = 1,
    kMarkQuestion = 2,
    kMarkSemicolon = 4,
    kMarkColon = 8,
    kMarkSlash = 16,
    kMarkUpper = 32,
};

// The tests look at eight bytes at once: each gives a word with the high bit set in every
// byte that matches, and no byte's sum carries into the next.
constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kLow7 = 0x7F * kOnes;
constexpr uint64_t kHigh = 0x80 * kOnes;

constexpr uint64_t bytesEqual(uint64_t word, char c) {
    const uint64_t x = word ^ (static_cast<uint8_t>(c) * kOnes);
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

constexpr uint64_t bytesUpper(uint64_t word) {
    const uint64_t low = word & kLow7;
    return (low + (0x80 - 'A') * kOnes) & ~(low + (0x80 - 'Z' - 1) * kOnes) & ~word & kHigh;
}

template <unsigned kMarks>
constexpr uint64_t marksInWord(uint64_t word) {
    uint64_t found = 0;
    if constexpr ((kMarks & kMarkHash) != 0) {
        found |= bytesEqual(word, '#');
    }
    if constexpr ((kMarks & kMarkQuestion) != 0) {
        found |= bytesEqual(word, '?');
    }
    if constexpr ((kMarks & kMarkSemicolon) != 0) {
        found |= bytesEqual(word, ';');
    }
    if constexpr ((kMarks & kMarkColon) != 0) {
        found |= bytesEqual(word, ':');
    }
    if constexpr ((kMarks & kMarkSlash) != 0) {
        found |= bytesEqual(word, '/');
    }
    if constexpr ((kMarks & kMarkUpper) != 0) {
        found |= bytesUpper(word);
    }
    return found;
}

// s holds a byte of one of kMarks. A text shorter than a word is padded with NULs, which
// match none; the last word of a longer one overlaps the one before.
template <unsigned kMarks>
bool holdsMark(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t word = 0;
    if (n < 8) {
        for (size_t i = 0; i < n; ++i) {
            word |= uint64_t{static_cast<uint8_t>(p[i])} << (8 * i);
        }
        return marksInWord<kMarks>(word) != 0;
    }
    uint64_t found = 0;
    for (size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&word, p + i, 8);
        found |= marksInWord<kMarks>(word);
    }
    std::memcpy(&word, p + n - 8, 8);
    return (found | marksInWord<kMarks>(word)) != 0;
}

// Url(u.compose(kPartAll)) has every part of u as it is, so resolveUrl may skip that round.
// It does when each part written finds its own mark first: nothing before the fragment holds
// a '#', nothing before the query a '?', nothing before the params a ';', and a scheme is
// there and holds no ':' (without one, a port or a ':' in the path would read as a scheme).
// Scheme and host are already folded, a host stops at the path's '/' and its port reads back
// as written; without a host no port text stands before the path, nor does a "//" start it.
// Any other record goes round: this only has to be sure, not complete.
bool composeParsesBack(const Url& u) {
    constexpr unsigned kBeforeParams = kMarkHash | kMarkQuestion | kMarkSemicolon;
    constexpr unsigned kInScheme = kBeforeParams | kMarkColon | kMarkUpper;
    if (u.scheme.empty() || holdsMark<kInScheme>(u.scheme)) {
        return false;
    }
    if (u.host.empty()) {
        if (u.port != defaultPort(u.scheme) || u.path.starts_with("//")) {
            return false;
        }
    } else if (holdsMark<kInScheme | kMarkSlash>(u.host) || u.port < 0 || u.port > 65535 ||
               u.path.empty() || u.path[0] != '/') {
        return false;
    }
    return !holdsMark<kBeforeParams>(u.path) && !holdsMark<kMarkHash | kMarkQuestion>(u.params) &&
           u.query.find('#') == std::string::npos;
}

}  // namespace

Url resolveUrl(const Url& base, const Url& relative) {
    // A base composes to "" only when it has no part at all: any scheme or port text shows.
    const bool baseEmpty = base.scheme.empty() && base.host.empty() && base.port == 80 &&
                           base.path.empty() && base.params.empty() && base.query.empty() &&
                           base.fragment.empty();
    if (baseEmpty || !relative.scheme.empty()) {
        return relative;
    }
    // The parts go straight into the result; the compose-and-parse round runs on them only
    // when it could change them.
    Url r;
    r.scheme = base.scheme;
    if (!relative.host.empty()) {
        r.host = relative.host;
        // "//host/x" takes the base's scheme, and with it that scheme's port.
        r.port =
            relative.port == defaultPort(relative.scheme) ? defaultPort(r.scheme) : relative.port;
        r.path = relative.path;
    } else {
        r.host = base.host;
        r.port = base.port;
        if (relative.path.empty()) {
            r.path = base.path;
        } else if (relative.path[0] != '/') {
            mergePathsInto(r.path, base.path, relative.path);
        } else {
            r.path = relative.path;
        }
    }
    const bool inherits = !relative.host.empty() ? false : relative.path.empty();
    r.params = inherits && relative.params.empty() ? base.params : relative.params;
    r.query =
        inherits && relative.params.empty() && relative.query.empty() ? base.query : relative.query;
    r.fragment = relative.fragment;
    if (!composeParsesBack(r)) {
        r.parse(r.compose(kPartAll));
    }
    return r;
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
