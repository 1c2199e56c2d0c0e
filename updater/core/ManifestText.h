// The update manifest's text as the check reads it: UTF-8 whatever the server sent.
// A manifest may come in UTF-8 (with or without a byte-order mark), in UTF-16 with a
// byte-order mark, or in code page 949 as the tools of the system it was made for
// write it; names and versions must reach the check in one encoding.
#pragma once

#include <string>
#include <string_view>

namespace updater {

// The manifest's bytes as UTF-8 text without a byte-order mark: a UTF-8 or UTF-16
// byte-order mark decides; without one, valid UTF-8 is taken as it is and anything
// else is read as code page 949.
std::string DecodeManifestText(std::string_view bytes);

}  // namespace updater
