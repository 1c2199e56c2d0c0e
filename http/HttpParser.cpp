#include "http/HttpParser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "http/ByteBits.h"
#include "platform/Ascii.h"

namespace {

using platform::isAsciiDigit;
using platform::startsWithFolded;

constexpr bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Hex digit value, or -1.
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// hexValue of every byte, for the size line's usual digits.
constexpr auto kHexValues = [] {
    struct Table {
        int8_t value[256] = {};
    } t;
    for (int c = 0; c < 256; ++c) {
        t.value[c] = static_cast<int8_t>(hexValue(static_cast<char>(c)));
    }
    return t;
}();

bool containsFolded(std::string_view text, std::string_view lower) {
    for (size_t i = 0; i + lower.size() <= text.size(); ++i) {
        if (startsWithFolded(text.substr(i), lower)) {
            return true;
        }
    }
    return false;
}

// What a start line's first word (up to the first blank) makes it: 1 "GET", 2 "POST", 3
// "HTTP", 4 other, by the letters it holds anywhere in it, ignoring case. wordEnd is set to
// where the word ends.
int32_t startWordKind(std::string_view line, size_t& wordEnd) {
    wordEnd = 0;
    while (wordEnd < line.size() && !isSpace(line[wordEnd])) {
        ++wordEnd;
    }
    const std::string_view word = line.substr(0, wordEnd);
    if (containsFolded(word, "get")) {
        return 1;
    }
    if (containsFolded(word, "post")) {
        return 2;
    }
    if (containsFolded(word, "http")) {
        return 3;
    }
    return 4;
}

// The line starts with the word "HTTP/1.1" or "HTTP/1.0" and a blank, as nearly every
// response does.
bool isHttp1Word(std::string_view line) {
    return line.size() > 8 && line.substr(0, 7) == "HTTP/1." &&
           (line[7] == '1' || line[7] == '0') && isSpace(line[8]);
}

enum class Header {
    kContentLength,
    kContentType,
    kContentDisposition,
    kHost,
    kLocation,
    kSetCookie,
    kTransferEncoding
};

struct HeaderName {
    std::string_view name;
    Header kind;
};

constexpr HeaderName kHeaderNames[] = {
    // Names that begin with the same letter stay together: the first of them names the row.
    {"content-length", Header::kContentLength},
    {"content-type", Header::kContentType},
    {"content-disposition", Header::kContentDisposition},
    {"host", Header::kHost},
    {"location", Header::kLocation},
    {"set-cookie", Header::kSetCookie},
    {"transfer-encoding", Header::kTransferEncoding},
};

// Each name as 8-byte words (the last one overlapping the one before) with a mask of 0x20
// in its letters: a byte OR 0x20 equals a lower-case letter exactly when it is that letter
// in either case, so one compare per word folds case the way startsWithFolded does.
struct FoldedName {
    uint64_t word[3] = {};
    uint64_t mask[3] = {};
    size_t at[3] = {};
    size_t words = 0;
};

constexpr uint64_t littleEndianWord(std::string_view s, size_t at) {
    uint64_t w = 0;
    for (size_t i = 0; i < 8; ++i) {
        w |= uint64_t{static_cast<unsigned char>(s[at + i])} << (8 * i);
    }
    return w;
}

constexpr auto kFoldedNames = [] {
    struct Table {
        FoldedName name[std::size(kHeaderNames)];
    } t;
    for (size_t i = 0; i < std::size(kHeaderNames); ++i) {
        std::string_view n = kHeaderNames[i].name;
        char maskBytes[32] = {};
        for (size_t c = 0; c < n.size(); ++c) {
            maskBytes[c] = n[c] >= 'a' && n[c] <= 'z' ? '\x20' : '\0';
        }
        const std::string_view masks(maskBytes, n.size());
        FoldedName& f = t.name[i];
        for (size_t at = 0; n.size() >= 8; at += 8) {
            const size_t from = std::min(at, n.size() - 8);
            f.word[f.words] = littleEndianWord(n, from);
            f.mask[f.words] = littleEndianWord(masks, from);
            f.at[f.words++] = from;
            if (from + 8 >= n.size()) {
                break;
            }
        }
    }
    return t;
}();

uint64_t loadWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// line (longer than the name) begins with header name i, ignoring ASCII case.
[[gnu::always_inline]] inline bool startsWithName(std::string_view line, size_t i) {
    const FoldedName& f = kFoldedNames.name[i];
    if (f.words == 0 || std::endian::native != std::endian::little) {
        return startsWithFolded(line, kHeaderNames[i].name);
    }
    for (size_t w = 0; w < f.words; ++w) {
        if ((loadWord(line.data() + f.at[w]) | f.mask[w]) != f.word[w]) {
            return false;
        }
    }
    return true;
}

// A line's first byte names the first row it can match (the names after it with the same
// first letter follow it): 1 + its index, or 0.
constexpr auto kHeaderByFirstByte = [] {
    struct Table {
        unsigned char row[256] = {};
    } t;
    for (size_t i = std::size(kHeaderNames); i-- > 0;) {
        const unsigned char first = static_cast<unsigned char>(kHeaderNames[i].name[0]);
        t.row[first] = static_cast<unsigned char>(i + 1);
        t.row[first - 'a' + 'A'] = static_cast<unsigned char>(i + 1);
    }
    return t;
}();

// The first 8 bytes of each name, with the mask of startsWithName (bytes past a shorter name
// masked to all ones), by the rows of kHeaderByFirstByte. Row 0 matches no word: its mask
// makes every word all ones, which its word is not. One compare sorts out nearly every line
// that is not kept, without a branch that depends on which header the line holds.
struct FirstWord {
    uint64_t word = 0;
    uint64_t mask = ~uint64_t{0};
};

constexpr auto kFirstWords = [] {
    struct Table {
        FirstWord row[std::size(kHeaderNames) + 1];
    } t;
    for (size_t i = 0; i < std::size(kHeaderNames); ++i) {
        const std::string_view n = kHeaderNames[i].name;
        FirstWord& f = t.row[i + 1];
        f.word = 0;
        f.mask = 0;
        for (size_t c = 0; c < 8; ++c) {
            const uint64_t byte = c < n.size() ? static_cast<unsigned char>(n[c]) : 0xff;
            const uint64_t mask = c >= n.size() ? 0xff : n[c] >= 'a' && n[c] <= 'z' ? 0x20 : 0;
            f.word |= byte << (8 * c);
            f.mask |= mask << (8 * c);
        }
    }
    return t;
}();

// The first LF in [p, end), or nullptr. Inline: header lines are a few dozen bytes, too
// short for a library call to pay for itself.
const char* findLf(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))) {
            return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n') {
            return p;
        }
    }
    return nullptr;
}

// Where the first CR or LF in text from i on is, or text's size. A short tail is read
// with one load that ends where text does, the bytes before i shifted out: a value is a
// few dozen bytes, and a byte loop over its last ones would cost more than the rest.
size_t findCrOrLf(std::string_view text, size_t i) {
    const size_t n = text.size();
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto hits = [&](size_t at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    for (; i + 16 <= n; i += 16) {
        if (unsigned h = hits(i)) {
            return i + std::countr_zero(h);
        }
    }
    if (n >= 16 && i < n) {
        const unsigned h = hits(n - 16) >> (16 - (n - i));
        return h != 0 ? i + std::countr_zero(h) : n;
    }
#endif
    for (; i < n; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            return i;
        }
    }
    return n;
}

// The LFs among the bytes from block to end, at most 64 of them, in a piece that starts at
// begin. Short of 64, the last 64 bytes of the piece are read when it has them, shifted past
// the ones before block.
[[gnu::always_inline]] inline uint64_t lfBitsUpTo64(const char* begin, const char* block,
                                                    const char* end) {
    const size_t n = static_cast<size_t>(end - block);
    if (n >= 64) {
        return byteBits64(block, '\n');
    }
    if (end - begin >= 64) {
        return byteBits64(end - 64, '\n') >> (64 - n);
    }
    return byteBits(block, n, '\n');
}

// A Content-Length value is a number when digits follow its blanks and sign; what comes
// after them is ignored, as the lenient reading of the value does.
bool hasDigits(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    return i < text.size() && isAsciiDigit(text[i]);
}

}  // namespace

HttpParser::HttpParser()
    : state(0),
      chunkState(0),
      statusCode(0),
      contentLength(0),
      chunkRemaining(0),
      startLineKind(0),
      chunked(false) {}

HttpParser::~HttpParser() = default;

void HttpParser::reset() {
    state = chunkState = chunkRemaining = 0;
    startResponse();
    body.clear();
    lineBuffer.clear();
    errorText.clear();
    truncated = false;
    m_finished = false;
    m_headerBytes = 0;
    m_sizePhase = 0;
    m_sizeValue = 0;
    m_sizeLineBytes = 0;
}

void HttpParser::startResponse() {
    statusCode = contentLength = startLineKind = 0;
    host.clear();
    location.clear();
    contentType.clear();
    contentDisposition.clear();
    // A client reads one response after another: the cookie texts keep their room for the
    // next one, as the other texts do, within a small bound.
    if (m_spareCookies.empty()) {
        // The usual case, as the last response took all the spares: the list itself becomes
        // the spares, without a move of each text.
        m_spareCookies.swap(setCookies);
        std::erase_if(m_spareCookies, [](const std::string& cookie) {
            return cookie.capacity() > kSpareCookieBytes;
        });
        if (m_spareCookies.size() > kSpareCookies) {
            m_spareCookies.resize(kSpareCookies);
        }
    } else {
        for (std::string& cookie : setCookies) {
            if (m_spareCookies.size() < kSpareCookies && cookie.capacity() <= kSpareCookieBytes) {
                m_spareCookies.push_back(std::move(cookie));
            }
        }
    }
    setCookies.clear();
    chunked = false;
    m_lengthGiven = false;
}

bool HttpParser::isInterim() const {
    return startLineKind == 3 && statusCode >= 100 && statusCode <= 199 && statusCode != 101;
}

void HttpParser::finish() {
    state = 0;
    m_finished = true;
}

void HttpParser::fail(const char* text) {
    errorText = text;
    lineBuffer.clear();
    finish();
}

void HttpParser::feedHeaders(const char* begin, const char* end) {
    if (m_finished) {
        return;
    }
    if (state == 2) {
        feedBody(begin, end);
        return;
    }
    if (begin == end) {
        return;
    }
    // Inside the header block until its blank line, also when this piece ends exactly
    // after a line's CR LF.
    state = 1;
    const char* p = begin;
    if (!lineBuffer.empty()) {
        p = finishHeldLine(p, end);
        if (p == nullptr) {
            return;
        }
    }
    readLines(begin, p, end);
}

const char* HttpParser::finishHeldLine(const char* p, const char* end) {
    const char* lineEnd;  // the CR of the CR LF that ends the line
    const char* next;     // the first byte after that LF
    if (lineBuffer.back() == '\r' && *p == '\n') {
        lineBuffer.pop_back();
        lineEnd = p;
        next = p + 1;
    } else {
        const char* lf = p;
        for (;;) {
            lf = findLf(lf, end);
            if (lf == nullptr || (lf > p && lf[-1] == '\r')) {
                break;
            }
            ++lf;
        }
        if (lf == nullptr) {
            holdLine(p, end);
            return nullptr;
        }
        lineEnd = lf - 1;
        next = lf + 1;
    }
    if (lineBuffer.size() + (lineEnd - p) > kMaxLineBytes) {
        fail(kErrorLineTooLong);
        return nullptr;
    }
    lineBuffer.append(p, lineEnd);
    const bool more = parseLine(lineBuffer);
    lineBuffer.clear();
    return afterLine(more, next, end) ? next : nullptr;
}

void HttpParser::readLines(const char* begin, const char* p, const char* end) {
    if (p == end) {
        return;
    }
    // The LFs not yet looked at among the 64 bytes from block; the next line starts at p.
    const char* block = p;
    uint64_t lfs = lfBitsUpTo64(begin, block, end);
    for (;;) {
        while (lfs == 0) {
            if (end - block <= 64) {
                holdLine(p, end);
                return;
            }
            block += 64;
            lfs = lfBitsUpTo64(begin, block, end);
        }
        const char* lf = block + std::countr_zero(lfs);
        lfs &= lfs - 1;
        // A bare LF is part of the line; so is an LF that starts it, after the CR LF before.
        if (lf == p || lf[-1] != '\r') {
            continue;
        }
        const bool more = parseLine(std::string_view(p, lf - 1 - p));
        p = lf + 1;
        if ((!more || m_finished) && !afterLine(more, p, end)) {
            return;
        }
    }
}

void HttpParser::holdLine(const char* p, const char* end) {
    // A line of kMaxLineBytes may be held together with its CR.
    if (lineBuffer.size() + (end - p) > kMaxLineBytes + 1) {
        fail(kErrorLineTooLong);
        return;
    }
    lineBuffer.append(p, end);
}

bool HttpParser::afterLine(bool more, const char* next, const char* end) {
    if (m_finished) {
        return false;
    }
    if (more) {
        return true;
    }
    if (isInterim()) {
        // A 100 or 103 only comes before the real response: nothing of it counts.
        startResponse();
        return true;
    }
    state = 2;
    // These never carry a body, whatever their headers announce: waiting for one would only
    // run into the receive time-out.
    if (startLineKind == 3 &&
        ((statusCode >= 100 && statusCode <= 199) || statusCode == 204 || statusCode == 304)) {
        finish();
        return false;
    }
    if (contentLength > 0) {
        const size_t want = std::min({static_cast<size_t>(contentLength), bodyLimit, kMaxReserve});
        // A kept parser has the room from the response before: no call to find that out.
        if (body.capacity() < want) {
            body.reserve(want);
        }
    }
    // Also with nothing left: a Content-Length of 0 ends the response here.
    feedBody(next, end);
    return false;
}

// Inline: it runs for every line, and most lines are done with after its table look-ups.
[[gnu::always_inline]] inline bool HttpParser::parseLine(std::string_view line) {
    if (line.size() > kMaxLineBytes) {
        fail(kErrorLineTooLong);
        return true;
    }
    m_headerBytes += line.size() + 2;
    if (m_headerBytes > kMaxHeaderBytes) {
        fail(kErrorHeaderTooLarge);
        return true;
    }
    if (startLineKind == 0) {
        parseStartLine(line);
        return true;
    }
    if (line.empty()) {
        return false;
    }
    const unsigned row = kHeaderByFirstByte.row[static_cast<unsigned char>(line[0])];
    if (line.size() >= 8 && std::endian::native == std::endian::little &&
        (loadWord(line.data()) | kFirstWords.row[row].mask) != kFirstWords.row[row].word) {
        return true;
    }
    for (size_t i = row - 1; row != 0 && i < std::size(kHeaderNames) &&
                             kHeaderNames[i].name[0] == kHeaderNames[row - 1].name[0];
         ++i) {
        if (line.size() > kHeaderNames[i].name.size() && startsWithName(line, i)) {
            readHeader(line, i);
            break;
        }
    }
    return true;
}

void HttpParser::parseStartLine(std::string_view line) {
    size_t wordEnd = 0;
    if (isHttp1Word(line)) {
        // The word holds "http" and neither "get" nor "post": the search below would say 3.
        wordEnd = 8;
        startLineKind = 3;
    } else {
        startLineKind = startWordKind(line, wordEnd);
    }
    if (startLineKind != 3) {
        return;
    }
    size_t i = wordEnd;
    while (i < line.size() && isSpace(line[i])) {
        ++i;
    }
    std::string_view rest = line.substr(i);
    if (rest.size() >= 4 && isAsciiDigit(rest[0]) && isAsciiDigit(rest[1]) &&
        isAsciiDigit(rest[2]) && isSpace(rest[3])) {
        statusCode = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
    }
}

void HttpParser::readHeader(std::string_view line, size_t row) {
    const HeaderName& h = kHeaderNames[row];
    size_t i = h.name.size();
    while (i < line.size() && (line[i] == ':' || line[i] == ' ')) {
        ++i;
    }
    const std::string_view value = line.substr(i, findCrOrLf(line, i) - i);
    switch (h.kind) {
        case Header::kContentLength:
            // A length past 31 bits reads as the largest one: the body then stops at
            // bodyLimit, truncated, like any other body past the limit.
            if (hasDigits(value)) {
                contentLength = platform::lenientDecimal(value);
                m_lengthGiven = true;
            } else {
                fail(kErrorBadContentLength);
            }
            break;
        case Header::kContentType:
            contentType.assign(value);
            break;
        case Header::kContentDisposition:
            contentDisposition.assign(value);
            break;
        case Header::kHost:
            host.assign(value);
            break;
        case Header::kLocation:
            location.assign(value);
            break;
        case Header::kSetCookie:
            // Past the cap further cookies are dropped; the page itself is still good.
            if (setCookies.size() < kMaxSetCookies) {
                addSetCookie(value);
            }
            break;
        case Header::kTransferEncoding:
            if (startsWithFolded(value, "chunked")) {
                chunked = true;
            }
            break;
    }
}

void HttpParser::addSetCookie(std::string_view value) {
    if (m_spareCookies.empty()) {
        setCookies.emplace_back(value);
        return;
    }
    setCookies.push_back(std::move(m_spareCookies.back()));
    m_spareCookies.pop_back();
    // Not assign: its overlap checks cost more here than the copy of a cookie.
    std::string& cookie = setCookies.back();
    cookie.clear();
    cookie.append(value);
}

// A body without an announced length starts at this much room rather than growing through
// a dozen small copies.
constexpr size_t kMinGrowth = size_t{16} << 10;

void HttpParser::growBody(size_t n) {
    // Doubling, but never past the limit: a 32 MiB body would otherwise take a 63 MiB buffer.
    body.reserve(std::min(std::max({body.capacity() * 2, body.size() + n, kMinGrowth}),
                          std::max(bodyLimit, body.size() + n)));
}

// Inline: it runs for every piece of the body, and nearly every piece fits the room reserved.
[[gnu::always_inline]] inline bool HttpParser::appendBody(const char* p, size_t n) {
    const size_t below = belowLimit();
    // One compare: not empty, within the room and below the limit.
    if (n - 1 < std::min(body.room(), below)) {
        body.appendInRoom(p, n);
        return true;
    }
    return appendBodyGrowing(p, n, below);
}

bool HttpParser::appendBodyGrowing(const char* p, size_t n, size_t belowLimit) {
    const bool fits = n <= belowLimit;
    n = fits ? n : belowLimit;
    if (body.size() + n > body.capacity()) {
        growBody(n);
    }
    body.append(p, n);
    if (!fits) {
        truncated = true;
        finish();
    }
    return fits;
}

namespace {

// The usual size line, "\r\n" (ending the chunk before) + up to seven hex digits + "\r\n",
// all in the piece: the size and the byte after the line, as the full reading gives them.
// Anything else is nullptr, for the full reading.
const char* readPlainChunkSize(const char* p, const char* end, uint32_t& size) {
    if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') {
        p += 2;
    }
    // Eight digits at most, one more than the short cut takes: a longer size goes to the full
    // reading, which bounds it.
    const size_t most = std::min<size_t>(static_cast<size_t>(end - p), 8);
    uint32_t value = 0;
    size_t count = 0;
    for (int d; count < most && (d = kHexValues.value[static_cast<uint8_t>(p[count])]) >= 0;
         ++count) {
        value = value * 16 + static_cast<uint32_t>(d);
    }
    p += count;
    if (count == 0 || count > 7 || end - p < 2 || p[0] != '\r' || p[1] != '\n') {
        return nullptr;
    }
    size = value;
    return p + 2;
}

}  // namespace

// Inline: a size line comes with every chunk, and the usual one is read in one step.
[[gnu::always_inline]] inline const char* HttpParser::parseChunkSize(const char* p,
                                                                     const char* end) {
    uint32_t plainSize = 0;
    const char* after =
        m_sizePhase == 0 && m_sizeLineBytes == 0 ? readPlainChunkSize(p, end, plainSize) : nullptr;
    if (after != nullptr) {
        if (plainSize == 0) {
            chunkRemaining = 0;
            chunkState = 0;
            finish();
            return nullptr;
        }
        chunkRemaining = static_cast<int32_t>(plainSize);
        chunkState = 1;
        return after;
    }
    return readChunkSizeLine(p, end);
}

// Inline: feedBody is its only caller, once for every piece.
[[gnu::always_inline]] inline void HttpParser::decodeChunked(const char* p, const char* end) {
    // The response ends only where a size line is read or the body reaches its limit, and
    // both leave the loop.
    while (p < end) {
        if (chunkRemaining <= 0) {
            p = parseChunkSize(p, end);
            if (p == nullptr) {
                return;
            }
            continue;
        }
        size_t n = std::min(static_cast<size_t>(chunkRemaining), static_cast<size_t>(end - p));
        if (!appendBody(p, n)) {
            return;
        }
        tookChunkData(n);
        p += n;
    }
}

void HttpParser::feedBody(const char* begin, const char* end) {
    if (m_finished || state != 2) {
        return;
    }
    if (chunked) {
        decodeChunked(begin, end);
        return;
    }
    size_t n = end - begin;
    if (framedByLength()) {
        // Bytes past the announced length belong to nothing we asked for.
        size_t want = static_cast<size_t>(contentLength) - body.size();
        if (!appendBody(begin, std::min(n, want))) {
            return;
        }
        if (body.size() >= static_cast<size_t>(contentLength)) {
            finish();
        }
    } else {
        // No length (or a negative one): the body runs until the peer closes the
        // connection, within bodyLimit.
        appendBody(begin, n);
    }
}

char* HttpParser::bodyRoom(size_t n) {
    if (m_finished || state != 2 || n == 0) {
        return nullptr;
    }
    size_t most = belowLimit();
    if (chunked) {
        // Within a chunk only: the size lines are the decoder's to read.
        most = std::min(most, chunkRemaining > 0 ? static_cast<size_t>(chunkRemaining) : 0);
    } else if (framedByLength()) {
        most = std::min(most, static_cast<size_t>(contentLength) - body.size());
    }
    if (n > most) {
        return nullptr;
    }
    if (n > body.room()) {
        growBody(n);
    }
    return body.roomData();
}

void HttpParser::bodyReceived(size_t n) {
    body.added(n);
    if (chunked) {
        tookChunkData(n);
    } else if (framedByLength() && body.size() >= static_cast<size_t>(contentLength)) {
        finish();
    }
}

const char* HttpParser::readChunkSizeLine(const char* p, const char* end) {
    const char* lineStart = m_sizePhase == 0 ? nullptr : p;  // start of what lineBuffer keeps
    while (p < end) {
        char c = *p;
        if (++m_sizeLineBytes > kMaxLineBytes) {
            fail(kErrorBadChunkSize);
            return nullptr;
        }
        switch (m_sizePhase) {
            case 0: {
                int d = hexValue(c);
                ++p;
                if (d >= 0) {
                    m_sizeValue = static_cast<uint32_t>(d);
                    m_sizePhase = 1;
                    lineStart = p - 1;
                }
                continue;
            }
            case 1: {
                int d = hexValue(c);
                if (d >= 0) {
                    // Bounded before it can wrap: a size past 31 bits fails the response.
                    constexpr uint32_t kMax = std::numeric_limits<int32_t>::max();
                    if (m_sizeValue > (kMax - static_cast<uint32_t>(d)) / 16) {
                        fail(kErrorBadChunkSize);
                        return nullptr;
                    }
                    m_sizeValue = m_sizeValue * 16 + static_cast<uint32_t>(d);
                    ++p;
                    continue;
                }
                m_sizePhase = 2;
                break;
            }
            default:
                break;
        }
        ++p;
        bool lineDone = m_sizePhase == 3 || c == '\n';
        if (c == '\r' && m_sizePhase == 2) {
            m_sizePhase = 3;
        }
        if (!lineDone) {
            continue;
        }
        // The CR LF after chunk data is skipped with the next line's leading bytes.
        uint32_t size = m_sizeValue;
        m_sizePhase = 0;
        m_sizeValue = 0;
        m_sizeLineBytes = 0;
        lineBuffer.clear();
        if (size == 0) {
            chunkRemaining = 0;
            chunkState = 0;
            finish();
            return nullptr;
        }
        chunkRemaining = static_cast<int32_t>(size);
        chunkState = 1;
        return p;
    }
    if (lineStart != nullptr) {
        lineBuffer.append(lineStart, end);
    }
    chunkRemaining = -1;
    chunkState = 1;
    return nullptr;
}
