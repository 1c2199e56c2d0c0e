/*
 * Gives the image button a flat look: the base background while idle, and a hover-colour fill with
 * a black outline while hovered or pressed.
 */
#include "controls/CWinXPButtonST.h"

#include <QPainter>

namespace trawlix {

void CWinXPButtonST::SetRounded(bool rounded) {
    m_roundCorners = rounded;
    update();
}

void CWinXPButtonST::PaintBorder(QPainter&, const QRect&) {}

void CWinXPButtonST::PaintBackground(QPainter& p, QRect& rect) {
    if (!m_hover && !m_pressed) {
        CButtonST::PaintBackground(p, rect);
        return;
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_colors[CLR_BK_HOVER]);
    // One pixel in from the right and bottom, so the 1-pixel pen's outline stays inside rect.
    const QRect outline = rect.adjusted(0, 0, -1, -1);
    if (m_roundCorners) {
        p.drawRoundedRect(outline, 4, 4);  // an 8 x 8 corner ellipse
    } else {
        p.drawRect(outline);
    }
}

}  // namespace trawlix
