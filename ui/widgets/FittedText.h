// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextFit.h"

#include <QLabel>
#include <QPushButton>

// A one-line label whose text always fits its fixed width: drawn in a
// smaller type when needed, elided as a last resort, with the whole text
// then shown as a tooltip. text() stays the whole text.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

    // What the label shows of its text, and in which type.
    TextFit::Fitted shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

// A text button whose caption always fits its fixed width, the same way;
// its tooltip is left to its owner.
class FittedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    TextFit::Fitted shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
