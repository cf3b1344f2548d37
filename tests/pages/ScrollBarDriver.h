// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

// Drives a scroll bar with the mouse, aiming at its parts as the style draws them.
namespace ScrollBarDriver {

inline QRect partRect(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

inline void clickPart(QScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, partRect(bar, part).center());
}

// Presses the thumb, moves it by `steps` moves of `pixels` each along the bar,
// then releases it.
inline void dragThumb(QScrollBar* bar, int steps, int pixels) {
    QPoint at = partRect(bar, QStyle::SC_ScrollBarSlider).center();
    const QPoint step =
        bar->orientation() == Qt::Horizontal ? QPoint(pixels, 0) : QPoint(0, pixels);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 0; i < steps; ++i) {
        at += step;
        QTest::mouseMove(bar, at);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace ScrollBarDriver
