/*
 * Runs the program through its main dialog, registered as the application's main window only while
 * it runs modally, and returns the dialog's exit code.
 */
#include "updater/ui/AutoUpdateMgrApp.h"

#include "updater/ui/AutoUpdateMgrDlg.h"
#include "updater/ui/UpdriftResources.h"

namespace updater {

int CAutoUpdateMgrApp::InitInstance(const std::string& commandLine, UpdaterSystem& system) {
    if (!commandLine.empty()) {
        m_strCommandLine = commandLine;
    }
    CAutoUpdateMgrDlg dlg(system);
    SetAppMainWindow(&dlg);
    const int code = dlg.RunModal();
    SetAppMainWindow(nullptr);
    return code;
}

}  // namespace updater
