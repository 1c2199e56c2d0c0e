// Response parser throughput on realistic responses (a server's usual headers and a 16 KiB
// page), framed by Content-Length or chunked coding, fed whole or in 1460-byte pieces as
// they come off the wire. "allocs" counts heap allocations per response; "ratio" is the time
// of one response over that of one memcpy of the same response bytes, measured in the same run.
// A memcpy of some KiB takes up to twice as long at one destination as at another a few bytes
// away, so it is timed at eight: "ratio" is to the median of them, "ratio_best" to the fastest.
// The parser copies the body, so its time too depends on where the bytes it is fed lie: it
// reads the response at eight places, and "ns" is the median of them.
// The ReadThenFed and Received cases time the whole receive loop, the reads (the system's
// copy of each piece) included: as it was, and with body pieces read straight into the body.
// Their "ratio_past_part" leaves out the reads, timed alone in the same run: the loop's own
// work over the reference, the figure to set beside a fed case's "ratio".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchRatio.h"
#include "http/ByteString.h"
#include "http/HttpParser.h"

namespace {
std::atomic<size_t> g_allocations{0};
}

// Counts, then allocates as the library does; the library's delete (free) stays.
[[gnu::noinline]] void* operator new(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

namespace {

constexpr size_t kBodySize = 16 * 1024;
constexpr size_t kSegment = 1460;

// A board listing in code page 949, as the sites the crawler visits serve it: markup with
// Korean titles, dates and counts in every row.
std::string page() {
    std::string body =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
        "<title>\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7 - \xC0\xDA\xB7\xE1\xBD\xC7</title></head>\n"
        "<body><table class=\"board\"><tr><th>\xC1\xA6\xB8\xF1</th><th>\xC0\xDB\xBC\xBA\xC0\xCF"
        "</th><th>\xC1\xB6\xC8\xB8\xBC\xF6</th></tr>\n";
    for (int i = 0; body.size() < kBodySize; ++i) {
        const std::string n = std::to_string(i);
        body += "<tr><td><a href=\"/board/view.asp?no=" + n +
                "\">2026\xB3\xE2 \xBA\xD0\xB1\xE2\xBA\xB0 \xBD\xC7\xC0\xFB "
                "\xBA\xB8\xB0\xED\xBC\xAD " +
                n + "</a> <img src=\"/img/hwp.gif\" alt=\"\xC3\xB7\xBA\xCE \xC6\xC4\xC0\xCF\">" +
                "</td><td>2026-12-" + std::to_string(10 + i % 20) + "</td><td>" +
                std::to_string(i * 37 % 1000) + "</td></tr>\n";
    }
    body.resize(kBodySize);
    return body;
}

// A server's usual head: 552 bytes with the Content-Length line, as measured on real ones.
std::string headers() {
    return "HTTP/1.1 200 OK\r\n"
           "Date: Fri, 11 Dec 2026 09:00:00 GMT\r\n"
           "Server: WebServer/2.2.15\r\n"
           "Set-Cookie: SESSIONID=8f3b2c1d9e7a6; path=/; HttpOnly\r\n"
           "Set-Cookie: lang=ko; expires=Sat, 11-Dec-2027 09:00:00 GMT; path=/; "
           "domain=.portal.example\r\n"
           "Set-Cookie: visit=1; expires=Sat, 12-Dec-2026 09:00:00 GMT; path=/\r\n"
           "Cache-Control: no-cache\r\n"
           "Expires: Thu, 01 Jan 1970 00:00:00 GMT\r\n"
           "Pragma: no-cache\r\n"
           "X-Frame-Options: SAMEORIGIN\r\n"
           "Vary: Accept-Encoding\r\n"
           "Content-Type: text/html; charset=euc-kr\r\n"
           "Connection: Keep-Alive\r\n"
           "Keep-Alive: timeout=5, max=100\r\n";
}

std::string lengthResponse() {
    return headers() + "Content-Length: " + std::to_string(kBodySize) + "\r\n\r\n" + page();
}

std::string chunkedResponse() {
    std::string body = page();
    std::string out = headers() + "Transfer-Encoding: chunked\r\n\r\n";
    char size[16];
    for (size_t at = 0; at < body.size(); at += 4000) {
        size_t n = std::min<size_t>(4000, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size;
        out.append(body, at, n);
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Bytes of the head, up to and with its blank line.
size_t headBytes(const std::string& response) {
    return response.find("\r\n\r\n") + 4;
}

// One piece, by state, as the receive loop hands it over.
void feedPiece(HttpParser& parser, const char* begin, const char* end) {
    if (parser.state == 2) {
        parser.feedBody(begin, end);
    } else {
        parser.feedHeaders(begin, end);
    }
}

void feed(HttpParser& parser, std::string_view response, size_t piece) {
    const char* p = response.data();
    const char* end = p + response.size();
    while (p < end) {
        const char* next = p + std::min<size_t>(piece, end - p);
        feedPiece(parser, p, next);
        p = next;
    }
}

// The reference: one memcpy of the response to a given place.
struct CopyTo {
    char* to;
    const std::string* bytes;

    void operator()() const {
        std::memcpy(to, bytes->data(), bytes->size());
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
};

// Eight places for the response's bytes, spread over a 4 KiB page and over a 64-byte line.
constexpr size_t kPlaces = 8;
constexpr size_t kPlaceStep = 512 + 8;

using PageBuffer = std::unique_ptr<char, decltype(&std::free)>;

// A 4 KiB-aligned buffer with room for n bytes at each of the eight places.
PageBuffer placesBuffer(size_t n) {
    const size_t size = (n + (kPlaces - 1) * kPlaceStep + 4095) / 4096 * 4096;
    return PageBuffer(static_cast<char*>(std::aligned_alloc(4096, size)), &std::free);
}

// The reference at the eight places as destinations. Across the page, because a copy is slow
// where the destination lies a little ahead of the source modulo 4 KiB: destinations bunched
// together would all be fast or all slow, by where the source happens to lie.
class Placements {
public:
    explicit Placements(const std::string& response) : m_copies(placesBuffer(response.size())) {
        for (size_t i = 0; i < kPlaces; ++i) {
            m_all.push_back({m_copies.get() + kPlaceStep * i, &response});
        }
    }
    std::span<CopyTo> all() { return m_all; }

private:
    PageBuffer m_copies;
    std::vector<CopyTo> m_all;
};

// The response at the eight places, each in a buffer of its own: the read buffer a response
// is fed from may lie anywhere relative to the body it is copied into, and the copy's time
// depends on that as the reference's does on its destination.
class Sources {
public:
    explicit Sources(const std::string& response) {
        for (size_t i = 0; i < kPlaces; ++i) {
            m_buffers.push_back(placesBuffer(response.size()));
            char* at = m_buffers.back().get() + kPlaceStep * i;
            std::memcpy(at, response.data(), response.size());
            m_all.emplace_back(at, response.size());
        }
    }
    std::span<const std::string_view> all() const { return m_all; }

private:
    std::vector<PageBuffer> m_buffers;
    std::vector<std::string_view> m_all;
};

// A job on the response at one of its places.
template <typename Job>
struct At {
    const Job* job;
    std::string_view source;

    void operator()() const { (*job)(source); }
};

template <typename Job>
std::vector<At<Job>> atEach(const Job& job, const Sources& sources) {
    std::vector<At<Job>> placed;
    for (std::string_view source : sources.all()) {
        placed.push_back({&job, source});
    }
    return placed;
}

// How the response reaches the parser.
enum class Loop {
    kFed,  // fed from where it lies, to one parser kept for every response, as a client keeps it
    kFedFresh,  // the same, to a new parser each time
    // The receive loop, each piece's read done as a memcpy (the copy the system makes): into a
    // read buffer, then fed; or, kReceived, straight into the body when all of the piece is
    // body, and fed from a read buffer otherwise.
    kReadThenFed,
    kReceived,
};

void receive(HttpParser& parser, std::string_view response, size_t piece, char* readBuffer,
             bool straight) {
    const char* p = response.data();
    const char* end = p + response.size();
    while (p < end) {
        const size_t n = std::min<size_t>(piece, end - p);
        if (char* room = straight ? parser.bodyRoom(n) : nullptr) {
            std::memcpy(room, p, n);
            parser.bodyReceived(n);
        } else {
            std::memcpy(readBuffer, p, n);
            feedPiece(parser, readBuffer, readBuffer + n);
        }
        p += n;
    }
}

// The reads alone, the system's share of the receive loop: the response's pieces copied one
// after another into a buffer of its size, as into a body.
class Reads {
public:
    Reads(const std::string& response, size_t piece)
        : m_response(response), m_piece(piece), m_to(response.size()) {}
    void operator()() {
        for (size_t at = 0; at < m_response.size(); at += m_piece) {
            std::memcpy(m_to.data() + at, m_response.data() + at,
                        std::min(m_piece, m_response.size() - at));
        }
        benchmark::DoNotOptimize(m_to.data());
        benchmark::ClobberMemory();
    }

private:
    const std::string& m_response;
    size_t m_piece;
    std::vector<char> m_to;
};

void run(benchmark::State& state, const std::string& response, size_t piece,
         Loop loop = Loop::kFed) {
    HttpParser kept;
    std::vector<char> readBuffer(std::min(piece, response.size()));
    bool whole = true;
    const auto read = [&](HttpParser& parser, std::string_view source) {
        if (loop == Loop::kReadThenFed || loop == Loop::kReceived) {
            receive(parser, source, piece, readBuffer.data(), loop == Loop::kReceived);
        } else {
            feed(parser, source, piece);
        }
        benchmark::DoNotOptimize(parser.body.data());
        whole = whole && parser.body.size() == kBodySize && parser.state == 0;
    };
    const auto once = [&](std::string_view source) {
        if (loop == Loop::kFedFresh) {
            HttpParser fresh;
            read(fresh, source);
        } else {
            kept.reset();
            read(kept, source);
        }
    };
    const Sources sources(response);
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = g_allocations.load(std::memory_order_relaxed);
        once(sources.all()[0]);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    if (!whole) {
        state.SkipWithError("response not read whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(response.size()));
    auto placed = atEach(once, sources);
    Placements placements(response);
    if (loop == Loop::kReadThenFed || loop == Loop::kReceived) {
        benchratio::reportPlacedRatios(state, std::span(placed), placements.all(),
                                       Reads(response, piece));
    } else {
        benchratio::reportPlacedRatios(state, std::span(placed), placements.all());
    }
    state.counters["head"] = double(headBytes(response));
    state.counters["allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

void BM_ContentLengthWhole(benchmark::State& s) {
    run(s, lengthResponse(), SIZE_MAX);
}
void BM_ContentLength1460(benchmark::State& s) {
    run(s, lengthResponse(), kSegment);
}
void BM_ChunkedWhole(benchmark::State& s) {
    run(s, chunkedResponse(), SIZE_MAX);
}
void BM_Chunked1460(benchmark::State& s) {
    run(s, chunkedResponse(), kSegment);
}
void BM_ContentLength1460Fresh(benchmark::State& s) {
    run(s, lengthResponse(), kSegment, Loop::kFedFresh);
}
void BM_Chunked1460Fresh(benchmark::State& s) {
    run(s, chunkedResponse(), kSegment, Loop::kFedFresh);
}
void BM_ContentLength1460ReadThenFed(benchmark::State& s) {
    run(s, lengthResponse(), kSegment, Loop::kReadThenFed);
}
void BM_ContentLength1460Received(benchmark::State& s) {
    run(s, lengthResponse(), kSegment, Loop::kReceived);
}
void BM_Chunked1460ReadThenFed(benchmark::State& s) {
    run(s, chunkedResponse(), kSegment, Loop::kReadThenFed);
}
void BM_Chunked1460Received(benchmark::State& s) {
    run(s, chunkedResponse(), kSegment, Loop::kReceived);
}

void BM_Reads1460(benchmark::State& state) {
    const std::string response = lengthResponse();
    Reads reads(response, kSegment);
    for (auto _ : state) {
        reads();
    }
    Placements placements(response);
    benchratio::reportRatios(state, reads, placements.all());
}

// The body's copy alone, as the parser makes it: the body bytes of each 1460-byte piece
// appended to a kept body, from the response at the same eight places.
void BM_BodyCopy1460(benchmark::State& state) {
    const std::string response = lengthResponse();
    const size_t head = headBytes(response);
    ByteString body;
    body.reserve(kBodySize);
    const auto once = [&](std::string_view source) {
        body.clear();
        for (size_t at = 0; at < source.size(); at += kSegment) {
            const size_t from = std::max(at, head);
            const size_t to = std::min(at + kSegment, source.size());
            if (from < to) {
                body.append(source.data() + from, to - from);
            }
        }
        benchmark::DoNotOptimize(body.data());
        benchmark::ClobberMemory();
    };
    const Sources sources(response);
    for (auto _ : state) {
        once(sources.all()[0]);
    }
    auto placed = atEach(once, sources);
    Placements placements(response);
    benchratio::reportPlacedRatios(state, std::span(placed), placements.all());
}

// The head alone, up to its blank line, over the copy of the whole response: the share of
// each case above that is not the body's. With BM_BodyCopy1460 it shows how much of the time
// of a response fed in pieces two parts take before any framing work.
void BM_ContentLengthHead(benchmark::State& state) {
    const std::string response = lengthResponse();
    const size_t head = headBytes(response);
    HttpParser parser;
    const auto once = [&] {
        parser.reset();
        parser.feedHeaders(response.data(), response.data() + head);
        benchmark::DoNotOptimize(parser.contentLength);
    };
    for (auto _ : state) {
        once();
    }
    if (parser.state != 2 || parser.contentLength != int32_t{kBodySize}) {
        state.SkipWithError("head not read");
    }
    Placements placements(response);
    benchratio::reportRatios(state, once, placements.all());
}

BENCHMARK(BM_ContentLengthWhole);
BENCHMARK(BM_ContentLength1460);
BENCHMARK(BM_ChunkedWhole);
BENCHMARK(BM_Chunked1460);
BENCHMARK(BM_ContentLength1460Fresh);
BENCHMARK(BM_Chunked1460Fresh);
BENCHMARK(BM_ContentLength1460ReadThenFed);
BENCHMARK(BM_ContentLength1460Received);
BENCHMARK(BM_Chunked1460ReadThenFed);
BENCHMARK(BM_Chunked1460Received);
BENCHMARK(BM_Reads1460);
BENCHMARK(BM_BodyCopy1460);
BENCHMARK(BM_ContentLengthHead);

}  // namespace

BENCHMARK_MAIN();
