// A search sink for tests: records results, status lines and ends, thread-safely, and
// lets a test set the search term, the search box text and the running flags.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "websearch/SearchSink.h"

// Every list is read and written under one mutex, so a source can report from its worker thread
// while the test reads.
class RecordingSink : public trawlix::SearchSink {
public:
    void addResult(const trawlix::WebFind& find) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.push_back(find);
    }
    void setWebStatus(const std::string& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status.push_back(text);
    }
    // Reads the atomic flag without taking the mutex; setRunning and finish change it from any
    // thread.
    bool isRunning(trawlix::WebSource source) override { return m_running[index(source)].load(); }
    // The flag is cleared before the end is recorded, so a test that sees the source in finished()
    // also sees isRunning false; finished() keeps the order in which sources ended.
    void finish(trawlix::WebSource source) override {
        m_running[index(source)] = false;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.push_back(source);
        m_changed.notify_all();
    }
    std::string searchTerm() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_term;
    }
    std::u16string editText() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_editText;
    }

    void setTerm(const std::string& term, const std::u16string& editText) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_term = term;
        m_editText = editText;
    }
    void setRunning(trawlix::WebSource source, bool running) { m_running[index(source)] = running; }

    // Returns a copy taken under the lock, so callers can iterate over it while sources keep
    // adding results.
    std::vector<trawlix::WebFind> results() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    // "target name type location" per result.
    std::vector<std::string> resultLines() const {
        std::vector<std::string> out;
        // results() takes the lock itself; this method must not hold m_mutex around the call,
        // because std::mutex is not recursive.
        for (const trawlix::WebFind& f : results()) {
            out.push_back(f.target + " " + f.name + " " + f.type + " " + f.location);
        }
        return out;
    }
    std::vector<std::string> status() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_status;
    }
    std::vector<trawlix::WebSource> finished() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }

private:
    // The enum's value is used directly as the slot in m_running.
    static size_t index(trawlix::WebSource s) { return static_cast<size_t>(s); }

    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<trawlix::WebFind> m_results;     // guarded by m_mutex
    std::vector<std::string> m_status;           // guarded by m_mutex
    std::vector<trawlix::WebSource> m_finished;  // guarded by m_mutex
    std::string m_term;                          // guarded by m_mutex
    std::u16string m_editText;                   // guarded by m_mutex
    // All three start true, so each source runs until a test calls setRunning(false) or the source
    // calls finish.
    std::atomic<bool> m_running[3] = {true, true, true};
};
