// What a user reads for a URL: the address as a browser's address bar shows it, and
// the name of the document it points at. The crawl keeps URLs in their ASCII form (path
// as escaped UTF-8, query possibly escaped code page 949, host in punycode); these turn
// that form back into readable UTF-8 text. Only for showing: never fetch or open what
// they return.
#pragma once

#include <string>
#include <string_view>

namespace http {

// The URL as an address bar shows it: the host in its Unicode form, escaped bytes of
// the path, query and fragment decoded where they are non-ASCII (each part read as UTF-8
// when it is valid UTF-8, otherwise as code page 949). Escaped ASCII stays escaped, so
// "%20", "%2F" or "%25" keep their meaning. A part that is neither encoding stays as
// it came. Returns UTF-8.
std::string urlForDisplay(std::string_view url);

// The name of a document as a user reads it, from one piece of text cut out of a URL (a
// path segment): every escape decoded but those of control characters, read as UTF-8 or
// code page 949 as above. Returns UTF-8.
std::string nameForDisplay(std::string_view escaped);

// A host name in its Unicode form ("xn--" labels decoded); anything else unchanged.
std::string hostForDisplay(std::string_view host);

}  // namespace http
