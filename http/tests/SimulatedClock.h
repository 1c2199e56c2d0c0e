// Transport time for tests: simulated milliseconds over real sockets, so that the waits of
// seconds a rule is about cost none. A wait the peer answers (its socket becomes ready for
// real) costs answerMs; a wait the test says the peer never answers ends at once as timed
// out, its whole length gone. Every wait is recorded. One thread at a time, like a client.
#pragma once

#include <cstdint>
#include <vector>

#include "http/Transport.h"

namespace http {

class SimulatedClock : public TransportClock {
public:
    struct Wait {
        bool read;  // false: a wait for a connect to finish (or room to send)
        int ms;     // the length the transport asked for
        platform::net::WaitResult result;
    };

    // Simulated time between the peer's pieces: what each answered read wait costs. A
    // connect is answered at once.
    int answerMs = 0;
    // How many read (write) waits the peer answers before it falls silent for good;
    // -1: every one. Silence is only ever declared here, never guessed from real time.
    int readAnswers = -1;
    int writeAnswers = -1;
    // Every wait, in order.
    std::vector<Wait> waits;

    int64_t nowMs() override { return m_now; }
    platform::net::WaitResult waitReadable(int fd, int timeoutMs) override {
        return wait(true, fd, timeoutMs);
    }
    platform::net::WaitResult waitWritable(int fd, int timeoutMs) override {
        return wait(false, fd, timeoutMs);
    }

    size_t timedOutWaits() const {
        size_t n = 0;
        for (const Wait& w : waits) {
            n += w.result == platform::net::WaitResult::kTimedOut ? 1 : 0;
        }
        return n;
    }

private:
    // A peer that answers does so for real; this only keeps a broken test from hanging.
    static constexpr int kRealLimitMs = 10000;

    platform::net::WaitResult wait(bool read, int fd, int ms) {
        int& answers = read ? readAnswers : writeAnswers;
        const int realMs = answers == 0 ? 0 : kRealLimitMs;
        platform::net::WaitResult r = read ? platform::net::waitReadable(fd, realMs)
                                           : platform::net::waitWritable(fd, realMs);
        const int cost = read ? answerMs : 0;
        if (r == platform::net::WaitResult::kReady && cost < ms) {
            m_now += cost;
            answers -= answers > 0 ? 1 : 0;
        } else if (r != platform::net::WaitResult::kError) {
            r = platform::net::WaitResult::kTimedOut;
            m_now += ms;
        }
        waits.push_back({read, ms, r});
        return r;
    }

    int64_t m_now = 0;
};

}  // namespace http
