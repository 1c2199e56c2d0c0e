// The character set a browser reads a fetched page in, reduced to the two that Korean sites
// use: UTF-8 and code page 949 (the superset of EUC-KR that every browser decodes for it).
// Pages in UTF-16 are not read: their markup is not ASCII bytes, so no link is found in them
// whatever is chosen here.
#pragma once

#include <optional>
#include <string_view>

namespace http {

enum class PageCharset { kUtf8, kCp949 };

// The set an encoding label names, as browsers read the labels (blanks around it and ASCII
// case do not count), with the Korean labels that are no standard but servers send; nullopt
// for a label of neither set.
std::optional<PageCharset> charsetOfLabel(std::string_view label);

// As a browser decides: a UTF-8 byte order mark; else the charset parameter of the
// Content-Type header; else a <meta charset> or <meta http-equiv="Content-Type"> declaration
// in the first 1024 bytes; else UTF-8 where the body is valid UTF-8 (a character cut off by the
// end of the body included) and code page 949 where it is not. A label that names neither set
// (iso-8859-1, utf-16, an unknown one) is passed over for the next rule.
PageCharset detectPageCharset(std::string_view body, std::string_view contentType);

}  // namespace http
