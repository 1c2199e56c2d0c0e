// Ratios to a reference loop measured in the same run: absolute times differ from machine to
// machine and from minute to minute on a shared one, a ratio to the memory's own speed much
// less. Both sides are timed the same way, as the best of a few batches of the thread's own
// CPU time (other processes on a shared machine take wall time, not this).
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>
#include <span>
#include <type_traits>
#include <vector>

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

// A job to leave out of ours, in reportPlacedRatios: none.
struct NoPart {
    void operator()() const {}
};

// The middle value (the mean of the two middle ones for an even count).
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return (values[(n - 1) / 2] + values[n / 2]) / 2;
}

// Records ours and the reference in ns per call, and ours divided by the reference. The two
// are timed in alternating batches and each keeps its best, so that a busy spell of the
// machine weighs on both alike. A job whose time depends on where its bytes lie is timed at
// several placements, and its median taken: for the references, "ref_ns" and "ratio", with
// "ref_best_ns" and "ratio_best" for the fastest one; for ours, "ns" (and "ns_spread", the
// slowest placement over the fastest). With a part (a share of ours that is not ours to
// speed up, such as the system's reads in a receive loop), it is timed alone in the same
// rounds: "part_ns", and "ratio_past_part", ours less the part over the median reference.
template <typename Ours, typename Reference, typename Part = NoPart>
void reportPlacedRatios(benchmark::State& state, std::span<Ours> ours,
                        std::span<Reference> references, Part&& part = NoPart{}) {
    constexpr bool kHasPart = !std::is_same_v<std::remove_cvref_t<Part>, NoPart>;
    std::vector<int64_t> oursCalls, calls;
    for (Ours& placed : ours) {
        oursCalls.push_back(callsPerBatch(placed));
    }
    const int64_t partCalls = kHasPart ? callsPerBatch(part) : 0;
    for (Reference& reference : references) {
        calls.push_back(callsPerBatch(reference));
    }
    std::vector<double> oursNs(ours.size(), 1e300);
    double partNs = 1e300;
    std::vector<double> referenceNs(references.size(), 1e300);
    for (int round = 0; round < 9; ++round) {
        for (size_t i = 0; i < ours.size(); ++i) {
            oursNs[i] = std::min(oursNs[i], batchNsPerCall(ours[i], oursCalls[i]));
        }
        if constexpr (kHasPart) {
            partNs = std::min(partNs, batchNsPerCall(part, partCalls));
        }
        for (size_t i = 0; i < references.size(); ++i) {
            referenceNs[i] = std::min(referenceNs[i], batchNsPerCall(references[i], calls[i]));
        }
    }
    const double oursMedian = median(oursNs);
    const double referenceMedian = median(referenceNs);
    state.counters["ns"] = oursMedian;
    state.counters["ref_ns"] = referenceMedian;
    state.counters["ratio"] = oursMedian / referenceMedian;
    if (ours.size() > 1) {
        state.counters["ns_spread"] = *std::max_element(oursNs.begin(), oursNs.end()) /
                                      *std::min_element(oursNs.begin(), oursNs.end());
    }
    if (references.size() > 1) {
        const double best = *std::min_element(referenceNs.begin(), referenceNs.end());
        state.counters["ref_best_ns"] = best;
        state.counters["ratio_best"] = oursMedian / best;
    }
    if constexpr (kHasPart) {
        state.counters["part_ns"] = partNs;
        state.counters["ratio_past_part"] = (oursMedian - partNs) / referenceMedian;
    }
}

// The same for ours at one placement.
template <typename Ours, typename Reference>
void reportRatios(benchmark::State& state, Ours&& ours, std::span<Reference> references) {
    reportPlacedRatios(state, std::span<std::remove_reference_t<Ours>>(&ours, 1), references);
}

template <typename Ours, typename Reference>
void reportRatio(benchmark::State& state, Ours&& ours, Reference&& reference) {
    reportRatios(state, ours, std::span<std::remove_reference_t<Reference>>(&reference, 1));
}

}  // namespace benchratio
