// Ratios to a reference loop measured in the same run: absolute times differ from machine to
// machine and from minute to minute on a shared one, a ratio to the memory's own speed much
// less. Both sides are timed the same way, as the best of a few batches.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace benchratio {

// Nanoseconds per call of fn: the lowest batch average of five batches of about 10 ms.
template <typename F>
double bestNsPerCall(F&& fn) {
    using Clock = std::chrono::steady_clock;
    int64_t calls = 1;
    for (;;) {
        auto start = Clock::now();
        for (int64_t i = 0; i < calls; ++i) {
            fn();
        }
        auto took = Clock::now() - start;
        if (took >= std::chrono::milliseconds(10) || calls >= (int64_t{1} << 30)) {
            break;
        }
        calls *= 2;
    }
    double best = 1e300;
    for (int batch = 0; batch < 5; ++batch) {
        auto start = Clock::now();
        for (int64_t i = 0; i < calls; ++i) {
            fn();
        }
        std::chrono::duration<double, std::nano> took = Clock::now() - start;
        best = std::min(best, took.count() / double(calls));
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
