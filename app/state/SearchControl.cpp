/*
 * Starts and stops the four search workers, each on a thread held in its own global slot.
 * StartSearchWorkers opens a new generation in the state. For each worker it then sets the running
 * flag under g_searchLock, releases any thread left in the slot and starts a new thread bound to
 * that generation. StopSearchWorkers clears all four flags and waits for each slot without the
 * lock. It posts SEARCH_EVENT_DONE itself only when no worker ended in time.
 */
#include "app/state/SearchControl.h"

namespace trawlix {

std::unique_ptr<platform::Thread> g_engineThread;
std::unique_ptr<platform::Thread> g_localThread;
std::unique_ptr<platform::Thread> g_torrentThread;
std::unique_ptr<platform::Thread> g_formThread;

// Returns true when the slot was empty or its thread did not end within timeoutMs; the slot is
// emptied either way.
bool ReleaseSlot(std::unique_ptr<platform::Thread>& slot, uint32_t timeoutMs) {
    if (!slot) {
        return true;
    }
    const bool ended = slot->wait(timeoutMs);
    slot.reset();
    return !ended;
}

namespace {

bool startWorker(const std::shared_ptr<SearchState>& state, uint32_t generation,
                 SearchWorker worker, const WorkerProc& proc, const ThreadFactory& make,
                 std::unique_ptr<platform::Thread>& slot) {
    {
        platform::ScopedLock lock(g_searchLock);
        // Set before the thread exists, so AnyWorkerRunning reports this worker from here on.
        RunningFlag(worker) = true;
    }
    // A left-over thread of an earlier search has ended (all flags were clear).
    ReleaseSlot(slot);
    SearchHandle handle(state, generation, worker);
    platform::Thread::Proc run = [proc, handle] { return proc(handle); };
    slot = make ? make(std::move(run)) : platform::Thread::create(std::move(run));
    // On failure the flag set above stays true, and the workers after this one are not started.
    if (!slot) {
        return false;
    }
    slot->resume();
    return true;
}

}  // namespace

bool StartSearchWorkers(const std::shared_ptr<SearchState>& state, const std::string& narrowTerm,
                        bool excludeLocal, const WorkerProcs& procs) {
    const uint32_t generation = state->beginSearch(narrowTerm);
    if (!startWorker(state, generation, SearchWorker::Engine, procs.engine, procs.makeThread,
                     g_engineThread)) {
        return false;
    }
    // When the local worker is excluded, its flag is cleared instead of set, and its slot keeps
    // any old thread.
    if (excludeLocal) {
        platform::ScopedLock lock(g_searchLock);
        g_localRunning = false;
    } else if (!startWorker(state, generation, SearchWorker::Local, procs.local, procs.makeThread,
                            g_localThread)) {
        return false;
    }
    if (!startWorker(state, generation, SearchWorker::Torrent, procs.torrent, procs.makeThread,
                     g_torrentThread)) {
        return false;
    }
    return startWorker(state, generation, SearchWorker::Form, procs.form, procs.makeThread,
                       g_formThread);
}

void StopSearchWorkers(SearchState& state, uint32_t waitMs) {
    {
        platform::ScopedLock lock(g_searchLock);
        g_engineRunning = g_localRunning = g_torrentRunning = g_formRunning = false;
    }
    // No lock is held while waiting: the workers need it to end.
    // ReleaseSlot's true means "empty or timed out": that slot's worker did not end within
    // the wait, so it posted no SEARCH_EVENT_DONE of its own.
    bool noWorkerEnded = ReleaseSlot(g_engineThread, waitMs);
    noWorkerEnded = ReleaseSlot(g_localThread, waitMs) && noWorkerEnded;
    noWorkerEnded = ReleaseSlot(g_torrentThread, waitMs) && noWorkerEnded;
    noWorkerEnded = ReleaseSlot(g_formThread, waitMs) && noWorkerEnded;
    // If the engine ends in time and the other three time out, this is false: the engine's own
    // event stands and none is posted here.
    if (noWorkerEnded) {
        state.post(SEARCH_EVENT_DONE, 0);
    }
}

bool AnyWorkerRunning() {
    platform::ScopedLock lock(g_searchLock);
    return g_engineRunning || g_localRunning || g_torrentRunning || g_formRunning;
}

// The form worker is left out: while only it runs, the dialog shows the finished page even though
// AnyWorkerRunning is still true.
bool SearchDisplayRunning() {
    platform::ScopedLock lock(g_searchLock);
    return g_engineRunning || g_localRunning || g_torrentRunning;
}

}  // namespace trawlix
