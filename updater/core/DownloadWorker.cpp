/*
 * Runs one download attempt on the worker thread and reports to the dialog through its interface.
 * DownloadThreadProc prepares the target folders and hands the transfer to the system with two
 * callbacks: one routes progress through CBSCallbackImpl::OnProgress, the other tells whether the
 * run still wants the file. On failure it removes the folders it made, shows the message unless
 * the run was abandoned, and clears g_bDownloadOk. On every path it posts done.
 */
#include "updater/core/DownloadWorker.h"

#include <vector>

#include "updater/core/DownloadTarget.h"

namespace updater {

int g_bDownloadOk = 1;

namespace {

bool isAbandoned(const std::atomic<bool>* abandoned) {
    return abandoned != nullptr && abandoned->load();
}

}  // namespace

CBSCallbackImpl::CBSCallbackImpl(DownloadNotifier* notifyWnd, platform::Event* stopEvent,
                                 const std::atomic<bool>* abandoned)
    : m_hNotifyWnd(notifyWnd), m_hStopEvent(stopEvent), m_abandoned(abandoned) {}

int CBSCallbackImpl::OnProgress(uint64_t progress, uint64_t progressMax, int statusCode) {
    // Codes outside 1..25 are folded to 26, so the dialog receives 26 for 0 or 40.
    if (statusCode < 1 || statusCode > 25) {
        statusCode = 26;
    }
    // Checked before the blocking send, so a run that gave up does not ask the dialog to handle
    // another report.
    if (isAbandoned(m_abandoned)) {
        return kE_ABORT;
    }
    if (m_hNotifyWnd != nullptr) {
        DownloadProgressInfo info;
        info.progress = progress;
        info.progressMax = progressMax;
        info.statusCode = statusCode;
        m_hNotifyWnd->sendProgress(&info);
    }
    // wait(0) tests the auto-reset event and resets it.
    if (m_hStopEvent != nullptr && m_hStopEvent->wait(0)) {
        if (m_hNotifyWnd != nullptr) {
            m_hNotifyWnd->sendProgress(nullptr);
        }
        return kE_ABORT;
    }
    // Checked again, because abandonment may have come while sendProgress was waiting on the
    // dialog.
    return isAbandoned(m_abandoned) ? kE_ABORT : kS_OK;
}

int DownloadThreadProc(DownloadParam* param) {
    CBSCallbackImpl callback(param->hNotifyWnd, param->hStopEvent, param->abandoned);
    UpdaterSystem& system = *param->system;
    bool ok = false;
    // An empty strFile (a refused manifest name) and a missing connection both fall through to the
    // failure path with ok still false.
    if (!param->strFile.empty() && system.isConnected()) {
        system.debugOutput(param->strUrl);
        system.deleteCacheEntry(param->strUrl);
        // A name in a sub-folder may need that folder first; a failed download takes
        // away again what it made, so nothing empty stays behind.
        std::vector<std::string> made;
        // When a folder cannot be made, nothing is downloaded, and made holds only the folders
        // created before that failure.
        if (MakeTargetFolders(system, param->strAppDir, param->strFile, made)) {
            const int rc = system.downloadToFile(
                param->strUrl, param->strFile, param->check,
                [&](uint64_t progress, uint64_t progressMax, int statusCode) {
                    return callback.OnProgress(progress, progressMax, statusCode) == kS_OK;
                },
                [&] { return !isAbandoned(param->abandoned); });
            // Only a return code of 0 counts as success.
            ok = rc == 0;
        }
        if (!ok) {
            RemoveMadeFolders(system, made);
        }
    }
    if (!ok) {
        // An abandoned run shows no message box, because the dialog may be going away.
        if (!isAbandoned(param->abandoned)) {
            param->hNotifyWnd->showMessage(kUpdateFailedText);
        }
        g_bDownloadOk = 0;
    }
    // Reached on every path, so the dialog always learns that the attempt ended.
    param->hNotifyWnd->postDone();
    return 0;
}

}  // namespace updater
