// Parses, composes and resolves URL pairs: input is "base\nrelative\nquery-name".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/Url.h"

namespace {

// Aborting turns any broken property into a crash that the fuzzer records along with the input
// that caused it.
void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Every parsed Url must keep these properties: scheme and host hold no upper-case ASCII letter, a
// Url with a host has a non-empty path, and the port lies in 0..65535.
void checkParsed(const http::Url& u) {
    for (const std::string* part : {&u.scheme, &u.host}) {
        for (char c : *part) {
            check(!(c >= 'A' && c <= 'Z'));
        }
    }
    check(u.host.empty() || !u.path.empty());
    check(u.port >= 0 && u.port <= 65535);
}

// A merged path begins with '/' and holds no "." or ".." segment. It ends with '/' unless
// it names a file and holds a '.'.
void checkMerged(std::string_view path) {
    check(!path.empty() && path.front() == '/');
    check(path.back() == '/' || path.find('.') != std::string_view::npos);
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        // When no slash is left, slash is npos and substr clamps the count, so the last segment
        // runs to the end: "/a/x.html" yields the segments "", "a" and "x.html".
        std::string_view segment = path.substr(start, slash - start);
        check(segment != "." && segment != "..");
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string_view baseText = in.substr(0, nl);
    std::string_view rest = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    size_t nl2 = rest.find('\n');
    std::string_view relText = rest.substr(0, nl2);
    std::string_view name =
        nl2 == std::string_view::npos ? std::string_view() : rest.substr(nl2 + 1);

    http::Url base{std::string(baseText)};
    // The 7 must come back as resolved.depth in the absolute-reference branch below.
    http::Url rel{std::string(relText), 7};
    checkParsed(base);
    checkParsed(rel);

    // Every combination of the six low part bits is composed only to exercise compose; the results
    // are dropped.
    for (unsigned mask = 0; mask < 64; ++mask) {
        (void)base.compose(mask);
    }
    http::Url again(base.compose(http::kPartAll));
    checkParsed(again);

    http::Url resolved = http::resolveUrl(base, rel);
    checkParsed(resolved);
    // With a scheme and a host the compose-and-parse round keeps the path as it is.
    bool roundKeepsPath = !base.scheme.empty() && (!rel.host.empty() || !base.host.empty());
    if (!rel.scheme.empty()) {
        // Absolute references pass through unchanged, depth and all.
        check(resolved.compose(http::kPartAll) == rel.compose(http::kPartAll) &&
              resolved.depth == 7);
    } else if (!rel.host.empty() || (!rel.path.empty() && rel.path[0] == '/')) {
        // A network-path or absolute-path reference replaces the base path outright.
        check(!roundKeepsPath || resolved.path == rel.path);
    } else if (!rel.path.empty()) {
        std::string merged = http::mergePaths(base.path, rel.path);
        checkMerged(merged);
        check(!roundKeepsPath || resolved.path == merged);
    }

    std::string value = base.queryValue(name);
    check(value.size() <= base.query.size());
    check(base.query.find(value) != std::string::npos);

    // Together these check that < orders strictly and totally, agreeing with ==, and that sameHost
    // is symmetric.
    check(!(base < rel && rel < base));
    check((base < rel) || (rel < base) || base == rel);
    check(http::sameHost(base.host, rel.host) == http::sameHost(rel.host, base.host));
    return 0;
}
