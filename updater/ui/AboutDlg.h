// The About box: the program icon, its name and version, and an OK button.
#pragma once

#include "platform/qt/Dialog.h"

namespace updater {

class CAboutDlg : public platform::CDialogBase {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

}  // namespace updater
