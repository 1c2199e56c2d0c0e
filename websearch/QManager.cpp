#include "websearch/QManager.h"

#include "platform/Ascii.h"
#include "platform/Percent.h"
#include "platform/Text.h"
#include "websearch/WebConfig.h"

namespace trawlix {

namespace {

// A link as a browser's URL parser takes it: blanks and controls around it dropped, tabs
// and line breaks inside it removed (a long href wrapped in the page's source).
std::string linkText(const std::string& link) {
    size_t start = 0, end = link.size();
    while (start < end && static_cast<unsigned char>(link[start]) <= 0x20) {
        ++start;
    }
    while (end > start && static_cast<unsigned char>(link[end - 1]) <= 0x20) {
        --end;
    }
    std::string out;
    for (size_t i = start; i < end; ++i) {
        if (link[i] != '\t' && link[i] != '\n' && link[i] != '\r') {
            out += link[i];
        }
    }
    return out;
}

}  // namespace

QManager::QManager(int32_t qlimit) : qlimit(qlimit) {}

QManager::~QManager() = default;

void QManager::addLinks(const http::Url& base, const std::vector<std::string>& links,
                        http::PageCharset charset) {
    const WebConfig config = webConfig();
    const bool enginePage = isEngineHost(config, base.host);
    const int32_t depth = base.depth + 1;
    for (const std::string& link : links) {
        if (visited.size() >= visitedLimit) {
            return;
        }
        // Links travel in their ASCII form, so that forms of one address that differ only
        // in escapes are one entry, and the request line is what a browser sends.
        http::Url resolved = http::resolveUrl(base, http::Url(linkText(link)));
        // A browser sends the query of a link in the page's own charset.
        if (charset == http::PageCharset::kCp949 && platform::isUtf8(resolved.query)) {
            resolved.query = platform::utf8ToAnsi(resolved.query);
        }
        const http::Url candidate = http::toAsciiForm(std::move(resolved));
        if (!enginePage) {
            if (markQueued(candidate)) {
                push(candidate.compose(http::kPartAll), depth);
            }
            continue;
        }
        // Of an engine page only the result wrappers are followed; its other links are
        // recorded as seen, not queued. The engine's own pages are never fetched past the
        // seed, so only links elsewhere are kept for a later page to queue.
        if (!record(candidate, !isEngineHost(config, candidate.host)) ||
            !platform::startsWithFolded(candidate.path, "/url")) {
            continue;
        }
        // The engine escapes the target's own '?', '&', '=' and '%': decoded once, the
        // value is the target as the site links it.
        const std::string target = platform::percentDecode(candidate.queryValue("q="));
        if (target.compare(0, 4, "http") != 0) {
            continue;
        }
        // The engine lists a document under several wrappers, and may link it plainly
        // as well: the unwrapped target is queued once, whatever came before it.
        const http::Url unwrapped = http::toAsciiForm(http::Url(target, depth));
        if (markQueued(unwrapped)) {
            push(unwrapped.compose(http::kPartAll), depth);
        }
    }
}

bool QManager::record(const http::Url& url, bool mayQueueLater) {
    if (!visited.insert(url).second) {
        return false;
    }
    if (mayQueueLater) {
        m_recordedOnly.insert(url);
    }
    return true;
}

bool QManager::markQueued(const http::Url& url) {
    return visited.insert(url).second || m_recordedOnly.erase(url) != 0;
}

}  // namespace trawlix
