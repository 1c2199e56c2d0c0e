#include "localsearch/LocalSearch.h"

#include <atomic>

#include "platform/Clock.h"
#include "platform/Drives.h"
#include "platform/FileFinder.h"
#include "platform/Text.h"

namespace {

std::atomic<LocalSleepFn> g_sleep{nullptr};

void realSleep(uint32_t ms) {
    platform::sleepMs(ms);
}

// One folder as the walk knows it. The shown form is built from the parent's and the
// entry's name, so no full path is converted again at every level.
struct WalkFolder {
    const std::string& exact;  // the bytes on disk
    std::string narrow;        // composed, in code page 949
    size_t wideLength;         // UTF-16 units of `exact`, for the pattern limit
};

bool endsWithSlash(const std::string& s) {
    return !s.empty() && s.back() == '/';
}

std::string joinNarrow(const std::string& folder, const std::string& name) {
    std::string out;
    out.reserve(folder.size() + name.size() + 1);
    out.append(folder);
    if (!endsWithSlash(folder)) {
        out.push_back('/');
    }
    out.append(name);
    return out;
}

void walkFolder(const LocalWalk& walk, const WalkFolder& folder) {
    platform::FileFinder finder;
    // A folder too deep for the pattern limit is not walked; nothing overflows.
    if (folder.wideLength + 2 <= kMaxPatternLength) {
        finder.open(folder.exact, &walk.fences, walk.root);
    }
    std::string remembered;
    walk.sleep(1);
    while (walk.handle.isRunning() && finder.next()) {
        if (!finder.isDots()) {
            const std::string& exact = finder.exactPath();
            const std::u16string name = platform::fromUtf8(platform::toNfc(finder.exactName()));
            const std::string narrowName = platform::toAnsi(name);
            WalkFolder entry{exact, joinNarrow(folder.narrow, narrowName), 0};
            if (exact != remembered) {
                walk.handle.setLocalStatus(kLocalStatusPrefix + entry.narrow);
                remembered = exact;
            }
            if (name.find(walk.term) != std::u16string::npos) {
                SearchResult r;
                r.name = narrowName;
                r.type = LocalEntryType(r.name, finder.isFolder());
                r.target = entry.narrow;
                r.location = entry.narrow;
                r.exactTarget = exact;
                AddResult(walk.handle, r);
            }
            if (finder.isFolder()) {
                entry.wideLength = folder.wideLength + (endsWithSlash(folder.exact) ? 0 : 1) +
                                   platform::utf16Length(finder.exactName());
                walkFolder(walk, entry);
            } else {
                // A file's listing is empty: of its walk only the sleep is left.
                walk.sleep(1);
            }
        }
        walk.sleep(1);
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
    const platform::DriveSet drives = platform::logicalDrives();
    // Composed like the names it is compared with.
    const std::u16string term = platform::fromUtf8(
        platform::toNfc(platform::toUtf8(platform::fromAnsi(handle.searchTerm()))));
    const LocalSleepFn sleep = g_sleep.load() ? g_sleep.load() : realSleep;
    // No check of the flag between drives: each walk checks it before its first entry.
    for (const std::string& root : drives.roots) {
        const LocalWalk walk{handle, term, drives.fences, root, sleep};
        SearchFolder(walk, root);
    }
    handle.finish();
    return 0;
}

void SearchFolder(const LocalWalk& walk, const std::string& folder) {
    const std::string narrow = platform::toAnsi(platform::fromUtf8(platform::toNfcPath(folder)));
    walkFolder(walk, WalkFolder{folder, narrow, platform::utf16Length(folder)});
}

void setLocalSearchSleep(LocalSleepFn sleep) {
    g_sleep.store(sleep);
}
