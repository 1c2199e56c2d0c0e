#include "localsearch/LocalSearch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/Drives.h"
#include "platform/FileFinder.h"
#include "platform/Text.h"
#include "platform/Thread.h"

namespace trawlix {

namespace {

void realSleep(uint32_t ms) {
    platform::sleepMs(ms);
}

// What a walk reuses from entry to entry, so that an entry costs no allocation and
// no full path is converted again: the shown path grows and shrinks with the walk.
struct WalkScratch {
    std::string utf8Term;  // the composed term in UTF-8, matched against composed names
    std::string narrow;    // shown (composed, code page 949) form of the current path
    std::string status;
};

bool endsWithSlash(const std::string& s) {
    return !s.empty() && s.back() == '/';
}

// `wideLength`: UTF-16 units of `folder`, for the pattern limit. scratch.narrow holds
// the folder's shown form on entry and on return.
void walkFolder(const LocalWalk& walk, WalkScratch& scratch, const std::string& folder,
                size_t wideLength) {
    platform::FileFinder finder;
    // A folder too deep for the pattern limit is not walked; nothing overflows.
    if (wideLength + 2 <= kMaxPatternLength) {
        finder.open(folder, &walk.fences, walk.root);
    }
    std::string remembered;
    walk.sleep(1);
    const size_t folderEnd = scratch.narrow.size();
    const bool slash = endsWithSlash(folder);
    while (walk.handle.isRunning() && finder.next()) {
        if (!finder.isDots()) {
            const std::string& exact = finder.exactPath();
            // Composed text holds the composed term exactly where its wide form holds the
            // term's wide form, so the UTF-8 bytes are compared.
            const std::string name = platform::nameText(finder.exactName());
            if (!endsWithSlash(scratch.narrow)) {
                scratch.narrow.push_back('/');
            }
            const size_t nameStart = scratch.narrow.size();
            platform::appendUtf8AsAnsi(scratch.narrow, name);
            if (exact != remembered) {
                scratch.status.assign(kLocalStatusPrefix).append(scratch.narrow);
                walk.handle.setLocalStatus(scratch.status);
                remembered = exact;
            }
            if (name.find(scratch.utf8Term) != std::string::npos) {
                SearchResult r;
                r.name = scratch.narrow.substr(nameStart);
                r.type = LocalEntryType(r.name, finder.isFolder());
                r.target = scratch.narrow;
                r.location = scratch.narrow;
                r.exactTarget = exact;
                AddResult(walk.handle, std::move(r));
            }
            if (finder.isFolder()) {
                walkFolder(
                    walk, scratch, exact,
                    wideLength + (slash ? 0 : 1) + platform::utf16Length(finder.exactName()));
            } else {
                // A file's listing is empty: of its walk only the sleep is left.
                walk.sleep(1);
            }
            scratch.narrow.resize(folderEnd);
        }
        walk.sleep(1);
    }
}

// The remote walks of one search. Each walk thread holds it, so it outlives the search
// when a walk is stuck.
struct RemoteWalks {
    std::mutex mutex;
    std::condition_variable ended;
    size_t running = 0;  // guarded by mutex
};

std::atomic<size_t> g_liveRemoteWalks{0};

// How often the wait for the remote walks looks at the running flag, which has no signal.
constexpr auto kRemotePoll = std::chrono::milliseconds(50);
// After a stop, how long walks that are not stuck get to see it and end, so that none
// adds a result after the search's end.
constexpr auto kStopGrace = std::chrono::milliseconds(250);

void walkRemoteRoot(const SearchHandle& handle,
                    const std::shared_ptr<const platform::DriveSet>& drives,
                    const std::u16string& term, const std::string& root,
                    const std::shared_ptr<RemoteWalks>& walks) {
    const LocalWalk walk{handle, term, drives->fences, root, realSleep};
    SearchFolder(walk, root);
    {
        std::lock_guard<std::mutex> lock(walks->mutex);
        --walks->running;
    }
    walks->ended.notify_all();
    --g_liveRemoteWalks;
}

// A network or FUSE mount can stop answering, and then every call into it waits in the
// kernel, where no flag reaches. So each remote root is walked on a thread of its own,
// all at once: a stalled one holds up only its own walk. The search waits for them while
// it runs; once stopped it leaves a stuck walk behind, keeping Stop and closing within
// their bounds. Should the mount answer after all, the walk sees its cleared flag at its
// next entry, and a later search's results are out of its reach (its handle is stale).
void walkRemoteRoots(const SearchHandle& handle,
                     const std::shared_ptr<const platform::DriveSet>& drives,
                     const std::u16string& term, const std::vector<std::string>& roots) {
    auto walks = std::make_shared<RemoteWalks>();
    // Walks that have ended by the return are joined as these go; a stuck one is left
    // behind (see platform::Thread).
    std::vector<std::unique_ptr<platform::Thread>> threads;
    for (const std::string& root : roots) {
        {
            std::lock_guard<std::mutex> lock(walks->mutex);
            ++walks->running;
        }
        ++g_liveRemoteWalks;
        auto thread = platform::Thread::start([handle, drives, term, root, walks] {
            walkRemoteRoot(handle, drives, term, root, walks);
            return 0u;
        });
        if (thread) {
            threads.push_back(std::move(thread));
        } else {
            // No thread to spare: walk it here, as a local root.
            walkRemoteRoot(handle, drives, term, root, walks);
        }
    }
    const auto allEnded = [&] { return walks->running == 0; };
    std::unique_lock<std::mutex> lock(walks->mutex);
    while (!allEnded()) {
        lock.unlock();
        const bool running = handle.isRunning();
        lock.lock();
        if (!running) {
            walks->ended.wait_for(lock, kStopGrace, allEnded);
            return;
        }
        walks->ended.wait_for(lock, kRemotePoll, allEnded);
    }
}

}  // namespace

std::string LocalEntryType(const std::string& narrowName, bool isFolder) {
    if (isFolder) {
        return kFolderType;
    }
    const size_t dot = narrowName.rfind('.');
    return dot == std::string::npos ? narrowName : narrowName.substr(dot + 1);
}

uint32_t LocalSearchProc(SearchHandle handle) {
    const auto drives = std::make_shared<const platform::DriveSet>(platform::logicalDrives());
    // Composed like the names it is compared with.
    const std::u16string term = platform::fromUtf8(
        platform::toNfc(platform::toUtf8(platform::fromAnsi(handle.searchTerm()))));
    // No check of the flag between drives: each walk checks it before its first entry.
    std::vector<std::string> remote;
    for (const std::string& root : drives->roots) {
        if (drives->remote.count(root) != 0) {
            remote.push_back(root);
            continue;
        }
        const LocalWalk walk{handle, term, drives->fences, root, realSleep};
        SearchFolder(walk, root);
    }
    walkRemoteRoots(handle, drives, term, remote);
    handle.finish();
    return 0;
}

size_t liveRemoteWalks() {
    return g_liveRemoteWalks.load();
}

void SearchFolder(const LocalWalk& walk, const std::string& folder) {
    WalkScratch scratch;
    scratch.utf8Term = platform::toUtf8(walk.term);
    scratch.narrow = platform::toAnsi(platform::fromUtf8(platform::pathText(folder)));
    walkFolder(walk, scratch, folder, platform::utf16Length(folder));
}

}  // namespace trawlix
