/*
 * Linux process helpers built on /proc: each process's stat file gives its state letter and short
 * name, its exe link the executable path, and its folder's owner the user. snapshotProcesses lists
 * live processes this way. waitForProcessEnd waits on a pidfd where the kernel offers one, and
 * otherwise checks hasEnded every 5 ms, both against one deadline. startProcess spawns a program
 * in a new session; the rest report this process's path, ids, folder and umask.
 */
#include "platform/Process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/Clock.h"
#include "platform/Eintr.h"

// This process's environment, handed unchanged to the spawned program.
extern char** environ;

namespace platform {

namespace {

std::string readLink(const std::string& path) {
    std::string buf(256, '\0');
    for (;;) {
        // readlink adds no terminator and silently cuts a long target, so a result that fills the
        // buffer may be cut: a 256-byte target fills 256 bytes, is retried with 512, and is then
        // accepted.
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);  // no fixed limit: long program folders work
    }
}

// State letter and short name from /proc/<pid>/stat: "pid (name) S ...".
bool readStat(pid_t pid, char& state, std::string& comm) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t open = text.find('(');
    // The short name may hold spaces or ')', so the last ')' ends it. For "12 (a) b) S 1" the name
    // is "a) b" and the state is 'S'. An unreadable file gives empty text and false.
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= text.size()) {
        return false;
    }
    comm = text.substr(open + 1, close - open - 1);
    state = text[close + 2];
    return true;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hasEnded(pid_t pid) {
    char state = 0;
    std::string comm;
    if (!readStat(pid, state, comm)) {
        // A stat file that cannot be read means the process is gone; Z and X are ended states.
        return true;
    }
    return state == 'Z' || state == 'X';
}

}  // namespace

bool snapshotProcesses(std::vector<ProcessEntry>& out) {
    out.clear();
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) {
        return false;
    }
    while (const dirent* ent = ::readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(ent->d_name, &end, 10);
        // Only all-digit positive names are process folders; "self" and others are skipped.
        if (end == ent->d_name || *end != '\0' || pid <= 0) {
            continue;
        }
        const std::string base = "/proc/" + std::string(ent->d_name);
        char state = 0;
        std::string comm;
        struct stat st {};
        // Processes that vanish between readdir and these reads are skipped rather than listed
        // half filled.
        if (!readStat(static_cast<pid_t>(pid), state, comm) || state == 'Z' || state == 'X' ||
            ::stat(base.c_str(), &st) != 0) {
            continue;
        }
        ProcessEntry entry;
        entry.pid = static_cast<pid_t>(pid);
        // The owner of /proc/<pid> is taken as the process's user.
        entry.uid = st.st_uid;
        entry.exePath = readLink(base + "/exe");
        constexpr std::string_view kDeleted = " (deleted)";  // the file was replaced
        // The length check keeps a path that is only the suffix from being cut to empty.
        if (entry.exePath.size() > kDeleted.size() && entry.exePath.ends_with(kDeleted)) {
            entry.exePath.resize(entry.exePath.size() - kDeleted.size());
        }
        entry.exeName = entry.exePath.empty() ? comm : fileNameOf(entry.exePath);
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir gives no order, so the list is sorted by id.
    std::sort(out.begin(), out.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return true;
}

bool endProcess(pid_t pid) {
    // The pid > 0 check matters because kill with 0 or a negative id signals a whole process
    // group, or every process for -1.
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

bool waitForProcessEnd(pid_t pid, uint32_t timeoutMs) {
    const int64_t deadline = steadyMs() + timeoutMs;
#ifdef SYS_pidfd_open
    // pidfd_open is unavailable on older kernels or for a pid already gone; either way the loop
    // below decides.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        // Readable once the process has ended; a zombie already counts.
        for (;;) {
            const int r = retryOnEintr([&] {
                const int64_t left = deadline - steadyMs();
                pollfd p{fd, POLLIN, 0};
                return ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
            });
            // A zombie is also ended, so hasEnded is checked on every wake, not only when the
            // handle is readable.
            if (r > 0 || hasEnded(pid)) {
                ::close(fd);
                return true;
            }
            if (r < 0) {
                // After a poll error the 5 ms loop below takes over, keeping the same deadline.
                break;  // look by hand below
            }
            if (steadyMs() >= deadline) {
                ::close(fd);
                return false;
            }
        }
        ::close(fd);
    }
#endif
    // Without process handles: look again every few milliseconds until the deadline.
    while (!hasEnded(pid)) {
        if (steadyMs() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool startProcess(const std::string& path, const std::string& workingDir, pid_t* pidOut) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // A working folder needs the non-portable addchdir_np; an empty one keeps the starter's
    // folder.
    bool ok = workingDir.empty() ||
              posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str()) == 0;
    ok = ok && posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID) == 0;
    pid_t pid = 0;
    if (ok) {
        std::string arg0 = path;
        // argv needs non-const char*, hence the copy of the path as argv[0].
        char* argv[] = {arg0.data(), nullptr};
        ok = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ) == 0;
    }
    // Both spawn objects are destroyed on every path once both inits have succeeded, and pidOut is
    // written only on success.
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (ok && pidOut != nullptr) {
        *pidOut = pid;
    }
    return ok;
}

std::string ownModulePath() {
    return readLink("/proc/self/exe");
}

pid_t currentProcessId() {
    return ::getpid();
}

uid_t currentUserId() {
    return ::getuid();
}

std::string currentDirectory() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            // The buffer is longer than the path, so it is cut at the terminator getcwd wrote.
            buf.resize(std::char_traits<char>::length(buf.c_str()));
            return buf;
        }
        // Only ERANGE means the buffer was too small and is worth a doubling; any other error
        // gives empty.
        if (errno != ERANGE) {
            return {};
        }
        buf.resize(buf.size() * 2);
    }
}

mode_t currentUmask() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            // The field is octal after the label, and strtoul skips the blanks before it.
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    // Kernels before 4.7 do not show it: set and restore, the only other way.
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

}  // namespace platform
