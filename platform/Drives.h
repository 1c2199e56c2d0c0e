// The "logical drives": the roots of the mounted file systems a user keeps data on.
// Roots come from /proc/self/mountinfo alone, without touching any mount (a network or
// FUSE mount that stopped answering would block whoever looks at it): "/" always, plus
// every other mounted file system that can hold a user's files, RAM disks included;
// kernel interface file systems and whatever is mounted at or below /proc, /sys, /dev and
// /run are skipped, and a file system mounted twice (a bind mount) counts once. Local
// roots come first, sorted by mount path, then the network and FUSE ones, sorted too.
// Every mount point, roots or not, is a fence a folder walk does not cross.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of mountinfo.
struct MountEntry {
    std::string device;      // "major:minor"
    std::string root;        // the folder of the file system mounted here
    std::string mountPoint;  // unescaped
    std::string fsType;
};

struct DriveSet {
    std::vector<std::string> roots;  // local ones, then remote ones; each by path; exact bytes
    std::set<std::string> fences;    // every mount point, roots included
    std::set<std::string> remote;    // the roots on network or FUSE file systems
};

// Parses mountinfo text; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// True for file systems that never hold a user's files (proc, sysfs, cgroup, ...).
bool isPseudoFileSystem(std::string_view fsType);

// True for /proc, /sys, /dev, /run and every path below them.
bool isSystemMountPoint(std::string_view mountPoint);

// True for file systems served over the network or by a user-space daemon (NFS, SMB,
// FUSE, ...): either can stop answering, and every call into it then waits.
bool isRemoteFileSystem(std::string_view fsType);

// Picks the roots of `mounts`. A file bind mount may be among them: its walk lists
// nothing, and telling it from a folder would mean touching it.
DriveSet drivesFrom(const std::vector<MountEntry>& mounts);

// The drives named by mountinfo text.
DriveSet drivesFromMountTable(std::string_view mountInfo);

// The drives of this machine, read anew on each call, unless a test replaced the
// source with setDriveSource (an empty function restores the real one).
DriveSet logicalDrives();
void setDriveSource(std::function<DriveSet()> source);

}  // namespace platform
