#include "updater/ui/UpdriftResources.h"

#include "platform/qt/Resources.h"

// Resources of a static library are registered by hand: the macro must be used
// outside any namespace.
static void initUpdriftResources() {
    Q_INIT_RESOURCE(updrift);
}

namespace updater {

void RegisterUpdriftResources() {
    static const bool registered = (initUpdriftResources(), true);
    (void)registered;
}

QString LoadResString(int id) {
    return QString::fromUtf8(platform::LoadResourceData("string", id));
}

QIcon ProgramIcon() {
    return platform::LoadIcon(131);
}

}  // namespace updater
