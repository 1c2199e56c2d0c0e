// Downloads for the updater over HTTP(S) with libcurl: a file with progress reports
// (the status codes the updater's callback expects), and a fetch into a cache folder.
// A download goes to a temporary file beside the target and replaces the target only
// when it is complete: an HTTP error status, a short body, a stall, an abort or a body
// that fails its checks leaves it as it was. A target without its owner's write bit is
// never replaced, and a program is never replaced by something that is not one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Status codes passed to the progress callback.
inline constexpr int kStatusBeginData = 4;  // the body begins; progressMax is known (or 0)
inline constexpr int kStatusData = 5;       // more of the body has arrived
inline constexpr int kStatusEndData = 6;    // the whole body has arrived

// Called on the downloading thread; returning false aborts the download.
using DownloadProgress =
    std::function<bool(uint64_t progress, uint64_t progressMax, int statusCode)>;

struct DownloadOptions {
    long connectTimeoutMs = 30000;
    // A transfer that receives no body byte for this long fails; a slow one that keeps
    // moving is never cut. Checked about once a second while nothing arrives.
    int64_t stallMs = 30000;
    int64_t totalTimeoutMs = 0;       // the whole transfer must end within this; 0: no limit
    uint64_t maxBytes = 0;            // a body longer than this fails the download; 0: no limit
    std::function<bool()> keepGoing;  // polled about once a second; false aborts
    // What the finished body must be, when given: its length in bytes as a decimal
    // text, its SHA-256 as 64 hex digits (either case). A value that is not of that form
    // matches no body.
    std::string expectedSize;
    std::string expectedSha256;
};

// Result codes of the download calls.
inline constexpr int kDownloadOk = 0;
inline constexpr int kDownloadFailed = 1;   // network, HTTP status, short body, file error
inline constexpr int kDownloadAborted = 2;  // the callback or keepGoing said stop

// Downloads url into dest, replacing it and keeping its mode. A new file that is a
// program (it begins with an ELF header or "#!") gets 0755 less the umask, any other
// new file 0644 less the umask. When dest is a program, a body that is not one (an
// error page answered with 200, say) fails the download. Any name the folder accepts works: the
// temporary name is cut to fit. errorText (optional) receives a reason on failure.
int downloadToFile(const std::string& url, const std::string& dest,
                   const DownloadProgress& progress, const DownloadOptions& options = {},
                   std::string* errorText = nullptr);

// Fetches url afresh into cacheDir (created when missing) and gives the cached copy's
// path; an earlier copy is never used as the answer.
int fetchIntoCache(const std::string& url, const std::string& cacheDir, std::string& cachedPath,
                   const DownloadOptions& options = {}, std::string* errorText = nullptr);

// Removes the temporary files an earlier download into dest left when it was killed
// (".<name>.part-XXXXXX" beside dest). Returns how many were removed.
int removeLeftoverParts(const std::string& dest);

// Where fetchIntoCache keeps url's copy.
std::string cachePathFor(const std::string& url, const std::string& cacheDir);

// Removes url's cached copy, if there is one.
void deleteCacheEntry(const std::string& url, const std::string& cacheDir);

// The user's cache folder for the updater ($XDG_CACHE_HOME or ~/.cache, then "updrift").
std::string defaultCacheDir();

}  // namespace platform
