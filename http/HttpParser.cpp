#include "http/HttpParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Ascii.h"

namespace http {

namespace {

using platform::isAsciiDigit;
using platform::startsWithFolded;

constexpr bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool containsFolded(std::string_view text, std::string_view lower) {
    for (size_t i = 0; i + lower.size() <= text.size(); ++i) {
        if (startsWithFolded(text.substr(i), lower)) {
            return true;
        }
    }
    return false;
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

// Matched as a prefix of the line, ignoring case; none is a prefix of another.
constexpr HeaderName kHeaderNames[] = {
    {"content-length", Header::kContentLength},
    {"content-type", Header::kContentType},
    {"content-disposition", Header::kContentDisposition},
    {"host", Header::kHost},
    {"location", Header::kLocation},
    {"set-cookie", Header::kSetCookie},
    {"transfer-encoding", Header::kTransferEncoding},
};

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
    : state(kIdle),
      chunkState(kChunkSizeNext),
      statusCode(0),
      contentLength(0),
      chunkRemaining(0),
      startLineKind(kStartUnseen),
      chunked(false) {}

HttpParser::~HttpParser() = default;

void HttpParser::reset() {
    state = kIdle;
    chunkState = kChunkSizeNext;
    chunkRemaining = 0;
    startResponse();
    body.clear();
    lineBuffer.clear();
    errorText.clear();
    truncated = false;
    m_finished = false;
    m_headerBytes = 0;
    m_sizePhase = SizePhase::kBeforeDigits;
    m_sizeValue = 0;
    m_sizeLineBytes = 0;
}

void HttpParser::startResponse() {
    statusCode = contentLength = 0;
    startLineKind = kStartUnseen;
    host.clear();
    location.clear();
    contentType.clear();
    contentDisposition.clear();
    setCookies.clear();
    chunked = false;
    m_lengthGiven = false;
}

bool HttpParser::isInterim() const {
    return startLineKind == kStartHttp && statusCode >= 100 && statusCode <= 199 &&
           statusCode != 101;
}

void HttpParser::finish() {
    state = kIdle;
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
    if (state == kInBody) {
        feedBody(begin, end);
        return;
    }
    if (begin == end) {
        return;
    }
    // Inside the header block until its blank line, also when this piece ends exactly
    // after a line's CR LF.
    state = kInHeaders;
    const char* p = begin;  // where the line (or the rest of the one held) starts
    while (p < end) {
        // A line ends at CR LF; a bare LF is part of it. The CR may be the last byte held.
        const char* lf = p;
        while ((lf = static_cast<const char*>(std::memchr(lf, '\n', end - lf))) != nullptr) {
            const bool afterCr =
                lf > p ? lf[-1] == '\r' : !lineBuffer.empty() && lineBuffer.back() == '\r';
            if (afterCr) {
                break;
            }
            ++lf;
        }
        if (lf == nullptr) {
            // A line of kMaxLineBytes may be held together with its CR.
            if (lineBuffer.size() + (end - p) > kMaxLineBytes + 1) {
                fail(kErrorLineTooLong);
                return;
            }
            lineBuffer.append(p, end);
            return;
        }
        bool more;
        if (lineBuffer.empty()) {
            more = parseLine(std::string_view(p, lf - 1 - p));
        } else {
            // Through the CR, which is the last byte held when the piece starts at the LF.
            lineBuffer.append(p, lf);
            lineBuffer.pop_back();
            more = parseLine(lineBuffer);
            lineBuffer.clear();
        }
        p = lf + 1;
        if (m_finished || (!more && !endOfHeaders(p, end))) {
            return;
        }
    }
}

bool HttpParser::endOfHeaders(const char* next, const char* end) {
    if (isInterim()) {
        // A 100 or 103 only comes before the real response: nothing of it counts.
        startResponse();
        return true;
    }
    state = kInBody;
    // These never carry a body, whatever their headers announce: waiting for one would only
    // run into the receive time-out.
    if (startLineKind == kStartHttp &&
        ((statusCode >= 100 && statusCode <= 199) || statusCode == 204 || statusCode == 304)) {
        finish();
        return false;
    }
    if (contentLength > 0) {
        body.reserve(std::min({static_cast<size_t>(contentLength), bodyLimit, kMaxReserve}));
    }
    // Also with nothing left: a Content-Length of 0 ends the response here.
    feedBody(next, end);
    return false;
}

bool HttpParser::parseLine(std::string_view line) {
    if (line.size() > kMaxLineBytes) {
        fail(kErrorLineTooLong);
        return true;
    }
    m_headerBytes += line.size() + 2;
    if (m_headerBytes > kMaxHeaderBytes) {
        fail(kErrorHeaderTooLarge);
        return true;
    }
    if (startLineKind == kStartUnseen) {
        parseStartLine(line);
        return true;
    }
    if (line.empty()) {
        return false;
    }
    parseHeaderLine(line);
    return true;
}

void HttpParser::parseStartLine(std::string_view line) {
    // The first word, up to the first blank, by the letters it holds anywhere, ignoring
    // case: "HTTP/1.1" holds "http".
    size_t wordEnd = 0;
    while (wordEnd < line.size() && !isSpace(line[wordEnd])) {
        ++wordEnd;
    }
    const std::string_view word = line.substr(0, wordEnd);
    if (containsFolded(word, "get")) {
        startLineKind = kStartGet;
    } else if (containsFolded(word, "post")) {
        startLineKind = kStartPost;
    } else if (containsFolded(word, "http")) {
        startLineKind = kStartHttp;
    } else {
        startLineKind = kStartOther;
    }
    if (startLineKind != kStartHttp) {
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

void HttpParser::parseHeaderLine(std::string_view line) {
    const HeaderName* h =
        std::find_if(std::begin(kHeaderNames), std::end(kHeaderNames), [line](const HeaderName& n) {
            return line.size() > n.name.size() && startsWithFolded(line, n.name);
        });
    if (h == std::end(kHeaderNames)) {
        return;
    }
    size_t i = h->name.size();
    while (i < line.size() && (line[i] == ':' || line[i] == ' ')) {
        ++i;
    }
    // Up to a CR or LF inside the line, if any.
    size_t valueEnd = i;
    while (valueEnd < line.size() && line[valueEnd] != '\r' && line[valueEnd] != '\n') {
        ++valueEnd;
    }
    const std::string_view value = line.substr(i, valueEnd - i);
    switch (h->kind) {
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
                setCookies.emplace_back(value);
            }
            break;
        case Header::kTransferEncoding:
            if (startsWithFolded(value, "chunked")) {
                chunked = true;
            }
            break;
    }
}

bool HttpParser::appendBody(const char* p, size_t n) {
    const size_t room = bodyLimit > body.size() ? bodyLimit - body.size() : 0;
    if (n > room) {
        body.append(p, room);
        truncated = true;
        finish();
        return false;
    }
    body.append(p, n);
    return true;
}

void HttpParser::feedBody(const char* begin, const char* end) {
    if (m_finished || state != kInBody) {
        return;
    }
    if (chunked) {
        decodeChunked(begin, end);
        return;
    }
    const size_t n = end - begin;
    if (m_lengthGiven && contentLength >= 0) {
        // Bytes past the announced length belong to nothing we asked for.
        const size_t want = static_cast<size_t>(contentLength) - body.size();
        if (appendBody(begin, std::min(n, want)) &&
            body.size() >= static_cast<size_t>(contentLength)) {
            finish();
        }
    } else {
        // No length (or a negative one): the body runs until the peer closes the
        // connection, within bodyLimit.
        appendBody(begin, n);
    }
}

void HttpParser::decodeChunked(const char* p, const char* end) {
    // The response ends only where a size line is read or the body reaches its limit, and
    // both leave the loop.
    while (p < end) {
        if (chunkRemaining <= 0) {
            p = readChunkSizeLine(p, end);
            if (p == nullptr) {
                return;
            }
            continue;
        }
        const size_t n =
            std::min(static_cast<size_t>(chunkRemaining), static_cast<size_t>(end - p));
        if (!appendBody(p, n)) {
            return;
        }
        chunkRemaining -= static_cast<int32_t>(n);
        chunkState = chunkRemaining == 0 ? kChunkSizeNext : kChunkContinues;
        p += n;
    }
}

// Bytes before the first hex digit (the CR LF that ends the chunk data before, and any
// junk) are skipped; the line ends at the first LF after the digits, or at the byte after a
// CR; extensions between are ignored.
const char* HttpParser::readChunkSizeLine(const char* p, const char* end) {
    // Where the part of the line lineBuffer keeps starts: its first hex digit.
    const char* kept = m_sizePhase == SizePhase::kBeforeDigits ? nullptr : p;
    while (p < end) {
        const char c = *p++;
        if (++m_sizeLineBytes > kMaxLineBytes) {
            fail(kErrorBadChunkSize);
            return nullptr;
        }
        const int digit = platform::hexDigitValue(c);
        switch (m_sizePhase) {
            case SizePhase::kBeforeDigits:
                if (digit >= 0) {
                    m_sizeValue = static_cast<uint32_t>(digit);
                    m_sizePhase = SizePhase::kDigits;
                    kept = p - 1;
                }
                continue;
            case SizePhase::kDigits:
                if (digit >= 0) {
                    // Bounded before it can wrap: a size past 31 bits fails the response.
                    constexpr uint32_t kMax = std::numeric_limits<int32_t>::max();
                    if (m_sizeValue > (kMax - static_cast<uint32_t>(digit)) / 16) {
                        fail(kErrorBadChunkSize);
                        return nullptr;
                    }
                    m_sizeValue = m_sizeValue * 16 + static_cast<uint32_t>(digit);
                    continue;
                }
                m_sizePhase = c == '\r' ? SizePhase::kAfterCr : SizePhase::kExtension;
                if (c != '\n') {
                    continue;
                }
                break;
            case SizePhase::kExtension:
                if (c == '\r') {
                    m_sizePhase = SizePhase::kAfterCr;
                }
                if (c != '\n') {
                    continue;
                }
                break;
            case SizePhase::kAfterCr:
                break;
        }
        // The line ended with c.
        const uint32_t size = m_sizeValue;
        m_sizePhase = SizePhase::kBeforeDigits;
        m_sizeValue = 0;
        m_sizeLineBytes = 0;
        lineBuffer.clear();
        chunkRemaining = static_cast<int32_t>(size);
        if (size == 0) {
            chunkState = kChunkSizeNext;
            finish();
            return nullptr;
        }
        chunkState = kChunkContinues;
        return p;
    }
    if (kept != nullptr) {
        lineBuffer.append(kept, end);
    }
    chunkRemaining = -1;
    chunkState = kChunkContinues;
    return nullptr;
}

}  // namespace http
