// URL parse, compose and resolve in ns per URL over 10k generated URLs of the kinds a crawl
// meets: search-result links with long queries, document paths, relative page links.
// BM_Resolve's "ratio" is the time of parsing a link's text and resolving it into a new Url
// over that of parsing its base's text into a new Url (as every caller does, Url(text)),
// measured in the same run; "ratio_reused" takes as reference Url::parse into one Url
// whose strings keep their room, the cheapest parse there is.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "http/Url.h"

namespace {

// Size of both URL sets; BM_Resolve pairs bases[i] with relativeTexts[i] for each i below this, so
// both lists must hold at least kCount.
constexpr size_t kCount = 10000;

// One entry has mixed case and a port.
const char* const kHosts[] = {"www.example.co.kr", "search.portal.example",  "cafe.example.net",
                              "docs.example.org",  "WWW.Files.Example:8080", "blog.example.com"};
// The last entry is raw high bytes, not ASCII.
const char* const kDirs[] = {"board", "data", "2026",   "upload",
                             "files", "view", "notice", "\xB0\xF8\xC1\xF6"};
// The empty name leaves the URL ending in '/'.
const char* const kFiles[] = {"list.php", "index.html", "report.hwp", "form.doc",
                              "plan.xls", "manual.pdf", "",           "read.asp"};
// Two of the six entries are empty, so about one URL in three gets no query.
const char* const kQueries[] = {"",
                                "",
                                "id=1234&page=2",
                                "q=%EB%AC%B8%EC%84%9C&sa=U&ved=0ahUKE",
                                "bo_table=free&wr_id=98765",
                                "url=http://other.example/x&sig=ab"};
// Covers the relative forms: plain name, parent step, trailing slash, absolute path, query only,
// fragment only, scheme-relative, dot segments, a full URL and a path parameter.
const char* const kRelatives[] = {"next.html",
                                  "../list.php?page=3",
                                  "sub/",
                                  "/top/index.html",
                                  "?page=4",
                                  "#comments",
                                  "//cdn.example.net/a.js",
                                  "./../../img/logo.gif",
                                  "http://elsewhere.example/doc.pdf",
                                  "view.php;jsessionid=1?id=7"};

// N is deduced from the array, so any list can be passed without a count.
template <typename T, size_t N>
const char* pick(std::mt19937& rng, const T (&list)[N]) {
    return list[rng() % N];
}

std::vector<std::string> absoluteUrls() {
    // Fixed seed: every call, and so every benchmark, gets the same 10k URLs in the same order.
    std::mt19937 rng(42);
    std::vector<std::string> out;
    out.reserve(kCount);
    for (size_t i = 0; i < kCount; ++i) {
        std::string u = std::string("http://") + pick(rng, kHosts);
        // Zero to three directory segments.
        for (unsigned d = rng() % 4; d > 0; --d) {
            u += '/';
            u += pick(rng, kDirs);
        }
        u += '/';
        u += pick(rng, kFiles);
        // Only a non-empty query adds the '?'.
        if (const char* q = pick(rng, kQueries); *q) {
            u += '?';
            u += q;
        }
        // One URL in eight gets a fragment.
        if (rng() % 8 == 0) {
            u += "#top";
        }
        out.push_back(std::move(u));
    }
    return out;
}

std::vector<std::string> relativeUrls() {
    // A separate seed gives a fixed list of relatives, so each base meets the same relative in
    // every run.
    std::mt19937 rng(7);
    std::vector<std::string> out;
    for (size_t i = 0; i < kCount; ++i) {
        out.emplace_back(pick(rng, kRelatives));
    }
    return out;
}

void BM_Parse(benchmark::State& state) {
    std::vector<std::string> texts = absoluteUrls();
    // One Url is parsed into again and again rather than built anew per text.
    http::Url u;
    for (auto _ : state) {
        for (const std::string& t : texts) {
            u.parse(t);
            benchmark::DoNotOptimize(u.path.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * texts.size()));
    // The count as a rate, inverted, reads as time per URL.
    state.counters["ns_per_url"] =
        benchmark::Counter(double(state.iterations() * texts.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ComposeAll(benchmark::State& state) {
    std::vector<http::Url> urls;
    for (const std::string& t : absoluteUrls()) {
        urls.emplace_back(t);
    }
    for (auto _ : state) {
        for (const http::Url& u : urls) {
            // Only compose is timed; the Urls are built beforehand.
            benchmark::DoNotOptimize(u.compose(http::kPartAll));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * urls.size()));
    state.counters["ns_per_url"] =
        benchmark::Counter(double(state.iterations() * urls.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Resolve(benchmark::State& state) {
    const std::vector<std::string> baseTexts = absoluteUrls();
    const std::vector<std::string> relativeTexts = relativeUrls();
    std::vector<http::Url> bases;
    for (const std::string& t : baseTexts) {
        bases.emplace_back(t);
    }
    // Both the parse of the relative text into a fresh Url and the resolve against its base are in
    // the timed work.
    auto resolveAll = [&] {
        for (size_t i = 0; i < kCount; ++i) {
            const http::Url resolved = http::resolveUrl(bases[i], http::Url(relativeTexts[i]));
            benchmark::DoNotOptimize(resolved.path.data());
        }
    };
    for (auto _ : state) {
        resolveAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kCount));
    http::Url reused;
    // First reference: parsing into the one reused Url.
    benchratio::reportRatio(state, resolveAll, [&] {
        for (const std::string& t : baseTexts) {
            reused.parse(t);
            benchmark::DoNotOptimize(reused.path.data());
        }
    });
    // Saved here because the next reportRatio overwrites "ratio", "ns" and "ref_ns"; the values
    // left in those come from the second call.
    state.counters["ratio_reused"] = state.counters["ratio"];
    // Second reference: a new Url built from each base text, as callers do.
    benchratio::reportRatio(state, resolveAll, [&] {
        for (const std::string& t : baseTexts) {
            const http::Url parsed(t);
            benchmark::DoNotOptimize(parsed.path.data());
        }
    });
    // Taken from the benchmark's own loop, not from the ratio timing.
    state.counters["ns_per_url"] =
        benchmark::Counter(double(state.iterations() * kCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Resolving and putting into the form a URL travels in, as the crawl queue does with every
// link it is handed.
void BM_ResolveToAscii(benchmark::State& state) {
    const std::vector<std::string> baseTexts = absoluteUrls();
    const std::vector<std::string> relativeTexts = relativeUrls();
    std::vector<http::Url> bases;
    for (const std::string& t : baseTexts) {
        bases.emplace_back(t);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < kCount; ++i) {
            // toAsciiForm runs on every resolved URL, so its cost adds to BM_Resolve's work.
            const http::Url resolved =
                http::toAsciiForm(http::resolveUrl(bases[i], http::Url(relativeTexts[i])));
            benchmark::DoNotOptimize(resolved.path.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kCount));
    state.counters["ns_per_url"] =
        benchmark::Counter(double(state.iterations() * kCount),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The crawl queue's visited set: ordered by composed text.
void BM_VisitedSetInsert(benchmark::State& state) {
    std::vector<http::Url> urls;
    for (const std::string& t : absoluteUrls()) {
        urls.emplace_back(t);
    }
    for (auto _ : state) {
        // A new set each iteration, so every pass inserts into an empty one; any URL that compares
        // equal to one already in the set is not added again.
        std::set<http::Url> visited;
        for (const http::Url& u : urls) {
            visited.insert(u);
        }
        // Reading the size keeps the filled set from being optimized away.
        benchmark::DoNotOptimize(visited.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * urls.size()));
    state.counters["ns_per_url"] =
        benchmark::Counter(double(state.iterations() * urls.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Parse);
// Registered in this order: parse, compose, resolve, resolve to ASCII, visited set.
BENCHMARK(BM_ComposeAll);
BENCHMARK(BM_Resolve);
BENCHMARK(BM_ResolveToAscii);
BENCHMARK(BM_VisitedSetInsert);

}  // namespace

// Supplies main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
