// Incremental reader of one HTTP/1.1 response (or request) fed in pieces of any size by the
// receive loop: status code, the few headers the crawler uses, and the body framed by
// Content-Length or chunked coding. Every piece is consumed whole; a line cut by a piece
// boundary is carried over in lineBuffer. Without Content-Length or chunked coding the body
// runs until the peer closes the connection. Interim responses (1xx but 101) are skipped
// whole; a 1xx, 204 or 304 response ends at its blank line, whatever its headers announce.
//
// A hostile peer cannot grow memory without bound: a header line, the header block, the
// Set-Cookie list and the body are capped. A response whose body reaches bodyLimit counts
// as complete (state 0) with truncated set; a header block or size past its cap, or a size
// that cannot be represented, fails the response: state 0 and errorText says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "http/ByteString.h"

class HttpParser {
public:
    static constexpr size_t kDefaultBodyLimit = size_t{32} << 20;
    static constexpr size_t kMaxLineBytes = size_t{64} << 10;
    static constexpr size_t kMaxHeaderBytes = size_t{1} << 20;
    static constexpr size_t kMaxSetCookies = 256;
    // Room reserved up front for an announced body; a larger one grows as it arrives.
    static constexpr size_t kMaxReserve = size_t{1} << 20;

    static constexpr const char* kErrorLineTooLong = "response header line too long";
    static constexpr const char* kErrorHeaderTooLarge = "response header too large";
    static constexpr const char* kErrorBadContentLength = "invalid Content-Length";
    static constexpr const char* kErrorBadChunkSize = "invalid chunk size";

    HttpParser();
    virtual ~HttpParser();

    // Back to the constructed state; bodyLimit is kept.
    void reset();
    // Consumes a piece while state is 0 or 1; the bytes after the blank line that ends the
    // header block go to feedBody in the same call.
    void feedHeaders(const char* begin, const char* end);
    // Consumes a piece while state is 2.
    void feedBody(const char* begin, const char* end);
    // Where the next n bytes received can be read straight into body, sparing feedBody's copy
    // of them: when all n would be body bytes, within bodyLimit, before the end of the
    // announced length or the current chunk. nullptr when they must be fed. Room is made here.
    char* bodyRoom(size_t n);
    // The first n bytes at the place bodyRoom just gave (n at most what it was asked for)
    // were received there: the same as feedBody of them.
    void bodyReceived(size_t n);

    bool failed() const { return !errorText.empty(); }
    // The response ended (complete, truncated at bodyLimit, or failed); later pieces are
    // ignored until reset.
    bool finished() const { return m_finished; }

    // 0 idle (not started, complete or failed), 1 inside the header block, 2 reading the body.
    int32_t state;
    // 0 a chunk-size line is expected next, 1 inside chunk data or a size line held in
    // lineBuffer.
    int32_t chunkState;
    int32_t statusCode;
    // 0 when absent; negative means "read until the peer stops", as an absent one does. A
    // value past 31 bits reads as the largest 31-bit one.
    int32_t contentLength;
    // Bytes of the current chunk still to come; -1 while a chunk-size line is incomplete.
    int32_t chunkRemaining;
    // 0 first line not yet seen; 1 "GET", 2 "POST", 3 "HTTP", 4 other.
    int32_t startLineKind;
    std::string host, location, lineBuffer;
    // The final response's Content-Type and Content-Disposition values; the last one wins.
    std::string contentType, contentDisposition;
    ByteString body;
    std::vector<std::string> setCookies;
    bool chunked;

    // Empty, or why the response was failed.
    std::string errorText;
    // The body stopped growing at bodyLimit.
    bool truncated = false;
    size_t bodyLimit = kDefaultBodyLimit;

private:
    // Ends the line held in lineBuffer with the start of this piece; returns where the next
    // line starts, or nullptr when the piece is done with.
    const char* finishHeldLine(const char* p, const char* end);
    // Reads the lines from p, where one starts, to end, in the piece from begin; an
    // unfinished last one is held.
    void readLines(const char* begin, const char* p, const char* end);
    // Keeps the start of a line that the piece ends inside.
    void holdLine(const char* p, const char* end);
    // After a line that ends before next: true to read the line at next; false when the piece
    // is done with (the response failed, or the header block ended and the body took the rest).
    bool afterLine(bool more, const char* next, const char* end);
    // Returns false at the blank line that ends the header block.
    bool parseLine(std::string_view line);
    void parseStartLine(std::string_view line);
    // A line that names one of the headers kept (row of the name table), the name matched.
    void readHeader(std::string_view line, size_t row);
    void decodeChunked(const char* p, const char* end);
    // Reads (the rest of) a chunk-size line starting at p; returns where the chunk data
    // starts, or nullptr when the piece ends first (the line is kept in lineBuffer) or the
    // response ended.
    const char* parseChunkSize(const char* p, const char* end);
    // The same, a byte at a time: any size line, also one cut by a piece boundary.
    const char* readChunkSizeLine(const char* p, const char* end);
    void addSetCookie(std::string_view value);
    // Appends up to n bytes within bodyLimit; false once the limit is reached.
    bool appendBody(const char* p, size_t n);
    // The same, for a piece that needs more room or reaches the limit; belowLimit is how many
    // bytes the body may still take.
    bool appendBodyGrowing(const char* p, size_t n, size_t belowLimit);
    // Makes room for n more bytes of body.
    void growBody(size_t n);
    // Bytes the body may still take within bodyLimit.
    size_t belowLimit() const { return bodyLimit > body.size() ? bodyLimit - body.size() : 0; }
    // The body ends at the announced length: not chunked, and not read until the peer closes.
    bool framedByLength() const { return !chunked && m_lengthGiven && contentLength >= 0; }
    // n bytes of the current chunk's data were taken.
    void tookChunkData(size_t n) {
        chunkRemaining -= static_cast<int32_t>(n);
        chunkState = chunkRemaining == 0 ? 0 : 1;
    }
    // Forgets the status and headers read so far: at reset, and after an interim response.
    void startResponse();
    // The response just read is an interim one (100, 102, 103, ...), not the answer.
    bool isInterim() const;
    void finish();
    void fail(const char* text);

    bool m_finished = false;
    // Cookie texts of an earlier response, kept for their room.
    static constexpr size_t kSpareCookies = 16;
    static constexpr size_t kSpareCookieBytes = 512;
    std::vector<std::string> m_spareCookies;
    // A Content-Length header with a number was read.
    bool m_lengthGiven = false;
    // Header bytes consumed so far, against kMaxHeaderBytes.
    size_t m_headerBytes = 0;
    // The chunk-size line being read: 0 before its first hex digit, 1 in the digits, 2 in
    // the extensions, 3 just after a CR (the next byte ends the line).
    int m_sizePhase = 0;
    uint32_t m_sizeValue = 0;
    size_t m_sizeLineBytes = 0;
};
