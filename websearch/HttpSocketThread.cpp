#include "websearch/HttpSocketThread.h"

#include <algorithm>

#include "http/UrlDisplay.h"
#include "platform/Ascii.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "websearch/ContentDisposition.h"
#include "websearch/WebConfig.h"

namespace trawlix {

namespace {

// Tested in this order; the first hit suffices.
constexpr const char* kDocumentExtensions[] = {".doc", ".hwp", ".ppt", ".xls", ".zip",
                                               ".rar", ".alz", ".txt", ".pdf", ".torrent"};

}  // namespace

bool isDocumentPath(const std::string& path) {
    // Extensions have no case on the system the documents are made on: "SCAN0001.PDF".
    const std::string folded = platform::lowerAsciiText(path);
    return std::any_of(std::begin(kDocumentExtensions), std::end(kDocumentExtensions),
                       [&](const char* ext) { return folded.find(ext) != std::string::npos; });
}

void documentNameAndType(const std::string& path, std::string& name, std::string& type) {
    // A folder ("/papers.pdf/") is named by its last segment, without the '/'.
    const size_t end = path.size() > 1 && path.back() == '/' ? path.size() - 1 : path.size();
    const size_t slash = path.rfind('/', end - 1);
    name =
        slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
    const size_t dot = name.rfind('.');
    type = dot == std::string::npos ? name : name.substr(dot + 1);
}

WebFind documentFind(const http::Url& url, const std::string& target,
                     const std::string& servedName) {
    std::string name, type;
    documentNameAndType(url.path, name, type);
    const std::string shown = servedName.empty() ? http::nameForDisplay(name) : servedName;
    const size_t dot = shown.rfind('.');
    WebFind find;
    find.name = platform::utf8ToAnsi(shown);
    find.type = platform::utf8ToAnsi(dot == std::string::npos ? shown : shown.substr(dot + 1));
    find.target = target;
    find.location = platform::utf8ToAnsi(http::hostForDisplay(url.host));
    return find;
}

http::Url linkBase(const http::Url& landed, const std::string& baseHref) {
    if (baseHref.empty()) {
        return landed;
    }
    http::Url base = http::toAsciiForm(http::resolveUrl(landed, http::Url(baseHref)));
    base.depth = landed.depth;
    return base;
}

HttpSocketThread::HttpSocketThread(const FsPath& output, platform::Semaphore& workSem,
                                   platform::Semaphore& cycleSem, QueueGuard* queueGuard,
                                   int32_t timeout, http::CookieJar* cookieJar,
                                   http::HostCache* hostCache, SearchSink* dialog,
                                   const FsPath& filetype, const FsPath& searchtext)
    : m_workSem(workSem),
      m_cycleSem(cycleSem),
      m_queueGuard(queueGuard),
      m_cookieJar(cookieJar),
      m_hostCache(hostCache),
      m_timeout(timeout),
      m_dialog(dialog),
      m_output(output),
      m_filetype(filetype),
      m_searchtext(searchtext) {}

HttpSocketThread::~HttpSocketThread() {
    requestStop();
    join();
}

void HttpSocketThread::requestStop() {
    m_running = false;
    // Wake a worker waiting for its next cycle; it tests the flag after every wait.
    while (m_workSem.release()) {
    }
}

int32_t HttpSocketThread::run() {
    http::HttpClient client(m_cookieJar, m_hostCache, m_timeout);
    client.waits.clock = m_clock;
    http::LinkExtractor extractor;
    // A page with this many links adds none, so there is no use collecting more.
    extractor.maxLinks = kMaxPageLinks;
    std::string previous;
    try {
        // Stopped while holding a URL, the worker gives it up: it leaves the count with
        // the value.
        InFlightUrl current = takeNext();
        while (m_running) {
            platform::sleepMs(1);
            m_workSem.wait();
            if (!m_running || current.url().compose(http::kPartAll).empty()) {
                break;
            }
            crawlOne(client, extractor, current.url(), previous);
            signalCycle(current);
            current = takeNext();
        }
    } catch (const QManager::QException&) {
        // The queue ran dry: the usual end of a crawl.
    }
    return 0;
}

InFlightUrl HttpSocketThread::takeNext() {
    return InFlightUrl::take(*m_queueGuard);
}

void HttpSocketThread::crawlOne(http::HttpClient& client, http::LinkExtractor& extractor,
                                const http::Url& current, std::string& previous) {
    const WebConfig config = webConfig();
    if (isEngineHost(config, current.host)) {
        // The engine is asked gently, and only for its result page (the seed).
        pause(config.enginePageWaitMs);
        if (current.depth > 0 || !m_running) {
            return;
        }
    }
    if (!client.fetch(current)) {
        m_dialog->fetchFailed(current.compose(http::kPartAll), client.errorText);
        return;
    }
    platform::ScopedLock crawl(g_crawlLock);
    const std::string text = current.compose(http::kPartAll);
    if (text != previous && !text.empty()) {
        // The user reads the address as a browser's address bar shows it.
        m_dialog->setWebStatus(kWebStatusPrefix + platform::utf8ToAnsi(http::urlForDisplay(text)));
    }
    previous = text;
    // A download the server names ("download.do?file=3" sent as "보고서.hwp") is known by
    // that name; any other by its path.
    const std::string served = dispositionFileName(client.parser.contentDisposition);
    const bool named = isDocumentPath(served);
    if (named || isDocumentPath(current.path)) {
        m_dialog->addResult(documentFind(current, text, named ? served : std::string()));
    }
    // The page is read in its charset, as a browser reads it.
    const std::string& body = client.parser.body;
    const http::PageCharset charset = http::detectPageCharset(body, client.parser.contentType);
    extractor.extract(body.data(), body.size(), charset);
    bool full = false;
    {
        platform::ScopedLock lock(m_queueGuard->lock);
        full = m_queueGuard->queue->isFull();
    }
    if (!full && current.depth < kMaxLinkDepth && extractor.links.size() < kMaxPageLinks) {
        platform::ScopedLock lock(m_queueGuard->lock);
        m_queueGuard->queue->addLinks(linkBase(client.finalUrl, extractor.baseHref),
                                      extractor.links, charset);
    }
}

void HttpSocketThread::signalCycle(InFlightUrl& done) {
    platform::ScopedLock crawl(g_crawlLock);
    int32_t queued = 0;
    {
        // Counted out before the source hears of the cycle: its drained test, made on
        // that signal, must not count this URL as still in flight.
        platform::ScopedLock lock(m_queueGuard->lock);
        done.finish();
        queued = m_queueGuard->queue->size();
    }
    for (int32_t i = 0; i < queued && m_workSem.release(); ++i) {
    }
    m_cycleSem.release();
}

void HttpSocketThread::pause(uint32_t ms) {
    const int64_t deadline = platform::steadyMs() + ms;
    while (m_running && platform::steadyMs() < deadline) {
        platform::sleepMs(
            static_cast<uint32_t>(std::min<int64_t>(10, deadline - platform::steadyMs())));
    }
}

}  // namespace trawlix
