#include "http/LinkExtractor.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace

bool LinkExtractor::extract(const char* data, size_t size) {
    links.clear();
    state = 0;
    if (maxLinks == 0) {
        return true;
    }
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        if (state == 0) {
            p = findChar(p, end, '<');
            if (p < end) {
                state = 1;
                ++p;
            }
        } else if (state == 1) {
            if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
                state = 2;
                p += 3;
            } else {
                p = readTag(p, end);
            }
        } else {
            // Inside a comment: only "-->" ends it.
            const char* dash = findChar(p, end, '-');
            if (end - dash >= 3 && std::memcmp(dash, "-->", 3) == 0) {
                state = 0;
                p = dash + 3;
            } else {
                p = dash < end ? dash + 1 : end;
            }
        }
    }
    return true;
}

// p is just after the '<'.
const char* LinkExtractor::readTag(const char* p, const char* end) {
    if (p < end && !startsLinkOrScript(p, end)) {
        return skipOtherTag(p, end);
    }
    const char* nameEnd = p;
    while (nameEnd < end && !is(*nameEnd, kNameStop)) {
        ++nameEnd;
    }
    if (nameEnd == end) {
        return end;
    }
    if (*nameEnd == '<') {
        // The '<' opens the next tag; state stays 1.
        return nameEnd + 1;
    }
    TagKind kind = tagKind(std::string_view(p, nameEnd - p));
    state = 0;
    if (kind == TagKind::kLink) {
        return readLinkAttributes(nameEnd, end);
    }
    if (kind == TagKind::kScript) {
        return skipScript(nameEnd, end);
    }
    const char* close = findChar(nameEnd, end, '>');
    return close < end ? close + 1 : end;
}

// A tag that collects nothing, read in one search: the first '<' or '>' from p. A '>' with
// no '<' before it closes the tag whatever the name was; a '<' is either inside the name (the
// name has no blank before it: it opens the next tag) or past the name's blank, inside the
// tag, which then ends at the next '>'.
const char* LinkExtractor::skipOtherTag(const char* p, const char* end) {
    const char* mark = findEither(p, end, '<', '>');
    const char* blank = p;
    if (mark == end || *mark == '<') {
        while (blank < mark && !is(*blank, kBlank)) {
            ++blank;
        }
    }
    if (mark == end) {
        // The data ends in the name (state stays 1) or in the tag.
        if (blank < mark) {
            state = 0;
        }
        return end;
    }
    if (*mark == '>') {
        state = 0;
        return mark + 1;
    }
    if (blank == mark) {
        // The '<' opens the next tag; state stays 1.
        return mark + 1;
    }
    state = 0;
    const char* close = findChar(mark, end, '>');
    return close < end ? close + 1 : end;
}

// Reads the attributes up to the tag's closing '>' (the first '>' after the name, also inside
// a quoted value), keeps the first non-empty href value, and returns the byte after the '>'.
// Every scan stops on the '>', so each byte is looked at once.
const char* LinkExtractor::readLinkAttributes(const char* p, const char* end) {
    while (p < end && *p != '>') {
        while (p < end && is(*p, kBlank)) {
            ++p;
        }
        const char* name = p;
        while (p < end && !is(*p, CharClass(kAttrStop | kTagEnd))) {
            ++p;
        }
        // "hreflang" counts as href too: a prefix match, as in the tag names.
        bool isHref = startsWithFolded(std::string_view(name, p - name), "href");
        while (p < end && is(*p, kAttrStop)) {
            ++p;
        }
        if (p == end || *p == '>') {
            break;
        }
        const char* value;
        const char* valueEnd;
        if (*p == '"' || *p == '\'') {
            char quote = *p;
            value = ++p;
            p = findEither(p, end, quote, '>');
            valueEnd = p;
            if (p < end && *p == quote) {
                ++p;
            }
        } else {
            value = p;
            while (p < end && !is(*p, CharClass(kValueStop | kTagEnd))) {
                ++p;
            }
            valueEnd = p;
        }
        if (isHref) {
            // Only the first href counts, empty or not.
            if (valueEnd > value) {
                links.emplace_back(value, valueEnd);
                if (links.size() >= maxLinks) {
                    return end;
                }
            }
            p = findChar(p, end, '>');
            break;
        }
    }
    return p < end ? p + 1 : end;
}

// p is at the end of the opening tag's name. Returns the byte after the "</script>" that ends
// the content, after a '<' met before the opening tag's '>' (nothing skipped), or end.
const char* LinkExtractor::skipScript(const char* p, const char* end) {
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
