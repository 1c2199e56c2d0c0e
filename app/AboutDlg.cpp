#include "app/AboutDlg.h"

namespace trawlix {

CAboutDlg::CAboutDlg(QWidget* parent) : platform::CDialogBase(100, parent) {}

}  // namespace trawlix
