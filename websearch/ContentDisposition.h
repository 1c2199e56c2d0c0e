// The file name a server gives a download in its Content-Disposition header (RFC 6266):
// boards serve attachments from "download.do?file=..." under the name the user uploaded.
#pragma once

#include <string>
#include <string_view>

namespace trawlix {

// The file name of a Content-Disposition value, in UTF-8, without any folder part; empty
// when it names none. "filename*" (RFC 8187: UTF-8, ISO-8859-1, or a Korean charset read as
// code page 949) wins over "filename", whose bytes are taken as UTF-8 where they are valid
// UTF-8 and as code page 949 otherwise.
std::string dispositionFileName(std::string_view value);

}  // namespace trawlix
