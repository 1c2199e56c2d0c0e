/*
 * Each well-formed %XX escape becomes its byte; every other byte is copied unchanged.
 */
#include "platform/Percent.h"

namespace platform {

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (const int escaped = percentEscapeAt(text, i); escaped >= 0) {
            out += static_cast<char>(escaped);
            // Skips the two hex digits just consumed.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace platform
