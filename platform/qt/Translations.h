// The toolkit's own texts (standard buttons, an edit box's context menu) in Korean,
// from the translations Debian ships with Qt (qt6-translations-l10n), whatever the
// system's language: both programs are made for Korean users.
#pragma once

namespace platform {

// Installs Qt's Korean translations into the running application, once; false when
// they are not installed on this system (the program's own texts are Korean anyway).
bool InstallKoreanTranslations();

}  // namespace platform
