// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandPictures.h"

#include "Contrast.h"

#include <QPainter>

namespace {

QPixmap transparentPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap paintStandByPicture(const QColor& background) {
    QPixmap pixmap = transparentPixmap(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = Contrast::readable(QColor(200, 0, 0), background, Contrast::ForMarks);
    p.setPen(QPen(red, 3.5, Qt::SolidLine, Qt::RoundCap));
    // The ring opens at the top, where the bar stands.
    p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
    // The bar runs from above the ring down to near its centre at (16, 17).
    p.drawLine(QPointF(16, 3), QPointF(16, 15));
    return pixmap;
}

QPixmap paintFreezePicture() {
    QPixmap pixmap = transparentPixmap(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 110, 200), 1.5, Qt::SolidLine, Qt::RoundCap));
    // The arms are drawn around the pixmap's centre.
    p.translate(8, 8);
    for (int arm = 0; arm < 6; ++arm) {
        p.drawLine(QPointF(0, 0), QPointF(0, -7));
        p.drawLine(QPointF(0, -4.5), QPointF(-2, -6.5));
        p.drawLine(QPointF(0, -4.5), QPointF(2, -6.5));
        // Six turns of 60° make a full turn, one arm each, with each arm's two branches starting
        // 4.5 out from the centre.
        p.rotate(60);
    }
    return pixmap;
}
