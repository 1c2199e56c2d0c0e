// A certificate authority made at run time for one test with the openssl command, and the
// server certificates it signs: tests get https servers whose trust comes only from
// SSL_CERT_FILE pointing at this authority, never from the system's store.
#pragma once

#include <string>

namespace testsupport {

class TestCa {
public:
    // A server certificate and its key, as PEM files.
    struct Issued {
        std::string certificate;
        std::string key;
    };
    enum class Validity { kCurrent, kExpired };

    // Keys and certificates go into dir, which must exist.
    explicit TestCa(std::string dir);

    // Makes the authority's key and certificate; false with a reason in lastError().
    bool create();
    // The authority's certificate: what SSL_CERT_FILE names.
    std::string certificateFile() const { return m_dir + "/ca.crt"; }

    // A certificate for altNames (as in "DNS:site.test,IP:127.0.0.1") signed by the
    // authority, valid for a day from now or expired since yesterday.
    bool issue(const std::string& name, const std::string& altNames, Validity validity,
               Issued& out);
    // A certificate for altNames that signs itself.
    bool selfSigned(const std::string& name, const std::string& altNames, Issued& out);

    const std::string& lastError() const { return m_error; }

private:
    bool run(const std::string& arguments);

    std::string m_dir;
    std::string m_error;
};

}  // namespace testsupport
