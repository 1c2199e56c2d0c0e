/*
 * Normalises path text once when built from a string, recasts copied text to the target's own
 * separator mode, and tests existence by opening a directory listing.
 */
#include "websearch/FsPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trawlix {

FsPath::FsPath(const std::string& s) : text(s) {
    std::replace(text.begin(), text.end(), '\\', '/');
    // Trace: "a/b/./" loses '/', '.', '/' to become "a/b"; "." or "/" becomes empty, which
    // exists() reads as the root.
    while (!text.empty() && (text.back() == '/' || text.back() == '.')) {
        text.pop_back();
    }
}

FsPath& FsPath::operator=(const FsPath& other) {
    if (this == &other) {
        return *this;
    }
    text = other.text;
    if (forwardSlash != other.forwardSlash) {
        if (forwardSlash) {
            std::replace(text.begin(), text.end(), '\\', '/');
        } else {
            std::replace(text.begin(), text.end(), '/', '\\');
        }
    }
    return *this;
}

bool FsPath::exists() const {
    std::string dir = text.empty() ? std::string(1, '/') : text;
    if (!forwardSlash) {
        std::replace(dir.begin(), dir.end(), '\\', '/');
    }
    std::error_code ec;
    // The error_code overload makes a missing or unreadable directory return false instead of
    // throwing.
    std::filesystem::directory_iterator listing(dir, ec);
    return !ec;
}

}  // namespace trawlix
