// Link scanning over pages of the kinds a crawl fetches: a search-result page full of long
// links, an article with scripts and comments, a bulletin-board list with heavily attributed
// table rows, an EUC-KR attachment list with Korean file names in its links, and mixed pages
// of 50 KB, 200 KB and 1 MB; each read in the charset a browser would pick for it. "ratio" is
// the time of one scan over that of a memchr loop counting '<' over the same page, in the same
// run; the aim is at most 5.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/BenchRatio.h"
#include "http/LinkExtractor.h"
#include "http/PageCharset.h"

namespace {

// Builds 120 result blocks, each an anchor whose href carries a long query with &amp; entities and
// an onmousedown handler, then a ten-link pager; the head script holds bare '<' and '>' in code.
std::string resultPage() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"euc-kr\"><title>\xB0\xCB\xBB\xF6 "
        "\xB0\xE1\xB0\xFA</title>\n<script>window.g={kEI:'x',kBL:'y'};function "
        "s(a,b){return a<b&&b>0}</script></head><body>\n";
    // Each pass appends one whole result block with the index in the href, the handler call and
    // the cited host, so the 120 links all differ.
    for (int i = 0; i < 120; ++i) {
        std::string n = std::to_string(i);
        html += "<div class=\"g\"><h3 class=\"r\"><a href=\"/url?q=http://site" + n +
                ".example.co.kr/board/view.php%3Fid%3D" + n +
                "&amp;sa=U&amp;ved=0ahUKEwiR4e&amp;usg=AFQjCNH\" onmousedown=\"return "
                "rwt(this,'','','','" +
                n + "')\">\xB9\xAE\xBC\xAD \xBE\xE7\xBD\xC4 " + n +
                "</a></h3><div class=\"s\"><cite>site" + n +
                ".example.co.kr/board/</cite><span class=\"st\">\xBB\xE7\xBE\xF7 "
                "\xB0\xE8\xC8\xB9\xBC\xAD \xBE\xE7\xBD\xC4\xC0\xBB <b>\xB3\xBB\xB7\xC1</b> "
                "\xB9\xDE\xC0\xB8\xBC\xBC\xBF\xE4. 2026.12.01 ...</span></div></div>\n";
    }
    html += "<table id=\"nav\"><tr>";
    // Pager links carry start values 10, 20 … 100 for p = 1 … 10.
    for (int p = 1; p <= 10; ++p) {
        html += "<td><a href=\"/search?q=form&amp;start=" + std::to_string(p * 10) +
                "\" class=\"fl\">" + std::to_string(p) + "</a></td>";
    }
    return html + "</tr></table></body></html>\n";
}

// Puts markup where it is not markup: a style rule with '>', a head script whose string holds an
// anchor, and loop code with '<' and '>'.
std::string articlePage() {
    std::string html = "<html><head><style>p{margin:0} a>b{color:red}</style>\n";
    html +=
        "<script type=\"text/javascript\">\nvar html = '<div><a href=\"/in-script\">x</a></div>';"
        "\nfor (var i = 0; i < 10; i++) { if (i > 3 && i < 8) document.write('</div>'); }"
        "\n</script>\n</head><body>\n";
    // Each of the 200 sections opens with an HTML comment that holds an anchor tag, then a
    // paragraph with bare "3 < 5" and "7 > 2".
    for (int i = 0; i < 200; ++i) {
        html += "<!-- section " + std::to_string(i) +
                " <a href=\"/commented\"> -->\n<p>\xBA\xBB\xB9\xAE \xB3\xBB\xBF\xEB\xC0\xCC "
                "\xB0\xE8\xBC\xD3\xB5\xCB\xB4\xCF\xB4\xD9. The quarterly figures show 3 < 5 "
                "and 7 > 2; see the attached sheet for the details of each department.</p>\n";
        // Adds an attachment link on i = 0, 10 … 190, so 20 in all.
        if (i % 10 == 0) {
            html += "<p><a href=\"attach/file" + std::to_string(i) +
                    ".hwp\" target=\"_blank\">\xC3\xB7\xBA\xCE\xC6\xC4\xC0\xCF</a> "
                    "<img src=\"img/icon.gif\" alt=\"\"></p>\n";
        }
        // Adds an inline script on i = 0, 50, 100, 150, each holding an anchor in a string.
        if (i % 50 == 0) {
            html +=
                "<script>var ad" + std::to_string(i) + " = \"<a href='/ad'>ad</a>\";</script>\n";
        }
    }
    return html + "</body></html>\n";
}

// Builds 300 rows numbered 10000 down to 9701, each with long event-handler attributes, a
// single-quoted href and unquoted or single-quoted class values.
std::string boardPage() {
    std::string html = "<html><body><table class=\"board_list\" summary=\"list\">\n";
    for (int i = 0; i < 300; ++i) {
        std::string n = std::to_string(10000 - i);
        html +=
            "<tr class=\"row\" onmouseover=\"this.style.backgroundColor='#F5F5F5'\" "
            "onmouseout=\"this.style.backgroundColor=''\"><td class=\"num\">" +
            n + "</td><td class=\"subject\" align=\"left\"><a class=\"title\" title=\"" + n +
            "\" href='./board.php?bo_table=free&amp;wr_id=" + n +
            "&amp;page=1'>\xC0\xDA\xB7\xE1\xBD\xC7 \xB0\xD4\xBD\xC3\xB9\xB0 " + n +
            "</a> <span class=cmt>[3]</span></td><td class=\"name\"><span "
            "class='member'>\xC8\xAB\xB1\xE6\xB5\xBF</span></td><td "
            "class=\"date\">12-11</td></tr>\n";
    }
    return html + "</table></body></html>\n";
}

// An EUC-KR board's attachment list: links that hold Korean file names as raw code page 949
// bytes, each converted to UTF-8.
std::string attachmentPage() {
    std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=euc-kr\"></head><body><ul class=\"files\">\n";
    // Each of the 200 items has raw high bytes in both the href and the link text.
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        html += "<li><a href=\"/\xC3\xB7\xBA\xCE/" + n +
                "_\xBB\xE7\xBE\xF7\xB0\xE8\xC8\xB9\xBC\xAD.hwp\">\xBB\xE7\xBE\xF7 "
                "\xB0\xE8\xC8\xB9\xBC\xAD " +
                n + "</a> <span class=\"size\">12KB</span></li>\n";
    }
    return html + "</ul></body></html>\n";
}

// The three kinds in turn, cut to size.
std::string mixedPage(size_t size) {
    // Each kind is built once and appended in turn until the size is reached; e.g. 50,000 bytes
    // takes whole pages and then cuts the last one, which may end inside a tag.
    const std::string kinds[] = {articlePage(), boardPage(), resultPage()};
    std::string html;
    for (size_t i = 0; html.size() < size; ++i) {
        html += kinds[i % 3];
    }
    html.resize(size);
    return html;
}

size_t countOpenings(const std::string& page) {
    size_t n = 0;
    const char* p = page.data();
    const char* end = p + page.size();
    // Each hit moves p one past the '<', so the next search starts after it; when '<' is the last
    // byte, p equals end and memchr gets length 0.
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    return n;
}

void run(benchmark::State& state, const std::string& page) {
    // The charset is chosen once, outside every timed loop, from the page and the type
    // "text/html".
    const http::PageCharset charset = http::detectPageCharset(page, "text/html");
    // One extractor serves every call; its links after the last call feed the "links" counter.
    http::LinkExtractor x;
    for (auto _ : state) {
        x.extract(page.data(), page.size(), charset);
        benchmark::DoNotOptimize(x.links.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    // Times the same extract call again, batch against batch, with the memchr count as reference;
    // the benchmark's own loop only yields bytes per second.
    benchratio::reportRatio(
        state,
        [&] {
            x.extract(page.data(), page.size(), charset);
            benchmark::DoNotOptimize(x.links.data());
        },
        [&] { benchmark::DoNotOptimize(countOpenings(page)); });
    state.counters["links"] = double(x.links.size());
    state.counters["page_bytes"] = double(page.size());
}

void BM_Mixed(benchmark::State& s) {
    // The argument is in thousands of bytes: Arg(50) gives a 50,000-byte page.
    run(s, mixedPage(size_t(s.range(0)) * 1000));
}

void BM_ResultPage(benchmark::State& s) {
    run(s, resultPage());
}
void BM_ArticlePage(benchmark::State& s) {
    run(s, articlePage());
}
void BM_BoardPage(benchmark::State& s) {
    run(s, boardPage());
}
void BM_AttachmentPage(benchmark::State& s) {
    run(s, attachmentPage());
}

BENCHMARK(BM_ResultPage);
BENCHMARK(BM_ArticlePage);
BENCHMARK(BM_BoardPage);
BENCHMARK(BM_AttachmentPage);
// Mixed pages of 50 KB, 200 KB and 1 MB.
BENCHMARK(BM_Mixed)->Arg(50)->Arg(200)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
