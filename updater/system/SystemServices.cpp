/*
 * Gives the updater its real system by passing each call to the platform layer, and adds the
 * limits the updater needs. Manifests are fetched into a cache folder with a size cap, a total
 * deadline and a stall limit. File downloads are checked against the expected size and SHA-256 and
 * have only a stall limit. The two time limits are protected members, so a derived class can
 * shorten them before any call. A failed download's reason goes only to standard error.
 */
#include "updater/system/SystemServices.h"

#include <algorithm>
#include <cstdio>

#include "platform/Files.h"
#include "platform/download/Connectivity.h"
#include "platform/download/Download.h"
#include "updater/core/ManifestSignature.h"

namespace updater {

// The move happens only in the non-empty branch; an empty argument falls back to the platform's
// default cache folder.
SystemServices::SystemServices(std::string cacheDir)
    : m_cacheDir(cacheDir.empty() ? platform::defaultCacheDir() : std::move(cacheDir)) {}

bool SystemServices::isConnected() {
    return platform::isConnected();
}

int SystemServices::fetchIntoCache(const std::string& url, std::string& cachedPath) {
    platform::DownloadOptions options;
    options.maxBytes = kMaxManifestBytes;
    options.totalTimeoutMs = m_manifestDeadlineMs;
    // The stall limit never exceeds the whole deadline: a derived class that sets the deadline to
    // 100 ms and keeps the 30000 ms stall limit gets a stall limit of 100.
    options.stallMs = std::min(m_downloadStallMs, m_manifestDeadlineMs);
    return platform::fetchIntoCache(url, m_cacheDir, cachedPath, options);
}

void SystemServices::deleteCacheEntry(const std::string& url) {
    platform::deleteCacheEntry(url, m_cacheDir);
}

int SystemServices::downloadToFile(const std::string& url, const std::string& dest,
                                   const FileCheck& check, const ProgressFn& progress,
                                   const std::function<bool()>& keepGoing) {
    // No total timeout is set here, so only the stall limit and keepGoing end a download that is
    // still receiving data.
    platform::DownloadOptions options;
    options.keepGoing = keepGoing;
    options.stallMs = m_downloadStallMs;
    options.expectedSize = check.size;
    options.expectedSha256 = check.sha256;
    // Filled by the platform download with the reason for a failure; it is read only when the
    // result is not kDownloadOk.
    std::string why;
    const int rc = platform::downloadToFile(url, dest, progress, options, &why);
    if (rc != platform::kDownloadOk) {
        debugOutput(url + ": " + why);  // the box says only that the update failed
    }
    return rc;
}

bool SystemServices::canWriteTo(const std::string& dir) {
    return platform::canWriteTo(dir);
}

bool SystemServices::makeDirectory(const std::string& path, bool& made) {
    return platform::makeDirectory(path, made);
}

bool SystemServices::removeDirectory(const std::string& path) {
    return platform::removeDirectory(path);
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
    return platform::currentUserId();
}

void SystemServices::debugOutput(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

// The body is moved into the thread's function, which runs it and then returns 0 as its exit
// value.
std::unique_ptr<platform::Thread> SystemServices::startThread(std::function<void()> body) {
    return platform::Thread::start([body = std::move(body)] {
        body();
        return 0u;
    });
}

std::string SystemServices::manifestPublicKey() {
    return BuiltInManifestKey();
}

}  // namespace updater
