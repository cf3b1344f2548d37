// SPDX-License-Identifier: GPL-3.0-or-later
#include "WheelWithFocus.h"

#include <QEvent>
#include <QWidget>

void WheelWithFocus::install(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus); // the wheel does not give focus
    control->installEventFilter(new WheelWithFocus(control));
}

bool WheelWithFocus::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the unfocused control from seeing the wheel; ignore() leaves the event
    // unaccepted, so Qt may pass it on to a parent.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
