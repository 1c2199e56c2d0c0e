// The updater's resources (res/updrift: its dialog layouts, its string table and its
// program icon), under a root of their own so that a process holding the search
// program's windows too finds each program's.
#pragma once

#include <QIcon>
#include <QString>

#include "platform/qt/Resources.h"

namespace updater {

// The updater's resources, registered with Qt the first time they are asked for.
const platform::Resources& UpdriftResources();

// A string of the table; empty when the id is not there.
QString LoadResString(int id);

// The program icon, resource 131.
QIcon ProgramIcon();

}  // namespace updater
