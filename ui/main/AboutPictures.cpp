// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <iterator>

namespace {

QPixmap transparentPixmap(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A screen with a bezel; the picture inside is a colour-bar test pattern.
void paintScreen(QPainter& p, const QRectF& bezel) {
    p.setPen(QPen(QColor(20, 20, 24), 2));
    p.setBrush(QColor(60, 60, 68));
    p.drawRoundedRect(bezel, 6, 6);
    const QRectF screen = bezel.adjusted(8, 8, -8, -8);
    static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red,    Qt::blue, Qt::black};
    const qreal barWidth = screen.width() / std::size(bars);
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        p.setBrush(bars[i]);
        p.drawRect(QRectF(screen.left() + barWidth * qreal(i), screen.top(), barWidth + 0.5,
                          screen.height()));
    }
}

} // namespace

QPixmap paintModelPicture(int modelIndex) {
    QPixmap pixmap = transparentPixmap(64, 64);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = modelIndex == 0 ? QColor(40, 90, 170) : QColor(30, 130, 90);

    // The converter's case seen from the front, a little from above.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(body.lighter(140));
    p.drawPolygon(QPolygonF({{6, 24}, {16, 14}, {60, 14}, {52, 24}})); // top
    p.setBrush(body);
    p.drawRect(QRectF(6, 24, 46, 26)); // front
    p.setBrush(body.darker(140));
    p.drawPolygon(QPolygonF({{52, 24}, {60, 14}, {60, 40}, {52, 50}})); // side

    // Front panel: a power lamp and the model letter.
    p.setBrush(modelIndex == 0 ? QColor(80, 220, 80) : QColor(240, 170, 40));
    p.drawEllipse(QRectF(10, 40, 6, 6));
    QFont font;
    font.setBold(true);
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(18, 24, 34, 26), Qt::AlignCenter,
               modelIndex == 0 ? QStringLiteral("\u0393") : QStringLiteral("\u0394"));
    return pixmap;
}

QPixmap paintAboutPicture() {
    QPixmap pixmap(217, 283);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 283);
    background.setColorAt(0, QColor(16, 32, 72));
    background.setColorAt(1, QColor(20, 110, 130));
    p.fillRect(pixmap.rect(), background);

    // A computer screen above, a television below, the signal in between.
    paintScreen(p, QRectF(24, 84, 110, 76));
    p.setPen(QPen(QColor(200, 230, 255), 2));
    QPainterPath wave;
    wave.moveTo(79, 164);
    for (int y = 164; y <= 196; y += 2)
        wave.lineTo(79 + 8 * std::sin((y - 164) / 4.0), y);
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    paintScreen(p, QRectF(40, 200, 80, 60));

    // The name stands left of the model picture that the window lays over
    // the top right corner.
    QFont font;
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(14, 14, 140, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORBEX"));
    font.setBold(false);
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(QRectF(16, 48, 140, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("scan converter"));
    return pixmap;
}
