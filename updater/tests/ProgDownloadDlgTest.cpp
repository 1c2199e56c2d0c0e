/*
 * Tests the progress window that the updater opens for each file. They cover how it disables and
 * re-enables its owner, which window message boxes use as parent, being transient for its owner,
 * the busy bar and the percentage, and the cancel handler. The fixture registers a shown owner as
 * the application's main window, which is the owner that Open(nullptr) uses.
 */
#include "updater/ui/ProgDownloadDlg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

#include "tests/support/TestPaths.h"
#include "updater/tests/FakeSystem.h"
#include "updater/ui/UpdriftResources.h"

namespace updater {
namespace {

// The application object must exist before the fixture's widgets.
struct AppFirst {
    AppFirst() { updatertest::ensureApp(); }
};

class ProgDownloadDlgTest : public testing::Test {
protected:
    void SetUp() override {
        updatertest::ensureApp();
        m_owner.resize(200, 100);
        m_owner.show();
        // Open(nullptr) takes this registered window as the owner, so the tests expect m_owner to
        // be the widget that gets disabled.
        SetAppMainWindow(&m_owner);
    }
    // Clears the registration so it does not point at m_owner once the fixture destroys it.
    void TearDown() override { SetAppMainWindow(nullptr); }
    QString label(int id) { return m_dlg.Item<QLabel>(id)->text(); }
    // 1003 is the id the progress bar is found by; 1004 holds the percentage text and 1005 the
    // bytes text.
    int bar() { return m_dlg.Item<QProgressBar>(1003)->value(); }

    // Declared first because members are built in declaration order, so the application exists
    // before m_owner and m_dlg are constructed.
    AppFirst m_app;
    QWidget m_owner;
    CProgDownloadDlg m_dlg;
};

TEST_F(ProgDownloadDlgTest, OpenDisablesOwnerUntilDestroyed) {
    ASSERT_TRUE(m_dlg.Open(nullptr));
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_FALSE(m_owner.isEnabled());
    EXPECT_TRUE(m_dlg.OwnerDisabled());
    EXPECT_EQ(m_dlg.windowTitle(), QString::fromUtf8("업데이트 중..."));  // string 106
    // Opening again keeps the open window and the owner disabled.
    ASSERT_TRUE(m_dlg.Open(nullptr));
    m_dlg.DestroyWindow();
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_TRUE(m_owner.isEnabled());
    EXPECT_FALSE(m_dlg.OwnerDisabled());
}

// While the progress window is open, boxes parent to it rather than to the owner it disabled; with
// no usable owner they get no parent.
TEST_F(ProgDownloadDlgTest, MessageBoxNeverOwnedByTheDisabledOwner) {
    EXPECT_EQ(MessageBoxParent(), &m_owner);
    ASSERT_TRUE(m_dlg.Open(nullptr));
    EXPECT_EQ(MessageBoxParent(), &m_dlg);  // a failure box while it is open
    m_dlg.DestroyWindow();
    EXPECT_EQ(MessageBoxParent(), &m_owner);
    m_owner.setEnabled(false);
    EXPECT_EQ(MessageBoxParent(), nullptr);
    m_owner.setEnabled(true);
}

// Window managers stack a window above the one it is transient for: the progress
// window must be transient for its owner, or a modal owner hides and blocks it.
TEST_F(ProgDownloadDlgTest, TransientForItsOwnerAndCentredOverIt) {
    m_owner.move(300, 200);
    // A second pass checks that reopening the same object sets the transient parent and centring
    // again.
    for (int round = 0; round < 2; ++round) {  // the object is reused per file
        ASSERT_TRUE(m_dlg.Open(nullptr));
        ASSERT_NE(m_dlg.windowHandle(), nullptr);
        EXPECT_EQ(m_dlg.windowHandle()->transientParent(), m_owner.windowHandle());
        // Centred, up to the frame the window system draws around it.
        const QPoint off = m_dlg.frameGeometry().center() - m_owner.frameGeometry().center();
        // Allows up to 8 pixels of offset in total for the frame the window system draws.
        EXPECT_LE(off.manhattanLength(), 8) << off.x() << "," << off.y();
        EXPECT_TRUE(m_dlg.windowFlags() & Qt::WindowCloseButtonHint);
        m_dlg.DestroyWindow();
    }
}

TEST_F(ProgDownloadDlgTest, UnknownSizeShowsABusyBar) {
    ASSERT_TRUE(m_dlg.Open(nullptr));
    // A range of (1, 0) has no size, so the busy call leaves the minimum and maximum both at 0,
    // and no percentage is written.
    m_dlg.SetProgressRange(1, 0);
    m_dlg.SetProgressBusy();
    auto* bar = m_dlg.Item<QProgressBar>(1003);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);  // the toolkit's moving bar
    EXPECT_EQ(label(1004), "");
    m_dlg.DestroyWindow();
    ASSERT_TRUE(m_dlg.Open(nullptr));  // the next file with a size shows a percentage
    // With this range, position 51 is 50 of 100 steps, so the bar is rescaled to a maximum of 100
    // and shows 50.
    m_dlg.SetProgressRange(1, 101);
    m_dlg.SetProgressPos(51);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    m_dlg.DestroyWindow();
}

// The dialog only re-enables an owner that it disabled itself.
TEST_F(ProgDownloadDlgTest, OwnerAlreadyDisabledStaysDisabled) {
    m_owner.setEnabled(false);
    ASSERT_TRUE(m_dlg.Open(&m_owner));
    EXPECT_FALSE(m_dlg.OwnerDisabled());
    m_dlg.DestroyWindow();
    EXPECT_FALSE(m_owner.isEnabled());
}

TEST_F(ProgDownloadDlgTest, EscapeAndCloseRequestAskToCancelEnterDoesNothing) {
    int asked = 0;
    m_dlg.SetCancelHandler([&] { ++asked; });
    ASSERT_TRUE(m_dlg.Open(nullptr));
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&m_dlg, &press);
    }
    EXPECT_EQ(asked, 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&m_dlg, &escape);
    EXPECT_EQ(asked, 1);
    // The window manager's close request (the close box sends the same).
    EXPECT_FALSE(m_dlg.close());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(m_dlg.IsOpen());  // it goes when the handler destroys it
    m_dlg.DestroyWindow();
    EXPECT_TRUE(m_owner.isEnabled());
    // Drops the handler, whose lambda refers to the local asked.
    m_dlg.SetCancelHandler({});
}

struct PercentCase {
    int64_t low;
    int64_t high;
    int64_t pos;
    const char* label;
    int bar;
};

class ProgressPosTest : public ProgDownloadDlgTest,
                        public testing::WithParamInterface<PercentCase> {};

TEST_P(ProgressPosTest, LabelAndBarShowPercentage) {
    const PercentCase& c = GetParam();
    ASSERT_TRUE(m_dlg.Open(nullptr));
    m_dlg.SetProgressRange(c.low, c.high);
    m_dlg.SetProgressStep(1);
    m_dlg.SetProgressPos(c.pos);
    EXPECT_EQ(label(1004), QString(c.label));
    EXPECT_EQ(bar(), c.bar);
    m_dlg.DestroyWindow();
}

// The expected values fit (pos - low) * 100 / (high - low), truncated. For example, 4294967295 *
// 100 / 5368709119 gives 79, and 0 below a low of 1 gives a label of "-1%" while the bar shows 0.
// A range of (1, 1) shows 0%. The 5368709120 case needs 64-bit arithmetic.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressPosTest,
                         testing::Values(PercentCase{1, 3145728, 1048576, "33%", 33},
                                         PercentCase{1, 101, 0, "-1%", 0},
                                         PercentCase{1, 1000, 1000, "100%", 100},
                                         PercentCase{1, 50000000, 25000000, "49%", 49},
                                         PercentCase{1, 1, 1, "0%", 0},
                                         PercentCase{1, 5368709120, 4294967296, "79%", 79}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ProgDownloadDlgTest, SetProgressPosReturnsPreviousAndScreenshot) {
    ASSERT_TRUE(m_dlg.Open(nullptr));
    m_dlg.setWindowTitle(QString::fromUtf8("업데이트 중..."));
    m_dlg.SetStatusText(QString::fromUtf8("총 3개 파일 중 1번째 파일 다운로드중..."));
    m_dlg.SetProgressRange(1, 3145728);
    // The return value is the previous percentage, not the previous position. It is 0 before any
    // position is set, then 33 from 1048576 of 3145728.
    EXPECT_EQ(m_dlg.SetProgressPos(1048576), 0);
    m_dlg.SetBytesText("1,048,576Byte / 3,145,728Byte");
    EXPECT_EQ(m_dlg.SetProgressPos(2097152), 33);
    EXPECT_EQ(label(1005), "1,048,576Byte / 3,145,728Byte");
    // Saves an image of the filled-in window in the build directory.
    m_dlg.grab().save(QString::fromStdString(testsupport::binaryDir() + "/updrift-progress.png"));
    m_dlg.DestroyWindow();
}

}  // namespace
}  // namespace updater
