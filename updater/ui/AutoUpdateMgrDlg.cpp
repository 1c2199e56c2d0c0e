#include "updater/ui/AutoUpdateMgrDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/Clock.h"
#include "platform/IniProfile.h"
#include "platform/Process.h"
#include "platform/download/Download.h"
#include "updater/core/DownloadTarget.h"
#include "updater/core/FormatNumber.h"
#include "updater/core/IniFile.h"
#include "updater/core/ManifestSignature.h"
#include "updater/core/ManifestText.h"
#include "updater/core/ProgramName.h"
#include "updater/ui/AboutDlg.h"
#include "updater/ui/UpdriftResources.h"

namespace updater {

namespace {

namespace fs = std::filesystem;

template <typename... Args>
std::string format(const char* fmt, Args... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

}  // namespace

CAutoUpdateMgrDlg::CAutoUpdateMgrDlg(UpdaterSystem& system, QWidget* parent)
    : CDialogBase(UpdriftResources(), 102, parent), m_hIcon(ProgramIcon()), m_system(system) {}

CAutoUpdateMgrDlg::~CAutoUpdateMgrDlg() {
    AbandonDownload();
}

void CAutoUpdateMgrDlg::AbandonDownload() {
    // The worker is told, stops at its next notification or within about a second, and
    // is waited for, so nothing it uses goes away under it.
    m_abandoned = true;
    m_caller.cancel();
    m_stopEvent.set();
    JoinDownloadThread();
    if (m_progressDlg.IsOpen()) {
        m_progressDlg.DestroyWindow();
    }
}

void CAutoUpdateMgrDlg::JoinDownloadThread() {
    if (m_pDownloadThread) {
        m_pDownloadThread->wait();
        m_pDownloadThread.reset();
    }
}

int CAutoUpdateMgrDlg::RunModal() {
    if (!Create()) {
        return 0;
    }
    if (m_quitRequested) {
        return kQuitExitCode;
    }
    exec();
    if (m_quitRequested) {
        return kQuitExitCode;
    }
    // Closed by the user: a running download is abandoned; a search program this run
    // ended must not stay ended.
    AbandonDownload();
    if (m_endedPids.empty()) {
        return 0;
    }
    StartProgramUnlessRunning();
    return kQuitExitCode;
}

bool CAutoUpdateMgrDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    setFixedSize(size());
    m_strProgramName = kProgramName;
    g_bDownloadOk = 1;
    GetAppDirectory();
    PlaceBeforeShowing();
    m_progressDlg.SetCancelHandler([this] { CancelDownloads(); });
    RunUpdateCheck();
    return true;
}

void CAutoUpdateMgrDlg::GetAppDirectory() {
    fs::path exe(m_system.ownModulePath());
    fs::path dir =
        exe.has_parent_path() ? exe.parent_path() : fs::path(platform::currentDirectory());
    m_szAppDir = dir.string();
    if (m_szAppDir.empty() || m_szAppDir.back() != '/') {
        m_szAppDir += '/';
    }
}

void CAutoUpdateMgrDlg::PlaceBeforeShowing() {
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - rect().center());
    }
    winId();  // a native window now, so the boxes' window is transient for it
}

std::string CAutoUpdateMgrDlg::MessageBoxTitle() {
    return fs::path(m_system.ownModulePath()).stem().string();
}

int CAutoUpdateMgrDlg::ShowMessage(const std::string& text, const std::string& caption,
                                   platform::MessageBoxButtons buttons) {
    return platform::MessageBox(MessageBoxParent(), QString::fromStdString(text),
                                QString::fromStdString(caption), buttons);
}

void CAutoUpdateMgrDlg::RunUpdateCheck() {
    CIniFile local(m_szAppDir + "version.ini");
    int version = 0;
    std::string url;
    std::string name;
    std::string type;
    local.ReadInt(kSectionConfig, "Version", &version, 0);  // read, never used
    local.ReadString(kSectionConfig, "Url", &url, "");
    local.ReadString(kSectionConfig, "Name", &name, "");
    local.ReadString(kSectionConfig, "Type", &type, "");
    const std::string manifestUrl = BuildManifestUrl(url, name, type);

    if (!m_system.isConnected()) {
        ShowMessage(kOfflineText, MessageBoxTitle(), platform::MessageBoxButtons::Ok);
        LaunchProgramAndQuit();
        return;
    }
    std::string manifestBytes;
    if (!FetchManifest(manifestUrl, manifestBytes)) {
        LaunchProgramAndQuit();
        return;
    }
    // Names and versions in UTF-8 whatever the manifest's encoding: names are
    // requested as percent-encoded UTF-8 and written under their UTF-8 names.
    CIniFile manifest(std::string(), DecodeManifestText(manifestBytes));
    std::vector<std::string> names;
    m_updateQueue = BuildUpdateQueue(local, manifest, url, &names);
    m_nTotalFiles = static_cast<int>(m_updateQueue.size());
    RemoveLeftovers(names);
    if (m_updateQueue.empty()) {
        LaunchProgramAndQuit();
        return;
    }
    if (ShowMessage(kPromptText, kPromptCaption, platform::MessageBoxButtons::OkCancel) !=
        platform::IDOK) {
        LaunchProgramAndQuit();
        return;
    }
    // Every download would fail in a folder we may not write; say so once, plainly,
    // before ending anything.
    if (!m_system.canWriteTo(m_szAppDir)) {
        ShowMessage(std::string(kUpdateFailedText) + "\n" + m_szAppDir, MessageBoxTitle(),
                    platform::MessageBoxButtons::Ok);
        LaunchProgramAndQuit();
        return;
    }
    if (KillRunningProgram(m_strProgramName)) {
        // Wait until they have let go of their files, but no longer than that.
        const int64_t deadline = platform::steadyMs() + kEndWaitMs;
        for (const pid_t pid : m_endedPids) {
            const int64_t left = std::max<int64_t>(0, deadline - platform::steadyMs());
            m_system.waitForProcessEnd(pid, static_cast<uint32_t>(left));
        }
    }
    DownloadNextFile();
}

bool CAutoUpdateMgrDlg::FetchManifest(const std::string& manifestUrl, std::string& bytes) {
    std::string cachedPath;
    if (m_system.fetchIntoCache(manifestUrl, cachedPath) != 0) {
        return false;
    }
    // Read once: the bytes checked are the bytes used.
    const std::optional<std::string> text = platform::readWholeFile(cachedPath);
    if (!text) {
        return false;
    }
    bytes = *text;
    const std::string key = m_system.manifestPublicKey();
    if (key.empty()) {
        return true;
    }
    std::string sigPath;
    if (m_system.fetchIntoCache(manifestUrl + ".sig", sigPath) != 0) {
        return false;
    }
    const std::optional<std::string> signature = platform::readWholeFile(sigPath);
    return signature && VerifyManifestSignature(bytes, *signature, key);
}

void CAutoUpdateMgrDlg::RemoveLeftovers(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string dest;
        if (ResolveDownloadTarget(m_szAppDir, name, dest)) {
            platform::removeLeftoverParts(dest);
        }
    }
}

std::vector<pid_t> CAutoUpdateMgrDlg::FindProgramProcesses(const std::string& name) {
    std::vector<pid_t> found;
    std::vector<platform::ProcessEntry> processes;
    if (!m_system.snapshotProcesses(processes)) {
        return found;
    }
    // The executable as the process list names it: links resolved.
    const std::string path = m_szAppDir + name;
    std::error_code ec;
    const std::string resolved = fs::weakly_canonical(path, ec).string();
    for (const platform::ProcessEntry& p : processes) {
        if (p.uid == m_system.userId() && p.pid != platform::currentProcessId() &&
            !p.exePath.empty() && (p.exePath == path || (!ec && p.exePath == resolved))) {
            found.push_back(p.pid);
        }
    }
    return found;
}

bool CAutoUpdateMgrDlg::KillRunningProgram(const std::string& target) {
    for (const pid_t pid : FindProgramProcesses(target)) {
        if (m_system.endProcess(pid)) {
            m_endedPids.push_back(pid);
        }
    }
    return !m_endedPids.empty();
}

bool CAutoUpdateMgrDlg::IsProgramRunning() {
    return !FindProgramProcesses(m_strProgramName).empty();
}

void CAutoUpdateMgrDlg::StartProgramUnlessRunning() {
    if (!IsProgramRunning()) {
        m_system.startProgram(m_szAppDir + m_strProgramName, m_szAppDir);
    }
}

void CAutoUpdateMgrDlg::LaunchProgramAndQuit() {
    if (m_progressDlg.IsOpen()) {
        m_progressDlg.DestroyWindow();
    }
    // Nothing left open keeps the run from ending: a window menu or an About box the
    // user opened during the downloads closes with it.
    if (m_menu) {
        m_menu->close();
    }
    if (m_aboutBox) {
        m_aboutBox->EndDialog(platform::IDCANCEL);
    }
    StartProgramUnlessRunning();
    m_quitRequested = true;
    QMetaObject::invokeMethod(
        this, [this] { done(kQuitExitCode); }, Qt::QueuedConnection);
}

void CAutoUpdateMgrDlg::DownloadNextFile() {
    if (m_cancelled) {
        m_updateQueue.clear();
    }
    if (m_updateQueue.empty()) {
        LaunchProgramAndQuit();
        return;
    }
    const UpdateFileEntry entry = m_updateQueue.back();
    std::string dest;
    if (!ResolveDownloadTarget(m_szAppDir, entry.strName, dest)) {
        dest.clear();  // refused: the worker reports it as a failed download
    }
    m_updateQueue.pop_back();
    m_downloadParam.check = {entry.strSize, entry.strSha256};
    StartDownload(entry.strUrl, dest, entry.strSection, entry.strKey, entry.strVersion);
}

void CAutoUpdateMgrDlg::StartDownload(std::string url, std::string file, std::string section,
                                      std::string key, std::string version) {
    if (m_pDownloadThread) {
        m_stopEvent.set();  // one worker at a time; the sequence never gets here
        return;
    }
    m_downloadParam.hNotifyWnd = &m_notifier;
    m_stopEvent.reset();
    m_downloadParam.hStopEvent = &m_stopEvent;
    m_downloadParam.system = &m_system;
    m_downloadParam.strAppDir = m_szAppDir;
    m_downloadParam.abandoned = &m_abandoned;
    m_downloadParam.strUrl = std::move(url);
    m_downloadParam.strFile = std::move(file);
    m_downloadParam.strSection = std::move(section);
    m_downloadParam.strKey = std::move(key);
    m_downloadParam.strVersion = std::move(version);
    m_pDownloadThread = m_system.startThread([this] { DownloadThreadProc(&m_downloadParam); });
    if (!m_pDownloadThread) {
        // Without a worker nothing more can happen; the search program still starts.
        LaunchProgramAndQuit();
    }
}

int CAutoUpdateMgrDlg::OnDownloadProgress(uintptr_t, const DownloadProgressInfo* info) {
    if (info == nullptr || m_cancelled) {
        return 0;
    }
    switch (info->statusCode) {
        case 4: {
            const std::string status = format(kStatusFormat, m_nTotalFiles, m_nCurrentFile);
            ++m_nCurrentFile;
            m_progressDlg.Open(nullptr);
            m_progressDlg.setWindowTitle(QString::fromUtf8(kProgressCaption));
            m_progressDlg.SetStatusText(QString::fromStdString(status));
            m_progressDlg.SetProgressRange(1, static_cast<int64_t>(info->progressMax));
            m_progressDlg.SetProgressStep(1);
            if (info->progressMax == 0) {
                // No size from the server: a bar that moves, and the bytes so far.
                m_progressDlg.SetProgressBusy();
                m_progressDlg.SetBytesText(
                    QString::fromStdString(format(kBytesUnknownFormat, "0")));
            }
            break;
        }
        case 5:
            if (info->progressMax == 0) {
                m_progressDlg.PumpWaitingMessages();
                if (m_cancelled) {
                    break;
                }
                m_progressDlg.SetBytesText(QString::fromStdString(
                    format(kBytesUnknownFormat,
                           FormatNumber(static_cast<double>(info->progress), 0).c_str())));
            } else if (info->progress < info->progressMax) {
                m_progressDlg.SetProgressPos(static_cast<int64_t>(info->progress));
                const std::string bytes = format(
                    kBytesFormat, FormatNumber(static_cast<double>(info->progress), 0).c_str(),
                    FormatNumber(static_cast<double>(info->progressMax), 0).c_str());
                m_progressDlg.SetBytesText(QString::fromStdString(bytes));
            }
            break;
        case 6:
            m_progressDlg.DestroyWindow();
            break;
        default:
            break;
    }
    return 0;
}

int CAutoUpdateMgrDlg::OnDownloadFinished() {
    JoinDownloadThread();
    if (g_bDownloadOk == 1 &&
        !WriteLocalFileVersion(m_downloadParam.strSection, m_downloadParam.strKey,
                               m_downloadParam.strVersion) &&
        !m_recordFailureShown) {
        // The file has arrived but its version cannot be kept: the next run fetches it
        // again. Said once, however many files follow.
        m_recordFailureShown = true;
        ShowMessage(kUpdateFailedText, MessageBoxTitle(), platform::MessageBoxButtons::Ok);
    }
    // A download cut after its data began never sent its end: close its window here.
    if (m_progressDlg.IsOpen()) {
        m_progressDlg.DestroyWindow();
    }
    DownloadNextFile();
    return 0;
}

bool CAutoUpdateMgrDlg::WriteLocalFileVersion(std::string section, std::string key,
                                              std::string value) {
    CIniFile local(m_szAppDir + "version.ini");
    return local.WriteString(std::move(section), std::move(key), std::move(value));
}

void CAutoUpdateMgrDlg::CancelDownloads() {
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    // The worker gives up at its next report or within about a second, shows no
    // failure box, and its end then finds the queue empty and ends the run.
    m_abandoned = true;
    m_stopEvent.set();
    m_progressDlg.DestroyWindow();
}

void CAutoUpdateMgrDlg::OpenAboutBox() {
    CAboutDlg box(this);
    m_aboutBox = &box;
    box.DoModal();
}

void CAutoUpdateMgrDlg::keyPressEvent(QKeyEvent* event) {
    // Enter ends the dialog as Escape does: it has no buttons to press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    CDialogBase::keyPressEvent(event);
}

void CAutoUpdateMgrDlg::closeEvent(QCloseEvent* event) {
    if (!isEnabled()) {
        event->ignore();  // a progress window is open
        return;
    }
    CDialogBase::closeEvent(event);
}

void CAutoUpdateMgrDlg::contextMenuEvent(QContextMenuEvent* event) {
    const QString about = LoadResString(101);
    if (about.isEmpty()) {
        return;
    }
    QMenu menu(this);
    m_menu = &menu;
    QAction* item = menu.addAction(about);
    if (menu.exec(event->globalPos()) == item && !m_quitRequested) {
        OpenAboutBox();
    }
}

bool CAutoUpdateMgrDlg::Notifier::sendProgress(const DownloadProgressInfo* info) {
    CAutoUpdateMgrDlg* dlg = m_dlg;
    return dlg->m_caller.call([dlg, info] { dlg->OnDownloadProgress(0, info); });
}

void CAutoUpdateMgrDlg::Notifier::showMessage(const std::string& text) {
    CAutoUpdateMgrDlg* dlg = m_dlg;
    dlg->m_caller.call([dlg, text] {
        dlg->ShowMessage(text, dlg->MessageBoxTitle(), platform::MessageBoxButtons::Ok);
    });
}

void CAutoUpdateMgrDlg::Notifier::postDone() {
    CAutoUpdateMgrDlg* dlg = m_dlg;
    dlg->m_caller.post([dlg] { dlg->OnDownloadFinished(); });
}

}  // namespace updater
