// What one web source owns for its whole run: the applied crawl options, the two crawl
// semaphores, the breadth-first queue and its guard, a cookie jar, a host cache and one
// HTTP client. Nothing carries over from one source run to the next.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "http/CookieJar.h"
#include "http/HostCache.h"
#include "http/HttpClient.h"
#include "platform/Sync.h"
#include "websearch/BfsQ.h"
#include "websearch/CrawlerArgv.h"
#include "websearch/KestrinThread.h"
#include "websearch/QueueGuard.h"
#include "websearch/SearchSink.h"
#include "websearch/TermEncoding.h"

namespace trawlix {

inline constexpr const char* kErrorSemaphore = "fail to create semaphore";

class WebSourceSetup {
public:
    WebSourceSetup();
    ~WebSourceSetup();
    WebSourceSetup(const WebSourceSetup&) = delete;
    WebSourceSetup& operator=(const WebSourceSetup&) = delete;

    // Applies the options in order and makes everything else; raises Argv::Exception or
    // Kestrin::SyncException (what was made so far is freed by close or the destructor).
    void open(const std::vector<std::string>& optionList);
    // Frees everything open made; never fails.
    void close();

    CrawlerArgv options;
    std::unique_ptr<platform::Semaphore> workSem;
    std::unique_ptr<platform::Semaphore> cycleSem;
    std::unique_ptr<BfsQ> queue;  // none unless queueKind is 0
    std::unique_ptr<QueueGuard> guard;
    std::unique_ptr<http::CookieJar> cookieJar;
    std::unique_ptr<http::HostCache> hostCache;
    std::unique_ptr<http::HttpClient> client;
    // What the crawl worker's fetches wait on; tests put in their own.
    http::TransportClock* crawlClock = &http::realTransportClock();
};

// The option list of the form-site source.
std::vector<std::string> formSourceOptions();
// The option list of the engine and torrent sources, for search text s and seed u.
std::vector<std::string> webSourceOptions(const std::string& s, const std::string& u);

struct SearchText {
    std::string s;  // the search box text with every blank turned into '+'
    std::string u;  // the URL template with the text put into its one "%s"
};

// The engine's and the torrent index's text preparation, from the search box's text as it
// is now. The text goes into u encoded for its place, so the server receives it exactly.
SearchText prepareSearchText(SearchSink* sink, const std::string& urlTemplate, TermPlace place);
// urlTemplate with its one "%s" replaced by the term, encoded already for its place.
std::string withTerm(const std::string& urlTemplate, const std::string& encodedTerm);

// The engine's result-page template and the torrent feed's seed template, for a host.
std::string engineUrlTemplate(const std::string& engineOrigin);
std::string torrentUrlTemplate(const std::string& torrentOrigin);

}  // namespace trawlix
