// The crawl worker: takes one URL at a time from the source's queue, fetches it, shows it
// in the web status line, reports it when its path names a document, and hands the page's
// links back to the queue. Paced by its source through two semaphores; stopped by its
// flag, never ended forcibly.
#pragma once

#include <cstdint>
#include <string>

#include "http/CookieJar.h"
#include "http/HostCache.h"
#include "http/HttpClient.h"
#include "http/LinkExtractor.h"
#include "platform/Sync.h"
#include "websearch/FsPath.h"
#include "websearch/KestrinThread.h"
#include "websearch/QueueGuard.h"
#include "websearch/SearchSink.h"

namespace trawlix {

// "[웹] " in code page 949: the start of the web status line.
inline constexpr const char* kWebStatusPrefix = "[\xC0\xA5] ";
// Links of pages at this depth or deeper are not followed.
inline constexpr int32_t kMaxLinkDepth = 3;
// A page with this many links or more adds none of them.
inline constexpr size_t kMaxPageLinks = 300;

// The path names a document: it holds one of the searched extensions, in any case of
// ASCII letters.
bool isDocumentPath(const std::string& path);
// The name (after the last '/') and type (after the name's last '.', case as written) of a
// document path.
void documentNameAndType(const std::string& path, std::string& name, std::string& type);

// A found document as the user reads it, in the program's narrow text: named by the server
// (`servedName`, UTF-8), or else by the path's last segment decoded as an address bar shows
// it, at its host's Unicode form. The target stays `target`, the ASCII URL that was fetched.
WebFind documentFind(const http::Url& url, const std::string& target,
                     const std::string& servedName);

// The base a page's relative links resolve against: where the page landed (after a
// redirect from "v1.2" to "v1.2/", or from http to https, they belong to the new place),
// or its <base href> resolved against that. The depth is the page's.
http::Url linkBase(const http::Url& landed, const std::string& baseHref);

class HttpSocketThread : public Kestrin::Thread {
public:
    HttpSocketThread(const FsPath& output, platform::Semaphore& workSem,
                     platform::Semaphore& cycleSem, QueueGuard* queueGuard, int32_t timeout,
                     http::CookieJar* cookieJar, http::HostCache* hostCache, SearchSink* dialog,
                     const FsPath& filetype, const FsPath& searchtext);
    // Clears the flag, wakes the worker and waits for the cycle in progress to end.
    ~HttpSocketThread() override;

    // Asks the worker to stop after its cycle in progress; does not wait.
    void requestStop();
    // Before start: what the worker's fetches wait on; tests put in their own.
    void setTransportClock(http::TransportClock* clock) { m_clock = clock; }

protected:
    int32_t run() override;

private:
    // Under the guard lock: copies and removes the first URL, counted in flight while
    // the value holds it; raises QManager::QException when the queue is empty.
    InFlightUrl takeNext();
    // Fetches and processes one URL (everything of a cycle but its pacing).
    void crawlOne(http::HttpClient& client, http::LinkExtractor& extractor,
                  const http::Url& current, std::string& previous);
    // The end of a cycle: the current URL is done, further cycles may start, the source is
    // told.
    void signalCycle(InFlightUrl& done);
    // Sleeps up to ms, cut short when the worker is asked to stop.
    void pause(uint32_t ms);

    platform::Semaphore& m_workSem;
    platform::Semaphore& m_cycleSem;
    QueueGuard* m_queueGuard;
    http::CookieJar* m_cookieJar;
    http::HostCache* m_hostCache;
    int32_t m_timeout;
    http::TransportClock* m_clock = &http::realTransportClock();
    SearchSink* m_dialog;
    // Copies of the crawl options, kept from the original layout; nothing reads them.
    FsPath m_output, m_filetype, m_searchtext;
};

}  // namespace trawlix
