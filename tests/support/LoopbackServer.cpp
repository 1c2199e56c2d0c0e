/*
 * Runs a scripted TCP server for tests, with helpers that build HTTP response text and pick apart
 * raw requests. One accept thread polls the listening socket and a stop pipe, and gives each
 * connection an index, an empty request slot and its own worker running serve. serve reads the
 * request head, picks a script (queued first, else the handler, else a close), plays its steps,
 * then ends with a FIN or a reset. Shared lists sit under m_mutex, and every change notifies
 * m_changed, which the wait methods block on.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/Eintr.h"
#include "platform/Percent.h"

namespace testsupport {

namespace {

// How long the server waits for a request's blank line before playing the script anyway.
constexpr int kRequestWaitMs = 5000;

// Returns false when inet_pton does not accept address as a dotted quad (it returns 1 only on
// success); out must not be used then.
bool makeAddress(const std::string& address, uint16_t port, sockaddr_in& out) {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

// Reads back the port the kernel chose after binding to port 0; returns 0 when getsockname fails.
uint16_t boundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return 0;
    }
    return ntohs(a.sin_port);
}

// Uses the steady clock, so deadlines ignore wall-clock changes; only differences between two
// calls mean anything.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Script& Script::send(std::string bytes) {
    m_steps.push_back({Step::kSend, std::move(bytes), 0});
    return *this;
}

// Pauses go only between pieces, so three pieces give send, pause, send, pause, send.
Script& Script::sendPieces(const std::vector<std::string>& pieces, int gapMs) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            pause(gapMs);
        }
        send(pieces[i]);
    }
    return *this;
}

// One send step per byte: "abc" at 50 ms becomes send "a", pause 50, send "b", pause 50, send "c".
Script& Script::drip(const std::string& bytes, int intervalMs) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            pause(intervalMs);
        }
        send(std::string(1, bytes[i]));
    }
    return *this;
}

Script& Script::pause(int ms) {
    m_steps.push_back({Step::kPause, {}, ms});
    return *this;
}

Script& Script::reset() {
    m_steps.push_back({Step::kReset, {}, 0});
    return *this;
}

Script& Script::close() {
    m_steps.push_back({Step::kClose, {}, 0});
    return *this;
}

Script& Script::hold() {
    m_steps.push_back({Step::kHold, {}, 0});
    return *this;
}

Script& Script::dontReadRequest() {
    m_readRequest = false;
    return *this;
}

// With withContentLength the length is body.size() in bytes, so body "ok" adds "Content-Length:
// 2"; headers are copied exactly as given.
std::string httpResponse(int status, const std::string& reason,
                         const std::vector<std::string>& headers, const std::string& body,
                         bool withContentLength) {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& h : headers) {
        r += h + "\r\n";
    }
    if (withContentLength) {
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    r += "\r\n";
    r += body;
    return r;
}

// Sizes are lowercase hex without leading zeros. For a 26-byte chunk, n=26 gives 'a', then n=1
// puts '1' in front, so the line is "1a\r\n", then the data, then "\r\n".
std::string chunkedBody(const std::vector<std::string>& chunks) {
    static const char kHex[] = "0123456789abcdef";
    std::string r;
    for (const std::string& c : chunks) {
        std::string size;
        for (size_t n = c.size(); n > 0; n /= 16) {
            size.insert(size.begin(), kHex[n % 16]);
        }
        r += size + "\r\n" + c + "\r\n";
    }
    r += "0\r\n\r\n";
    return r;
}

// Takes the text between the first and second space of the first line. For "GET /a?b=1
// HTTP/1.1\r\n", first is 3 and second is 10, giving substr(4, 6) = "/a?b=1". With no second space
// on that line, the target runs to the line end.
std::string requestTarget(const std::string& request) {
    const size_t lineEnd = request.find("\r\n");
    const size_t first = request.find(' ');
    if (lineEnd == std::string::npos || first == std::string::npos || first > lineEnd) {
        return {};
    }
    const size_t second = request.find(' ', first + 1);
    const size_t end = (second == std::string::npos || second > lineEnd) ? lineEnd : second;
    return request.substr(first + 1, end - first - 1);
}

namespace {

// Treats a negative result of platform::percentEscapeAt at any '%' as a malformed escape.
bool escapesWellFormed(const std::string& target) {
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && platform::percentEscapeAt(target, i) < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The minimum length 4 + 9 + 1 = 14 leaves at least one target byte, so target[0] below is in
// range. A space, control byte or byte of 0x7F or above in the target rejects the line, which also
// rules out extra spaces.
bool isStrictRequestLine(const std::string& request) {
    const size_t lineEnd = request.find("\r\n");
    if (lineEnd == std::string::npos || request.compare(0, 4, "GET ") != 0) {
        return false;
    }
    const std::string line = request.substr(0, lineEnd);
    constexpr std::string_view kVersion = " HTTP/1.1";
    if (line.size() < 4 + kVersion.size() + 1 || !line.ends_with(kVersion)) {
        return false;
    }
    const std::string target = line.substr(4, line.size() - 4 - kVersion.size());
    for (char c : target) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
            return false;
        }
    }
    return target[0] == '/' && escapesWellFormed(target);
}

// Only the part before the first '?' is decoded, so "/a%20b?x=%20" becomes "/a b?x=%20".
std::string decodedTarget(const std::string& target) {
    const size_t query = target.find('?');
    const std::string out = platform::percentDecode(target.substr(0, query));
    return query == std::string::npos ? out : out + target.substr(query);
}

// Scans header lines after the request line and stops at the first empty line, so body text never
// matches. A line matches when its first name.size() bytes equal name, ignoring case, and the next
// byte is ':'. Leading spaces of the value are skipped, and the first match wins.
std::string requestHeader(const std::string& request, const std::string& name) {
    size_t pos = request.find("\r\n");
    while (pos != std::string::npos && pos + 2 < request.size()) {
        const size_t start = pos + 2;
        const size_t end = request.find("\r\n", start);
        if (end == std::string::npos || end == start) {
            break;
        }
        const std::string line = request.substr(start, end - start);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = name.size() + 1;
            while (v < line.size() && line[v] == ' ') {
                ++v;
            }
            return line.substr(v);
        }
        pos = end;
    }
    return {};
}

LoopbackServer::LoopbackServer(std::string address, uint16_t port)
    : m_address(std::move(address)), m_port(port) {}

LoopbackServer::~LoopbackServer() {
    stop();
}

// acceptLoop takes scripts in FIFO order at accept time, so a script enqueued after a connection
// was accepted goes to a later connection.
void LoopbackServer::enqueue(Script script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(std::move(script));
}

void LoopbackServer::setStrict(bool strict) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strict = strict;
}

void LoopbackServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

// SO_REUSEADDR lets a fixed port be bound again while old connections sit in TIME_WAIT. A pipe2
// failure is reported under "bind/listen" too.
bool LoopbackServer::start() {
    sockaddr_in a{};
    if (!makeAddress(m_address, m_port, a)) {
        m_error = "bad address " + m_address;
        return false;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        m_error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_listenFd, 64) != 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        m_error = std::string("bind/listen: ") + std::strerror(errno);
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // Reread so that port 0 becomes the real port that port() and url() report.
    m_port = boundPort(m_listenFd);
    // stop leaves m_stopping true, so it is cleared here to let a stopped server start again.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void LoopbackServer::stop() {
    // m_listenFd is -1 when the server was never started or is already stopped, which lets the
    // destructor call stop unconditionally.
    if (m_listenFd < 0) {
        return;
    }
    m_stopping = true;
    char b = 1;
    // The byte is never read, so the pipe stays readable and wakes every current and later poll on
    // m_stopPipe[0].
    [[maybe_unused]] ssize_t w = write(m_stopPipe[1], &b, 1);
    // Joined first so the accept thread cannot add a worker after the list is taken below.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (std::thread& t : workers) {
        t.join();
    }
    ::close(m_listenFd);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
    m_listenFd = -1;
    m_stopPipe[0] = m_stopPipe[1] = -1;
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://" + m_address + ":" + std::to_string(m_port) + path;
}

size_t LoopbackServer::connectionCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

std::string LoopbackServer::request(size_t i) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return i < m_requests.size() ? m_requests[i] : std::string();
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Counts accepted connections, not complete requests: a slot is added at accept time, before any
// bytes arrive.
bool LoopbackServer::waitForConnections(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= n; });
}

// The predicate stays false until connection i exists and has ended, or until the timeout passes.
bool LoopbackServer::waitForConnectionEnd(size_t i, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return i < m_ended.size() && m_ended[i]; });
}

void LoopbackServer::acceptLoop() {
    while (!m_stopping) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (platform::retryOnEintr([&] { return poll(fds, 2, -1); }) < 0) {
            return;
        }
        // Any readiness of the stop pipe ends the loop; a failed accept just waits for the next
        // connection.
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        int one = 1;
        // Disables Nagle so each send step leaves as its own segment instead of merging with the
        // next.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(m_mutex);
        // The slot and ended flag exist before the worker starts, so serve and appendRequest can
        // index them directly. The lock is held while the thread is created.
        size_t index = m_requests.size();
        m_requests.emplace_back();
        m_ended.push_back(false);
        // Queued scripts go to connections in the order they were accepted.
        std::optional<Script> queued;
        if (!m_queue.empty()) {
            queued = std::move(m_queue.front());
            m_queue.pop_front();
        }
        m_workers.emplace_back(
            [this, fd, index, queued = std::move(queued)] { serve(fd, index, queued); });
        m_changed.notify_all();
    }
}

// Notifying on each append lets a test read request(i) as bytes arrive, even in the middle of a
// request.
void LoopbackServer::appendRequest(size_t index, const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests[index].append(data, size);
    m_changed.notify_all();
}

// Reads until the blank line that ends the request head; false when the peer went away.
bool LoopbackServer::readRequest(int fd, size_t index) {
    // Searches all bytes seen so far, so a head split across reads is still found; body bytes that
    // arrive in the same read are recorded too.
    const int64_t deadline = nowMs() + kRequestWaitMs;
    std::string seen;
    while (seen.find("\r\n\r\n") == std::string::npos) {
        int left = static_cast<int>(deadline - nowMs());
        // Both a timeout and a stop return true, so the script is played on whatever arrived.
        if (left <= 0 || m_stopping) {
            return true;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // A poll timeout or error loops back to recompute the time left; a readable stop pipe
        // loops back to the m_stopping check.
        if (poll(fds, 2, left) <= 0 || fds[1].revents != 0) {
            continue;
        }
        char buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        // A return of 0 (peer closed) or an error makes serve skip every step.
        if (n <= 0) {
            return false;
        }
        seen.append(buf, static_cast<size_t>(n));
        appendRequest(index, buf, static_cast<size_t>(n));
    }
    return true;
}

Script LoopbackServer::scriptFor(const std::string& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    // Called without the lock, so a handler may ask the server about earlier requests.
    return handler ? handler(request) : Script().close();
}

// Sleeps ms or until the server stops; false when it stops.
bool LoopbackServer::interruptibleWait(int ms) {
    // Returns true only when ms passes with the pipe unreadable. After stop it returns false at
    // once.
    pollfd p = {m_stopPipe[0], POLLIN, 0};
    return poll(&p, 1, ms) == 0;
}

// Sends without blocking past a stop: a client that stops reading cannot hang stop().
bool LoopbackServer::sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. On EAGAIN the
        // loop waits until the socket is writable or the stop pipe fires.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (platform::retryOnEintr([&] { return poll(fds, 2, -1); }) < 0) {
            return false;
        }
        if (fds[1].revents != 0) {
            return false;
        }
    }
    return true;
}

// Keeps reading (and recording) whatever the peer sends until it closes or the server stops.
void LoopbackServer::holdUntilStop(int fd, size_t index) {
    while (!m_stopping) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (platform::retryOnEintr([&] { return poll(fds, 2, -1); }) < 0) {
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents != 0) {
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                return;
            }
            appendRequest(index, buf, static_cast<size_t>(n));
        }
    }
}

// The request must be recorded before the strict check and the handler, since both read
// request(index).
void LoopbackServer::serve(int fd, size_t index, const std::optional<Script>& queued) {
    bool peerThere = true;
    // Without a queued script the handler routes on the request, so the request is always read
    // then.
    if (!queued || queued->readsRequest()) {
        peerThere = readRequest(fd, index);
    }
    bool strict = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        strict = m_strict;
    }
    // In strict mode a rejected line gets the 400 even if a script was queued for it; that queued
    // script is still used up.
    const Script script =
        strict && !isStrictRequestLine(request(index))
            ? Script().send(httpResponse(400, "Bad Request", {"Connection: close"}, "bad request"))
            : (queued ? *queued : scriptFor(request(index)));
    bool resetAtEnd = false;
    for (const Script::Step& step : script.steps()) {
        // close, reset and hold set peerThere false, so later steps are skipped, as they are after
        // a failed send or a stop.
        if (!peerThere || m_stopping) {
            break;
        }
        switch (step.kind) {
            case Script::Step::kSend:
                peerThere = sendAll(fd, step.bytes.data(), step.bytes.size());
                break;
            case Script::Step::kPause:
                peerThere = interruptibleWait(step.ms);
                break;
            case Script::Step::kReset:
                resetAtEnd = true;
                peerThere = false;
                break;
            case Script::Step::kClose:
                peerThere = false;
                break;
            case Script::Step::kHold:
                holdUntilStop(fd, index);
                peerThere = false;
                break;
        }
    }
    // SO_LINGER on with a zero timeout makes close send a RST and drop unsent data; otherwise
    // SHUT_WR sends an orderly FIN first.
    if (resetAtEnd) {
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else {
        shutdown(fd, SHUT_WR);
    }
    ::close(fd);
    // Marked only after the socket is closed, so a test woken by waitForConnectionEnd sees the
    // connection already gone.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended[index] = true;
    m_changed.notify_all();
}

// The socket is bound but never listens, so a connect to the port is refused while the port stays
// reserved. m_port stays 0 if the address or bind fails.
RefusedPort::RefusedPort(const std::string& address) {
    sockaddr_in a{};
    if (!makeAddress(address, 0, a)) {
        return;
    }
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        m_port = boundPort(m_fd);
    }
}

RefusedPort::~RefusedPort() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

FullBacklog::FullBacklog(const std::string& address) {
    sockaddr_in a{};
    if (!makeAddress(address, 0, a)) {
        return;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_listenFd, 0) != 0) {
        return;
    }
    m_port = boundPort(m_listenFd);
    a.sin_port = htons(m_port);
    // Connect fillers until one gets no answer: that one proves the queue is full.
    for (int i = 0; i < 16 && !m_ready; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return;
        }
        int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (rc == 0) {
            m_fillers.push_back(fd);
            continue;
        }
        if (errno != EINPROGRESS) {
            ::close(fd);
            return;
        }
        pollfd p = {fd, POLLOUT, 0};
        // No event within 300 ms means the handshake got no reply, so the queue counts as full,
        // and the probe is closed.
        if (poll(&p, 1, 300) == 0) {
            m_ready = true;
            ::close(fd);
        } else {
            m_fillers.push_back(fd);
        }
    }
}

FullBacklog::~FullBacklog() {
    for (int fd : m_fillers) {
        ::close(fd);
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

}  // namespace testsupport
