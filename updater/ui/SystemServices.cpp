/*
 * Gives the updater its system services through one object that holds the cache directory and the
 * manifest and stall time limits. Downloads, cache handling, connectivity and process control are
 * passed on to the platform layer. Directory, user and stderr operations call POSIX and the C
 * library directly.
 */
#include "updater/ui/SystemServices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/download/Connectivity.h"
#include "platform/download/Download.h"
#include "updater/core/ManifestSignature.h"

namespace updater {

SystemServices::SystemServices(std::string cacheDir)
    : m_cacheDir(cacheDir.empty() ? platform::defaultCacheDir() : std::move(cacheDir)) {}

bool SystemServices::isConnected() {
    return platform::isConnected();
}

int SystemServices::fetchIntoCache(const std::string& url, std::string& cachedPath) {
    platform::DownloadOptions options;
    options.maxBytes = kMaxManifestBytes;
    options.totalTimeoutMs = m_manifestDeadlineMs;
    // The stall limit never exceeds the overall deadline; with a deadline of 5000 ms and a stall
    // limit of 30000 ms, both are 5000 ms.
    options.stallMs = std::min(m_downloadStallMs, m_manifestDeadlineMs);
    return platform::fetchIntoCache(url, m_cacheDir, cachedPath, options);
}

void SystemServices::deleteCacheEntry(const std::string& url) {
    platform::deleteCacheEntry(url, m_cacheDir);
}

int SystemServices::downloadToFile(const std::string& url, const std::string& dest,
                                   const FileCheck& check, const ProgressFn& progress,
                                   const std::function<bool()>& keepGoing) {
    platform::DownloadOptions options;
    options.keepGoing = keepGoing;
    options.stallMs = m_downloadStallMs;
    // The expected size and SHA-256 from the file check go to the download with the stall limit
    // and the cancel test. This call sets no overall deadline.
    options.expectedSize = check.size;
    options.expectedSha256 = check.sha256;
    return platform::downloadToFile(url, dest, progress, options);
}

bool SystemServices::canWriteTo(const std::string& dir) {
    // access checks with the real user id, not the effective one.
    return ::access(dir.c_str(), W_OK) == 0;
}

bool SystemServices::makeDirectory(const std::string& path, bool& made) {
    made = false;
    // The 0777 mode is reduced by the process umask.
    if (::mkdir(path.c_str(), 0777) == 0) {
        made = true;
        return true;
    }
    struct stat st {};
    // errno is tested first, while it still holds mkdir's error. A name that exists but is not a
    // directory gives false, and made stays false.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SystemServices::removeDirectory(const std::string& path) {
    // rmdir removes only an empty directory.
    return ::rmdir(path.c_str()) == 0;
}

bool SystemServices::snapshotProcesses(std::vector<platform::ProcessEntry>& out) {
    return platform::snapshotProcesses(out);
}

bool SystemServices::endProcess(pid_t pid) {
    return platform::endProcess(pid);
}

bool SystemServices::waitForProcessEnd(pid_t pid, uint32_t timeoutMs) {
    return platform::waitForProcessEnd(pid, timeoutMs);
}

bool SystemServices::startProgram(const std::string& path, const std::string& workingDir) {
    return platform::startProcess(path, workingDir);
}

std::string SystemServices::ownModulePath() {
    return platform::ownModulePath();
}

uid_t SystemServices::userId() {
    return ::getuid();
}

void SystemServices::debugOutput(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool SystemServices::startThread(std::function<void()> body, std::thread& out) {
    try {
        // std::thread throws system_error when no thread can be started, and out is then left as
        // it was. out must not hold a joinable thread, because assigning over one ends the
        // program.
        out = std::thread(std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::string SystemServices::manifestPublicKey() {
    return BuiltInManifestKey();
}

}  // namespace updater
