#include "http/LinkExtractor.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "http/ByteBits.h"
#include "platform/Ascii.h"

namespace {

using platform::startsWithFolded;

enum CharClass : unsigned char {
    kBlank = 1,       // space, tab, LF, CR
    kNameStop = 2,    // ends a tag name: a blank, '>' or '<'
    kLetter = 4,      // ASCII letter
    kAttrStop = 8,    // ends an attribute name: a blank or '='
    kValueStop = 16,  // ends an unquoted value: a blank
    kTagEnd = 32,     // the tag's closing '>'
};

constexpr auto kClasses = [] {
    struct Table {
        unsigned char c[256] = {};
    } t;
    for (unsigned char ch : {' ', '\t', '\n', '\r'}) {
        t.c[ch] |= kBlank | kNameStop | kAttrStop | kValueStop;
    }
    t.c[static_cast<unsigned char>('>')] |= kNameStop | kTagEnd;
    t.c[static_cast<unsigned char>('<')] |= kNameStop;
    t.c[static_cast<unsigned char>('=')] |= kAttrStop;
    for (int ch = 'a'; ch <= 'z'; ++ch) {
        t.c[ch] |= kLetter;
        t.c[ch - 'a' + 'A'] |= kLetter;
    }
    return t;
}();

inline bool is(char c, CharClass k) {
    return kClasses.c[static_cast<unsigned char>(c)] & k;
}

enum class TagKind { kNone, kLink, kFrame, kScript, kBody, kBodyEnd };

struct HtmlTag {
    std::string_view name;
    TagKind kind;
};

// A name belongs to the first row it begins with (case folded): "area" is a link tag.
constexpr HtmlTag kHtmlTags[] = {
    {"a", TagKind::kLink},    {"frame", TagKind::kFrame},   {"script", TagKind::kScript},
    {"body", TagKind::kBody}, {"/body", TagKind::kBodyEnd},
};

TagKind tagKind(std::string_view name) {
    // Only link and script tags change what is collected, and of the rows only "a" begins
    // with 'a' and only "script" with 's': the first byte settles all but "script".
    if (name.empty()) {
        return TagKind::kNone;
    }
    switch (name[0]) {
        case 'a':
        case 'A':
            return TagKind::kLink;
        case 's':
        case 'S':
            return startsWithFolded(name, "script") ? TagKind::kScript : TagKind::kNone;
        default:
            break;
    }
    for (const HtmlTag& row : kHtmlTags) {
        if (startsWithFolded(name, row.name)) {
            return row.kind;
        }
    }
    return TagKind::kNone;
}

// The first c in [p, end), or end. Markup is dense: most searches end within a few dozen
// bytes, where two inline 16-byte looks beat a library call; longer runs (text, scripts)
// go to memchr.
inline const char* findChar(const char* p, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int look = 0; look < 2 && end - p >= 16; ++look, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) {
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
    }
#endif
    const void* hit = std::memchr(p, c, end - p);
    return hit ? static_cast<const char*>(hit) : end;
}

// The tag name at p begins with 'a' (a link tag) or with "script", ignoring case: the only
// names whose tags are read further.
inline bool startsLinkOrScript(const char* p, const char* end) {
    const char first = static_cast<char>(*p | 0x20);
    return first == 'a' ||
           (first == 's' && startsWithFolded(std::string_view(p, end - p), "script"));
}

// The end of the tag name at p: a blank or close, the tag's '>', with no '<' before it.
inline const char* linkNameEnd(const char* p, const char* close) {
    while (p < close && !is(*p, kBlank)) {
        ++p;
    }
    return p;
}

// The tag whose name is at p is read no further: it does not startsLinkOrScript, and no '!'
// (a comment, or a declaration left to the general reading) begins it.
inline bool collectsNothing(const char* p, const char* end) {
    return *p != '!' && !startsLinkOrScript(p, end);
}

// The first a or b in [p, end), or end: the end of a quoted value (long in the links of
// result pages).
inline const char* findEither(const char* p, const char* end, char a, char b) {
#if defined(__SSE2__)
    const __m128i wantedA = _mm_set1_epi8(a);
    const __m128i wantedB = _mm_set1_epi8(b);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, wantedA), _mm_cmpeq_epi8(bytes, wantedB));
        if (int hits = _mm_movemask_epi8(hit)) {
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
    }
#endif
    while (p < end && *p != a && *p != b) {
        ++p;
    }
    return p;
}

// p is at the end of the opening tag's name. Returns the byte after the "</script>" that ends
// the content, after a '<' met before the opening tag's '>' (nothing skipped), or end.
const char* skipScript(const char* p, const char* end) {
    while (p < end && *p != '>' && *p != '<') {
        ++p;
    }
    if (p == end) {
        return end;
    }
    if (*p == '<') {
        return p + 1;
    }
    ++p;
    for (;;) {
        p = findChar(p, end, '<');
        if (end - p < 2) {
            return end;
        }
        if (p[1] != '/') {
            ++p;
            continue;
        }
        const char* letters = p + 2;
        const char* lettersEnd = letters;
        while (lettersEnd < end && is(*lettersEnd, kLetter)) {
            ++lettersEnd;
        }
        // "</script >" with a blank does not end the script.
        if (tagKind(std::string_view(letters, lettersEnd - letters)) == TagKind::kScript &&
            lettersEnd < end && *lettersEnd == '>') {
            return lettersEnd + 1;
        }
        p = lettersEnd > letters ? lettersEnd : p + 2;
    }
}

// Where '<' and '>' lie in the page, read one 64-byte block at a time, a bit a byte. Most
// tags collect nothing and most text between tags is short: the end of such a tag and the
// next tag's '<' are then bit scans in a block already read, not two searches each.
class MarkScanner {
public:
    MarkScanner(const char* data, const char* end) : m_data(data), m_size(size_t(end - data)) {}

    // The first '<' in [p, end) whose tag the caller reads, or end. p is in text. Passed over
    // here are the many tags that collect nothing and hold no '<', and the link tags that hold
    // no '<', handed to readLink(name, close) with their '>'; it returns false to end the scan.
    template <typename ReadLink>
    const char* nextTag(const char* p, ReadLink&& readLink) {
        const char* const end = m_data + m_size;
        if (p >= end) {
            return end;
        }
        size_t base = size_t(p - m_data) & ~size_t{63};
        if (base != m_base) {
            load(base);
        }
        uint64_t after = ~uint64_t{0} << (size_t(p - m_data) & 63);
        for (;;) {
            uint64_t lt = m_lt & after;
            while (lt == 0) {
                base += 64;
                if (base >= m_size) {
                    return end;
                }
                load(base);
                lt = m_lt;
            }
            const unsigned i = unsigned(__builtin_ctzll(lt));
            const char* tag = m_data + base + i;
            if (end - tag < 2) {
                return tag;
            }
            bool link = false;
            if (!collectsNothing(tag + 1, end)) {
                if ((tag[1] | 0x20) != 'a') {
                    return tag;
                }
                link = true;
            }
            // The bits above i; none when i is 63.
            uint64_t marks = (m_lt | m_gt) & ~((uint64_t{2} << i) - 1);
            while (marks == 0) {
                base += 64;
                if (base >= m_size) {
                    return tag;
                }
                load(base);
                marks = m_lt | m_gt;
            }
            const unsigned k = unsigned(__builtin_ctzll(marks));
            if ((m_gt >> k & 1) == 0) {
                return tag;
            }
            if (__builtin_expect(link, 0) && !readLink(tag + 1, m_data + base + k)) {
                return end;
            }
            after = ~((uint64_t{2} << k) - 1);
        }
    }

private:
    void load(size_t base) {
        m_base = base;
        const char* p = m_data + base;
        // The last block is read from a copy padded with zeros, which mark nothing.
        char tail[64];
        if (m_size - base < 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, p, m_size - base);
            p = tail;
        }
        m_lt = byteBits64(p, '<');
        m_gt = byteBits64(p, '>');
    }

    const char* m_data;
    size_t m_size;
    size_t m_base = ~size_t{0};  // offset of the block the bits are of
    uint64_t m_lt = 0;
    uint64_t m_gt = 0;
};

}  // namespace

bool LinkExtractor::extract(const char* data, size_t size) {
    state = 0;
    m_found = 0;
    if (maxLinks == 0) {
        links.clear();
        return true;
    }
    MarkScanner marks(data, data + size);
    const char* p = data;
    const char* const end = data + size;
    // The state in a register; the member is written once, at the end.
    int32_t at = 0;
    while (p < end) {
        if (at == 0) {
            p = marks.nextTag(p, [this, end](const char* name, const char* close) {
                return readLinkAttributes<true>(linkNameEnd(name, close), close, end);
            });
            if (p < end) {
                at = 1;
                ++p;
            }
        } else if (at == 1) {
            if (*p == '!' && end - p >= 3 && p[1] == '-' && p[2] == '-') {
                at = 2;
                p += 3;
            } else if (startsLinkOrScript(p, end)) {
                const Step step = readTag(p, end);
                p = step.p;
                at = step.state;
            } else {
                const Step step = skipOtherTag(p, end);
                p = step.p;
                at = step.state;
            }
        } else {
            // Inside a comment: only "-->" ends it.
            const char* dash = findChar(p, end, '-');
            if (end - dash >= 3 && std::memcmp(dash, "-->", 3) == 0) {
                at = 0;
                p = dash + 3;
            } else {
                p = dash < end ? dash + 1 : end;
            }
        }
    }
    state = at;
    links.resize(m_found);
    return true;
}

void LinkExtractor::addLink(const char* value, const char* valueEnd) {
    // The strings of the last scan are written over: a crawl scans page after page with one
    // extractor, and most links fit in the buffer of the last page's link at their place.
    // A buffer much larger than a link is not kept for it.
    constexpr size_t kMaxKept = 1024;
    if (m_found == links.size()) {
        links.emplace_back(value, valueEnd);
    } else if (links[m_found].capacity() <= kMaxKept) {
        links[m_found].assign(value, valueEnd);
    } else {
        std::string(value, valueEnd).swap(links[m_found]);
    }
    ++m_found;
}

// p is just after the '<', at a name that begins with 'a' or "script".
LinkExtractor::Step LinkExtractor::readTag(const char* p, const char* end) {
    const char* nameEnd = p;
    while (nameEnd < end && !is(*nameEnd, kNameStop)) {
        ++nameEnd;
    }
    if (nameEnd == end) {
        return {end, 1};
    }
    if (*nameEnd == '<') {
        // The '<' opens the next tag.
        return {nameEnd + 1, 1};
    }
    if (tagKind(std::string_view(p, nameEnd - p)) == TagKind::kLink) {
        const char* close = findChar(nameEnd, end, '>');
        const bool more = close < end ? readLinkAttributes<true>(nameEnd, close, end)
                                      : readLinkAttributes<false>(nameEnd, end, end);
        return {more && close < end ? close + 1 : end, 0};
    }
    return {skipScript(nameEnd, end), 0};
}

// A tag that collects nothing, read in one search: the first '<' or '>' from p. A '>' with
// no '<' before it closes the tag whatever the name was; a '<' is either inside the name (the
// name has no blank before it: it opens the next tag) or past the name's blank, inside the
// tag, which then ends at the next '>'.
LinkExtractor::Step LinkExtractor::skipOtherTag(const char* p, const char* end) {
    const char* mark = findEither(p, end, '<', '>');
    if (mark < end && *mark == '>') {
        return {mark + 1, 0};
    }
    const char* blank = p;
    while (blank < mark && !is(*blank, kBlank)) {
        ++blank;
    }
    if (mark == end) {
        // The data ends in the name (state stays 1) or in the tag.
        return {end, blank < mark ? 0 : 1};
    }
    if (blank == mark) {
        // The '<' opens the next tag.
        return {mark + 1, 1};
    }
    const char* close = findChar(mark, end, '>');
    return {close < end ? close + 1 : end, 0};
}

// Reads the attributes from p up to close, the tag's '>' (the first '>' after the name, also
// inside a quoted value), or end if the page ends first, and keeps the first non-empty href
// value. Returns false once links are at the limit. With kClosed, *close is that '>': it stops
// every loop, which then need no bound check.
template <bool kClosed>
bool LinkExtractor::readLinkAttributes(const char* p, const char* close, const char* end) {
    auto inTag = [close](const char* at) { return kClosed || at < close; };
    while (p < close) {
        while (inTag(p) && is(*p, kBlank)) {
            ++p;
        }
        const char* name = p;
        while (inTag(p) && !is(*p, CharClass(kAttrStop | kTagEnd))) {
            ++p;
        }
        // "hreflang" counts as href too: a prefix match, as in the tag names.
        bool isHref = startsWithFolded(std::string_view(name, p - name), "href");
        while (inTag(p) && is(*p, kAttrStop)) {
            ++p;
        }
        if (p == close) {
            break;
        }
        const char* value;
        const char* valueEnd;
        if (*p == '"' || *p == '\'') {
            char quote = *p;
            value = ++p;
            // Reads on past close, never past end.
            p = findEither(p, end, quote, '>');
            valueEnd = p;
            if (p < close) {
                ++p;
            }
        } else {
            value = p;
            while (inTag(p) && !is(*p, CharClass(kValueStop | kTagEnd))) {
                ++p;
            }
            valueEnd = p;
        }
        if (isHref) {
            // Only the first href counts, empty or not.
            if (valueEnd > value) {
                addLink(value, valueEnd);
                return m_found < maxLinks;
            }
            break;
        }
    }
    return true;
}
