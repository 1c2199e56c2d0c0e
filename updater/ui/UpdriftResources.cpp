#include "updater/ui/UpdriftResources.h"

#include "platform/qt/Resources.h"

// Resources of a static library are registered by hand, once, before first use.
static void initUpdriftResources() {
    Q_INIT_RESOURCE(updrift);
}

namespace updater {

namespace {

void ensureResources() {
    static const bool registered = (initUpdriftResources(), true);
    (void)registered;
}

}  // namespace

int UpdriftTemplate(int templateId) {
    ensureResources();
    return templateId;
}

QString LoadResString(int id) {
    ensureResources();
    return QString::fromUtf8(platform::LoadResourceData("string", id));
}

QIcon ProgramIcon() {
    ensureResources();
    return platform::LoadIcon(131);
}

}  // namespace updater
