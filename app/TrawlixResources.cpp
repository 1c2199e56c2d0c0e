#include "app/TrawlixResources.h"

// Resources of a static library are registered by hand: the macro must be used outside
// any namespace.
static void initTrawlixResources() {
    Q_INIT_RESOURCE(trawlix);
}

namespace trawlix {

const platform::Resources& TrawlixResources() {
    static const platform::Resources resources = [] {
        initTrawlixResources();
        return platform::Resources(QStringLiteral(":/trawlix"));
    }();
    return resources;
}

}  // namespace trawlix
