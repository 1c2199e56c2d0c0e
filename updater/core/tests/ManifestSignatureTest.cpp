#include "updater/core/ManifestSignature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

namespace {

// A key pair made for this run only.
class TestKey {
public:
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
        unsigned char raw[32];
        size_t n = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &n);
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            out += kDigits[raw[i] >> 4];
            out += kDigits[raw[i] & 15];
        }
        return out;
    }
    std::string sign(const std::string& message) const {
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
    struct Free {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    std::unique_ptr<EVP_PKEY, Free> m_key;
};

std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

const std::string kManifest = "[updatefiles]\r\nNumber=1\r\nupdatefile0:Ver=2\r\n";

TEST(ManifestSignature, SignatureOfTheExactBytesInEveryFormIsTaken) {
    const TestKey key;
    ASSERT_TRUE(key.ok());
    const std::string sig = key.sign(kManifest);
    for (const std::string& file : {sig, hex(sig) + "\n", "  " + base64(sig) + "\r\n"}) {
        EXPECT_TRUE(updater::VerifyManifestSignature(kManifest, file, key.publicHex()));
    }
}

TEST(ManifestSignature, AnythingElseIsRefused) {
    const TestKey key;
    const TestKey other;
    ASSERT_TRUE(key.ok() && other.ok());
    const std::string sig = key.sign(kManifest);
    std::string flipped = sig;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    struct Case {
        const char* what;
        std::string message;
        std::string signature;
        std::string keyHex;
    };
    const Case cases[] = {
        {"changed manifest", kManifest + "updatefile0:Name=evil\r\n", sig, key.publicHex()},
        {"other key", kManifest, sig, other.publicHex()},
        {"flipped bit", kManifest, flipped, key.publicHex()},
        {"empty signature", kManifest, "", key.publicHex()},
        {"html page", kManifest, "<html>not found</html>", key.publicHex()},
        {"signature cut", kManifest, sig.substr(0, 63), key.publicHex()},
        {"hex cut", kManifest, hex(sig).substr(0, 126), key.publicHex()},
        {"key not hex", kManifest, sig, std::string(64, 'z')},
        {"key cut", kManifest, sig, key.publicHex().substr(0, 62)},
        {"no key", kManifest, sig, ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(updater::VerifyManifestSignature(c.message, c.signature, c.keyHex)) << c.what;
    }
}

}  // namespace
