// A URL split into the six parts of RFC 1808 plus port and crawl depth: the address record
// every crawl step, request and cookie match works on. Parsing, composing and resolving are
// byte-string computation; toAsciiForm gives the form a URL travels in (escaped, host in
// its ASCII form), as a browser sends it.
//
//   http://www.host:8080/a/b.html;p?x=1#top
//   \__/   \______/ \__/\________/ | \_/ \_/
//  scheme    host  port   path   params query fragment
//
// Invariants after parse(): scheme and host are ASCII lower-case; host is non-empty only
// when the text had a "//" part; path is "/" (never empty) when host is non-empty; port is
// 0 to 65535 (the scheme's default port unless the text carried one). depth only travels with the
// record: it takes no part in composing or ordering.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace http {

// Parts selected by Url::compose; written in this order.
enum UrlPart : unsigned {
    kPartScheme = 1,
    kPartHost = 2,
    kPartPath = 4,
    kPartParams = 8,
    kPartQuery = 16,
    kPartFragment = 32,
    kPartAll = 255,
    kPartRequestTarget = 28,
};

class Url {
public:
    Url();
    explicit Url(std::string text);
    Url(std::string text, int32_t depth);

    // Fills every part from text; never fails. depth is left as it is.
    void parse(std::string text);
    std::string compose(unsigned mask) const;
    // The value after the first occurrence of name (given with its '=', as "q="), up to the
    // next '&' or the end of the query; empty when name does not occur.
    std::string queryValue(std::string_view name) const;
    // By compose(kPartAll), byte-wise as unsigned characters; depth does not count.
    bool operator<(const Url& other) const;
    bool operator==(const Url& other) const;
    // A port the transport may connect to; 0 marks a port text that was empty, not a number
    // or out of range.
    bool hasUsablePort() const { return port >= 1 && port <= 65535; }

    std::string scheme, host, path, params, query, fragment;
    int32_t port = 80;
    int32_t depth = 0;
};

// relative resolved against base after RFC 1808, normalised by a compose-and-parse round.
// `relative` is taken by value: a caller's temporary is resolved in place.
Url resolveUrl(const Url& base, Url relative);

// The form a URL travels in, on the request line, in the visited set and to the opener:
// - path, params, query and fragment: bytes outside ASCII, controls, space and
//   " < > \ ^ ` { | } percent-encoded byte for byte; escapes already present kept, with
//   upper-case hex digits, and an escaped letter, digit, '-', '_' or '~' written plainly
//   (RFC 3986 6.2.2: the same resource either way); a '%' that starts no escape stays;
// - host: a name holding bytes outside ASCII (UTF-8, escaped or not) in its IDNA form.
// depth is kept.
Url toAsciiForm(Url u);

// text percent-encoded as toAsciiForm does it for a path or query.
std::string escapeUrlText(std::string_view text);
// The ASCII form of a host name (punycode labels, lower case); host unchanged when it is
// ASCII already or has no IDNA form.
std::string asciiHost(std::string_view host);

// The path merge of resolveUrl for a relative path that does not begin with '/': the result
// begins with '/' and holds no "." or ".." segment. It ends with '/' unless it holds a '.'
// and the relative path ends in a name (not in '/', "." or "..").
std::string mergePaths(std::string_view basePath, std::string_view relativePath);

// Bytes a request target never holds as they are (RFC 3986, and what browsers escape):
// controls, space, bytes outside ASCII and " < > \ ^ ` { | }.
bool mustEscapeInUrl(unsigned char c);

// The port a URL of scheme goes to when it names none: 443 for "https", 80 for "http",
// for an empty scheme and for any other.
int32_t defaultPort(std::string_view scheme);

// a and b name the same site: equal, or equal once one of them drops a leading "www.".
bool sameHost(std::string_view a, std::string_view b);

}  // namespace http
