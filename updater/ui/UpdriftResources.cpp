#include "updater/ui/UpdriftResources.h"

// Resources of a static library are registered by hand: the macro must be used
// outside any namespace.
static void initUpdriftResources() {
    Q_INIT_RESOURCE(updrift);
}

namespace updater {

const platform::Resources& UpdriftResources() {
    static const platform::Resources resources = [] {
        initUpdriftResources();
        return platform::Resources(QStringLiteral(":/updrift"));
    }();
    return resources;
}

QString LoadResString(int id) {
    return QString::fromUtf8(UpdriftResources().data("string", id));
}

QIcon ProgramIcon() {
    return UpdriftResources().icon(131);
}

}  // namespace updater
