// trawlix-crawl: the web crawl on its own, for scripting and for checking it. Arguments
// are crawl option strings (-name:value); one worker crawls breadth-first from the seed,
// paced as the search-engine source paces it, until the queue runs dry, Ctrl-C or a failed
// write to standard output. Each document found is one line on standard output (target,
// name, type, location; tabs; UTF-8); the web status line and each failed fetch go to
// standard error. --help prints the options.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "http/Transport.h"
#include "platform/Text.h"
#include "websearch/HttpSocketThread.h"
#include "websearch/SearchSink.h"
#include "websearch/WebSources.h"

namespace {

std::string printable(std::string_view field);

// The status a shell gives a program ended by Ctrl-C (128 + SIGINT).
constexpr int kExitInterrupted = 130;
// Standard output went away (a closed pipe, a full disk): the crawl is of no use any more.
constexpr int kExitOutputFailed = 1;
// An argument error.
constexpr int kExitArguments = 2;
// The seed itself could not be fetched: nothing was crawled, which a site without
// documents would not tell apart.
constexpr int kExitSeedFailed = 3;

// The tool's own pacing values, those of the engine source; the caller's options override
// them.
const char* const kToolDefaults[] = {"-qlimit:100000", "-timeout:2", "-sock:1"};

void printHelp() {
    const std::string seed = trawlix::CrawlerArgv().seed.compose(http::kPartAll);
    std::printf(
        "usage: trawlix-crawl [-name:value]...\n"
        "Crawls the web breadth-first from a seed page, three links deep, and prints each\n"
        "document found (a URL whose path holds .doc .hwp .ppt .xls .zip .rar .alz .txt .pdf\n"
        "or .torrent) as one line on standard output: target, name, type and host,\n"
        "tab-separated, in UTF-8. The page being fetched and each failed fetch (its URL\n"
        "and the reason) go to standard error.\n"
        "\n"
        "Options, applied in order (a later one wins); a name may be given in any case\n"
        "and may be followed by more letters (-SEED:, -seeds: both mean -seed:):\n"
        "  -seed:URL         the page the crawl starts from; without a scheme, http:// is\n"
        "                    put in front; https:// crawls over TLS (the certificate is\n"
        "                    checked). Default: %s\n"
        "  -qlimit:N         a fetched page's links are queued only while at most N URLs\n"
        "                    wait (a negative N: always). Default: 100000\n"
        "  -sock:N           how many crawl cycles may be signalled ahead, at least 1; the\n"
        "                    crawl has one worker, so this changes little. Default: 1\n"
        "  -timeout:S        seconds; accepted and kept, but the waits of a fetch are\n"
        "                    fixed: 2 s to connect, 3 s without data, 60 s in all.\n"
        "                    Default: 2\n"
        "  -output:DIR       a directory, made (one level) when missing; nothing is\n"
        "                    written there. Default: none\n"
        "  -filetype:TEXT    accepted and kept; the document test does not consult it\n"
        "  -searchtext:TEXT  accepted and kept; the document test does not consult it\n"
        "  -sort:VALUE       accepted; no effect\n"
        "  -h, --help        print this and exit\n"
        "\n"
        "Exit status: 0 when the crawl ran dry; 1 when standard output failed; 2 for an\n"
        "argument error; 3 when the seed could not be fetched; 130 after Ctrl-C, which\n"
        "ends the crawl after the fetch in progress.\n",
        printable(seed).c_str());
}

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    g_interrupted = 1;
}

// A field as the console shows it: targets are ASCII and the torrent feed's fields arrive in
// UTF-8, and go out unchanged; anything else is code page 949 text, converted.
std::string printable(std::string_view field) {
    return platform::isUtf8(field) ? std::string(field) : platform::ansiToUtf8(field);
}

class ConsoleSink : public trawlix::SearchSink {
public:
    void addResult(const trawlix::WebFind& find) override {
        if (outputFailed()) {
            return;
        }
        const std::string line = printable(find.target) + "\t" + printable(find.name) + "\t" +
                                 printable(find.type) + "\t" + printable(find.location) + "\n";
        // Checked at once, so that a reader that has gone stops the crawl.
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fflush(stdout) != 0) {
            m_outputFailed = true;
        }
    }
    void setWebStatus(const std::string& text) override {
        if (outputFailed()) {
            return;
        }
        const std::string_view prefix = trawlix::kWebStatusPrefix;
        const std::string shown = text.compare(0, prefix.size(), prefix) == 0
                                      ? platform::ansiToUtf8(prefix) +
                                            printable(std::string_view(text).substr(prefix.size()))
                                      : printable(text);
        std::fputs((shown + "\n").c_str(), stderr);
    }
    bool isRunning(trawlix::WebSource) override { return keepGoing(); }
    void finish(trawlix::WebSource) override {}
    std::string searchTerm() override { return {}; }
    std::u16string editText() override { return {}; }
    void fetchFailed(const std::string& url, const std::string& errorText) override {
        if (url == m_seed) {
            m_seedFailed = true;
        }
        if (!outputFailed()) {
            // The client gives no text for a connect that was refused or not answered in
            // time; its failure is still a failure to connect.
            const std::string reason = errorText.empty() ? http::kErrorConnect : errorText;
            std::fputs(
                ("fetch failed: " + printable(url) + ": " + printable(reason) + "\n").c_str(),
                stderr);
        }
    }

    bool outputFailed() const { return m_outputFailed; }
    bool seedFailed() const { return m_seedFailed; }
    bool keepGoing() const { return g_interrupted == 0 && !outputFailed(); }
    void setSeed(const std::string& seed) { m_seed = seed; }

private:
    // Written by the crawl worker, read by main.
    std::atomic<bool> m_outputFailed{false};
    std::atomic<bool> m_seedFailed{false};
    std::string m_seed;  // set before the crawl starts
};

bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is seen as a failed write, not as a signal that ends the program
    // with nothing said.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, onInterrupt);
    for (int i = 1; i < argc; ++i) {
        if (isHelp(argv[i])) {
            printHelp();
            return std::fflush(stdout) == 0 ? 0 : kExitOutputFailed;
        }
    }
    std::vector<std::string> options(std::begin(kToolDefaults), std::end(kToolDefaults));
    for (int i = 1; i < argc; ++i) {
        options.emplace_back(argv[i]);
    }
    trawlix::WebSourceSetup setup;
    try {
        setup.open(options);
    } catch (const trawlix::Argv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return kExitArguments;
    } catch (const trawlix::Kestrin::SyncException& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return kExitArguments;
    }
    ConsoleSink sink;
    sink.setSeed(setup.options.seed.compose(http::kPartAll));
    if (setup.queue) {
        trawlix::runCrawl(setup, &sink, [&sink] { return sink.keepGoing(); });
    }
    if (g_interrupted != 0) {
        return kExitInterrupted;
    }
    if (sink.outputFailed()) {
        return kExitOutputFailed;
    }
    return sink.seedFailed() ? kExitSeedFailed : 0;
}
