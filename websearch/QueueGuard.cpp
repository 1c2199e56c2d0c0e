/*
 * Keeps inFlight in step with the URLs the workers hold. take pops and counts under the guard
 * lock, and finish uncounts at most once. A move hands the count over by nulling the source's
 * guard, so only one value releases it.
 */
#include "websearch/QueueGuard.h"

#include <utility>

namespace trawlix {

platform::CriticalSection g_crawlLock;

bool crawlDrained(QueueGuard& guard) {
    platform::ScopedLock lock(guard.lock);
    return (guard.queue == nullptr || guard.queue->isEmpty()) && guard.inFlight == 0;
}

InFlightUrl InFlightUrl::take(QueueGuard& guard) {
    platform::ScopedLock lock(guard.lock);
    InFlightUrl taken;
    taken.m_url = guard.queue->front();
    guard.queue->pop();
    ++guard.inFlight;
    taken.m_guard = &guard;
    return taken;
}

InFlightUrl::InFlightUrl(InFlightUrl&& other) noexcept
    : m_guard(std::exchange(other.m_guard, nullptr)), m_url(std::move(other.m_url)) {}

InFlightUrl& InFlightUrl::operator=(InFlightUrl&& other) noexcept {
    if (this != &other) {
        // The value being replaced gives up its own count first; otherwise its URL would stay
        // counted in flight for good.
        finish();
        m_guard = std::exchange(other.m_guard, nullptr);
        m_url = std::move(other.m_url);
    }
    return *this;
}

InFlightUrl::~InFlightUrl() {
    finish();
}

void InFlightUrl::finish() {
    if (m_guard == nullptr) {
        return;
    }
    platform::ScopedLock lock(m_guard->lock);
    --m_guard->inFlight;
    m_guard = nullptr;
}

}  // namespace trawlix
