// Incremental reader of one HTTP/1.1 response (or request) fed in pieces of any size by the
// receive loop: status code, the few headers the crawler uses, and the body framed by
// Content-Length or chunked coding. Every piece is consumed whole; a line cut by a piece
// boundary is carried over in lineBuffer. Without Content-Length or chunked coding the body
// runs until the peer closes the connection. Interim responses (1xx but 101) are skipped
// whole; a 1xx, 204 or 304 response ends at its blank line, whatever its headers announce.
//
// A hostile peer cannot grow memory without bound: a header line, the header block, the
// Set-Cookie list and the body are capped. A response whose body reaches bodyLimit counts
// as complete (kIdle) with truncated set; a header block or size past its cap, or a size
// that cannot be represented, fails the response: kIdle and errorText says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace http {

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

    // Values of state.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kInHeaders = 1;
    static constexpr int32_t kInBody = 2;
    // Values of chunkState.
    static constexpr int32_t kChunkSizeNext = 0;
    static constexpr int32_t kChunkContinues = 1;
    // Values of startLineKind.
    static constexpr int32_t kStartUnseen = 0;
    static constexpr int32_t kStartGet = 1;
    static constexpr int32_t kStartPost = 2;
    static constexpr int32_t kStartHttp = 3;
    static constexpr int32_t kStartOther = 4;

    HttpParser();
    virtual ~HttpParser();

    // Back to the constructed state; bodyLimit is kept.
    void reset();
    // Consumes a piece while state is kIdle or kInHeaders; the bytes after the blank line
    // that ends the header block go to feedBody in the same call.
    void feedHeaders(const char* begin, const char* end);
    // Consumes a piece while state is kInBody.
    void feedBody(const char* begin, const char* end);

    bool failed() const { return !errorText.empty(); }
    // The response ended (complete, truncated at bodyLimit, or failed); later pieces are
    // ignored until reset.
    bool finished() const { return m_finished; }

    // kIdle (not started, complete or failed), kInHeaders, or kInBody.
    int32_t state;
    // kChunkSizeNext: a chunk-size line is expected next; kChunkContinues: inside chunk data
    // or a size line held in lineBuffer. Kept from the original layout; nothing reads it.
    int32_t chunkState;
    int32_t statusCode;
    // 0 when absent; negative means "read until the peer stops", as an absent one does. A
    // value past 31 bits reads as the largest 31-bit one.
    int32_t contentLength;
    // Bytes of the current chunk still to come; -1 while a chunk-size line is incomplete.
    int32_t chunkRemaining;
    // kStartUnseen until the first line is read, then kStartGet, kStartPost, kStartHttp or
    // kStartOther.
    int32_t startLineKind;
    std::string host;  // a Host header's value; kept from the original layout, nothing reads it
    std::string location, lineBuffer;
    // The final response's Content-Type and Content-Disposition values; the last one wins.
    std::string contentType, contentDisposition;
    std::string body;
    std::vector<std::string> setCookies;
    bool chunked;

    // Empty, or why the response was failed.
    std::string errorText;
    // The body stopped growing at bodyLimit.
    bool truncated = false;
    size_t bodyLimit = kDefaultBodyLimit;

private:
    // Returns false at the blank line that ends the header block.
    bool parseLine(std::string_view line);
    void parseStartLine(std::string_view line);
    void parseHeaderLine(std::string_view line);
    // At the blank line: skips an interim response, or starts the body with the rest of
    // the piece. True when more header lines follow.
    bool endOfHeaders(const char* next, const char* end);
    void decodeChunked(const char* p, const char* end);
    // Reads (the rest of) a chunk-size line starting at p; returns where the chunk data
    // starts, or nullptr when the piece ends first (the line is kept in lineBuffer) or the
    // response ended.
    const char* readChunkSizeLine(const char* p, const char* end);
    // Appends up to n bytes within bodyLimit; false once the limit is reached.
    bool appendBody(const char* p, size_t n);
    // Forgets the status and headers read so far: at reset, and after an interim response.
    void startResponse();
    // The response just read is an interim one (100, 102, 103, ...), not the answer.
    bool isInterim() const;
    void finish();
    void fail(const char* text);

    // Where the chunk-size line being read is.
    enum class SizePhase { kBeforeDigits, kDigits, kExtension, kAfterCr };

    bool m_finished = false;
    // A Content-Length header with a number was read.
    bool m_lengthGiven = false;
    // Header bytes consumed so far, against kMaxHeaderBytes.
    size_t m_headerBytes = 0;
    SizePhase m_sizePhase = SizePhase::kBeforeDigits;
    uint32_t m_sizeValue = 0;
    size_t m_sizeLineBytes = 0;
};

}  // namespace http
