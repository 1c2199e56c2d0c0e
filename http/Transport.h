// The network layer under HttpClient::fetch: host lookup through the shared cache, one
// TCP connection per request with a bounded connect wait, and the receive loop that feeds
// the response parser until it is complete, the peer stops, or a wait runs out.
// IPv4 only; an https URL gets a TLS session on its connection, verified, with no fallback
// to plain text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "http/HostCache.h"
#include "http/HttpParser.h"
#include "http/Url.h"
#include "platform/Net.h"
#include "platform/Tls.h"

namespace http {

inline constexpr const char* kErrorDnsQuery = "fail to query DNS server";
inline constexpr const char* kErrorCreateSocket = "fail to create socket";
inline constexpr const char* kErrorConnect = "fail to connect";
inline constexpr const char* kErrorSocket = "socket error!!!";
inline constexpr const char* kErrorConnectionClosed = "connection closed!!!";
inline constexpr const char* kErrorTimeout = "time out!!!";
// Followed by the library's reason.
inline constexpr const char* kErrorTlsSetup = "TLS set-up failed: ";

// Where the transport's time goes: the steady clock for its deadlines, and the waits on a
// socket. The real one serves the program; a test puts in one that simulates time, so that
// waits of seconds cost none.
class TransportClock {
public:
    virtual ~TransportClock() = default;
    virtual int64_t nowMs();
    virtual platform::net::WaitResult waitReadable(int fd, int timeoutMs);
    virtual platform::net::WaitResult waitWritable(int fd, int timeoutMs);
};

// The steady clock and the system's waits; one for all threads, it keeps no state.
TransportClock& realTransportClock();

// The address of url.host (through cache; directly when cache is null) at url.port.
// Sets errorText to kErrorDnsQuery, or kErrorConnect for a port no connection can use.
// True exactly when errorText is empty afterwards.
bool resolveAddress(HostCache* cache, const Url& url, platform::net::Endpoint& out,
                    std::string& errorText);

// A connected socket in blocking mode, or an invalid one. A failure that sets no text is
// the "did not connect in time, or refused" case the caller ends the fetch on quietly.
platform::net::Socket connectWithTimeout(const platform::net::Endpoint& to, int timeoutMs,
                                         std::string& errorText,
                                         TransportClock& clock = realTransportClock());

// The bytes of one connection: straight from the socket, or through its TLS session. A
// view: the caller owns the socket and the session.
struct Channel {
    int fd = -1;
    platform::tls::Session* tls = nullptr;

    // Ready at once when the session holds decrypted bytes the socket no longer shows.
    platform::net::WaitResult waitReadable(int timeoutMs, TransportClock& clock) const;
    // Bytes a receive takes without waiting; -1 when the system cannot tell.
    long bytesAvailable() const;
    // As platform::net::receive: the count, 0 at the end of the stream, -1 on an error,
    // kWouldBlock when nothing (or only part of a TLS record) is there.
    long receive(char* buffer, size_t size) const;
};

// Runs the TLS handshake for host on the connected socket fd, which it leaves
// non-blocking. Each wait lasts at most waitMs and none goes past deadlineMs. On failure
// session is empty and errorText says why: kErrorTimeout for a stalled handshake, else the
// session's failure text.
bool startTls(platform::tls::Context& context, int fd, const std::string& host, int waitMs,
              int64_t deadlineMs, std::unique_ptr<platform::tls::Session>& session,
              std::string& errorText, TransportClock& clock = realTransportClock());

// Sends all of data; a failed or stalled send shows up in the receive loop as a closed
// connection or a time-out.
void sendRequest(const Channel& channel, const std::string& data, int waitMs, int64_t deadlineMs,
                 TransportClock& clock = realTransportClock());

// Resets parser and feeds it the response read from fd. Each wait for data lasts at most
// waitMs and none goes past deadlineMs (on clock); a transport failure sets errorText.
void receiveResponse(const Channel& channel, HttpParser& parser, int waitMs, int64_t deadlineMs,
                     std::string& errorText, TransportClock& clock = realTransportClock());
void receiveResponse(int fd, HttpParser& parser, int waitMs, int64_t deadlineMs,
                     std::string& errorText, TransportClock& clock = realTransportClock());

}  // namespace http
