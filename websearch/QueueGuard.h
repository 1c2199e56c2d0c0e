// The crawl queue shared by a web source and its crawl workers, with the one lock under
// which every queue operation is made; and the process-wide lock that serialises the
// processing of fetched pages across all workers.
//
// Lock order: g_crawlLock, then g_searchLock or a QueueGuard lock (never both of those).
#pragma once

#include "platform/Sync.h"
#include "websearch/QManager.h"

namespace trawlix {

struct QueueGuard {
    platform::CriticalSection lock;
    QManager* queue = nullptr;  // owned by the source; every use under lock
    // URLs a worker has taken and not finished yet (under lock): the crawl has run dry
    // only when the queue is empty and this is 0.
    int32_t inFlight = 0;
};

// Under the guard's lock: nothing is queued and no worker holds a URL.
bool crawlDrained(QueueGuard& guard);

// A URL a worker has taken from the queue: counted in the guard's inFlight from the take
// until finish() or the end of the value, whichever comes first, so that the count is
// kept in one place on every path (done, stopped, or left by an exception).
class InFlightUrl {
public:
    InFlightUrl() = default;
    // Takes the first URL of guard's queue and counts it; raises QManager::QException
    // when the queue is empty (nothing is counted then).
    static InFlightUrl take(QueueGuard& guard);
    InFlightUrl(InFlightUrl&& other) noexcept;
    InFlightUrl& operator=(InFlightUrl&& other) noexcept;
    InFlightUrl(const InFlightUrl&) = delete;
    InFlightUrl& operator=(const InFlightUrl&) = delete;
    ~InFlightUrl();

    const http::Url& url() const { return m_url; }
    // The URL is done: it leaves the count (once; later calls do nothing).
    void finish();

private:
    QueueGuard* m_guard = nullptr;  // null once finished
    http::Url m_url;
};

// Held for the post-fetch part of a crawl cycle and for the end-of-cycle signal.
extern platform::CriticalSection g_crawlLock;

}  // namespace trawlix
