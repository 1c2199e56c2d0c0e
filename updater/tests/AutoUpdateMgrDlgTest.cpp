/*
 * Runs CAutoUpdateMgrDlg modally against FakeSystem, a scripted system, and checks what that
 * system recorded afterwards: boxes, fetched manifest addresses, downloads, ended and started
 * processes, and folders made. Each test first writes a local version.ini that lists three files
 * at version 1, and a manifest that offers them at version 2. After the run, version.ini is read
 * back to see which versions were recorded. Parameterised suites cover sub-folder cleanup, the
 * keys that end a run, and the ways to cancel the progress window. Runs that start the program are
 * expected to return 18, and the run that starts nothing returns 0.
 */
#include "updater/ui/AutoUpdateMgrDlg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "platform/Clock.h"
#include "platform/IniProfile.h"
#include "platform/qt/Resources.h"
#include "tests/support/TestPaths.h"
#include "updater/core/ProgramName.h"
#include "updater/tests/FakeSystem.h"
#include "updater/ui/AboutDlg.h"
#include "updater/ui/UpdriftResources.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

class AutoUpdateMgrDlgTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own scratch folder, named after the test, so files written by one
        // test never reach another.
        updatertest::ensureApp();
        m_dir =
            testsupport::scratchDir(std::string("updrift-dlg-") +
                                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // This makes m_dir the program folder, so the program is expected at m_dir + "/Trawlix".
        m_sys.modulePath = m_dir + "/Updrift";
        writeFile("version.ini",
                  "[Config]\r\nUrl=http://h/up\r\nName=version\r\nType=ini\r\n[updatefiles]\r\n"
                  "updatefile0:Ver=1\r\nupdatefile1:Ver=1\r\nupdatefile2:Ver=1\r\n");
        m_sys.manifestPath = m_dir + "/manifest.ini";
        writeFile("manifest.ini",
                  "[updatefiles]\nNumber=3\nupdatefile0:Ver=2\nupdatefile0:Name=a\n"
                  "updatefile1:Ver=2\nupdatefile1:Name=b\nupdatefile2:Ver=2\nupdatefile2:Name=c\n");
    }
    // Binary mode keeps the CRLF and LF line endings exactly as written.
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
    }
    // Returns an empty string when the key is missing.
    std::string localVersion(int n) {
        std::string v;
        platform::readProfileString(m_dir + "/version.ini", "updatefiles",
                                    "updatefile" + std::to_string(n) + ":Ver", "", v);
        return v;
    }
    // The dialog is cleared as the main window before it goes out of scope, so no later code is
    // left holding a destroyed window.
    int run() {
        CAutoUpdateMgrDlg dlg(m_sys);
        SetAppMainWindow(&dlg);
        const int code = dlg.RunModal();
        SetAppMainWindow(nullptr);
        return code;
    }
    platform::ProcessEntry process(pid_t pid, uid_t uid, const std::string& path) {
        return {pid, uid, path, fs::path(path).filename().string()};
    }

    std::string m_dir;
    updatertest::FakeSystem m_sys;
};

// Offline, the run shows one OK-only box and fetches no manifest. It still starts the program,
// with the folder and a trailing slash as the working folder.
TEST_F(AutoUpdateMgrDlgTest, OfflineShowsMessageAndStartsProgram) {
    m_sys.connected = false;
    EXPECT_EQ(run(), 18);
    ASSERT_EQ(m_sys.boxes.size(), 1u);
    EXPECT_EQ(m_sys.boxes[0].text, CAutoUpdateMgrDlg::kOfflineText);
    EXPECT_EQ(m_sys.boxes[0].caption, "Updrift");
    EXPECT_FALSE(m_sys.boxes[0].okCancel);
    ASSERT_EQ(m_sys.started.size(), 1u);
    EXPECT_EQ(m_sys.started[0].first, m_dir + "/" + kProgramName);
    EXPECT_EQ(m_sys.started[0].second, m_dir + "/");
    EXPECT_TRUE(m_sys.fetched.empty());
}

// A failed manifest fetch shows no box and still starts the program.
TEST_F(AutoUpdateMgrDlgTest, ManifestAddressAndFetchFailureStartProgramSilently) {
    m_sys.manifestPath.clear();
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(m_sys.fetched, std::vector<std::string>{"http://h/up/version.ini"});
    EXPECT_TRUE(m_sys.boxes.empty());
    EXPECT_EQ(m_sys.started.size(), 1u);
}

// Cancelling the prompt leaves version.ini at 1 and ends nothing.
TEST_F(AutoUpdateMgrDlgTest, DeclinedEndsNothingDownloadsNothing) {
    m_sys.answers = {platform::IDCANCEL};
    m_sys.processes = {process(50, 1000, m_dir + "/Trawlix")};
    EXPECT_EQ(run(), 18);
    ASSERT_EQ(m_sys.boxes.size(), 1u);
    EXPECT_EQ(m_sys.boxes[0].text, CAutoUpdateMgrDlg::kPromptText);
    EXPECT_EQ(m_sys.boxes[0].caption, "업데이트");
    EXPECT_TRUE(m_sys.boxes[0].okCancel);
    EXPECT_TRUE(m_sys.ended.empty());
    // Its own Trawlix still runs: not started twice.
    EXPECT_TRUE(m_sys.started.empty());
    EXPECT_EQ(localVersion(0), "1");
}

TEST_F(AutoUpdateMgrDlgTest, AgreedDownloadsInDescendingOrderAndRecordsVersions) {
    m_sys.files = {{"http://h/up/a", "A"}, {"http://h/up/b", "B"}, {"http://h/up/c", "C"}};
    // Only 13 and 14 match all three conditions: the same folder, FakeSystem's uid of 1000, and a
    // file name that is exactly Trawlix, case included.
    m_sys.processes = {process(9, 1000, "/other/folder/Trawlix"),  // another folder's
                       process(10, 0, m_dir + "/Trawlix"),         // another user's
                       process(11, 1000, "/opt/x/trawlix-crawl"),  // a longer name
                       process(12, 1000, m_dir + "/TRAWLIX"),      // another file
                       process(13, 1000, m_dir + "/Trawlix"),      // this folder's, twice
                       process(14, 1000, m_dir + "/Trawlix")};
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(m_sys.ended, (std::vector<pid_t>{13, 14}));
    // updatefile2 is fetched first, so the order is c, b, a, and the status line counts 1 to 3 of
    // 3.
    EXPECT_EQ(m_sys.downloads,
              (std::vector<std::string>{"http://h/up/c", "http://h/up/b", "http://h/up/a"}));
    EXPECT_EQ(m_sys.statusTexts,
              (std::vector<std::string>{"총 3개 파일 중 1번째 파일 다운로드중...",
                                        "총 3개 파일 중 2번째 파일 다운로드중...",
                                        "총 3개 파일 중 3번째 파일 다운로드중..."}));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(localVersion(n), "2");
    }
    EXPECT_EQ(platform::readWholeFile(m_dir + "/c"), "C");
    EXPECT_EQ(m_sys.boxes.size(), 1u);  // the prompt only
    // What it ended is started again, once, from the program directory.
    ASSERT_EQ(m_sys.started.size(), 1u);
    EXPECT_EQ(m_sys.started[0].first, m_dir + "/Trawlix");
}

// FakeSystem fails a URL that is missing from files before it reports any progress. So c records
// version 2 and b stays at 1. a is still downloaded, but its version is not recorded. A second box
// then reports the failure.
TEST_F(AutoUpdateMgrDlgTest, SecondOfThreeFailsLaterVersionsNotRecorded) {
    m_sys.files = {{"http://h/up/a", "A"}, {"http://h/up/c", "C"}};  // b fails
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(m_sys.downloads.size(), 3u);  // every file is tried
    // b failed before its data began, so a is shown as the second file.
    EXPECT_EQ(m_sys.statusTexts,
              (std::vector<std::string>{"총 3개 파일 중 1번째 파일 다운로드중...",
                                        "총 3개 파일 중 2번째 파일 다운로드중..."}));
    EXPECT_EQ(localVersion(2), "2");  // downloaded first
    EXPECT_EQ(localVersion(1), "1");
    EXPECT_EQ(localVersion(0), "1");  // downloaded after the failure
    EXPECT_EQ(platform::readWholeFile(m_dir + "/a"), "A");
    ASSERT_EQ(m_sys.boxes.size(), 2u);
    EXPECT_EQ(m_sys.boxes[1].text, kUpdateFailedText);
    EXPECT_EQ(m_sys.boxes[1].caption, "Updrift");
    EXPECT_EQ(m_sys.started.size(), 1u);
}

// A file in new sub-folders: the folders are made through the system, and a failed
// download takes away exactly those it made, leaving a folder that was there.
class SubFolderTest : public AutoUpdateMgrDlgTest, public testing::WithParamInterface<bool> {};

// The manifest name uses backslashes and becomes keep/new/deep/c under m_dir. Because keep already
// exists, only new and new/deep are made. When the file is not served, those two folders are
// removed again and a failure box follows the prompt.
TEST_P(SubFolderTest, FailedDownloadRemovesOnlyFoldersItMade) {
    const bool served = GetParam();
    writeFile("manifest.ini",
              "[updatefiles]\nNumber=1\nupdatefile0:Ver=2\nupdatefile0:Name=keep\\new\\deep\\c\n");
    fs::create_directory(m_dir + "/keep");
    if (served) {
        m_sys.files = {{"http://h/up/keep/new/deep/c", "C"}};
    }
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(m_sys.madeDirs,
              (std::vector<std::string>{m_dir + "/keep/new", m_dir + "/keep/new/deep"}));
    EXPECT_TRUE(fs::is_directory(m_dir + "/keep"));
    EXPECT_EQ(fs::exists(m_dir + "/keep/new"), served);
    EXPECT_EQ(platform::readWholeFile(m_dir + "/keep/new/deep/c").value_or("<none>"),
              served ? "C" : "<none>");
    EXPECT_EQ(localVersion(0), served ? "2" : "1");
    EXPECT_EQ(m_sys.boxes.size(), served ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Served, SubFolderTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Served" : "NotFound"; });

// Mode 0444 makes version.ini read-only. Its bytes and mode must stay unchanged, while all three
// files still arrive and exactly one failure box is shown.
TEST_F(AutoUpdateMgrDlgTest, ReadOnlyRecordIsLeftAloneAndSaidOnce) {
    m_sys.files = {{"http://h/up/a", "A"}, {"http://h/up/b", "B"}, {"http://h/up/c", "C"}};
    const std::string before = platform::readWholeFile(m_dir + "/version.ini").value_or("");
    fs::permissions(m_dir + "/version.ini", fs::perms(0444));
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(platform::readWholeFile(m_dir + "/version.ini"), before);
    EXPECT_EQ(fs::status(m_dir + "/version.ini").permissions(), fs::perms(0444));
    EXPECT_EQ(platform::readWholeFile(m_dir + "/a"), "A");  // the files still arrive
    ASSERT_EQ(m_sys.boxes.size(), 2u);                      // the prompt, one failure
    EXPECT_EQ(m_sys.boxes[1].text, kUpdateFailedText);
    EXPECT_EQ(m_sys.started.size(), 1u);
}

// startThread returns nullptr here, and the program must still be started once.
TEST_F(AutoUpdateMgrDlgTest, WorkerThatCannotStartStillStartsProgram) {
    m_sys.threadsWork = false;
    EXPECT_EQ(run(), 18);
    EXPECT_EQ(m_sys.started.size(), 1u);
}

// The failure box for an unwritable folder names that folder on a second line. The Trawlix in
// another folder is not ended.
TEST_F(AutoUpdateMgrDlgTest, UnwritableFolderIsAClearFailure) {
    m_sys.writable = false;
    m_sys.processes = {process(12, 1000, "/elsewhere/Trawlix")};
    EXPECT_EQ(run(), 18);
    ASSERT_EQ(m_sys.boxes.size(), 2u);
    EXPECT_EQ(m_sys.boxes[1].text, std::string(kUpdateFailedText) + "\n" + m_dir + "/");
    EXPECT_TRUE(m_sys.ended.empty());
    EXPECT_EQ(m_sys.started.size(), 1u);
}

// Drives OnDownloadProgress directly. Status 4 opens the progress window and disables the main
// dialog. Status 5 formats sizes above 32 bits with thousands separators. A null info pointer is
// ignored. Status 6 closes the progress window and enables the main dialog again.
TEST_F(AutoUpdateMgrDlgTest, ProgressFor64BitSizesAndFileCount) {
    m_sys.manifestPath.clear();
    CAutoUpdateMgrDlg dlg(m_sys);
    SetAppMainWindow(&dlg);
    ASSERT_TRUE(dlg.Create());  // its initialisation runs the check; the fetch fails
    dlg.show();
    DownloadProgressInfo info;
    info.statusCode = 4;
    info.progressMax = 5368709120ull;
    dlg.OnDownloadProgress(0, &info);
    CProgDownloadDlg& progress = dlg.progressDlg();
    EXPECT_TRUE(progress.IsOpen());
    EXPECT_FALSE(dlg.isEnabled());
    EXPECT_EQ(progress.windowTitle(), QString::fromUtf8("업데이트 중..."));
    EXPECT_EQ(progress.Item<QLabel>(1001)->text(),
              QString::fromUtf8("총 0개 파일 중 1번째 파일 다운로드중..."));
    EXPECT_EQ(dlg.currentFile(), 2);

    info.statusCode = 5;
    info.progress = 2684354560ull;
    dlg.OnDownloadProgress(0, &info);
    EXPECT_EQ(progress.Item<QLabel>(1005)->text(), "2,684,354,560Byte / 5,368,709,120Byte");
    EXPECT_EQ(progress.Item<QLabel>(1004)->text(), "49%");
    info.progress = info.progressMax;  // the last report does not touch the window
    dlg.OnDownloadProgress(0, &info);
    EXPECT_EQ(progress.Item<QLabel>(1004)->text(), "49%");
    dlg.OnDownloadProgress(0, nullptr);
    info.statusCode = 6;
    dlg.OnDownloadProgress(0, &info);
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_TRUE(dlg.isEnabled());
    SetAppMainWindow(nullptr);
}

// Pixel sizes are checked against the dialog-unit templates, and screenshots are saved in the
// build folder for inspection.
TEST_F(AutoUpdateMgrDlgTest, MainDialogAndAboutBoxFollowTheirTemplates) {
    m_sys.manifestPath.clear();
    CAutoUpdateMgrDlg dlg(m_sys);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.windowTitle(), "Update");
    EXPECT_EQ(dlg.Item<QLabel>(1000)->text(), QString::fromUtf8("업데이트 확인중..."));
    EXPECT_EQ(dlg.size(), QSize(271, 60));  // 155 x 34 dialog units
    dlg.grab().save(QString::fromStdString(testsupport::binaryDir() + "/updrift-main.png"));
    CAboutDlg about(&dlg);
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.size(), QSize(411, 96));  // 235 x 55 dialog units
    EXPECT_EQ(about.Item<QPushButton>(1)->text(), QString::fromUtf8("확인"));
    about.grab().save(QString::fromStdString(testsupport::binaryDir() + "/updrift-about.png"));
    EXPECT_EQ(LoadResString(101), QString::fromUtf8("정보(&A)..."));
}

struct EndKeyCase {
    int key;
    bool running;  // this folder's Trawlix runs, so the run ends it
};

class EndKeyTest : public AutoUpdateMgrDlgTest, public testing::WithParamInterface<EndKeyCase> {};

// The key is sent from a zero-delay timer, so it arrives inside RunModal's event loop while the
// first download is held by blockDownloads. Either key ends the run. A program is started again
// only if this run ended one, which returns 18; otherwise the run returns 0 and starts nothing.
TEST_P(EndKeyTest, AbandonsDownloadAndStartsOnlyWhatItEnded) {
    const EndKeyCase& c = GetParam();
    m_sys.blockDownloads = true;  // the first download waits until it is abandoned
    if (c.running) {
        m_sys.processes = {process(13, 1000, m_dir + "/Trawlix")};
    }
    // -1 distinguishes a run that never returned from either expected code.
    int code = -1;
    {
        CAutoUpdateMgrDlg dlg(m_sys);
        SetAppMainWindow(&dlg);
        QTimer::singleShot(0, &dlg, [&] {
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(&dlg, &press);
        });
        code = dlg.RunModal();
        SetAppMainWindow(nullptr);
    }                                   // closing joins the worker, which was still downloading
    EXPECT_EQ(m_sys.boxes.size(), 1u);  // the prompt; no failure box after closing
    EXPECT_EQ(localVersion(2), "1");
    if (c.running) {
        EXPECT_EQ(m_sys.ended, std::vector<pid_t>{13});
        EXPECT_EQ(code, 18);
        ASSERT_EQ(m_sys.started.size(), 1u);
        EXPECT_EQ(m_sys.started[0].first, m_dir + "/Trawlix");
    } else {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(m_sys.started.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, EndKeyTest,
                         testing::Values(EndKeyCase{Qt::Key_Escape, false},
                                         EndKeyCase{Qt::Key_Return, false},
                                         EndKeyCase{Qt::Key_Escape, true},
                                         EndKeyCase{Qt::Key_Return, true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Runs fn on the window thread once cond holds (looked at every few ms, up to 20 s);
// timedOut tells whether it never did.
void WhenReady(QObject* context, std::function<bool()> cond, std::function<void()> fn,
               bool* timedOut) {
    // The timer is owned by context, checks cond every 5 ms and runs fn exactly once. Past the 20
    // s deadline fn still runs, so a stuck test fails instead of hanging. timedOut must outlive
    // the timer, because it is captured as a pointer.
    auto* timer = new QTimer(context);
    const int64_t deadline = platform::steadyMs() + 20000;
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        if (cond() || platform::steadyMs() > deadline) {
            *timedOut = !cond();
            timer->stop();
            timer->deleteLater();
            fn();
        }
    });
    timer->start(5);
}

struct CancelCase {
    const char* name;
    // When false, the test closes the progress window's handle instead.
    bool escape;     // Escape, or the window manager's close request
    uint64_t total;  // 0: the server gives no size
};

class CancelTest : public AutoUpdateMgrDlgTest, public testing::WithParamInterface<CancelCase> {};

// Trickling downloads report one byte about every millisecond until stopped. The test waits until
// the byte label shows progress above zero, records the label and the bar's maximum, and then
// closes the progress window. Afterwards only c has been asked for, no version is recorded, no
// failure box appears, and the ended program is started again.
TEST_P(CancelTest, ClosingProgressWindowCancelsTheRestAndStartsTheProgram) {
    const CancelCase& c = GetParam();
    m_sys.trickleDownloads = true;
    m_sys.trickleTotal = c.total;
    m_sys.processes = {process(13, 1000, m_dir + "/Trawlix")};
    CAutoUpdateMgrDlg dlg(m_sys);
    SetAppMainWindow(&dlg);
    bool timedOut = false;
    QString bytes;
    int barMax = -1;
    WhenReady(
        &dlg,
        [&] {
            return dlg.progressDlg().IsOpen() &&
                   !dlg.progressDlg().Item<QLabel>(1005)->text().startsWith("0Byte") &&
                   !dlg.progressDlg().Item<QLabel>(1005)->text().isEmpty();
        },
        [&] {
            CProgDownloadDlg& progress = dlg.progressDlg();
            bytes = progress.Item<QLabel>(1005)->text();
            barMax = progress.Item<QProgressBar>(1003)->maximum();
            // Through the window system's own path, where a window that a modal
            // window blocks gets neither keys nor close requests.
            if (c.escape) {
                QTest::keyClick(progress.windowHandle(), Qt::Key_Escape);
            } else {
                progress.windowHandle()->close();
            }
        },
        &timedOut);
    EXPECT_EQ(dlg.RunModal(), 18);
    SetAppMainWindow(nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(dlg.cancelled());
    EXPECT_EQ(m_sys.downloads, std::vector<std::string>{"http://h/up/c"});  // none after it
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(localVersion(n), "1");
    }
    EXPECT_EQ(m_sys.boxes.size(), 1u);  // the prompt; a cancel is no failure
    EXPECT_EQ(m_sys.started.size(), 1u);
    if (c.total == 0) {
        EXPECT_EQ(barMax, 0);  // a moving bar
        // With an unknown total, the label shows only the bytes so far, with no "/ total" part.
        EXPECT_TRUE(bytes.endsWith("Byte") && !bytes.contains('/')) << bytes.toStdString();
    } else {
        EXPECT_EQ(barMax, 100);
        EXPECT_TRUE(bytes.endsWith("Byte / 1,000,000Byte")) << bytes.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest,
                         testing::Values(CancelCase{"Escape", true, 1000000},
                                         CancelCase{"CloseRequest", false, 1000000},
                                         CancelCase{"UnknownSize", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The about box is opened as soon as the modal loop starts and is never closed by the dialog. The
// guard closes it only after 20 s, so closedByTest staying false shows the run finished while the
// box was still open.
TEST_F(AutoUpdateMgrDlgTest, AboutBoxLeftOpenDoesNotKeepTheRunAlive) {
    m_sys.files = {{"http://h/up/a", "A"}, {"http://h/up/b", "B"}, {"http://h/up/c", "C"}};
    CAutoUpdateMgrDlg dlg(m_sys);
    SetAppMainWindow(&dlg);
    bool closedByTest = false;
    QTimer::singleShot(0, &dlg, [&] {
        // A guard, so a fault fails the test instead of hanging it.
        auto* guard = new QTimer(&dlg);
        guard->setSingleShot(true);
        QObject::connect(guard, &QTimer::timeout, &dlg, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* about = qobject_cast<CAboutDlg*>(w); about && about->isVisible()) {
                    closedByTest = true;
                    about->EndDialog(1);
                }
            }
        });
        guard->start(20000);
        dlg.OpenAboutBox();
    });
    EXPECT_EQ(dlg.RunModal(), 18);
    SetAppMainWindow(nullptr);
    EXPECT_FALSE(closedByTest);
    EXPECT_EQ(localVersion(0), "2");
    EXPECT_EQ(m_sys.started.size(), 1u);
}

// Where a box opens, through the real box: over its owner, and transient for it.
struct BoxPlace {
    std::string text;
    QWidget* owner;
    bool transient;
    // Stays -1 when the box has no owner.
    int offset;  // distance between the box's centre and its owner's
};

TEST_F(AutoUpdateMgrDlgTest, BoxesOpenCentredOverTheirOwners) {
    m_sys.files = {{"http://h/up/a", "A"}, {"http://h/up/b", "B"}, {"http://h/up/c", "C"}};
    // Because b fails after its data begins, its failure box opens while the progress window is
    // open, and that window is the box's owner.
    m_sys.failMidway = {"http://h/up/b"};  // its failure box opens while its window is open
    std::vector<BoxPlace> places;
    // Each request is shown as a real QMessageBox, prepared by the window layer. Its transient
    // parent and its centre's distance from the owner's centre are measured, and then the box is
    // hidden again before FakeSystem answers.
    m_sys.onBox = [&](const platform::MessageBoxRequest& r) {
        QMessageBox box(r.parent);
        platform::PrepareMessageBox(box, r);
        box.show();
        BoxPlace p{r.text.toStdString(), r.parent, false, -1};
        if (r.parent != nullptr) {
            p.transient = box.windowHandle()->transientParent() == r.parent->windowHandle();
            p.offset = (box.frameGeometry().center() - r.parent->frameGeometry().center())
                           .manhattanLength();
        }
        box.hide();
        places.push_back(p);
    };
    CAutoUpdateMgrDlg dlg(m_sys);
    SetAppMainWindow(&dlg);
    EXPECT_EQ(dlg.RunModal(), 18);
    SetAppMainWindow(nullptr);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].text, CAutoUpdateMgrDlg::kPromptText);
    EXPECT_EQ(places[0].owner, &dlg);  // before the dialog first shows
    EXPECT_EQ(places[1].text, kUpdateFailedText);
    EXPECT_EQ(places[1].owner, &dlg.progressDlg());
    for (const BoxPlace& p : places) {
        EXPECT_TRUE(p.transient) << p.text;
        // 8 pixels of Manhattan distance allow for rounding and frame differences.
        EXPECT_LE(p.offset, 8) << p.text;
    }
    // The dialog itself opens where the prompt was centred: mid-screen.
    const QRect screen = dlg.screen()->availableGeometry();
    EXPECT_LE((dlg.frameGeometry().center() - screen.center()).manhattanLength(), 8);
}

}  // namespace
}  // namespace updater
