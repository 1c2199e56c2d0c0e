/*
 * Implements the search state shared by the dialog and its worker threads. The module-level flags
 * and generation counter all sit behind g_searchLock. beginSearch raises the global generation and
 * stamps it on the state. Every write by a handle first checks isCurrentLocked, which needs the
 * handle's generation to match both the state's and the global one, so a later beginSearch or
 * close() turns older handles into no-ops. Results go into an ordered map under rising keys, and
 * each is announced by a SEARCH_EVENT_RESULT whose param packs the generation and the key. The
 * edit text has its own mutex, apart from g_searchLock.
 */
#include "app/state/SearchState.h"

#include <utility>

namespace trawlix {

platform::CriticalSection g_searchLock;
bool g_engineRunning = false;
bool g_localRunning = false;
bool g_torrentRunning = false;
bool g_formRunning = false;
uint32_t g_searchGeneration = 0;

// Form, and any value outside the four enumerators, falls through to g_formRunning, so every path
// returns a reference to one of the four flags.
bool& RunningFlag(SearchWorker worker) {
    switch (worker) {
        case SearchWorker::Engine:
            return g_engineRunning;
        case SearchWorker::Local:
            return g_localRunning;
        case SearchWorker::Torrent:
            return g_torrentRunning;
        case SearchWorker::Form:
            break;
    }
    return g_formRunning;
}

SearchState::SearchState(std::shared_ptr<SearchEventPoster> poster) : m_poster(std::move(poster)) {}

uint32_t SearchState::beginSearch(const std::string& narrowTerm) {
    // Taking the lock makes clearing the map and raising the generation one step for workers, so
    // an AddResult can't slip a stale row in between them.
    platform::ScopedLock lock(g_searchLock);
    m_results.clear();
    // The status lines start empty with each search.
    m_localStatus.clear();
    m_webStatus.clear();
    m_searchTerm = narrowTerm;
    // Never 0, so a zeroed parameter can't pass for a live search.
    if (++g_searchGeneration == 0) {
        ++g_searchGeneration;
    }
    // Right after this the state's and the global generation are equal. A handle still holding the
    // previous number now fails isCurrentLocked.
    m_generation = g_searchGeneration;
    return m_generation;
}

void SearchState::close() {
    std::shared_ptr<SearchEventPoster> gone;
    {
        platform::ScopedLock lock(g_searchLock);
        // The counter is raised only when this state owns the current generation. A state never
        // started (0), or one already overtaken by another state's search, leaves the counter
        // alone, so that other search stays current.
        if (m_generation != 0 && m_generation == g_searchGeneration) {
            if (++g_searchGeneration == 0) {
                ++g_searchGeneration;
            }
        }
        // With m_generation at 0, isCurrentLocked is false for every handle of this state,
        // whatever the global counter does later, and generation() reports 0.
        m_generation = 0;
        // After the move m_poster is null, so postLocked returns false from here on. The local
        // copy keeps the poster alive until the block ends.
        gone = std::move(m_poster);
    }
    // The poster is released outside the lock: its destructor may do window work.
}

bool SearchState::post(uint32_t code, int64_t param) {
    // The lock keeps this call from racing close(), which empties m_poster under the same lock.
    platform::ScopedLock lock(g_searchLock);
    return postLocked(code, param);
}

bool SearchState::postLocked(uint32_t code, int64_t param) {
    // The short circuit means a closed state, with a null poster, returns false without calling
    // through null.
    return m_poster && m_poster->postSearchEvent(code, param);
}

bool SearchState::isCurrentLocked(uint32_t generation) const {
    // All three must match. Example: a handle of generation 5 after beginSearch has made both the
    // state and the global value 6 gives false. After close(), m_generation is 0 and no handle
    // passes.
    return generation != 0 && generation == m_generation && generation == g_searchGeneration;
}

void SearchState::setEditText(const std::u16string& text) {
    // Guarded by its own mutex, so reading the box text never needs g_searchLock.
    std::lock_guard<std::mutex> lock(m_editMutex);
    m_editText = text;
}

std::u16string SearchState::editText() const {
    std::lock_guard<std::mutex> lock(m_editMutex);
    // Returned by value, so the caller's copy stays valid after the mutex is released.
    return m_editText;
}

uint32_t SearchState::generation() const {
    platform::ScopedLock lock(g_searchLock);
    return m_generation;
}

SearchHandle::SearchHandle(std::shared_ptr<SearchState> state, uint32_t generation,
                           SearchWorker worker)
    : m_state(std::move(state)), m_generation(generation), m_worker(worker) {
    platform::ScopedLock lock(g_searchLock);
    // The term is copied only while the generation is current. A handle built for a stale
    // generation keeps an empty term for its whole life.
    if (m_state->isCurrentLocked(m_generation)) {
        m_searchTerm = m_state->m_searchTerm;
    }
}

std::u16string SearchHandle::editText() const {
    return m_state->editText();
}

bool SearchHandle::isRunning() const {
    platform::ScopedLock lock(g_searchLock);
    // A stale handle reads false even when a newer search has set the same worker's flag again.
    return m_state->isCurrentLocked(m_generation) && RunningFlag(m_worker);
}

bool SearchHandle::isCurrent() const {
    platform::ScopedLock lock(g_searchLock);
    return m_state->isCurrentLocked(m_generation);
}

void SearchHandle::setLocalStatus(const std::string& narrow) const {
    platform::ScopedLock lock(g_searchLock);
    // The string is stored before the event is posted, both under the lock, so the dialog handling
    // the event finds this text or a later one.
    if (m_state->isCurrentLocked(m_generation)) {
        m_state->m_localStatus = narrow;
        m_state->postLocked(SEARCH_EVENT_LOCAL_STATUS, 0);
    }
}

void SearchHandle::setWebStatus(const std::string& narrow) const {
    platform::ScopedLock lock(g_searchLock);
    if (m_state->isCurrentLocked(m_generation)) {
        m_state->m_webStatus = narrow;
        m_state->postLocked(SEARCH_EVENT_WEB_STATUS, 0);
    }
}

void SearchHandle::finish() const {
    platform::ScopedLock lock(g_searchLock);
    // Clearing only while current stops a late worker from clearing the flag that a newer search
    // set for the same worker.
    if (m_state->isCurrentLocked(m_generation)) {
        RunningFlag(m_worker) = false;
        m_state->postLocked(SEARCH_EVENT_DONE, 0);
    }
}

int32_t AddResult(const SearchHandle& handle, const SearchResult& result) {
    // Makes a copy and hands it to the move overload, so both paths share one key rule.
    return AddResult(handle, SearchResult(result));
}

int32_t AddResult(const SearchHandle& handle, SearchResult&& result) {
    SearchState& state = *handle.m_state;
    int32_t key = 0;
    {
        platform::ScopedLock lock(g_searchLock);
        // -1 is never a real key, because keys start at 0.
        if (!state.isCurrentLocked(handle.m_generation)) {
            return -1;
        }
        if (!state.m_results.empty()) {
            // Keys follow the largest one: with keys 0 to 4 present the new key is 5. Since
            // beginSearch empties the map, each search starts again at 0.
            key = state.m_results.rbegin()->first + 1;
        }
        // The new key is the largest: it goes at the end, without a search from the root.
        state.m_results.emplace_hint(state.m_results.end(), key, std::move(result));
    }
    // Posting after the lock: as designed, and it never waits anyway.
    state.post(SEARCH_EVENT_RESULT, ResultEventParam(handle.m_generation, key));
    // The key is returned even when the post fails, for example after close() has raced in
    // between.
    return key;
}

}  // namespace trawlix
