// The crawl queue's common part: the queue limit, the set of URLs already seen, and the
// turning of a fetched page's links into new entries one level deeper. No lock of its
// own: every call is made under the QueueGuard lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "http/PageCharset.h"
#include "http/Url.h"

namespace trawlix {

inline constexpr const char* kErrorQueueEmpty = "Q is empty!!!";

class QManager {
public:
    struct QException {
        std::string message;
    };

    // More URLs than this are never recorded: it bounds the visited set and, since every
    // push passes through it, the queue too, whatever the queue limit says.
    static constexpr size_t kVisitedLimit = 1000000;

    explicit QManager(int32_t qlimit);
    virtual ~QManager();

    virtual int32_t size() const = 0;
    // qlimit < size, both as unsigned 32-bit numbers (a negative limit never fills).
    virtual bool isFull() const = 0;
    virtual bool isEmpty() const = 0;
    // The first entry; raises QException "Q is empty!!!" when there is none.
    virtual http::Url& front() = 0;
    virtual void pop() = 0;
    virtual void push(const std::string& text, int32_t depth) = 0;
    virtual void push(const std::string& text) = 0;
    virtual void pushFront(const std::string& text, int32_t depth) = 0;

    // Resolves each link (UTF-8 text) against base and queues the unseen ones at base depth
    // + 1, in their ASCII form: the path as escaped UTF-8, the query in the page's charset,
    // as a browser sends them. On a result page of the search engine only its "/url?q="
    // targets are queued.
    void addLinks(const http::Url& base, const std::vector<std::string>& links,
                  http::PageCharset charset = http::PageCharset::kUtf8);

    int32_t qlimit;
    std::set<http::Url> visited;
    size_t visitedLimit = kVisitedLimit;

private:
    // Records url as seen without queueing it (and, unless mayQueueLater, for good);
    // false when it was seen before.
    bool record(const http::Url& url, bool mayQueueLater);
    // Records url as seen and queued; false when it was queued before. A URL that was
    // only recorded may still be queued once.
    bool markQueued(const http::Url& url);

    // The URLs of visited that were recorded and never queued (the links of an engine
    // page to other sites), so that a result or a later page that leads to one of them
    // still queues it.
    std::set<http::Url> m_recordedOnly;
};

}  // namespace trawlix
