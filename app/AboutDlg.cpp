/*
 * Builds the about box from template 100 of the program's resources.
 */
#include "app/AboutDlg.h"

#include "app/TrawlixResources.h"

namespace trawlix {

CAboutDlg::CAboutDlg(QWidget* parent) : platform::CDialogBase(TrawlixResources(), 100, parent) {}

}  // namespace trawlix
