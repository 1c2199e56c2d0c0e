/*
 * Implements an owner-drawn button whose look is decided afresh on each paint. paintEvent
 * snapshots pressed, focused and disabled from Qt's state, then composes background, border, an
 * icon or bitmap face, text and focus rectangle into an off-screen buffer. That buffer is copied
 * to the widget in one draw. Hover is set by enter, move, leave and focus events only for flat
 * buttons, while hiding or disabling clears it for any button. Each face setter drops earlier
 * faces first. Colour slots are refilled from the application palette on construction and on every
 * application palette change, which overwrites SetStateColor values.
 */
#include "controls/CButtonST.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>

namespace trawlix {

namespace {

// Reads the application palette, so a palette set on this widget does not change these colours.
QColor sysColor(QPalette::ColorRole role) {
    return QApplication::palette().color(role);
}

// The system's 3-D colours, by their roles in a classic button frame.
QColor shadowColor() {
    return sysColor(QPalette::Dark);
}
QColor highlightColor() {
    return sysColor(QPalette::Light);
}
QColor light3dColor() {
    return sysColor(QPalette::Midlight);
}
QColor darkShadowColor() {
    return sysColor(QPalette::Shadow);
}

}  // namespace

CButtonST::CButtonST(QWidget* parent, Kind kind) : QPushButton(parent) {
    init(kind);
}

CButtonST::CButtonST(const QString& text, QWidget* parent, Kind kind) : QPushButton(text, parent) {
    init(kind);
}

void CButtonST::init(Kind kind) {
    // Attach step: a check box checks itself; the default button is a push button that
    // still answers Enter as the default.
    m_checkBox = kind == Kind::CheckBox;
    if (m_checkBox) {
        // Without auto-default a check box never takes the dialog's default role on focus.
        setAutoDefault(false);
    }
    if (kind == Kind::DefaultPushButton) {
        SetDefaultButton(true);
    }
    setCheckable(false);
    // Mouse tracking delivers moves with no button held, and Qt's own hover attribute is off, so
    // m_hover is the only hover state.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    OnSysColorChange();
    connect(this, &QAbstractButton::clicked, this, &CButtonST::onClicked);
}

void CButtonST::OnSysColorChange() {
    // Even slots are backgrounds and odd slots are foregrounds, so stepping by 2 gives hover,
    // normal and focus the same system pair.
    for (int slot = 0; slot < CLR_COUNT; slot += 2) {
        m_colors[slot] = sysColor(QPalette::Button);
        m_colors[slot + 1] = sysColor(QPalette::ButtonText);
    }
    update();
}

void CButtonST::SetFlatStyle(bool flat) {
    m_flat = flat;
    update();
}

bool CButtonST::SetStateColor(int slot, const QColor& color) {
    if (slot < 0 || slot >= CLR_COUNT) {
        return false;
    }
    m_colors[slot] = color;
    update();
    return true;
}

QColor CButtonST::GetStateColor(int slot) const {
    return slot >= 0 && slot < CLR_COUNT ? m_colors[slot] : QColor();
}

void CButtonST::freeFaces() {
    m_faces = {};
    m_hasIcons = false;
    m_hasBitmaps = false;
}

int CButtonST::setBitmapFaces(const QImage& face0, const QColor& t0, const QImage& face1,
                              const QColor& t1, bool autoDarker) {
    // Faces are dropped and a repaint is queued before any check, so a failure leaves the button
    // with no faces.
    freeFaces();
    update();
    if (face0.isNull()) {
        return kFaceNotMeasurable;
    }
    m_faces[0].bitmap = controls::buildMaskedFace(face0, t0.rgb());
    if (m_faces[0].bitmap.isNull()) {
        freeFaces();
        return kMaskNotBuilt;
    }
    QImage rest = face1;
    QColor restTransparent = t1;
    // With autoDarker, face1 and t1 are ignored; the darker copy keeps face 0's transparent pixels
    // unchanged, so t0 still marks them.
    if (autoDarker) {
        rest = controls::darkerBitmap(face0, t0.rgb());
        restTransparent = t0;
        if (rest.isNull()) {
            freeFaces();
            return kMaskNotBuilt;
        }
    }
    // A null face 1 leaves that slot null, and faceIndex then always picks face 0.
    if (!rest.isNull()) {
        m_faces[1].bitmap = controls::buildMaskedFace(rest, restTransparent.rgb());
        if (m_faces[1].bitmap.isNull()) {
            freeFaces();
            return kMaskNotBuilt;
        }
    }
    // The flag is set only once every requested face has been built.
    m_hasBitmaps = true;
    return kOk;
}

int CButtonST::SetFaceBitmaps(const QImage& face0, const QColor& transparent0) {
    return setBitmapFaces(face0, transparent0, QImage(), QColor(), false);
}

int CButtonST::SetFaceBitmaps(const QImage& face0, const QColor& transparent0, const QImage& face1,
                              const QColor& transparent1) {
    return setBitmapFaces(face0, transparent0, face1, transparent1, false);
}

int CButtonST::SetFaceBitmaps(const QImage& face0, const QColor& transparent0, AutoDarker,
                              const QColor&) {
    // The darker copy keeps face 0's transparent colour, whatever is passed for it.
    return setBitmapFaces(face0, transparent0, QImage(), QColor(), true);
}

int CButtonST::SetFaceIcons(const QImage& face0, const QImage& face1) {
    freeFaces();
    update();
    if (face0.isNull()) {
        return kFaceNotMeasurable;
    }
    m_faces[0].icon = face0;
    m_faces[1].icon = face1;
    m_hasIcons = true;
    return kOk;
}

int CButtonST::SetFaceIcons(const QImage& face0, AutoDarker) {
    // A null face0 gives a null darker copy, and the call still returns kFaceNotMeasurable.
    return SetFaceIcons(face0, controls::darkerIcon(face0));
}

void CButtonST::SetTransparent() {
    // Qt composes the parent under a widget that leaves pixels unpainted, at its current
    // place, so there is no snapshot of the background to go stale when the button moves.
    m_transparent = true;
    // With opaque painting off, Qt paints the parent first wherever the buffer stays transparent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    update();
}

void CButtonST::BrightenHoverColor() {
    m_colors[CLR_BK_HOVER] = controls::brightenHoverColor(m_colors[CLR_BK_HOVER]);
    update();
}

void CButtonST::SetCheck(int state) {
    if (!m_checkBox) {
        return;
    }
    // For example, SetCheck(2) stores 1 and SetCheck(-1) stores 0; a button that is not a check
    // box ignores the call.
    m_checkState = (state == 1 || state == 2) ? 1 : 0;
    update();
}

void CButtonST::SetDefaultButton(bool isDefault) {
    m_defaultButton = isDefault;
    setDefault(isDefault);
    update();
}

void CButtonST::SetHoverBorder(bool on) {
    m_hoverBorder = on;
    update();
}

void CButtonST::SetFlatFocusRect(bool on) {
    m_flatFocusRect = on;
    update();
}

int CButtonST::ChooseFace(bool hasFace1, bool checkBox, bool pressed, bool hover) {
    // Traces: a check box that is hovered but not pressed gets 1; a push button that is hovered
    // but not pressed gets 0; any pressed state gets 0.
    if (hasFace1 && ((checkBox && !pressed) || (!pressed && !hover))) {
        return 1;
    }
    return 0;
}

int CButtonST::faceIndex(bool hasFace1) const {
    return ChooseFace(hasFace1, m_checkBox, m_pressed, m_hover);
}

QSize CButtonST::sizeHint() const {
    QSize image;
    if (m_hasIcons) {
        image = m_faces[0].icon.size();
    } else if (m_hasBitmaps) {
        image = m_faces[0].bitmap.prepared.size();
    }
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    // With a 16x16 image, 40x14 text and margin 3: w = 16 + 40 + 6 + 3 = 65, giving a hint of
    // 73x24.
    const int w =
        image.width() + (text().isEmpty() ? 0 : textSize.width() + 2 * m_imageMargin.x() + 3);
    return QSize(std::max(w, image.width()) + 8, std::max(image.height(), textSize.height()) + 8);
}

void CButtonST::setHover(bool hover) {
    // Repainting only on a real change avoids a repaint on every mouse move.
    if (m_hover != hover) {
        m_hover = hover;
        update();
    }
}

void CButtonST::onClicked() {
    setFocus(Qt::MouseFocusReason);
    if (m_checkBox) {
        // Runs after Qt's click, so each click flips between 0 and 1; a state of 2 set by SetCheck
        // is not kept.
        m_checkState = m_checkState == 1 ? 0 : 1;
        update();
    }
}

void CButtonST::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (!m_flat) {
        return;
    }
    // A drag that started elsewhere does not light the button up.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && !m_hover) {
        return;
    }
    // activeWindow is null when none of the application's windows is active; with m_trackInactive
    // false, hover then waits for activation.
    if (m_trackInactive || QApplication::activeWindow() != nullptr) {
        setHover(true);
    }
}

void CButtonST::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if (!m_flat) {
        return;
    }
    // This is the same drag rule as enterEvent, read from the event's own buttons.
    if ((event->buttons() & Qt::LeftButton) && !m_hover) {
        return;
    }
    // While a press holds the mouse, moves also arrive from outside the rectangle, so hover clears
    // when the pointer is dragged out.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside && (m_trackInactive || QApplication::activeWindow() != nullptr)) {
        setHover(true);
    } else if (!inside) {
        setHover(false);
    }
}

void CButtonST::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (m_flat) {
        setHover(false);
    }
}

void CButtonST::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click is a second click: a check box flips twice.
    mousePressEvent(event);
}

void CButtonST::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (m_flat) {
        setHover(false);
    }
}

void CButtonST::hideEvent(QHideEvent* event) {
    // Hidden, the pointer can't be over it: it must not come back looking hovered.
    QPushButton::hideEvent(event);
    setHover(false);
}

void CButtonST::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    switch (event->type()) {
        case QEvent::ActivationChange:
            // Losing window activation clears a flat button's hover look.
            if (m_flat && !isActiveWindow()) {
                setHover(false);
            }
            break;
        case QEvent::EnabledChange:
            if (!isEnabled()) {
                // A disabled button cannot keep focus usefully, so focus moves on; hover clears
                // whether or not the button is flat.
                if (hasFocus()) {
                    focusNextChild();
                }
                setHover(false);
            }
            break;
        default:
            break;
    }
}

bool CButtonST::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) {
        // A palette change resets all six colour slots, discarding custom colours.
        OnSysColorChange();
    }
    return QPushButton::event(event);
}

void CButtonST::draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft,
                           const QColor& bottomRight) {
    // Top and left edges stop one pixel short, so the bottom and right edges own the corners; a
    // 10x5 rect at the origin gets a top row over x 0 to 8 and a right column over y 0 to 4.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

void CButtonST::PaintBackground(QPainter& p, QRect& rect) {
    // `rect` is shrunk through the reference, so later steps paint inside this black frame.
    if (!m_flat && (m_focused || m_defaultButton)) {
        draw3dRect(p, rect, Qt::black, Qt::black);
        rect.adjust(1, 1, -1, -1);
    }
    QColor fill = m_colors[CLR_BK_NORMAL];
    // Priority is hover or pressed, then focus, then normal.
    if (m_hover || m_pressed) {
        fill = m_colors[CLR_BK_HOVER];
    } else if (m_focused) {
        fill = m_colors[CLR_BK_FOCUS];
    }
    p.fillRect(rect, fill);
}

void CButtonST::PaintBorder(QPainter& p, const QRect& rect) {
    // Pressed flat buttons get a sunken frame only with the hover border on; pressed raised
    // buttons get one shadow frame; raised buttons at rest get a two-line raised frame; flat ones
    // get a frame only while hovered.
    if (m_pressed) {
        if (m_flat) {
            if (m_hoverBorder) {
                draw3dRect(p, rect, shadowColor(), highlightColor());
            }
        } else {
            draw3dRect(p, rect, shadowColor(), shadowColor());
        }
    } else if (!m_flat) {
        draw3dRect(p, rect, highlightColor(), darkShadowColor());
        draw3dRect(p, rect.adjusted(1, 1, -1, -1), light3dColor(), shadowColor());
    } else if (m_hover && m_hoverBorder) {
        draw3dRect(p, rect, highlightColor(), shadowColor());
    }
}

QPoint CButtonST::imagePosition(const QRect& rect, QSize size, bool hasText) const {
    // For a 40x24 rect, a 16x16 image and no text, the image goes at (12, 4); with text, x is the
    // margin, 3.
    QPoint at(
        hasText ? rect.left() + m_imageMargin.x() : rect.left() + (rect.width() - size.width()) / 2,
        rect.top() + (rect.height() - size.height()) / 2);
    // Only push buttons shift by m_pressShift when pressed, so a checked box does not move its
    // content.
    if (m_pressed && !m_checkBox) {
        at += m_pressShift;
    }
    return at;
}

void CButtonST::PaintIcon(QPainter& p, const QRect& rect, bool hasText) {
    const QImage& icon = m_faces[faceIndex(!m_faces[1].icon.isNull())].icon;
    const QPoint at = imagePosition(rect, icon.size(), hasText);
    if (m_disabled) {
        const QPixmap pm =
            style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(icon), nullptr);
        p.drawPixmap(at, pm);
    } else {
        p.drawImage(at, icon);
    }
}

void CButtonST::PaintBitmap(QImage& buffer, const QRect& rect, bool hasText) {
    const controls::MaskedFace& face = m_faces[faceIndex(!m_faces[1].bitmap.isNull())].bitmap;
    const QPoint at = imagePosition(rect, face.prepared.size(), hasText);
    // The prepared image's transparent pixels are zero, which is fully transparent in
    // premultiplied ARGB, so the grayed copy keeps them see-through.
    if (m_disabled && m_grayWhenDisabled) {
        QPainter p(&buffer);
        QImage shown = face.prepared;
        const QPixmap pm =
            style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(shown), nullptr);
        p.drawPixmap(at, pm);
        return;
    }
    // This writes raw pixels, which is why the method takes the buffer rather than a painter.
    controls::drawMaskedFace(buffer, at, face);
}

QRect CButtonST::textRect(const QRect& rect) const {
    QRect area = rect;
    QSize image;
    if (m_hasIcons) {
        image = m_faces[0].icon.size();
    } else if (m_hasBitmaps) {
        image = m_faces[0].bitmap.prepared.size();
    }
    if (image.isValid() && !image.isEmpty()) {
        // The 3-pixel gap after margin and image matches the one counted in sizeHint.
        area.setLeft(rect.left() + m_imageMargin.x() + image.width() + 3);
    }
    if (m_pressed && !m_checkBox) {
        area.translate(m_pressShift);
    }
    return area;
}

void CButtonST::PaintText(QPainter& p, const QRect& rect) {
    const QRect area = textRect(rect);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    p.setFont(font());
    if (m_disabled) {
        // Disabled text is embossed: the highlight copy is drawn one pixel down-right, then the
        // shadow copy over it.
        p.setPen(highlightColor());
        p.drawText(area.translated(1, 1), flags, text());
        p.setPen(shadowColor());
        p.drawText(area, flags, text());
        return;
    }
    QColor fg = m_colors[CLR_FG_NORMAL];
    if (m_hover || m_pressed) {
        fg = m_colors[CLR_FG_HOVER];
    } else if (m_focused) {
        fg = m_colors[CLR_FG_FOCUS];
    }
    p.setPen(fg);
    p.drawText(area, flags, text());
}

void CButtonST::paintEvent(QPaintEvent*) {
    // A checked check box counts as pressed, so it shows the pressed colours and face 0.
    m_pressed = m_checkBox ? (isDown() || m_checkState == 1) : isDown();
    m_focused = hasFocus();
    m_disabled = !isEnabled();

    // Composed off screen, then shown in one copy.
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    // If the buffer cannot be allocated, nothing is painted this time.
    if (buffer.isNull()) {
        return;
    }
    buffer.fill(Qt::transparent);
    QRect area = rect();
    const bool hasText = !text().isEmpty();
    {
        QPainter p(&buffer);
        // A transparent button skips the fill, leaving the buffer transparent where the parent
        // should show.
        if (!m_transparent) {
            PaintBackground(p, area);
        }
        PaintBorder(p, area);
        if (m_hasIcons && !m_faces[0].icon.isNull()) {
            PaintIcon(p, area, hasText);
        }
    }
    if (m_hasBitmaps && !m_faces[0].bitmap.isNull()) {
        PaintBitmap(buffer, area, hasText);
    }
    QPainter p(&buffer);
    if (hasText) {
        PaintText(p, area);
    }
    if (m_focused && (!m_flat || m_flatFocusRect)) {
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The dotted focus rectangle sits 3 pixels inside the widget on every side.
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
    p.end();
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

}  // namespace trawlix
