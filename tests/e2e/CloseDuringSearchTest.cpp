// Closing the Trawlix window while the real web sources wait on a slow loopback service:
// the window leaves the screen before the stop waits for any worker, and the workers are
// still stopped and waited for behind it.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/TrawlixDlg.h"
#include "controls/CButtonST.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/Shell.h"
#include "platform/qt/tests/QtTestApp.h"
#include "tests/support/LoopbackServer.h"
#include "websearch/WebConfig.h"

using namespace trawlix;

namespace {

// Records which workers were still to be waited for when the window was hidden.
struct HideWatch : QObject {
    bool hidden = false;
    bool torrentPending = false;
    bool formPending = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide && !hidden) {
            hidden = true;
            torrentPending = g_torrentThread != nullptr;
            formPending = g_formThread != nullptr;
        }
        return false;
    }
};

TEST(CloseDuringSearch, TheWindowGoesBeforeTheSlowSourcesAreWaitedFor) {
    testApp();
    // Every service answers nothing for a while, then drops the connection.
    testsupport::LoopbackServer slow;
    slow.setHandler([](const std::string&) { return testsupport::Script().pause(1500).reset(); });
    ASSERT_TRUE(slow.start()) << slow.lastError();
    WebConfig config = webConfigServedBy("127.0.0.1:" + std::to_string(slow.port()));
    config.formWaitMs = 3000;  // the form source is still in its wait when the window closes
    setWebConfig(config);
    platform::setMessageBoxHandler(
        [](const platform::MessageBoxRequest&) { return platform::IDOK; });
    platform::setShellOpenHandler([](const QUrl&) { return true; });
    {
        CTrawlixDlg dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        dlg.Item<CButtonST>(IDC_CHK_EXCLUDE_LOCAL)->SetCheck(1);
        dlg.Item<QLineEdit>(IDC_EDIT_TERM)->setText(QStringLiteral("문서"));
        dlg.Item<QPushButton>(IDC_BTN_SEARCH)->click();
        ASSERT_TRUE(slow.waitForConnections(1, 10000));
        HideWatch watch;
        dlg.installEventFilter(&watch);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &escape);
        dlg.removeEventFilter(&watch);
        EXPECT_TRUE(watch.hidden);
        EXPECT_TRUE(watch.torrentPending);
        EXPECT_TRUE(watch.formPending);
        // Behind the window every worker was stopped and waited for.
        EXPECT_FALSE(AnyWorkerRunning());
        EXPECT_FALSE(g_engineThread || g_localThread || g_torrentThread || g_formThread);
    }
    slow.stop();
    resetWebConfig();
    platform::setMessageBoxHandler(nullptr);
    platform::setShellOpenHandler(nullptr);
}

}  // namespace
