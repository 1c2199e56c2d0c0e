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

// Nanoseconds per call of fn: the lowest batch average of seven batches of about 10 ms.
template <typename F>
double bestNsPerCall(F&& fn) {
    int64_t calls = 1;
    for (;;) {
        const double start = threadCpuNs();
        for (int64_t i = 0; i < calls; ++i) {
            fn();
        }
        if (threadCpuNs() - start >= 1e7 || calls >= (int64_t{1} << 30)) {
            break;
        }
        calls *= 2;
    }
    double best = 1e300;
    for (int batch = 0; batch < 7; ++batch) {
        const double start = threadCpuNs();
        for (int64_t i = 0; i < calls; ++i) {
            fn();
        }
        best = std::min(best, (threadCpuNs() - start) / double(calls));
    }
    return best;
}

// Records ours and the reference in ns per call, and ours divided by the reference.
template <typename Ours, typename Reference>
void reportRatio(benchmark::State& state, Ours&& ours, Reference&& reference) {
    const double oursNs = bestNsPerCall(ours);
    const double referenceNs = bestNsPerCall(reference);
    state.counters["ns"] = oursNs;
    state.counters["ref_ns"] = referenceNs;
    state.counters["ratio"] = oursNs / referenceNs;
}

}  // namespace benchratio
