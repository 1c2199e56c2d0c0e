/*
 * Issues GET requests over plain TCP or TLS and follows redirects. fetch converts the URL to its
 * ASCII form, then calls exchange once per hop. exchange checks the target and host, resolves the
 * host through the shared HostCache, and connects within what is left of one deadline for the
 * whole fetch. It then sends the request with the jar's cookies and reads the response into
 * parser. errorText, redirectChain, finalUrl and parser are members that each fetch overwrites.
 */
#include "http/HttpClient.h"

#include <algorithm>

#include "http/Transport.h"
#include "platform/Ascii.h"

namespace http {

std::string buildRequest(std::string_view target, std::string_view host, std::string_view cookie) {
    std::string r;
    // The 96 bytes cover the fixed header text (88 with a "/" target), so the appends below do not
    // regrow the string.
    r.reserve(96 + target.size() + host.size() + cookie.size());
    r += "GET ";
    r += target.empty() ? std::string_view("/") : target;
    r += " HTTP/1.1\r\nHost: ";
    r += host;
    r += "\r\nUser-Agent: test\r\nAccept: */*\r\nAccept-Language: ko\r\nCookie: ";
    r += cookie;
    r += "\r\n\r\n";
    return r;
}

HttpClient::HttpClient(CookieJar* cookieJar, HostCache* hostCache, int32_t timeoutSeconds)
    : hostCache(hostCache), cookieJar(cookieJar), timeoutSeconds(timeoutSeconds) {}

bool HttpClient::fetch(Url u) {
    if (u.compose(kPartAll).empty()) {
        return false;
    }
    // Sent, chained and kept in the form a browser sends: escaped, host in ASCII.
    u = toAsciiForm(std::move(u));
    errorText.clear();
    redirectChain.clear();
    const int64_t deadline = waits.clock->nowMs() + waits.fetchMs;
    const int32_t depth = u.depth;
    bool result = false;
    for (int redirects = 0;; ++redirects) {
        if (!errorText.empty()) {
            return result;
        }
        // insert fails for a URL already visited, so A to B to A stops as a loop before the
        // redirect count is checked.
        if (!redirectChain.insert(u.compose(kPartAll)).second) {
            errorText = kErrorRedirectLoop;
            return result;
        }
        if (redirects > kMaxRedirects) {
            errorText = kErrorTooManyRedirects;
            return false;
        }
        finalUrl = u;
        finalUrl.depth = depth;
        if (!exchange(u, deadline)) {
            return false;
        }
        const int s = parser.statusCode;
        if (s < 200 || s >= 400) {
            errorText = kErrorHttpStatusPrefix + std::to_string(s) + ")";
        } else if (parser.failed()) {
            errorText = parser.errorText;
        }
        // Only a 2xx without a parse failure succeeds. A 301 with a Location leaves result false
        // and follows the Location; a 3xx without one returns false.
        result = s >= 200 && s <= 299 && !parser.failed();
        if (s < 300 || s > 399 || parser.location.empty()) {
            return result;
        }
        u = toAsciiForm(resolveUrl(u, Url(parser.location)));
    }
}

// Once connected (and past TLS for https), exchange returns true whatever sendRequest and
// receiveResponse do; receiveResponse reports through errorText and parser.
bool HttpClient::exchange(const Url& u, int64_t deadlineMs) {
    const std::string target = u.compose(kPartRequestTarget);
    // The target is escaped by now; a host that is still no name could split the request.
    const bool badHost = std::any_of(u.host.begin(), u.host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F;
    });
    if (platform::hasLineBreak(target) || badHost) {
        errorText = kErrorBadUrl;
        return false;
    }
    platform::net::Endpoint to;
    if (!resolveAddress(hostCache, u, to, errorText)) {
        return false;
    }
    const int64_t left = deadlineMs - waits.clock->nowMs();
    if (left <= 0) {
        errorText = kErrorTimeout;
        return false;
    }
    platform::net::Socket socket = connectWithTimeout(
        to, static_cast<int>(std::min<int64_t>(waits.connectMs, left)), errorText, *waits.clock);
    if (!socket.valid()) {
        return false;
    }
    std::unique_ptr<platform::tls::Session> tls;
    if (u.scheme == "https") {
        // The TLS context is made on this client's first https exchange and reused by later ones.
        if (!m_tlsContext) {
            m_tlsContext = std::make_unique<platform::tls::Context>();
        }
        if (!startTls(*m_tlsContext, socket.fd(), u.host, waits.receiveMs, deadlineMs, tls,
                      errorText, *waits.clock)) {
            return false;
        }
    }
    const Channel channel{socket.fd(), tls.get()};
    const std::string cookie = cookieJar != nullptr ? cookieJar->headerFor(u) : std::string();
    const std::string request = buildRequest(target, u.host, cookie);
    sendRequest(channel, request, waits.receiveMs, deadlineMs, *waits.clock);
    receiveResponse(channel, parser, waits.receiveMs, deadlineMs, errorText, *waits.clock);
    if (cookieJar != nullptr) {
        // Cookies are stored against this hop's URL, so cookies from a redirect response go out on
        // the next hop.
        cookieJar->storeAll(parser.setCookies, u);
    }
    return true;
}

}  // namespace http
