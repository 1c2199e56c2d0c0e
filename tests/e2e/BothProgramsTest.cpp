// This binary holds both programs' windows, as no shipped program does: each dialog must
// still come from its own program's layout and resources, whichever program asked first.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/AboutDlg.h"
#include "platform/qt/tests/QtTestApp.h"
#include "updater/ui/AboutDlg.h"

namespace {

QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void expectTrawlixAbout() {
    trawlix::CAboutDlg about;
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.windowTitle(), qs("트롤릭스 정보"));
    EXPECT_EQ(about.GetDlgItemText(1101), qs("Trawlix, 버전 1.0"));
    auto* icon = about.Item<QLabel>(1100);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
}

void expectUpdriftAbout() {
    updater::CAboutDlg about;
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.windowTitle(), qs("Updrift 정보"));
    EXPECT_EQ(about.size(), QSize(411, 96));  // 235 x 55 dialog units
    EXPECT_EQ(about.Item<QPushButton>(1)->text(), qs("확인"));
}

class BothPrograms : public ::testing::TestWithParam<bool> {};

TEST_P(BothPrograms, EachAboutBoxIsItsOwnProgramsWhicheverComesFirst) {
    testApp();
    if (GetParam()) {
        expectTrawlixAbout();
        expectUpdriftAbout();
    } else {
        expectUpdriftAbout();
        expectTrawlixAbout();
    }
}

INSTANTIATE_TEST_SUITE_P(Order, BothPrograms, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TrawlixFirst" : "UpdriftFirst");
                         });

}  // namespace
