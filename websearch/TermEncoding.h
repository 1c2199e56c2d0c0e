// Puts a search term into a request URL so that the server receives exactly the term: the
// bytes a request line may not hold (outside ASCII, controls, blanks and the characters
// browsers escape) and those that would change the URL's meaning are percent-encoded, byte
// for byte (code page 949 or UTF-8 text stays in its code page); every other byte goes as
// it is.
#pragma once

#include <string>
#include <string_view>

namespace trawlix {

enum class TermPlace {
    kQuery,  // a query value: '&', '#', '%', '+' and blanks are encoded
    kPath,   // a path segment: also '?', ';' and '/'
};

// blankAsPlus: a blank becomes '+' (the engine's form) instead of "%20".
std::string encodeTerm(std::string_view term, TermPlace place, bool blankAsPlus = false);

}  // namespace trawlix
