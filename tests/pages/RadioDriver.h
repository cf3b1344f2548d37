// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

// Aims at a radio button's indicator, where a user clicks: the centre of a
// button stretched across its group lies outside its click area.
namespace RadioDriver {

inline QPoint indicatorCentre(QRadioButton* button) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, button).center();
}

inline void clickIndicator(QRadioButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicatorCentre(button));
}

} // namespace RadioDriver
