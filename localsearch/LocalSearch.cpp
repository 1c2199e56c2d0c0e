#include "localsearch/LocalSearch.h"

#include "platform/Clock.h"
#include "platform/Drives.h"
#include "platform/FileFinder.h"
#include "platform/Text.h"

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
    // No check of the flag between drives: each walk checks it before its first entry.
    for (const std::string& root : drives.roots) {
        const LocalWalk walk{handle, term, drives.fences, root, realSleep};
        SearchFolder(walk, root);
    }
    handle.finish();
    return 0;
}

void SearchFolder(const LocalWalk& walk, const std::string& folder) {
    WalkScratch scratch;
    scratch.utf8Term = platform::toUtf8(walk.term);
    scratch.narrow = platform::toAnsi(platform::fromUtf8(platform::pathText(folder)));
    walkFolder(walk, scratch, folder, platform::utf16Length(folder));
}
