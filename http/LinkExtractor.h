// A small, forgiving HTML scanner for the crawler: walks a page's bytes once, skips comments
// and script content, and collects the href value of every tag whose name begins with "a",
// in document order. It never fails and decodes nothing (character references, character
// sets and %-escapes stay as written).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class LinkExtractor {
public:
    // Replaces links with those of the page; always true.
    bool extract(const char* data, size_t size);

    std::vector<std::string> links;
    // The scan stops once links holds this many: a caller that only needs to know whether a
    // page has "many" links does not pay for millions of them.
    size_t maxLinks = std::numeric_limits<size_t>::max();
    // 0 in text, 1 just after a '<', 2 inside a comment.
    int32_t state = 0;

private:
    // Where a reader leaves the walk: the next byte, and the state there.
    struct Step {
        const char* p;
        int32_t state;
    };
    // Each tag reader starts at its first byte and returns where the walk goes on.
    Step readTag(const char* p, const char* end);
    static Step skipOtherTag(const char* p, const char* end);
    // False once links are at the limit.
    template <bool kClosed>
    bool readLinkAttributes(const char* p, const char* close, const char* end);
    void addLink(const char* value, const char* valueEnd);

    // Links found so far in this scan; until its end links may hold more, left from the last.
    size_t m_found = 0;
};
