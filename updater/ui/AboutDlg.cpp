/*
 * Sets up the About box from dialog resource 100; on initialisation it shows the program icon and
 * keeps the size it was laid out with.
 */
#include "updater/ui/AboutDlg.h"

#include "updater/ui/UpdriftResources.h"

namespace updater {

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(UpdriftResources(), 100, parent) {}

bool CAboutDlg::OnInitDialog() {
    setWindowIcon(ProgramIcon());
    setFixedSize(size());
    return true;
}

}  // namespace updater
