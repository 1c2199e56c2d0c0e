/*
 * Builds the stalled mount that the header describes. A thread of its own unshares its mount
 * namespace, makes all mounts private, opens /dev/fuse and mounts a FUSE file system on that
 * descriptor. Nothing ever reads requests from the descriptor, so calls into the mount wait until
 * release closes it. withStalledMount runs the body on that thread, then releases the mount,
 * unmounts it and joins the thread.
 */
#include "tests/support/StalledMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace testsupport {

void StalledMount::release() {
    if (m_fd >= 0) {
        ::close(m_fd);  // the last handle on the connection: the kernel aborts it
        // Reset so that a second release, first from the body and then from the owner thread,
        // closes nothing twice.
        m_fd = -1;
    }
}

bool withStalledMount(const std::string& path, const std::function<void(StalledMount&)>& body,
                      std::string* why) {
    bool mounted = false;
    // A separate thread is needed because unshare changes the mount namespace of the calling
    // thread only, so the caller keeps the real mounts.
    std::thread owner([&] {
        const auto fail = [&](const char* what) {
            *why = std::string(what) + ": " + strerror(errno);
        };
        // Private from here on, so neither the mount nor its removal reaches anyone else.
        if (unshare(CLONE_NEWNS) != 0) {
            return fail("unshare");
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return fail("private mounts");
        }
        mkdir(path.c_str(), 0755);
        StalledMount stalled;
        stalled.m_path = path;
        stalled.m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (stalled.m_fd < 0) {
            return fail("/dev/fuse");
        }
        // The descriptor is handed to the kernel through fd=, and because no one answers on it,
        // each file-system call on the mount waits.
        const std::string options =
            "fd=" + std::to_string(stalled.m_fd) + ",rootmode=40000,user_id=0,group_id=0";
        if (mount("stalled", path.c_str(), "fuse.stalled", MS_NOSUID | MS_NODEV, options.c_str()) !=
            0) {
            fail("mount");
            stalled.release();
            return;
        }
        // Set before the body runs, so the result is true whenever the body ran, whatever happened
        // inside it.
        mounted = true;
        body(stalled);
        stalled.release();
        // MNT_DETACH unmounts lazily, so a call still holding the mount does not make the unmount
        // fail.
        umount2(path.c_str(), MNT_DETACH);
    });
    // The join comes before mounted is read, because only the thread writes it and *why.
    owner.join();
    return mounted;
}

bool mountRamDisk(const std::string& path) {
    mkdir(path.c_str(), 0755);
    return mount("ramdisk", path.c_str(), "tmpfs", 0, "size=1m") == 0;
}

}  // namespace testsupport
