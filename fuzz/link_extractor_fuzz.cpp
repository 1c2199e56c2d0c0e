// Scans arbitrary bytes as a page, in the charset they would be read in: every link must be
// non-empty UTF-8 and the limit must hold; a scan of any cut of the page gives the whole
// page's links before the cut.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "http/LinkExtractor.h"
#include "http/PageCharset.h"
#include "platform/Text.h"

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const size_t maxLinks = data[0] < 200 ? data[0] % 8 : SIZE_MAX;
    const size_t cut = size_t(data[1]) * (size - 2) / 255;
    // An exact-size copy, so a read past the page shows under the sanitiser.
    std::vector<char> page(data + 2, data + size);
    const http::PageCharset charset =
        http::detectPageCharset(std::string_view(page.data(), page.size()), "text/html");
    http::LinkExtractor x;
    x.maxLinks = maxLinks;
    x.extract(page.data(), page.size(), charset);
    check(x.links.size() <= maxLinks && x.state >= 0 && x.state <= 2 &&
          platform::isUtf8(x.baseHref));
    for (const std::string& link : x.links) {
        check(!link.empty() && platform::isUtf8(link));
    }
    const std::vector<std::string> whole = x.links;
    std::vector<char> prefix(page.begin(), page.begin() + ptrdiff_t(cut));
    x.extract(prefix.data(), prefix.size(), charset);
    check(x.links.size() <= whole.size());
    for (size_t i = 0; i + 1 < x.links.size() && i < whole.size(); ++i) {
        check(x.links[i] == whole[i]);
    }
    return 0;
}
