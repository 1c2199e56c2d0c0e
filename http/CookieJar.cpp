#include "http/CookieJar.h"

#include <algorithm>

#include "platform/Ascii.h"
#include "platform/Clock.h"

namespace http {

namespace {

// Fields are read with at most this many digits, so no date text can overflow the sum.
constexpr size_t kMaxFieldDigits = 9;
// An expires text needs this many characters from its first digit for every offset.
constexpr size_t kExpiryMinLength = 20;

constexpr std::string_view kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};

// The leading decimal digits at pos (0 when there are none).
int64_t leadingNumber(std::string_view text, size_t pos) {
    return pos < text.size() && platform::isAsciiDigit(text[pos])
               ? platform::lenientDecimal(text.substr(pos, kMaxFieldDigits))
               : 0;
}

// Days from 1970-01-01 to the first of the given month (month 1..12) of the
// proleptic Gregorian calendar.
int64_t daysToMonthStart(int64_t year, int64_t month) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Default cookie path: the request path, cut at its last '/' when it names a file.
std::string defaultPath(const std::string& path) {
    if (path.find('.') == std::string::npos) {
        return path;
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The domain a cookie counts against for the per-domain bound: ".h.test" and "h.test"
// are one.
std::string_view boundDomain(std::string_view domain) {
    return domain.starts_with('.') ? domain.substr(1) : domain;
}

// The Secure flag among the attributes after the first ';': a name "secure" in any case,
// with blanks around it, with or without a value.
bool hasSecureFlag(std::string_view text) {
    size_t at = text.find(';');
    while (at != std::string_view::npos) {
        const size_t next = text.find(';', at + 1);
        std::string_view attribute = text.substr(
            at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        attribute = attribute.substr(0, attribute.find('='));
        while (!attribute.empty() && (attribute.front() == ' ' || attribute.front() == '\t')) {
            attribute.remove_prefix(1);
        }
        while (!attribute.empty() && (attribute.back() == ' ' || attribute.back() == '\t')) {
            attribute.remove_suffix(1);
        }
        if (attribute.size() == 6 && platform::startsWithFolded(attribute, "secure")) {
            return true;
        }
        at = next;
    }
    return false;
}

}  // namespace

std::string cookieAttribute(std::string_view text, std::string_view key) {
    size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    size_t eq = text.find('=', at + key.size());
    if (eq == std::string_view::npos) {
        return {};
    }
    size_t end = text.find(';', eq + 1);
    return std::string(text.substr(eq + 1, end == std::string_view::npos ? end : end - eq - 1));
}

int64_t parseCookieExpiry(std::string_view text, int64_t now) {
    size_t d = 0;
    while (d < text.size() && !platform::isAsciiDigit(text[d])) {
        ++d;
    }
    if (d >= text.size() || text.size() - d < kExpiryMinLength) {
        return now;
    }
    int64_t month = -1;
    for (int m = 0; m < 12 && month < 0; ++m) {
        if (platform::startsWithFolded(text.substr(d + 3), kMonths[m])) {
            month = m;
        }
    }
    if (month < 0) {
        return now;
    }
    const int64_t day = leadingNumber(text, d);
    const int64_t year = leadingNumber(text, d + 7);
    const int64_t hour = leadingNumber(text, d + 12);
    const int64_t minute = leadingNumber(text, d + 15);
    const int64_t second = leadingNumber(text, d + 18);
    // Out-of-range fields carry over as a calendar conversion does (day 0 is the last
    // day of the month before).
    const int64_t days = daysToMonthStart(year, month + 1) + day - 1;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

int64_t parseCookieExpiry(std::string_view text) {
    return parseCookieExpiry(text, platform::nowSeconds());
}

bool cookieDomainMatches(std::string_view domain, std::string_view host) {
    if (!domain.empty() && domain[0] == '.') {
        return host == domain.substr(1) || host.ends_with(domain);
    }
    return sameHost(domain, host);
}

CookieJar::CookieJar() : CookieJar(&platform::nowSeconds) {}

CookieJar::CookieJar(Clock now) : m_now(std::move(now)) {}

void CookieJar::storeAll(const std::vector<std::string>& setCookies, const Url& from) {
    for (const std::string& text : setCookies) {
        store(text, from);
    }
}

void CookieJar::store(const std::string& text, const Url& from) {
    size_t eq = text.find('=');
    if (text.empty() || eq == std::string::npos || text.find(';') < eq ||
        platform::hasLineBreak(text) || from.host.empty()) {
        return;
    }
    const std::string name = text.substr(0, eq);
    Cookie c;
    c.value = cookieAttribute(text, name);
    if (name.size() + c.value.size() > kMaxCookieBytes) {
        return;
    }
    c.secureOnly = hasSecureFlag(text);
    if (c.secureOnly && from.scheme != "https") {
        return;  // a plain-text answer may not set what only encrypted requests carry
    }
    c.expires = cookieAttribute(text, "expires");
    c.path = cookieAttribute(text, "path");
    c.domain = cookieAttribute(text, "domain");
    c.secure = cookieAttribute(text, "secure");
    if (c.path.empty()) {
        c.path = defaultPath(from.path);
    }
    if (c.domain.empty()) {
        c.domain = from.host;
    } else if (!cookieDomainMatches(c.domain, from.host)) {
        return;  // a host may not set cookies for another site
    }

    platform::ScopedLock hold(m_lock);
    c.setOrder = ++m_setCount;
    auto [first, last] = m_cookies.equal_range(name);
    for (auto it = first; it != last; ++it) {
        Cookie& old = it->second;
        if (old.path == c.path && sameHost(old.domain, c.domain)) {
            old.value = std::move(c.value);
            old.expires = std::move(c.expires);
            old.secure = std::move(c.secure);
            old.secureOnly = c.secureOnly;
            old.setOrder = c.setOrder;
            return;
        }
    }
    const std::string domain = c.domain;
    m_cookies.emplace(name, std::move(c));
    enforceBounds(domain);
}

void CookieJar::enforceBounds(std::string_view domain) {
    const std::string_view key = boundDomain(domain);
    using Entry = std::multimap<std::string, Cookie>::iterator;
    auto dropOldest = [this](auto counts) {
        Entry oldest = m_cookies.end();
        for (Entry it = m_cookies.begin(); it != m_cookies.end(); ++it) {
            if (counts(it->second) &&
                (oldest == m_cookies.end() || it->second.setOrder < oldest->second.setOrder)) {
                oldest = it;
            }
        }
        m_cookies.erase(oldest);
    };
    auto ofDomain = [key](const Cookie& c) { return boundDomain(c.domain) == key; };
    const auto inDomain = static_cast<size_t>(
        std::count_if(m_cookies.begin(), m_cookies.end(),
                      [&](const auto& entry) { return ofDomain(entry.second); }));
    // One cookie was added, so at most one has to go for each bound.
    if (inDomain > kMaxCookiesPerDomain) {
        dropOldest(ofDomain);
    }
    if (m_cookies.size() > kMaxCookies) {
        dropOldest([](const Cookie&) { return true; });
    }
}

std::string CookieJar::headerFor(const Url& u) {
    platform::ScopedLock hold(m_lock);
    std::string header;
    if (u.compose(kPartAll).empty()) {
        return header;
    }
    const int64_t now = m_now();
    for (auto it = m_cookies.begin(); it != m_cookies.end();) {
        const Cookie& c = it->second;
        if (!cookieDomainMatches(c.domain, u.host) || u.path.find(c.path) == std::string::npos ||
            (c.secureOnly && u.scheme != "https")) {
            ++it;
            continue;
        }
        if (!c.expires.empty() && parseCookieExpiry(c.expires, now) < now) {
            it = m_cookies.erase(it);
            continue;
        }
        if (!header.empty()) {
            header += "; ";
        }
        header += it->first + "=" + c.value;
        ++it;
    }
    return header;
}

std::vector<std::pair<std::string, Cookie>> CookieJar::cookies() {
    platform::ScopedLock hold(m_lock);
    return {m_cookies.begin(), m_cookies.end()};
}

}  // namespace http
