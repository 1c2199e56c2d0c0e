/*
 * Turns a manifest's raw bytes into UTF-8 for parsing. The decoding is chosen by the byte order
 * mark, or without one by whether the bytes already are valid UTF-8. Anything else goes through
 * platform::ansiToUtf8.
 */
#include "updater/core/ManifestText.h"

#include "platform/Text.h"

namespace updater {

namespace {

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    // i + 1 < size stops before a trailing odd byte, which is dropped, so 5 bytes give 2 code
    // units.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // In little-endian order the bytes 0x41 0x00 give 0x0041; in big-endian order they give
        // 0x4100.
        wide.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return platform::toUtf8(wide);
}

}  // namespace

std::string DecodeManifestText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        // After a UTF-8 byte order mark, bytes that are not valid UTF-8 go through fromUtf8 and
        // back, so the result comes from the platform's conversions rather than the raw bytes.
        return platform::isUtf8(bytes) ? std::string(bytes)
                                       : platform::toUtf8(platform::fromUtf8(bytes));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return utf16ToUtf8(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return utf16ToUtf8(bytes.substr(2), true);
    }
    if (platform::isUtf8(bytes)) {
        return std::string(bytes);
    }
    return platform::ansiToUtf8(bytes);
}

}  // namespace updater
