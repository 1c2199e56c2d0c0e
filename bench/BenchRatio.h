// Ratios to a reference loop measured in the same run: absolute times differ from machine to
// machine and from minute to minute on a shared one, a ratio to the memory's own speed much
// less. Both sides are timed the same way, as the best of a few batches of the thread's own
// CPU time (other processes on a shared machine take wall time, not this).
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>
#include <cstdint>

namespace benchratio {

inline double threadCpuNs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Calls of fn that take about 10 ms of CPU time.
template <typename F>
int64_t callsPerBatch(F& fn) {
    int64_t calls = 1;
    for (;;) {
        const double start = threadCpuNs();
        for (int64_t i = 0; i < calls; ++i) {
            fn();
        }
        if (threadCpuNs() - start >= 1e7 || calls >= (int64_t{1} << 30)) {
            return calls;
        }
        calls *= 2;
    }
}

template <typename F>
double batchNsPerCall(F& fn, int64_t calls) {
    const double start = threadCpuNs();
    for (int64_t i = 0; i < calls; ++i) {
        fn();
    }
    return (threadCpuNs() - start) / double(calls);
}

// Records ours and the reference in ns per call ("ns", "ref_ns"), and ours divided by the
// reference ("ratio"). The two are timed in alternating batches and each keeps its best, so
// that a busy spell of the machine weighs on both alike.
template <typename Ours, typename Reference>
void reportRatio(benchmark::State& state, Ours&& ours, Reference&& reference) {
    const int64_t oursCalls = callsPerBatch(ours);
    const int64_t referenceCalls = callsPerBatch(reference);
    double oursNs = 1e300;
    double referenceNs = 1e300;
    for (int round = 0; round < 9; ++round) {
        oursNs = std::min(oursNs, batchNsPerCall(ours, oursCalls));
        referenceNs = std::min(referenceNs, batchNsPerCall(reference, referenceCalls));
    }
    state.counters["ns"] = oursNs;
    state.counters["ref_ns"] = referenceNs;
    state.counters["ratio"] = oursNs / referenceNs;
}

}  // namespace benchratio
