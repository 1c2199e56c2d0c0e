#include "platform/Drives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tests/support/StalledMount.h"
#include "tests/support/TestPaths.h"

namespace {

using platform::drivesFrom;
using platform::parseMountInfo;

// A machine with the usual pseudo file systems, a data disk mounted twice (once bound
// over a sub-folder of itself), a file bind mount and a name with a blank.
const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:22 / /sys rw - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw - devtmpfs udev rw\n"
    "26 22 0:23 / /run rw - tmpfs tmpfs rw\n"
    "27 24 0:24 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "30 22 8:17 / /home rw shared:5 - ext4 /dev/sdb1 rw\n"
    "31 22 8:17 /alice/docs /srv/docs rw - ext4 /dev/sdb1 rw\n"
    "32 22 8:33 / /media/usb\\040stick rw - vfat /dev/sdc1 rw\n"
    "33 22 8:1 /etc/hostname /etc/hostname rw - ext4 /dev/sda1 rw\n"
    "34 22 8:1 /var/lib /mnt/varlib rw - ext4 /dev/sda1 rw\n"
    "35 22 8:49 /sub /data rw - xfs /dev/sdd1 rw\n"
    "garbage line\n";

TEST(DrivesTest, ParsesFieldsAndUnescapesMountPoints) {
    const auto m = parseMountInfo(kMountInfo);
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(m[0].device, "8:1");
    EXPECT_EQ(m[0].fsType, "ext4");
    EXPECT_EQ(m[5].fsType, "cgroup2");
    EXPECT_EQ(m[7].root, "/alice/docs");
    EXPECT_EQ(m[8].mountPoint, "/media/usb stick");
}

TEST(DrivesTest, RootsSkipPseudoBindAndFileMountsInPathOrder) {
    const auto set = drivesFrom(parseMountInfo(kMountInfo));
    // /srv/docs and /mnt/varlib show folders already walked from /home and /;
    // /data shows only a sub-folder of its file system, but nothing else shows it.
    EXPECT_EQ(set.roots, (std::vector<std::string>{"/", "/data", "/home", "/media/usb stick"}));
    // Every mount point is a fence, so the walk from "/" stops at /proc and /srv/docs.
    for (const char* fence : {"/proc", "/sys", "/home", "/srv/docs", "/mnt/varlib", "/run"}) {
        EXPECT_TRUE(set.fences.count(fence)) << fence;
    }
}

// RAM disks and every other file system that can hold files are drives; kernel
// interfaces and whatever lies at or below /proc, /sys, /dev and /run are not.
TEST(DrivesTest, RamDisksAreDrivesAndSystemFoldersAreNot) {
    const auto set = drivesFrom(
        parseMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "2 1 0:30 / /tmp rw - tmpfs tmpfs rw\n"
                       "3 1 0:31 / /mnt/ram rw - ramfs ramfs rw\n"
                       "4 1 0:30 / /srv/tmp-again rw - tmpfs tmpfs rw\n"  // /tmp bound again
                       "5 1 7:0 / /snap/app/1 ro - squashfs /dev/loop0 ro\n"
                       "6 1 0:40 / /home/alice/Remote rw - fuse.sshfs host: rw\n"
                       "7 1 0:5 / /dev rw - devtmpfs udev rw\n"
                       "8 7 0:32 / /dev/shm rw - tmpfs tmpfs rw\n"
                       "9 1 0:33 / /run rw - tmpfs tmpfs rw\n"
                       "10 9 0:34 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                       "11 1 0:35 / /proc rw - proc proc rw\n"
                       "12 11 0:36 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw\n"
                       "13 1 0:37 / /sys rw - sysfs sysfs rw\n"
                       "14 13 0:38 / /sys/kernel/security rw - securityfs securityfs rw\n"
                       "15 1 0:39 / /var/lib/nfs/rpc_pipefs rw - rpc_pipefs sunrpc rw\n"
                       "16 1 0:41 / /mnt/hp rw - hugetlbfs hugetlbfs rw\n"
                       "17 1 0:42 / /mnt/cg rw - cgroup2 cgroup2 rw\n"
                       "18 1 0:43 / /runner rw - tmpfs tmpfs rw\n"
                       "19 9 8:17 / /run/media/alice/USB rw - vfat /dev/sdb1 rw\n"));
    EXPECT_EQ(set.roots,
              (std::vector<std::string>{"/", "/mnt/ram", "/run/media/alice/USB", "/runner",
                                        "/snap/app/1", "/tmp", "/home/alice/Remote"}));
    for (const char* fence : {"/tmp", "/srv/tmp-again", "/dev/shm", "/run/user/1000"}) {
        EXPECT_TRUE(set.fences.count(fence)) << fence;
    }
}

TEST(DrivesTest, SlashIsAlwaysARootEvenOnAnOverlay) {
    const auto set =
        drivesFrom(parseMountInfo("1 0 0:40 / / rw - overlay overlay rw\n"
                                  "2 1 0:41 / /proc rw - proc proc rw\n"));
    EXPECT_EQ(set.roots, std::vector<std::string>{"/"});
}

TEST(DrivesTest, TheSeamReplacesTheMachinesDrives) {
    platform::setDriveSource([] {
        platform::DriveSet s;
        s.roots = {"/fixture"};
        return s;
    });
    EXPECT_EQ(platform::logicalDrives().roots, std::vector<std::string>{"/fixture"});
    platform::setDriveSource(nullptr);
}

// Network and FUSE file systems can stop answering: they are walked after the local ones,
// each group in path order; a bind of a remote file system is remote too.
TEST(DrivesTest, RemoteRootsComeAfterTheLocalOnes) {
    const auto set =
        drivesFrom(parseMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                  "2 1 0:50 / /a/nfs rw - nfs4 server:/export rw\n"
                                  "3 1 0:51 / /b/smb rw - cifs //server/share rw\n"
                                  "4 1 0:52 / /c/sshfs rw - fuse.sshfs alice@host: rw\n"
                                  "5 1 0:53 / /d/ntfs rw - fuseblk /dev/sdc1 rw\n"
                                  "6 1 8:17 / /home rw - ext4 /dev/sdb1 rw\n"
                                  "7 1 0:54 / /srv/ceph rw - ceph 10.0.0.1:/ rw\n"
                                  "8 1 8:33 / /zz/usb rw - vfat /dev/sdd1 rw\n"
                                  "9 1 0:50 /sub /x/nfs-again rw - nfs4 server:/export rw\n"
                                  "10 1 0:55 / /y/over rw - xfs /dev/sde1 rw\n"
                                  "11 1 0:56 / /y/over rw - nfs server:/other rw\n"));
    EXPECT_EQ(set.roots, (std::vector<std::string>{"/", "/home", "/zz/usb", "/a/nfs", "/b/smb",
                                                   "/c/sshfs", "/d/ntfs", "/srv/ceph", "/y/over"}));
    EXPECT_EQ(set.remote, (std::set<std::string>{"/a/nfs", "/b/smb", "/c/sshfs", "/d/ntfs",
                                                 "/srv/ceph", "/y/over"}));
}

TEST(DrivesTest, SlashOnTheNetworkIsARemoteRoot) {
    const auto set =
        drivesFrom(parseMountInfo("1 0 0:40 / / rw - nfs server:/root rw\n"
                                  "2 1 8:1 / /data rw - ext4 /dev/sda1 rw\n"));
    EXPECT_EQ(set.roots, (std::vector<std::string>{"/data", "/"}));
    EXPECT_EQ(set.remote, std::set<std::string>{"/"});
}

// The machine's drive list is read from the kernel's table alone: a mount that never
// answers is listed, as a remote root, without anyone waiting on it.
TEST(DrivesTest, AMountThatNeverAnswersIsListedWithoutWaitingOnIt) {
    const std::string path = testsupport::scratchDir("DrivesTestStalled") + "/stalled";
    std::string why;
    bool listed = false;
    platform::DriveSet set;
    const bool mounted = testsupport::withStalledMount(
        path,
        [&](testsupport::StalledMount& m) {
            std::mutex mutex;
            std::condition_variable done;
            std::thread lister([&] {
                platform::DriveSet s = platform::logicalDrives();
                std::lock_guard<std::mutex> lock(mutex);
                set = std::move(s);
                listed = true;
                done.notify_all();
            });
            {
                std::unique_lock<std::mutex> lock(mutex);
                done.wait_for(lock, std::chrono::seconds(10), [&] { return listed; });
            }
            m.release();  // a lister stuck in the mount goes on, so it can be joined
            lister.join();
        },
        &why);
    if (!mounted) {
        GTEST_SKIP() << "no FUSE mount here: " << why;
    }
    ASSERT_TRUE(listed);
    EXPECT_TRUE(set.remote.count(path));
    ASSERT_FALSE(set.roots.empty());
    EXPECT_EQ(set.roots.back(), path);  // the only remote root, after every local one
}

}  // namespace
