/*
 * Maps each lookup to a file under the root, "<root>/<kind>/<id>", and returns an empty value when
 * the root is empty or the file cannot be found or opened. Dialog templates come instead from one
 * layout file, which is read and parsed in full on every call and then searched by id.
 */
#include "platform/qt/Resources.h"

#include <QFile>

namespace platform {

Resources::Resources(QString root) : m_root(std::move(root)) {}

QString Resources::path(const char* kind, int id) const {
    // The first arg fills %1 and %2 with the root and kind, and the second fills %3 with the id:
    // ":/trawlix", "bitmap" and 134 give ":/trawlix/bitmap/134".
    return QStringLiteral("%1/%2/%3").arg(m_root, QString::fromLatin1(kind)).arg(id);
}

QPixmap Resources::bitmap(int id) const {
    return m_root.isEmpty() ? QPixmap() : QPixmap(path("bitmap", id));
}

QIcon Resources::icon(int id) const {
    const QString file = path("icon", id);
    return !m_root.isEmpty() && QFile::exists(file) ? QIcon(file) : QIcon();
}

QByteArray Resources::data(const char* kind, int id) const {
    QFile f(path(kind, id));
    if (m_root.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

std::optional<DialogTemplate> Resources::dialogTemplate(int id) const {
    QFile f(m_root + QStringLiteral("/layout/dialogs"));
    if (m_root.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray text = f.readAll();
    for (DialogTemplate& d : parseLayout(std::string_view(text.constData(), text.size()))) {
        if (d.id == id) {
            // Only the first template with a matching id is returned.
            return std::move(d);
        }
    }
    return std::nullopt;
}

}  // namespace platform
