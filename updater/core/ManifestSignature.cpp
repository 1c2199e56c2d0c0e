/*
 * Checks a manifest against an Ed25519 public key through OpenSSL's EVP interface. ParseSignature
 * accepts a signature file in three shapes, tried in order: exactly 64 raw bytes, then 128 hex
 * digits after trimming blanks, then base64. VerifyManifestSignature decodes the hex key and that
 * signature, then hands both with the message to a one-shot verification. BuiltInManifestKey
 * returns whatever TRAWLIX_UPDATE_PUBLIC_KEY was compiled in as.
 */
#include "updater/core/ManifestSignature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/Ascii.h"

#ifndef TRAWLIX_UPDATE_PUBLIC_KEY
#define TRAWLIX_UPDATE_PUBLIC_KEY ""
#endif

namespace updater {

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

// The bytes of exactly `bytes` bytes' worth of hex digits; empty otherwise.
std::string fromHex(std::string_view text, size_t bytes) {
    // Any length other than two digits per byte fails at once, so a 63-byte key (126 digits) is
    // refused.
    if (text.size() != bytes * 2) {
        return {};
    }
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = platform::hexDigitValue(text[i]);
        const int lo = platform::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return {};
        }
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string fromBase64(std::string_view text, size_t bytes) {
    // 64 bytes are 88 characters with two '=' of padding.
    if (text.size() != (bytes + 2) / 3 * 4) {
        return {};
    }
    // 88 characters decode to 66 bytes, padding included; EVP_DecodeBlock returns -1 for invalid
    // characters, which fails the size check below.
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n != static_cast<int>(out.size())) {
        return {};
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    const size_t pad = static_cast<size_t>(std::count(text.end() - 2, text.end(), '='));
    // Only the last two characters are counted: two '=' leave the 66 bytes at exactly 64, while
    // one or none leave 65 or 66 and fail.
    if (out.size() - pad != bytes) {
        return {};
    }
    out.resize(bytes);
    return out;
}

constexpr std::string_view kLineBlanks = " \t\r\n";

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::string BuiltInManifestKey() {
    return TRAWLIX_UPDATE_PUBLIC_KEY;
}

std::string ParseSignature(std::string_view file) {
    // A file of exactly 64 bytes is taken as raw bytes before any text parsing, even when it
    // happens to be printable.
    if (file.size() == kSignatureBytes) {
        return std::string(file);
    }
    const std::string_view text = platform::trimAscii(file, kLineBlanks);
    // The two text forms never compete, since hex needs 128 characters and base64 needs 88.
    std::string sig = fromHex(text, kSignatureBytes);
    if (sig.empty()) {
        sig = fromBase64(text, kSignatureBytes);
    }
    return sig;
}

bool VerifyManifestSignature(std::string_view message, std::string_view signature,
                             std::string_view publicKeyHex) {
    const std::string key = fromHex(platform::trimAscii(publicKeyHex, kLineBlanks), kKeyBytes);
    const std::string sig = ParseSignature(signature);
    // Either decoder returning nothing means malformed input, so nothing reaches OpenSSL.
    if (key.empty() || sig.empty()) {
        return false;
    }
    // The unique_ptrs free the key and the context on every return path; a key OpenSSL rejects
    // comes back null and is caught below.
    std::unique_ptr<EVP_PKEY, KeyDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        return false;
    }
    // Only 1 means success; 0 for a bad signature and negative values for errors both give false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()),
                            sig.size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

}  // namespace updater
