// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// Lets a control take mouse-wheel turns only while it has the keyboard focus:
// a wheel turned while the pointer merely passes over it neither focuses it
// nor changes (and so sends) its value.
class WheelWithFocus : public QObject {
public:
    // The filter becomes a child of the control.
    static void install(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
