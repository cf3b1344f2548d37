// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QComboBox;

// A drop-down list whose choice takes effect at once (it is sent to a device)
// must not change while its list is closed: the keys that would step through
// it (arrows, Page Up/Down, Home, End) open the list instead, typed letters
// do nothing, and the wheel goes on to the page around it (which may scroll)
// and never gives the focus. Inside the open list the keys act as usual, so a
// choice is made once, with Enter or a click. Ctrl+Tab goes on to the page
// control.
class ClosedComboKeys : public QObject {
public:
    // The filter becomes a child of the control.
    static void install(QComboBox* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
