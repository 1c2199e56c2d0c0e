// A mount that never answers, for tests of code that must not wait on one: a FUSE file
// system whose daemon never replies, mounted in a mount namespace private to one thread
// (and the threads it starts), so nothing else on the machine sees it.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

class StalledMount {
public:
    // Ends the stall: every call waiting in the mount fails, and later ones fail at once.
    void release();
    const std::string& path() const { return m_path; }

private:
    friend bool withStalledMount(const std::string&, const std::function<void(StalledMount&)>&,
                                 std::string*);
    std::string m_path;
    int m_fd = -1;
};

// Runs body on a new thread in a private mount namespace where `path` (made if missing)
// is a stalled mount, then releases it and unmounts. False, with the reason in *why,
// when this machine allows no such mount (no /dev/fuse, no right to mount).
bool withStalledMount(const std::string& path, const std::function<void(StalledMount&)>& body,
                      std::string* why);

// In a thread of that namespace: mounts a RAM disk at `path` (made if missing).
bool mountRamDisk(const std::string& path);

}  // namespace testsupport
