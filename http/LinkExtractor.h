// A small, forgiving HTML scanner for the crawler: walks a page's bytes once, skips comments
// and script content, and collects in document order the links a browser follows: the href of
// every tag whose name begins with "a", and the src of every frame and iframe. Tags and
// attributes are read as a browser's tokenizer reads them; values come out as UTF-8 text with
// their character references decoded. It never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "http/PageCharset.h"

namespace http {

class LinkExtractor {
public:
    // Replaces links and baseHref with those of the page, whose bytes are in charset; always
    // true.
    bool extract(const char* data, size_t size, PageCharset charset = PageCharset::kUtf8);

    // Non-empty, in document order, duplicates kept.
    std::vector<std::string> links;
    // The href of the page's first <base> that has one, decoded as the links are: the base of
    // the page's relative links. Empty when there is none.
    std::string baseHref;
    // The scan stops once links holds this many: a caller that only needs to know whether a
    // page has "many" links does not pay for millions of them.
    size_t maxLinks = std::numeric_limits<size_t>::max();
    // Where the page ended: 0 in text or in a tag's attributes, 1 just after a '<' or in a
    // tag's name, 2 inside a comment. Kept from the original layout; nothing reads it.
    int32_t state = 0;
};

}  // namespace http
