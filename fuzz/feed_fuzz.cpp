// Reads arbitrary bytes as a torrent feed and as a form-site answer. The first byte, when
// 0x01, asks for a large answer: the rest splits at its first 0x01 into a head and a unit
// repeated up to 64,000 times (256 KiB at most), so deep nesting and big bodies are reached
// from small inputs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "websearch/FeedReaders.h"

namespace {

std::string answer(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.size() < 2 || in[0] != '\x01') {
        return std::string(in.substr(in.empty() ? 0 : 1));
    }
    const size_t times = static_cast<size_t>(static_cast<unsigned char>(in[1])) * 250 + 1;
    const std::string_view rest = in.substr(2);
    const size_t split = rest.find('\x01');
    const std::string_view head = rest.substr(0, split);
    const std::string_view unit =
        split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    constexpr size_t kMaxBytes = size_t{256} << 10;
    std::string out(head);
    for (size_t i = 0; i < times && !unit.empty() && out.size() + unit.size() <= kMaxBytes; ++i) {
        out.append(unit);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body = answer(data, size);
    const auto same = [](const std::string& s) { return s; };
    for (const trawlix::WebFind& f : trawlix::readTorrentFeed(body, same, "fallback")) {
        if (f.type != "torrent" || f.location != "torrent/" + f.name ||
            f.name.size() > trawlix::kTorrentTitleBytes + 3) {
            std::abort();
        }
    }
    const auto forms = trawlix::readFormSiteItems(body, trawlix::kCertifiedForms, "host");
    if (forms.size() > static_cast<size_t>(trawlix::kCertifiedForms.itemCount)) {
        std::abort();
    }
    for (const trawlix::WebFind& f : forms) {
        if (f.type != "doc" || f.location != "host - " + f.name) {
            std::abort();
        }
    }
    return 0;
}
