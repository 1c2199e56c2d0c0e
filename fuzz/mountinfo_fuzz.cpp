// The mount table parser and the choice of drive roots on arbitrary text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "platform/Drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto mounts = platform::parseMountInfo(text);
    const auto set = platform::drivesFrom(mounts);
    // "/" is always a root, every root is a fence, roots come once, and the remote ones
    // are the last.
    if (std::find(set.roots.begin(), set.roots.end(), "/") == set.roots.end()) {
        __builtin_trap();
    }
    const std::set<std::string> once(set.roots.begin(), set.roots.end());
    if (once.size() != set.roots.size()) {
        __builtin_trap();
    }
    bool remoteSeen = false;
    for (const auto& r : set.roots) {
        const bool remote = set.remote.count(r) != 0;
        if (!set.fences.count(r) || (remoteSeen && !remote)) {
            __builtin_trap();
        }
        remoteSeen = remoteSeen || remote;
    }
    return 0;
}
