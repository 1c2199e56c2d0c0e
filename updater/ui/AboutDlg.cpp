#include "updater/ui/AboutDlg.h"

#include "updater/ui/UpdriftResources.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(100, parent) {}

bool CAboutDlg::OnInitDialog() {
    setWindowIcon(updater::ProgramIcon());
    setFixedSize(size());
    return true;
}
