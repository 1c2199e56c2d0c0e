// TLS client sessions over the sockets of Net.h, on the system's OpenSSL: TLS 1.2 or newer,
// the server's chain verified against the default trust store (which honours SSL_CERT_FILE
// and SSL_CERT_DIR) and its name against the host asked for. There is no way to turn the
// verification off. Every call works on a non-blocking socket and says when it has to wait.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// OpenSSL's own types (SSL_CTX, SSL), so that users of this header need not see OpenSSL.
struct ssl_ctx_st;
struct ssl_st;

namespace platform::tls {

// The beginnings of the failure texts; the library's reason follows.
inline constexpr const char* kErrorHandshake = "TLS handshake failed: ";
inline constexpr const char* kErrorVerify = "certificate verify failed: ";
inline constexpr const char* kErrorRead = "TLS read failed: ";
inline constexpr const char* kErrorWrite = "TLS write failed: ";

// What a step needs before it can go on, or how it ended.
enum class Io { kDone, kWantRead, kWantWrite, kClosed, kFailed };

// The settings shared by the sessions of one client. The trust store is read when the
// context is made, so a process that changes SSL_CERT_FILE sees it in later contexts.
class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // False when the library could not make one; error() says why.
    bool valid() const { return m_ctx != nullptr; }
    const std::string& error() const { return m_error; }

private:
    friend class Session;
    ::ssl_ctx_st* m_ctx = nullptr;
    std::string m_error;
};

// One TLS connection on a connected socket the caller owns and closes after the session.
class Session {
public:
    // Sets server name indication (for a name, not for a numeric address) and the name
    // the certificate must carry.
    Session(Context& context, int fd, const std::string& host);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool valid() const { return m_ssl != nullptr; }

    // One step of the handshake: kDone, a want, or kFailed / kClosed with failure() set.
    Io handshake();
    // After a failed handshake: "certificate verify failed: <reason>" when the chain or the
    // name was refused, else "TLS handshake failed: <reason>".
    const std::string& failure() const { return m_failure; }

    // Reads up to size bytes into buffer: kDone with got set, a want, kClosed at the end of
    // the stream (with or without the peer's close alert), or kFailed.
    Io read(char* buffer, size_t size, size_t& got);
    // Writes all of size bytes or part of them: kDone with put set, a want, or kFailed.
    Io write(const char* data, size_t size, size_t& put);
    // Decrypted bytes that a read returns without touching the socket.
    size_t pending() const;

private:
    Io result(int rc, const char* what);

    ::ssl_st* m_ssl = nullptr;
    std::string m_failure;
};

}  // namespace platform::tls
