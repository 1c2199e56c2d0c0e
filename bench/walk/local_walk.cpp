// Runs the local search walk once over one folder, on this thread, with its sleeps left
// out (a walk of its own, with a sleep that returns at once), and prints what it examined and found
// and the processor time it took. Usage: local_walk TREE TERM   (TERM in UTF-8)
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "app/state/SearchState.h"
#include "localsearch/LocalSearch.h"
#include "platform/Text.h"

namespace {

// Counts what a window would be sent; posting stays a virtual call as in the program.
class CountingPoster : public trawlix::SearchEventPoster {
public:
    bool postSearchEvent(uint32_t code, int64_t) override {
        ++m_counts[code < 5 ? code : 0];
        return true;
    }
    uint64_t count(uint32_t code) const { return m_counts[code]; }

private:
    uint64_t m_counts[5] = {};
};

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void noSleep(uint32_t) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TREE TERM\n", argv[0]);
        return 2;
    }
    const std::string tree = argv[1];
    const std::set<std::string> fences = {tree};
    auto poster = std::make_shared<CountingPoster>();
    auto state = std::make_shared<trawlix::SearchState>(poster);
    const uint32_t generation = state->beginSearch(platform::utf8ToAnsi(argv[2]));
    {
        platform::ScopedLock lock(trawlix::g_searchLock);
        trawlix::g_localRunning = true;
    }
    const trawlix::SearchHandle handle(state, generation, trawlix::SearchWorker::Local);
    // The term composed, as the worker makes it.
    const trawlix::LocalWalk walk{handle, platform::fromUtf8(platform::toNfc(argv[2])), fences,
                                  tree, noSleep};
    const double start = cpuSeconds();
    trawlix::SearchFolder(walk, tree);
    const double seconds = cpuSeconds() - start;
    std::printf("entries %llu results %llu cpu %.6f\n",
                static_cast<unsigned long long>(poster->count(trawlix::SEARCH_EVENT_LOCAL_STATUS)),
                static_cast<unsigned long long>(poster->count(trawlix::SEARCH_EVENT_RESULT)),
                seconds);
    std::fflush(stdout);
    // The results' memory goes back with the process: freeing them one by one is no part
    // of the walk.
    std::_Exit(0);
}
