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
            path.push_back('/');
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
    // Not a mark of the parse: the path merge looks for it.
    kMarkDot = 64,
};

// The tests look at sixteen bytes at once, in the compilers' portable vector type (one
// register where the machine has them). A comparison gives -1 in each byte that matches.
using Bytes16 = signed char __attribute__((vector_size(16)));

template <unsigned kMarks>
Bytes16 marksIn(Bytes16 v) {
    Bytes16 found = {};
    if constexpr ((kMarks & kMarkHash) != 0) {
        found |= v == '#';
    }
    if constexpr ((kMarks & kMarkQuestion) != 0) {
        found |= v == '?';
    }
    if constexpr ((kMarks & kMarkSemicolon) != 0) {
        found |= v == ';';
    }
    if constexpr ((kMarks & kMarkColon) != 0) {
        found |= v == ':';
    }
    if constexpr ((kMarks & kMarkSlash) != 0) {
        found |= v == '/';
    }
    if constexpr ((kMarks & kMarkDot) != 0) {
        found |= v == '.';
    }
    if constexpr ((kMarks & kMarkUpper) != 0) {
        // Bytes from 0x80 on are negative here, below 'A'.
        found |= (v >= 'A') & (v <= 'Z');
    }
    return found;
}

bool anyByte(Bytes16 v) {
    uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The bytes of a text shorter than a vector, some of them twice and the rest NUL, which
// matches no mark. Loads that overlap rather than a copy into a padded buffer: reading the
// buffer back whole would wait for the bytes just written.
Bytes16 shortText(const char* p, size_t n) {
    uint64_t halves[2] = {0, 0};
    if (n >= 8) {
        std::memcpy(&halves[0], p, 8);
        std::memcpy(&halves[1], p + n - 8, 8);
    } else if (n >= 4) {
        uint32_t front, back;
        std::memcpy(&front, p, 4);
        std::memcpy(&back, p + n - 4, 4);
        halves[0] = front | uint64_t{back} << 32;
    } else if (n > 0) {
        halves[0] = static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[n / 2]) << 8 |
                    static_cast<uint8_t>(p[n - 1]) << 16;
    }
    Bytes16 v;
    std::memcpy(&v, halves, sizeof v);
    return v;
}

// s holds a byte of one of kMarks. The last vector of a longer text overlaps the one before.
template <unsigned kMarks>
bool holdsMark(std::string_view s) {
    const size_t n = s.size();
    Bytes16 v;
    if (n < sizeof v) {
        return anyByte(marksIn<kMarks>(shortText(s.data(), n)));
    }
    Bytes16 found = {};
    for (size_t i = 0; i + sizeof v < n; i += sizeof v) {
        std::memcpy(&v, s.data() + i, sizeof v);
        found |= marksIn<kMarks>(v);
    }
    std::memcpy(&v, s.data() + n - sizeof v, sizeof v);
    return anyByte(found | marksIn<kMarks>(v));
}

// The merge works on the joined text itself: every kept segment stands in out followed by
// its '/', so dropping the last segment cuts out back to the '/' before it. Taking the
// segments left to right this way removes each ".." with the segment just before it, as
// removing the first ".." again and again over the whole list does. out has room for
// size + path.size() + 1 bytes; returns the new size.
size_t pushSegments(char* out, size_t size, std::string_view path) {
    const char* p = path.data();
    const char* const end = p + path.size();
    while (p < end) {
        const char* slash = p;
        while (slash < end && *slash != '/') {
            ++slash;
        }
        const size_t n = static_cast<size_t>(slash - p);
        if (n == 1 && p[0] == '.') {
            // dropped
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            // Back to just after the '/' before the last kept segment's own, or to nothing.
            if (size > 0) {
                --size;
                while (size > 0 && out[size - 1] != '/') {
                    --size;
                }
            }
        } else {
            std::memcpy(out + size, p, n);
            out[size + n] = '/';
            size += n + 1;
        }
        if (slash == end) {
            break;
        }
        p = slash + 1;
    }
    return size;
}

void mergePathsInto(std::string& out, std::string_view basePath, std::string_view relativePath) {
    // The base directory: everything up to and including its last '/'. Without a '/' the
    // base has no directory, so nothing of it remains (and nothing is dropped from an
    // empty list).
    size_t lastSlash = basePath.rfind('/');
    std::string_view baseDir = lastSlash == std::string_view::npos
                                   ? std::string_view()
                                   : basePath.substr(0, lastSlash + 1);
    // Room for every byte the merge may write: each segment with a '/', and a leading '/'.
    const size_t room = baseDir.size() + relativePath.size() + 2;
    out.reserve(room);
    out.resize(room);
    char* const text = out.data();
    // "." and ".." in the base count as well: the removal runs over the combined list. A
    // directory without a '.' has neither and comes out as it is, so it is copied whole.
    size_t size = 0;
    if (holdsMark<kMarkDot>(baseDir)) {
        size = pushSegments(text, 0, baseDir);
    } else if (!baseDir.empty()) {
        std::memcpy(text, baseDir.data(), baseDir.size());
        size = baseDir.size();
    }
    size = pushSegments(text, size, relativePath);
    if (size == 0 || text[0] != '/') {
        std::memmove(text + 1, text, size);
        text[0] = '/';
        ++size;
    }
    // The joined path ends with '/'. After a final name such as "page.html" that '/' is
    // not part of the address; a reference that names a folder ("sub/", ".", "..") keeps it.
    const std::string_view last = relativePath.substr(relativePath.rfind('/') + 1);
    const bool namesFolder = last.size() <= 2 && last.find_first_not_of('.') == last.npos;
    if (!namesFolder && size > 1 && holdsMark<kMarkDot>(std::string_view(text, size))) {
        --size;
    }
    out.resize(size);
}

}  // namespace

std::string mergePaths(std::string_view basePath, std::string_view relativePath) {
    std::string joined;
    mergePathsInto(joined, basePath, relativePath);
    return joined;
}

namespace {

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
    // The scheme a crawl meets most needs no look.
    const bool http = u.scheme.size() == 4 && std::memcmp(u.scheme.data(), "http", 4) == 0;
    if (!http && (u.scheme.empty() || holdsMark<kInScheme>(u.scheme))) {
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
    return !holdsMark<kBeforeParams>(u.path) &&
           (u.params.empty() || !holdsMark<kMarkHash | kMarkQuestion>(u.params)) &&
           !holdsMark<kMarkHash>(u.query);
}

// The steps of resolveUrl once the reference is known to be relative to a base. The parts go
// straight into the result; the compose-and-parse round runs on them only when it could
// change them. One return of one record, so that the record is built where the caller wants
// it instead of being moved there.
Url resolveRelative(const Url& base, const Url& relative) {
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
    const bool inherits = relative.host.empty() && relative.path.empty();
    const std::string& params = inherits && relative.params.empty() ? base.params : relative.params;
    const std::string& query =
        inherits && relative.params.empty() && relative.query.empty() ? base.query : relative.query;
    // These start empty, and most links leave some of them so.
    if (!params.empty()) {
        r.params = params;
    }
    if (!query.empty()) {
        r.query = query;
    }
    if (!relative.fragment.empty()) {
        r.fragment = relative.fragment;
    }
    if (!composeParsesBack(r)) {
        r.parse(r.compose(kPartAll));
    }
    return r;
}

}  // namespace

Url resolveUrl(const Url& base, const Url& relative) {
    // Whether the base composes to "", without composing it: every part empty, and the port
    // the default of the empty scheme, so that no port text is written either.
    const bool baseEmpty = base.scheme.empty() && base.host.empty() &&
                           base.port == defaultPort(std::string_view()) && base.path.empty() &&
                           base.params.empty() && base.query.empty() && base.fragment.empty();
    if (baseEmpty || !relative.scheme.empty()) {
        return relative;
    }
    return resolveRelative(base, relative);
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
