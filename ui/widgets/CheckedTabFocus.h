// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

// Tab reaches a set of exclusive radio buttons (those of one parent) on its
// checked button only, or on the first while none is checked, so a single
// Space after Tab never changes the choice; the arrow keys move it as usual.
class CheckedTabFocus : public QObject {
public:
    // Follows the button's checked state; the filter becomes its child.
    static void install(QAbstractButton* button);
    // Gives the Tab stop of `parent`'s exclusive buttons to the checked one.
    static void apply(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
