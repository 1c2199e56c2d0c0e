/*
 * Checks VerifyManifestSignature with a key pair made for this run. A signature over the exact
 * manifest bytes is accepted as raw 64 bytes, as hex followed by a newline, or as base64 with
 * surrounding blanks. A changed message, signature or key is refused in every case tried.
 */
#include "updater/core/ManifestSignature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "updater/core/tests/TestSigningKey.h"

namespace updater {
namespace {

std::string hex(const std::string& bytes) {
    // Uppercase digits, high nibble first, so each byte becomes two characters.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

std::string base64(const std::string& bytes) {
    // EVP_EncodeBlock writes four characters per started three-byte group plus a terminating NUL,
    // hence the +1. For 64 bytes that is an 89-byte buffer holding 88 characters, and the resize
    // to the returned length drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

const std::string kManifest = "[updatefiles]\r\nNumber=1\r\nupdatefile0:Ver=2\r\n";

TEST(ManifestSignature, SignatureOfTheExactBytesInEveryFormIsTaken) {
    const updatertest::TestKey key;
    ASSERT_TRUE(key.ok());
    const std::string sig = key.sign(kManifest);
    for (const std::string& file : {sig, hex(sig) + "\n", "  " + base64(sig) + "\r\n"}) {
        EXPECT_TRUE(VerifyManifestSignature(kManifest, file, key.publicHex()));
    }
}

TEST(ManifestSignature, AnythingElseIsRefused) {
    const updatertest::TestKey key;
    const updatertest::TestKey other;
    ASSERT_TRUE(key.ok() && other.ok());
    const std::string sig = key.sign(kManifest);
    std::string flipped = sig;
    // Flips the lowest bit of byte 10, so the signature keeps its length and differs in a single
    // bit.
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
        EXPECT_FALSE(VerifyManifestSignature(c.message, c.signature, c.keyHex)) << c.what;
    }
}

}  // namespace
}  // namespace updater
