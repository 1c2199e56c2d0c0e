#include "websearch/WebSources.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "websearch/HttpSocketThread.h"
#include "websearch/WebConfig.h"

namespace trawlix {

namespace {

// A source's body between its set-up and its end. Whatever goes wrong in it (an option
// that cannot be applied, a semaphore that cannot be made, memory), the source still
// frees what it made and tells the dialog that it has ended.
int32_t runSource(SearchSink* sink, WebSource source, const std::function<void()>& body) {
    try {
        body();
    } catch (const Argv::Exception&) {
    } catch (const QManager::QException&) {
    } catch (...) {
    }
    sink->finish(source);
    return 0;
}

std::string utf8ToAnsi(const std::string& utf8) {
    return platform::utf8ToAnsi(utf8);
}

// Only the XML answers are fetched here; they are held to the feed limit, since their parse
// tree is many times their size. The client's own limit is back for whatever follows.
bool fetchBody(http::HttpClient& client, const std::string& url) {
    const size_t pageLimit = client.parser.bodyLimit;
    client.parser.bodyLimit = kFeedBodyLimit;
    const bool fetched = client.fetch(http::Url(url)) && !client.parser.body.empty();
    client.parser.bodyLimit = pageLimit;
    return fetched;
}

}  // namespace

void readFormSiteResults(http::HttpClient& client, SearchSink* sink, const FormSiteRow& row,
                         const std::string& term) {
    const WebConfig config = webConfig();
    const std::string& host = config.formSiteHost;
    if (!fetchBody(client, serviceOrigin(config.formSiteScheme, host) + row.pathPrefix +
                               encodeTerm(term, TermPlace::kQuery))) {
        return;
    }
    for (const WebFind& find : readFormSiteItems(client.parser.body, row, host)) {
        sink->addResult(find);
    }
}

void runCrawl(WebSourceSetup& setup, SearchSink* sink, const std::function<bool()>& keepGoing) {
    const CrawlerArgv& o = setup.options;
    HttpSocketThread worker(o.output, *setup.workSem, *setup.cycleSem, setup.guard.get(), o.timeout,
                            setup.cookieJar.get(), setup.hostCache.get(), sink, o.filetype,
                            o.searchtext);
    worker.setTransportClock(setup.crawlClock);
    if (!worker.start()) {
        return;
    }
    setup.workSem->release();
    platform::sleepMs(1);
    // The wait is bounded so that a worker that ended without a last signal, or a stop,
    // is seen within a step.
    while (keepGoing()) {
        if (setup.cycleSem->wait(100)) {
            if (crawlDrained(*setup.guard)) {
                break;
            }
            platform::sleepMs(1);
        } else if (!worker.isRunning()) {
            break;
        }
    }
    // worker's destructor stops it after the cycle in progress and waits for it.
}

int32_t runEngineSource(SearchSink* sink) {
    return runSource(sink, WebSource::kEngine, [sink] {
        const std::string term = sink->searchTerm();
        const WebConfig config = webConfig();
        const SearchText text = prepareSearchText(
            sink, engineUrlTemplate(serviceOrigin(config.engineScheme, config.engineHost)),
            TermPlace::kQuery);
        WebSourceSetup setup;
        setup.open(webSourceOptions(text.s, text.u));
        readFormSiteResults(*setup.client, sink, kFreeForms, term);
        if (setup.queue) {
            runCrawl(setup, sink, [sink] { return sink->isRunning(WebSource::kEngine); });
        }
    });
}

int32_t runFormSource(SearchSink* sink) {
    return runSource(sink, WebSource::kForm, [sink] {
        // The form site is asked a little after the other sources; Stop does not shorten it.
        platform::sleepMs(webConfig().formWaitMs);
        const std::string term = sink->searchTerm();
        WebSourceSetup setup;
        setup.open(formSourceOptions());
        readFormSiteResults(*setup.client, sink, kCertifiedForms, term);
    });
}

int32_t runTorrentSource(SearchSink* sink) {
    return runSource(sink, WebSource::kTorrent, [sink] {
        const std::string term = sink->searchTerm();
        const WebConfig config = webConfig();
        const std::string urlTemplate =
            torrentUrlTemplate(serviceOrigin(config.torrentScheme, config.torrentHost));
        const SearchText text = prepareSearchText(sink, urlTemplate, TermPlace::kPath);
        WebSourceSetup setup;
        setup.open(webSourceOptions(text.s, text.u));
        // The feed itself is asked for the term as UTF-8.
        const std::string url =
            withTerm(urlTemplate, encodeTerm(platform::ansiToUtf8(term), TermPlace::kPath));
        if (!fetchBody(*setup.client, url)) {
            return;
        }
        for (const WebFind& find :
             readTorrentFeed(setup.client->parser.body, utf8ToAnsi, config.formSiteHost)) {
            sink->addResult(find);
        }
    });
}

}  // namespace trawlix
