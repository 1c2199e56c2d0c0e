// The web search's way onto the network: fetch sends an HTTP/1.1 GET for a URL (over TLS
// for https), follows redirects on new connections across schemes, and leaves the final response in
// parser. Network failures are never thrown: fetch returns false and keeps a message in errorText.
// One thread per client; the host cache and cookie jar are shared with the source's other
// clients and taken one at a time, never two together.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "http/CookieJar.h"
#include "http/HostCache.h"
#include "http/HttpParser.h"
#include "http/Transport.h"
#include "http/Url.h"
#include "platform/Tls.h"

namespace http {

inline constexpr const char* kErrorRedirectLoop = "redirection looping!!!";
inline constexpr const char* kErrorTooManyRedirects = "too many redirections!!!";
inline constexpr const char* kErrorBadUrl = "invalid URL!!!";
// Followed by the status in decimal and ")".
inline constexpr const char* kErrorHttpStatusPrefix = "HTTP Error(Response code:";

// The request text for target ("/" when empty), host (without port) and the Cookie header
// value (the line is sent also when the value is empty). fetch gives it the target and host
// in their ASCII form (toAsciiForm).
std::string buildRequest(std::string_view target, std::string_view host, std::string_view cookie);

class HttpClient {
public:
    // The waits of one fetch, in milliseconds.
    struct Waits {
        int connectMs = 2000;
        int receiveMs = 3000;  // without any data
        // The whole fetch, redirects included: a server dripping a byte every few seconds
        // cannot hold a crawl step for ever.
        int fetchMs = 60000;
        // What the waits and the deadline run on; tests put in a simulated one.
        TransportClock* clock = &realTransportClock();
    };
    // Redirects followed in one fetch before it gives up.
    static constexpr int kMaxRedirects = 20;

    // Either pointer may be null: no cache (every request resolves), no cookies.
    HttpClient(CookieJar* cookieJar, HostCache* hostCache, int32_t timeoutSeconds);

    // True exactly when the last response had a status from 200 to 299. The caller's Url
    // is not changed by redirects; what goes out is its ASCII form (toAsciiForm), and so
    // is a followed Location. An empty Url returns false at once and leaves
    // errorText, parser and redirectChain as they were.
    bool fetch(Url u);

    HostCache* hostCache;  // not owned
    CookieJar* cookieJar;  // not owned
    HttpParser parser;     // the response of the last exchange
    // The crawl's -timeout option, kept from the original layout; nothing reads it (the
    // waits are set by waits).
    int32_t timeoutSeconds;
    std::string errorText;
    // The URLs (kPartAll) requested during the current fetch.
    std::set<std::string> redirectChain;
    // Where the last response came from: the fetched Url (ASCII form) after its redirects,
    // with the fetched Url's depth. Relative links of that response resolve against it.
    Url finalUrl;
    Waits waits;

private:
    // One request and its response; false when the fetch ends before a response.
    bool exchange(const Url& u, int64_t deadlineMs);

    // Made at the first https request and kept for the client's later ones; plain http
    // never touches it.
    std::unique_ptr<platform::tls::Context> m_tlsContext;
};

}  // namespace http
