// The updater's main dialog, which carries the whole run: the version check before it
// first shows, the prompt, ending a running search program, the downloads one by one
// with their progress window, recording the new versions, and starting the search
// program at the end.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/qt/Dialog.h"
#include "platform/qt/MessageBox.h"
#include "updater/core/DownloadWorker.h"
#include "updater/core/UpdateQueue.h"
#include "updater/core/UpdaterSystem.h"
#include "updater/ui/AboutDlg.h"
#include "updater/ui/ProgDownloadDlg.h"
#include "updater/ui/UiCaller.h"

namespace updater {

class CAutoUpdateMgrDlg : public platform::CDialogBase {
    Q_OBJECT

public:
    static constexpr char kOfflineText[] =
        "인터넷 연결이 정상적으로 이루어지지 않아 업데이트를 중지하였습니다. \n인터넷 설정을 "
        "확인 하신후 다시 시도하십시오.";
    static constexpr char kPromptText[] =
        "새로운 업데이트 버전이 있습니다\n\n업데이트 하시겠습니까?";
    static constexpr char kPromptCaption[] = "업데이트";
    static constexpr char kProgressCaption[] = "업데이트 중...";
    static constexpr char kStatusFormat[] = "총 %d개 파일 중 %d번째 파일 다운로드중...";
    static constexpr char kBytesFormat[] = "%sByte / %sByte";
    // The bytes line of a download whose size the server did not give.
    static constexpr char kBytesUnknownFormat[] = "%sByte";
    // How long an ended search program gets to let go of its files.
    static constexpr uint32_t kEndWaitMs = 3000;

    explicit CAutoUpdateMgrDlg(UpdaterSystem& system, QWidget* parent = nullptr);
    ~CAutoUpdateMgrDlg() override;

    // Creates the window (whose initialisation runs the check) and then runs the modal
    // loop unless the run has already ended. 18 once the search program was started
    // (or found); 0 when the dialog was closed first and this run ended no search
    // program (one it ended is started again however the run ends).
    int RunModal();

    bool OnInitDialog() override;
    void GetAppDirectory();
    void RunUpdateCheck();
    // Ends every process of this user whose executable is the file target in the
    // program directory; another folder's program of the same name is left alone.
    // True when one was ended.
    bool KillRunningProgram(const std::string& target);
    // Whether the search program of this program directory already runs for this user.
    bool IsProgramRunning();
    void LaunchProgramAndQuit();
    void DownloadNextFile();
    void StartDownload(std::string url, std::string file, std::string section, std::string key,
                       std::string version);
    int OnDownloadProgress(uintptr_t wParam, const DownloadProgressInfo* info);
    int OnDownloadFinished();
    // False when the local record could not be written (it is read-only, say).
    bool WriteLocalFileVersion(std::string section, std::string key, std::string value);
    // The user closed the progress window: the download in progress and those queued
    // after it are given up, and the run ends by starting the search program.
    void CancelDownloads();
    // The About box, as the window menu's item opens it.
    void OpenAboutBox();

    int currentFile() const { return m_nCurrentFile; }
    int totalFiles() const { return m_nTotalFiles; }
    const std::vector<UpdateFileEntry>& updateQueue() const { return m_updateQueue; }
    const std::string& appDir() const { return m_szAppDir; }
    CProgDownloadDlg& progressDlg() { return m_progressDlg; }
    bool quitRequested() const { return m_quitRequested; }
    bool cancelled() const { return m_cancelled; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window menu's About item (string 101) lives in the context menu here.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The worker's view of this dialog: blocking calls and posts onto this thread.
    class Notifier : public DownloadNotifier {
    public:
        explicit Notifier(CAutoUpdateMgrDlg* dlg) : m_dlg(dlg) {}
        bool sendProgress(const DownloadProgressInfo* info) override;
        void showMessage(const std::string& text) override;
        void postDone() override;

    private:
        CAutoUpdateMgrDlg* m_dlg;
    };

    std::string MessageBoxTitle();
    int ShowMessage(const std::string& text, const std::string& caption,
                    platform::MessageBoxButtons buttons);
    // The processes of this user (not this one) whose executable is the file name in
    // the program directory. The one walk of the process list for ending and finding.
    std::vector<pid_t> FindProgramProcesses(const std::string& name);
    // Places the window where it will show (centred on its screen) before it shows, so
    // the boxes of the check open centred over it rather than at the screen's corner.
    void PlaceBeforeShowing();
    // Tells a running worker to stop and waits for it.
    void AbandonDownload();
    // Waits for the worker's end, when there is one, and lets it go.
    void JoinDownloadThread();
    // Starts the search program unless this folder's one already runs.
    void StartProgramUnlessRunning();
    // Removes what downloads killed in an earlier run left beside the manifest's files.
    void RemoveLeftovers(const std::vector<std::string>& names);
    // The manifest's bytes, checked against the signature when this build has a key.
    // False when it cannot be fetched or its signature is missing or wrong.
    bool FetchManifest(const std::string& manifestUrl, std::string& bytes);

    int m_nCurrentFile = 1;
    int m_nTotalFiles = 0;
    std::string m_strProgramName;
    CProgDownloadDlg m_progressDlg{0};
    std::string m_szAppDir;  // ends with "/"
    QIcon m_hIcon;
    std::vector<UpdateFileEntry> m_updateQueue;
    std::unique_ptr<platform::Thread> m_pDownloadThread;  // the worker, until joined
    DownloadParam m_downloadParam;
    platform::Event m_stopEvent{false, false};
    // Read by the worker: the run gave this download up (the dialog is going away or
    // the user cancelled), so it stops and reports no failure.
    std::atomic<bool> m_abandoned{false};
    UpdaterSystem& m_system;
    UiCaller m_caller{this};
    Notifier m_notifier{this};
    bool m_quitRequested = false;
    bool m_recordFailureShown = false;  // the local record could not be written: said once
    bool m_cancelled = false;           // the user closed the progress window
    std::vector<pid_t> m_endedPids;     // search programs this run ended
    QPointer<CAboutDlg> m_aboutBox;     // open About box, closed when the run ends
    QPointer<QMenu> m_menu;             // open window menu, likewise
};

}  // namespace updater
