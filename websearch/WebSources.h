// The three web sources and the two steps they share: the paced crawl of the engine
// source (also run on its own by trawlix-crawl) and the form-site request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "http/HttpClient.h"
#include "websearch/FeedReaders.h"
#include "websearch/SearchSink.h"
#include "websearch/WebSourceSetup.h"

namespace trawlix {

// Runs one crawl worker over the set-up's queue, paced cycle by cycle, until the crawl has
// run dry or keepGoing turns false; returns when the worker has ended.
void runCrawl(WebSourceSetup& setup, SearchSink* sink, const std::function<bool()>& keepGoing);

// Fetches one form-site search for term and publishes its items.
void readFormSiteResults(http::HttpClient& client, SearchSink* sink, const FormSiteRow& row,
                         const std::string& term);

// The three web sources, each a whole thread body: set-up, requests, teardown, and the
// end of the source (flag cleared, the dialog told) in every case. They return 0.
int32_t runEngineSource(SearchSink* sink);
int32_t runFormSource(SearchSink* sink);
int32_t runTorrentSource(SearchSink* sink);

}  // namespace trawlix
