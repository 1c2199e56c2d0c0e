// An Ed25519 key pair made at run time for tests that sign update manifests.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "platform/Ascii.h"

namespace updatertest {

// A key pair made for this run only.
class TestKey {
public:
    // Makes a fresh Ed25519 key. If the context, init or generation fails, m_key stays null, which
    // ok() reports; the tests assert ok() before using the key.
    TestKey() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY* key = nullptr;
        if (ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1) {
            EVP_PKEY_keygen(ctx, &key);
        }
        EVP_PKEY_CTX_free(ctx);
        m_key.reset(key);
    }
    std::string publicHex() const {
        // Ed25519 public keys are 32 raw bytes, so publicHex gives 64 hex digits.
        unsigned char raw[32];
        size_t n = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &n);
        return platform::hexText(raw, n);
    }
    std::string sign(const std::string& message) const {
        // Ed25519 signatures are always 64 bytes, so the buffer is sized to match. The return
        // codes of the signing calls are not checked; a failure is left for the verify tests to
        // surface.
        std::string sig(64, '\0');
        size_t n = sig.size();
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        EVP_MD_CTX_free(ctx);
        return sig;
    }
    bool ok() const { return m_key != nullptr; }

private:
    // Lets the unique_ptr release the key with EVP_PKEY_free.
    struct Free {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    std::unique_ptr<EVP_PKEY, Free> m_key;
};

}  // namespace updatertest
