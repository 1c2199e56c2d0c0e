// The updater's resources in the window layer's formats: its dialog layouts
// (res/updrift/Updrift.layout), its string table and its program icon, embedded under
// the names platform/qt/Resources looks for. The layout file has a name of its own, so
// that a binary holding the search program's dialogs too finds each program's.
#pragma once

#include <QIcon>
#include <QString>

namespace updater {

// The name of the updater's layout file, for CDialogBase.
inline constexpr char kUpdriftLayout[] = "updrift";

// Makes the resources below and the dialog layouts findable. Call it once the
// application exists and before the first dialog is made; later calls do nothing.
void RegisterUpdriftResources();

// A string of the table; empty when the id is not there.
QString LoadResString(int id);

// The program icon, resource 131.
QIcon ProgramIcon();

}  // namespace updater
