// Everything the updater asks of the system, behind one interface, so that tests
// answer the connectivity test, see only processes they started and watch every folder
// made. Message boxes go through the window layer's own seam (platform/qt/MessageBox).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Thread.h"

namespace updater {

// Progress of one download: bytes so far, total (0 when unknown), status code 4/5/6.
// Returning false aborts the download.
using ProgressFn = std::function<bool(uint64_t progress, uint64_t progressMax, int statusCode)>;

// What a downloaded file must be, as the manifest gives it: its size in bytes (decimal)
// and its SHA-256 (hex). Empty: not checked.
struct FileCheck {
    std::string size;
    std::string sha256;
};

class UpdaterSystem {
public:
    virtual ~UpdaterSystem() = default;

    virtual bool isConnected() = 0;
    // 0 on success.
    virtual int fetchIntoCache(const std::string& url, std::string& cachedPath) = 0;
    virtual void deleteCacheEntry(const std::string& url) = 0;
    // 0 on success; keepGoing is polled while the transfer waits. A body that fails
    // check, or that is not a program where dest is one, fails and replaces nothing.
    // A failure's reason goes to debugOutput.
    virtual int downloadToFile(const std::string& url, const std::string& dest,
                               const FileCheck& check, const ProgressFn& progress,
                               const std::function<bool()>& keepGoing) = 0;
    virtual bool canWriteTo(const std::string& dir) = 0;
    // Makes one folder; made tells whether it was made now (false: it was there).
    // False when it is not there and cannot be made.
    virtual bool makeDirectory(const std::string& path, bool& made) = 0;
    // Removes a folder if it is empty.
    virtual bool removeDirectory(const std::string& path) = 0;
    virtual bool snapshotProcesses(std::vector<platform::ProcessEntry>& out) = 0;
    virtual bool endProcess(pid_t pid) = 0;
    virtual bool waitForProcessEnd(pid_t pid, uint32_t timeoutMs) = 0;
    virtual bool startProgram(const std::string& path, const std::string& workingDir) = 0;
    virtual std::string ownModulePath() = 0;
    virtual uid_t userId() = 0;
    virtual void debugOutput(const std::string& text) = 0;
    // Starts a thread running body; null when no thread could be made.
    virtual std::unique_ptr<platform::Thread> startThread(std::function<void()> body) = 0;
    // The Ed25519 public key (hex) the manifest must be signed with; empty: unsigned.
    virtual std::string manifestPublicKey() = 0;
};

}  // namespace updater
