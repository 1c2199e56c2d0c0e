/*
 * Runs TLS client connections through OpenSSL over a socket the caller owns. A Context holds the
 * shared library settings: TLS 1.2 or newer, peer verification and the default trust paths. A
 * Session attaches a socket BIO made here, sets the name or address the certificate must match and
 * takes the client role. handshake is called until it gives kDone; read and write follow. Each of
 * these three clears the error queue and errno first, so that result() sees only what its own call
 * left when it maps the library's answer to an Io and writes the failure text.
 */
#include "platform/Tls.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/Eintr.h"

namespace platform::tls {

namespace {

// A socket BIO that sends with MSG_NOSIGNAL: the library's own one writes with write(),
// and a peer that went away would end the whole program with SIGPIPE.
int socketOf(BIO* bio) {
    // The descriptor is kept in the BIO's data pointer as an integer (set in the Session
    // constructor) and cast back here.
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

// On EAGAIN the retry flag makes SSL_get_error report a want-write. Any other error leaves errno
// set, and result() turns it into a failure text when the library reports a system-call error.
int bioWrite(BIO* bio, const char* data, int size) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = retryOnEintr(
        [&] { return send(socketOf(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL); });
    if (n >= 0) {
        return static_cast<int>(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        BIO_set_retry_write(bio);
    }
    return -1;
}

// A recv result of 0 (the peer closed) passes through with no retry flag, so it counts as the end
// of the stream and not as a wait.
int bioRead(BIO* bio, char* buffer, int size) {
    BIO_clear_retry_flags(bio);
    const ssize_t n =
        retryOnEintr([&] { return recv(socketOf(bio), buffer, static_cast<size_t>(size), 0); });
    if (n >= 0) {
        return static_cast<int>(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        BIO_set_retry_read(bio);
    }
    return -1;
}

// Nothing is buffered here, so a flush always succeeds; every other control command answers 0.
long bioCtrl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

// No state of its own is allocated, so marking the BIO initialised is all that creation needs, and
// there is no destroy callback.
int bioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

// Built once per process by the static initialiser. When BIO_meth_new fails it stays null, and
// every Session made afterwards is invalid.
const BIO_METHOD* socketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket");
        if (m != nullptr) {
            BIO_meth_set_write(m, bioWrite);
            BIO_meth_set_read(m, bioRead);
            BIO_meth_set_ctrl(m, bioCtrl);
            BIO_meth_set_create(m, bioCreate);
        }
        return m;
    }();
    return method;
}

// The library's reason for the last error of this thread, or fallback.
std::string lastReason(const char* fallback) {
    // Drains the whole queue and keeps the last code: a queue of A then B gives B's reason, and
    // the queue is left empty.
    unsigned long code = 0;
    for (unsigned long e = ERR_get_error(); e != 0; e = ERR_get_error()) {
        code = e;
    }
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason != nullptr ? reason : fallback;
}

bool isNumericAddress(const std::string& host) {
    in_addr v4;
    in6_addr v6;
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace

Context::Context() {
    m_ctx = SSL_CTX_new(TLS_client_method());
    if (m_ctx == nullptr) {
        m_error = lastReason("no TLS context");
        return;
    }
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    // Many servers close without the TLS close alert; the framing of the response tells
    // whether anything is missing, so such an end is an end like any other.
    SSL_CTX_set_options(m_ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // On failure the context is freed, so valid() is false and error() holds the reason.
    if (SSL_CTX_set_default_verify_paths(m_ctx) != 1) {
        m_error = lastReason("no trust store");
        SSL_CTX_free(m_ctx);
        m_ctx = nullptr;
    }
}

Context::~Context() {
    SSL_CTX_free(m_ctx);
}

Session::Session(Context& context, int fd, const std::string& host) {
    const BIO_METHOD* method = socketMethod();
    // Any of these leaves m_ssl null, so valid() is false and no other method may be called.
    if (!context.valid() || method == nullptr || host.empty()) {
        return;
    }
    m_ssl = SSL_new(context.m_ctx);
    BIO* bio = m_ssl != nullptr ? BIO_new(method) : nullptr;
    if (bio == nullptr) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    // One BIO serves both directions; SSL_set_bio hands it to m_ssl, and SSL_free releases it.
    SSL_set_bio(m_ssl, bio, bio);
    bool named = false;
    // A numeric address gets no server name indication and is checked against the certificate's IP
    // entries; a name gets SNI and a host-name check.
    if (isNumericAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str()) == 1;
    } else {
        named = SSL_set_tlsext_host_name(m_ssl, host.c_str()) == 1 &&
                SSL_set1_host(m_ssl, host.c_str()) == 1;
    }
    if (!named) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
        return;
    }
    SSL_set_connect_state(m_ssl);
}

Session::~Session() {
    SSL_free(m_ssl);
}

// A system-call error with an empty queue is errno's doing: a nonzero errno is a failure with its
// text, while zero means the peer closed without a close alert, which counts as kClosed. This is
// why each caller zeroes errno first.
Io Session::result(int rc, const char* what) {
    switch (SSL_get_error(m_ssl, rc)) {
        case SSL_ERROR_WANT_READ:
            return Io::kWantRead;
        case SSL_ERROR_WANT_WRITE:
            return Io::kWantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Io::kClosed;
        case SSL_ERROR_SYSCALL:
            if (ERR_peek_error() == 0) {
                m_failure = std::string(what) +
                            (errno != 0 ? std::strerror(errno) : "connection closed by the peer");
                return errno != 0 ? Io::kFailed : Io::kClosed;
            }
            [[fallthrough]];
        default:
            m_failure = std::string(what) + lastReason("unknown error");
            return Io::kFailed;
    }
}

Io Session::handshake() {
    ERR_clear_error();
    errno = 0;
    const int rc = SSL_connect(m_ssl);
    if (rc == 1) {
        return Io::kDone;
    }
    const Io io = result(rc, kErrorHandshake);
    if (io != Io::kFailed && io != Io::kClosed) {
        return io;
    }
    // A refused chain or name replaces the generic text with kErrorVerify and the verifier's
    // reason. A close with nothing refused gets its own text, and either way the handshake reports
    // kFailed.
    const long verified = SSL_get_verify_result(m_ssl);
    if (verified != X509_V_OK) {
        m_failure = std::string(kErrorVerify) + X509_verify_cert_error_string(verified);
    } else if (io == Io::kClosed) {
        m_failure = std::string(kErrorHandshake) + "connection closed by the peer";
    }
    return Io::kFailed;
}

Io Session::read(char* buffer, size_t size, size_t& got) {
    ERR_clear_error();
    errno = 0;
    got = 0;
    const int rc = SSL_read_ex(m_ssl, buffer, size, &got);
    return rc == 1 ? Io::kDone : result(rc, kErrorRead);
}

Io Session::write(const char* data, size_t size, size_t& put) {
    ERR_clear_error();
    errno = 0;
    put = 0;
    const int rc = SSL_write_ex(m_ssl, data, size, &put);
    return rc == 1 ? Io::kDone : result(rc, kErrorWrite);
}

// These bytes are already decrypted, so polling the socket would not show them; a caller drains
// them before it waits.
size_t Session::pending() const {
    return static_cast<size_t>(SSL_pending(m_ssl));
}

}  // namespace platform::tls
