// The search program's resources (res/: its dialog layouts, bitmaps, icons and the busy
// GIF), under a root of their own so that a process holding the updater's windows too
// finds each program's.
#pragma once

#include "platform/qt/Resources.h"

namespace trawlix {

// The program's resources, registered with Qt the first time they are asked for.
const platform::Resources& TrawlixResources();

}  // namespace trawlix
