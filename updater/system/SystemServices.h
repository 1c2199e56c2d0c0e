// The updater's system as it really is: libcurl downloads, the connectivity test, the
// disk, /proc and posix_spawn. Tests derive from it and answer what the network would,
// and shorten its time limits.
#pragma once

#include <string>

#include "updater/core/UpdaterSystem.h"

namespace updater {

// A manifest longer than this is refused rather than read.
inline constexpr uint64_t kMaxManifestBytes = 4u << 20;
// The manifest is fetched before any window shows: past this, the run goes on as for a
// manifest that cannot be fetched, so the updater never waits out of sight for long.
inline constexpr int64_t kManifestDeadlineMs = 30000;
// A file download that receives nothing for this long fails; a slow one never does.
inline constexpr int64_t kDownloadStallMs = 30000;

class SystemServices : public UpdaterSystem {
public:
    // cacheDir: where manifests are fetched to (the user's cache folder when empty).
    explicit SystemServices(std::string cacheDir = {});

    bool isConnected() override;
    int fetchIntoCache(const std::string& url, std::string& cachedPath) override;
    void deleteCacheEntry(const std::string& url) override;
    int downloadToFile(const std::string& url, const std::string& dest, const FileCheck& check,
                       const ProgressFn& progress, const std::function<bool()>& keepGoing) override;
    bool canWriteTo(const std::string& dir) override;
    bool makeDirectory(const std::string& path, bool& made) override;
    bool removeDirectory(const std::string& path) override;
    bool snapshotProcesses(std::vector<platform::ProcessEntry>& out) override;
    bool endProcess(pid_t pid) override;
    bool waitForProcessEnd(pid_t pid, uint32_t timeoutMs) override;
    bool startProgram(const std::string& path, const std::string& workingDir) override;
    std::string ownModulePath() override;
    uid_t userId() override;
    void debugOutput(const std::string& text) override;
    std::unique_ptr<platform::Thread> startThread(std::function<void()> body) override;
    std::string manifestPublicKey() override;

protected:
    int64_t m_manifestDeadlineMs = kManifestDeadlineMs;
    int64_t m_downloadStallMs = kDownloadStallMs;

private:
    std::string m_cacheDir;
};

}  // namespace updater
