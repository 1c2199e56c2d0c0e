// What a Korean user sees of the window layer: a fixed dialog frame, Korean buttons in
// message boxes and the toolkit's own texts in Korean.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/Dialog.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/Translations.h"
#include "platform/qt/tests/QtTestApp.h"

namespace {

using namespace platform;

QString artifacts() {
    const QString dir = QStringLiteral(TRAWLIX_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir;
}

// A dialog whose initialisation sets its own window size, as the main window does.
class SizedDialog : public CDialogBase {
public:
    SizedDialog()
        : CDialogBase(parseLayout("dialog 60 200 100 \"Test\" \"NanumGothic\" 9\n"
                                  "control 10 button 4 4 40 12 \"Go\" visible tabstop\n")
                          .at(0)) {}

protected:
    bool OnInitDialog() override {
        resize(400, 300);
        return true;
    }
};

TEST(KoreanDialogTest, TheFrameKeepsTheSizeItsInitialisationLeft) {
    testApp();
    SizedDialog d;
    ASSERT_TRUE(d.Create());
    d.show();
    EXPECT_EQ(d.size(), QSize(400, 300));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    d.resize(700, 500);  // what dragging the frame asks for
    EXPECT_EQ(d.size(), QSize(400, 300));
}

struct ButtonsCase {
    const char* label;
    MessageBoxButtons buttons;
    std::vector<const char*> texts;
};

class KoreanMessageBox : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(KoreanMessageBox, ButtonsReadKorean) {
    testApp();
    const ButtonsCase& c = GetParam();
    QMessageBox box;
    PrepareMessageBox(box, {nullptr, QString::fromUtf8("검색중 입니다. 작업을 중지하시겠습니까?"),
                            QStringLiteral("Trawlix"), c.buttons});
    std::vector<QString> texts;
    for (QAbstractButton* b : box.buttons()) {
        texts.push_back(b->text());
    }
    std::sort(texts.begin(), texts.end());
    std::vector<QString> expected;
    for (const char* t : c.texts) {
        expected.push_back(QString::fromUtf8(t));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Ok));
    box.adjustSize();
    EXPECT_TRUE(box.grab().save(artifacts() + "/messagebox-" + c.label + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, KoreanMessageBox,
    ::testing::Values(ButtonsCase{"ok", MessageBoxButtons::Ok, {"확인"}},
                      ButtonsCase{"okcancel", MessageBoxButtons::OkCancel, {"확인", "취소"}}),
    [](const auto& info) { return std::string(info.param.label); });

// A box's text may hold a term or a path from the disk: it is never read as markup.
TEST(KoreanDialogTest, MessageBoxShowsMarkupAsPlainText) {
    testApp();
    const QString markup = QStringLiteral("<b>x</b><img src=/dev/zero>");
    QMessageBox box;
    PrepareMessageBox(box, {nullptr, markup, QStringLiteral("Trawlix"), MessageBoxButtons::Ok});
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    int shown = 0;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == markup) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            ++shown;
        }
    }
    EXPECT_EQ(shown, 1);
}

// The toolkit's own texts, such as an edit box's context menu, come from its Korean
// translations.
TEST(KoreanDialogTest, TheToolkitsOwnTextsAreKorean) {
    testApp();
    ASSERT_TRUE(InstallKoreanTranslations());
    EXPECT_TRUE(InstallKoreanTranslations());  // once is enough; again changes nothing
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("취소"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"),
              QString::fromUtf8("모두 선택"));
}

}  // namespace
