/*
 * IPv4 TCP client helpers over POSIX sockets. resolveIPv4 gives an address in network byte order,
 * and openTcp makes a socket whose descriptor Socket owns (-1 meaning none). A connect runs
 * without blocking: setNonBlocking, then startConnect, then waitWritable, then pendingError for
 * its outcome. sendAll pushes a buffer out in full, while receive and bytesAvailable read what is
 * already queued.
 */
#include "platform/Net.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Eintr.h"

namespace platform::net {

namespace {

// A negative timeout counts as zero, a single check without waiting. The deadline is fixed once,
// and each retry polls only the time left, so with 1000 ms and an interruption at 700 ms the next
// poll waits 300 ms. Errors and hang-ups also make poll return above zero, so kReady only means
// something happened.
WaitResult waitFor(int fd, short events, int timeoutMs) {
    const int64_t deadline = steadyMs() + (timeoutMs < 0 ? 0 : timeoutMs);
    const int rc = retryOnEintr([&] {
        const int64_t left = deadline - steadyMs();
        pollfd p = {fd, events, 0};
        return poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    });
    if (rc > 0) {
        return WaitResult::kReady;
    }
    return rc == 0 ? WaitResult::kTimedOut : WaitResult::kError;
}

}  // namespace

bool resolveIPv4(const std::string& host, uint32_t& addressNetworkOrder) {
    // A NUL inside the name would cut c_str() short and resolve a different host.
    if (host.empty() || host.find('\0') != std::string::npos) {
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
        return false;
    }
    bool found = false;
    // The first IPv4 entry wins; on false, addressNetworkOrder is left untouched.
    for (addrinfo* ai = list; ai != nullptr && !found; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
            addressNetworkOrder = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            found = true;
        }
    }
    freeaddrinfo(list);
    return found;
}

// The descriptor held now is closed before taking the other's, and the self check keeps a
// self-move from closing its own.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void Socket::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Setting -1 makes a later close do nothing instead of closing a number reused since.
        m_fd = -1;
    }
}

Socket openTcp() {
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec; a failed socket()
    // passes -1 on.
    return Socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

bool setNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    // Only O_NONBLOCK changes; the other status flags are written back as read.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

ConnectStart startConnect(int fd, const Endpoint& to) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(to.port);
    // The address is used as given, so it must already be in network order, as resolveIPv4 returns
    // it.
    a.sin_addr.s_addr = to.address;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        return ConnectStart::kConnected;
    }
    // EINTR on a non-blocking connect leaves it going on in the background, like EINPROGRESS.
    if (errno == EINPROGRESS || errno == EINTR) {
        return ConnectStart::kPending;
    }
    return ConnectStart::kFailed;
}

WaitResult waitWritable(int fd, int timeoutMs) {
    return waitFor(fd, POLLOUT, timeoutMs);
}

WaitResult waitReadable(int fd, int timeoutMs) {
    return waitFor(fd, POLLIN, timeoutMs);
}

int pendingError(int fd) {
    int error = 0;
    socklen_t len = sizeof error;
    // SO_ERROR holds a finished connect's outcome, 0 for success; when getsockopt itself fails,
    // its errno is returned instead.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
        return errno;
    }
    return error;
}

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t n = retryOnEintr([&] { return send(fd, data, size, MSG_NOSIGNAL); });
        // A return of 0 also fails, so the loop cannot spin without progress.
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void setSendTimeout(int fd, int timeoutMs) {
    timeval tv{};
    // 2500 ms becomes 2 s and 500000 µs; a failing setsockopt is ignored.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

long bytesAvailable(int fd) {
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0) {
        return -1;
    }
    return count;
}

long receive(int fd, char* buffer, size_t size) {
    // MSG_DONTWAIT makes this one call non-blocking whatever the socket's mode; 0 means the peer
    // closed its side.
    const ssize_t n = retryOnEintr([&] { return recv(fd, buffer, size, MSG_DONTWAIT); });
    if (n >= 0) {
        return static_cast<long>(n);
    }
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? kWouldBlock : -1;
}

}  // namespace platform::net
