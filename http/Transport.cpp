/*
 * Carries one HTTP exchange over a socket: resolveAddress yields the Endpoint that
 * connectWithTimeout dials, startTls may wrap that socket in a session, sendRequest writes the
 * request, and receiveResponse reads the reply into an HttpParser. Every wait goes through a
 * TransportClock, and each loop recomputes the time left to an absolute deadline and caps a single
 * wait at waitMs. A Channel hides whether bytes come straight from the socket or through the TLS
 * session.
 */
#include "http/Transport.h"

#include <algorithm>
#include <vector>

#include "platform/Clock.h"

namespace http {

namespace net = platform::net;

namespace {

// Read size when the socket reports nothing buffered: enough to tell the end of the
// stream from a reset, or to take data that arrived just then.
constexpr size_t kProbeBytes = 4096;
// One receive never takes more than this, whatever the socket reports.
constexpr size_t kMaxReadBytes = size_t{1} << 20;

}  // namespace

int64_t TransportClock::nowMs() {
    return platform::steadyMs();
}

net::WaitResult TransportClock::waitReadable(int fd, int timeoutMs) {
    return net::waitReadable(fd, timeoutMs);
}

net::WaitResult TransportClock::waitWritable(int fd, int timeoutMs) {
    return net::waitWritable(fd, timeoutMs);
}

TransportClock& realTransportClock() {
    // A function-local static is built once, on first call, with thread-safe initialisation; it
    // holds no state.
    static TransportClock real;
    return real;
}

bool resolveAddress(HostCache* cache, const Url& url, net::Endpoint& out, std::string& errorText) {
    uint32_t address = 0;
    // An empty host fails without a system lookup when there is no cache. The port is checked only
    // after the lookup, so an unresolvable host with a bad port reports kErrorDnsQuery.
    const bool found = cache != nullptr
                           ? cache->lookup(url.host, address)
                           : (!url.host.empty() && net::resolveIPv4(url.host, address));
    if (!found) {
        errorText = kErrorDnsQuery;
        return false;
    }
    // parsePort turns an out-of-range text into 0, so "host:70000" ends here with kErrorConnect.
    if (url.port < 1 || url.port > 65535) {
        errorText = kErrorConnect;
        return false;
    }
    out.address = address;
    out.port = static_cast<uint16_t>(url.port);
    return true;
}

net::Socket connectWithTimeout(const net::Endpoint& to, int timeoutMs, std::string& errorText,
                               TransportClock& clock) {
    net::Socket s = net::openTcp();
    if (!s.valid()) {
        errorText = kErrorCreateSocket;
        return s;
    }
    // Non-blocking only for the connect, so the wait can be bounded; blocking mode is restored on
    // success.
    net::setNonBlocking(s.fd(), true);
    switch (net::startConnect(s.fd(), to)) {
        case net::ConnectStart::kConnected:
            break;
        case net::ConnectStart::kPending:
            // Writable means the connect finished either way; a refused one leaves its
            // error in SO_ERROR.
            if (clock.waitWritable(s.fd(), timeoutMs) != net::WaitResult::kReady ||
                net::pendingError(s.fd()) != 0) {
                // No errorText on a timed-out or refused connect: this is the quiet failure the
                // header describes.
                s.close();
                return s;
            }
            break;
        case net::ConnectStart::kFailed:
            s.close();
            return s;
    }
    net::setNonBlocking(s.fd(), false);
    return s;
}

net::WaitResult Channel::waitReadable(int timeoutMs, TransportClock& clock) const {
    // Bytes already decrypted inside the session no longer show on the socket, so polling fd alone
    // could wait out the timeout while data sits ready.
    if (tls != nullptr && tls->pending() > 0) {
        return net::WaitResult::kReady;
    }
    return clock.waitReadable(fd, timeoutMs);
}

long Channel::bytesAvailable() const {
    // Raw bytes on a TLS socket say nothing of the text they hold; what the session has
    // decrypted is what a receive takes at once.
    return tls != nullptr ? static_cast<long>(tls->pending()) : net::bytesAvailable(fd);
}

long Channel::receive(char* buffer, size_t size) const {
    if (tls == nullptr) {
        return net::receive(fd, buffer, size);
    }
    size_t got = 0;
    switch (tls->read(buffer, size, got)) {
        case platform::tls::Io::kDone:
            return static_cast<long>(got);
        case platform::tls::Io::kWantRead:
        case platform::tls::Io::kWantWrite:
            // A partial TLS record reads as "try again"; receiveResponse then waits and receives
            // again.
            return net::kWouldBlock;
        case platform::tls::Io::kClosed:
            return 0;
        case platform::tls::Io::kFailed:
            break;
    }
    return -1;
}

namespace {

// Waits for what a TLS step asked for, within waitMs and the deadline.
net::WaitResult waitForTls(platform::tls::Io want, int fd, int waitMs, int64_t deadlineMs,
                           TransportClock& clock) {
    // The wait is the smaller of waitMs and the time left: deadline 10000, now 9700, waitMs 5000
    // gives a 300 ms wait.
    const int64_t left = deadlineMs - clock.nowMs();
    if (left <= 0) {
        return net::WaitResult::kTimedOut;
    }
    const int ms = static_cast<int>(std::min<int64_t>(waitMs, left));
    return want == platform::tls::Io::kWantWrite ? clock.waitWritable(fd, ms)
                                                 : clock.waitReadable(fd, ms);
}

}  // namespace

bool startTls(platform::tls::Context& context, int fd, const std::string& host, int waitMs,
              int64_t deadlineMs, std::unique_ptr<platform::tls::Session>& session,
              std::string& errorText, TransportClock& clock) {
    if (!context.valid()) {
        errorText = kErrorTlsSetup + context.error();
        return false;
    }
    // The fd stays non-blocking afterwards, so handshake, read and write steps report kWantRead or
    // kWantWrite instead of blocking.
    net::setNonBlocking(fd, true);
    session = std::make_unique<platform::tls::Session>(context, fd, host);
    if (!session->valid()) {
        errorText = std::string(kErrorTlsSetup) + "no session for " + host;
        session.reset();
        return false;
    }
    // Each handshake step either finishes, fails, or names what to wait for; after a successful
    // wait the step is run again.
    for (;;) {
        const platform::tls::Io io = session->handshake();
        if (io == platform::tls::Io::kDone) {
            return true;
        }
        if (io == platform::tls::Io::kFailed || io == platform::tls::Io::kClosed) {
            errorText = session->failure();
            session.reset();
            return false;
        }
        const net::WaitResult ready = waitForTls(io, fd, waitMs, deadlineMs, clock);
        if (ready != net::WaitResult::kReady) {
            errorText = ready == net::WaitResult::kTimedOut ? kErrorTimeout : kErrorSocket;
            session.reset();
            return false;
        }
    }
}

void sendRequest(const Channel& channel, const std::string& data, int waitMs, int64_t deadlineMs,
                 TransportClock& clock) {
    if (channel.tls == nullptr) {
        // On a plain socket, waitMs bounds each blocking send, not the whole request; the result
        // of sendAll is not checked.
        net::setSendTimeout(channel.fd, waitMs);
        net::sendAll(channel.fd, data.data(), data.size());
        return;
    }
    size_t sent = 0;
    while (sent < data.size()) {
        size_t put = 0;
        // TLS writes may take only part of the data; put advances sent until everything is
        // written.
        const platform::tls::Io io =
            channel.tls->write(data.data() + sent, data.size() - sent, put);
        if (io == platform::tls::Io::kDone) {
            sent += put;
        } else if (io == platform::tls::Io::kFailed || io == platform::tls::Io::kClosed ||
                   waitForTls(io, channel.fd, waitMs, deadlineMs, clock) !=
                       net::WaitResult::kReady) {
            return;
        }
    }
}

void receiveResponse(int fd, HttpParser& parser, int waitMs, int64_t deadlineMs,
                     std::string& errorText, TransportClock& clock) {
    receiveResponse(Channel{fd}, parser, waitMs, deadlineMs, errorText, clock);
}

void receiveResponse(const Channel& channel, HttpParser& parser, int waitMs, int64_t deadlineMs,
                     std::string& errorText, TransportClock& clock) {
    // Reset first, so nothing left from an earlier response is mixed into this one.
    parser.reset();
    std::vector<char> buffer;
    for (;;) {
        const int64_t left = deadlineMs - clock.nowMs();
        if (left <= 0) {
            errorText = kErrorTimeout;
            return;
        }
        const net::WaitResult ready =
            channel.waitReadable(static_cast<int>(std::min<int64_t>(waitMs, left)), clock);
        if (ready == net::WaitResult::kError) {
            errorText = kErrorSocket;
            return;
        }
        if (ready == net::WaitResult::kTimedOut) {
            errorText = kErrorTimeout;
            return;
        }
        const long available = channel.bytesAvailable();
        if (available < 0) {
            return;
        }
        // Nothing reported gives a 4096-byte probe; 3,000,000 reported bytes are cut to 1,048,576
        // for this receive, and the rest is read on later passes.
        const size_t want =
            available == 0 ? kProbeBytes : std::min(static_cast<size_t>(available), kMaxReadBytes);
        // Grown only: each resize up would clear the bytes it adds.
        if (buffer.size() < want) {
            buffer.resize(want);
        }
        const long got = channel.receive(buffer.data(), want);
        if (got == net::kWouldBlock) {
            continue;
        }
        // Zero bytes after a probe is an orderly end of stream. Zero when bytes were reported, or
        // a negative result, counts as the connection dropping.
        if (got == 0 && available == 0) {
            return;  // the peer closed in order
        }
        if (got <= 0) {
            errorText = kErrorConnectionClosed;
            return;
        }
        const char* begin = buffer.data();
        // The parser's own state picks the feed, so headers and body can arrive across any number
        // of receives.
        if (parser.state == HttpParser::kInBody) {
            parser.feedBody(begin, begin + got);
        } else {
            parser.feedHeaders(begin, begin + got);
        }
        // The loop ends once a feed leaves the parser idle or the response is complete; otherwise
        // it waits for more.
        if (parser.state == HttpParser::kIdle || parser.finished()) {
            return;
        }
    }
}

}  // namespace http
