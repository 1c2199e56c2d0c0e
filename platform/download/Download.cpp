/*
 * Downloads an HTTP or HTTPS address with libcurl into a FileReplacement beside the target. The
 * curl callbacks share one Transfer record: they write each chunk, keep the first four bytes, feed
 * the SHA-256, enforce the size limit and watch for stalls, and their flags let transferOutcome
 * name the cause of a stop. finishBody then sends the begin and end reports and checks the size,
 * the hash and that a program is still a program. Only then is the file committed, with a mode
 * taken from the old target or from the new body. The cache helpers build a file name from an
 * FNV-1a hash of the address, remove leftover temporary files and choose the cache folder.
 */
#include "platform/download/Download.h"

#include "platform/Ascii.h"
#include "platform/Clock.h"
#include "platform/Eintr.h"
#include "platform/Files.h"
#include "platform/Percent.h"
#include "platform/Process.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

namespace fs = std::filesystem;

// call_once ensures that concurrent first downloads run curl's global setup exactly once.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl wants a well-formed address: blanks, control bytes and non-ASCII bytes (a
// Korean file name from the manifest) are sent percent-encoded.
std::string escapeUrl(const std::string& url) {
    // Only these bytes are encoded; '%' (0x25) is left alone, so escapes already in the address
    // pass through unchanged.
    return percentEncode(url, [](unsigned char c) { return c <= 0x20 || c >= 0x7F; });
}

// The literal is split because "\x7fELF" would read the hex digit E into the escape.
bool looksLikeProgram(std::string_view head) {
    return head.starts_with(
               "\x7f"
               "ELF") ||
           head.starts_with("#!");
}

// The mode the finished file gets: an existing target's own; for a new file, execute
// bits only when it is a program, so a program the manifest adds can run.
mode_t modeForTarget(const std::string& dest, std::string_view head) {
    struct stat st {};
    if (::stat(dest.c_str(), &st) == 0) {
        // Keeps the permission bits and the setuid, setgid and sticky bits, and drops the file
        // type.
        return st.st_mode & 07777;
    }
    // With umask 022 these stay 0755 and 0644; with umask 077 they become 0700 and 0600.
    return (looksLikeProgram(head) ? 0755 : 0644) & ~currentUmask();
}

// The first bytes of a file, as many as there are up to n; empty when unreadable.
std::string fileHead(const std::string& path, size_t n) {
    std::string head(n, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    size_t got = 0;
    while (got < n) {
        const ssize_t r = retryOnEintr([&] { return ::read(fd, head.data() + got, n - got); });
        // End of file or an error stops the loop, and the bytes read so far are returned.
        if (r <= 0) {
            break;
        }
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    head.resize(got);
    return head;
}

// Twenty digits is the length of the largest 64-bit value, so strtoull only ever sees digits.
bool isDecimal(std::string_view s) {
    return !s.empty() && s.size() <= 20 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// One record per download, passed to both callbacks. A callback's stop makes curl fail, so the
// flags are what tell the real cause.
struct Transfer {
    int fd = -1;
    CURL* curl = nullptr;
    const DownloadProgress* progress = nullptr;
    const DownloadOptions* options = nullptr;
    uint64_t received = 0;
    uint64_t total = 0;
    std::string head;                                // the body's first bytes: is it a program?
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> sha;  // set when a SHA-256 is expected
    int64_t lastDataAt = 0;                          // steadyMs() when a body byte last arrived
    bool begun = false;
    bool aborted = false;
    bool tooLong = false;
    bool writeFailed = false;
    bool stalled = false;

    // A set progress callback that returns false marks the transfer aborted, and every later
    // report is then false.
    bool report(int status) {
        if (*progress && !(*progress)(received, total, status)) {
            aborted = true;
        }
        return !aborted;
    }
    // An unknown length (-1) or a zero length leaves total at 0, and transferOutcome then skips
    // the short-body check.
    bool begin() {
        begun = true;
        curl_off_t length = -1;
        if (curl != nullptr) {
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        }
        total = length > 0 ? static_cast<uint64_t>(length) : 0;
        return report(kStatusBeginData);
    }
};

size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Begins on the first chunk, once the headers are in and the content length can be asked.
    if (!t->begun && !t->begin()) {
        return 0;
    }
    // maxBytes 0 means no limit. With a limit of 1000, 900 received and a 200-byte chunk: 1100 is
    // over the limit, so none of the chunk is written.
    if (t->options->maxBytes != 0 && t->received + n > t->options->maxBytes) {
        t->tooLong = true;
        return 0;
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t w = retryOnEintr([&] { return ::write(t->fd, data + done, n - done); });
        if (w <= 0) {
            t->writeFailed = true;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    // Collects four bytes across chunks: a 1-byte chunk then a 10-byte chunk add 1 and then 3.
    if (t->head.size() < 4) {
        t->head.append(data, std::min(n, 4 - t->head.size()));
    }
    if (t->sha && EVP_DigestUpdate(t->sha.get(), data, n) != 1) {
        t->sha.reset();  // checked below: a hash that cannot be made matches nothing
    }
    t->received += n;
    t->lastDataAt = steadyMs();
    return t->report(kStatusData) ? n : 0;
}

// curl calls this regularly even when no data arrives, so stalls and keepGoing are checked here; a
// nonzero return stops the transfer.
int onXferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->options->keepGoing && !t->options->keepGoing()) {
        t->aborted = true;
        return 1;
    }
    // With stallMs 30000 and the last byte 31 s ago, the transfer stalls. lastDataAt is set at the
    // start, so a server that sends nothing is timed from then.
    if (t->options->stallMs > 0 && steadyMs() - t->lastDataAt > t->options->stallMs) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

// Why a complete body may not replace dest; empty when it may.
std::string checkBody(Transfer& t, const DownloadOptions& options, const std::string& dest) {
    // The expected size must be plain digits: "1024" with 1000 bytes received gives "the size is
    // 1000, not 1024", and "1e3" never matches.
    if (!options.expectedSize.empty() &&
        (!isDecimal(options.expectedSize) ||
         std::strtoull(options.expectedSize.c_str(), nullptr, 10) != t.received)) {
        return "the size is " + std::to_string(t.received) + ", not " + options.expectedSize;
    }
    if (!options.expectedSha256.empty()) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        std::string got;
        // sha is null when its setup or an update failed; got then stays empty and matches
        // nothing. The comparison ignores case, so upper-case hex matches too.
        if (t.sha && EVP_DigestFinal_ex(t.sha.get(), digest, &size) == 1) {
            got = platform::hexText(digest, size);
        }
        if (got.empty() || !platform::equalsIgnoringCase(got, options.expectedSha256)) {
            return "the SHA-256 does not match";
        }
    }
    // An error page answered with 200 in place of a program would leave nothing that runs.
    if (looksLikeProgram(fileHead(dest, 4)) && !looksLikeProgram(t.head)) {
        return "the answer for the program " + dest + " is not a program";
    }
    return {};
}

int fail(std::string* errorText, const std::string& why, int code = kDownloadFailed) {
    if (errorText != nullptr) {
        *errorText = why;
    }
    return code;
}

// 64-bit FNV-1a with the standard offset basis and prime.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : s) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

void configure(CURL* curl, const std::string& address, const DownloadOptions& options, Transfer& t,
               char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    // Only http and https are allowed, for the first request and for each of at most 10 redirects.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // A status of 400 or more makes the transfer fail, so an error page is never written to the
    // file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // No signals are used for time-outs, so transfers can run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    if (options.totalTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress must be on, or onXferInfo would never be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onXferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
}

// What became of a finished transfer: kDownloadOk when the whole body arrived with a
// success status; otherwise the code, with why.
int transferOutcome(const Transfer& t, const DownloadOptions& options, CURLcode rc, long status,
                    const char* curlError, std::string& why) {
    // Aborted comes first, and the callback flags come before rc, because a callback's stop also
    // leaves rc nonzero and the flags hold the real cause.
    if (t.aborted) {
        why = "aborted";
        return kDownloadAborted;
    }
    if (t.stalled) {
        why = "nothing received for " + std::to_string(options.stallMs) + " ms";
    } else if (t.tooLong) {
        why = "the answer is longer than allowed";
    } else if (t.writeFailed) {
        why = "cannot write the temporary file";
    } else if (rc != CURLE_OK) {
        why = curlError[0] != '\0' ? curlError : curl_easy_strerror(rc);
    } else if (status < 200 || status > 299) {
        why = "HTTP status " + std::to_string(status);
    } else if (t.total != 0 && t.received != t.total) {
        why = "short body";
    } else {
        return kDownloadOk;
    }
    return kDownloadFailed;
}

// Transfers url into t.fd; the outcome, with why on failure.
int runTransfer(const std::string& url, const DownloadOptions& options, Transfer& t,
                std::string& why) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        why = "cannot start a transfer";
        return kDownloadFailed;
    }
    t.curl = curl;
    // Starts the stall clock before the first byte arrives.
    t.lastDataAt = steadyMs();
    if (!options.expectedSha256.empty()) {
        t.sha.reset(EVP_MD_CTX_new());
        if (t.sha && EVP_DigestInit_ex(t.sha.get(), EVP_sha256(), nullptr) != 1) {
            t.sha.reset();
        }
    }
    char curlError[CURL_ERROR_SIZE] = {};
    const std::string address = escapeUrl(url);
    configure(curl, address, options, t, curlError);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    t.curl = nullptr;  // an empty body begins after this, with no length to ask for
    return transferOutcome(t, options, rc, status, curlError, why);
}

// After a complete transfer: the begin (an empty body still begins) and end reports,
// then whether the body may replace dest. The outcome, with why on failure.
int finishBody(Transfer& t, const DownloadOptions& options, const std::string& dest,
               std::string& why) {
    // An empty body never calls onWrite, so it begins here; t.curl is null by now, so total is 0.
    if ((!t.begun && !t.begin()) || !t.report(kStatusEndData)) {
        why = "aborted";
        return kDownloadAborted;
    }
    why = checkBody(t, options, dest);
    // Checked again because the target may have become read-only during the download.
    if (why.empty() && isOwnerReadOnly(dest)) {
        why = dest + " is read-only";  // made read-only while it downloaded
    }
    return why.empty() ? kDownloadOk : kDownloadFailed;
}

}  // namespace

int downloadToFile(const std::string& url, const std::string& dest,
                   const DownloadProgress& progress, const DownloadOptions& options,
                   std::string* errorText) {
    initCurlOnce();
    // Checked before any temporary file is created beside the target.
    if (isOwnerReadOnly(dest)) {
        return fail(errorText, dest + " is read-only");
    }
    FileReplacement file(dest);
    if (!file.isOpen()) {
        return fail(errorText, "cannot create a file beside " + dest);
    }
    Transfer t;
    t.fd = file.fd();
    t.progress = &progress;
    t.options = &options;
    std::string why;
    int result = runTransfer(url, options, t, why);
    if (result == kDownloadOk) {
        result = finishBody(t, options, dest, why);
    }
    // The commit comes only after every check, with the mode from the existing target or from the
    // body's first bytes.
    if (result == kDownloadOk && !file.commit(modeForTarget(dest, t.head))) {
        result = kDownloadFailed;
        why = "cannot replace " + dest;
    }
    return result == kDownloadOk ? kDownloadOk : fail(errorText, why, result);
}

// Removes temporary files from replacements that never committed: the prefix plus exactly six
// letters or digits. lstat keeps this to regular files and never follows a link. It returns the
// count, or 0 when the folder cannot be opened.
int removeLeftoverParts(const std::string& dest) {
    const fs::path target(dest);
    // A bare file name is looked for in the current folder.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = replacementPrefix(dir.string(), target.filename().string());
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* ent = ::readdir(d)) {
        const std::string_view name(ent->d_name);
        // mkstemp's six characters are letters and digits.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            continue;
        }
        struct stat st {};
        const std::string path = (dir / std::string(name)).string();
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(d);
    return removed;
}

std::string cachePathFor(const std::string& url, const std::string& cacheDir) {
    std::string name = url.substr(url.find_last_of('/') + 1);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_')) {
            c = '_';
        }
    }
    if (name.size() > 64) {
        name.resize(64);
    }
    char hash[17];
    // Sixteen hex digits of the hash, so one address always maps to the same path, and two
    // addresses with the same last part get different paths.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(url)));
    return (fs::path(cacheDir) / (std::string(hash) + "-" + name)).string();
}

int fetchIntoCache(const std::string& url, const std::string& cacheDir, std::string& cachedPath,
                   const DownloadOptions& options, std::string* errorText) {
    std::error_code ec;
    // A failure here is ignored; the download then fails when it cannot create its file.
    fs::create_directories(cacheDir, ec);
    const std::string path = cachePathFor(url, cacheDir);
    removeLeftoverParts(path);
    // The empty DownloadProgress tests false, so report never calls it.
    const int rc = downloadToFile(url, path, DownloadProgress(), options, errorText);
    if (rc == kDownloadOk) {
        cachedPath = path;
    }
    return rc;
}

void deleteCacheEntry(const std::string& url, const std::string& cacheDir) {
    std::error_code ec;
    fs::remove(cachePathFor(url, cacheDir), ec);
}

// XDG_CACHE_HOME counts only when it is absolute; otherwise HOME/.cache is used, and failing that
// a folder per user id in the temporary folder.
std::string defaultCacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return (fs::path(xdg) / "updrift").string();
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return (fs::path(home) / ".cache" / "updrift").string();
    }
    return (fs::temp_directory_path() / ("updrift-cache-" + std::to_string(::getuid()))).string();
}

}  // namespace platform
