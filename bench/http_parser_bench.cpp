// Response parser time on a realistic response (a server's usual 552-byte head and a 16 KiB
// page), framed by Content-Length or chunked coding, fed whole or in 1460-byte pieces as they
// come off the wire, to one parser kept for every response as a client keeps it. "ratio" is
// the time of one response over that of one memcpy of the same bytes, in the same run (the
// benchmark's own loop is short: the counters come from the ratio's own timing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/BenchRatio.h"
#include "http/HttpParser.h"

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
    const std::string body = page();
    std::string out = headers() + "Transfer-Encoding: chunked\r\n\r\n";
    char size[16];
    for (size_t at = 0; at < body.size(); at += 4000) {
        const size_t n = std::min<size_t>(4000, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size;
        out.append(body, at, n);
        out += "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Feeds the response in pieces, by state, as the receive loop hands them over.
void feed(http::HttpParser& parser, std::string_view response, size_t piece) {
    for (size_t at = 0; at < response.size(); at += piece) {
        const char* begin = response.data() + at;
        const char* end = begin + std::min(piece, response.size() - at);
        if (parser.state == http::HttpParser::kInBody) {
            parser.feedBody(begin, end);
        } else {
            parser.feedHeaders(begin, end);
        }
    }
}

void run(benchmark::State& state, const std::string& response, size_t piece) {
    http::HttpParser parser;
    const auto once = [&] {
        parser.reset();
        feed(parser, response, piece);
        benchmark::DoNotOptimize(parser.body.data());
    };
    for (auto _ : state) {
        once();
    }
    if (parser.body.size() != kBodySize || !parser.finished() || parser.failed()) {
        state.SkipWithError("response not read whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(response.size()));
    std::string copy(response.size(), '\0');
    benchratio::reportRatio(state, once, [&] {
        std::memcpy(copy.data(), response.data(), response.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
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

BENCHMARK(BM_ContentLengthWhole)->Iterations(1000);
BENCHMARK(BM_ContentLength1460)->Iterations(1000);
BENCHMARK(BM_ChunkedWhole)->Iterations(1000);
BENCHMARK(BM_Chunked1460)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
