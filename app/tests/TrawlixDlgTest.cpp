/*
 * Drives the real CTrawlixDlg in a test Qt application. A scratch folder is the only drive root,
 * message boxes and shell opens are recorded in the fixture instead of shown or launched, and each
 * test picks the worker procedures. These are a held engine that keeps the searching display until
 * released, the real LocalSearchProc, and workers that end at once. Tests click and type through
 * QTest, then poll with processUntil while workers post UM_SEARCH_EVENT. They check texts,
 * positions, pixel colours, list rows and what was opened. TrawlixListTest feeds chosen results
 * through an engine that adds them and ends, with the local search excluded. Screenshots are
 * written to an artifacts folder under the binary dir.
 */
#include "app/TrawlixDlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <atomic>
#include <fstream>
#include <map>

#include "app/TrawlixResources.h"
#include "app/TrawlixTexts.h"
#include "controls/CButtonST.h"
#include "controls/CNoFlickerStatic.h"
#include "controls/CPictureEx.h"
#include "localsearch/LocalSearch.h"
#include "platform/Clock.h"
#include "platform/Drives.h"
#include "platform/Text.h"
#include "platform/qt/ListView.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/Resources.h"
#include "platform/qt/Shell.h"
#include "platform/qt/tests/QtTestApp.h"
#include "tests/support/TestPaths.h"

using namespace trawlix;

namespace {

// Literals in this file are UTF-8. Converting through fromUtf8 keeps the Korean texts intact when
// compared with the dialog's QStrings.
QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An engine worker that holds the searching display until released or stopped.
struct HeldEngine {
    // Shared pointers: the returned lambda keeps its own references to the event and the counter,
    // so a worker still running at teardown never reaches members of a fixture that is gone.
    std::shared_ptr<platform::Event> release = std::make_shared<platform::Event>(true, false);
    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
    WorkerProc proc() const {
        auto r = release;
        auto e = ended;
        return [r, e](SearchHandle h) -> uint32_t {
            // Waits in 2 ms slices. The loop ends once a stop clears the flag or the test sets the
            // release, whichever comes first.
            while (h.isRunning() && !r->wait(2)) {
            }
            // finish clears the flag and posts DONE only while the search is current. After a stop
            // it does nothing.
            h.finish();
            // Counted after finish, so a test can tell whether the worker had returned by the time
            // StopSearch came back.
            ++*e;
            return 0;
        };
    }
};

// Used for the torrent and form workers, so they clear their flags and post DONE at once and never
// hold the searching display.
uint32_t endAtOnce(SearchHandle h) {
    h.finish();
    return 0;
}

class TrawlixDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        root = testsupport::scratchDir("TrawlixDlgTest");
        // The Korean folder and the file inside it both match the Korean term. report.doc and
        // README give exactly one hit each for their own terms.
        mkdir((root + "/보고서 폴더").c_str(), 0755);
        std::ofstream(root + "/보고서 폴더/연간 보고서.hwp") << "x";
        std::ofstream(root + "/report.doc") << "x";
        std::ofstream(root + "/README") << "x";
        // The local search walks only the scratch root, so the rows a test expects don't depend on
        // the machine's drives.
        platform::setDriveSource([this] {
            platform::DriveSet s;
            s.roots = {root};
            s.fences = {root};
            return s;
        });
        // No box is shown: its text is kept in `boxes`, and the answer is whatever the test has
        // put in boxAnswer.
        platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
        // Nothing is launched. The URL is recorded and success is reported back to the dialog.
        platform::setShellOpenHandler([this](const QUrl& u) {
            opened.push_back(u);
            return true;
        });
        dlg = std::make_unique<CTrawlixDlg>();
        // Handed in before Create, so every search in a test uses these procedures unless the test
        // replaces them with SetWorkerProcs.
        dlg->SetWorkerProcs({engine.proc(), LocalSearchProc, endAtOnce, endAtOnce});
        ASSERT_TRUE(dlg->Create());
        dlg->show();
    }
    // The release is set before the dialog goes, so a held engine worker still running returns
    // instead of waiting on its flag. The hooks are reset so that later tests start from the
    // defaults.
    void TearDown() override {
        engine.release->set();
        dlg.reset();
        platform::setDriveSource(nullptr);
        platform::setMessageBoxHandler(nullptr);
        platform::setShellOpenHandler(nullptr);
    }

    QWidget* item(int id) { return dlg->GetDlgItem(id); }
    // The results list, looked up by its control id.
    platform::CListView* list() { return dlg->Item<platform::CListView>(IDC_LIST_RESULTS); }
    void search(const QString& term) {
        dlg->Item<QLineEdit>(IDC_EDIT_TERM)->setText(term);
        dlg->Item<QPushButton>(IDC_BTN_SEARCH)->click();
    }
    // The flag is read under g_searchLock because workers write it. The poll keeps the event loop
    // running so posted events reach the dialog.
    bool waitLocalDone() {
        return processUntil([] {
            platform::ScopedLock lock(g_searchLock);
            return !g_localRunning;
        });
    }
    void saveShot(const char* name) {
        // All screenshots go to one artifacts folder, created on first use.
        const QString dir = QString::fromStdString(testsupport::binaryDir()) + "/artifacts";
        QDir().mkpath(dir);
        EXPECT_TRUE(dlg->grab().save(dir + "/" + name));
    }

    std::string root;
    HeldEngine engine;
    std::unique_ptr<CTrawlixDlg> dlg;
    std::vector<QString> boxes;
    int boxAnswer = platform::IDOK;
    std::vector<QUrl> opened;
};

TEST_F(TrawlixDlgTest, StartPageShowsTheTemplatesControls) {
    EXPECT_EQ(dlg->windowTitle(), qs("트롤릭스"));
    EXPECT_EQ(dlg->size(), QSize(800, 600));
    for (int id : {IDC_EDIT_TERM, IDC_BTN_SEARCH, IDC_STC_LOGO, IDC_STC_INTRO,
                   IDC_CHK_EXCLUDE_LOCAL, IDC_STC_FRAME, IDC_BTN_CLOSE, IDC_BTN_INQUIRY}) {
        EXPECT_TRUE(item(id)->isVisible()) << id;
    }
    for (int id : {IDC_LIST_RESULTS, IDC_PIC_BUSY, IDC_STC_BUSY, IDC_STC_LOCAL_STATUS,
                   IDC_STC_WEB_STATUS, IDC_STC_SUMMARY}) {
        EXPECT_FALSE(item(id)->isVisible()) << id;
    }
    EXPECT_EQ(
        dlg->GetDlgItemText(IDC_STC_INTRO),
        qs("내 컴퓨터와 웹 상의 모든 문서를 찾습니다\n검색어를 입력하고 검색 버튼을 클릭하세요"));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BTN_SEARCH), qs("검색"));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_CHK_EXCLUDE_LOCAL), qs("내 PC에서 찾기 제외"));
    EXPECT_EQ(item(IDC_BTN_CLOSE)->size(), QSize(67, 34));
    EXPECT_EQ(item(IDC_STC_LOGO)->size(), QSize(356, 82));
    EXPECT_EQ(list()->GetColumnHeader(0), qs("이름"));
    EXPECT_EQ(list()->GetColumnHeader(2), qs("위치"));
    EXPECT_EQ(list()->columnWidth(0), 400);
    // When the window isn't active it can't hold focus, so either case is accepted.
    EXPECT_TRUE(item(IDC_EDIT_TERM)->hasFocus() || !dlg->isActiveWindow());
    saveShot("trawlix-start.png");
}

TEST_F(TrawlixDlgTest, ASearchShowsRowsThenTheSummary) {
    search(qs("보고서"));
    // The button text changes as soon as the search starts, before any worker has reported.
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BTN_SEARCH), qs("검색중지"));
    EXPECT_TRUE(item(IDC_LIST_RESULTS)->isVisible());
    EXPECT_TRUE(item(IDC_STC_BUSY)->isVisible());
    EXPECT_FALSE(item(IDC_STC_LOGO)->isVisible());
    // During a search the frame moves to (4, 4) and the box to (10, 10). The button sits just
    // right of the frame at its width plus 6, and the checkbox at the frame's width with y 50.
    EXPECT_EQ(item(IDC_STC_FRAME)->pos(), QPoint(4, 4));
    EXPECT_EQ(item(IDC_EDIT_TERM)->pos(), QPoint(10, 10));
    const int w = item(IDC_STC_FRAME)->width();
    EXPECT_EQ(item(IDC_BTN_SEARCH)->pos(), QPoint(w + 6, 4));
    EXPECT_EQ(item(IDC_CHK_EXCLUDE_LOCAL)->pos(), QPoint(w, 50));

    // Only the Korean folder and the hwp file inside it match. The engine worker is still held, so
    // this waits on the local flag alone.
    ASSERT_TRUE(waitLocalDone());
    ASSERT_TRUE(processUntil([&] { return list()->GetItemCount() == 2; }));
    const QString rootQ = QString::fromStdString(root);
    std::set<std::tuple<QString, QString, QString>> rows;
    for (int r = 0; r < list()->GetItemCount(); ++r) {
        rows.emplace(list()->GetItemText(r, 0), list()->GetItemText(r, 1),
                     list()->GetItemText(r, 2));
        // Each row's item data equals its row index, which is the result's key in arrival order.
        EXPECT_EQ(list()->GetItemData(r), r);
    }
    EXPECT_EQ(rows,
              (std::set<std::tuple<QString, QString, QString>>{
                  {qs("보고서 폴더"), qs("파일 폴더"), rootQ + qs("/보고서 폴더")},
                  {qs("연간 보고서.hwp"), "hwp", rootQ + qs("/보고서 폴더/연간 보고서.hwp")}}));
    EXPECT_TRUE(dlg->GetDlgItemText(IDC_STC_LOCAL_STATUS).startsWith(qs("[내컴퓨터] ")));
    // Mid-search: the engine worker still holds the searching display.
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BTN_SEARCH), qs("검색중지"));
    saveShot("trawlix-searching.png");

    // With the local, torrent and form workers done, releasing the engine ends the search and
    // brings up the summary.
    engine.release->set();
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STC_SUMMARY),
              qs("[보고서]에 대하여 총 2 건의 검색 결과가 있습니다\n"
                 "검색 결과의 항목을 더블클릭하면 파일을 다운로드 받을 수 있습니다"));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BTN_SEARCH), qs("검색"));
    EXPECT_FALSE(item(IDC_STC_BUSY)->isVisible());
    EXPECT_TRUE(item(IDC_LIST_RESULTS)->isVisible());
    EXPECT_EQ(item(IDC_EDIT_TERM)->pos(), QPoint(10, 10));  // positions are not restored
    saveShot("trawlix-finished.png");
}

// The pixel of the dialog's picture at a client position.
QRgb rgbAt(const QImage& shot, QPoint at) {
    // Masking with 0xFFFFFF drops the alpha byte, so only the colour is compared.
    return shot.pixel(at) & 0xFFFFFFu;
}

TEST_F(TrawlixDlgTest, SearchButtonLightsUpUnderThePointer) {
    auto* button = dlg->Item<CButtonST>(IDC_BTN_SEARCH);
    ASSERT_TRUE(button);
    // A spot of the button's fill, clear of its centred text.
    const QPoint spot = button->geometry().topLeft() + QPoint(3, 3);
    // 0xFF8000 is the search button's normal fill, the same colour as QColor(255, 128, 0) checked
    // in the palette test.
    EXPECT_EQ(rgbAt(dlg->grab().toImage(), spot), 0xFF8000u);
    QTest::mouseMove(button, button->rect().center());
    // Hover is set from the mouse events as the loop delivers them, so it is polled rather than
    // read at once.
    ASSERT_TRUE(processUntil([&] { return button->IsHovered(); }));
    const QRgb hovered = rgbAt(dlg->grab().toImage(), spot);
    const QColor expected = button->GetStateColor(CButtonST::CLR_BK_HOVER);
    EXPECT_EQ(hovered, expected.rgb() & 0xFFFFFFu);
    EXPECT_NE(hovered, 0xFF8000u);
    saveShot("trawlix-hover.png");
    // The pointer leaves (what the window system tells the button when it goes).
    QEvent leave(QEvent::Leave);
    // sendEvent delivers the Leave synchronously, so the hover state must already be off on the
    // next line.
    QCoreApplication::sendEvent(button, &leave);
    ASSERT_FALSE(button->IsHovered());
    EXPECT_EQ(rgbAt(dlg->grab().toImage(), spot), 0xFF8000u);
}

TEST_F(TrawlixDlgTest, ButtonsKeepTheDialogsColoursAfterASystemColourChange) {
    auto* search = dlg->Item<CButtonST>(IDC_BTN_SEARCH);
    auto* inquiry = dlg->Item<CButtonST>(IDC_BTN_INQUIRY);
    ASSERT_TRUE(search && inquiry);
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(200, 40, 40));
    // Changing the application palette makes the buttons react. Afterwards the hover colour is
    // expected to follow the new button colour while the dialog's own normal colours come back.
    QApplication::setPalette(changed);
    // The hover colour follows the new system colour; the dialog's own colours return.
    const bool settled = processUntil([&] {
        return search->GetStateColor(CButtonST::CLR_BK_NORMAL) == QColor(255, 128, 0) &&
               inquiry->GetStateColor(CButtonST::CLR_BK_NORMAL) == QColor(61, 58, 83) &&
               search->GetStateColor(CButtonST::CLR_BK_HOVER) == QColor(230, 70, 70);
    });
    // The palette is restored before the result is asserted, so a failure doesn't leave the
    // altered palette for later tests.
    QApplication::setPalette(before);
    EXPECT_TRUE(settled);
    EXPECT_EQ(search->GetStateColor(CButtonST::CLR_FG_NORMAL), QColor(Qt::white));
}

TEST_F(TrawlixDlgTest, CloseFaceKeepsItsKeyColourOutAndDarkensAtRest) {
    auto* close = dlg->Item<CButtonST>(IDC_BTN_CLOSE);
    ASSERT_TRUE(close);
    const QImage face = TrawlixResources().bitmap(IDB_CLOSE).toImage();
    // The face bitmap is exactly the button's 67 x 34, so bitmap and button coordinates are the
    // same.
    ASSERT_EQ(face.size(), QSize(67, 34));
    // No pixel of the green key colour reaches the screen, and at rest the face is
    // darker than the bitmap.
    const QImage rest = close->grab().toImage();
    int darker = 0;
    for (int y = 0; y < rest.height(); ++y) {
        for (int x = 0; x < rest.width(); ++x) {
            // 0x00FF00 is the green key colour, which must not appear anywhere on the button.
            ASSERT_NE(rgbAt(rest, {x, y}), 0x00FF00u) << x << "," << y;
            const QRgb f = face.pixel(x, y) & 0xFFFFFFu;
            // Only pixels that aren't the key colour are compared. A pixel counts as darker when
            // its grey level at rest is below the bitmap's.
            if (f != 0x00FF00u && qGray(rest.pixel(x, y)) < qGray(f)) {
                ++darker;
            }
        }
    }
    EXPECT_GT(darker, 0);
    QTest::mouseMove(close, close->rect().center());
    ASSERT_TRUE(processUntil([&] { return close->IsHovered(); }));
    const QImage hovered = close->grab().toImage();
    const QPoint middle(33, 17);
    // Under the pointer, the middle pixel is the bitmap's own colour, not darkened.
    EXPECT_EQ(rgbAt(hovered, middle), face.pixel(middle) & 0xFFFFFFu);
}

TEST_F(TrawlixDlgTest, CheckBoxShowsTheBackgroundAtItsNewPlace) {
    auto* check = dlg->Item<CButtonST>(IDC_CHK_EXCLUDE_LOCAL);
    ASSERT_TRUE(check);
    const QImage background = TrawlixResources().bitmap(IDB_BACKGROUND).toImage();
    ASSERT_FALSE(background.isNull());
    // The far right end of the box: no icon and no text there.
    auto edgeMatchesBackground = [&] {
        const QImage shot = dlg->grab().toImage();
        // topRight() is the last pixel column inside the box, so (-1, 1) steps one pixel in and
        // one down. The background bitmap is compared at the same dialog coordinates.
        const QPoint at = check->geometry().topRight() + QPoint(-1, 1);
        return rgbAt(shot, at) == (background.pixel(at) & 0xFFFFFFu);
    };
    EXPECT_TRUE(edgeMatchesBackground());
    // The search moves the checkbox to the frame's width at y 50, where the background behind it
    // differs from its start place.
    search("report");
    ASSERT_EQ(check->pos(), QPoint(item(IDC_STC_FRAME)->width(), 50));
    EXPECT_TRUE(edgeMatchesBackground());
}

TEST_F(TrawlixDlgTest, BusyPicturePlaysWhileShownAndStopsWhenTheWindowGoes) {
    auto* busy = dlg->Item<CPictureEx>(IDC_PIC_BUSY);
    ASSERT_TRUE(busy);
    // The picture is 32 x 32 with 8 frames, and the control is sized to the picture.
    EXPECT_EQ(busy->GetSize(), QSize(32, 32));
    EXPECT_EQ(busy->size(), QSize(32, 32));
    EXPECT_EQ(busy->GetFrameCount(), 8);
    EXPECT_TRUE(busy->IsPlaying());  // started once, at initialisation
    search("report");
    ASSERT_TRUE(busy->isVisible());
    const int first = busy->GetCurrentFrame();
    // The frame must change while the picture is shown. Up to 5000 ms are allowed for the
    // animation to advance.
    ASSERT_TRUE(processUntil([&] { return busy->GetCurrentFrame() != first; }, 5000));
    saveShot("trawlix-busy.png");

    engine.release->set();
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    EXPECT_FALSE(busy->isVisible());
    // Ending the search only hides the picture. The animation keeps running until the window is
    // destroyed.
    EXPECT_TRUE(busy->IsPlaying());  // hidden, not stopped

    dlg->DestroyWindow();
    EXPECT_FALSE(busy->IsPlaying());
}

TEST_F(TrawlixDlgTest, LocalStatusLineTakesEveryStatusMessage) {
    auto* line = dlg->Item<CNoFlickerStatic>(IDC_STC_LOCAL_STATUS);
    ASSERT_TRUE(line);
    {
        platform::ScopedLock lock(g_searchLock);
        // Stored directly under the lock, in the narrow form a worker's setLocalStatus would
        // store. The event is then posted by hand.
        dlg->State()->m_localStatus = platform::toAnsi(u"[내컴퓨터] /tmp/보고서.hwp");
    }
    dlg->PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_LOCAL_STATUS, 0);
    ASSERT_TRUE(processUntil([&] { return !line->GetText().isEmpty(); }));
    EXPECT_EQ(line->GetText(), qs("[내컴퓨터] /tmp/보고서.hwp"));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STC_LOCAL_STATUS), line->GetText());
}

TEST_F(TrawlixDlgTest, EmptyTermAsksForOneAndBlanksAreSearched) {
    search("");
    // An empty term shows exactly one box and starts no worker and no list.
    EXPECT_EQ(boxes, std::vector<QString>{qs("검색어를 입력하세요")});
    EXPECT_FALSE(AnyWorkerRunning());
    EXPECT_FALSE(item(IDC_LIST_RESULTS)->isVisible());

    engine.release->set();
    // Two spaces aren't empty: the search runs, and the summary shows the spaces between the
    // brackets with a count of 0.
    search("  ");
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    EXPECT_TRUE(dlg->GetDlgItemText(IDC_STC_SUMMARY).startsWith(qs("[  ]에 대하여 총 0 건")));
}

TEST_F(TrawlixDlgTest, EnterInTheBoxStartsTheSearch) {
    engine.release->set();
    auto* edit = dlg->Item<QLineEdit>(IDC_EDIT_TERM);
    edit->setText("README");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    // Only README matches, and the held engine was released beforehand, so the search ends with
    // one row.
    EXPECT_EQ(list()->GetItemCount(), 1);
}

TEST_F(TrawlixDlgTest, StopAsksFirstAndReturnsOnceTheWorkersEnd) {
    search("report");
    ASSERT_TRUE(AnyWorkerRunning());
    // Answering Cancel to the confirmation leaves every worker running.
    boxAnswer = platform::IDCANCEL;
    dlg->Item<QPushButton>(IDC_BTN_SEARCH)->click();
    EXPECT_EQ(boxes, std::vector<QString>{qs("검색중 입니다. 작업을 중지하시겠습니까?")});
    EXPECT_TRUE(AnyWorkerRunning());  // Cancel changes nothing

    boxAnswer = platform::IDOK;
    dlg->Item<QPushButton>(IDC_BTN_SEARCH)->click();
    // The held engine polls its flag: it had ended when the click returned, no wait ran out.
    EXPECT_EQ(*engine.ended, 1);
    EXPECT_FALSE(AnyWorkerRunning());
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BTN_SEARCH), qs("검색"));
}

TEST_F(TrawlixDlgTest, ClosingDuringASearchStopsTheWorkersFirst) {
    search("report");
    ASSERT_TRUE(AnyWorkerRunning());
    // Escape closes the dialog. The workers are stopped and every thread slot is empty by the time
    // keyClick returns.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(AnyWorkerRunning());
    EXPECT_FALSE(g_engineThread || g_localThread || g_torrentThread || g_formThread);
    const platform::WindowHandle h = dlg->Handle();
    dlg->DestroyWindow();
    // After DestroyWindow the handle no longer reaches a window, so a post through it returns
    // false.
    EXPECT_FALSE(h.PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_DONE, 0));
}

TEST_F(TrawlixDlgTest, ExcludedLocalSearchStillShowsBothStatusLines) {
    auto* check = dlg->Item<CButtonST>(IDC_CHK_EXCLUDE_LOCAL);
    ASSERT_TRUE(check);
    QTest::mouseClick(check, Qt::LeftButton);
    // One click checks the box.
    ASSERT_EQ(check->GetCheck(), 1);
    search("report");
    saveShot("trawlix-excluded.png");
    EXPECT_TRUE(item(IDC_STC_LOCAL_STATUS)->isVisible());
    EXPECT_TRUE(item(IDC_STC_WEB_STATUS)->isVisible());
    {
        platform::ScopedLock lock(g_searchLock);
        // An excluded local worker never gets its flag set.
        EXPECT_FALSE(g_localRunning);
    }
    engine.release->set();
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    // The held engine adds nothing and the local search is excluded, so the search ends with no
    // rows.
    EXPECT_EQ(list()->GetItemCount(), 0);
}

// Markup in a term, a path or a URL is shown as typed, never rendered: a label that took
// it for rich text would load /dev/zero as a picture (and die of it) or read a local file.
TEST_F(TrawlixDlgTest, MarkupFromTheUserTheDiskAndTheWebIsShownAsPlainText) {
    const std::string markup = "<b>x</b><img src=/dev/zero>";
    // The engine reports a crawled URL and a document that hold the markup; the local
    // worker is excluded, so the search ends as soon as the engine does.
    dlg->SetWorkerProcs({[markup](SearchHandle h) -> uint32_t {
                             // The status goes in through setWebStatus, as a crawl would report
                             // the URL it is fetching.
                             h.setWebStatus(platform::toAnsi(u"[웹] ") + "http://h/" + markup);
                             SearchResult r;
                             r.name = markup;
                             r.type = markup;
                             r.target = "http://h/" + markup;
                             r.location = markup;
                             AddResult(h, r);
                             h.finish();
                             return 0;
                         },
                         LocalSearchProc, endAtOnce, endAtOnce});
    auto* check = dlg->Item<CButtonST>(IDC_CHK_EXCLUDE_LOCAL);
    ASSERT_TRUE(check);
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_EQ(check->GetCheck(), 1);
    // The term typed into the box is the markup itself.
    search(QString::fromStdString(markup));
    // A path as the local worker would report it.
    {
        platform::ScopedLock lock(g_searchLock);
        dlg->State()->m_localStatus = platform::toAnsi(u"[내컴퓨터] /tmp/") + markup;
    }
    dlg->PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_LOCAL_STATUS, 0);
    // Waits for all three: the summary, the single row, and the hand-posted local status line.
    ASSERT_TRUE(processUntil([&] {
        return item(IDC_STC_SUMMARY)->isVisible() && list()->GetItemCount() == 1 &&
               !dlg->GetDlgItemText(IDC_STC_LOCAL_STATUS).isEmpty();
    }));
    saveShot("trawlix-markup.png");

    const QString m = QString::fromStdString(markup);
    // The term is longer than the summary has room for: it shows as typed up to the "…".
    const QString summary = dlg->GetDlgItemText(IDC_STC_SUMMARY);
    EXPECT_TRUE(summary.startsWith(qs("[<b>x</b><img"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(qs("…]에 대하여 총 1 건의 검색 결과가 있습니다\n")))
        << summary.toStdString();
    const std::pair<int, QString> shown[] = {
        {IDC_STC_SUMMARY, summary},
        {IDC_STC_WEB_STATUS, qs("[웹] http://h/") + m},
        {IDC_STC_LOCAL_STATUS, qs("[내컴퓨터] /tmp/") + m},
    };
    for (const auto& [id, text] : shown) {
        auto* label = qobject_cast<QLabel*>(item(id));
        ASSERT_TRUE(label) << id;
        EXPECT_EQ(label->text(), text) << id;
        // Plain text format is what keeps a label from reading the markup as tags.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << id;
        // Painting is where a label would render markup (and load the picture).
        EXPECT_FALSE(label->grab().isNull()) << id;
    }
    // Every label of the dialog, those that show no outside text yet included.
    for (QLabel* label : dlg->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    for (int column = 0; column < 3; ++column) {
        // All three columns show the markup as it was stored.
        EXPECT_EQ(list()->GetItemText(0, column), m);
    }
}

TEST_F(TrawlixDlgTest, DoubleClickOpensTheRowsTargetAndBelowTheRowsNothing) {
    engine.release->set();
    search("report");
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    ASSERT_EQ(list()->GetItemCount(), 1);
    // The first double-click hits row 0. The second is near the bottom of the viewport, below the
    // only row, and must open nothing.
    const QRect r = list()->GetItemRect(0, 0);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {},
                       QPoint(5, list()->viewport()->height() - 2));
    ASSERT_EQ(opened.size(), 1u);
    // A local file opens through a file URL of its full path.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(root + "/report.doc")));

    dlg->Item<QPushButton>(IDC_BTN_INQUIRY)->click();
    ASSERT_EQ(opened.size(), 2u);
    // The inquiry button opens an http URL whose path is /software.
    EXPECT_EQ(opened[1].path(), "/software");
    EXPECT_EQ(opened[1].scheme(), "http");
}

TEST_F(TrawlixDlgTest, ANameThatIsNotUtf8IsListedWithSubstitutesAndStillOpens) {
    // The byte 0xFF can't occur in UTF-8, so this name has no UTF-8 form.
    std::ofstream(root +
                  "/odd\xFF"
                  "name.doc")
        << "x";
    engine.release->set();
    search("odd");
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    ASSERT_EQ(list()->GetItemCount(), 1);
    // The byte that can't be shown is listed as "?".
    EXPECT_EQ(list()->GetItemText(0, 0), "odd?name.doc");
    const QRect r = list()->GetItemRect(0, 0);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(opened.size(), 1u);
    // The shell gets the raw byte percent-encoded as %FF, so the file on disk is the one opened,
    // not the name with "?".
    EXPECT_TRUE(opened[0].toEncoded().endsWith("/odd%FFname.doc"))
        << opened[0].toString().toStdString();
}

TEST_F(TrawlixDlgTest, StaleAndUnknownEventsChangeNothing) {
    engine.release->set();
    search("report");
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    ASSERT_EQ(list()->GetItemCount(), 1);
    const uint32_t gen = dlg->State()->generation();
    const QString summary = dlg->GetDlgItemText(IDC_STC_SUMMARY);
    // Key 0 exists, but in the current search: an event tagged with the earlier
    // generation adds no row; a key that isn't there adds none either.
    dlg->PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_RESULT, ResultEventParam(gen - 1, 0));
    dlg->PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_RESULT, ResultEventParam(gen, 7));
    // Codes 0 and 5 are outside the four known event codes.
    dlg->PostMessage(UM_SEARCH_EVENT, 0, 0);
    dlg->PostMessage(UM_SEARCH_EVENT, 5, 0);
    bool marker = false;
    // Queued after the events above. Once it has run, the test takes the events posted before it
    // as handled.
    QMetaObject::invokeMethod(
        dlg.get(), [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(processUntil([&] { return marker; }));
    EXPECT_EQ(list()->GetItemCount(), 1);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STC_SUMMARY), summary);
}

TEST_F(TrawlixDlgTest, ASearchWithNoResultsSummarisesTheTermAsTyped) {
    engine.release->set();
    // Placeholders inside the term stay as typed; the count still lands in its place.
    search(qs("%1 %2 없음"));
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    EXPECT_EQ(list()->GetItemCount(), 0);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STC_SUMMARY),
              qs("[%1 %2 없음]에 대하여 총 0 건의 검색 결과가 있습니다\n"
                 "검색 결과의 항목을 더블클릭하면 파일을 다운로드 받을 수 있습니다"));
}

TEST_F(TrawlixDlgTest, ASecondSearchEmptiesTheListFirst) {
    engine.release->set();
    search("report");
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    search("README");
    ASSERT_TRUE(
        processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible() && !AnyWorkerRunning(); }));
    ASSERT_EQ(list()->GetItemCount(), 1);
    EXPECT_EQ(list()->GetItemText(0, 0), "README");
    // Item data starts at 0 again, as the keys do once beginSearch has emptied the results.
    EXPECT_EQ(list()->GetItemData(0), 0);
}

// Both lines of the summary show whole at the 22-pixel text font, above the list.
TEST_F(TrawlixDlgTest, TheSummaryShowsBothLinesWhole) {
    engine.release->set();
    search(qs("보고서"));
    ASSERT_TRUE(processUntil([&] { return item(IDC_STC_SUMMARY)->isVisible(); }));
    QWidget* summary = item(IDC_STC_SUMMARY);
    // The label is at least as tall as its own size hint and two line spacings, and it ends above
    // the list's top edge.
    EXPECT_GE(summary->height(), summary->sizeHint().height());
    EXPECT_GE(summary->height(), 2 * QFontMetrics(summary->font()).lineSpacing());
    EXPECT_LE(summary->geometry().bottom(), item(IDC_LIST_RESULTS)->geometry().top() - 1);
    saveShot("trawlix-summary.png");
}

// The main window is a fixed dialog frame at its 800 x 600 client size.
TEST_F(TrawlixDlgTest, TheWindowCannotBeResized) {
    EXPECT_EQ(dlg->size(), QSize(800, 600));
    // The resize has no effect, because the minimum and maximum sizes are the same.
    dlg->resize(1000, 700);
    EXPECT_EQ(dlg->size(), QSize(800, 600));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
}

// An engine worker that adds `results` and ends.
WorkerProc addingEngine(std::vector<SearchResult> results) {
    // The results are captured by value, so the worker owns its copy after runWith returns.
    return [results](SearchHandle h) -> uint32_t {
        for (const SearchResult& r : results) {
            AddResult(h, r);
        }
        h.finish();
        return 0;
    };
}

SearchResult webResult(const std::string& name, const std::string& type, const std::string& target,
                       const std::string& location) {
    SearchResult r;
    r.name = name;
    r.type = type;
    r.target = target;
    r.location = location;
    return r;
}

class TrawlixListTest : public TrawlixDlgTest {
protected:
    void runWith(std::vector<SearchResult> results, const QString& term = "x") {
        // The count is taken before the vector is moved into the engine.
        const size_t n = results.size();
        dlg->SetWorkerProcs(
            {addingEngine(std::move(results)), LocalSearchProc, endAtOnce, endAtOnce});
        auto* check = dlg->Item<CButtonST>(IDC_CHK_EXCLUDE_LOCAL);
        // The checkbox keeps its state between searches in the same dialog. It is clicked only
        // when unchecked, since a second click would uncheck it.
        if (check->GetCheck() != 1) {
            QTest::mouseClick(check, Qt::LeftButton);
        }
        search(term);
        // Waits until the summary shows, no flag is set, and all n rows are listed.
        ASSERT_TRUE(processUntil([&] {
            return item(IDC_STC_SUMMARY)->isVisible() && !AnyWorkerRunning() &&
                   list()->GetItemCount() == static_cast<int>(n);
        }));
    }
    std::vector<QString> column(int c) {
        std::vector<QString> out;
        for (int r = 0; r < list()->GetItemCount(); ++r) {
            out.push_back(list()->GetItemText(r, c));
        }
        return out;
    }
    void doubleClick(int row) {
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {},
                           list()->GetItemRect(row, 0).center());
    }
};

struct WebNameCase {
    const char* what;
    SearchResult result;  // as the crawl, the form site or the torrent feed report it
    const char* name;     // what the list shows (UTF-8)
    const char* location;
};

// Web names show as the sources report them (the crawl decodes URL names for reading),
// and a double-click hands the shell exactly the URL that was fetched.
TEST_F(TrawlixListTest, WebNamesAreReadableAndOpenTheUrlThatWasFetched) {
    // Converts to the narrow code page 949 form that the sources report.
    const auto ansi = [](const char16_t* text) { return platform::toAnsi(text); };
    const WebNameCase cases[] = {
        {"escaped UTF-8 path",
         webResult(ansi(u"계획.hwp"), "hwp", "http://127.0.0.1/d/%EA%B3%84%ED%9A%8D.hwp",
                   "127.0.0.1"),
         "계획.hwp", "127.0.0.1"},
        {"escaped code page 949 and a query",
         webResult(ansi(u"계획.hwp"), "hwp", "http://h/%B0%E8%C8%B9.hwp?a=1&b=%B0%E8", "h"),
         "계획.hwp", "h"},
        {"IDN host", webResult("a.pdf", "pdf", "http://xn--3e0b707e.kr/a.pdf", ansi(u"한국.kr")),
         "a.pdf", "한국.kr"},
        {"an escaped space",
         webResult(ansi(u"회의 록.docx"), "docx", "http://h/a%20b/%ED%9A%8C.docx", "h"),
         "회의 록.docx", "h"},
        {"a readable title of a feed",
         webResult(ansi(u"자료 모음"), "torrent", "http://t/get?id=1&n=%EC%9E%90",
                   ansi(u"torrent/자료 모음")),
         "자료 모음", "torrent/자료 모음"},
    };
    std::vector<SearchResult> results;
    for (const auto& c : cases) {
        results.push_back(c.result);
    }
    runWith(results);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int row = static_cast<int>(i);
        EXPECT_EQ(list()->GetItemText(row, 0), qs(cases[i].name)) << cases[i].what;
        EXPECT_EQ(list()->GetItemText(row, 2), qs(cases[i].location)) << cases[i].what;
        doubleClick(row);
        ASSERT_EQ(opened.size(), i + 1) << cases[i].what;
        // The URL handed to the shell, once encoded, equals the fetched target byte for byte,
        // escapes and query included.
        EXPECT_EQ(opened[i].toEncoded().toStdString(), cases[i].result.target) << cases[i].what;
    }
    saveShot("trawlix-web-names.png");
    const QString dir = QString::fromStdString(testsupport::binaryDir()) + "/artifacts";
    EXPECT_TRUE(list()->grab().save(dir + "/trawlix-web-names-list.png"));
}

TEST_F(TrawlixListTest, EnterInTheListOpensTheSelectedRowsAndStartsNoSearch) {
    runWith({webResult("a.pdf", "pdf", "http://h/a.pdf", "h"),
             webResult("b.pdf", "pdf", "http://h/b.pdf", "h"),
             webResult("c.pdf", "pdf", "http://h/c.pdf", "h")});
    const uint32_t generation = dlg->State()->generation();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->GetItemRect(0, 0).center());
    // Ctrl-click adds row 2 to the selection, so rows 0 and 2 are selected.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list()->GetItemRect(2, 0).center());
    list()->setFocus();
    // Enter in the list opens each selected row, in row order, and starts no search.
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), "http://h/a.pdf");
    EXPECT_EQ(opened[1].toString(), "http://h/c.pdf");
    // No new search: the same search, rows and results.
    EXPECT_EQ(dlg->State()->generation(), generation);
    EXPECT_EQ(list()->GetItemCount(), 3);
    EXPECT_FALSE(AnyWorkerRunning());
    // With nothing selected Enter in the list does nothing at all.
    list()->clearSelection();
    // Key_Enter is the keypad key. With nothing selected it opens nothing and leaves the
    // generation as it was.
    QTest::keyClick(list(), Qt::Key_Enter);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(dlg->State()->generation(), generation);
}

// The introduction's two lines fit its control, clear of the search button.
TEST_F(TrawlixListTest, TheIntroductionShowsBothLinesWhole) {
    auto* intro = dlg->Item<QLabel>(IDC_STC_INTRO);
    // size(0, text) gives the box that the two lines need together.
    const QSize need = QFontMetrics(intro->font()).size(0, intro->text());
    EXPECT_GE(intro->height(), need.height());
    EXPECT_GE(intro->width(), need.width());
    EXPECT_GE(intro->height(), 2 * QFontMetrics(intro->font()).lineSpacing());
    EXPECT_FALSE(intro->geometry().intersects(item(IDC_BTN_SEARCH)->geometry()));
    EXPECT_FALSE(intro->geometry().intersects(item(IDC_STC_FRAME)->geometry()));
    saveShot("trawlix-intro.png");
}

// A long term is shortened with "…"; the count and both lines always show.
TEST_F(TrawlixListTest, ALongTermIsShortenedAndTheCountStays) {
    // Twenty repeats make a term far wider than the summary.
    const QString term = QString(qs("아주 긴 검색어 ")).repeated(20);
    runWith({webResult("a.pdf", "pdf", "http://h/a.pdf", "h")}, term);
    auto* summary = dlg->Item<QLabel>(IDC_STC_SUMMARY);
    const QStringList lines = summary->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(qs("[아주 긴")));
    EXPECT_TRUE(lines[0].contains(qs("…]에 대하여 총 1 건의 검색 결과가 있습니다")))
        << lines[0].toStdString();
    const QFontMetrics fm(summary->font());
    const int room = summary->contentsRect().width();
    // Each line, measured in the label's font, fits the content width, so nothing is clipped at
    // the right edge.
    EXPECT_LE(fm.horizontalAdvance(lines[0]), room);
    EXPECT_LE(fm.horizontalAdvance(lines[1]), room);
    EXPECT_GE(summary->height(), fm.size(0, summary->text()).height());
    saveShot("trawlix-long-term.png");
}

TEST_F(TrawlixListTest, CutTextsShowWholeInATooltip) {
    const std::string longPath = "http://h/" + std::string(120, 'd') + "/report.pdf";
    // A long location that is markup: the tooltip shows it whole and as it is.
    const std::string longText = "<b>x</b><img src=/dev/zero>" + std::string(150, 'L');
    runWith({webResult("report.pdf", "pdf", longPath, longText)});
    const QPoint location = list()->GetItemRect(0, 2).center();
    const QPoint type = list()->GetItemRect(0, 1).center();
    // CutTextAt returns the whole text for a cell shown cut, and an empty string for a cell shown
    // whole.
    EXPECT_EQ(list()->CutTextAt(location), QString::fromStdString(longText));
    EXPECT_EQ(list()->CutTextAt(type), QString());
    QHelpEvent help(QEvent::ToolTip, location, list()->viewport()->mapToGlobal(location));
    QCoreApplication::sendEvent(list()->viewport(), &help);
    // The tooltip may be rich text. Read as plain text it must equal the location, so the markup
    // came through as text and no raw <img tag is there.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(),
              QString::fromStdString(longText));
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("<img")));
    QHelpEvent none(QEvent::ToolTip, type, list()->viewport()->mapToGlobal(type));
    QCoreApplication::sendEvent(list()->viewport(), &none);
    // A tooltip request over a cell shown whole hides the tooltip.
    ASSERT_TRUE(processUntil([] { return !QToolTip::isVisible(); }));
}

TEST_F(TrawlixListTest, HeaderClicksSortTheRowsButNotTheResults) {
    runWith({webResult("b.pdf", "pdf", "http://h/b.pdf", "h2"),
             webResult("A.hwp", "hwp", "http://h/A.hwp", "h3"),
             webResult("c.doc", "doc", "http://h/c.doc", "h1")});
    std::map<int32_t, std::string> before;
    {
        platform::ScopedLock lock(g_searchLock);
        for (const auto& [k, r] : dlg->State()->m_results) {
            before[k] = r.name;
        }
    }
    QHeaderView* header = list()->horizontalHeader();
    const auto clickHeader = [&](int section) {
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const std::vector<QString> arrival{"b.pdf", "A.hwp", "c.doc"};
    clickHeader(0);
    // The first click on a header sorts ascending and the second descending.
    EXPECT_EQ(column(0), (std::vector<QString>{"A.hwp", "b.pdf", "c.doc"}));
    clickHeader(0);
    EXPECT_EQ(column(0), (std::vector<QString>{"c.doc", "b.pdf", "A.hwp"}));
    clickHeader(2);
    EXPECT_EQ(column(2), (std::vector<QString>{"h1", "h2", "h3"}));
    // Each row still opens its own result.
    doubleClick(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "http://h/c.doc");
    // A result arriving now takes its sorted place.
    SearchHandle handle(dlg->State(), dlg->State()->generation(), SearchWorker::Engine);
    {
        platform::ScopedLock lock(g_searchLock);
        g_engineRunning = true;
    }
    AddResult(handle, webResult("d.txt", "txt", "http://h/d.txt", "h0"));
    ASSERT_TRUE(processUntil([&] { return list()->GetItemCount() == 4; }));
    // The new row with location h0 lands first in the sorted column.
    EXPECT_EQ(column(2), (std::vector<QString>{"h0", "h1", "h2", "h3"}));
    // Reversed, then back to the order of arrival; new rows go at the end again.
    clickHeader(2);
    clickHeader(2);
    EXPECT_EQ(column(0), (std::vector<QString>{"b.pdf", "A.hwp", "c.doc", "d.txt"}));
    AddResult(handle, webResult("0.txt", "txt", "http://h/0.txt", "h9"));
    handle.finish();
    ASSERT_TRUE(processUntil([&] { return list()->GetItemCount() == 5; }));
    EXPECT_EQ(column(0).back(), "0.txt");
    for (int r = 0; r < list()->GetItemCount(); ++r) {
        // Back in arrival order, each row's item data equals its index again.
        EXPECT_EQ(list()->GetItemData(r), r);
    }
    // The results themselves never moved.
    platform::ScopedLock lock(g_searchLock);
    // Sorting rearranged only the rows: every key still maps to the same name as before.
    for (const auto& [k, name] : before) {
        EXPECT_EQ(dlg->State()->m_results.at(k).name, name);
    }
}

TEST_F(TrawlixListTest, StatusLinesStartEmptyAtEachSearch) {
    runWith({webResult("a.pdf", "pdf", "http://h/a.pdf", "h")});
    {
        platform::ScopedLock lock(g_searchLock);
        // Texts left over from an earlier search are planted and both events posted, so both lines
        // show text before the next search starts.
        dlg->State()->m_localStatus = platform::toAnsi(u"[내컴퓨터] /tmp/지난 검색.hwp");
        dlg->State()->m_webStatus = platform::toAnsi(u"[웹] http://h/지난.pdf");
    }
    dlg->PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_LOCAL_STATUS, 0);
    dlg->PostMessage(UM_SEARCH_EVENT, SEARCH_EVENT_WEB_STATUS, 0);
    ASSERT_TRUE(processUntil([&] { return !dlg->GetDlgItemText(IDC_STC_WEB_STATUS).isEmpty(); }));
    ASSERT_FALSE(dlg->GetDlgItemText(IDC_STC_LOCAL_STATUS).isEmpty());
    // The next search, with the own PC still excluded: nobody writes the local line.
    dlg->SetWorkerProcs({engine.proc(), LocalSearchProc, endAtOnce, endAtOnce});
    search("y");
    EXPECT_TRUE(item(IDC_STC_LOCAL_STATUS)->isVisible());
    // Both lines are empty right after the search starts. The excluded local worker never writes
    // its line.
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STC_LOCAL_STATUS), QString());
    EXPECT_EQ(dlg->GetDlgItemText(IDC_STC_WEB_STATUS), QString());
    platform::ScopedLock lock(g_searchLock);
    EXPECT_TRUE(dlg->State()->m_localStatus.empty());
}

// Closing while a source waits on a slow service: the window leaves the screen before
// the stop starts waiting for the workers, who are still waited for behind it.
TEST_F(TrawlixListTest, ClosingHidesTheWindowBeforeWaitingForTheWorkers) {
    struct HideSeen : QObject {
        std::atomic<bool> hidden{false};
        // Records the Hide event. The flag is atomic because the worker thread reads it.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) {
                hidden = true;
            }
            return false;
        }
    } seen;
    dlg->installEventFilter(&seen);
    // Stays -1 until the worker records whether it saw the window hidden.
    auto sawHidden = std::make_shared<std::atomic<int>>(-1);
    // A source that doesn't poll its flag, as one waiting on a slow answer: it ends once it
    // sees the window gone, or at its own deadline.
    WorkerProc slow = [&seen, sawHidden](SearchHandle h) -> uint32_t {
        const int64_t deadline = platform::steadyMs() + 5000;
        while (!seen.hidden && platform::steadyMs() < deadline) {
            platform::sleepMs(2);
        }
        *sawHidden = seen.hidden ? 1 : 0;
        h.finish();
        return 0;
    };
    dlg->SetWorkerProcs({engine.proc(), LocalSearchProc, slow, endAtOnce});
    search("report");
    ASSERT_TRUE(AnyWorkerRunning());
    // keyClick returns only after the stop. The slow worker ended inside its wait because the
    // window was hidden before the wait began.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_EQ(*sawHidden, 1);  // the worker saw the window gone while it was waited for
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(AnyWorkerRunning());
    EXPECT_FALSE(g_engineThread || g_localThread || g_torrentThread || g_formThread);
    dlg->removeEventFilter(&seen);
}

}  // namespace
