// A small HTTP/1.1 file server on 127.0.0.1 for download tests: one request per
// connection, answers set per path (status, body, a declared length that may lie, a
// connection cut after some bytes, a stall, a body trickled a few bytes at a time).
// Started and stopped by the test itself.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Serves one connection at a time on a single background thread, so a stalled or trickled reply
// holds up any later request until it ends or the client leaves.
class TinyHttpServer {
public:
    // Copied out under the mutex for each request, so a test may change answers while the server
    // runs.
    struct Reply {
        int status = 200;
        std::string body;
        std::optional<uint64_t> declaredLength;  // Content-Length sent; body size when unset
        std::optional<size_t> cutAfter;          // close after this many body bytes
        bool stall = false;                      // send the head, then nothing
        int trickleMs = 0;  // > 0: send trickleBytes of the body every trickleMs
        size_t trickleBytes = 1;
        std::string location;  // for redirects
    };

    // Port 0 lets the kernel pick a free port, read back with getsockname; on a bind or listen
    // failure m_listen is -1, no thread starts and ok() is false.
    TinyHttpServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 16) != 0) {
            ::close(m_listen);
            m_listen = -1;
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // serve and the stall and trickle loops all check m_stop at least every 50 ms or every
    // trickleMs, so join returns once the current wait or send ends.
    ~TinyHttpServer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_listen >= 0) {
            ::close(m_listen);
        }
    }
    TinyHttpServer(const TinyHttpServer&) = delete;
    TinyHttpServer& operator=(const TinyHttpServer&) = delete;

    bool ok() const { return m_listen >= 0; }
    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // A later set for the same path replaces the earlier reply.
    void set(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = std::move(reply);
    }
    void setFile(const std::string& path, const std::string& body) {
        Reply r;
        r.body = body;
        set(path, r);
    }
    // Returns a copy, so the caller reads it while the server thread keeps appending.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    // The 50 ms poll keeps the loop checking m_stop; each connection is answered and closed before
    // the next is accepted.
    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                handle(fd);
                ::close(fd);
            }
        }
    }

    // Reads until the blank line that ends the head, and gives up on 2 s of silence, a closed
    // connection or 64 KiB of head; any request body is ignored.
    void handle(int fd) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                return;
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                return;
            }
            request.append(buf, static_cast<size_t>(n));
        }
        const size_t sp1 = request.find(' ');
        const size_t sp2 = request.find(' ', sp1 + 1);
        // The path is the text between the first two spaces, kept as sent with no unescaping: "GET
        // /a%20b HTTP/1.1" gives "/a%20b".
        const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
        Reply reply;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(path);
            const auto it = m_replies.find(path);
            if (it != m_replies.end()) {
                reply = it->second;
                known = true;
            }
        }
        if (!known) {
            reply.status = 404;
            reply.body = "not found";
        }
        // Content-Length may lie: declaredLength 20 with a 10-byte body announces 20.
        const uint64_t length = reply.declaredLength.value_or(reply.body.size());
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                           " X\r\nContent-Length: " + std::to_string(length) +
                           "\r\nConnection: close\r\n";
        if (!reply.location.empty()) {
            head += "Location: " + reply.location + "\r\n";
        }
        head += "\r\n";
        sendAll(fd, head);
        // Sends no body; a readable socket whose recv gives 0 or less means the client closed,
        // which ends the wait early.
        if (reply.stall) {
            while (!m_stop) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) {
                    return;  // the client gave up
                }
            }
            return;
        }
        std::string body = reply.body;
        // A cutAfter at or past the body size sends the whole body.
        if (reply.cutAfter && *reply.cutAfter < body.size()) {
            body.resize(*reply.cutAfter);
        }
        // The poll on the socket is both the pause between pieces and a check for the client
        // leaving; the last piece may be shorter than trickleBytes.
        if (reply.trickleMs > 0) {
            for (size_t at = 0; at < body.size() && !m_stop; at += reply.trickleBytes) {
                if (!sendAll(fd, body.substr(at, reply.trickleBytes))) {
                    return;
                }
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, reply.trickleMs) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) {
                    return;  // the client gave up
                }
            }
            return;
        }
        sendAll(fd, body);
        // Shutting down after a cut lets the client see the end of the connection before the
        // announced length.
        if (reply.cutAfter) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }

    // Loops because send may take only part of the data; MSG_NOSIGNAL makes a closed peer give an
    // error instead of a SIGPIPE that would end the test process.
    static bool sendAll(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // mutable so that requests(), a const method, can lock it.
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;  // guarded by m_mutex
    std::vector<std::string> m_requests;     // guarded by m_mutex
};

}  // namespace testsupport
