// A scripted system for the updater's window tests: answers message boxes (through the
// window layer's seam, for as long as it lives), reports connectivity, serves a
// manifest file and fake downloads, and keeps a made-up process list, recording
// everything the dialog asks for.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/qt/MessageBox.h"
#include "updater/core/UpdaterSystem.h"
#include "updater/ui/ProgDownloadDlg.h"

namespace updatertest {

inline void ensureApp() {
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "updater_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class FakeSystem : public updater::UpdaterSystem {
public:
    struct Box {
        std::string text;
        std::string caption;
        bool okCancel;
    };
    std::string modulePath;
    bool connected = true;
    std::string manifestPath;  // empty: the fetch fails
    std::vector<std::string> fetched;
    std::vector<Box> boxes;
    std::vector<int> answers;                  // consumed in order; IDOK when none are left
    std::map<std::string, std::string> files;  // url -> body; missing: download fails
    std::vector<std::string> failMidway;       // urls whose data begins, then fails
    std::vector<std::string> downloads;        // urls, in the order asked for
    std::vector<std::string> statusTexts;      // the progress window's status line per file
    std::vector<std::pair<std::string, std::string>> started;  // path, working dir
    std::vector<platform::ProcessEntry> processes;
    std::vector<pid_t> ended;
    std::vector<std::string> madeDirs;     // folders made through the seam
    std::vector<std::string> removedDirs;  // and removed again
    bool writable = true;
    bool blockDownloads = false;  // a download waits until keepGoing says stop
    // A download begins (with this total; 0: unknown) and then reports a byte at a
    // time until it is stopped.
    bool trickleDownloads = false;
    uint64_t trickleTotal = 1000000;
    // Called on the window thread for each box, before it is answered.
    std::function<void(const platform::MessageBoxRequest&)> onBox;
    bool threadsWork = true;
    uid_t uid = 1000;
    std::string publicKey;  // empty: manifests are taken unsigned

    FakeSystem() {
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back({r.text.toStdString(), r.title.toStdString(),
                             r.buttons == platform::MessageBoxButtons::OkCancel});
            if (onBox) {
                onBox(r);
            }
            if (answers.empty()) {
                return platform::IDOK;
            }
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~FakeSystem() override { platform::setMessageBoxHandler({}); }

    bool isConnected() override { return connected; }
    int fetchIntoCache(const std::string& url, std::string& cachedPath) override {
        fetched.push_back(url);
        if (manifestPath.empty()) {
            return 1;
        }
        cachedPath = manifestPath;
        return 0;
    }
    void deleteCacheEntry(const std::string&) override {}
    int downloadToFile(const std::string& url, const std::string& dest, const updater::FileCheck&,
                       const updater::ProgressFn& progress,
                       const std::function<bool()>& keepGoing) override {
        if (trickleDownloads) {
            downloads.push_back(url);
            const int64_t deadline = platform::steadyMs() + 20000;
            bool going = progress(0, trickleTotal, 4);
            for (uint64_t at = 1; going && keepGoing() && platform::steadyMs() < deadline; ++at) {
                going = progress(at, trickleTotal, 5);
                platform::sleepMs(1);
            }
            return 2;
        }
        if (blockDownloads) {
            const int64_t deadline = platform::steadyMs() + 10000;
            while (keepGoing() && platform::steadyMs() < deadline) {
                platform::sleepMs(1);
            }
            return 2;
        }
        downloads.push_back(url);
        const auto it = files.find(url);
        if (it == files.end()) {
            return 1;
        }
        const uint64_t size = it->second.size();
        if (!progress(0, size, 4)) {
            return 2;
        }
        if (std::find(failMidway.begin(), failMidway.end(), url) != failMidway.end()) {
            progress(size / 2, size, 5);
            return 1;
        }
        // Read the status line on the window thread, where it was set.
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* dlg = qobject_cast<updater::CProgDownloadDlg*>(w);
                    if (dlg != nullptr && dlg->IsOpen()) {
                        statusTexts.push_back(dlg->Item<QLabel>(1001)->text().toStdString());
                    }
                }
            },
            Qt::BlockingQueuedConnection);
        if (!progress(size / 2, size, 5) || !progress(size, size, 5) || !progress(size, size, 6)) {
            return 2;
        }
        std::ofstream out(dest, std::ios::binary);
        out << it->second;
        return out.good() ? 0 : 1;
    }
    bool canWriteTo(const std::string&) override { return writable; }
    bool makeDirectory(const std::string& path, bool& made) override {
        made = ::mkdir(path.c_str(), 0777) == 0;
        if (made) {
            madeDirs.push_back(path);
        }
        return made || errno == EEXIST;
    }
    bool removeDirectory(const std::string& path) override {
        removedDirs.push_back(path);
        return ::rmdir(path.c_str()) == 0;
    }
    bool snapshotProcesses(std::vector<platform::ProcessEntry>& out) override {
        out = processes;
        return true;
    }
    bool endProcess(pid_t pid) override {
        ended.push_back(pid);
        std::erase_if(processes, [&](const platform::ProcessEntry& p) { return p.pid == pid; });
        return true;
    }
    bool waitForProcessEnd(pid_t, uint32_t) override { return true; }
    bool startProgram(const std::string& path, const std::string& dir) override {
        started.emplace_back(path, dir);
        return true;
    }
    std::string ownModulePath() override { return modulePath; }
    uid_t userId() override { return uid; }
    void debugOutput(const std::string&) override {}
    std::string manifestPublicKey() override { return publicKey; }
    std::unique_ptr<platform::Thread> startThread(std::function<void()> body) override {
        if (!threadsWork) {
            return nullptr;
        }
        return platform::Thread::start([body = std::move(body)] {
            body();
            return 0u;
        });
    }
};

}  // namespace updatertest
