// The updater's resources in the window layer's formats: its dialog layouts
// (res/updrift/Updrift.layout), its string table and its program icon, embedded under
// the names platform/qt/Resources looks for.
#pragma once

#include <QIcon>
#include <QString>

namespace updater {

// templateId, once the updater's resources are registered: for a dialog's constructor.
int UpdriftTemplate(int templateId);

// A string of the table; empty when the id is not there.
QString LoadResString(int id);

// The program icon, resource 131.
QIcon ProgramIcon();

}  // namespace updater
