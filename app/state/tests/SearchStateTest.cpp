/*
 * Unit tests of SearchState and SearchHandle, with a RecordingPoster in place of the dialog's
 * window. They cover key assignment under concurrent adds, handles of a superseded generation,
 * finish touching only its own flag, close(), reading the edit text while it changes, and packing
 * the result param. The running flags and the generation counter are process-wide. Tests that set
 * a flag clear it again before returning, and generations are only compared with each other, never
 * with fixed numbers.
 */
#include "app/state/SearchState.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "app/state/tests/RecordingPoster.h"

using namespace trawlix;

namespace {

// Each test gets its own state and poster, but the generation counter is shared with every other
// test in the process.
struct Fixture {
    std::shared_ptr<RecordingPoster> poster = std::make_shared<RecordingPoster>();
    std::shared_ptr<SearchState> state = std::make_shared<SearchState>(poster);
};

SearchResult result(const std::string& name) {
    SearchResult r;
    r.name = name;
    r.type = "doc";
    r.target = r.location = "/x/" + name;
    return r;
}

// 4 threads times 50 adds gives 200 results. Since each key is the previous largest plus one under
// the lock, the keys must run 0 to 199 with no gap or repeat.
TEST(SearchStateTest, ConcurrentAddsGetConsecutiveKeysEachPostedOnce) {
    Fixture f;
    const uint32_t gen = f.state->beginSearch("term");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            SearchHandle h(f.state, gen, SearchWorker::Engine);
            for (int i = 0; i < 50; ++i) {
                EXPECT_GE(AddResult(h, result("r")), 0);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // The lock is held while m_results is read, because workers write it under g_searchLock. The
    // poster guards its list with its own mutex.
    platform::ScopedLock lock(g_searchLock);
    ASSERT_EQ(f.state->m_results.size(), 200u);
    EXPECT_EQ(f.state->m_results.begin()->first, 0);
    EXPECT_EQ(f.state->m_results.rbegin()->first, 199);
    std::set<int32_t> posted;
    for (const auto& [code, param] : f.poster->events()) {
        ASSERT_EQ(code, SEARCH_EVENT_RESULT);
        EXPECT_EQ(ResultEventGeneration(param), gen);
        // insert returns false on a duplicate, so this fails if any key was posted twice.
        EXPECT_TRUE(posted.insert(ResultEventKey(param)).second);
    }
    EXPECT_EQ(posted.size(), 200u);
}

TEST(SearchStateTest, AHandleOfAnEarlierSearchWritesNothing) {
    Fixture f;
    const uint32_t first = f.state->beginSearch("old");
    SearchHandle stale(f.state, first, SearchWorker::Local);
    {
        platform::ScopedLock lock(g_searchLock);
        // Set directly, as StartSearchWorkers would before the worker's thread exists.
        g_localRunning = true;
    }
    EXPECT_TRUE(stale.isRunning());
    EXPECT_EQ(stale.searchTerm(), "old");
    // The second beginSearch makes `first` stale for every check below.
    const uint32_t second = f.state->beginSearch("new");
    EXPECT_NE(first, second);

    EXPECT_FALSE(stale.isRunning());
    EXPECT_EQ(AddResult(stale, result("late")), -1);
    stale.setLocalStatus("late status");
    stale.finish();  // must not clear the flag of the new search
    // Still "old": the handle keeps the copy it took at construction.
    EXPECT_EQ(stale.searchTerm(), "old");

    platform::ScopedLock lock(g_searchLock);
    EXPECT_TRUE(g_localRunning);
    EXPECT_TRUE(f.state->m_results.empty());
    EXPECT_NE(f.state->m_localStatus, "late status");
    // No events at all: the stale handle posted nothing, and beginSearch itself never posts.
    EXPECT_TRUE(f.poster->events().empty());
    g_localRunning = false;
}

TEST(SearchStateTest, FinishClearsTheOwnFlagThenPostsDone) {
    Fixture f;
    const uint32_t gen = f.state->beginSearch("t");
    {
        platform::ScopedLock lock(g_searchLock);
        // Both flags are set, so the test can see that finish clears only the torrent worker's
        // flag.
        g_torrentRunning = g_formRunning = true;
    }
    SearchHandle h(f.state, gen, SearchWorker::Torrent);
    h.finish();
    platform::ScopedLock lock(g_searchLock);
    EXPECT_FALSE(g_torrentRunning);
    EXPECT_TRUE(g_formRunning);
    EXPECT_EQ(f.poster->events(),
              (std::vector<std::pair<uint32_t, int64_t>>{{SEARCH_EVENT_DONE, 0}}));
    g_formRunning = false;
}

TEST(SearchStateTest, AfterCloseNothingIsWrittenOrPosted) {
    Fixture f;
    const uint32_t gen = f.state->beginSearch("t");
    SearchHandle h(f.state, gen, SearchWorker::Engine);
    // "one" is stored and posted while current. After close() the second status must neither be
    // stored nor posted.
    h.setWebStatus("one");
    f.state->close();
    h.setWebStatus("two");
    EXPECT_EQ(AddResult(h, result("x")), -1);
    // False because close() dropped the poster.
    EXPECT_FALSE(f.state->post(SEARCH_EVENT_DONE, 0));
    platform::ScopedLock lock(g_searchLock);
    EXPECT_EQ(f.state->m_webStatus, "one");
    EXPECT_EQ(f.poster->count(SEARCH_EVENT_WEB_STATUS), 1u);
}

TEST(SearchStateTest, EditTextIsReadWhileTheDialogChangesIt) {
    Fixture f;
    f.state->setEditText(u"a b");
    SearchHandle h(f.state, f.state->beginSearch("a b"), SearchWorker::Engine);
    // The writer swaps between two whole texts. Each read must return one of them, never a mix.
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            f.state->setEditText(i % 2 ? u"a b" : u"c d");
        }
    });
    for (int i = 0; i < 200; ++i) {
        const auto t = h.editText();
        EXPECT_TRUE(t == u"a b" || t == u"c d");
    }
    writer.join();
}

TEST(SearchStateTest, ResultParamCarriesKeyAndGeneration) {
    for (const auto& [gen, key] : std::vector<std::pair<uint32_t, int32_t>>{
             {1, 0}, {7, 123456}, {0xFFFFFFFFu, 0x7FFFFFFF}}) {
        const int64_t p = ResultEventParam(gen, key);
        EXPECT_EQ(ResultEventGeneration(p), gen);
        EXPECT_EQ(ResultEventKey(p), key);
    }
}

}  // namespace
