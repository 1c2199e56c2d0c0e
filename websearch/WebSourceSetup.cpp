/*
 * Builds and tears down what one web source runs on. open applies the options, then makes the
 * semaphores, queue, guard and HTTP client that depend on them. close frees them in reverse, the
 * client before the cookie jar and host cache it was given. The free functions build the option
 * lists and the term-filled seed URLs.
 */
#include "websearch/WebSourceSetup.h"

#include "platform/Text.h"
#include "websearch/WebConfig.h"

namespace trawlix {

WebSourceSetup::WebSourceSetup() = default;

WebSourceSetup::~WebSourceSetup() {
    close();
}

void WebSourceSetup::open(const std::vector<std::string>& optionList) {
    for (const std::string& option : optionList) {
        options.apply(option);
    }
    // Made after the options, since their second argument is the applied sock value.
    workSem = std::make_unique<platform::Semaphore>(0, options.sock);
    cycleSem = std::make_unique<platform::Semaphore>(0, options.sock);
    if (!workSem->isValid() || !cycleSem->isValid()) {
        throw Kestrin::SyncException(kErrorSemaphore);
    }
    if (options.queueKind == 0) {
        queue = std::make_unique<BfsQ>(options.qlimit, options.seed);
    }
    // The queue may be null here when queueKind is not 0; crawlDrained treats a null queue as
    // empty.
    guard = std::make_unique<QueueGuard>();
    guard->queue = queue.get();
    cookieJar = std::make_unique<http::CookieJar>();
    hostCache = std::make_unique<http::HostCache>();
    client = std::make_unique<http::HttpClient>(cookieJar.get(), hostCache.get(), options.timeout);
}

void WebSourceSetup::close() {
    client.reset();
    hostCache.reset();
    cookieJar.reset();
    // The guard goes before the queue it points at.
    guard.reset();
    queue.reset();
    cycleSem.reset();
    workSem.reset();
}

std::vector<std::string> formSourceOptions() {
    // "-searchtext:문서" in code page 949.
    return {"-qlimit:100000",
            "-timeout:2",
            "-sock:1",
            "-seed:",
            "-output:",
            "-filetype:.doc",
            "-searchtext:\xB9\xAE\xBC\xAD"};
}

std::vector<std::string> webSourceOptions(const std::string& s, const std::string& u) {
    return {"-qlimit:100000",
            "-timeout:2",
            "-sock:1",
            "-seed:" + u,
            "-output:" + webOutputDir(),
            std::string("-filetype:.") + "doc",
            "-searchtext:" + s};
}

SearchText prepareSearchText(SearchSink* sink, const std::string& urlTemplate, TermPlace place) {
    const std::string text = platform::toAnsi(sink->editText());
    SearchText out;
    // s keeps the raw text with blanks as '+', while u gets it encoded: "a b&c" gives s "a+b&c"
    // and, in the query place, the term "a+b%26c".
    out.s = text;
    for (char& c : out.s) {
        if (c == ' ') {
            c = '+';
        }
    }
    out.u = withTerm(urlTemplate, encodeTerm(text, place, true));
    return out;
}

std::string withTerm(const std::string& urlTemplate, const std::string& encodedTerm) {
    std::string url = urlTemplate;
    // Only the first "%s" is replaced; a template without one comes back unchanged.
    const size_t at = url.find("%s");
    if (at != std::string::npos) {
        url.replace(at, 2, encodedTerm);
    }
    return url;
}

std::string engineUrlTemplate(const std::string& engineOrigin) {
    return engineOrigin +
           "/search?q=%s&hl=ko&newwindow=1&biw=1920&bih=914&prmd=imvnsulaz&ei="
           "Qm7dLw2RpXt9HsYc4KjNbA&sa=N&start=0";
}

std::string torrentUrlTemplate(const std::string& torrentOrigin) {
    return torrentOrigin + "/search/all/%s/c/d/1/?fmt=rss";
}

}  // namespace trawlix
