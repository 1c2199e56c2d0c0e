// One program's embedded resources as its dialogs ask for them: bitmaps, icons, GIFs,
// strings and the dialog layouts, kept with the Qt resource system under the program's own
// root: "<root>/<kind>/<id>" (":/trawlix/bitmap/134") and "<root>/layout/dialogs". Each
// program has a root of its own, so both programs' windows can live in one process.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>

#include "platform/qt/Layout.h"

namespace platform {

class Resources {
public:
    // No resources: every lookup finds nothing.
    Resources() = default;
    // root: ":/trawlix" for a program's embedded resources (registered before the first
    // lookup), or a folder holding the same layout.
    explicit Resources(QString root);

    // Null pixmap / icon / empty data when the resource is missing.
    QPixmap bitmap(int id) const;
    QIcon icon(int id) const;
    QByteArray data(const char* kind, int id) const;
    // The dialog template `id` of the program's layout file; nullopt when missing.
    std::optional<DialogTemplate> dialogTemplate(int id) const;

private:
    QString path(const char* kind, int id) const;

    QString m_root;
};

}  // namespace platform
