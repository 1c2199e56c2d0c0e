// The fast paths of the response parser, the link scanner and resolveUrl against a plain
// byte-by-byte reading of the same rules, on the same random input. The first byte picks
// the piece; the rest is its input.
//  - Response parser: fed whole and cut at random places (the header block's 64-byte line
//    scan and the one-step chunk-size line in play) against the same bytes fed one at a time
//    (every line, size line and body byte through the byte-wise reading); the start line
//    against its rules read plainly, so the short cut for "HTTP/1.x" is checked too; and cut
//    at the same places with each piece that is all body received straight into the body.
//  - Link scanner: against a byte-at-a-time scanner written straight from the rules, with a
//    random link limit; the links and the state where the scan ended, from an extractor that
//    has scanned before.
//  - resolveUrl: against the steps done on copies, with a list of segments and a full
//    compose-and-parse round, for parsed texts and for records filled part by part.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpParser.h"
#include "http/LinkExtractor.h"
#include "http/Url.h"
#include "platform/Ascii.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// ---- response parser ----

// Feeds the pieces between the cuts, by state as the receive loop does. straight: the way the
// receive loop reads, a piece that is all body written straight into the body's room.
void feedPieces(HttpParser& p, const char* data, size_t size, const std::vector<size_t>& cuts,
                bool straight = false) {
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size() && !(p.state == 0 && p.finished()); ++i) {
        size_t to = i < cuts.size() ? cuts[i] : size;
        if (char* room = straight ? p.bodyRoom(to - from) : nullptr) {
            std::memcpy(room, data + from, to - from);
            p.bodyReceived(to - from);
        } else if (p.state == 2) {
            p.feedBody(data + from, data + to);
        } else {
            p.feedHeaders(data + from, data + to);
        }
        from = to;
    }
}

bool sameResponse(const HttpParser& a, const HttpParser& b) {
    return a.state == b.state && a.statusCode == b.statusCode &&
           a.contentLength == b.contentLength && a.startLineKind == b.startLineKind &&
           a.host == b.host && a.location == b.location && a.body == b.body &&
           a.setCookies == b.setCookies && a.chunked == b.chunked && a.errorText == b.errorText &&
           a.truncated == b.truncated && a.finished() == b.finished();
}

bool plainSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool plainContainsFolded(std::string_view text, std::string_view lower) {
    for (size_t i = 0; i + lower.size() <= text.size(); ++i) {
        if (platform::startsWithFolded(text.substr(i), lower)) {
            return true;
        }
    }
    return false;
}

// The start line read by the rules alone (the parser takes a short cut for "HTTP/1.x"):
// the kind its first word makes it, and the status code of a response.
void checkStartLine(std::string line) {
    const size_t crlf = line.find("\r\n");
    if (crlf != std::string::npos) {
        line.resize(crlf);
    }
    if (line.size() > HttpParser::kMaxLineBytes) {
        return;
    }
    size_t wordEnd = 0;
    while (wordEnd < line.size() && !plainSpace(line[wordEnd])) {
        ++wordEnd;
    }
    const std::string_view word = std::string_view(line).substr(0, wordEnd);
    const int32_t kind = plainContainsFolded(word, "get")    ? 1
                         : plainContainsFolded(word, "post") ? 2
                         : plainContainsFolded(word, "http") ? 3
                                                             : 4;
    int32_t status = 0;
    size_t i = wordEnd;
    while (i < line.size() && plainSpace(line[i])) {
        ++i;
    }
    if (kind == 3 && i + 4 <= line.size() && platform::isAsciiDigit(line[i]) &&
        platform::isAsciiDigit(line[i + 1]) && platform::isAsciiDigit(line[i + 2]) &&
        plainSpace(line[i + 3])) {
        status = (line[i] - '0') * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
    }
    HttpParser p;
    line += "\r\n";
    p.feedHeaders(line.data(), line.data() + line.size());
    check(p.startLineKind == kind && p.statusCode == status);
}

void parserCase(const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    const size_t limit = data[0] < 128 ? HttpParser::kDefaultBodyLimit : data[0] - 127u;
    uint32_t seed = data[1] * 2654435761u + 1;
    std::vector<char> bytes(data + 2, data + size);
    std::vector<size_t> cuts, everyByte;
    for (size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        at += 1 + (seed >> 16) % 97;
        if (at < bytes.size()) {
            cuts.push_back(at);
        }
    }
    for (size_t at = 1; at < bytes.size(); ++at) {
        everyByte.push_back(at);
    }
    HttpParser whole, split, received, plain;
    whole.bodyLimit = split.bodyLimit = received.bodyLimit = plain.bodyLimit = limit;
    feedPieces(whole, bytes.data(), bytes.size(), {});
    feedPieces(split, bytes.data(), bytes.size(), cuts);
    feedPieces(received, bytes.data(), bytes.size(), cuts, true);
    feedPieces(plain, bytes.data(), bytes.size(), everyByte);
    check(sameResponse(whole, plain));
    check(sameResponse(split, plain));
    check(sameResponse(received, plain));

    // The input's first line, as it is and behind words near the one the short cut takes.
    const char* const prefixes[] = {"", "HTTP/1.1", "HTTP/1.0", "http/1.1", "HTTP/1.2", "HTTP/1."};
    const std::string text(bytes.begin(), bytes.end());
    checkStartLine(prefixes[data[1] % std::size(prefixes)] + text);
}

// ---- link scanner ----

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

enum class Kind { kNone, kLink, kScript };

Kind plainKind(std::string_view name) {
    const char* const rows[] = {"a", "frame", "script", "body", "/body"};
    for (const char* row : rows) {
        if (platform::startsWithFolded(name, row)) {
            return row[0] == 'a' ? Kind::kLink : row[0] == 's' ? Kind::kScript : Kind::kNone;
        }
    }
    return Kind::kNone;
}

// The links, and in state the scanner's state where the reading stopped.
std::vector<std::string> plainLinks(const std::string& s, size_t maxLinks, int32_t& state) {
    std::vector<std::string> links;
    const size_t n = s.size();
    size_t i = 0;
    state = 0;
    while (i < n && links.size() < maxLinks) {
        if (state == 0) {
            if (s[i++] == '<') {
                state = 1;
            }
            continue;
        }
        if (state == 2) {
            if (s.compare(i, 3, "-->") == 0 && i + 3 <= n) {
                state = 0;
                i += 3;
            } else {
                ++i;
            }
            continue;
        }
        if (i + 3 <= n && s.compare(i, 3, "!--") == 0) {
            state = 2;
            i += 3;
            continue;
        }
        size_t nameEnd = i;
        while (nameEnd < n && !blank(s[nameEnd]) && s[nameEnd] != '>' && s[nameEnd] != '<') {
            ++nameEnd;
        }
        if (nameEnd == n) {
            i = n;
            continue;
        }
        if (s[nameEnd] == '<') {
            i = nameEnd + 1;
            continue;
        }
        Kind kind = plainKind(std::string_view(s).substr(i, nameEnd - i));
        state = 0;
        size_t p = nameEnd;
        if (kind == Kind::kLink) {
            while (p < n && s[p] != '>') {
                while (p < n && blank(s[p])) {
                    ++p;
                }
                size_t name = p;
                while (p < n && !blank(s[p]) && s[p] != '=' && s[p] != '>') {
                    ++p;
                }
                bool href =
                    platform::startsWithFolded(std::string_view(s).substr(name, p - name), "href");
                while (p < n && (blank(s[p]) || s[p] == '=')) {
                    ++p;
                }
                if (p == n || s[p] == '>') {
                    break;
                }
                size_t value = p, valueEnd;
                if (s[p] == '"' || s[p] == '\'') {
                    char quote = s[p];
                    value = ++p;
                    while (p < n && s[p] != quote && s[p] != '>') {
                        ++p;
                    }
                    valueEnd = p;
                    if (p < n && s[p] == quote) {
                        ++p;
                    }
                } else {
                    while (p < n && !blank(s[p]) && s[p] != '>') {
                        ++p;
                    }
                    valueEnd = p;
                }
                if (href) {
                    if (valueEnd > value) {
                        links.push_back(s.substr(value, valueEnd - value));
                    }
                    while (p < n && s[p] != '>') {
                        ++p;
                    }
                    break;
                }
            }
            i = p < n ? p + 1 : n;
        } else if (kind == Kind::kScript) {
            while (p < n && s[p] != '>' && s[p] != '<') {
                ++p;
            }
            if (p == n) {
                i = n;
            } else if (s[p] == '<') {
                i = p + 1;
            } else {
                ++p;
                i = n;
                while (p + 1 < n) {
                    if (s[p] != '<' || s[p + 1] != '/') {
                        ++p;
                        continue;
                    }
                    size_t letters = p + 2, lettersEnd = letters;
                    while (lettersEnd < n && letter(s[lettersEnd])) {
                        ++lettersEnd;
                    }
                    if (plainKind(std::string_view(s).substr(letters, lettersEnd - letters)) ==
                            Kind::kScript &&
                        lettersEnd < n && s[lettersEnd] == '>') {
                        i = lettersEnd + 1;
                        break;
                    }
                    p = lettersEnd > letters ? lettersEnd : p + 2;
                }
            }
        } else {
            while (p < n && s[p] != '>') {
                ++p;
            }
            i = p < n ? p + 1 : n;
        }
    }
    return links;
}

void linkCase(const uint8_t* data, size_t size) {
    if (size < 1) {
        return;
    }
    const size_t maxLinks = data[0] < 200 ? data[0] % 8 : SIZE_MAX;
    const std::string page(reinterpret_cast<const char*>(data + 1), size - 1);
    // An exact-size copy, so a read past the page shows under the sanitiser.
    std::vector<char> bytes(page.begin(), page.end());
    LinkExtractor x;
    // A scan of the page's second half first, with no limit, leaves strings that the real scan
    // writes over.
    x.extract(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
    x.maxLinks = maxLinks;
    x.extract(bytes.data(), bytes.size());
    int32_t state = -1;
    check(x.links == plainLinks(page, maxLinks, state));
    check(x.state == state);
}

// ---- resolveUrl ----

std::string plainMerge(std::string_view basePath, std::string_view relativePath) {
    std::vector<std::string> segments;
    auto split = [&segments](std::string_view path) {
        size_t start = 0;
        while (start < path.size()) {
            size_t slash = path.find('/', start);
            size_t end = slash == std::string_view::npos ? path.size() : slash;
            segments.emplace_back(path.substr(start, end - start));
            if (slash == std::string_view::npos) {
                break;
            }
            start = slash + 1;
        }
    };
    split(basePath);
    if (!basePath.empty() && basePath.back() != '/' && !segments.empty()) {
        segments.pop_back();
    }
    split(relativePath);
    std::erase(segments, std::string("."));
    for (;;) {
        auto dots = std::find(segments.begin(), segments.end(), std::string(".."));
        if (dots == segments.end()) {
            break;
        }
        segments.erase(dots == segments.begin() ? dots : dots - 1, dots + 1);
    }
    std::string joined;
    for (const std::string& segment : segments) {
        joined += segment + "/";
    }
    if (joined.empty() || joined[0] != '/') {
        joined.insert(joined.begin(), '/');
    }
    // A final name, not a folder, loses the '/' once the path holds a '.'.
    const std::string_view last = relativePath.substr(relativePath.rfind('/') + 1);
    if (last != "" && last != "." && last != ".." && joined.size() > 1 &&
        joined.find('.') != std::string::npos) {
        joined.pop_back();
    }
    return joined;
}

Url plainResolve(const Url& base, const Url& relative) {
    if (base.compose(kPartAll).empty() || !relative.scheme.empty()) {
        return relative;
    }
    Url r = relative;
    r.scheme = base.scheme;
    if (!r.host.empty() && r.port == defaultPort(relative.scheme)) {
        r.port = defaultPort(r.scheme);
    }
    if (r.host.empty()) {
        r.host = base.host;
        r.port = base.port;
        if (r.path.empty()) {
            r.path = base.path;
            if (r.params.empty()) {
                r.params = base.params;
                if (r.query.empty()) {
                    r.query = base.query;
                }
            }
        } else if (r.path[0] != '/') {
            r.path = plainMerge(base.path, r.path);
        }
    }
    return Url(r.compose(kPartAll));
}

bool sameUrl(const Url& a, const Url& b) {
    return a.scheme == b.scheme && a.host == b.host && a.path == b.path && a.params == b.params &&
           a.query == b.query && a.fragment == b.fragment && a.port == b.port && a.depth == b.depth;
}

// A record filled part by part, as code may fill a Url without parsing: upper case, marks
// inside a part and any port, which decide whether resolveUrl may skip its round. The parts
// are the next pieces of the text cut at '\x01', in the order scheme, host, path, params,
// query, fragment, port; an empty port piece stands for the scheme's default.
Url recordFrom(std::string_view& text) {
    auto next = [&text] {
        const size_t cut = text.find('\x01');
        std::string_view piece = text.substr(0, cut);
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        return std::string(piece);
    };
    Url u;
    for (std::string* part : {&u.scheme, &u.host, &u.path, &u.params, &u.query, &u.fragment}) {
        *part = next();
    }
    const std::string port = next();
    u.port = port.empty() ? defaultPort(u.scheme) : platform::lenientDecimal(port);
    return u;
}

void resolveCase(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The base and the link are split at the first NUL.
    const size_t cut = text.find('\0');
    const Url base(text.substr(0, cut));
    const Url relative(cut == std::string::npos ? std::string() : text.substr(cut + 1));
    check(sameUrl(resolveUrl(base, relative), plainResolve(base, relative)));
    check(mergePaths(base.path, relative.path) == plainMerge(base.path, relative.path));

    std::string_view pieces = text;
    const Url baseRecord = recordFrom(pieces);
    Url relativeRecord = recordFrom(pieces);
    relativeRecord.depth = 7;
    check(
        sameUrl(resolveUrl(baseRecord, relativeRecord), plainResolve(baseRecord, relativeRecord)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 3) {
        case 0:
            parserCase(data + 1, size - 1);
            break;
        case 1:
            linkCase(data + 1, size - 1);
            break;
        default:
            resolveCase(data + 1, size - 1);
            break;
    }
    return 0;
}
