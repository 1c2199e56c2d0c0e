/*
 * Builds dialogs from small layout texts and checks the widgets they yield, the messages posted to
 * them and the replaceable handlers for message boxes and shell opening. Every test gets the
 * shared test application first. RecordingDialog overrides the dialog's hooks and logs what
 * reaches each one, so a test can drive widgets or post messages and then compare the logs.
 */
#include "platform/qt/Dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <thread>
#include <vector>

#include "platform/qt/ListView.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/Shell.h"
#include "platform/qt/tests/QtTestApp.h"

namespace {

using namespace platform;

// Control 12 has no "visible" flag, so it starts hidden. The other controls are visible, and each
// button, edit and checkbox takes part in tab order.
DialogTemplate testTemplate() {
    return parseLayout(
               "dialog 50 200 100 \"Test\" \"NanumGothic\" 9\n"
               "control 10 edit 4 4 100 12 \"start\" visible tabstop\n"
               "control 11 button 110 4 40 12 \"Go\" visible tabstop default\n"
               "control 12 listview 4 20 190 60 \"\" border tabstop report\n"
               "control 13 static 4 84 100 10 \"label\" visible\n"
               "control 14 checkbox 110 84 60 10 \"check\" visible tabstop\n")
        .at(0);
}

// Each hook appends to a public vector, so tests read what arrived and in what order.
class RecordingDialog : public CDialogBase {
public:
    RecordingDialog() : CDialogBase(testTemplate()) {}
    // Each entry pairs a message number with its last argument, which the posting test uses as a
    // sequence number.
    std::vector<std::pair<uint32_t, int64_t>> messages;
    std::vector<std::thread::id> threads;
    std::vector<int> commands;
    std::vector<int> doubleClicks;
    bool initRan = false;

protected:
    bool OnInitDialog() override {
        initRan = true;
        return true;
    }
    void OnMessage(uint32_t m, uint64_t, int64_t l) override {
        messages.emplace_back(m, l);
        threads.push_back(std::this_thread::get_id());
    }
    void OnCommand(int id) override {
        commands.push_back(id);
        // The call is passed on to the base so that command 2 from Escape still hides the dialog.
        CDialogBase::OnCommand(id);
    }
    // A row of -1 means the double click hit no item.
    void OnListDoubleClick(int, int row) override { doubleClicks.push_back(row); }
};

class DialogTest : public ::testing::Test {
protected:
    // The application must exist before any widget is made.
    void SetUp() override { testApp(); }
};

TEST_F(DialogTest, BuildsControlsByIdKindAndPixelPosition) {
    RecordingDialog d;
    ASSERT_TRUE(d.Create());
    EXPECT_TRUE(d.initRan);
    // The layout's 200 by 100 units come out as 350 by 175 pixels, a factor of 1.75 on both axes.
    // The edit's 4, 4, 100 and 12 become 7, 7, 175 and 21.
    EXPECT_EQ(d.size(), QSize(350, 175));
    auto* edit = d.Item<QLineEdit>(10);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "start");
    EXPECT_EQ(edit->geometry(), QRect(7, 7, 175, 21));
    EXPECT_TRUE(d.Item<QPushButton>(11)->isDefault());
    EXPECT_TRUE(d.Item<CListView>(12));
    // isVisibleTo is used because the dialog itself has not been shown yet.
    EXPECT_FALSE(d.GetDlgItem(12)->isVisibleTo(&d));  // no "visible": hidden
    EXPECT_TRUE(d.Item<QCheckBox>(14));
    EXPECT_EQ(d.GetDlgItem(99), nullptr);

    d.SetDlgItemText(13, "new");
    EXPECT_EQ(d.GetDlgItemText(13), "new");
    // MoveControl takes pixels and keeps the control's size.
    d.MoveControl(10, QPoint(3, 4));
    EXPECT_EQ(edit->geometry(), QRect(3, 4, 175, 21));
    EXPECT_EQ(d.ControlOuterWidth(10), 175);
}

TEST_F(DialogTest, ProgressBarAndBlackFrameKinds) {
    CDialogBase d(parseLayout("dialog 51 100 50 \"P\" \"NanumGothic\" 8\n"
                              "control 1 progress 4 4 80 10 \"\" visible\n"
                              "control -1 blackframe 0 0 100 50 \"\" visible\n")
                      .at(0));
    ASSERT_TRUE(d.Create());
    auto* bar = d.Item<QProgressBar>(1);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isTextVisible());
    // At font size 8 the same factor holds: 80 units give 140 pixels, and 10 units give 17.5,
    // expected as 18.
    EXPECT_EQ(bar->geometry(), QRect(7, 7, 140, 18));
    // The frame is looked up by id -1.
    auto* frame = d.Item<QFrame>(-1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    // Mouse events pass through the frame to whatever lies beneath it.
    EXPECT_TRUE(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(DialogTest, PostedMessagesArriveInOrderOnTheDialogsThread) {
    RecordingDialog d;
    ASSERT_TRUE(d.Create());
    const WindowHandle h = d.Handle();
    // The poster is joined before any events are processed. All 100 messages are therefore queued
    // first, and the check then shows they are delivered in posting order on the test's own
    // thread.
    std::thread poster([h] {
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(h.PostMessage(2025, 1, i));
        }
    });
    poster.join();
    // This is an ASSERT so that if waiting gives up, the loop below never indexes a short vector.
    ASSERT_TRUE(processUntil([&] { return d.messages.size() == 100; }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(d.messages[i].second, i);
        EXPECT_EQ(d.threads[i], std::this_thread::get_id());
    }
}

TEST_F(DialogTest, PostingToAGoneWindowFailsQuietly) {
    // A default handle refers to no window, so posting to it fails.
    WindowHandle h;
    EXPECT_FALSE(h.PostMessage(1, 0, 0));
    {
        RecordingDialog d;
        ASSERT_TRUE(d.Create());
        h = d.Handle();
        EXPECT_TRUE(h.IsWindow());
        EXPECT_TRUE(h.PostMessage(2025, 0, 0));  // still queued when it dies
    }
    EXPECT_FALSE(h.IsWindow());
    EXPECT_FALSE(h.PostMessage(2025, 0, 0));
    // This drains the queue while the test still runs, including the message posted just before
    // the dialog was destroyed.
    QCoreApplication::processEvents();
}

TEST_F(DialogTest, ButtonsEnterAndEscapeReachOnCommand) {
    RecordingDialog d;
    ASSERT_TRUE(d.Create());
    d.show();
    d.Item<QPushButton>(11)->click();
    d.Item<QLineEdit>(10)->setFocus();
    QTest::keyClick(d.Item<QLineEdit>(10), Qt::Key_Return);  // the default button
    QTest::keyClick(&d, Qt::Key_Escape);
    // Command 11 comes twice, once from the click and once from Return through the default button.
    // Escape then gives command 2.
    EXPECT_EQ(d.commands, (std::vector<int>{11, 11, 2}));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogTest, ListViewInReportViewWithItemDataAndDoubleClicks) {
    RecordingDialog d;
    ASSERT_TRUE(d.Create());
    d.show();
    auto* list = d.Item<CListView>(12);
    list->show();
    list->InsertColumn(0, "A", 100);
    list->InsertColumn(1, "B", 50);
    list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 2; ++i) {
        const int row = list->InsertItem(list->GetItemCount(), QString("r%1").arg(i));
        list->SetItemData(row, 40 + i);
        list->SetItemText(row, 1, "b");
    }
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemData(1), 41);
    EXPECT_EQ(list->GetItemText(1, 0), "r1");
    // The grid-lines extended style turns the grid on.
    EXPECT_TRUE(list->showGrid());

    const QRect first = list->GetItemRect(0, 0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(10, list->viewport()->height() - 3));  // below the rows
    // A double click on the first item gives row 0, and one below the last row gives -1.
    EXPECT_EQ(d.doubleClicks, (std::vector<int>{0, -1}));
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(DialogTest, MessageBoxesGoThroughTheSeam) {
    std::vector<MessageBoxRequest> seen;
    setMessageBoxHandler([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBox(nullptr, "text", "title", MessageBoxButtons::OkCancel), IDCANCEL);
    // Passing nullptr leaves the handler empty, so later MessageBox calls show real boxes again.
    setMessageBoxHandler(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "text");
    EXPECT_EQ(seen[0].title, "title");
    EXPECT_EQ(seen[0].buttons, MessageBoxButtons::OkCancel);
}

TEST_F(DialogTest, ShellOpensUrlsAndPathsThroughTheSeam) {
    std::vector<QUrl> opened;
    setShellOpenHandler([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(ShellOpen(shellUrlFor("http://example.invalid/a b.doc")));
    EXPECT_TRUE(ShellOpen(shellUrlFor("/home/user/report.doc")));
    // The path's 0xFF byte is no UTF-8; the URL keeps it as a percent escape.
    EXPECT_TRUE(ShellOpen(shellUrlForExactPath("/tmp/bad\xFFname")));
    setShellOpenHandler(nullptr);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].scheme(), "http");
    EXPECT_EQ(opened[1], QUrl::fromLocalFile("/home/user/report.doc"));
    // The byte that is not UTF-8 stays in the URL as it is on disk.
    EXPECT_EQ(opened[2].toEncoded(), QByteArray("file:///tmp/bad%FFname"));
}

}  // namespace
