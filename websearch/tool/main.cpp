// trawlix-crawl: the web crawl on its own, for scripting and for checking it. Arguments
// are crawl option strings (-name:value); one worker crawls breadth-first from the seed,
// paced as the search-engine source paces it, until the queue runs dry (status 0), Ctrl-C
// (status 130) or a failed write to standard output (status 1, nothing more printed).
// Each document found is one line on standard output (target, name, type, location;
// tabs; UTF-8); the web status line goes to standard error.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "websearch/HttpSocketThread.h"
#include "websearch/SearchSink.h"
#include "websearch/WebSources.h"

namespace {

// The status a shell gives a program ended by Ctrl-C (128 + SIGINT).
constexpr int kExitInterrupted = 130;
// Standard output went away (a closed pipe, a full disk): the crawl is of no use any more.
constexpr int kExitOutputFailed = 1;

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    g_interrupted = 1;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing
// above U+10FFFF.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (s.size() - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// A field as the console shows it: a URL's raw UTF-8 bytes are what was fetched and go
// out unchanged; anything else is code page 949 text, converted.
std::string printable(std::string_view field) {
    return isUtf8(field) ? std::string(field) : platform::ansiToUtf8(field);
}

class ConsoleSink : public SearchSink {
public:
    void addResult(const WebFind& find) override {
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
        const std::string_view prefix = kWebStatusPrefix;
        const std::string shown = text.compare(0, prefix.size(), prefix) == 0
                                      ? platform::ansiToUtf8(prefix) +
                                            printable(std::string_view(text).substr(prefix.size()))
                                      : printable(text);
        std::fputs((shown + "\n").c_str(), stderr);
    }
    bool isRunning(WebSource) override { return keepGoing(); }
    void finish(WebSource) override {}
    std::string searchTerm() override { return {}; }
    std::u16string editText() override { return {}; }

    bool outputFailed() const { return m_outputFailed; }
    bool keepGoing() const { return g_interrupted == 0 && !outputFailed(); }

private:
    std::atomic<bool> m_outputFailed{false};  // written by the crawl worker, read by main
};

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is seen as a failed write, not as a signal that ends the program
    // with nothing said.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, onInterrupt);
    // The engine source's pacing values first; the caller's options override them.
    std::vector<std::string> options = {"-qlimit:100000", "-timeout:2", "-sock:1"};
    for (int i = 1; i < argc; ++i) {
        options.emplace_back(argv[i]);
    }
    WebSourceSetup setup;
    try {
        setup.open(options);
    } catch (const Argv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return 2;
    } catch (const Kestrin::SyncException& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return 2;
    }
    ConsoleSink sink;
    if (setup.queue) {
        runCrawl(setup, &sink, [&sink] { return sink.keepGoing(); });
    }
    if (g_interrupted != 0) {
        return kExitInterrupted;
    }
    return sink.outputFailed() ? kExitOutputFailed : 0;
}
