/*
 * Exercises the owner-drawn buttons CButtonST and CWinXPButtonST by sending Qt events straight to
 * them and reading pixels from screenshots. It covers their state colours, face pictures,
 * check-box toggling, hover tracking, default-button handling and drawn frames. Most tests place
 * buttons on a Backdrop dialog, whose gradient makes it visible which part of the parent a
 * transparent control shows. The enter, leave and mouse helpers deliver events synchronously, so
 * the button's state has already changed when each helper returns. The ButtonFrame suite is driven
 * by FrameCase rows and compares three pixels of each grabbed button with palette roles.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "controls/CButtonST.h"
#include "controls/CEditTrans.h"
#include "controls/CWinXPButtonST.h"
#include "controls/tests/ControlsTestUtil.h"

using namespace trawlix;

using controlstest::rgbAt;
using controlstest::screenshot;

namespace {

// A dialog whose background changes from left to right and top to bottom, so a control
// that shows the wrong part of it is seen.
class Backdrop : public QDialog {
public:
    // The fixed 400 x 200 size holds every child geometry used below, for example the check box at
    // (200, 120) sized 150 x 20.
    Backdrop() { resize(400, 200); }
    // Red follows x and green follows y, each wrapping every 256 pixels, while blue stays at 160,
    // so any pixel can be recomputed: colorAt(201, 121) is (201, 121, 160). qRgb sets alpha to
    // 0xFF, which is why callers mask with 0xFFFFFF before comparing with rgbAt.
    static QRgb colorAt(int x, int y) { return qRgb(x % 256, y % 256, 160); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The whole background is rendered into an image and drawn in one call, so every pixel on
        // screen equals colorAt of its position.
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                image.setPixel(x, y, colorAt(x, y));
            }
        }
        QPainter(this).drawImage(0, 0, image);
    }
};

void sendEnter(QWidget& w) {
    // Local and window positions are both (2, 2), and the global one is mapped from the widget, so
    // the button sees the pointer just inside its top-left corner.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&w, &enter);
}

void sendLeave(QWidget& w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
}

// held is the set of buttons down after the event, as Qt reports it: LeftButton for a press or
// double-click, NoButton for a release. The point (5, 5) lies inside every button these tests
// build.
void sendMouse(QWidget& w, QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The events of a double-click as the window system delivers them.
void doubleClick(QWidget& w) {
    sendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt sends press, release, double-click, release, so a widget that treats the double-click as
    // a click sees two clicks from this sequence.
    sendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, Qt::NoButton);
}

// Activation is needed before setFocus or key events take effect. ASSERT_TRUE inside a void helper
// returns only from the helper; the calling test goes on but is marked failed.
void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The result has zero alpha so it matches rgbAt values directly; rgb(30, 60, 150) is 0x1E3C96.
constexpr QRgb rgb(int r, int g, int b) {
    return QRgb((r << 16) | (g << 8) | b);
}
QRgb rgbOf(const QColor& c) {
    // QColor::rgb always carries alpha 0xFF, so the top byte is masked off to compare with 24-bit
    // pixels.
    return c.rgb() & 0xFFFFFFu;
}

QColor sysButton() {
    return QApplication::palette().color(QPalette::Button);
}
QColor sysButtonText() {
    return QApplication::palette().color(QPalette::ButtonText);
}

// The close button's picture: a blue face with a white bar, on the green key colour.
QImage closeFace() {
    // 67 x 34 is the close button's geometry below, so the picture maps one to one onto it. The
    // blue face covers x 4..62 and y 4..29, and the white bar covers x 14..52 and y 15..18; pure
    // green is the key colour passed to SetFaceBitmaps.
    QImage face(67, 34, QImage::Format_RGB32);
    face.fill(qRgb(0, 255, 0));
    QPainter p(&face);
    p.fillRect(QRect(4, 4, 59, 26), QColor(40, 80, 200));
    p.fillRect(QRect(14, 15, 39, 4), Qt::white);
    return face;
}

TEST(CButtonST, StartsWithSystemColoursAndBrightensTheHoverOne) {
    CWinXPButtonST button;
    // Even slots are expected to hold the system Button colour and odd slots ButtonText, so
    // backgrounds and foregrounds alternate.
    for (int slot = 0; slot < CButtonST::CLR_COUNT; ++slot) {
        EXPECT_EQ(slot % 2 == 0 ? sysButton() : sysButtonText(), button.GetStateColor(slot));
    }
    button.BrightenHoverColor();
    // The hover background is expected to equal the brightened system Button colour.
    EXPECT_EQ(controls::brightenHoverColor(sysButton()),
              button.GetStateColor(CButtonST::CLR_BK_HOVER));
    // The setter returns false for slot 6 and for -1, and true for a valid slot.
    EXPECT_FALSE(button.SetStateColor(6, Qt::red));
    EXPECT_FALSE(button.SetStateColor(-1, Qt::red));
    EXPECT_TRUE(button.SetStateColor(CButtonST::CLR_BK_NORMAL, QColor(255, 128, 0)));
    EXPECT_EQ(QColor(255, 128, 0), button.GetStateColor(CButtonST::CLR_BK_NORMAL));
}

TEST(CButtonST, ChangeOfSystemColoursDropsCustomColours) {
    const QPalette saved = QApplication::palette();
    CWinXPButtonST button;
    button.show();
    button.SetStateColor(CButtonST::CLR_BK_NORMAL, QColor(255, 128, 0));
    button.SetStateColor(CButtonST::CLR_FG_NORMAL, Qt::white);
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    changed.setColor(QPalette::ButtonText, QColor(200, 210, 220));
    // The palette change reaches the button through an event, so the check below polls instead of
    // reading at once.
    QApplication::setPalette(changed);
    ASSERT_TRUE(controlstest::waitUntil(
        [&] { return button.GetStateColor(CButtonST::CLR_BK_NORMAL) == QColor(10, 20, 30); }));
    EXPECT_EQ(QColor(10, 20, 30), button.GetStateColor(CButtonST::CLR_BK_NORMAL));
    EXPECT_EQ(QColor(200, 210, 220), button.GetStateColor(CButtonST::CLR_FG_NORMAL));
    // The hover background returns to the plain Button colour, not a brightened one, once system
    // colours replace the custom ones.
    EXPECT_EQ(QColor(10, 20, 30), button.GetStateColor(CButtonST::CLR_BK_HOVER));
    // The saved palette is restored so later tests see the default colours; the wait lets the
    // button take the change back before it is destroyed.
    QApplication::setPalette(saved);
    EXPECT_TRUE(controlstest::waitUntil(
        [&] { return button.GetStateColor(CButtonST::CLR_BK_NORMAL) == sysButton(); }));
}

TEST(CButtonST, FaceSettersReportTheirResult) {
    CButtonST button;
    // A null image cannot be measured, so the face is rejected with kFaceNotMeasurable.
    EXPECT_EQ(CButtonST::kFaceNotMeasurable,
              button.SetFaceBitmaps(QImage(), QColor(0, 255, 0), CButtonST::FACE_AUTO_DARKER));
    EXPECT_EQ(CButtonST::kOk,
              button.SetFaceBitmaps(closeFace(), QColor(0, 255, 0), CButtonST::FACE_AUTO_DARKER));
    // The call without a mode argument is accepted as well.
    EXPECT_EQ(CButtonST::kOk, button.SetFaceBitmaps(closeFace(), QColor(0, 255, 0)));
    EXPECT_EQ(CButtonST::kFaceNotMeasurable, button.SetFaceIcons(QImage()));
    QImage icon(14, 14, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    EXPECT_EQ(CButtonST::kOk, button.SetFaceIcons(icon, CButtonST::FACE_AUTO_DARKER));
}

TEST(CButtonST, CheckBoxFlipsOnClicksAndTakesSetCheck) {
    CButtonST box(QStringLiteral("check"), nullptr, CButtonST::Kind::CheckBox);
    box.resize(120, 20);
    showActive(box);
    QSignalSpy clicks(&box, &QAbstractButton::clicked);
    ASSERT_TRUE(box.IsCheckBox());
    EXPECT_EQ(0, box.GetCheck());
    // Press plus release is one click, which turns the box on and also gives it focus; showActive
    // above is what lets it take focus.
    sendMouse(box, QEvent::MouseButtonPress, Qt::LeftButton);
    sendMouse(box, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(1, box.GetCheck());
    EXPECT_TRUE(box.hasFocus());
    doubleClick(box);  // two more clicks
    EXPECT_EQ(1, box.GetCheck());
    // Three clicks are the single click plus the two from doubleClick; two toggles bring the check
    // back to 1.
    EXPECT_EQ(3, clicks.count());

    struct Case {
        int state, check;
    };
    // Only states 1 and 2 read back as checked; 0, 5 and -1 read back as 0.
    for (const Case c : {Case{2, 1}, Case{0, 0}, Case{1, 1}, Case{5, 0}, Case{-1, 0}}) {
        box.SetCheck(c.state);
        EXPECT_EQ(c.check, box.GetCheck()) << c.state;
    }
    CButtonST push;
    // A plain push button ignores SetCheck and stays at 0.
    push.SetCheck(1);
    EXPECT_EQ(0, push.GetCheck());
}

TEST(CButtonST, HoverFollowsThePointerOnFlatButtonsOnly) {
    Backdrop dialog;
    CButtonST flat(QStringLiteral("flat"), &dialog);
    CButtonST raised(QStringLiteral("raised"), &dialog);
    raised.SetFlatStyle(false);
    flat.setGeometry(10, 10, 80, 30);
    raised.setGeometry(100, 10, 80, 30);
    showActive(dialog);

    sendEnter(flat);
    EXPECT_TRUE(flat.IsHovered());
    sendLeave(flat);
    EXPECT_FALSE(flat.IsHovered());
    sendEnter(raised);
    // A raised button never enters the hover look.
    EXPECT_FALSE(raised.IsHovered());

    // Focus loss and disabling end the hover look.
    sendEnter(flat);
    flat.setFocus();
    // Moving focus to the other button removes the hover look from the flat one, as do hiding and
    // disabling further down.
    raised.setFocus();
    EXPECT_FALSE(flat.IsHovered());
    sendEnter(flat);
    flat.hide();
    EXPECT_FALSE(flat.IsHovered());
    flat.show();
    sendEnter(flat);
    flat.setEnabled(false);
    EXPECT_FALSE(flat.IsHovered());
}

TEST(CButtonST, PointerArrivingWithTheLeftButtonDownShowsNoHover) {
    Backdrop dialog;
    CButtonST flat(QStringLiteral("flat"), &dialog);
    flat.setGeometry(10, 10, 80, 30);
    dialog.show();
    // A move that arrives with the left button held, as in a drag from elsewhere, must not switch
    // hover on.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), flat.mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&flat, &move);
    EXPECT_FALSE(flat.IsHovered());
    QMouseEvent plain(QEvent::MouseMove, QPointF(5, 5), flat.mapToGlobal(QPointF(5, 5)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&flat, &plain);
    EXPECT_TRUE(flat.IsHovered());
    // x = 500 lies outside the 80-wide button, so hover also ends on a move out, not only on a
    // Leave event.
    QMouseEvent out(QEvent::MouseMove, QPointF(500, 5), flat.mapToGlobal(QPointF(500, 5)),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&flat, &out);
    EXPECT_FALSE(flat.IsHovered());
}

TEST(CButtonST, EnterInTheEditBoxClicksTheDefaultButton) {
    QDialog dialog;
    CEditTrans edit(&dialog);
    // Kind::DefaultPushButton is what makes IsDefaultButton true here; the plain close button
    // stays non-default.
    CWinXPButtonST search(QStringLiteral("검색"), &dialog, CButtonST::Kind::DefaultPushButton);
    CButtonST close(&dialog);
    CButtonST box(QStringLiteral("box"), &dialog, CButtonST::Kind::CheckBox);
    edit.setGeometry(10, 10, 200, 26);
    search.setGeometry(220, 10, 60, 26);
    close.setGeometry(290, 10, 60, 26);
    box.setGeometry(10, 50, 100, 20);
    EXPECT_TRUE(search.IsDefaultButton());
    EXPECT_FALSE(close.IsDefaultButton());
    QSignalSpy searches(&search, &QAbstractButton::clicked);
    QSignalSpy closes(&close, &QAbstractButton::clicked);
    showActive(dialog);
    edit.setFocus();
    // Return in the edit box clicks only the default button. The close button and the check box
    // get no click.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(1, searches.count());
    EXPECT_EQ(0, closes.count());
}

TEST(CButtonST, CloseButtonShowsTheDarkerFaceAtRestAndThePictureWhenHovered) {
    Backdrop dialog;
    CButtonST close(&dialog);
    close.setGeometry(20, 20, 67, 34);
    ASSERT_EQ(CButtonST::kOk, close.SetFaceBitmaps(closeFace(), QColor(0, 255, 0),
                                                   CButtonST::FACE_AUTO_DARKER, QColor(0, 255, 0)));
    close.SetFlatStyle(true);
    dialog.show();

    const QImage rest = screenshot(close, "close_rest");
    // FACE_AUTO_DARKER scales each channel to three quarters: 40, 80, 200 become 30, 60, 150, and
    // 255 becomes 191.
    EXPECT_EQ(rgb(30, 60, 150), rgbAt(rest, 8, 8));      // the blue, darkened
    EXPECT_EQ(rgb(191, 191, 191), rgbAt(rest, 20, 16));  // the white bar, darkened
    // Pixel (1, 1) is key green in the picture, so the system Button colour shows through there.
    EXPECT_EQ(rgbOf(sysButton()), rgbAt(rest, 1, 1));    // key colour left out

    sendEnter(close);
    const QImage hover = screenshot(close, "close_hover");
    // Hovered, the undarkened picture is shown, inside a thin raised frame whose top-left pixel is
    // the palette's Light colour.
    EXPECT_EQ(rgb(40, 80, 200), rgbAt(hover, 8, 8));
    EXPECT_EQ(rgbOf(QApplication::palette().color(QPalette::Light)),
              rgbAt(hover, 0, 0));  // thin raised frame
    close.setDown(true);
    const QImage pressed = screenshot(close, "close_pressed");
    EXPECT_EQ(rgbOf(QApplication::palette().color(QPalette::Dark)),
              rgbAt(pressed, 0, 0));                    // thin sunken frame
    // Pressed, the picture moves by (1, 1): the blue that began at (4, 4) now begins at (5, 5),
    // and (4, 4) shows Button.
    EXPECT_EQ(rgb(40, 80, 200), rgbAt(pressed, 5, 5));  // the picture moved by (1, 1)
    EXPECT_EQ(rgbOf(sysButton()), rgbAt(pressed, 4, 4));
}

TEST(CWinXPButtonST, RestsInItsColourAndOutlinesTheHoverFill) {
    Backdrop dialog;
    CWinXPButtonST search(QStringLiteral("검색"), &dialog, CButtonST::Kind::DefaultPushButton);
    search.setGeometry(10, 10, 120, 40);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(22);
    search.setFont(font);
    search.SetFlatStyle(true);
    search.SetStateColor(CButtonST::CLR_BK_NORMAL, QColor(255, 128, 0));
    search.SetStateColor(CButtonST::CLR_BK_FOCUS, QColor(255, 128, 0));
    search.SetStateColor(CButtonST::CLR_FG_NORMAL, Qt::white);
    search.SetStateColor(CButtonST::CLR_FG_FOCUS, Qt::white);
    search.BrightenHoverColor();
    showActive(dialog);
    search.setFocus();

    const QImage rest = screenshot(search, "search_rest");
    // The button has focus here, yet at rest no frame or focus rectangle is drawn over the orange.
    EXPECT_EQ(rgb(255, 128, 0), rgbAt(rest, 0, 0));  // no frame, no focus rectangle
    EXPECT_EQ(rgb(255, 128, 0), rgbAt(rest, 3, 3));
    sendEnter(search);
    const QImage hover = screenshot(search, "search_hover");
    // Hovered, a black outline reaches both corners of the 120 x 40 button, (0, 0) and (119, 39).
    EXPECT_EQ(rgb(0, 0, 0), rgbAt(hover, 0, 0));
    EXPECT_EQ(rgb(0, 0, 0), rgbAt(hover, 119, 39));
    // The hover fill is the brightened system Button colour, not a brightened orange, even though
    // BrightenHoverColor ran after the orange was set.
    EXPECT_EQ(rgbOf(controls::brightenHoverColor(sysButton())), rgbAt(hover, 2, 2));
    search.SetRounded(true);
    const QImage rounded = screenshot(search, "search_hover_rounded");
    EXPECT_NE(rgb(0, 0, 0), rgbAt(rounded, 0, 0));  // the corner is cut off
}

TEST(CButtonST, TransparentCheckBoxShowsTheBackgroundWhereverItIs) {
    Backdrop dialog;
    CButtonST box(QStringLiteral("내 PC에서 찾기 제외"), &dialog, CButtonST::Kind::CheckBox);
    box.setGeometry(200, 120, 150, 20);
    // Both icons are 14 x 14 and transparent except for a 12 x 12 square at (1, 1): black for
    // checked, white for unchecked.
    QImage checked(14, 14, QImage::Format_ARGB32);
    checked.fill(Qt::transparent);
    QPainter(&checked).fillRect(QRect(1, 1, 12, 12), Qt::black);
    QImage unchecked(14, 14, QImage::Format_ARGB32);
    unchecked.fill(Qt::transparent);
    QPainter(&unchecked).fillRect(QRect(1, 1, 12, 12), Qt::white);
    ASSERT_EQ(CButtonST::kOk, box.SetFaceIcons(checked, unchecked));
    box.SetTransparent();
    dialog.show();

    QImage shot = screenshot(dialog, "checkbox_unchecked");
    // (201, 121) is inside the box, one pixel from its top-left corner, and must show the backdrop
    // at that very spot.
    EXPECT_EQ(0xFFFFFFu & Backdrop::colorAt(201, 121),
              rgbAt(shot, 201, 121));                                   // a corner: background
    // (210, 130) falls inside the icon's filled square, so it shows the unchecked white.
    EXPECT_EQ(rgb(255, 255, 255), rgbAt(shot, 200 + 3 + 7, 120 + 10));  // icon 141 at x 3
    box.SetCheck(1);
    shot = screenshot(dialog, "checkbox_checked");
    EXPECT_EQ(rgb(0, 0, 0), rgbAt(shot, 200 + 3 + 7 + 1, 120 + 10 + 0));

    // Moved as the searching display does: the background under it is the new one.
    box.move(20, 60);
    shot = screenshot(dialog, "checkbox_moved");
    // After the move, pixels of the box near its top-left and bottom-right corners show the
    // backdrop at the new place, not a copy from the old one.
    EXPECT_EQ(0xFFFFFFu & Backdrop::colorAt(22, 61), rgbAt(shot, 22, 61));
    EXPECT_EQ(0xFFFFFFu & Backdrop::colorAt(20 + 147, 60 + 17), rgbAt(shot, 20 + 147, 60 + 17));
    box.resize(170, 24);
    shot = screenshot(dialog, "checkbox_resized");
    // (187, 81) lies in the area added by the resize; it must be transparent too.
    EXPECT_EQ(0xFFFFFFu & Backdrop::colorAt(20 + 167, 60 + 21), rgbAt(shot, 20 + 167, 60 + 21));
}

}  // namespace

namespace {

QRgb role(QPalette::ColorRole r) {
    // The 24-bit colour of a palette role, comparable with rgbAt values.
    return QApplication::palette().color(r).rgb() & 0xFFFFFFu;
}

struct FrameCase {
    const char* name;
    // flat selects the style, isDefault the Kind, and pressed and hover the state set before the
    // grab.
    bool flat, isDefault, pressed, hover;
    // Expected colours at (0, 0), (1, 1) and the bottom right corner; outerBlack: a black
    // line all round comes first.
    QPalette::ColorRole outer, inner, corner;
    bool outerBlack;
};

// Parameterised over FrameCase rows, each named by its name field.
class ButtonFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(ButtonFrame, FollowsStyleAndState) {
    const FrameCase& c = GetParam();
    QWidget parent;
    parent.resize(100, 50);
    CButtonST button(
        QStringLiteral("x"), &parent,
        c.isDefault ? CButtonST::Kind::DefaultPushButton : CButtonST::Kind::PushButton);
    button.setGeometry(10, 10, 60, 24);
    button.SetFlatStyle(c.flat);
    parent.show();
    if (c.hover) {
        // The enter event is built without mapping to global coordinates; only the hover state it
        // sets matters here.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&button, &enter);
    }
    // setDown runs after the hover so pressed rows show the pressed frame over a hovered button.
    button.setDown(c.pressed);
    // grab renders the button alone, so the checked pixels come from its own painting.
    const QImage shot = button.grab().toImage();
    if (c.outerBlack) {
        EXPECT_EQ(0u, rgbAt(shot, 0, 0));
    } else {
        EXPECT_EQ(role(c.outer), rgbAt(shot, 0, 0));
    }
    EXPECT_EQ(role(c.inner), rgbAt(shot, 1, 1));
    // (59, 23) is the bottom-right pixel of the 60 x 24 button. With a black outer line it is
    // black, and the shadow role moves one pixel inward, to (58, 22).
    EXPECT_EQ(c.outerBlack ? 0u : role(c.corner), rgbAt(shot, 59, 23));
    if (c.outerBlack) {
        EXPECT_EQ(role(c.corner), rgbAt(shot, 58, 22));  // dark 3-D shadow inside the black
    }
}

// Each row gives the style and state, then the roles expected at (0, 0), (1, 1) and the
// bottom-right corner, then whether a black line comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonFrame,
    testing::Values(
        // Raised 3-D frame of two lines.
        FrameCase{"raised", false, false, false, false, QPalette::Light, QPalette::Midlight,
                  QPalette::Shadow, false},
        // The default button gets a black line outside it.
        FrameCase{"raisedDefault", false, true, false, false, QPalette::Button, QPalette::Light,
                  QPalette::Shadow, true},
        FrameCase{"raisedPressed", false, false, true, false, QPalette::Dark, QPalette::Button,
                  QPalette::Dark, false},
        // Flat: nothing at rest, thin raised when hovered, thin sunken when pressed.
        FrameCase{"flatRest", true, false, false, false, QPalette::Button, QPalette::Button,
                  QPalette::Button, false},
        FrameCase{"flatHover", true, false, false, true, QPalette::Light, QPalette::Button,
                  QPalette::Dark, false},
        FrameCase{"flatPressed", true, false, true, true, QPalette::Dark, QPalette::Button,
                  QPalette::Light, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
